// A burning rider on a plain bike: when it catches fire, the player's hint, boosting
// the fire out, and a fire that burns out crashing the bike.
#include "RosterRider.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/physics/TestController.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ridertest::AddRider;

using Boosting = biketest::TestController;

// Follows a burning rider from ignition to either end of the fire. Each test puts a rider on a
// plain bike and lights it with SetOnFire; all but the ignition test then step UpdateStates by
// hand until IsOnFire turns false and read the rider's state, the HUD and the kill counters. Those
// live in shared singletons, so the fixture resets them before each test and clears the riders
// afterwards. KeyB supplies the key name printed in the hint.
std::string KeyB(int, int action) { return action == Character::kKeyBoost ? "B" : "?"; }

class RiderFireTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        *GameParameters::Instance() = GameParameters();
        // The hint's showings are counted in the profile, so the save data must start fresh or an
        // earlier test could use them up.
        GameParameters::Instance()->GetSaveData(true)->Reset();
        *GameSettings::Instance() = GameSettings();
        Hud::Instance()->Reset();
        TextManager::Instance()->LoadBytes("3214;Boost (%s) to put it out\n3232;Knocked off: %d\n");
        Character::SetKeyTextSource(KeyB);
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Character::SetKeyTextSource(nullptr);
        MessageServer::Instance()->Shutdown();
    }
    // A riding rider whose bike respawned `alive` seconds ago.
    static Character* Rider(int id, float alive = 10.0f) {
        Character* rider = AddRider(id, 0.0f, 1);
        rider->SetController(new Boosting);
        rider->state = CHAR_STATE_RIDING;
        // The 10 s default is past the invulnerable time, so SetOnFire takes unless a test asks
        // for a younger bike.
        rider->GetBike()->life.timeAlive = alive;
        return rider;
    }
};

} // namespace

TEST_F(RiderFireTest, NoFireWithinTheInvulnerableTimeOfARespawn) {
    const float invulnerable = Character::invulnerableTime;
    struct Case {
        float alive;
        bool burns;
    } cases[] = {{0.0f, false}, {invulnerable - 0.01f, false}, {invulnerable, true}, {10.0f, true}};
    // The limit itself already burns: at exactly invulnerableTime the fire takes, 0.01 s earlier
    // it does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alive);
        Character* rider = Rider(0, c.alive);
        rider->SetOnFire(3);
        EXPECT_EQ(rider->IsOnFire(), c.burns);
        if (c.burns) {
            EXPECT_EQ(rider->fireOwner, 3);
        }
        BikerManager::Instance()->Clear();
    }
}

TEST_F(RiderFireTest, ThePlayersHintShowsTwiceAndBoostingPutsTheFireOut) {
    Hud& hud = *Hud::Instance();
    // The save data isn't reset between passes, so the hint count carries over: passes 0 and 1
    // show the text, pass 2 leaves the popup empty.
    for (int fire = 0; fire < 3; ++fire) {
        SCOPED_TRACE(fire);
        Character* rider = Rider(0);
        hud.Reset();
        rider->SetOnFire(1);
        // The profile's counter for 3214 allows the hint twice.
        EXPECT_EQ(hud.players[0].popupText, fire < 2 ? "Boost (B) to put it out" : "");
        rider->GetController()->boostButton = true;
        const float dt = 0.02f;
        int frames = 0;
        while (rider->IsOnFire() && frames < 1000) {
            rider->UpdateStates(dt);
            ++frames;
            if (frames == 50) { // half the boost time: the share left, rounded down
                // 50 frames of 0.02 s are 1 s of the 2 s needed; summed floats can land just under
                // one half, hence 49.
                const std::string& shown = hud.players[0].missionInfoTime;
                EXPECT_TRUE(shown == "50 %" || shown == "49 %") << shown;
            }
        }
        // "burningBoostTime" (2 s) of boost, before "burningTime" (4 s) ends.
        EXPECT_NEAR(frames * dt, Character::burningBoostTime, 1.5f * dt);
        EXPECT_EQ(rider->GetState(), CHAR_STATE_RIDING);
        EXPECT_EQ(hud.players[0].missionInfoTime, "0 %");
        EXPECT_EQ(hud.players[0].popupTimer, 0.0f); // the hint gone
        BikerManager::Instance()->Clear();
    }
}

TEST_F(RiderFireTest, AFireThatBurnsOutCrashesTheBikeAndCreditsRiderZero) {
    Character* burner = Rider(0);
    Character* rider = Rider(1);
    rider->humanPlayers = 1;
    rider->SetOnFire(0);
    const int before = GameParameters::Instance()->enemiesKilled;
    const int kos = GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().koCount;
    int frames = 0;
    // Without boost the fire runs its full 4 s, about 200 frames. The cap of 1000 ends the loop if
    // it never goes out, and the time check then fails.
    while (rider->IsOnFire() && frames < 1000) {
        rider->UpdateStates(0.02f);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.02f, Character::burningTime, 0.03f);
    EXPECT_EQ(rider->GetState(), CHAR_STATE_CRASHED);
    EXPECT_EQ(rider->lastCrashSeverity, 5);
    EXPECT_EQ(GameParameters::Instance()->enemiesKilled, before + 1);
    EXPECT_EQ(GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().koCount, kos + 1);
    EXPECT_EQ(burner->GetState(), CHAR_STATE_RIDING);
}
