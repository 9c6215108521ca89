// What the HUD loads for a level and frees at its end: the panels with their
// materials, the icons and flame frames, its parallel camera, its light, and the throw
// target marker's arrow. A missing file is logged once and left out of the drawing.
#include "render/detail/HudResources.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/StringUtil.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/Light.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/World.h"

#include <algorithm>

namespace gfx = kit::gfx;

namespace {

constexpr const char* kObjectsFolder = "<CP>\\Hud\\Objects\\";
constexpr const char* kTexturesFolder = "<PP>\\Hud\\Textures\\";
constexpr const char* kTargetIndicatorFile = "<CP>\\Hud\\Objects\\target_indicator_billboard.dff";
// Lights atomics and the world, kept attached to the world.
constexpr int kHudLightFlags = Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting;
constexpr int kBindPose = 2; // the clump's skinned atomics in their bind pose
// Returned by reference while nothing is loaded, so it has to outlive the call.
const std::vector<gfx::Material*> kNoMaterials;

// Each name serves twice: with the folder and ".tga" it is the file to load, and alone it is the
// key in the texture map. The getters below look up the same strings, so a name has to change in
// both places.
std::vector<std::string> TextureNames() {
    std::vector<std::string> names;
    for (int k = 0; k < Hud::kWeaponIcons; ++k)
        names.push_back(StringUtil::Format("weapon_%d_icon", k));
    for (const char* name :
         {"silver_icon", "gold_icon", "marker_triangle", "marker_circle", "kills", "target_indicator_floor"})
        names.push_back(name);
    const std::pair<const char*, int> flames[] = {{"Nitro\\burnstart_%02d", Hud::kFlameStartFrames},
                                                  {"Nitro\\burnloop_%02d", Hud::kFlameLoopFrames},
                                                  {"Nitro\\burnend_%02d", Hud::kFlameEndFrames}};
    for (const auto& [format, count] : flames) {
        // Flame frames count from 1 with two digits, so the first of the loop is
        // "Nitro\burnloop_01".
        for (int frame = 1; frame <= count; ++frame)
            names.push_back(StringUtil::Format(format, frame));
    }
    return names;
}

} // namespace

// Frees an earlier load first, so it can be called again for the next level. The number of players
// must be set beforehand, as it decides which panels are loaded.
void Hud::LoadResources() {
    Release();
    loaded = new Loaded();
    for (int k = 0; k < kHudSegments; ++k) {
        materialColours[k].clear();
        // The panel enum holds the one-player panels first and the two-player ones from
        // kHudOnePlayerSegments on. A new panel must go into the right part, or it loads for the
        // wrong number of players.
        const bool forPlayers = twoPlayers ? k >= kHudOnePlayerSegments : k < kHudOnePlayerSegments;
        if (forPlayers)
            LoadSegment(static_cast<HudSegment>(k));
    }
    CreateCamera();
    CreateLight();
    TextureManager* textures = TextureManager::Instance();
    for (const std::string& name : TextureNames()) {
        // A texture that isn't found gets no entry, and the getters then return null for it.
        if (Texture* texture =
                textures->GetTexture((kTexturesFolder + name + ".tga").c_str(), nullptr, false))
            loaded->textures[name] = texture;
    }
    LoadTargetIndicator();
}

// Does nothing when nothing is loaded, so a repeated call does no harm.
void Hud::Release() {
    if (!loaded)
        return;
    for (Clump*& clump : loaded->segments) {
        delete clump;
        clump = nullptr;
    }
    TextureManager* textures = TextureManager::Instance();
    // The textures came from the manager and go back through it; they are not deleted here.
    for (auto& entry : loaded->textures)
        textures->DeleteTexture(entry.second);
    if (loaded->camera) {
        // The camera leaves the world before it is destroyed, and its wrapper goes last.
        loaded->camera->LeaveWorld();
        loaded->camera->Destroy();
        delete loaded->camera;
    }
    if (loaded->light) {
        // Out of the level's world while that world still holds its lights.
        World* world = RwGraphics::Instance()->GetWorld();
        // The remembered world is only compared by address, because the level may already have
        // replaced or freed it. The light is taken out just when that world is still the current
        // one and still lists it.
        if (world && world == loaded->world) {
            const std::vector<Light*>& lights = world->GetLights();
            if (std::find(lights.begin(), lights.end(), loaded->light) != lights.end())
                world->RemoveLight(loaded->light);
        }
        delete loaded->light;
    }
    delete loaded->targetIndicator;
    delete loaded;
    // From here on the getters return null or the empty list, and the update methods do nothing.
    loaded = nullptr;
    // The colours belong to the Hud and not to the freed block, so they are emptied separately.
    for (std::vector<Color>& colours : materialColours)
        colours.clear();
    ClearAllCaches();
}

// The HUD's camera: parallel, a view window of 0.4 x 0.3 at any screen size (0.001 is
// one layout pixel), over the whole main camera.
void Hud::CreateCamera() {
    // Without a main camera the HUD gets none of its own, which Release allows for.
    Camera* main = RwGraphics::Instance()->GetPrimaryCamera();
    if (!main || !main->GetRwCamera())
        return;
    auto* camera = new SubCamera();
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (!camera->Create(main, whole, false)) {
        delete camera;
        return;
    }
    camera->SetProjection(gfx::kParallel);
    camera->SetClipPlanes(0.1f, 1000.0f);
    gfx::CameraSetViewWindow(camera->GetRwCamera(), hud_detail::kViewWindow);
    camera->JoinWorld(RwGraphics::Instance()->GetWorld()); // the world's lights reach what it draws
    // Stored once it is fully set up; a camera that failed to be created is deleted above and
    // never gets here.
    loaded->camera = camera;
}

// The HUD's ambient light, attached to the level's world and off but while the HUD draws.
void Hud::CreateLight() {
    World* world = RwGraphics::Instance()->GetWorld();
    if (!world || !world->GetRpWorld())
        return;
    auto* light = new AmbientLight();
    if (!light->Create()) {
        delete light;
        return;
    }
    light->SetFlags(kHudLightFlags);
    light->SetColor(Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    world->AddLight(light, true);
    // Switched off as soon as it is attached, so that it doesn't brighten the level;
    // SwitchToHudLight turns it on.
    light->SetEnabled(false);
    loaded->light = light;
    // Remembered so that Release and SwitchToHudLight can tell whether the level's world is still
    // the one holding the light.
    loaded->world = world;
}

// When the file is missing or doesn't load, no clump is stored and the material list stays empty.
void Hud::LoadTargetIndicator() {
    if (!FileSystem::Instance()->FileExists(kTargetIndicatorFile)) {
        DebugWarning("Hud: no target indicator %s\n", kTargetIndicatorFile);
        return;
    }
    auto* clump = new AnimatedClump();
    if (!clump->LoadClump(kTargetIndicatorFile, kTexturesFolder, kBindPose)) {
        delete clump;
        return;
    }
    std::vector<gfx::Atomic*> atomics;
    clump->GetAtomics(atomics);
    // Gathers the materials of all atomics that have a geometry. The pointers are borrowed from
    // the clump, so they are of use only as long as it lives.
    for (gfx::Atomic* atomic : atomics) {
        if (atomic->geometry) {
            for (gfx::Material* material : atomic->geometry->materials)
                loaded->targetIndicatorMaterials.push_back(material);
        }
    }
    loaded->targetIndicator = clump;
}

Light* Hud::GetLight() const { return loaded ? loaded->light : nullptr; }

Texture* Hud::GetMarkerTexture(Marker marker) const {
    if (!loaded)
        return nullptr;
    // Any marker other than the triangle gets the circle.
    const auto found =
        loaded->textures.find(marker == Marker::kTriangle ? "marker_triangle" : "marker_circle");
    return found != loaded->textures.end() ? found->second : nullptr;
}

Texture* Hud::GetWeaponIconTexture(int kind) const {
    // The kind is checked against the icon count before a name is built from it. Kind 7 then gives
    // "weapon_8_icon", while kind 9 keeps its number and gives "weapon_9_icon".
    if (!loaded || kind < 0 || kind >= kWeaponIcons)
        return nullptr;
    // The weapon kinds 0-7 have the icons 1-8 (0 is the empty slot), as the HUD's weapon
    // icon draws them; nitro (8) shows the first frame of the boost flame, the health
    // pack (9) icon 9.
    constexpr int kNitroKind = 8;
    constexpr int kHealthPackKind = 9;
    std::string name;
    if (kind == kNitroKind)
        name = "Nitro\\burnloop_01";
    else
        name = StringUtil::Format("weapon_%d_icon", kind == kHealthPackKind ? kind : kind + 1);
    const auto found = loaded->textures.find(name);
    return found != loaded->textures.end() ? found->second : nullptr;
}

Texture* Hud::GetTargetFloorTexture() const {
    if (!loaded)
        return nullptr;
    const auto found = loaded->textures.find("target_indicator_floor");
    return found != loaded->textures.end() ? found->second : nullptr;
}

AnimatedClump* Hud::GetTargetIndicator() const { return loaded ? loaded->targetIndicator : nullptr; }

// The list lies inside the loaded block, so the reference must not be kept past Release.
const std::vector<gfx::Material*>& Hud::GetTargetIndicatorMaterials() const {
    return loaded ? loaded->targetIndicatorMaterials : kNoMaterials;
}

// Pairs with SwitchToWorldLights around the HUD's drawing. A second call before switching back
// would save the HUD's lighting over the level's.
void Hud::SwitchToHudLight() {
    World* world = RwGraphics::Instance()->GetWorld();
    if (!loaded || !loaded->light || world != loaded->world)
        return;
    // The states are saved before the lights go out, or there would be nothing to restore. The
    // HUD's light is attached to the same world, so it is enabled after DisableLights.
    world->GetLightStates(loaded->worldLightStates);
    world->DisableLights();
    loaded->light->SetEnabled(true);
    loaded->lightsSwitched = true;
}

void Hud::SwitchToWorldLights() {
    // The flag is set only by a switch that took place, so this call is harmless when
    // SwitchToHudLight returned early.
    if (!loaded || !loaded->lightsSwitched)
        return;
    loaded->lightsSwitched = false;
    loaded->light->SetEnabled(false);
    // The HUD's light goes off first, then the saved states return, and the world updates its
    // lights from them last.
    loaded->world->SetLightStates(loaded->worldLightStates);
    loaded->world->UpdateLights();
}

// On failure the panel's slot stays empty, which UpdateClumps checks for.
void Hud::LoadSegment(HudSegment segment) {
    const int k = static_cast<int>(segment);
    const std::string file = std::string(kObjectsFolder) + HudSegmentFile(segment);
    if (!FileSystem::Instance()->FileExists(file.c_str())) {
        DebugWarning("Hud: no panel %s; it is left out\n", file.c_str());
        return;
    }
    Clump* clump = new Clump();
    clump->LoadClump(file.c_str(), kTexturesFolder, 0);
    std::vector<gfx::Atomic*> atomics;
    // A panel needs at least one atomic, and its first must have a geometry; otherwise the clump
    // is dropped.
    if (clump->GetAtomics(atomics) == 0 || !atomics[0]->geometry) {
        delete clump;
        return;
    }
    // Extra atomics are only reported: the panel is kept, but just the first one's materials are
    // set up below.
    if (atomics.size() > 1)
        DebugError("Hud: more than 1 atomic in a segment!\n");
    gfx::Geometry* geometry = atomics[0]->geometry;
    geometry->flags |= gfx::kGeometryModulateMaterialColour;
    for (gfx::Material* material : geometry->materials) {
        // The alpha is set before the colour is copied, so the stored colour carries it too: 80 /
        // 255 is about 0.31. Colours are stored in material order, so an index means the same in
        // both lists.
        material->colour.a = 80;
        const gfx::Rgba& c = material->colour;
        materialColours[k].push_back(Color::FromRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
    }
    // A depth of 10 lies between the camera's clip planes at 0.1 and 1000; the projection is
    // parallel, so it does not change the panel's size. The rotation is a half turn about the y
    // axis.
    clump->position = Vector3(0.4f, 0.3f, 10.0f);
    clump->rotation = Quaternion::FromAxisAngle(kPi, Vector3(0.0f, 1.0f, 0.0f));
    loaded->segments[k] = clump;
}

void Hud::UpdateClumps(float dt) {
    if (!loaded)
        return;
    // Slots are empty for the panels of the other number of players and for files that were
    // missing.
    for (Clump* clump : loaded->segments) {
        if (clump)
            clump->Update(dt);
    }
}

void Hud::UpdateTargetIndicator(float dt) {
    if (loaded && loaded->targetIndicator)
        loaded->targetIndicator->Update(dt);
}
