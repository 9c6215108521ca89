#pragma once
// A bitmap font made from a font image. Stand-in until the fonts land: it keeps its
// image name and draws nothing.
#include <string>

class Font {
public:
    explicit Font(const std::string& imageName) : image(imageName) {}
    const std::string& GetImage() const { return image; }

private:
    std::string image;
};
