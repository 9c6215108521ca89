// The World: kit world, render lists, lights, material settings, loading and the
// texture modging of the level textures.
//
// [SECTION] Creating and loading
// [SECTION] Lists and lights
// [SECTION] Settings
// [SECTION] Texture modging
#include "render/World.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "core/StringUtil.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/image.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "kit/io/stream.h"
#include "render/Light.h"
#include "render/RenderContext.h"
#include "render/RwGraphics.h"
#include "render/RwTextureUtil.h"
#include "render/WorldPVS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

// [SECTION] Creating and loading

namespace {

// A camera that looked into the old engine world looks into the new one.
void RejoinGraphics(World* world) {
    // The World object stays the same while the engine world inside it is replaced, so it is set
    // again for the graphics to take up the new one.
    if (RwGraphics::Instance()->GetWorld() == world)
        RwGraphics::Instance()->SetWorld(world);
}

} // namespace

namespace RenderWare {

bool CreateWorld(World* world) {
    // This also detaches the lights from the old engine world and drops the material settings. The
    // lights stay listed, and UpdateLights adds the dynamic ones to the new world.
    world->DestroyRwWorld();
    world->rpWorld = kit::gfx::WorldCreate({{-1000, -1000, -1000}, {1000, 1000, 1000}});
    if (!world->rpWorld) {
        DebugTrace("RenderWare::CreateWorld: Failed.\n");
        return false;
    }
    RejoinGraphics(world);
    return true;
}

// The old world is gone before the file is opened, so a missing file, a missing chunk or a failed
// read leaves no engine world at all. Callers must check GetRpWorld to tell these from the
// missing-texture case, which also returns false.
bool LoadWorld(World* world, const char* path, const char* texturePath) {
    world->instanced = false;
    DebugTrace("loading World: <%s> <%s>\n", path, texturePath);
    world->DestroyRwWorld();
    // Set before WorldRead, so that the level's textures are looked for in this folder.
    kit::gfx::ImageSetPath(texturePath);
    File* file = FileSystem::Instance()->Open(path, "rb");
    if (!file) {
        DebugError("RenderWare::LoadWorld: failed to load stream.\n");
        return false;
    }
    std::vector<uint8_t> bytes(size_t(std::max(0, file->Length())));
    int got = bytes.empty() ? 0 : file->Read(bytes.data(), int(bytes.size()));
    bytes.resize(size_t(std::max(0, got)));
    file->Close();
    delete file;
    kit::io::ChunkHeader header;
    std::span<const uint8_t> body;
    if (!kit::io::FindChunk(bytes, kit::gfx::kChunkWorld, header, body)) {
        DebugError("RenderWare::LoadWorld: Failed to find chunk in loaded stream.\n");
        return false;
    }
    // Cleared so that the check at the end sees only errors raised by this load.
    kit::gfx::SetLastError(kit::gfx::kErrorNone);
    const uint8_t* start = body.data() - kit::io::kChunkHeaderSize;
    world->rpWorld = kit::gfx::WorldRead(start, body.size() + kit::io::kChunkHeaderSize);
    if (!world->rpWorld) {
        DebugTrace("Error: failed to exec RpWorldStreamRead.\n");
        DebugError("RenderWare::LoadWorld: Failed to extract world from stream.\n");
        return false;
    }
    int index = 1;
    for (kit::gfx::Material* material : world->rpWorld->materials) {
        char name[64];
        // The first material with a texture "road" is named "Material    1-road". The number keeps
        // names apart when materials share a texture; Serialize uses them as section names.
        std::snprintf(name, sizeof name, "Material %4d", index++);
        World::MaterialSettings settings;
        settings.name = name;
        if (material->texture)
            settings.name += "-" + material->texture->name;
        world->materialSettings[material] = settings;
    }
    world->singlePlayer = GetRenderContext().playerCount == 1;
    RejoinGraphics(world);
    int error = kit::gfx::GetLastError();
    kit::gfx::SetLastError(kit::gfx::kErrorNone);
    if (error == kit::gfx::kErrorTextureNotFound) {
        DebugWarning("RenderWare::LoadWorld: (Warning) failed to load all textures.\n");
        return false;
    }
    return true;
}

} // namespace RenderWare

// In a destructor the virtual call runs World's own version, not an override in a derived class,
// which is already gone.
World::~World() { DestroyRwWorld(); }

void World::DestroyRwWorld() {
    if (!rpWorld)
        return;
    // The lights outlive the engine world, so those attached to it are taken out before it is
    // destroyed. They stay in the list.
    for (Light* light : lights) {
        if (light->GetRpLight() && kit::gfx::LightGetWorld(light->GetRpLight()) == rpWorld) {
            kit::gfx::WorldRemoveLight(rpWorld, light->GetRpLight());
        }
    }
    kit::gfx::WorldDestroy(rpWorld);
    rpWorld = nullptr;
    // The keys are materials of the destroyed world and would dangle.
    materialSettings.clear();
}

void World::Render() {
    if (rpWorld)
        kit::gfx::WorldRender(rpWorld);
}

void World::RenderOpaque() {
    for (RenderObject* object : opaque)
        object->Render();
}

void World::RenderTransparent() {
    for (RenderObject* object : transparent)
        object->Render();
}

// [SECTION] Lists and lights

namespace {

World::UpdateObserver updateObserver = nullptr;

} // namespace

void World::SetUpdateObserver(UpdateObserver observer) { updateObserver = observer; }

void World::UpdateList(std::vector<RenderObject*>& list, float dt) {
    // The walk runs over a copy, because an update may add or remove objects. One added to this
    // list meanwhile waits for the next walk; one added to the transparent list during the opaque
    // walk is still updated in the same frame, as that copy is taken later.
    const std::vector<RenderObject*> snapshot = list;
    // The counter covers both lists, so a change in the other one merely costs a search. Without
    // changes no search is made.
    const unsigned changesBefore = listChanges;
    for (RenderObject* object : snapshot) {
        // Only while the lists changed during the walk may an object have left.
        if (listChanges != changesBefore && std::find(list.begin(), list.end(), object) == list.end())
            continue;
        if (updateObserver)
            updateObserver(object, false);
        object->Update(dt);
        if (updateObserver)
            updateObserver(object, true);
    }
    if (updateObserver)
        updateObserver(nullptr, true);
}

void World::Update(float dt) {
    UpdateLights();
    UpdateList(opaque, dt);
    UpdateList(transparent, dt);
}

bool World::AddRenderObject(RenderObject* object, bool isTransparent) {
    (isTransparent ? transparent : opaque).push_back(object);
    // Must change with every addition or removal, or UpdateList could call an object that has
    // left.
    ++listChanges;
    return true;
}

bool World::RemoveRenderObject(RenderObject* object) {
    // Removes one entry only: an object added twice needs two removals.
    for (std::vector<RenderObject*>* list : {&opaque, &transparent}) {
        auto found = std::find(list->begin(), list->end(), object);
        if (found != list->end()) {
            list->erase(found);
            ++listChanges;
            return true;
        }
    }
    DebugWarning("World::RemoveRenderObject object not found\n");
    return false;
}

bool World::AddLight(Light* light, bool attach) {
    lights.push_back(light);
    if (attach) {
        // Without an engine world the light is only listed; UpdateLights attaches it later if it
        // is dynamic.
        if (rpWorld && light->GetRpLight())
            kit::gfx::WorldAddLight(rpWorld, light->GetRpLight());
    } else {
        light->SetAddedToWorld(false);
    }
    return true;
}

bool World::RemoveLight(Light* light) {
    auto found = std::find(lights.begin(), lights.end(), light);
    if (found == lights.end()) {
        DebugWarning("World::RemoveLight light not found\n");
        return false;
    }
    kit::gfx::Light* rpLight = light->GetRpLight();
    // Uses the world the light is really in, which need not be rpWorld.
    if (light->IsAddedToWorld() && rpLight && kit::gfx::LightGetWorld(rpLight)) {
        kit::gfx::WorldRemoveLight(kit::gfx::LightGetWorld(rpLight), rpLight);
    }
    lights.erase(found);
    return true;
}

// Detaches each light and attaches it again only if it is flagged dynamic, so a changed flag or a
// new engine world takes effect at the next update. The result counts all listed lights, also
// those without an engine light.
int World::UpdateLights() {
    for (Light* light : lights) {
        kit::gfx::Light* rpLight = light->GetRpLight();
        if (!rpLight)
            continue;
        if (kit::gfx::LightGetWorld(rpLight))
            kit::gfx::WorldRemoveLight(kit::gfx::LightGetWorld(rpLight), rpLight);
        if ((light->GetFlags() & Light::kDynamicLighting) && rpWorld)
            kit::gfx::WorldAddLight(rpWorld, rpLight);
    }
    return int(lights.size());
}

void World::DisableLights() {
    for (Light* light : lights)
        light->Disable();
}

void World::GetLightStates(std::vector<bool>& states) const {
    // State i belongs to the light at position i, so saved states fit only while the order of the
    // lights is unchanged.
    states.assign(lights.size(), false);
    for (size_t i = 0; i < lights.size(); ++i)
        states[i] = lights[i]->IsEnabled();
}

void World::SetLightStates(const std::vector<bool>& states) {
    // Lights beyond the end of a shorter state list keep their present state.
    for (size_t i = 0; i < lights.size() && i < states.size(); ++i)
        lights[i]->SetEnabled(states[i]);
}

int World::GetSectors(std::vector<kit::gfx::WorldSector*>& sectors) const {
    // Appends to what the caller passed in; the returned count includes earlier entries.
    if (rpWorld)
        sectors.insert(sectors.end(), rpWorld->sectors.begin(), rpWorld->sectors.end());
    return int(sectors.size());
}

// [SECTION] Settings

void World::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("World", name);
    serializer.SerializeInt("alpha clip", alphaClip);
    if (rpWorld) {
        // Follows the world's material order, since the map is ordered by pointer and could differ
        // from run to run.
        for (kit::gfx::Material* material : rpWorld->materials) {
            auto found = materialSettings.find(material);
            if (found == materialSettings.end())
                continue;
            MaterialSettings& settings = found->second;
            if (!serializer.BeginSection(settings.name.c_str(), settings.name.c_str()))
                continue;
            serializer.SerializeBool("is transparent", settings.isTransparent);
            serializer.Hint("combobox [Default][Backface][Frontface][None]", "");
            serializer.SerializeInt("cull mode", settings.cullMode);
            serializer.EndSection();
        }
    }
    serializer.EndSection();
}

// [SECTION] Texture modging

TextureModgingParams& GetTextureModgingParams() {
    static TextureModgingParams params;
    return params;
}

namespace TextureModging {

std::vector<TextureDescription> ReadDescriptions(const std::string& text) {
    std::vector<TextureDescription> records;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Only the first 255 characters of a line count; the rest is dropped.
        std::string line = text.substr(start, std::min<size_t>(end - start, 255));
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // Blank lines, comments and lines of up to three characters give no record.
        if (line.size() <= 3 || line[0] == '#')
            continue;
        size_t comma = line.find(',');
        TextureDescription record;
        // Without a comma the whole line is the name and the record is no road.
        record.name = line.substr(0, comma);
        // Only the character right after the comma decides: "asphalt,1" is a road, "asphalt, 1" is
        // not.
        record.road = comma != std::string::npos && comma + 1 < line.size() && line[comma + 1] == '1';
        auto same = std::find_if(records.begin(), records.end(), [&](const TextureDescription& d) {
            return strcasecmp(d.name.c_str(), record.name.c_str()) == 0;
        });
        if (same != records.end())
            records.erase(same);
        records.push_back(record);
    }
    return records;
}

int RoadGlowAlpha(int r, int g, int b, int a, const TextureModgingParams& params, float random) {
    // With the default parameters, r, g and b at 128 and random 0.5, brightness is 0.5 and m is
    // 255 * (0.1 + 0.03 + 2.5 * 0.287), about 216.
    float brightness = (r / 256.0f + g / 256.0f + b / 256.0f) / 3.0f;
    float m = 255.0f * (params.glowAlphaRandomness * random + params.glowAlphaMinimum +
                        params.glowAlphaBrightness * std::pow(brightness, params.glowAlphaContrast));
    m = std::max(std::min(m, 255.0f), 4.0f);
    // The texel's own alpha blends from 4 to m. For m = 216, a = 0 gives 4, a = 64 gives w = 0.5
    // and 110, a = 128 gives w = 1 and 216, and a = 255 passes the top and ends at 255.
    float w = 2.0f * (a / 256.0f) * params.alphaMultiplier;
    float alpha = 4.0f * (1.0f - w) + w * m;
    // The blend can pass 255 (an alpha near 1 doubles w): clamp, never wrap.
    return std::clamp(int(alpha), 0, 255);
}

int TintByte(int byte, float k) {
    if (k == 1.0f)
        return byte;
    // The fraction is cut off: 200 by 1.2 gives 240, and 230 by 1.2 would give 276 and stops at
    // 255.
    return std::clamp(int(float(byte) * k), 0, 255);
}

float WeightedFactor(float factor, int a) {
    // An alpha of 4 gives weight 0, so the factor becomes 1. For a = 128 the weight is 0.484, and
    // a factor of 0.8 becomes about 0.903.
    float w = a / 256.0f - 1.0f / 64.0f;
    return w * factor + (1.0f - w);
}

} // namespace TextureModging

namespace {

std::string ReadText(const char* name) {
    File* file = FileSystem::Instance()->Open(name, "r");
    // A missing file reads as empty text, which gives no descriptions and so no roads.
    if (!file)
        return {};
    std::string text, line;
    while (file->ReadLine(line))
        text += line + "\n";
    file->Close();
    delete file;
    return text;
}

} // namespace

void World::ApplyTextureModging() {
    if (!rpWorld)
        return;
    std::vector<TextureDescription> descriptions =
        TextureModging::ReadDescriptions(ReadText("<LP>\\Textures\\TextureDescription.txt"));
    // A texture shared by several materials is modged once.
    std::set<kit::gfx::Texture*> done;
    for (kit::gfx::Material* material : rpWorld->materials) {
        // Done for every material, even one without a texture or with modging switched off.
        material->surface.specular = 0;
        if (!material->texture) {
            DebugTrace("no texture name\n");
            continue;
        }
        DebugTrace("Modging texture %s ", material->texture->name.c_str());
        // A second pass would tint the texture again, 0.8 twice making 0.64. The first material
        // that uses a texture decides how it is treated.
        if (done.insert(material->texture).second)
            ModgeTexture(material, descriptions);
        DebugTrace(" done!\n");
    }
}

void World::ModgeTexture(kit::gfx::Material* material, const std::vector<TextureDescription>& descriptions) {
    const TextureModgingParams& params = GetTextureModgingParams();
    if (!params.enabled)
        return;
    kit::gfx::Texture* texture = material->texture;
    bool road = std::any_of(descriptions.begin(), descriptions.end(), [&](const TextureDescription& d) {
        return d.road && strcasecmp(d.name.c_str(), texture->name.c_str()) == 0;
    });
    if (road) {
        DebugTrace("as road ");
        // Alpha is worked out before the tint, so the glow follows the texture's untinted
        // brightness.
        RwTextureUtil::SetAlphaFromColor(texture, [&](const Color& c) {
            // A component of 1.0 becomes 256 here, which RoadGlowAlpha's division by 256 turns
            // back into exactly 1.
            return uint8_t(TextureModging::RoadGlowAlpha(int(c.r * 256), int(c.g * 256), int(c.b * 256),
                                                         int(c.a * 256), params, Random01()));
        });
        // The flag was taken from the player count when the level was loaded, not now.
        if (singlePlayer) {
            const float k = params.textureDarkening;
            RwTextureUtil::TintTexture(texture, k, k, k, true);
        } else {
            const float* k = params.roadBrightness;
            RwTextureUtil::TintTexture(texture, k[0], k[1], k[2], false);
        }
        return;
    }
    // Transparent materials keep their alpha, since overwriting it would lose their see-through
    // parts.
    if (!WorldPVS::IsMaterialTransparent(material)) {
        DebugTrace("as World ");
        RwTextureUtil::SetAlphaFromColor(texture, [](const Color&) {
            // The value is dropped, but the call still draws one random number per texel, so
            // removing it would shift later draws.
            Random01();
            return uint8_t(4);
        });
    }
    // Textures that are not roads are tinted only for exactly two players, transparent ones
    // included.
    if (GetRenderContext().playerCount == 2) {
        const float* k = params.worldBrightness;
        RwTextureUtil::TintTexture(texture, k[0], k[1], k[2], false);
    }
}
