/*
 * Hands out shared textures and keeps the texture dictionaries read from files. A request has its
 * paths resolved, is looked up among the loaded textures and is read from file only on a miss, so
 * equal requests share one object. Dictionaries go into a second list and become the engine's
 * current one as they join; temporary ones can be dropped by themselves, the others stay until
 * Clear. Init comes before the first dictionary is added, because it records the one that Clear
 * makes current again.
 */
#include "render/TextureManager.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Serializer.h"
#include "kit/gfx/texture.h"
#include "kit/io/stream.h"
#include "render/Texture.h"

#include <algorithm>
#include <strings.h>

namespace {

std::string DropTgaExtension(const char* name) {
    std::string text = name ? name : "";
    // "road.TGA" becomes "road"; the bare name ".tga" is kept, since it is not longer than 4.
    if (text.size() > 4 && strcasecmp(text.c_str() + text.size() - 4, ".tga") == 0) {
        text.resize(text.size() - 4);
    }
    return text;
}

} // namespace

bool TextureManager::Init() {
    defaultDictionary = kit::gfx::TexDictionaryGetCurrent();
    return true;
}

Texture* TextureManager::GetTexture(const char* file, const char* mask, bool mipmaps) {
    std::string fileName = DropTgaExtension(file);
    std::string maskName = DropTgaExtension(mask);
    return CreateTexture(file ? fileName.c_str() : nullptr, mask ? maskName.c_str() : nullptr, mipmaps);
}

Texture* TextureManager::CreateTexture(const char* file, const char* mask, bool mipmaps) {
    // The mipmap modes belong to the engine, not to a texture, so they are saved here and put back
    // before returning. They are not part of the lookup: a hit returns the texture as it was first
    // read, whatever `mipmaps` asks for.
    bool oldMipmapping = kit::gfx::TextureGetMipmapping();
    bool oldAutoMipmapping = kit::gfx::TextureGetAutoMipmapping();
    kit::gfx::TextureSetMipmapping(mipmaps);
    kit::gfx::TextureSetAutoMipmapping(mipmaps);
    FileSystem* files = FileSystem::Instance();
    // Resolved before the lookup, because Load stores the resolved names and FindTexture compares
    // with those.
    std::string resolvedFile = files->ResolvePath(file ? file : "");
    std::string resolvedMask = mask && *mask ? files->ResolvePath(mask) : std::string();
    Texture* texture = FindTexture(resolvedFile, resolvedMask);
    if (!texture) {
        DebugTrace("Create New Texture: %s %s\n", file ? file : "", mask ? mask : "");
        texture = new Texture();
        // A texture that failed to load never enters the list, so the next request for it tries
        // the file again.
        if (texture->Load(resolvedFile.c_str(), resolvedMask.empty() ? nullptr : resolvedMask.c_str())) {
            textures.push_back(texture);
        } else {
            DebugTrace("Error creating texture: %s %s\n", file ? file : "", mask ? mask : "");
            delete texture;
            texture = nullptr;
        }
    }
    // Restored on a hit too.
    kit::gfx::TextureSetMipmapping(oldMipmapping);
    kit::gfx::TextureSetAutoMipmapping(oldAutoMipmapping);
    return texture;
}

Texture* TextureManager::FindTexture(const std::string& file, const std::string& mask) const {
    for (Texture* texture : textures) {
        if (texture->GetFileName() == file && texture->GetMaskName() == mask) {
            return texture;
        }
    }
    return nullptr;
}

void TextureManager::DeleteTexture(Texture* texture) {
    // A pointer that is not in the list is left alone, so only textures the manager owns are
    // deleted.
    auto it = std::find(textures.begin(), textures.end(), texture);
    if (texture && it != textures.end()) {
        textures.erase(it);
        delete texture;
    }
}

kit::gfx::TexDictionary* TextureManager::ReadDictionary(const char* path, bool temporary) {
    File* file = FileSystem::Instance()->Open(path, "rb");
    if (!file) {
        DebugWarning("TextureManager::ReadDictionary - Could not read %s.\n", path);
        return nullptr;
    }
    int length = file->Length();
    std::vector<uint8_t> bytes(size_t(std::max(length, 0)));
    int got = length > 0 ? file->Read(bytes.data(), length) : 0;
    file->Close();
    delete file;
    // Cut to what was really read, so a short read leaves no zero bytes for the chunk search.
    bytes.resize(size_t(std::max(got, 0)));
    kit::io::ChunkHeader header;
    std::span<const uint8_t> body;
    if (!kit::io::FindChunk(bytes, kit::gfx::kChunkTexDictionary, header, body)) {
        DebugWarning("TextureManager::ReadDictionary - %s holds no texture dictionary.\n", path);
        return nullptr;
    }
    // FindChunk's body starts after the chunk header, but the reader wants the header too, so step
    // back over it.
    const uint8_t* chunk = body.data() - kit::io::kChunkHeaderSize;
    kit::gfx::TexDictionary* dictionary =
        kit::gfx::TexDictionaryRead(chunk, body.size() + kit::io::kChunkHeaderSize);
    if (dictionary) {
        AddDictionary(dictionary, temporary);
    }
    return dictionary;
}

kit::gfx::TexDictionary* TextureManager::CreateDictionary() {
    kit::gfx::TexDictionary* dictionary = kit::gfx::TexDictionaryCreate();
    AddDictionary(dictionary, false);
    return dictionary;
}

void TextureManager::AddDictionary(kit::gfx::TexDictionary* dictionary, bool temporary) {
    if (!dictionary) {
        return;
    }
    dictionaries.push_back({dictionary, temporary});
    kit::gfx::TexDictionarySetCurrent(dictionary);
}

bool TextureManager::DestroyTemporaryDictionaries() {
    bool any = false;
    for (size_t i = 0; i < dictionaries.size();) {
        if (!dictionaries[i].temporary) {
            ++i;
            continue;
        }
        // Unset first, so that the engine's current dictionary is not a destroyed one.
        if (kit::gfx::TexDictionaryGetCurrent() == dictionaries[i].dictionary) {
            kit::gfx::TexDictionarySetCurrent(nullptr);
        }
        kit::gfx::TexDictionaryDestroy(dictionaries[i].dictionary);
        // The index stays put, as the next entry moves into this place: two temporary entries at
        // the front both go at index 0.
        dictionaries.erase(dictionaries.begin() + long(i));
        any = true;
    }
    return any;
}

bool TextureManager::Clear() {
    for (Texture* texture : textures) {
        DebugTrace("Deleting texture: %s, %s\n", texture->GetMaskName().c_str(),
                   texture->GetFileName().c_str());
        texture->Release();
        delete texture;
    }
    // Swapping with an empty vector gives the memory back as well, which clear() need not do.
    std::vector<Texture*>().swap(textures);
    // The default is made current before the others are destroyed, newest first.
    kit::gfx::TexDictionarySetCurrent(defaultDictionary);
    for (auto it = dictionaries.rbegin(); it != dictionaries.rend(); ++it) {
        kit::gfx::TexDictionaryDestroy(it->dictionary);
    }
    dictionaries.clear();
    return true;
}

void TextureManager::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Texture Manager", name);
    for (Texture* texture : textures) {
        serializer.Hint("popup", nullptr);
        serializer.SerializeObject(texture->GetName().c_str(), texture);
    }
    serializer.EndSection();
}
