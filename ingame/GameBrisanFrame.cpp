// GameBrisan's frame update of a running level: the frame's effects and the boost, the
// in-game menu and pausing behind it, the race-end fade of the volumes, the simulation,
// the cameras and the scenery. The drawing of the frame is in GameBrisanRender.cpp.
//
// Index
//   [SECTION] Menu and volumes
//   [SECTION] Update
//   [SECTION] Update's steps
//   [SECTION] The frame's helpers
#include "ingame/GameBrisan.h"

#include "core/BannerAdManager.h"
#include "core/Debug.h"
#include "core/InputController.h"
#include "core/MainApp.h"
#include "core/MainProgram.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/TimeInfo.h"
#include "editor/CObjectSettingsDialog.h"
#include "elements/traffic/TrafficManager.h"
#include "frontend/BrisanMenu.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/PlayerInfo.h"
#include "ingame/State.h"
#include "ingame/detail/GameBrisanShared.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/PhysicsEngine.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/Billboard.h"
#include "render/Camera.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/DriverCameraControl2.h"
#include "render/EffectsCamera.h"
#include "render/FullscreenEffects.h"
#include "render/Hud.h"
#include "render/MotionBlur.h"
#include "render/Rain.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/Skydome.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>

using namespace game_brisan;

float game_brisan::boostHeldTime[2] = {};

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
        BrisanMenu::Instance()->trackSelected = 0; // the map, not the missions, comes back
        if (parameters->player_count == 2) {
            parameters->SetNextMenu("mp_track_selection");
            parameters->turn_player = 1;
        } else {
            parameters->SetNextMenu("track_selection");
            while (parameters->track > 1 && (parameters->track - 1) % 3 != 0) {
                --parameters->track;
            }
        }
        QuitFromPause();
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
    fadeInTime += dt;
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
        if (open && BrisanMenu::Instance()->SetMenu("ingame_menu")) {
            Pause(false, kPauseMenu); // never behind a pause menu that did not load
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
    if (raceEndTime > kRaceEndFadeTime) {
        FadeVolumes(0.0f);
        if (world) {
            world->Update(dt);
        }
        return false;
    }
    if (raceEndTime > 0.0f) {
        FadeVolumes(RaceEndVolume(raceEndTime, kRaceEndFadeTime));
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

// The track, the world, the sky, the screen flash, the particles, the editing proxy and
// the HUD.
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
    // The browser's selection: a proxy edits it when one can.
    editorProxies.Update(objectsBrowser ? objectsBrowser->GetSelectedObject() : nullptr, dt);
    Hud::Instance()->Update(dt);
    BannerAdManager::Instance()->Update(dt);
}

// [SECTION] The frame's helpers

void GameBrisan::QuitFromPause() {
    CMainApp* app = CMainApp::Instance();
    if (GameStateRegistry().Has(kMenuState) || !app) {
        ReturnToMenu();
        return;
    }
    Debug::Instance()->WriteLog("GameBrisan: quit from the pause and no menus to go to: the game closes\n");
    app->GetRenderWindow().Close();
}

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
