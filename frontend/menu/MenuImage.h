#pragma once
// The pictures of a screen and the origin that moves them.
//
// MenuImage ("Image"): a texture of "<PP>\Menu\Screens\<TP>\" drawn in a rectangle of
// the 800 x 600 virtual screen, tinted by a colour. Attributes besides the common ones:
// "texture" (the file name), "position" and "size" ("x,y"), "color" (bytes "r,g,b" or
// "r,g,b,a", white by default) and "filtermode" ("nearest" for nearest-texel filtering,
// anything else ignored). It draws, while visible, at its rectangle moved by the slide
// and the screen's origin and scaled to the camera, without culling, blended by alpha.
// The alter flag pulses its alpha between 55 and 255 once a second (MenuLabel.h), which
// wins over the disabled look of half alpha. An image without "texture" is its colour as
// a plain rectangle (tinted panels); a named texture that does not load draws nothing,
// with one warning naming the file when it is fetched. SetTexture (the menu commands'
// profile and rider pictures) fetches again only when the path changes.
//
// MenuOrigin ("Origin", "position"): sets the screen's origin each frame, shown or not;
// the screen resets it to (0, 0) before its items, so an Origin moves the images after
// it up to the next Origin. The other item classes do not add the origin.
#include "core/Color.h"
#include "frontend/menu/MenuItem.h"

#include <string>

class Texture;

class MenuImage : public MenuItem {
public:
    static constexpr const char* kTextureFolder = "<PP>\\Menu\\Screens\\<TP>\\";
    static constexpr float kDisabledAlpha = 0.5f;

    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;
    MenuRect GetRect() const override { return rect; }
    // The rectangle's corner.
    virtual void SetPosition(float x, float y);
    void SetTexture(const std::string& name);

    // The colour drawn at the running time, with the alter and disabled looks.
    Color GetDrawnColour(float seconds) const;
    const std::string& GetTexturePath() const { return texturePath; }
    Texture* GetTexture() const { return texture; }
    const Color& GetColour() const { return colour; }
    bool HasNearestFilter() const { return nearestFilter; }

private:
    void FetchTexture();

    std::string texturePath;
    Texture* texture = nullptr;
    MenuRect rect;
    Color colour = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    bool nearestFilter = false;
};

class MenuOrigin : public MenuItem {
public:
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;

    const float* GetPosition() const { return position; }

private:
    float position[2] = {0.0f, 0.0f};
};
