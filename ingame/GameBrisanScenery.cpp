// GameBrisan's scenery: the full-screen effects and the effects camera, rain, fog and
// sky, the particle systems of the level and its lights. Made by the steps of Init,
// emptied by Restart and deleted by Exit, all here so that each list is made and
// unmade in one place.
//
// Index
//   [SECTION] Effects, weather, fog and sky
//   [SECTION] Particle systems
//   [SECTION] Lights
#include "ingame/GameBrisan.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/StartupConfig.h"
#include "core/StringUtil.h"
#include "elements/GameElement.h"
#include "elements/GeFastHeatHazeParticleSystem.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/GeFastParticleTrailSystem.h"
#include "elements/ParticleElement.h"
#include "elements/RampElement.h"
#include "elements/ThrowEffects.h"
#include "elements/traffic/TrafficManager.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "ingame/PuppetFire.h"
#include "ingame/detail/GameBrisanShared.h"
#include "kit/gfx/camera.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "render/Camera.h"
#include "render/EffectsCamera.h"
#include "render/FastParticleSystem.h"
#include "render/Fog.h"
#include "render/FullscreenEffects.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Light.h"
#include "render/Rain.h"
#include "render/RwGraphics.h"
#include "render/Skydome.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

using namespace game_brisan;

namespace {

// The track element the skid particles are drawn as.
constexpr int kSkidParticlesElement = 20;

// Returns null when memory runs out instead of throwing; CreateParticleSystems then skips that
// system and goes on with the next.
template <class T> GameElement* MakeParticles() { return new (std::nothrow) T(); }

// The fast system an element wraps (null for any other element).
FastParticlePool* FastSystemOf(GameElement* element) {
    // Both casts can fail and a dynamic_cast of null gives null, so the result of a name lookup
    // that found nothing can be passed straight in.
    auto* particles = dynamic_cast<ParticleElement*>(element);
    return particles ? dynamic_cast<FastParticlePool*>(particles->GetSystem()) : nullptr;
}

// Every particle back to the pool, and no bike followed any more.
void EmptyParticles(GameElement* element) {
    // A null element, or one that wraps no fast system, is passed over, so callers may hand in
    // empty spark slots.
    if (FastParticlePool* system = FastSystemOf(element)) {
        system->Clear();
        system->SetFollowedObject(nullptr);
    }
}

} // namespace

// Columns: name pattern, class, first number, last number, two-player games only. A first number
// of 0 stands for a single system whose name carries no number. "Spark Particles %d" stands in two
// rows because number 1 is a trail system and number 2 a plain one. The finished names are lookup
// keys for GetParticleSystem, so a renamed row must be renamed in the lookups and draw order below
// too.
const GameBrisan::ParticleSystemRow GameBrisan::kParticleSystems[] = {
    {"Boost Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Wheelie Particles", "GeFastParticleSystem", 0, 0, false},
    {"Power Slide Particles %d", "GeFastParticleSystem", 1, 2, false},
    {"Skid Particles", "GeFastParticleSystem", 0, 0, false},
    {"Hit Particles %d", "GeFastParticleSystem", 1, 7, false},
    {"Road fire Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Character fire Particles %d", "GeFastParticleSystem", 1, 1, false},
    {"Character Heat Haze Particles %d", "GeFastHeatHazeParticleSystem", 1, 1, false},
    {"Explosion Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Projectile Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Heat Haze Particles %d", "GeFastHeatHazeParticleSystem", 1, 1, false},
    {"Spark Particles %d", "GeFastParticleTrailSystem", 1, 1, false},
    {"Spark Particles %d", "GeFastParticleSystem", 2, 2, false},
    {"Spark Glow Particles %d", "GeFastParticleSystem", 3, 3, false},
    {"Spark Particles %d P2", "GeFastParticleTrailSystem", 1, 1, true},
};
const int GameBrisan::kParticleSystemCount = static_cast<int>(std::size(kParticleSystems));

// [SECTION] Effects, weather, fog and sky

void GameBrisan::CreateEffects() {
    // The effects camera comes first because the effects are initialised with it; when none was
    // made they get the primary camera.
    CreateEffectsCamera();
    fullscreenEffects = new (std::nothrow) FullscreenEffects();
    if (fullscreenEffects) {
        fullscreenEffects->Init(effectsCamera ? static_cast<Camera*>(effectsCamera)
                                              : RwGraphics::Instance()->GetPrimaryCamera());
    }
    FullscreenEffectsParams::Instance()->SetEffects(fullscreenEffects);
    AddToCast("display", FullscreenEffectsParams::Instance(), "Fullscreen Effects");
}

// Leaves the two output sizes untouched when it returns false. With exact off, each side is
// rounded separately: a 1280 x 720 window gives 2048 x 1024, so the camera's aspect may differ
// from the window's.
bool GameBrisan::EffectsCameraSize(int players, int videoQuality, int width, int height, bool exact,
                                   int& cameraWidth, int& cameraHeight) {
    if (players != 1 || videoQuality != 1 || width <= 0 || height <= 0) {
        return false;
    }
    cameraWidth = exact ? width : int(NextPowerOfTwo(uint32_t(width)));
    cameraHeight = exact ? height : int(NextPowerOfTwo(uint32_t(height)));
    return true;
}

void GameBrisan::CreateEffectsCamera() {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    GameParameters* parameters = GameParameters::Instance();
    int width = 0, height = 0;
    // The exact size needs the startup key to be both present and true; without the key the sizes
    // go to powers of two. In a two-player game the size check fails and no effects camera is
    // made, so each half is drawn directly.
    if (!primary || !EffectsCameraSize(parameters->player_count, parameters->video_quality,
                                       int(primary->GetWidth()), int(primary->GetHeight()),
                                       HasStartupKey(StartupKeys::kEffectsCameraExactSize) &&
                                           GetStartupBool(StartupKeys::kEffectsCameraExactSize),
                                       width, height)) {
        return;
    }
    DebugTrace("Creating Effects camera: %dx%d\n", width, height);
    effectsCamera = new (std::nothrow) EffectsCamera(primary);
    if (!effectsCamera || !effectsCamera->Create(width, height, true, true, 32, 0)) {
        DebugError("GameBrisan::Init - no effects camera of %d x %d; the scene is drawn into the window\n",
                   width, height);
        // Reached both when the allocation failed and when Create did; deleting null does nothing.
        // The pointer must end up null, because the drawing code tests it to choose between this
        // camera and the player's own.
        delete effectsCamera;
        effectsCamera = nullptr;
        return;
    }
    // The new camera is cleared once within a paint of its own. The paint ends with false, as
    // Render does for a frame it gives up; only a finished frame ends with true.
    graphics->BeginPaint();
    effectsCamera->Clear(clearColour, kit::gfx::kClearImage | kit::gfx::kClearZ | kit::gfx::kClearStencil);
    graphics->EndPaint(false);
}

void GameBrisan::DeleteEffectsCamera() {
    RwGraphics* graphics = RwGraphics::Instance();
    if (effectsCamera) {
        effectsCamera->LeaveWorld();
    }
    // Checked before the delete, or the graphics would keep a current camera that no longer
    // exists. If there is no effects camera and no current camera either, the two nulls match and
    // the primary camera is made current.
    if (graphics->GetCamera() == effectsCamera) {
        graphics->SetCamera(graphics->GetPrimaryCamera(), false);
    }
    delete effectsCamera;
    effectsCamera = nullptr;
}

void GameBrisan::CreateWeather() {
    // Both rains are made only for a raining level, while the registration below runs in either
    // case. DrawTransparentScene tests each pointer before it draws.
    if (LevelSettings::Instance()->raining) {
        rain = new (std::nothrow) Rain();
        rain2 = new (std::nothrow) Rain();
    }
    if (fullscreenEffects) {
        // Needs CreateEffects to have run before, since the effects object is made there.
        fullscreenEffects->BuildChains(LevelSettings::Instance()->raining);
    }
    AddRenderObject(rain);
    AddRenderObject(rain2);
    AddToCast("display", rain, "Rain");
    AddToCast("display", rain2, "Rain 2");
}

void GameBrisan::CreateFogAndSky() {
    // Both fogs are made whatever the number of players; DrawOpaqueScene picks the multiplayer one
    // for two players and the other one otherwise.
    fog = new (std::nothrow) Fog();
    fogMultiplayer = new (std::nothrow) Fog();
    skydome = new (std::nothrow) Skydome();
    AddRenderObject(fog);
    AddRenderObject(fogMultiplayer);
    AddRenderObject(skydome);
    AddToCast("display", fog, "Fog");
    AddToCast("display", fogMultiplayer, "Fog Multiplayer");
    AddToCast("display", skydome, "Skydome");
    // Stays after the skydome's creation, as it passes on the pointer's value at this moment.
    FullscreenEffectsParams::Instance()->SetSkydomeAndWorld(skydome, world);
}

// [SECTION] Particle systems

void GameBrisan::CreateParticleSystems() {
    const bool twoPlayers = GameParameters::Instance()->player_count == 2;
    for (const ParticleSystemRow& row : kParticleSystems) {
        if (row.twoPlayersOnly && !twoPlayers) {
            continue;
        }
        // An unnumbered row becomes a loop from 0 to 0, which makes exactly one system.
        const int first = row.first > 0 ? row.first : 0;
        const int last = row.first > 0 ? row.last : 0;
        for (int number = first; number <= last; ++number) {
            GameElement* system = nullptr;
            // Any class name other than the two tested here makes a plain GeFastParticleSystem, so
            // a mistyped name in the table goes unnoticed.
            if (std::strcmp(row.className, "GeFastParticleTrailSystem") == 0) {
                system = MakeParticles<GeFastParticleTrailSystem>();
            } else if (std::strcmp(row.className, "GeFastHeatHazeParticleSystem") == 0) {
                system = MakeParticles<GeFastHeatHazeParticleSystem>();
            } else {
                system = MakeParticles<GeFastParticleSystem>();
            }
            if (!system) {
                continue;
            }
            char name[64];
            // For a row without %d the number is a surplus argument, which snprintf ignores.
            std::snprintf(name, sizeof name, row.name, number);
            // This list owns the system until DeleteParticleSystems. The name is handed on only
            // through AddToCast below, and the lookups by name after the loop depend on it.
            particleSystems.push_back(system);
            AddToCast("particles", system, name);
        }
    }
    // Slot 0 holds the spark trail, slot 1 the plain sparks and slot 2 the glow. These slots only
    // point at systems owned by particleSystems or sparkClones.
    sparks[0][0] = GetParticleSystem("Spark Particles 1");
    sparks[0][1] = GetParticleSystem("Spark Particles 2");
    sparks[0][2] = GetParticleSystem("Spark Glow Particles 3");
    if (twoPlayers) {
        sparks[1][0] = GetParticleSystem("Spark Particles 1 P2");
        // Player 2 has a trail system from the table but clones of player 1's sparks and glow. The
        // clones are not in particleSystems, so no name lookup finds them and sparkClones must
        // keep them for deletion. A failed clone leaves a null slot, which the later users skip or
        // pass on as null.
        for (int k = 1; k <= 2; ++k) {
            auto* original = dynamic_cast<GeFastParticleSystem*>(sparks[0][k]);
            GeFastParticleSystem* clone = original ? original->Clone() : nullptr;
            if (clone) {
                sparkClones.push_back(clone);
            }
            sparks[1][k] = clone;
        }
    }
    if (GameElement* skid = GetParticleSystem("Skid Particles")) {
        // The track draws the skid particles, which is why they are missing from the draw order
        // below.
        Track::Instance()->AddElement(kSkidParticlesElement, skid);
    }
    // Both lists read the spark slots, so they can be built only once those are filled. The heat
    // haze systems are updated with the rest but left out of the draw list.
    particleUpdateOrder = ParticleSystemsInDrawOrder(true);
    particleDrawOrder = ParticleSystemsInDrawOrder(false);
    PublishParticleSystems();
}

void GameBrisan::PublishParticleSystems() {
    Bike::SharedParticles shared;
    for (int n = 0; n < 3; ++n) {
        // Names count from 1 and the arrays from 0: n = 0 fetches "Boost Particles 1". A system
        // that was not made is published as null.
        shared.boost[n] = FastSystemOf(GetParticleSystem(StringUtil::Format("Boost Particles %d", n + 1)));
    }
    shared.wheelie = FastSystemOf(GetParticleSystem("Wheelie Particles"));
    // Both power slide systems are published even for one player, though the second enters the
    // update and draw lists only in a two-player game.
    for (int p = 0; p < 2; ++p) {
        shared.powerSlide[p] =
            FastSystemOf(GetParticleSystem(StringUtil::Format("Power Slide Particles %d", p + 1)));
    }
    shared.heatHaze = FastSystemOf(GetParticleSystem("Heat Haze Particles 1"));
    Bike::SetSharedParticles(shared);
    // The table makes seven hit systems; an index beyond them would be published as null.
    for (int k = 0; k < Character::kHitParticleSystems; ++k) {
        Character::SetHitParticles(
            k, FastSystemOf(GetParticleSystem(StringUtil::Format("Hit Particles %d", k + 1))));
    }
    PuppetFire::Install(dynamic_cast<GeFastParticleSystem*>(GetParticleSystem("Character fire Particles 1")),
                        GetParticleSystem("Character Heat Haze Particles 1"));
    for (int p = 0; p < 2; ++p) {
        Bike::SetSparkParticles(p, FastSystemOf(sparks[p][0]), FastSystemOf(sparks[p][1]),
                                FastSystemOf(sparks[p][2]));
    }
    PublishThrowParticles();
}

void GameBrisan::PublishThrowParticles() {
    struct Sources {
        throw_effects::Source source;
        const char* pattern;
    };
    // Each pattern must match a name in kParticleSystems exactly, or its sources are set to null.
    constexpr Sources kSources[] = {{throw_effects::kExplosionParticles, "Explosion Particles %d"},
                                    {throw_effects::kRoadFireParticles, "Road fire Particles %d"},
                                    {throw_effects::kTrailParticles, "Projectile Particles %d"}};
    for (const Sources& row : kSources) {
        for (int n = 0; n < throw_effects::kSourceSystems; ++n) {
            throw_effects::SetParticles(
                row.source, n, FastSystemOf(GetParticleSystem(StringUtil::Format(row.pattern, n + 1))));
        }
    }
}

// Compares the whole name, case included, and returns the first match or null. It walks the list
// on each call, so the frame loops use the two prepared lists instead.
GameElement* GameBrisan::GetParticleSystem(const std::string& name) const {
    for (GameElement* system : particleSystems) {
        if (system->GetName() == name) {
            return system;
        }
    }
    return nullptr;
}

// One player gets 21 systems by name and 3 spark slots, 24 in all, or 26 with the two heat hazes.
// Two players get a second power slide system and three more spark slots: 28, or 30 with the
// hazes. The figures assume that every system could be made.
std::vector<GameElement*> GameBrisan::ParticleSystemsInDrawOrder(bool withHeatHaze) const {
    std::vector<GameElement*> order;
    // Missing systems are left out, because the update and draw loops use each entry without a
    // null test.
    auto add = [&](const std::string& name) {
        if (GameElement* system = GetParticleSystem(name)) {
            order.push_back(system);
        }
    };
    const int players = GameParameters::Instance()->player_count == 2 ? 2 : 1;
    for (int n = 1; n <= 3; ++n) {
        add(StringUtil::Format("Boost Particles %d", n));
    }
    add("Wheelie Particles");
    for (int p = 1; p <= players; ++p) {
        add(StringUtil::Format("Power Slide Particles %d", p));
    }
    for (int n = 1; n <= 7; ++n) {
        add(StringUtil::Format("Hit Particles %d", n));
    }
    for (int n = 1; n <= 3; ++n) {
        add(StringUtil::Format("Road fire Particles %d", n));
    }
    for (int n = 1; n <= 3; ++n) {
        add(StringUtil::Format("Explosion Particles %d", n));
    }
    for (int n = 1; n <= 3; ++n) {
        add(StringUtil::Format("Projectile Particles %d", n));
    }
    if (withHeatHaze) {
        add("Heat Haze Particles 1");
    }
    for (int p = 0; p < players; ++p) {
        // Taken from the slots and not by name, since player 2's clones cannot be found by name.
        for (GameElement* system : sparks[p]) {
            if (system) {
                order.push_back(system);
            }
        }
    }
    if (withHeatHaze) {
        add("Character Heat Haze Particles 1");
    }
    return order;
}

void GameBrisan::UpdateParticleSystems(float dt) {
    for (GameElement* system : particleUpdateOrder) {
        system->Update(dt);
    }
}

// The sparks of the aborted race do not fly on into the next, nor does a burning
// rider's heat haze.
void GameBrisan::EmptyRaceParticles() {
    // Goes over both players' slots in any game; empty ones are skipped by EmptyParticles.
    for (auto& player : sparks) {
        for (GameElement* system : player) {
            EmptyParticles(system);
        }
    }
    EmptyParticles(GetParticleSystem("Character Heat Haze Particles 1"));
}

// The order matters: the borrowed pointers are withdrawn first, then the clones are deleted, then
// the systems they were copied from.
void GameBrisan::DeleteParticleSystems() {
    // The skid particles are drawn by the track but are the state's: out of the track
    // first, so that the track's end deletes only its ground particles.
    Track* track = Track::Instance();
    // The track's slot is emptied only if it still holds this very system, so another element put
    // there stays.
    if (GameElement* skid = GetParticleSystem("Skid Particles");
        skid && track->GetElement(kSkidParticlesElement) == skid) {
        track->AddElement(kSkidParticlesElement, nullptr);
    }
    // Swapping with an empty temporary also frees the vector's memory, which clear() would keep.
    std::vector<GameElement*>().swap(particleUpdateOrder);
    std::vector<GameElement*>().swap(particleDrawOrder);
    Bike::SetSharedParticles({});
    Character::ClearHitParticles();
    throw_effects::ClearParticles();
    Bike::SetSparkParticles(0, nullptr, nullptr, nullptr);
    Bike::SetSparkParticles(1, nullptr, nullptr, nullptr);
    // The clones leave their sources' lists before the sources go.
    for (GameElement* clone : sparkClones) {
        delete clone;
    }
    std::vector<GameElement*>().swap(sparkClones);
    for (GameElement* system : particleSystems) {
        delete system;
    }
    std::vector<GameElement*>().swap(particleSystems);
    // The slots own nothing and now point at deleted systems; null keeps a later
    // EmptyRaceParticles from touching them.
    for (auto& player : sparks) {
        std::fill(std::begin(player), std::end(player), nullptr);
    }
}

// [SECTION] Lights

void GameBrisan::CreateLights() {
    ambientLight = new (std::nothrow) AmbientLight();
    directionalLight = new (std::nothrow) DirectionalLight();
    ambientLightBikes = new (std::nothrow) AmbientLight();
    for (AmbientLight* light : {ambientLight, ambientLightBikes}) {
        if (light) {
            light->Create();
        }
    }
    if (directionalLight) {
        directionalLight->Create();
    }
    struct Row {
        Light* light;
        int flags;
        const char* name;
    } rows[] = {{ambientLight, 0x103, "Ambient Light"},
                {directionalLight, 0x103, "Directional Light"},
                {ambientLightBikes, 0x101, "Ambient Light Bikes"}};
    for (const Row& row : rows) {
        if (!row.light) {
            continue;
        }
        // The flags are set before the light joins the world. The bikes' ambient light lacks the
        // 0x2 bit that the other two have.
        row.light->SetFlags(row.flags);
        if (world) {
            world->AddLight(row.light, true);
        }
        AddToCast("display", row.light, row.name);
    }
    // Traffic and riders share the bikes' ambient light, while the ramps get the general one; all
    // three use the same directional light.
    TrafficManager::Instance()->SetLights(ambientLightBikes, directionalLight);
    BikerManager::Instance()->SetLights(ambientLightBikes, directionalLight);
    RampElement::SetLights(ambientLight, directionalLight);
}

void GameBrisan::DeleteLights() {
    // The casts give the braced list one element type; the loop could not deduce it from two
    // different pointer types.
    for (Light* light : {static_cast<Light*>(ambientLight), static_cast<Light*>(directionalLight),
                         static_cast<Light*>(ambientLightBikes)}) {
        if (!light) {
            continue;
        }
        if (world) {
            const auto& lights = world->GetLights();
            // A light is removed only if the world lists it, as one made while there was no world
            // was never added. It must leave the world before it is deleted below.
            if (std::find(lights.begin(), lights.end(), light) != lights.end()) {
                world->RemoveLight(light);
            }
        }
        delete light;
    }
    ambientLight = nullptr;
    directionalLight = nullptr;
    ambientLightBikes = nullptr;
    // Traffic, riders and ramps were handed these pointers by CreateLights and must drop them
    // before they draw again.
    TrafficManager::Instance()->SetLights(nullptr, nullptr);
    BikerManager::Instance()->SetLights(nullptr, nullptr);
    RampElement::SetLights(nullptr, nullptr);
}
