#pragma once
// The texture list that the texture-changing passes store into before they change
// a texture; store and clear are empty, so it changes nothing.
#include "core/Object.h"
#include "core/Singleton.h"

#include <vector>

namespace kit::gfx {
class Texture;
}

class TextureBackup : public Object, public Singleton<TextureBackup> {
public:
    const char* GetClassName() const override { return "TextureBackup"; }
    void Store(kit::gfx::Texture*) {}
    void Clear() {}

private:
    friend class Singleton<TextureBackup>;
    TextureBackup() = default;
    std::vector<kit::gfx::Texture*> textures;
};
