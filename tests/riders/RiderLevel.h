#pragma once
// Riders with their models on built bikes on the flat test level, for the rider tests
// that need the physics world: the level with riders on its grid and the in-game
// frame, and a picture fixture that draws them in the level's light.
//
//     ridertest::RiderLevel level;                     // a member of the fixture
//     level.Reset();                                   // in SetUp
//     level.AddBikeRider(0, 1, 0, new HumanBikeController);
//     level.StartOnGrid();
//     level.Frame(kDt);
//     level.Clear();                                   // in TearDown
#include "RiderModels.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HavokParameters.h"
#include "render/Light.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/physics/BikeArchive.h"
#include "tests/physics/FlatLevel.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace ridertest {

// The flat test level with riders on built bikes, frame by frame in the in-game order.
class RiderLevel : public biketest::FlatLevel {
public:
    // A fresh race: the game's time scale, the clock at 0, default settings and
    // parameters, the biker manager empty and told the level's length.
    void Reset() {
        HavokParameters::Get()->timeScale = 1.0f;
        TimeInfo::Instance()->Reset();
        *GameSettings::Instance() = GameSettings();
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

    // Rider `id` on a built bike of variant 1 (its collision shape loaded), with the
    // puppet of `riderType` and `controller`, in the biker manager's lists.
    Character* AddBikeRider(int id, int humans, int riderType, BikeController* controller) {
        Bike::LoadCollisionShapes(std::vector<int>(static_cast<size_t>(id + 1), 1));
        Bike* bike = new Bike;
        bike->Init(1, id);
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = humans;
        rider->CreatePuppet(riderType);
        rider->SetBike(bike);
        rider->SetController(controller);
        rider->Activate();
        BikerManager* manager = BikerManager::Instance();
        manager->AddRider(rider);
        manager->AddBike(bike);
        return rider;
    }
    // Every bike on its grid spot behind the start line, and the race started.
    void StartOnGrid() {
        float start = path.GetStartDistance(kGridBack);
        MessageServer* server = MessageServer::Instance();
        for (Bike* bike : BikerManager::Instance()->GetBikes())
            server->SendMessageTo(bike, messages::kInitBike.Id(), &start);
        server->SendMessage(0, messages::kRaceStart.Id(), nullptr);
    }
    static Character* Rider(int id) { return BikerManager::Instance()->GetCharacter(id); }

    // How far behind the start line the grid begins, in metres.
    static constexpr float kGridBack = 16.0f;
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
        AmbientLight ambient;
        DirectionalLight sun;
        ASSERT_TRUE(ambient.Create());
        ASSERT_TRUE(sun.Create());
        ambient.SetColor(Color::FromRGB(0.35f, 0.35f, 0.4f), 1);
        sun.SetColor(Color::FromRGB(1, 0.95f, 0.85f), 1);
        sun.SetRotation(Quaternion::FromAxisAngle(-0.8f, Vector3(0, 0, 1)) *
                        Quaternion::FromAxisAngle(0.6f, Vector3(0, 1, 0)));
        world.AddLight(&ambient, true);
        world.AddLight(&sun, true);
        const bool drawing = primary->BeginUpdate();
        EXPECT_TRUE(drawing);
        if (drawing) {
            primary->Clear(Color::FromRGBA(0.45f, 0.55f, 0.65f, 1), 3);
            BikerManager* manager = BikerManager::Instance();
            for (int index = 0; index < manager->GetRiderCount(); ++index) {
                Character* rider = manager->GetCharacter(index);
                rider->GetBike()->Render();
                rider->Render();
            }
            primary->EndUpdate();
        }
        world.RemoveLight(&ambient);
        world.RemoveLight(&sun);
    }

    RiderLevel level;
    World world;
};

} // namespace ridertest
