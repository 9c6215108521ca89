// GameBrisan: the frame update and drawing of a running level. The parts of the frame
// whose subsystems are not there yet (weather, particle systems, audio listeners, the
// sky, the fly-by camera, the effects camera and the world's passes) are left out
// until they land.
#include "game/ingame/GameBrisan.h"

#include "core/InputController.h"
#include "core/MainProgram.h"
#include "core/RwAudio.h"
#include "elements/TrafficManager.h"
#include "frontend/BrisanMenu.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/ingame/IngameFrame.h"
#include "game/ingame/State.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HavokEngine.h"
#include "physics/TrackPath.h"
#include "render/Billboard.h"
#include "render/Camera.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/DriverCameraControl2.h"
#include "render/RwGraphics.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "render/WorldTransparencyPipeline.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>

// Seconds each player has held the boost button, and the length of the race-end fade.
float boostHeldTime[2] = {};
// Update stops the simulation and Render stops drawing the riders once raceEndTime goes past this,
// so both must compare against the same value.
float raceEndFadeTime = 4.0f;

namespace {

constexpr int kActionPause = 18;

// Null when the rider does not exist or has no controller, so callers test the result.
BikeController* PlayerController(int player) {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider ? rider->GetController() : nullptr;
}

} // namespace

// Starts again from SetSoundVolumes' levels on each call, because scaling the current volumes
// frame after frame would compound: a factor of 0.5 applied twice would leave 0.25.
void GameBrisan::FadeVolumes(float factor) {
    factor = std::clamp(factor, 0.0f, 1.0f);
    SetSoundVolumes();
    RwAudio* audio = RwAudio::Instance();
    for (int group = 0; group < RwAudio::kSoundGroups; ++group) {
        audio->SetSoundGroupVolume(group, audio->GetSoundGroupVolume(group) * factor);
    }
    audio->RefreshVolumes();
}

void GameBrisan::ReturnToMenu() { MainProgram::Instance()->RequestGame("GameBrisanMenu"); }

// True means the menu stays open; false means the player chose to resume, restart or leave. Update
// ignores the result and looks at `paused` again, which the resume and restart choices clear
// through Unpause.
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
            // Steps back to the first track of its block of three: 6 goes to 5 and then to 4,
            // where (4 - 1) % 3 is 0. Track 1 stays as it is.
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

// Steps one frame in a fixed order: timers and states, race-end decision, pause menu, missions,
// sound fade, then physics, riders and cameras. Once past the running test, each return drops only
// the later steps, so the boost timers, the parameters and levelTime advance during a pause too.
void GameBrisan::Update(float dt) {
    if (!running) {
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    // Any count other than 2 is treated as one player, which keeps `p` inside the two elements of
    // boostHeldTime.
    int players = parameters->player_count == 2 ? 2 : 1;
    // Cleared in each frame, so slow motion lasts only while something sets it again after this
    // line.
    parameters->slowMotion = false;

    // Boost timers.
    for (int p = 0; p < players; ++p) {
        BikeController* controller = PlayerController(p);
        if (controller && controller->IsBoostButtonDown()) {
            // Measures one unbroken hold: a single frame without the button, or without a
            // controller, puts the timer back to zero. Render passes player 0's value to the speed
            // distortion.
            boostHeldTime[p] += dt;
        } else {
            boostHeldTime[p] = 0.0f;
        }
    }
    parameters->Update(dt);
    levelTime += dt;

    // The race states stand still during a pause, while raceEndTime below goes on counting once
    // the race is over.
    if (!paused) {
        StateStack::Update(dt);
    }
    if (parameters->raceOver) {
        raceEndTime += dt;
    }

    RaceEndDecision decision = DecideRaceEnd(GetRaceEndChoice(), parameters->game_mode);
    // Leaving and restarting both end the frame here, before the menu, the missions or the physics
    // can work on a level that is being left or set up again.
    if (decision.kind == RaceEndDecision::kMenu) {
        // A decision without a menu name keeps whatever next menu was set before.
        if (decision.nextMenu) {
            parameters->SetNextMenu(decision.nextMenu);
        }
        ReturnToMenu();
        return;
    }
    if (decision.kind == RaceEndDecision::kRestart) {
        Unpause();
        Restart();
        return;
    }

    // The in-game menu: the pause key, or two players idle for half an hour.
    InputController* input = InputController::Instance();
    // Asked before the pause test, so the idle check runs with a menu open too, although its
    // result counts only when none is. In a one-player game the && skips the call altogether.
    bool open = players == 2 && UpdateTwoPlayerIdle(twoPlayerIdleTime, input->AnyInput(), dt);
    if (!paused && !parameters->raceMenuOpen) {
        open = open || input->GetValue(kActionPause, 0) != 0.0f ||
               (players > 1 && input->GetValue(kActionPause, 1) != 0.0f);
        if (open) {
            BrisanMenu::Instance()->SetMenu("ingame_menu");
            // The effect and voice groups are muted (false), and kPauseMenu marks the pause as the
            // player's own. The return leaves the menu's first update to the next frame.
            Pause(false, kPauseMenu);
            return;
        }
    }
    if (paused) {
        UpdateIngameMenu(dt);
        // `paused` is tested again because the menu may just have resumed or restarted the level;
        // the world then moves on from the next frame. While still paused, only a pause kind that
        // FrameRunsWorld accepts gets past this point.
        if (!paused || !FrameRunsWorld(paused, pauseKind)) {
            return;
        }
    }

    GameMissions::Instance()->Update(dt);

    // The race-end fade: the sounds fade out, then the world stands still.
    if (raceEndTime > raceEndFadeTime) {
        FadeVolumes(0.0f);
        return;
    }
    if (raceEndTime > 0.0f) {
        FadeVolumes(RaceEndVolume(raceEndTime, raceEndFadeTime));
    }

    if (FrameRunsTraffic(startScreen)) {
        TrafficManager::Instance()->Update(dt);
    }
    // Physics steps first, since UpdateAfterPhysics below works on its outcome.
    HavokEngine::Instance()->Update(dt);
    // Can be true here when FrameRunsWorld let a paused frame through, so the bikes and the chase
    // cameras are told about the pause explicitly.
    Bike::worldPaused = paused;
    BikerManager* bikers = BikerManager::Instance();
    bikers->UpdateActiveStates();
    bikers->UpdateAfterPhysics();
    bikers->UpdateAiPlanning(dt);

    chaseSubjects.paused = paused;
    CameraManager* cameras = CameraManager::Instance();
    for (int p = 0; p < players; ++p) {
        // activeIndex is a position in the camera manager's list, laid out by CreateCameras; a
        // slot with no control is skipped.
        if (CameraControl* control = cameras->GetCameraControl(cameras->activeIndex[p])) {
            control->Update(dt);
        }
    }
    bikers->Update(dt);
}

// Draws in layers: the opaque world, the riders, the transparent parts, the gates and finally the
// race states on top. The camera has to be placed before BeginUpdate opens the drawing.
void GameBrisan::Render() {
    if (!running) {
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    // The distortion follows player 0 and is applied only in a one-player game. Without a rider or
    // a bike, the matching input fields keep their defaults; during a pause nothing new is
    // applied.
    if (primary && !paused) {
        SpeedDistortion::Input input;
        if (Character* rider = BikerManager::Instance()->GetCharacter(0)) {
            if (Bike* bike = rider->GetBike()) {
                input.hasBike = true;
                input.signedSpeed = bike->GetSignedSpeed();
                input.boostRamp = bike->boostRamp;
                input.vehicleSpeed = bike->GetSpeed();
            }
            if (BikeController* controller = rider->GetController()) {
                input.boostDown = controller->IsBoostButtonDown();
            }
        }
        input.boostHeldTime = boostHeldTime[0];
        if (parameters->player_count != 2) {
            speedDistortion.Apply(0, primary, input);
        }
    }
    // Without a primary camera there is no world to draw, but the race states still get their
    // turn.
    if (!primary) {
        StateStack::Render();
        return;
    }
    RwGraphics* graphics = RwGraphics::Instance();
    // The counterpart of Update's fade test. It governs the riders only: the world's passes and
    // the states are drawn after the fade as well.
    const bool worldShown = raceEndTime <= raceEndFadeTime;
    graphics->SetCamera(primary, false);
    graphics->BeginPaint();
    primary->Clear(clearColour, 3);

    // The player's camera control places the camera; the visible part of the world
    // follows the lap fraction the player's bike last rode at.
    CameraManager* cameras = CameraManager::Instance();
    CameraControl* control = cameras->GetCameraControl(cameras->activeIndex[0]);
    if (control && primary->GetFrame()) {
        RwFrameWrapper frame(primary->GetFrame());
        control->ApplyToFrame(frame);
    }
    Character* rider = BikerManager::Instance()->GetCharacter(0);
    Bike* bike = rider ? rider->GetBike() : nullptr;
    if (bike) {
        bool looksBack = false;
        if (trackPath) {
            Vector3 direction;
            // Called for the direction alone; the returned point is not used.
            trackPath->TrackSpaceToWorld(bike->lastSafeLapFraction, 0.0f, &direction);
            // The sign turns the path's direction into the riding direction. On a track ridden in
            // reverse, a camera facing the way of travel may give a dot product of -0.8; times a
            // sign of -1 that is 0.8, so it does not count as looking back.
            looksBack = primary->GetAtVector().Dot(direction) * float(trackPath->GetDirectionSign()) < 0.0f;
        }
        WorldPVS::SetCameraTrackPosition(bike->lastSafeLapFraction, looksBack);
    }
    if (!primary->BeginUpdate()) {
        // BeginPaint has already run and must be closed even though nothing was drawn. EndUpdate
        // is left out because the camera's update never began.
        graphics->EndPaint(false);
        return;
    }
    if (world) {
        WorldPVS::RenderWorld(world);
        world->RenderOpaque();
    }
    // A first-person camera hides the player's own rider and bike.
    int hidden = 0;
    auto* driverCamera = dynamic_cast<DriverCameraControl2*>(control);
    // In states 2 and 3 the rider is drawn even with a first-person camera. The count is worked
    // out afresh in each frame, so leaving first person brings rider and bike back at once.
    if (driverCamera && driverCamera->isFirstPerson && rider && rider->GetState() != 2 &&
        rider->GetState() != 3) {
        hidden = 1;
    }
    BikerManager::Instance()->hiddenRiders = hidden;
    if (worldShown) {
        BikerManager::Instance()->Render();
    }
    // Blending needs what lies behind it to be drawn already, so the transparent parts wait for
    // the opaque world and the riders.
    if (world) {
        if (worldTransparency) {
            worldTransparency->RenderTransparent();
        }
        world->RenderTransparent();
    }
    // Gates: the race modes have no checkpoint gates yet (their count is a gang-war setting).
    if (trackPath) {
        trackPath->RenderGates(0, false);
    }
    StateStack::Render();
    primary->EndUpdate();
    graphics->EndPaint(true);
}
