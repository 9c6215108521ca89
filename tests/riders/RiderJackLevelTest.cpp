// Jacking on the flat test level: the line of sight through the physics world, and a
// whole jack between two computer riders.
#include "RiderLevel.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "kit/input/null.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "physics/Vehicle.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/RiderTables.h"
#include "tests/physics/FlatLevel.h"
#include "tests/physics/TestController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sounds;
int RecordSound(const char* name, const Vector3*, float) {
    sounds.push_back(name);
    return 1;
}

float TwoSeconds(int) { return 2.0f; }

// The oval's infield wall stands across z = 0 from x = -30 to 30, 3 m high; the open
// square lies around x = 50.
TEST(RiderJackLevel, TrafficAndCrashFreeRampsBlockTheLineOfSightTheLevelDoesNot) {
    biketest::FlatLevel level;
    ASSERT_TRUE(level.loaded);
    EXPECT_FALSE(Character::IsJackBlocked(Vector3(0.0f, 0.5f, -2.0f), Vector3(0.0f, 0.5f, 2.0f))); // the wall
    struct Case {
        int property; // 0: none
        float endZ;   // the box's near face is at z = 9
        bool blocked;
    } cases[] = {
        {kPropertyTraffic, 9.5f, true},      {kPropertyRampNoCrash, 9.5f, true},
        {kPropertyRamp, 9.5f, false},        {0, 9.5f, false},
        {kPropertyTraffic, 8.5f, false},     // short of it
        {kPropertyTraffic, 9.00005f, false}, // the hit lies past 0.99999 of the ray
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " " << c.endZ);
        std::unique_ptr<RigidBody> box(
            PhysicsUtil::CreateBoxBody(Vector3(50.0f, 1.0f, 10.0f), Vector3(2, 2, 2), 0.0f));
        if (c.property)
            box->SetProperty(c.property, 1);
        PhysicsEngine::Instance()->AddRigidBody(box.get());
        EXPECT_EQ(Character::IsJackBlocked(Vector3(50.0f, 0.5f, 0.0f), Vector3(50.0f, 0.5f, c.endZ)),
                  c.blocked);
        PhysicsEngine::Instance()->RemoveRigidBody(box.get());
    }
}

// Two computer riders on their grid spots (4 m apart along the road, 5 m across), the
// target made woosy by the test, frame by frame in the in-game order.
class RiderJackRide : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 50.0f;

    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        level.Reset();
        GameSettings::Instance()->minAiJackingRange = 8.0f; // the grid spots are 6.6 m apart
        GameParameters::Instance()->player_count = 1;
        Character::SetSoundOutput(RecordSound);
        sounds.clear();
        CharacterPuppet::SetDurationSource(&TwoSeconds); // the jack clip outlasts its event
        // No input: the bikes stand side by side.
        for (int id = 0; id < 2; ++id)
            level.AddBikeRider(id, 0, 0, new biketest::TestController)->team = id;
        level.StartOnGrid();
        for (int frame = 0; frame < 10; ++frame)
            Frame();
    }
    void TearDown() override {
        level.Clear();
        Character::SetSoundOutput(nullptr);
        CharacterPuppet::SetDurationSource(nullptr);
    }
    void Frame() { level.FrameWithPlanners(kDt); }
    int Sounds(const char* name) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }

    ridertest::RiderLevel level;
};

TEST_F(RiderJackRide, AComputerRiderJacksTheWoosyRiderBesideIt) {
    for (bool gangWar : {false, true}) {
        SCOPED_TRACE(gangWar);
        if (gangWar) {
            TearDown();
            SetUp();
            GameParameters::Instance()->raceType = kRaceTypeGangWar;
        }
        BikerManager* manager = BikerManager::Instance();
        Character* jacker = manager->GetCharacter(0);
        Character* victim = manager->GetCharacter(1);
        Bike* own = jacker->GetBike();
        Bike* target = victim->GetBike();
        own->handling.boostAmount = 0.2f;
        own->vehicle->SetEngineLimit(100.0f, 1.0f);
        target->vehicle->SetEngineLimit(100.0f, 1.0f);
        victim->stamina = 0.0f; // woosy with its stamina spent (at 1 it would ride on)
        victim->SetState(CHAR_STATE_WOOSY);
        Frame();
        ASSERT_TRUE(jacker->allowedJackTargets[1]);
        jacker->GetController()->PushCommand(CharacterCommand{kCommandJack, 0.0f, 0});
        Frame();
        ASSERT_EQ(jacker->GetState(), CHAR_STATE_JACKING);
        const int clip = jacker->IsOnLeft(victim) ? ANM_JACK_LEFT : ANM_JACK_RIGHT;
        EXPECT_EQ(jacker->GetPuppet()->GetCurrentAnimation(), clip);
        // Under the jack the victim ignores its messages.
        int severity = 2;
        MessageServer::Instance()->SendMessageTo(victim, messages::kBikeCrash.Id(), &severity);
        EXPECT_EQ(victim->GetState(), CHAR_STATE_WOOSY);
        while (victim->GetState() == CHAR_STATE_WOOSY && jacker->jackTimer < 1.7f)
            Frame();
        EXPECT_NEAR(jacker->jackTimer, Character::kJackEventTime, 2.5f * kDt);
        EXPECT_EQ(victim->GetState(), CHAR_STATE_FALLEN);
        EXPECT_EQ(Sounds("bike jack"), 1);
        EXPECT_EQ(jacker->GetBike(), gangWar ? own : target);
        EXPECT_EQ(victim->GetBike(), gangWar ? target : own);
        EXPECT_FALSE(own->vehicle->engineLimited);
        EXPECT_FALSE(target->vehicle->engineLimited);
        EXPECT_NEAR(target->handling.boostAmount,
                    std::min(target->tuning.maxBoostAmount, 0.2f + GameSettings::Instance()->boostAddJacking *
                                                                       target->tuning.maxBoostAmount),
                    1e-4f);
        while (jacker->GetState() == CHAR_STATE_JACKING)
            Frame();
        EXPECT_EQ(jacker->GetState(), CHAR_STATE_RIDING);
        EXPECT_EQ(jacker->jackTargetBike, nullptr);
        // The victim rides again after its delay.
        const float delay = Character::RespawnDelayFor(false, gangWar);
        int frames = 0;
        while (victim->GetState() == CHAR_STATE_FALLEN && frames < 2000) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(victim->GetState(), CHAR_STATE_RIDING);
        EXPECT_NEAR(frames * kDt + 0.3f, delay, 0.35f);
    }
}

TEST_F(RiderJackRide, ThePlayerSeesThePromptJacksAndRidesOnWithTheJackBoost) {
    BikerManager* manager = BikerManager::Instance();
    Character* player = manager->GetCharacter(0);
    Character* victim = manager->GetCharacter(1);
    player->humanPlayers = victim->humanPlayers = manager->humanPlayers = 1;
    auto* controller = new HumanBikeController;
    player->SetController(controller);
    GameSettings::Instance()->minJackingRange = 8.0f;
    Character::SetKeyTextSource(BrisanMenu::GetKeyText);
    TextManager::Instance()->LoadBytes("3202;Press %s to jack\n3212;JACK BOOST!\n");
    GameParameters::Instance()->enemiesKilled = 0;
    SaveProfile& profile = GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile();
    const int points = profile.points;
    Bike* target = victim->GetBike();
    victim->stamina = 0.0f; // woosy with its stamina spent (at 1 it would ride on)
    victim->SetState(CHAR_STATE_WOOSY);
    Frame();
    const std::string& popup = Hud::Instance()->players[0].popupText;
    EXPECT_NE(popup.find("Press W to jack"), std::string::npos) << popup; // layout 2's jack key
    // With a pad attached the prompt names the pad's jack button (slot 2: button 1).
    TextManager::Instance()->LoadBytes("3253;Button %d\n");
    kit::input::UseFedPads(true);
    kit::input::AddFedPad();
    Frame();
    EXPECT_NE(popup.find("Press Button 2 to jack"), std::string::npos) << popup;
    kit::input::UseFedPads(false);
    EXPECT_EQ(Sounds("jack this"), 1);
    level.input.Press(kActionJack);
    Frame();
    level.input.Update(0.0f); // the key's press ends
    ASSERT_EQ(player->GetState(), CHAR_STATE_JACKING);
    Hud::Instance()->players[0].popupTimer = 0.0f; // the prompt's 0.1 s (no HUD update here)
    // The only player's jack runs at half speed: 3.8 s of frames.
    int frames = 1;
    while (player->GetState() == CHAR_STATE_JACKING && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * kDt, 2.0f * Character::kJackEndTime, 2.0f * kDt);
    EXPECT_EQ(player->GetBike(), target);
    EXPECT_EQ(victim->GetState(), CHAR_STATE_FALLEN);
    EXPECT_GT(controller->jackBoostTimeLeft, 0.0f);
    EXPECT_EQ(popup, "JACK BOOST!");
    EXPECT_EQ(GameParameters::Instance()->enemiesKilled, 1);
    EXPECT_EQ(profile.points - points, static_cast<int>(GameSettings::Instance()->pointsJack));
    Character::SetKeyTextSource(nullptr);
}

} // namespace
