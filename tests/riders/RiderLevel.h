#pragma once
// Riders on built bikes on the flat test level, for the rider and race tests that need
// the physics world: the level with human, scripted and computer riders (with their
// puppets or without) on its grid or anywhere on the road, the in-game frame, and a
// picture fixture that draws them in the level's light.
//
//     ridertest::RiderLevel level;                     // a member of the fixture
//     level.Reset();                                   // in SetUp
//     level.AddBikeRider(0, 1, 0, new HumanBikeController);
//     level.AddComputerRider(1, 0, RiderLevel::kNoPuppet);
//     level.StartOnGrid();                             // or PlaceOnGrid, then StartRace
//     level.FrameWithPlanners(kDt);
//     level.Clear();                                   // in TearDown
#include "RiderModels.h"
#include "bench/ScriptedRiding.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/PhysicsParameters.h"
#include "physics/HumanBikeController.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/physics/BikeArchive.h"
#include "tests/physics/FlatLevel.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ridertest {

// The flat test level with riders on built bikes, frame by frame in the in-game order.
class RiderLevel : public biketest::FlatLevel {
public:
    // A fresh race: the game's time scale, the clock at 0, default settings and
    // parameters, the biker manager empty and told the level's length.
    void Reset() {
        ResetTimeAndSettings();
        *GameParameters::Instance() = GameParameters();
        BikerManager::Instance()->Reset();
        BikerManager::Instance()->trackLength = Length();
    }
    // Riders, bodies and bike shapes gone, the parameters back to their defaults.
    void Clear() {
        ClearRiders();
        Character::DestroyRagdollPool();
        Bike::ReleaseCollisionShapes();
        *GameParameters::Instance() = GameParameters();
    }

    // Rider `id` on a built bike of `variant` (a chassis of variant 1 loaded for it), with
    // the puppet of `riderType` (none for kNoPuppet) and `controller`, in the biker
    // manager's lists.
    Character* AddBikeRider(int id, int humans, int riderType, BikeController* controller, int variant = 1) {
        Character* rider = NewRider(id, humans, riderType, variant);
        rider->SetController(controller);
        return Enter(rider);
    }
    // The same with the computer's controller and its planner, the planner in the biker
    // manager's slot `id`.
    Character* AddComputerRider(int id, int humans, int riderType, int variant = 1) {
        Character* rider = NewRider(id, humans, riderType, variant);
        auto* planner = new ComputerBikeAi(rider);
        BikerManager::Instance()->SetPlanner(id, planner);
        rider->SetController(new ComputerBikeController(planner));
        return Enter(rider);
    }
    // Every bike on its grid spot behind the start line, held there until the race starts.
    void PlaceOnGrid() {
        float start = path.GetStartDistance(kGridBack);
        MessageServer* server = MessageServer::Instance();
        for (Bike* bike : BikerManager::Instance()->GetBikes())
            server->SendMessageTo(bike, messages::kInitBike.Id(), &start);
    }
    // The bike `metres` on from the start line at `lateral` (0..1 across the road), held
    // there until the race starts.
    void PlaceAt(Bike& bike, float metres, float lateral) {
        float start = metres / Length();
        MessageServer::Instance()->SendMessageTo(&bike, messages::kInitBike.Id(), &start);
        bike.ResetBikeToTrackSpacePosition(start, lateral, false);
    }
    static void StartRace() { MessageServer::Instance()->SendMessage(0, messages::kRaceStart.Id(), nullptr); }
    void StartOnGrid() {
        PlaceOnGrid();
        StartRace();
    }
    static Character* Rider(int id) { return BikerManager::Instance()->GetCharacter(id); }
    // The scripted rider on the level's input: towards the middle of the road 15 m on,
    // the throttle open below `speed` (km/h).
    void DriveScripted(const Bike& bike, float speed) {
        input.Set(kActionSteer, std::clamp(-bench::TurnTowards(bike, path, 15.0f) * 3.0f, -1.0f, 1.0f));
        input.Set(kActionAccelerate, bike.GetSpeed() < speed ? 1.0f : 0.0f);
    }

    // How far behind the start line the grid begins, in metres.
    static constexpr float kGridBack = 16.0f;
    static constexpr int kNoPuppet = -1;

private:
    static Character* NewRider(int id, int humans, int riderType, int variant) {
        Bike::LoadCollisionShapes(std::vector<int>(static_cast<size_t>(id + 1), 1));
        Bike* bike = new Bike;
        bike->Init(variant, id);
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = humans;
        if (riderType != kNoPuppet)
            rider->CreatePuppet(riderType);
        rider->SetBike(bike);
        return rider;
    }
    static Character* Enter(Character* rider) {
        rider->Activate();
        BikerManager* manager = BikerManager::Instance();
        manager->AddRider(rider);
        manager->AddBike(rider->GetBike());
        return rider;
    }
};

// Riders on the flat level drawn on the GL device in the level's light: an ambient
// light and a low sun.
class LevelPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        biketest::AddBikeArchive();
        AddCharacterArchive();
        level.Reset();
    }
    void TearDown() override {
        level.Clear();
        RemoveCharacterArchive();
        biketest::RemoveBikeArchive();
        StopGraphics(&world);
    }
    // Every rider with its bike, on the sky's colour.
    void DrawRiders() {
        testsupport::SceneLights lights;
        ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
        DrawPicture(testsupport::LevelLighting().sky, [] {
            BikerManager* manager = BikerManager::Instance();
            for (int index = 0; index < manager->GetRiderCount(); ++index) {
                Character* rider = manager->GetCharacter(index);
                rider->GetBike()->Render();
                rider->Render();
            }
        });
    }

    RiderLevel level;
    World world;
};

} // namespace ridertest
