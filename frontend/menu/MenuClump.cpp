/*
 * Draws 3D models as menu items, sharing each loaded model between the items that name the same
 * path. StaticInit starts the shared cache and must run before items are created, or they stay
 * without a model. Create takes a model from the cache and settles its colours, Update advances
 * it, and Render places and draws it through the cache's own camera or the current one. Items hold
 * plain pointers into the cache, so OwnsLiveModel guards their use after StaticShutdown or a
 * restart.
 */
#include "frontend/menu/MenuClump.h"

#include "core/Debug.h"
#include "core/NumberText.h"
#include "core/Quaternion.h"
#include "frontend/menu/XmlNode.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"
#include "render/World.h"

#include <map>
#include <memory>
#include <vector>

namespace gfx = kit::gfx;

namespace {

constexpr float kNearClip = 0.1f, kFarClip = 1000.0f;
constexpr gfx::V2 kViewWindow = {0.4f, 0.3f};
constexpr gfx::V2 kNoViewOffset = {0.0f, 0.0f};
constexpr float kWholeCamera[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr int kLightFlags = Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting;
constexpr float kStartIntensity = 0.5f, kDrawIntensity = 1.0f;
// The model's place: the item's position from the view window's corner, in front.
constexpr float kPlaceX = 0.4f, kPlaceY = 0.3f, kPlaceZ = 0.5f;
constexpr float kHalfTurn = 3.1415925f;
constexpr uint8_t kOpaque = 255;

// What all menu models share while a game state runs.
struct Cache {
    // Keeps the choice even when the camera could not be made; Render then still takes the
    // own-camera path, which draws nothing.
    bool ownCamera = false;
    std::map<std::string, std::unique_ptr<AnimatedClump>> models;
    std::unique_ptr<SubCamera> camera;
    std::unique_ptr<AmbientLight> light;
};
std::unique_ptr<Cache> cache;
int generation = 0; // counts the caches started, so that an item knows its own

// The first two materials of every atomic of the model.
std::vector<gfx::Material*> ColourSlotsOf(const Clump& clump, int slot) {
    std::vector<gfx::Atomic*> atomics;
    clump.GetAtomics(atomics);
    std::vector<gfx::Material*> materials;
    for (gfx::Atomic* atomic : atomics) {
        if (atomic->geometry && int(atomic->geometry->materials.size()) > slot) {
            materials.push_back(atomic->geometry->materials[size_t(slot)]);
        }
    }
    return materials;
}

void ModulateMaterialColours(const Clump& clump) {
    std::vector<gfx::Atomic*> atomics;
    clump.GetAtomics(atomics);
    for (gfx::Atomic* atomic : atomics) {
        if (atomic->geometry) {
            // Setting the bit again changes nothing, so this may run for each item that shares the
            // model.
            atomic->geometry->flags |= gfx::kGeometryModulateMaterialColour;
        }
    }
}

void CreateOwnCamera(Cache& shared) {
    Camera* current = RwGraphics::Instance()->GetCamera();
    if (!current || !current->GetRwCamera()) {
        DebugWarning("MenuClump::StaticInit: no current camera; the menu models are not drawn\n");
        return;
    }
    auto camera = std::make_unique<SubCamera>();
    if (!camera->Create(current, kWholeCamera, false)) {
        DebugWarning("MenuClump::StaticInit: the models' camera cannot be made; they are not drawn\n");
        return;
    }
    camera->SetProjection(gfx::kParallel);
    camera->SetClipPlanes(kNearClip, kFarClip);
    gfx::CameraSetViewWindow(camera->GetRwCamera(), kViewWindow);
    // Handed over only once it is fully set up; the early returns above leave the pointer null,
    // which the draw tests for.
    shared.camera = std::move(camera);
    auto light = std::make_unique<AmbientLight>();
    if (light->Create()) {
        light->SetFlags(kLightFlags);
        light->SetColor(Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f), kStartIntensity);
        light->SetIntensity(kDrawIntensity);
        // Stays off between draws; RenderThroughOwnCamera switches it on for its model alone. If
        // the light cannot be made, the camera is still used without it.
        light->SetEnabled(false);
        shared.light = std::move(light);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The cache

void MenuClump::StaticInit(bool ownCamera) {
    StaticShutdown();
    cache = std::make_unique<Cache>();
    cache->ownCamera = ownCamera;
    // An item created under cache 1 no longer matches once a second StaticInit makes this 2, even
    // though a cache exists again.
    ++generation;
    if (ownCamera) {
        CreateOwnCamera(*cache);
    }
}

void MenuClump::StaticShutdown() {
    cache.reset();
}

bool MenuClump::IsStarted() { return cache != nullptr; }

int MenuClump::GetCachedModelCount() { return cache ? int(cache->models.size()) : 0; }

// The clump pointer alone proves nothing, since it is not cleared when the cache goes. Test this
// before each use of the model.
bool MenuClump::OwnsLiveModel() const { return clump && cache && cacheGeneration == generation; }

// ---------------------------------------------------------------------------------------
// The item

MenuClump::~MenuClump() {
    // The model outlives the item. Left with the disabled alpha, it would hand that alpha to the
    // next item created on the same path, because Create reads its colours from the materials.
    if (OwnsLiveModel()) {
        Recolour(false);
    }
}

void MenuClump::Update(float dt) {
    MenuItem::Update(dt);
    UpdateFade(dt);
    if (OwnsLiveModel()) {
        clump->Update(dt);
    }
}

bool MenuClump::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    if (element.HasAttribute("clump")) {
        clumpPath = kClumpFolder + element.GetAttribute("clump");
    }
    if (element.HasAttribute("position")) {
        ReadFloatTriple(element, "position", position);
    }
    if (element.HasAttribute("uniscale")) {
        // Parsed into a copy, so a bad value leaves the scale as it was.
        float read = uniscale;
        if (ReadFiniteFloatToken(element.GetAttribute("uniscale"), read) == NumberError::kNone) {
            uniscale = read;
        } else {
            DebugWarning("MenuClump: %s line %d: uniscale=\"%s\" is no number; %g kept\n",
                         element.GetFileName().c_str(), element.GetLine(), element.GetAttribute("uniscale").c_str(),
                         double(uniscale));
        }
    }
    // Still answers true: the item exists and can be found by name, but without a model Render
    // skips it.
    if (!cache) {
        DebugWarning("MenuClump: %s line %d: no model cache is started; %s is not loaded\n",
                     element.GetFileName().c_str(), element.GetLine(), clumpPath.c_str());
        return true;
    }
    // operator[] adds an empty entry for a new path, which is then filled; a second item with that
    // path finds it and loads nothing. The model sits on the heap, so its address holds while the
    // map grows.
    std::unique_ptr<AnimatedClump>& cached = cache->models[clumpPath];
    if (!cached) {
        cached = std::make_unique<AnimatedClump>();
        cached->LoadClump(clumpPath.c_str(), kTextureFolder, kLoadFlags);
    }
    clump = cached.get();
    cacheGeneration = generation;
    ModulateMaterialColours(*clump);
    const char* const attributes[kColourSlots] = {"color", "color2"};
    for (int slot = 0; slot < kColourSlots; ++slot) {
        int rgba[4] = {colours[slot].r, colours[slot].g, colours[slot].b, colours[slot].a};
        const bool given = element.HasAttribute(attributes[slot]) && ReadByteColour(element, attributes[slot], rgba);
        for (gfx::Material* material : ColourSlotsOf(*clump, slot)) {
            if (given) {
                material->colour = {uint8_t(rgba[0]), uint8_t(rgba[1]), uint8_t(rgba[2]), uint8_t(rgba[3])};
            }
            // Without a colour attribute the item adopts the model's own colour, the last atomic's
            // when there are several. Recolour later writes this one value to the whole slot.
            colours[slot] = material->colour;
        }
        // Stores the given colour even when no atomic has a material in this slot and the loop did
        // not run.
        if (given) {
            colours[slot] = {uint8_t(rgba[0]), uint8_t(rgba[1]), uint8_t(rgba[2]), uint8_t(rgba[3])};
        }
    }
    return true;
}

void MenuClump::SetPosition(float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

// Disabling touches only the alpha, while enabling writes the whole stored colour back. Callers
// must have checked OwnsLiveModel, since clump is used untested.
void MenuClump::Recolour(bool disabled) {
    for (int slot = 0; slot < kColourSlots; ++slot) {
        for (gfx::Material* material : ColourSlotsOf(*clump, slot)) {
            if (disabled) {
                material->colour.a = kDisabledAlpha;
            } else {
                material->colour = colours[slot];
            }
        }
    }
}

void MenuClump::Render() {
    if (!IsVisible() || !OwnsLiveModel()) {
        return;
    }
    const bool disabled = !IsEnabled();
    // The materials are rewritten only when the state differs from the last one drawn, not at each
    // frame.
    if (disabled != drawnDisabled) {
        drawnDisabled = disabled;
        Recolour(disabled);
    }
    if (cache->ownCamera) {
        RenderThroughOwnCamera();
    } else {
        RenderThroughCurrentCamera();
    }
}

void MenuClump::PlaceModel() {
    // Set again before each draw, because another item may have placed the same model elsewhere.
    // An item at (0.1, -0.1, 0) puts it at (0.5, 0.2, 0.5).
    clump->SetScale(Vector3(uniscale, uniscale, uniscale));
    clump->SetPosition(Vector3(position[0] + kPlaceX, position[1] + kPlaceY, position[2] + kPlaceZ));
    clump->SetRotation(Quaternion::FromAxisAngle(kHalfTurn, Vector3(0.0f, 1.0f, 0.0f)));
    // Zero seconds add no animation time; that passes in MenuClump::Update.
    clump->Update(0.0f);
}

void MenuClump::DrawModel() {
    PlaceModel();
    RenderStateSaver states;
    // With the alpha test always passing and source alpha blending, a lowered material alpha mixes
    // the model with the picture behind it.
    states.Set(gfx::kStateAlphaTestFunction, gfx::kAlphaAlways);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    clump->Render();
}

void MenuClump::RenderThroughOwnCamera() {
    RwGraphics* graphics = RwGraphics::Instance();
    Camera* previous = graphics->GetCamera();
    SubCamera* camera = cache->camera.get();
    // Leaves before anything is changed, so there is nothing to undo. The previous camera must be
    // in its update, because it is ended below and begun again at the end.
    if (!camera || !previous || !previous->IsUpdating()) {
        return;
    }
    World* world = graphics->GetWorld();
    const bool lit = world && world->GetRpWorld() && cache->light;
    std::vector<bool> lightStates;
    if (lit) {
        // Taken before the cache's light joins the world, so the list covers the world's own
        // lights only.
        world->GetLightStates(lightStates);
        world->DisableLights();
        world->AddLight(cache->light.get(), true);
        cache->light->SetEnabled(true);
        cache->light->SetIntensity(kDrawIntensity);
        camera->JoinWorld(world); // for the draw only: the world may go before the cache
    }
    // The previous camera's update is closed before the other camera opens its own.
    previous->EndUpdate();
    graphics->SetCamera(camera, false);
    camera->CreateSubRasters();
    gfx::CameraSetViewOffset(camera->GetRwCamera(), kNoViewOffset);
    if (camera->BeginUpdate()) {
        // Clears depth only: what was drawn before cannot hide the model, and the picture around
        // it stays.
        camera->Clear(Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f), gfx::kClearZ);
        DrawModel();
        camera->EndUpdate();
    }
    camera->LeaveWorld();
    if (lit) {
        cache->light->SetEnabled(false);
        // The light leaves before the saved states go back, so the world holds the same lights as
        // when they were taken.
        world->RemoveLight(cache->light.get());
        world->SetLightStates(lightStates);
        world->UpdateLights();
    }
    graphics->SetCamera(previous, false);
    previous->BeginUpdate();
}

void MenuClump::RenderThroughCurrentCamera() {
    Camera* current = RwGraphics::Instance()->GetCamera();
    if (!current || !current->GetRwCamera() || !current->EndUpdate()) {
        return;
    }
    // The projection is changed between updates and put back even if the inner BeginUpdate fails.
    // The last BeginUpdate reopens the camera so that the items after this one can go on drawing.
    const int projection = current->GetRwCamera()->projection;
    current->SetProjection(gfx::kParallel);
    if (current->BeginUpdate()) {
        DrawModel();
        current->EndUpdate();
    }
    current->SetProjection(projection);
    current->BeginUpdate();
}
