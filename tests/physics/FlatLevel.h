#pragma once
// The content builder's flat test level, loaded the way a level loads its track: a
// 300 x 300 m "C_street" square with a closed oval path (about 500 m round, 12 m
// wide, distance 0 on a straight) and a 3 m "C_wall" wall in the infield. Holds the
// physics engine, the message server, the track body and path, and the level's bike
// track installed for bikes and controllers; riders added here go into the biker
// manager's lists and leave with the level.
//
//     biketest::FlatLevel level;           // a member of the test fixture
//     ASSERT_TRUE(level.loaded);           // in SetUp
//     Character* rider = level.AddRider(0, true);
#include "BikeTestWorld.h"
#include "bench/HandlingRides.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "ingame/LevelBikeTrack.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsParameters.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <system_error>

namespace biketest {

class FlatLevel : public RiderWorld {
public:
    FlatLevel() {
        PhysicsEngine::Instance()->Init();
        // A copy in the test's folder: the run folder's level stays as built.
        std::error_code error;
        std::filesystem::copy(testsupport::RunFolder() + "/data/common/flatlevel", "flatlevel",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing,
                              error);
        FileSystem::Instance()->SetPath("<CLP>", "flatlevel");
        RwInstallFileSystem();
        Track* trackBody = Track::Instance();
        trackBody->SetTrackPath(&path);
        loaded = !error && trackBody->Create("<CLP>\\objects\\level_collision.bsp");
        trackBody->CreateCollision();
        loaded = path.Init("<CLP>\\objects\\") && loaded;
        BikeTrack::Install(&track);
    }
    ~FlatLevel() {
        ClearRiders();
        BikeTrack::Install(nullptr);
        Track* trackBody = Track::Instance();
        trackBody->DestroyCollision();
        trackBody->Destroy();
        trackBody->SetTrackPath(nullptr);
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CLP>");
        PhysicsEngine::Instance()->Shutdown();
    }
    FlatLevel(const FlatLevel&) = delete;
    FlatLevel& operator=(const FlatLevel&) = delete;

    // A fresh ride's game state: the game's time scale, the clock at 0, default settings.
    static void ResetTimeAndSettings() {
        PhysicsParameters::Get()->timeScale = 1.0f;
        TimeInfo::Instance()->Reset();
        *GameSettings::Instance() = GameSettings();
    }
    // The same for the bike tests' race: one player in gang war.
    static void ResetForOnePlayerGangWar() {
        ResetTimeAndSettings();
        GameParameters::Instance()->game_mode = kGameModeGangWar;
        GameParameters::Instance()->player_count = 1;
    }

    float Length() const { return path.GetLength(); }
    // The road point at (lap fraction, lateral), on the ground.
    Vector3 At(float distance, float lateral, Vector3* direction = nullptr) const {
        return track.TrackSpaceToWorld(distance, lateral, direction);
    }
    // Puts the bike at (lap fraction, lateral), facing along the track.
    void Place(Bike& bike, float distance, float lateral) const {
        Vector3 direction;
        bike.position = At(distance, lateral, &direction);
        bike.vehicleReadings.forward = direction;
    }

    // One in-game frame: the clock, the physics step, the riders' activity, the
    // post-physics pass and the biker manager's frame; the second form runs the
    // computer riders' planners before the biker manager's frame.
    static void Frame(float dt) { Step(dt, false); }
    static void FrameWithPlanners(float dt) { Step(dt, true); }

    bool loaded = false;
    TrackPath path;
    LevelBikeTrack track{&path};

private:
    static void Step(float dt, bool planners) {
        TimeInfo::Instance()->Update(dt);
        PhysicsEngine::Instance()->Update(dt);
        BikerManager* manager = BikerManager::Instance();
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        if (planners)
            manager->UpdateAiPlanning(dt);
        manager->Update(dt);
    }
};

// The level's in-game frame (physics step, post-physics pass, the biker manager's
// frame) and its scripted player for the shared handling rides.
class FlatRideHost : public bench::RideHost {
public:
    explicit FlatRideHost(testsupport::ScriptedInput& input) : input(input) {}
    void Set(int action, float value) override { input.Set(action, value); }
    void ClearInput() override { input.ClearAll(); }
    void Frame(float dt) override { FlatLevel::Frame(dt); }

private:
    testsupport::ScriptedInput& input;
};

} // namespace biketest
