// The camera controls that the in-game state does not create, made by name and put on
// player 1's camera in the sample level, drawn 1 s into the grid and compared with
// stored pictures; and the track view they read.
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "game/GameParameters.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"
#include "physics/Bike.h"
#include "physics/TrackPath.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/CarTargetCameraControl.h"
#include "render/ChaseSubjects.h"
#include "render/DisplaySettings.h"
#include "render/DriverCameraControl.h"
#include "render/TrackView.h"
#include "render/WorldPVS.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gametest::GameBrisanLevel;

constexpr int kGridFrames = 60; // 1 s

// Appends the control to the manager's list and makes it player 1's camera.
void UseOnPlayerOne(CameraControl* control) {
    CameraManager* cameras = CameraManager::Instance();
    cameras->cameraControls.push_back(control);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    control->Activate();
}

TEST_F(GameBrisanLevel, DriverCameraControlBehindTheBikeOnTheGridMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    auto* camera = dynamic_cast<DriverCameraControl*>(CameraControlRegistry().Create("DriverCameraControl"));
    ASSERT_NE(camera, nullptr);
    UseOnPlayerOne(camera);
    for (int frame = 0; frame < kGridFrames; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    ASSERT_NE(dynamic_cast<GridState*>(StateStack::GetTop()), nullptr);
    // At rest on the grid: 3 m from the point above the rider, behind it.
    Character* rider = BikerManager::Instance()->GetCharacter(0);
    ASSERT_NE(rider, nullptr);
    EXPECT_NEAR((*camera->GetPosition() - camera->targetPoint).Length(), camera->minDistance, 0.05f);
    const Vector3 forward = rider->GetBike()->GetForward();
    EXPECT_LT((*camera->GetPosition() - rider->position).Dot(forward), -1.0f);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("camera_driver_grid", Drawn(game)));
    Unload();
}

TEST_F(GameBrisanLevel, CarTargetCameraControlWatchingTheStartLineMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    ASSERT_NE(track, nullptr) << "the level's track reaches the cameras";
    auto* camera =
        dynamic_cast<CarTargetCameraControl*>(CameraControlRegistry().Create("CarTargetCameraControl"));
    ASSERT_NE(camera, nullptr);
    camera->position = Vector3(30.0f, 20.0f, 30.0f);
    camera->trackPosition = 0.0f; // the start line
    UseOnPlayerOne(camera);
    for (int frame = 0; frame < kGridFrames; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    Vector3 startLine, direction;
    track->TrackSpaceToWorld(0.0f, 0.5f, startLine, direction);
    const Vector3 view = camera->currentRotation.Rotate(Vector3(0.0f, 0.0f, 1.0f));
    const Vector3 towards = (startLine - camera->position) * (1.0f / (startLine - camera->position).Length());
    EXPECT_GT(view.Dot(towards), 0.999f);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("camera_car_target_start_line", Drawn(game)));
    Unload();
}

// The view is measured from the bike's place on the lap while the camera rides with
// it, and from the camera's own place when it stands away from the bike: a crate
// before a trackside camera 300 m on is within the view range, the grid is not.
TEST_F(GameBrisanLevel, ACameraAwayFromTheBikeMeasuresTheViewFromItsOwnPlaceOnTheLap) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    const TrackPath& path = *game.GetTrackPath();
    const float length = path.GetLength();
    const Bike& bike = *BikerManager::Instance()->GetBikes().at(0);
    game.Update(1.0f / 60.0f);
    game.Render();
    const float grid = bike.trackPlace.lastSafeLapFraction;
    EXPECT_FLOAT_EQ(WorldPVS::GetCameraTrackPosition(), grid) << "the chase camera";

    const float trackside = std::fmod(grid + 300.0f / length, 1.0f);
    auto* camera =
        dynamic_cast<CarTargetCameraControl*>(CameraControlRegistry().Create("CarTargetCameraControl"));
    ASSERT_NE(camera, nullptr);
    camera->position = path.TrackSpaceToWorld(trackside, 0.5f) + Vector3(0.0f, 3.0f, 0.0f);
    camera->trackPosition = std::fmod(trackside + 30.0f / length, 1.0f);
    UseOnPlayerOne(camera);
    game.Update(1.0f / 60.0f);
    game.Render();
    constexpr float kNear = 5.0f; // metres
    EXPECT_NEAR(WorldPVS::GetCameraTrackPosition(), trackside, kNear / length);
    const DisplaySettings* display = DisplaySettings::Instance();
    EXPECT_TRUE(WorldPVS::IsInViewRange(std::fmod(trackside + 10.0f / length, 1.0f),
                                        display->weaponPickupCullDistance, display->weaponPickupCullOffset));
    EXPECT_FALSE(WorldPVS::IsInViewRange(grid, display->weaponPickupCullDistance, display->weaponPickupCullOffset));
    Unload();
}

} // namespace
