// GameBrisan: the race's state stack, the race views of the riders and the cameras
// (the chase cameras of the players and the computer riders, the free camera).
#include "ingame/GameBrisan.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/StringUtil.h"
#include "frontend/BrisanMenu.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/PlayerInfo.h"
#include "game/SaveData.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/world.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/ChaseSubjects.h"
#include "render/DriverCameraControl2.h"
#include "render/FreeCameraControl.h"
#include "render/RenderContext.h"
#include "render/RwGraphics.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

namespace {

constexpr int kChaseCamerasPerPlayer = 4;
// The split screen's halves as fractions of the window (x, y, width, height).
constexpr float kSplitScreenHalves[2][4] = {{0.0f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 1.0f, 0.5f}};
// A half shows the middle band of the full screen's view, half as tall; lowered by
// this part of its own height it shows the player's bike below the chase camera
// (about 17 degrees below the horizon), as the full screen does.
constexpr float kSplitScreenViewDrop = 0.5f;

void AddToMisc(Object* object, const char* name) {
    if (Cast* cast = CastManager::Instance()->GetCast("misc")) {
        cast->Add(object, name);
    }
}

CameraControl* CreateControl(const char* className) {
    return CameraControlRegistry().Create(className, true);
}

} // namespace

void GameBrisan::StartStateStack(const char* name) {
    RaceContext::Install(&raceContext);
    ChaseSubjects::Install(&chaseSubjects);
    HudRaceView::Install(&hudView);
    tutorialView.game = this;
    TutorialRiderView::Install(&tutorialView);
    Character::SetKeyTextSource(BrisanMenu::GetKeyText);
    GameMissions::Instance()->SetRaceView(&raceView);
    GridState::raceStateName = raceStateName ? raceStateName : "RaceState";
    // Profiles that were never given their controls get the default maps.
    GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().FillEmptyControlMaps();
    StateStack::Start(name, nullptr);
}

void GameBrisan::ClearStateStack() { StateStack::Clear(); }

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
        cameras->activeIndex[1] = 4;
    } else {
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

void GameBrisan::DeactivateCameraControls() {
    CameraManager* cameras = CameraManager::Instance();
    for (int player = 0; player < CameraManager::kPlayers; ++player) {
        if (CameraControl* control = cameras->GetCameraControl(cameras->activeIndex[player])) {
            control->Deactivate();
        }
    }
    speedDistortion.Restore();
    if (RaceContext::Get() == &raceContext) {
        RaceContext::Install(nullptr);
    }
    if (ChaseSubjects::Get() == &chaseSubjects) {
        ChaseSubjects::Install(nullptr);
    }
    if (HudRaceView::Get() == &hudView) {
        HudRaceView::Install(nullptr);
    }
    if (&TutorialRiderView::Get() == &tutorialView) {
        TutorialRiderView::Install(nullptr);
    }
    Character::SetKeyTextSource(nullptr);
    GameMissions::Instance()->SetRaceView(nullptr);
}

void GameBrisan::CreateSplitScreen() {
    PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    if (GameParameters::Instance()->player_count != 2 || !primary) {
        return;
    }
    for (int player = 0; player < 2; ++player) {
        auto half = std::make_unique<SubCamera>();
        if (!half->Create(primary, kSplitScreenHalves[player], false)) {
            continue; // the error is logged; that player is not drawn
        }
        half->JoinWorld(world);
        splitScreen[player] = std::move(half);
    }
    PlayerInfo* info = PlayerInfo::Instance();
    info->player1Camera = splitScreen[0].get();
    info->player2Camera = splitScreen[1].get();
    RenderContext& context = GetRenderContext();
    context.playerCameras[0] = splitScreen[0].get();
    context.playerCameras[1] = splitScreen[1].get();
    MatchSplitScreenToWindow();
}

void GameBrisan::DeleteSplitScreen() {
    RwAudio::Instance()->SetListenerCount(1); // player 2's ear goes with its half
    speedDistortion.Forget();                 // its bases are the halves
    PlayerInfo* info = PlayerInfo::Instance();
    info->player1Camera = info->player2Camera = nullptr;
    RenderContext& context = GetRenderContext();
    for (int player = 0; player < 2; ++player) {
        if (context.playerCameras[player] == splitScreen[player].get()) {
            context.playerCameras[player] = nullptr;
        }
        if (splitScreen[player] && RwGraphics::Instance()->GetCamera() == splitScreen[player].get()) {
            RwGraphics::Instance()->SetCamera(RwGraphics::Instance()->GetPrimaryCamera(), false);
        }
        if (splitScreen[player]) {
            splitScreen[player]->LeaveWorld();
        }
        splitScreen[player].reset();
    }
}

void GameBrisan::MatchSplitScreenToWindow() {
    PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    if (!primary) {
        return;
    }
    // Each half takes the primary camera's view window: the half's own aspect (the
    // camera divides the height by it) keeps the picture unsquashed. The far plane is
    // halved: two worlds are drawn in each frame.
    float width = 0.0f, height = 0.0f, nearPlane = 0.0f, farPlane = 0.0f;
    primary->GetViewWindow(width, height);
    primary->GetClipPlanes(nearPlane, farPlane);
    for (std::unique_ptr<SubCamera>& half : splitScreen) {
        if (!half) {
            continue;
        }
        const int wanted = int(half->GetHeight());
        kit::gfx::Raster* raster = half->GetRaster();
        if (!raster || raster->height != wanted || raster->width != int(half->GetWidth())) {
            half->LeaveWorld();
            half->Recreate();
            half->JoinWorld(world);
        }
        half->SetViewWindow(width, height);
        half->SetClipPlanes(nearPlane, farPlane * 0.5f);
        if (kit::gfx::Camera* camera = half->GetRwCamera()) {
            kit::gfx::CameraSetViewOffset(camera, {0.0f, -kSplitScreenViewDrop * camera->viewWindow.y});
        }
    }
}

void GameBrisan::ResetDriverCameras() {
    // Every chase camera, not only the players': none may keep a bike of the old race.
    for (CameraControl* control : CameraManager::Instance()->cameraControls) {
        if (auto* chase = dynamic_cast<DriverCameraControl2*>(control)) {
            chase->Reset();
        }
    }
}
