#pragma once
// Every texture the game draws by file name goes through TextureManager, which owns
// one Texture per distinct (file, mask) pair and the texture dictionaries the game
// states read. Both game states call Init in their Init and Clear in their Exit.
#include "core/Object.h"
#include "core/Singleton.h"

#include <vector>

class Texture;

namespace kit::gfx {
class TexDictionary;
}

class TextureManager : public Singleton<TextureManager>, public Object {
public:
    const char* GetClassName() const override { return "TextureManager"; }
    void Serialize(Serializer& serializer, const char* name) override;

    bool Init();
    // A name ending in ".tga" (any case) loses it; then CreateTexture.
    Texture* GetTexture(const char* file, const char* mask, bool mipmaps);
    Texture* CreateTexture(const char* file, const char* mask, bool mipmaps);
    // Exact (case-sensitive) match on the resolved names.
    Texture* FindTexture(const std::string& file, const std::string& mask) const;
    void DeleteTexture(Texture* texture);
    kit::gfx::TexDictionary* ReadDictionary(const char* path, bool temporary);
    kit::gfx::TexDictionary* CreateDictionary();
    void AddDictionary(kit::gfx::TexDictionary* dictionary, bool temporary);
    bool DestroyTemporaryDictionaries();
    bool Clear();

    const std::vector<Texture*>& GetTextures() const { return textures; }
    size_t GetDictionaryCount() const { return dictionaries.size(); }

private:
    friend class Singleton<TextureManager>;
    TextureManager() { dictionaries.reserve(32); }

    struct Dictionary {
        kit::gfx::TexDictionary* dictionary;
        bool temporary;
    };
    std::vector<Texture*> textures;
    kit::gfx::TexDictionary* defaultDictionary = nullptr;
    std::vector<Dictionary> dictionaries;
};
