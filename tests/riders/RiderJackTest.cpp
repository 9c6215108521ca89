// Jacking over plain bikes: which riders may be jacked (range with hysteresis, team,
// state), the nearest or the leader, the sides, the prompt, the leap, the jack timer
// with its slow motion, the jack itself and the bike swap, and the fall's settings.
#include "RosterRider.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageServer.h"
#include "core/Quaternion.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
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
#include <vector>

namespace {

using ridertest::AddRider;

// Takes a jack apart and checks each stage by itself. UpdateJackTargets marks which riders may be
// jacked and shows the prompt, FindJackTarget picks one of them, PrepareJack starts the jack,
// UpdateTransform carries the jacker across as jackTimer grows, and Jack throws the victim off and
// hands over the bikes. The marks must be up to date before a target is looked up or a jack
// prepared. Nothing steps the bikes here, so the tests write positions, states and timers
// directly. Sounds, key names, settings and the HUD are shared state that the fixture sets up for
// each test.
std::vector<std::string> sounds;
int RecordSound(const char* name, const Vector3*, float) {
    sounds.push_back(name);
    return 1;
}
using QueueController = biketest::TestController;

// Any action but the jack key gives "?", so a prompt that asks for the wrong key fails the text
// comparison.
std::string KeyJ(int, int action) { return action == Character::kKeyJack ? "J" : "?"; }

class RiderJackTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->raceType = kRaceTypeRace;
        *GameSettings::Instance() = GameSettings();
        GameSettings* settings = GameSettings::Instance();
        // A rider becomes a target inside the minimum range and stays one up to the maximum. The
        // two pairs differ so that one distance can tell a player from a computer rider: 5 m is
        // near enough for the first only.
        settings->minJackingRange = 6.0f;
        settings->maxJackingRange = 20.0f;
        settings->minAiJackingRange = 3.0f;
        settings->maxAiJackingRange = 10.0f;
        Hud::Instance()->Reset();
        TextManager::Instance()->LoadBytes("3202;Press %s to jack\n3212;JACK BOOST!\n4212;PAD JACK BOOST!\n"
                                           "3232;Knocked off: %d\n");
        Character::SetSoundOutput(RecordSound);
        Character::SetKeyTextSource(KeyJ);
        // The list outlives a test, so names left by the one before would spoil the counts.
        sounds.clear();
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Character::SetSoundOutput(nullptr);
        Character::SetKeyTextSource(nullptr);
        MessageServer::Instance()->Shutdown();
    }
    // A rider at (0, 0, z) on a bike facing +x (the model turned a quarter from the chassis).
    static Character* At(int id, float z, int humans = 1) {
        Character* rider = AddRider(id, 0.0f, humans);
        rider->state = CHAR_STATE_RIDING;
        Bike* bike = rider->GetBike();
        // The spot goes to the bike, its drawn pose and the rider, because no physics step runs to
        // carry it from one to the others.
        bike->position = Vector3(0.0f, 0.0f, z);
        bike->pose.modelPosition = bike->position;
        bike->pose.modelRotation = QuarterTurnAboutY();
        rider->position = bike->position;
        return rider;
    }
    // Keeps the three copies of the position in step, as At does, and puts x and y back to 0. The
    // rotations stay as they are.
    static void MoveTo(Character* rider, float z) {
        rider->GetBike()->position = Vector3(0.0f, 0.0f, z);
        rider->GetBike()->pose.modelPosition = rider->GetBike()->position;
        rider->position = rider->GetBike()->position;
    }
};

TEST_F(RiderJackTest, TargetsByRangeWithHysteresisStateAndTeam) {
    // The first argument says whether the rider is a target already. At 10 m, between the limits
    // of 6 and 20, that alone decides: a present target is kept, a new one refused. The last
    // argument rules a rider out at any distance, here even at 1 m.
    EXPECT_TRUE(Character::KeepJackTarget(false, 5.0f, 6.0f, 20.0f, false));
    EXPECT_TRUE(Character::KeepJackTarget(true, 10.0f, 6.0f, 20.0f, false));
    EXPECT_FALSE(Character::KeepJackTarget(false, 10.0f, 6.0f, 20.0f, false));
    EXPECT_FALSE(Character::KeepJackTarget(true, 25.0f, 6.0f, 20.0f, false));
    EXPECT_FALSE(Character::KeepJackTarget(false, 1.0f, 6.0f, 20.0f, true));

    Character* human = At(0, 0.0f);
    // Also made with one human player, so id 1 is a computer rider while id 0 is the player.
    Character* computer = At(1, 0.0f);
    Character* target = At(2, 5.0f);
    target->state = CHAR_STATE_WOOSY;
    // The human's range is 6..20 m, the computer's 3..10 m.
    struct Step {
        float z;
        bool human, computer;
    } steps[] = {{5.0f, true, false},  {12.0f, true, false},  {2.0f, true, true},
                 {15.0f, true, false}, {25.0f, false, false}, {12.0f, false, false}};
    // The order of the steps matters, since each starts from the marks the last one left. The
    // player takes the target at 5 m and keeps it at 12 and 15 m, but loses it at 25 m; back at 12
    // m it is refused, being outside 6 m. The computer rider takes it at 2 m and drops it at 15 m,
    // past its 10 m.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.z);
        MoveTo(target, step.z);
        human->UpdateJackTargets();
        computer->UpdateJackTargets();
        EXPECT_EQ(human->allowedJackTargets[2], step.human);
        EXPECT_EQ(human->anyJackTarget, step.human);
        EXPECT_EQ(computer->allowedJackTargets[2], step.computer);
    }
    // Inactive, riding (not woosy) or of the own gang-war team: never.
    MoveTo(target, 1.0f);
    struct Never {
        bool inactive;
        CharState state;
        bool gangWar;
    } nevers[] = {
        {true, CHAR_STATE_WOOSY, false}, {false, CHAR_STATE_RIDING, false}, {false, CHAR_STATE_WOOSY, true}};
    for (const Never& c : nevers) {
        // At 1 m the range would allow the target, so each refusal comes from the one condition
        // changed in this case.
        target->inactive = c.inactive;
        target->state = c.state;
        GameParameters::Instance()->raceType = c.gangWar ? kRaceTypeGangWar : kRaceTypeRace;
        human->UpdateJackTargets();
        EXPECT_FALSE(human->allowedJackTargets[2]);
        EXPECT_EQ(human->FindJackTarget(nullptr), nullptr);
    }
}

TEST_F(RiderJackTest, TheNearestTargetOrInGangWarALeaderAndTheSides) {
    Character* jacker = At(0, 0.0f);
    Character* member = At(1, -1.0f);
    Character* leader = At(2, 2.0f);
    member->team = leader->team = 1;
    member->teamLeader = leader;
    member->state = leader->state = CHAR_STATE_WOOSY;
    // FindJackTarget chooses among the riders marked here, so this has to run first.
    jacker->UpdateJackTargets();
    float distance = 0.0f;
    EXPECT_EQ(jacker->FindJackTarget(&distance), member);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    // The member is still nearer, 1 m against 2 m, yet in a gang war its leader is chosen, and the
    // distance returned is the leader's.
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    EXPECT_EQ(jacker->FindJackTarget(&distance), leader);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    // Left is z <= 0 in the bike's axes, straight ahead included.
    EXPECT_TRUE(jacker->IsOnLeft(member));
    EXPECT_FALSE(jacker->IsOnLeft(leader));
    MoveTo(member, 0.0f);
    member->GetBike()->position.x = 3.0f;
    EXPECT_TRUE(jacker->IsOnLeft(member));
    // Turned half round, the sides change.
    jacker->GetBike()->rotation = Quaternion::FromAxisAngle(kPi, Vector3(0.0f, 1.0f, 0.0f));
    // Only the chassis rotation was changed, not the drawn pose, so the side is judged by the
    // chassis: half a turn takes the leader from z = 2 to z = -2 in the bike's axes.
    EXPECT_TRUE(jacker->IsOnLeft(leader));
}

TEST_F(RiderJackTest, ThePromptShowsTheKeyPulsesAndSoundsOnce) {
    Character* human = At(0, 0.0f);
    Character* target = At(1, 3.0f);
    target->state = CHAR_STATE_WOOSY;
    Hud::PlayerState& hud = Hud::Instance()->players[0];
    for (int frame = 0; frame < 3; ++frame) {
        // Moves the clock on so that the pulse can change the scale. The check below therefore
        // fixes only the start of the tag, a scale from 1 to just under 2.
        TimeInfo::Instance()->Update(0.05f);
        human->UpdateJackTargets();
        EXPECT_NE(hud.popupText.find("Press J to jack</scale>"), std::string::npos) << hud.popupText;
        EXPECT_EQ(hud.popupText.rfind("<scale 1.", 0), 0u) << hud.popupText;
        EXPECT_EQ(hud.popupPriority, 7);
    }
    EXPECT_EQ(sounds, std::vector<std::string>{"jack this"});
    EXPECT_TRUE(human->jackPromptShown);
    // None while jacking, woosy, off the bike or under a jack; each new prompt sounds again.
    Character* jacker = At(2, -3.0f, 1);
    struct Case {
        CharState state;
        bool victim;
    } cases[] = {{CHAR_STATE_JACKING, false},
                 {CHAR_STATE_WOOSY, false},
                 {CHAR_STATE_FALLEN, false},
                 {CHAR_STATE_RIDING, true}};
    for (const Case& c : cases) {
        human->state = c.state;
        // The target bike is set in all four cases, but only a rider in the jacking state makes
        // the player a victim. That is also why the prompt returns below once this rider is riding
        // again.
        jacker->state = c.victim ? CHAR_STATE_JACKING : CHAR_STATE_RIDING;
        jacker->jackTargetBike = human->GetBike();
        const int shown = hud.popupCount;
        human->UpdateJackTargets();
        EXPECT_EQ(hud.popupCount, shown) << c.state;
        // Clearing this flag is what lets the next prompt sound again.
        EXPECT_FALSE(human->jackPromptShown);
    }
    jacker->state = CHAR_STATE_RIDING;
    human->state = CHAR_STATE_RIDING;
    human->UpdateJackTargets();
    EXPECT_EQ(sounds.size(), 2u);
    // A computer rider gets no prompt.
    sounds.clear();
    // It stands 2 m from the woosy rider, inside the computer's 3 m range, so the silence isn't
    // due to distance.
    At(3, 1.0f)->UpdateJackTargets();
    EXPECT_TRUE(sounds.empty());
}

TEST_F(RiderJackTest, TheLeapCrossesFromTheOwnBikeToTheTargetsSide) {
    struct Case {
        float timer, t, h;
    } cases[] = {{1.0f, 0.0f, 0.5f},  {1.2f, 0.0f, 0.5f},  {1.4f, 0.5f, 0.5f},
                 {1.5f, 0.75f, 0.5f}, {1.6f, 1.0f, 0.25f}, {1.7f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        // t runs evenly from 0 at 1.2 s to 1 at 1.6 s, so 1.5 s gives 0.3 / 0.4 = 0.75. h is the
        // gap still kept from the target, 0.5 m until 1.5 s and then closing to 0 at 1.7 s.
        const Character::Leap leap = Character::LeapAt(c.timer);
        EXPECT_NEAR(leap.t, c.t, 1e-5f) << c.timer;
        EXPECT_NEAR(leap.h, c.h, 1e-5f) << c.timer;
    }
    // The target 2 m on the jacker's left (side -1): the jacker lands on its right.
    Character* jacker = At(0, 0.0f);
    Character* victim = At(1, -2.0f);
    jacker->state = CHAR_STATE_JACKING;
    jacker->jackTargetBike = victim->GetBike();
    // PrepareJack would choose the side; it is skipped here, so the side is given by hand.
    jacker->jackSide = -1;
    const Vector3 own = jacker->GetBike()->pose.modelPosition;
    for (float timer = 0.0f; timer <= 1.85f; timer += 0.05f) {
        jacker->jackTimer = timer;
        jacker->UpdateTransform();
        SCOPED_TRACE(timer);
        if (timer <= Character::kLeapStartTime) {
            EXPECT_EQ(jacker->position, own);
        }
        EXPECT_GE(jacker->position.z, -2.0f - 1e-5f); // never past the target's middle plane
        EXPECT_LE(jacker->position.z, 0.0f);
    }
    // t is 0.5 and h is 0.5: the goal is -2 + 0.5 = -1.5, and half of the way there from 0 is
    // -0.75.
    jacker->jackTimer = 1.4f;
    jacker->UpdateTransform();
    EXPECT_NEAR(jacker->position.z, -0.75f, 1e-5f); // half of the way to 0.5 m right of it
    // Turned bikes: the rotation blends the two chassis rotations.
    victim->GetBike()->pose.modelRotation =
        Quaternion::FromAxisAngle(0.4f, Vector3(0.0f, 1.0f, 0.0f)) * QuarterTurnAboutY();
    jacker->jackTimer = 1.4f;
    jacker->UpdateTransform();
    // The target is turned by 0.4 rad and t is 0.5, so the jacker is turned by 0.2 rad. The
    // quarter turn between model and chassis must not show in the result, or forward would no
    // longer lie near +x.
    const Vector3 forward = jacker->rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(forward.x, std::cos(0.2f), 1e-4f);
    EXPECT_NEAR(forward.z, -std::sin(0.2f), 1e-4f);
}

TEST_F(RiderJackTest, TheJackEndsAt1Point9SlowedForTheOnlyPlayer) {
    GameSettings::Instance()->slowMotionFactorCharacter = 2.0f;
    struct Case {
        int players;
        bool slowSetting;
        float seconds; // of frame time until the jack ends
    } cases[] = {{1, true, 3.8f}, {2, true, 1.9f}, {1, false, 1.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        GameParameters::Instance()->player_count = c.players;
        GameSettings::Instance()->slowMotionJacking = c.slowSetting;
        Character* jacker = At(0, 0.0f, c.players);
        jacker->state = CHAR_STATE_JACKING;
        // The world runs 25 times slower than the frame, but the jack must not: at 0.0008 s a
        // frame it would need about 2375 frames and hit the cap. It is slowed by the character's
        // factor of 2 instead, 1.9 s becoming 3.8 s or about 190 frames.
        constexpr float kFrame = 0.02f, kWorldDivisor = 25.0f;
        int frames = 0;
        while (jacker->GetState() == CHAR_STATE_JACKING && frames < 1000) {
            TimeInfo::Instance()->Update(kFrame);
            const float worldDt = c.players == 1 && c.slowSetting ? kFrame / kWorldDivisor : kFrame;
            jacker->UpdateStates(c.slowSetting && c.players == 1 ? worldDt : kFrame);
            ++frames;
        }
        EXPECT_NEAR(frames * kFrame, c.seconds, kFrame + 1e-4f);
        EXPECT_EQ(jacker->GetState(), CHAR_STATE_RIDING);
        EXPECT_EQ(jacker->jackTargetBike, nullptr);
        EXPECT_EQ(Hud::Instance()->players[0].popupText, "JACK BOOST!");
        BikerManager::Instance()->Clear();
    }
    // The pad layout's copy, and the jack boost: the bike's, in jack-bike mode the level's.
    GameParameters::Instance()->controller_layout = 1;
    struct Boost {
        int mode;
        float seconds;
    } boosts[] = {{kGameModeRace, 2.5f}, {kGameModeJackBike, LevelSettings::Instance()->jackBoostTime}};
    for (const Boost& b : boosts) {
        GameParameters::Instance()->game_mode = b.mode;
        Character* jacker = At(0, 0.0f);
        auto* controller = new QueueController;
        jacker->SetController(controller);
        // Set in both modes, so that jack-bike mode has a bike time to pass over in favour of the
        // level's.
        jacker->GetBike()->tuning.jackBoostTime = 2.5f;
        jacker->state = CHAR_STATE_JACKING;
        // Just short of the end at 1.9 s. The last case above left slow motion off, so a single
        // step of 0.02 s finishes the jack.
        jacker->jackTimer = 1.89f;
        jacker->UpdateStates(0.02f);
        EXPECT_EQ(Hud::Instance()->players[0].popupText, "PAD JACK BOOST!");
        EXPECT_FLOAT_EQ(controller->jackBoostTimeLeft, b.seconds);
        BikerManager::Instance()->Clear();
    }
}

TEST_F(RiderJackTest, TheJackThrowsTheVictimOffAndSwapsTheBikes) {
    struct Case {
        bool humanJacker, gangWar, swapped;
    } cases[] = {{true, false, true}, {false, false, true}, {false, true, false}, {true, true, true}};
    // The bikes stay with their riders only when a computer rider jacks in a gang war; a player
    // swaps in either race type.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.humanJacker << c.gangWar);
        GameParameters::Instance()->raceType = c.gangWar ? kRaceTypeGangWar : kRaceTypeRace;
        GameParameters::Instance()->enemiesKilled = 0;
        SaveProfile& profile = GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile();
        profile.points = 0;
        profile.jacksSucceeded = 0;
        Character* jacker = At(0, 0.0f, c.humanJacker ? 1 : 0);
        Character* victim = At(1, 2.0f, c.humanJacker ? 1 : 0);
        // In a gang war a rider of the own team is no target, so PrepareJack would have nobody to
        // jack.
        victim->team = 1;
        Bike* own = jacker->GetBike();
        Bike* target = victim->GetBike();
        // The jacker's boost moves to the target bike, with a share of the maximum on top. The
        // high maximum of 10 leaves room for the sum, and the check holds whether or not the bikes
        // are swapped.
        own->handling.boostAmount = 0.3f;
        own->tuning.maxBoostAmount = target->tuning.maxBoostAmount = 10.0f;
        victim->stamina = 0.0f;
        victim->state = CHAR_STATE_WOOSY;
        // Marks the victim for PrepareJack. At 2 m it is inside the player's 6 m and the
        // computer's 3 m.
        jacker->UpdateJackTargets();
        ASSERT_TRUE(jacker->PrepareJack());
        EXPECT_EQ(jacker->GetState(), CHAR_STATE_JACKING);
        EXPECT_EQ(jacker->jackSide, 1);
        EXPECT_TRUE(victim->IsJackVictim());
        // Called directly, without running the jack timer up to its event.
        jacker->Jack();
        EXPECT_EQ(victim->GetState(), CHAR_STATE_FALLEN);
        EXPECT_FLOAT_EQ(victim->GetStamina(), 1.0f);
        EXPECT_EQ(victim->GetWeaponKind(), kWeaponNone);
        EXPECT_FLOAT_EQ(victim->respawnDelay, Character::RespawnDelayFor(false, c.gangWar));
        EXPECT_EQ(jacker->GetBike(), c.swapped ? target : own);
        EXPECT_EQ(victim->GetBike(), c.swapped ? own : target);
        EXPECT_EQ(target->rider, c.swapped ? jacker : victim);
        EXPECT_EQ(jacker->takenBike, c.swapped ? own : nullptr);
        EXPECT_NEAR(target->handling.boostAmount, 0.3f + GameSettings::Instance()->boostAddJacking * 10.0f,
                    1e-4f);
        EXPECT_EQ(GameParameters::Instance()->enemiesKilled, c.humanJacker ? 1 : 0);
        EXPECT_EQ(profile.jacksSucceeded, 0); // counted when the jack boost ends
        EXPECT_EQ(profile.points, static_cast<int>(GameSettings::Instance()->pointsJack));
        BikerManager::Instance()->Clear();
    }
    // A target bike without a rider: nothing changes hands.
    Character* jacker = At(0, 0.0f);
    Bike* own = jacker->GetBike();
    Bike empty;
    jacker->state = CHAR_STATE_JACKING;
    jacker->jackTargetBike = &empty;
    // With nobody to throw off, the jack must stop before the swap, leaving the jacker on its own
    // bike.
    jacker->Jack();
    EXPECT_EQ(jacker->GetBike(), own);
    EXPECT_EQ(jacker->takenBike, nullptr);
}

TEST_F(RiderJackTest, RespawnDelaysAndKnockOffs) {
    GameSettings* settings = GameSettings::Instance();
    settings->fallOffResetTimeHumanRace = 1.0f;
    settings->fallOffResetTimeAiRaceMode = 2.0f;
    settings->fallOffResetTimeHumanGangWar = 3.0f;
    settings->fallOffResetTimeAiGangWar = 4.0f;
    struct Case {
        bool human, alone, gangWar;
        float delay;
    } cases[] = {{true, false, false, 1.0f}, {false, true, false, 1.0f}, {false, false, false, 2.0f},
                 {true, false, true, 3.0f},  {false, true, true, 3.0f},  {false, false, true, 4.0f}};
    // A computer rider that crashed alone waits as long as a player, 1 s in a race and 3 s in a
    // gang war. The computer's own times, 2 s and 4 s, apply only when it didn't crash alone.
    for (const Case& c : cases) {
        GameParameters::Instance()->raceType = c.gangWar ? kRaceTypeGangWar : kRaceTypeRace;
        Character rider;
        rider.id = c.human ? 0 : 1;
        rider.crashedAlone = c.alone;
        rider.SetRespawnDelay();
        EXPECT_FLOAT_EQ(rider.respawnDelay, c.delay) << c.human << c.alone << c.gangWar;
    }
    Character rider;
    const int shown = Hud::Instance()->players[0].popupCount;
    // Outside timed assault the knock-off is counted without a popup.
    rider.CountKnockOff();
    EXPECT_EQ(GameParameters::Instance()->enemiesKilled, 1);
    EXPECT_EQ(Hud::Instance()->players[0].popupCount, shown);
    // In timed assault the popup gives the running total: the count from the race above is
    // included, hence 2.
    GameParameters::Instance()->game_mode = kGameModeTimedAssault;
    rider.CountKnockOff();
    EXPECT_EQ(Hud::Instance()->players[0].popupText, "Knocked off: 2");
}

} // namespace
