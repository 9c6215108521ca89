// GameBrisan's drawing of a running level: each player's view (through the effects
// camera when there is one), the opaque and the transparent scene, the riders, the
// race-end fade, the menus over a paused race and the HUD.
//
// Index
//   [SECTION] Render
//   [SECTION] Render's steps
//   [SECTION] Render's helpers
#include "ingame/GameBrisan.h"

#include "core/Debug.h"
#include "core/StringUtil.h"
#include "elements/GameElement.h"
#include "elements/RampElement.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficVehicle.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "game/PlayerInfo.h"
#include "game/TrackSettings.h"
#include "ingame/State.h"
#include "ingame/detail/GameBrisanShared.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/os/os.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/SkidMarks.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/Billboard.h"
#include "render/Camera.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/DriverCameraControl2.h"
#include "render/EffectsCamera.h"
#include "render/Fog.h"
#include "render/FullscreenEffects.h"
#include "render/Hud.h"
#include "render/Rain.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/Skydome.h"
#include "render/TextDisplay.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "render/WorldTransparencyPipeline.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <cmath>

using namespace game_brisan;

namespace {

constexpr float kFadeInTime = 1.0f; // the screen fades in over the first second of a level
// Within this distance of the player's bike the camera rides with it (the chase
// cameras stand up to 20 m off): the view follows the bike's place on the lap.
constexpr float kRidingCameraReach = 40.0f;

bool firstRaceFrameLogged = false;

// The log's line for the first race frame the process shows: how long the start took.
void LogFirstRaceFrame() {
    if (firstRaceFrameLogged) {
        return;
    }
    firstRaceFrameLogged = true;
    const double sinceStart = kit::os::MillisecondsSinceProcessStart();
    if (sinceStart >= 0.0) {
        Debug::Instance()->WriteLog(
            StringUtil::Format("First race frame shown %.0f ms after the start\n", sinceStart).c_str());
    }
}

} // namespace

// [SECTION] Render

void GameBrisan::Render() {
    if (!running) {
        return;
    }
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    if (!primary) {
        StateStack::Render();
        return;
    }
    const int players = GameParameters::Instance()->player_count == 2 ? 2 : 1;
    BeginFrame(primary, players);
    if (!paused) {
        ApplySpeedDistortion(primary, players);
    }
    for (int p = 0; p < players; ++p) {
        if (!RenderPlayerView(p, players)) {
            graphics->EndPaint(false);
            return;
        }
    }
    TrafficVehicle::ClearLights();
    graphics->SetCamera(primary, false);
    if (!primary->BeginUpdate()) {
        graphics->EndPaint(false);
        return;
    }
    DrawRaceEndFade(primary);
    StateStack::Render();
    if (!paused) {
        Hud::Instance()->Render();
    } else {
        DrawPauseOverlay();
    }
    primary->EndUpdate();
    graphics->EndPaint(true);
    LogFirstRaceFrame();
}

// [SECTION] Render's steps

// The paint begins on a cleared scene camera; both split-screen halves follow the
// window's size and the primary camera's view.
void GameBrisan::BeginFrame(PrimaryCamera* primary, int players) {
    RwGraphics* graphics = RwGraphics::Instance();
    TextDisplay::Instance()->SetViewport(0.0f, 0.0f, primary->GetWidth(), primary->GetHeight());
    // The shadow textures first: each is a camera update of its own.
    BikerManager::Instance()->DrawShadowTextures();
    graphics->SetCamera(primary, false);
    graphics->BeginPaint();
    (effectsCamera ? static_cast<Camera*>(effectsCamera) : primary)
        ->Clear(clearColour, kit::gfx::kClearImage | kit::gfx::kClearZ | kit::gfx::kClearStencil);
    if (players == 2) {
        MatchSplitScreenToWindow();
    }
    if (effectsCamera) {
        SyncEffectsCamera(effectsCamera);
    }
}

// Each player's view widens with the bike's speed and boost.
void GameBrisan::ApplySpeedDistortion(PrimaryCamera* primary, int players) {
    for (int p = 0; p < players; ++p) {
        Character* rider = BikerManager::Instance()->GetCharacter(p);
        SpeedDistortion::Input input;
        if (rider) {
            if (Bike* bike = rider->GetBike()) {
                input.hasBike = true;
                input.signedSpeed = bike->GetSignedSpeed();
                input.boostRamp = bike->handling.boostRamp;
                input.vehicleSpeed = bike->GetSpeed();
            }
            if (BikeController* controller = rider->GetController()) {
                input.boostDown = controller->IsBoostButtonDown();
            }
        }
        input.boostHeldTime = boostHeldTime[p];
        // A split-screen half gets its window anew each frame: that is its base.
        Camera* camera = PlayerCamera(p);
        input.baseEveryFrame = players == 2 && camera != primary;
        speedDistortion.Apply(p, camera, input);
    }
}

// One player's scene, through the effects camera when there is one. False when a
// camera could not begin or end its update: the paint ends there.
bool GameBrisan::RenderPlayerView(int player, int players) {
    Camera* camera = PlayerCamera(player);
    if (!camera) {
        return true;
    }
    RwGraphics* graphics = RwGraphics::Instance();
    PlayerInfo::Instance()->currentPlayer = player;
    Camera* scene = effectsCamera ? static_cast<Camera*>(effectsCamera) : camera;
    graphics->SetCamera(camera, false);
    CameraManager* cameras = CameraManager::Instance();
    CameraControl* control = cameras->GetCameraControl(cameras->activeIndex[player]);
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    PlacePlayerCamera(player, camera, control, rider ? rider->GetBike() : nullptr);
    // This frame's placement reaches the effects camera before the scene is drawn.
    if (effectsCamera) {
        SyncEffectsCamera(effectsCamera);
    }
    graphics->SetCamera(scene, false);
    if (!scene->BeginUpdate()) {
        return false;
    }
    const bool worldShown = raceEndTime <= kRaceEndFadeTime;
    DrawOpaqueScene(players, camera, worldShown);
    DrawRiders(player, control, rider, worldShown);
    DrawTransparentScene(player, camera, scene, worldShown);
    if (!scene->EndUpdate()) {
        return false;
    }
    if (effectsCamera) {
        DrawEffectsCameraToScreen();
    }
    return true;
}

// The camera control places the camera (shaken by the HUD's hits) and the world's
// visible sectors follow the bike's place on the track; the start screen flies by.
void GameBrisan::PlacePlayerCamera(int player, Camera* camera, CameraControl* control, Bike* bike) {
    if (startScreen) {
        PlaceFlyByCamera(player, camera);
        WorldPVS::SetCameraTrackPosition(flyByPosition, false);
        return;
    }
    if (control && camera->GetFrame()) {
        RwFrameWrapper frame(camera->GetFrame());
        control->ApplyToFrame(frame);
        if (!paused) {
            float x = 0.0f, y = 0.0f;
            Hud::Instance()->GetShakeOffset(player, x, y);
            frame.Translate(Vector3(0.02f * x, 0.02f * y, 0.02f * (x + y)), RwFrameWrapper::kPostConcat);
        }
    }
    if (bike) {
        // The camera looks back when it looks against the track's direction there; the
        // riders ride the lap fractions upwards on every track, also where the direction
        // sign is -1 (those tracks only exchange their edges).
        const float place = CameraLapFraction(*camera, *bike);
        bool looksBack = false;
        if (trackPath) {
            Vector3 direction;
            trackPath->TrackSpaceToWorld(place, 0.0f, &direction);
            looksBack = camera->GetAtVector().Dot(direction) < 0.0f;
        }
        WorldPVS::SetCameraTrackPosition(place, looksBack);
    }
}

// The lap fraction the view is measured from: the bike's last safe one while the camera
// rides with it; a camera that stands away from the bike (a fixed, replay or free camera)
// sees from its own place on the track, or what stands before it would count as far.
float GameBrisan::CameraLapFraction(const class Camera& camera, const Bike& bike) const {
    const float riding = bike.trackPlace.lastSafeLapFraction;
    const Vector3 eye = camera.GetPosition();
    if (!trackPath || (eye - bike.position).Length() <= kRidingCameraReach) {
        return riding;
    }
    return trackPath->FindDistance(eye, -1, false);
}

// Fog, the world's opaque pass, the sky behind it, the glow, the shadows and the
// traffic.
void GameBrisan::DrawOpaqueScene(int players, Camera* camera, bool worldShown) {
    Fog* levelFog = players == 2 ? fogMultiplayer : fog;
    if (levelFog) {
        levelFog->Render();
    }
    // The world's opaque pass: its texels' alpha holds the glow masks, not coverage.
    if (world) {
        RenderStateSaver opaque;
        opaque.Set(kit::gfx::kStateZWrite, 1);
        opaque.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendOne);
        opaque.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendZero);
        opaque.Set(kit::gfx::kStateAlphaTestFunction, kit::gfx::kAlphaAlways);
        WorldPVS::RenderWorld(world);
        world->RenderOpaque();
    }
    // The sky at the far plane shades only the pixels the world left; its own fog is
    // the level's again after it.
    if (skydome) {
        skydome->Render();
        if (levelFog) {
            levelFog->Render();
        }
    }
    if (players == 1 && fullscreenEffects) {
        fullscreenEffects->Render(true);
    }
    if (worldShown) {
        BikerManager::Instance()->RenderShadows(*camera);
    }
    // The rasteriser starts on the glow's adds and the shadows while the riders and the
    // transparent scene are prepared.
    kit::gfx::EngineFlush();
    if (!startScreen) {
        TrafficManager::Instance()->Render();
    }
}

// The riders and bikes; a first-person camera hides the player's own.
void GameBrisan::DrawRiders(int player, CameraControl* control, Character* rider, bool worldShown) {
    int hidden = 0;
    auto* driverCamera = dynamic_cast<DriverCameraControl2*>(control);
    if (driverCamera && driverCamera->isFirstPerson && rider && rider->GetState() != CHAR_STATE_CRASHED &&
        rider->GetState() != CHAR_STATE_FALLEN) {
        hidden = 1 << player;
    }
    BikerManager::Instance()->hiddenRiders = hidden;
    if (worldShown) {
        BikerManager::Instance()->Render();
    }
}

// The world's transparent pass, the track's elements, skid marks, traffic lights, the
// bikes' rings and markers, particles, gates, rain, the screen flash, the track and the
// editing proxy's marker.
void GameBrisan::DrawTransparentScene(int player, Camera* camera, Camera* scene, bool worldShown) {
    if (world) {
        if (worldTransparency) {
            worldTransparency->RenderTransparent();
        }
        world->RenderTransparent();
    }
    Track::Instance()->RenderElements();
    SkidMarks::RenderAll(camera);
    if (!startScreen) {
        TrafficVehicle::RenderLights();
    } else {
        TrafficVehicle::ClearLights();
    }
    if (worldShown) {
        BikerManager::Instance()->RenderIndicators();
    }
    for (GameElement* system : particleDrawOrder) {
        system->Render();
    }
    if (trackPath) {
        const GameParameters* parameters = GameParameters::Instance();
        const CheckpointGates gates = ChooseCheckpointGates(
            parameters->game_mode,
            TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints,
            parameters->gatesShowScores);
        trackPath->RenderGates(gates.count, gates.includeStart);
    }
    kit::gfx::RenderStateSet(kit::gfx::kStateFog, 0);
    if (rain) {
        rain->Render();
    }
    if (rain2) {
        rain2->Render();
    }
    ScreenFlash::Instance()->Render(player, scene);
    Track::Instance()->Render();
    editorProxies.Render();
}

// The race-end fade to black, and back in on the fly-by camera; the fade in from black
// over the first second after a load or restart.
void GameBrisan::DrawRaceEndFade(PrimaryCamera* primary) {
    bool startFlyBy = false;
    float alpha = RaceEndOverlayAlpha(raceEndTime, kRaceEndFadeTime, &startFlyBy);
    if (startFlyBy && !startScreen) {
        flyByPosition = 0.0f;
        startScreen = true;
        flyByYaw = flyByBank = kFlyByUnset;
        flyByCentre[0] = flyByCentre[1] = flyByCentre[2] = 0.0f;
    }
    if (fadeInTime < kFadeInTime) {
        alpha = fadeInTime;
    }
    if (alpha >= 0.0f) {
        const float rect[4] = {0.0f, 0.0f, primary->GetWidth(), primary->GetHeight()};
        RenderUtil::DrawBlendedRect(rect, Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f - alpha));
    }
}

// [SECTION] Render's helpers

void GameBrisan::PlaceFlyByCamera(int player, Camera* camera) {
    if (!trackPath || !camera || !camera->GetFrame()) {
        return; // without a track path the camera stays where it is
    }
    while (flyByPosition >= 1.0f) {
        flyByPosition -= 1.0f;
    }
    if (player == 0) {
        Vector3 direction;
        const Vector3 p = trackPath->TrackSpaceToWorld(flyByPosition, 0.5f, &direction);
        const float heading = std::atan2(direction.x, direction.z);
        Vector3 centre(flyByCentre[0], flyByCentre[1], flyByCentre[2]);
        StepFlyBy(flyByYaw, flyByBank, centre, p, heading);
        RaiseFlyByOverRamps(centre, RampElement::GetPlacedPositions());
        flyByCentre[0] = centre.x;
        flyByCentre[1] = centre.y;
        flyByCentre[2] = centre.z;
    }
    RwFrameWrapper frame(camera->GetFrame());
    ApplyFlyByToFrame(frame, flyByYaw, flyByBank, Vector3(flyByCentre[0], flyByCentre[1], flyByCentre[2]));
}

void GameBrisan::SyncEffectsCamera(EffectsCamera* camera) {
    Camera* current = PlayerCamera(0);
    kit::gfx::Camera* from = current ? current->GetRwCamera() : nullptr;
    kit::gfx::Camera* to = camera->GetRwCamera();
    if (!from || !to || !from->frame || !to->frame) {
        return;
    }
    // The kit's own values: the effects raster is resampled onto the window, so it sees
    // the same frustum whatever its own aspect.
    kit::gfx::CameraSetViewWindow(to, from->viewWindow);
    kit::gfx::CameraSetViewOffset(to, from->viewOffset);
    float nearPlane = 0.0f, farPlane = 0.0f;
    current->GetClipPlanes(nearPlane, farPlane);
    camera->SetClipPlanes(nearPlane, farPlane);
    *kit::gfx::FrameGetMatrix(to->frame) = kit::gfx::FrameGetLTM(from->frame);
    kit::gfx::FrameUpdateObjects(to->frame);
}

void GameBrisan::DrawEffectsCameraToScreen() {
    if (!effectsCamera->BeginUpdate()) {
        return;
    }
    const float strength = fullscreenEffects ? fullscreenEffects->GetStrength() : 0.0f;
    effectsBlendFactor = 1.0f - strength / 256.0f; // kept for the editor; nothing reads it
    effectsCamera->RenderMotionBlur(effectsMode, strength);
    // The rasteriser starts on the blurred picture while the HUD is prepared.
    kit::gfx::EngineFlush();
    effectsCamera->EndUpdate();
}

void GameBrisan::DrawPauseOverlay() {
    RwGraphics* graphics = RwGraphics::Instance();
    if (pausedByPlayer) {
        const float rect[4] = {0.0f, 0.0f, float(graphics->GetScreenWidth()),
                               float(graphics->GetScreenHeight())};
        RenderUtil::DrawBlendedRect(rect, Color::FromRGBA(0.0f, 0.0f, 0.0f, 0.5f));
    }
    BrisanMenu::Instance()->Render();
    TextDisplay::Instance()->SetViewport(0.0f, 0.0f, float(graphics->GetScreenWidth()),
                                         float(graphics->GetScreenHeight()));
}
