// GameBrisan: the race's state stack, the race views of the riders and the cameras
// (the chase cameras of the players and the computer riders, the free camera).
#include "game/ingame/GameBrisan.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Registries.h"
#include "core/StringUtil.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "game/ingame/RaceStates.h"
#include "game/ingame/State.h"
#include "render/CameraManager.h"
#include "render/ChaseSubjects.h"
#include "render/DriverCameraControl2.h"
#include "render/FreeCameraControl.h"
#include "riders/BikerManager.h"

namespace {

constexpr int kChaseCamerasPerPlayer = 4;

// Without a "misc" cast the object is simply not listed there; the cameras join cameraControls
// before this call and work either way.
void AddToMisc(Object* object, const char* name) {
    if (Cast* cast = CastManager::Instance()->GetCast("misc")) {
        cast->Add(object, name);
    }
}

CameraControl* CreateControl(const char* className) {
    return CameraControlRegistry().Create(className, true);
}

} // namespace

// Installs the views of this level before the stack starts, so that the first state already finds
// them. DeactivateCameraControls takes them down again.
void GameBrisan::StartStateStack(const char* name) {
    RaceContext::Install(&raceContext);
    ChaseSubjects::Install(&chaseSubjects);
    HudRaceView::Install(&hudView);
    GameMissions::Instance()->SetRaceView(&raceView);
    // GridState keeps the name of the race state; a level that names none gets "RaceState".
    GridState::raceStateName = raceStateName ? raceStateName : "RaceState";
    // Profiles that were never given their controls get the default maps.
    GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().FillEmptyControlMaps();
    StateStack::Start(name, nullptr);
}

void GameBrisan::ClearStateStack() { StateStack::Clear(); }

// The order of creation matters, because activeIndex holds positions in cameraControls. With one
// player and each control created, 0 to 3 are the chase cameras, 4 is the free camera and the
// other riders follow from 5. With two players, 0 to 3 and 4 to 7 are the chase cameras, 8 is the
// free camera and the others follow from 9.
void GameBrisan::CreateCameras() {
    CameraManager* cameras = CameraManager::Instance();
    int players = GameParameters::Instance()->player_count == 2 ? 2 : 1;
    for (int player = 0; player < players; ++player) {
        for (int n = 1; n <= kChaseCamerasPerPlayer; ++n) {
            auto* control = dynamic_cast<DriverCameraControl2*>(CreateControl("DriverCameraControl2"));
            if (!control) {
                continue;
            }
            control->followedIndex = player;
            cameras->cameraControls.push_back(control);
            AddToMisc(control, StringUtil::Format("Cameras|Driver Camera %d", n).c_str());
        }
    }
    if (CameraControl* free = CreateControl("FreeCameraControl")) {
        cameras->cameraControls.push_back(free);
        AddToMisc(free, "Cameras|Free Camera");
    }
    int riders = BikerManager::Instance()->GetRiderCount();
    // Starts at 1 because rider 0 is always a player. In a two-player game rider 1 is a player too
    // and gets one more camera here besides the four above.
    for (int rider = 1; rider < riders; ++rider) {
        auto* control = dynamic_cast<DriverCameraControl2*>(CreateControl("DriverCameraControl2"));
        if (!control) {
            continue;
        }
        control->followedIndex = rider;
        cameras->cameraControls.push_back(control);
        AddToMisc(control, "Cameras|Computer Driver");
    }
    if (players == 1) {
        cameras->activeIndex[0] = 0;
        // Position 4 is the free camera in a one-player game. It is only noted for the second
        // slot, not activated, as the test on `players` below shows.
        cameras->activeIndex[1] = 4;
    } else {
        // The second chase camera of each player: 1 for player 0, and 4 + 1 = 5 for player 1,
        // whose cameras start after the first four.
        cameras->activeIndex[0] = 1;
        cameras->activeIndex[1] = 5;
    }
    if (CameraControl* first = cameras->GetCameraControl(cameras->activeIndex[0])) {
        first->Activate();
    }
    if (players > 1) {
        if (CameraControl* second = cameras->GetCameraControl(cameras->activeIndex[1])) {
            second->Activate();
        }
    }
}

// Undoes StartStateStack's installations as well as the cameras, so a level that ends must come
// through here or the globals would go on pointing at its members.
void GameBrisan::DeactivateCameraControls() {
    CameraManager* cameras = CameraManager::Instance();
    for (int player = 0; player < CameraManager::kPlayers; ++player) {
        if (CameraControl* control = cameras->GetCameraControl(cameras->activeIndex[player])) {
            control->Deactivate();
        }
    }
    speedDistortion.Restore();
    // Cleared only while it is still this level's own, so that a context installed by someone else
    // since then survives. The two tests below follow the same rule.
    if (RaceContext::Get() == &raceContext) {
        RaceContext::Install(nullptr);
    }
    if (ChaseSubjects::Get() == &chaseSubjects) {
        ChaseSubjects::Install(nullptr);
    }
    if (HudRaceView::Get() == &hudView) {
        HudRaceView::Install(nullptr);
    }
    GameMissions::Instance()->SetRaceView(nullptr);
}

void GameBrisan::ResetDriverCameras() {
    // Every chase camera, not only the players': none may keep a bike of the old race.
    for (CameraControl* control : CameraManager::Instance()->cameraControls) {
        // The list also holds the free camera, which follows no bike; the cast leaves it out.
        if (auto* chase = dynamic_cast<DriverCameraControl2*>(control)) {
            chase->Reset();
        }
    }
}
