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
//
// The player's duel with a scripted rider is one step: StartDuel, then EndDuel.
#include "RiderModels.h"
#include "bench/ScriptedRiding.h"
#include "core/MessageNames.h"
#include "core/GameModes.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "physics/PhysicsParameters.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/physics/BikeArchive.h"
#include "tests/physics/FlatLevel.h"
#include "tests/physics/TestController.h"
#include "tests/support/ContentPicture.h"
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

    // A duel in a one-player race, started from the grid: the player (rider 0, a human
    // controller on the level's input, rider type 0) and a scripted rider (rider 1, type
    // 1), every clip of the puppets kDuelClipSeconds long.
    void StartDuel() {
        GameParameters* parameters = GameParameters::Instance();
        parameters->game_mode = kGameModeRace;
        parameters->raceType = kRaceTypeRace;
        parameters->player_count = 1;
        CharacterPuppet::SetDurationSource([](int) { return kDuelClipSeconds; });
        AddBikeRider(0, 1, 0, new HumanBikeController);
        AddBikeRider(1, 1, 1, new biketest::TestController);
        StartOnGrid();
    }
    // The duel's riders gone, the clips their own lengths again, default settings.
    void EndDuel() {
        Clear();
        CharacterPuppet::SetDurationSource(nullptr);
        *GameSettings::Instance() = GameSettings();
    }
    // One frame, then the level's input moves on; or as many whole frames as fit.
    void FrameWithInput(float dt) {
        Frame(dt);
        input.Update(0.0f);
    }
    void RunWithInput(float seconds, float dt) {
        for (int frame = 0; frame < static_cast<int>(seconds / dt); ++frame)
            FrameWithInput(dt);
    }
    // The scripted rider on the level's input: towards the middle of the road 15 m on,
    // the throttle open below `speed` (km/h).
    void DriveScripted(const Bike& bike, float speed) {
        input.Set(kActionSteer, std::clamp(-bench::TurnTowards(bike, path, 15.0f) * 3.0f, -1.0f, 1.0f));
        input.Set(kActionAccelerate, bike.GetSpeed() < speed ? 1.0f : 0.0f);
    }

    // How far behind the start line the grid begins, in metres.
    static constexpr float kGridBack = 16.0f;
    static constexpr int kNoPuppet = -1;
    static constexpr float kDuelClipSeconds = 0.8f;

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

// Riders on the flat level drawn on the GL device in the level's light (an ambient
// light and a low sun), with the built bikes and riders.
class LevelPicture : public testsupport::ContentPicture {
protected:
    LevelPicture() : ContentPicture({"bikes", "characters"}) {}

    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        ContentPicture::SetUp();
        if (HasFatalFailure())
            return;
        level.Reset();
    }
    void TearDown() override {
        level.Clear();
        ContentPicture::TearDown();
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
};

} // namespace ridertest
