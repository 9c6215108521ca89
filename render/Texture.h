#pragma once
// One texture the game draws by file name: the engine texture read for a (file,
// mask) pair. TextureManager owns them; users never delete them.
#include "core/Object.h"

#include <string>

namespace kit::gfx {
class Raster;
class Texture;
} // namespace kit::gfx

class Texture : public Object {
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    const char* GetClassName() const override { return "Texture"; }
    void Serialize(Serializer& serializer, const char* name) override;

    // file: the full path; mask: the full mask path or null.
    bool Load(const char* file, const char* mask);
    bool Release();

    const std::string& GetName() const { return textureName; }
    const std::string& GetFileName() const { return fileName; }
    const std::string& GetMaskName() const { return maskName; }
    kit::gfx::Raster* GetRaster() const { return raster; }
    kit::gfx::Texture* GetRwTexture() const { return texture; }

private:
    std::string textureName; // the file name without its folder
    std::string fileName;
    std::string maskName;
    kit::gfx::Texture* texture = nullptr;
    kit::gfx::Raster* raster = nullptr;
};
