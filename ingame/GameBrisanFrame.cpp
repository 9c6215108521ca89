// GameBrisan: the frame update and drawing of a running level, the fly-by camera,
// pausing behind the in-game menu and the race-end fade. Sky, fog, rain, particles,
// screen flash, skid marks and the full-screen effects are called through their
// stand-ins, which draw nothing yet; there is no effects camera yet, so the scene is
// drawn straight into the window's camera.
//
// Index
//   [SECTION] Menu and volumes
//   [SECTION] Update
//   [SECTION] Update's steps
//   [SECTION] The frame's helpers
//   [SECTION] Render
//   [SECTION] Render's steps
#include "ingame/GameBrisan.h"

#include "core/Debug.h"
#include "core/InputController.h"
#include "core/MainProgram.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/StringUtil.h"
#include "core/TimeInfo.h"
#include "elements/GameElement.h"
#include "elements/TrafficManager.h"
#include "elements/TrafficVehicle.h"
#include "frontend/BrisanMenu.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/PlayerInfo.h"
#include "ingame/IngameFrame.h"
#include "ingame/State.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/PhysicsEngine.h"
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
#include "render/MotionBlur.h"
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

#include <algorithm>
#include <cmath>

// Seconds each player has held the boost button, and the length of the race-end fade.
float boostHeldTime[2] = {};
float raceEndFadeTime = 4.0f;

namespace {

constexpr int kActionPause = 18;
constexpr const char* kMenuState = "GameBrisanMenu";

BikeController* PlayerController(int player) {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider ? rider->GetController() : nullptr;
}

} // namespace

// [SECTION] Menu and volumes

void GameBrisan::FadeVolumes(float factor) {
    factor = std::clamp(factor, 0.0f, 1.0f);
    SetSoundVolumes();
    RwAudio* audio = RwAudio::Instance();
    for (int group = 0; group < RwAudio::kSoundGroups; ++group) {
        audio->SetSoundGroupVolume(group, audio->GetSoundGroupVolume(group) * factor);
    }
    audio->RefreshVolumes();
}

void GameBrisan::ReturnToMenu() {
    if (GameStateRegistry().Has(kMenuState)) {
        MainProgram::Instance()->RequestGame(kMenuState);
        return;
    }
    // Without the menus there is nothing to return to: the race is played again.
    DebugError("GameBrisan: no game state \"%s\" for the menu \"%s\"; the race starts again\n", kMenuState,
               GameParameters::Instance()->nextMenu);
    Unpause();
    Restart();
}

bool GameBrisan::UpdateIngameMenu(float dt) {
    GameParameters* parameters = GameParameters::Instance();
    switch (BrisanMenu::Instance()->Update(dt)) {
    case 1:
        Unpause();
        return false;
    case 2:
    case 4:
        Unpause();
        Restart();
        return false;
    case 3:
        parameters->RestoreSaveData();
        if (parameters->player_count == 2) {
            parameters->SetNextMenu("mp_track_selection");
            parameters->turn_player = 1;
        } else {
            parameters->SetNextMenu("track_selection");
            while (parameters->track > 1 && (parameters->track - 1) % 3 != 0) {
                --parameters->track;
            }
        }
        ReturnToMenu();
        return false;
    default:
        return true;
    }
}

// [SECTION] Update

void GameBrisan::Update(float dt) {
    if (!running) {
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    const int players = parameters->player_count == 2 ? 2 : 1;
    dt = ChooseFrameEffects(dt, players);
    UpdateBoostEffects(dt, players);
    parameters->Update(dt);
    levelTime += dt;
    if (!paused) {
        StateStack::Update(dt);
    }
    if (parameters->raceOver) {
        raceEndTime += dt;
    }
    if (LeaveOnRaceEnd() || !RunIngameMenu(dt, players)) {
        return;
    }
    GameMissions::Instance()->Update(dt);
    ScrollFlyByGates();
    UpdateRain(dt);
    if (!FadeOutRaceEnd(dt)) {
        return;
    }
    UpdateSimulation(dt);
    UpdateCameras(dt, players);
    BikerManager::Instance()->Update(dt);
    UpdateAudioListeners(players);
    UpdateScenery(dt);
    DeleteQueuedElements();
}

// [SECTION] Update's steps

// The frame's effects start from the normal blur; player 1 jacking a bike (its first
// 1.6 s) or woozy slows the world down. The frame time the world runs at.
float GameBrisan::ChooseFrameEffects(float dt, int players) {
    GameParameters* parameters = GameParameters::Instance();
    MotionBlur* blur = static_cast<MotionBlur*>(motionBlur.get());
    if (blur) {
        blur->currentFactor = blur->normalFactor;
    }
    effectsMode = 0;
    parameters->slowMotion = false;
    if (players != 1 || paused) {
        return dt;
    }
    Character* rider = BikerManager::Instance()->GetCharacter(0);
    if (!rider) {
        return dt;
    }
    const GameSettings& settings = *GameSettings::Instance();
    SlowMotion slow = ChooseSlowMotion(settings.slowMotionJacking, rider->GetState() == CHAR_STATE_JACKING,
                                       rider->jackTimer, rider->IsWoosy(), settings.slowMotionFactorWorld);
    if (slow.active) {
        dt /= slow.divisor;
        effectsMode = slow.effectsMode;
        parameters->slowMotion = true;
        if (blur) {
            blur->currentFactor = slow.effectsMode == 2 ? blur->jackingFactor : blur->woozyFactor;
        }
    }
    return dt;
}

// The boost timers; one player's first boost blurs the screen. The full-screen effects
// take the frame's mode and strength.
void GameBrisan::UpdateBoostEffects(float dt, int players) {
    MotionBlur* blur = static_cast<MotionBlur*>(motionBlur.get());
    for (int p = 0; p < players; ++p) {
        BikeController* controller = PlayerController(p);
        if (controller && controller->IsBoostButtonDown()) {
            if (players == 1 && p == 0 && boostHeldTime[0] < kBoostBlurTime) {
                effectsMode = 1;
                if (blur) {
                    blur->currentFactor = BoostMotionBlur(boostHeldTime[0], blur->boostFactor);
                }
            }
            boostHeldTime[p] += dt;
        } else {
            boostHeldTime[p] = 0.0f;
        }
    }
    if (fullscreenEffects) {
        fullscreenEffects->mode = effectsMode;
        fullscreenEffects->strength = blur ? static_cast<int>(blur->currentFactor * 255.0f) : 0;
    }
}

// True when the race's end took the game back to the menu or started the race again.
bool GameBrisan::LeaveOnRaceEnd() {
    GameParameters* parameters = GameParameters::Instance();
    RaceEndDecision decision = DecideRaceEnd(GetRaceEndChoice(), parameters->game_mode);
    if (decision.kind == RaceEndDecision::kMenu) {
        if (decision.nextMenu) {
            parameters->SetNextMenu(decision.nextMenu);
        }
        ReturnToMenu();
        return true;
    }
    if (decision.kind == RaceEndDecision::kRestart) {
        Unpause();
        Restart();
        return true;
    }
    return false;
}

// The in-game menu opens on the pause key, or when two players were idle for half an
// hour, and runs while the game is paused. Whether the world runs on this frame.
bool GameBrisan::RunIngameMenu(float dt, int players) {
    GameParameters* parameters = GameParameters::Instance();
    InputController* input = InputController::Instance();
    bool open = players == 2 && UpdateTwoPlayerIdle(twoPlayerIdleTime, input->AnyInput(), dt);
    if (!paused && !parameters->raceMenuOpen) {
        open = open || input->GetValue(kActionPause, 0) != 0.0f ||
               (players > 1 && input->GetValue(kActionPause, 1) != 0.0f);
        if (open) {
            BrisanMenu::Instance()->SetMenu("ingame_menu");
            Pause(false, kPauseMenu);
            return false;
        }
    }
    if (paused) {
        UpdateIngameMenu(dt);
        if (!paused || !FrameRunsWorld(paused, pauseKind)) {
            return false;
        }
    }
    return true;
}

// The gates scroll past the fly-by camera (faster before the race than after it).
void GameBrisan::ScrollFlyByGates() {
    if (trackPath && trackPath->GetLength() > 0.0f) {
        flyByPosition += GateScrollStep(trackPath->GetLength(), TimeInfo::Instance()->GetDeltaTime(),
                                        GameParameters::Instance()->raceOver);
    }
}

// Rain follows the camera and fades out inside tunnels.
void GameBrisan::UpdateRain(float dt) {
    if (!rain && !rain2) {
        return;
    }
    const Vector3 eye = RwGraphics::Instance()->GetCurrentCameraPosition();
    Character* rider = BikerManager::Instance()->GetCharacter(0);
    Bike* bike = rider ? rider->GetBike() : nullptr;
    const bool inTunnel = bike && LevelSettings::Instance()->IsInTunnel(bike->trackPlace.lapFraction);
    for (Rain* drops : {rain, rain2}) {
        if (drops) {
            drops->position = eye;
            drops->fadeSpeed = inTunnel ? -2.5f : 2.5f;
            drops->Update(dt);
        }
    }
}

// The race-end fade: the sounds fade out, then the world stands still. Whether the rest
// of the level runs on this frame.
bool GameBrisan::FadeOutRaceEnd(float dt) {
    if (raceEndTime > raceEndFadeTime) {
        FadeVolumes(0.0f);
        if (world) {
            world->Update(dt);
        }
        return false;
    }
    if (raceEndTime > 0.0f) {
        FadeVolumes(RaceEndVolume(raceEndTime, raceEndFadeTime));
    }
    return true;
}

// The track path, traffic, physics, and the riders after it.
void GameBrisan::UpdateSimulation(float dt) {
    if (trackPath) {
        trackPath->Update(dt);
    }
    if (FrameRunsTraffic(startScreen)) {
        TrafficManager::Instance()->Update(dt);
    }
    PhysicsEngine::Instance()->Update(dt);
    Bike::worldPaused = paused;
    BikerManager* bikers = BikerManager::Instance();
    bikers->UpdateActiveStates();
    bikers->UpdateAfterPhysics();
    bikers->UpdateAiPlanning(dt);
}

// Each player's camera control runs and places its camera; the start screen's fly-by
// places it instead.
void GameBrisan::UpdateCameras(float dt, int players) {
    chaseSubjects.paused = paused;
    CameraManager* cameras = CameraManager::Instance();
    for (int p = 0; p < players; ++p) {
        CameraControl* control = cameras->GetCameraControl(cameras->activeIndex[p]);
        if (control) {
            control->Update(dt);
        }
        Camera* camera = PlayerCamera(p);
        if (!camera || !camera->GetFrame()) {
            continue;
        }
        RwFrameWrapper frame(camera->GetFrame());
        if (!startScreen) {
            if (control) {
                control->ApplyToFrame(frame);
            }
        } else {
            ApplyFlyByToFrame(frame, flyByYaw, flyByBank,
                              Vector3(flyByCentre[0], flyByCentre[1], flyByCentre[2]));
        }
    }
}

// The track, the world, the sky, the screen flash, the particles and the HUD.
void GameBrisan::UpdateScenery(float dt) {
    Track::Instance()->Update(dt);
    if (world) {
        world->Update(dt);
    }
    if (skydome) {
        skydome->position = RwGraphics::Instance()->GetCurrentCameraPosition();
        skydome->Update(dt);
    }
    ScreenFlash::Instance()->Update(dt);
    UpdateParticleSystems(dt);
    Hud::Instance()->Update(dt);
}

// [SECTION] The frame's helpers

Camera* GameBrisan::PlayerCamera(int player) const {
    if (GameParameters::Instance()->player_count == 2) {
        PlayerInfo* info = PlayerInfo::Instance();
        Camera* camera = player == 0 ? static_cast<Camera*>(info->player1Camera) : info->player2Camera;
        if (camera) {
            return camera;
        }
        // A half that could not be made: player 1 keeps the whole screen.
    }
    return player == 0 ? RwGraphics::Instance()->GetPrimaryCamera() : nullptr;
}

void GameBrisan::UpdateAudioListeners(int players) {
    RwAudio* audio = RwAudio::Instance();
    for (int p = 0; p < players; ++p) {
        Camera* camera = PlayerCamera(p);
        if (!camera || !camera->GetFrame()) {
            continue;
        }
        audio->SetListenerPosition(p, camera->GetPosition());
        audio->SetListenerOrientation(p, Quaternion::FromMatrix(camera->GetOrientation()).Inverse());
        if (players == 1) {
            Character* rider = BikerManager::Instance()->GetCharacter(0);
            Bike* bike = rider ? rider->GetBike() : nullptr;
            audio->SetListenerVelocity(p, bike ? bike->GetLinearVelocity() : Vector3());
        }
    }
}

std::vector<GameElement*> GameBrisan::ParticleSystemsInDrawOrder(bool withHeatHaze) const {
    std::vector<GameElement*> order;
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
        flyByCentre[0] = centre.x;
        flyByCentre[1] = centre.y;
        flyByCentre[2] = centre.z;
        // Ramps near the camera are not raised: the level has no ramp elements yet.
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
    // Every alpha of the effects raster becomes 1 (the world's glow masks live there),
    // so that the blur's vertex alphas alone decide; the colours stay.
    effectsCamera->MakeOpaque();
    const float strength = fullscreenEffects ? fullscreenEffects->GetStrength() : 0.0f;
    effectsBlendFactor = 1.0f - strength / 256.0f; // kept for the editor; nothing reads it
    effectsCamera->RenderMotionBlur(effectsMode, strength);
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
    const bool worldShown = raceEndTime <= raceEndFadeTime;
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
        bool looksBack = false;
        if (trackPath) {
            Vector3 direction;
            trackPath->TrackSpaceToWorld(bike->trackPlace.lastSafeLapFraction, 0.0f, &direction);
            looksBack = camera->GetAtVector().Dot(direction) * float(trackPath->GetDirectionSign()) < 0.0f;
        }
        WorldPVS::SetCameraTrackPosition(bike->trackPlace.lastSafeLapFraction, looksBack);
    }
}

// Sky, fog, the world's opaque pass, the glow, the shadows and the traffic.
void GameBrisan::DrawOpaqueScene(int players, Camera* camera, bool worldShown) {
    if (skydome) {
        skydome->Render();
    }
    if (Fog* levelFog = players == 2 ? fogMultiplayer : fog) {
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
    if (players == 1 && fullscreenEffects) {
        fullscreenEffects->Render(true);
    }
    if (worldShown) {
        BikerManager::Instance()->RenderShadows(*camera);
    }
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
// bikes' rings and markers, particles, gates, rain, the screen flash and the track.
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
    // Gates: the race modes have no checkpoint gates (their count is a gang-war setting).
    if (trackPath) {
        trackPath->RenderGates(0, false);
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
}

// The race-end fade to black, and back in on the fly-by camera.
void GameBrisan::DrawRaceEndFade(PrimaryCamera* primary) {
    bool startFlyBy = false;
    const float alpha = RaceEndOverlayAlpha(raceEndTime, raceEndFadeTime, &startFlyBy);
    if (startFlyBy && !startScreen) {
        flyByPosition = 0.0f;
        startScreen = true;
        flyByYaw = flyByBank = kFlyByUnset;
        flyByCentre[0] = flyByCentre[1] = flyByCentre[2] = 0.0f;
    }
    if (alpha >= 0.0f) {
        const float rect[4] = {0.0f, 0.0f, primary->GetWidth(), primary->GetHeight()};
        RenderUtil::DrawBlendedRect(rect, Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f - alpha));
    }
}
