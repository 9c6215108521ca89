/*
 * Reads an engine texture from a path and keeps the names it came from. Load gives the folder to
 * the engine's image path and the base name to its reader, so the folder must be set first.
 * Release comes before a second Load, as in Serialize, because Load overwrites the texture
 * pointer.
 */
#include "render/Texture.h"

#include "core/Serializer.h"
#include "kit/gfx/image.h"
#include "kit/gfx/texture.h"

namespace {

// Splits at the last '\' or '/' into folder (with the separator) and base name.
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        folder.clear();
        base = path;
    } else {
        // "objects\road.bmp" gives the folder "objects\" and the base "road.bmp".
        folder = path.substr(0, slash + 1);
        base = path.substr(slash + 1);
    }
}

} // namespace

Texture::~Texture() { Release(); }

bool Texture::Load(const char* file, const char* mask) {
    std::string folder, base, maskFolder, maskBase;
    SplitPath(file ? file : "", folder, base);
    bool hasMask = mask && *mask;
    if (hasMask) {
        SplitPath(mask, maskFolder, maskBase);
    }
    // A name without a folder leaves the image path as an earlier call set it.
    if (!folder.empty()) {
        kit::gfx::ImageSetPath(folder.c_str());
    }
    texture = kit::gfx::TextureRead(base.c_str(), hasMask ? maskBase.c_str() : nullptr);
    textureName = base;
    fileName = file ? file : "";
    maskName = hasMask ? mask : "";
    raster = texture ? texture->raster : nullptr;
    return raster != nullptr;
}

bool Texture::Release() {
    if (texture) {
        kit::gfx::TextureDestroy(texture);
    }
    texture = nullptr;
    raster = nullptr;
    return true;
}

void Texture::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Texture", name);
    serializer.Hint("filename [Bitmap|*.bmp|All|*.*]", nullptr);
    serializer.SerializeString("filename", fileName);
    serializer.Hint("filename [Bitmap|*.bmp|All|*.*]", nullptr);
    serializer.SerializeString("maskname", maskName);
    serializer.EndSection();
    if (serializer.IsReading()) {
        // Copies, because Load assigns both members while it still reads its arguments.
        std::string file = fileName, mask = maskName;
        Release();
        Load(file.c_str(), mask.empty() ? nullptr : mask.c_str());
    }
}
