// Melee: which bikes a strike hits and how hard it pushes, what a hit does to its
// victim (stamina, woosy, the knock-off), the cost of a hit, the woosy state's start
// and end, stamina recovery, the finishing move, and the attacker's points and boost.
#include "core/MathUtil.h"
#include "core/MessageServer.h"
#include "core/RiderStates.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/CrashingBike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/RiderTables.h"
#include "riders/WeaponSettings.h"
#include "tests/physics/TestController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixes the id split in AddRider: humans count up from 0 and computer riders from 2, even when a
// test adds a single human. A test may add at most two humans, because a third would get id 2, the
// same as the first computer rider.
constexpr int kPlayers = 2;
constexpr float kChassisMass = 100.0f;
constexpr float kStrength = 100.0f;
constexpr float kUp = 0.1f;
constexpr float kPunchRange = 1.3f;

// Sits outside the fixture because the sound output is a plain function without a `this` pointer.
// SetUp empties it, so a search finds just the sounds of the current case.
std::vector<std::string> heard;
int Hear(const char* name, const Vector3*, float) {
    heard.push_back(name);
    return 1;
}
bool Heard(const std::string& sound) { return std::find(heard.begin(), heard.end(), sound) != heard.end(); }

// Builds a small world by hand for each case: riders placed in the riding state, bikes with box
// chassis, default settings and a recording sound output. The managers are singletons, so state
// would leak from one case to the next without the pair SetUp and TearDown. The table tests call
// TearDown and then SetUp after each row. They must end on SetUp, because GoogleTest runs TearDown
// once more after the test body.
class Melee : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        PhysicsEngine::Instance()->Init();
        // The ids must start again here, since one fixture object lives through all the rows of a
        // table test and its member initialisers run just once.
        humans = computers = 0;
        heard.clear();
        Character::SetSoundOutput(Hear);
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->GetSaveData(true)->Reset();
        GameParameters::Instance()->raceType = kRaceTypeRace;
        *GameSettings::Instance() = GameSettings();
        *GameSettings2::Instance() = GameSettings2();
        // These values are round so that results can be worked out by hand. A strike at 1.4 m
        // lands above the body height of 0.8 on a bike at ground level, and below it on a bike
        // raised by 1 m.
        GameSettings* settings = GameSettings::Instance();
        settings->impulseHitStrength = kStrength;
        settings->upComponent = kUp;
        settings->bodyHeight = 0.8f;
        *WeaponSettings::Instance() = WeaponSettings();
        WeaponSettings::Instance()->UpdateDerivedValues();
        // A fixed seed makes the random draws repeat from run to run, whichever tests ran before.
        SeedRandom(7);
        Hud::Instance()->players[0] = Hud::PlayerState();
    }
    void TearDown() override {
        // The bikes hold plain pointers to bodies that the fixture owns. They let go of them
        // before the manager is cleared, and the bodies are destroyed before the physics engine
        // shuts down. Changing this order could leave a bike pointing at a dead body, or a body
        // outliving its engine.
        for (Bike* bike : manager->GetBikes())
            bike->chassis = nullptr;
        manager->Clear();
        bodies.clear();
        PhysicsEngine::Instance()->Shutdown();
        MessageServer::Instance()->Shutdown();
        Character::SetSoundOutput(nullptr);
        *GameSettings::Instance() = GameSettings();
        *WeaponSettings::Instance() = WeaponSettings();
        *GameParameters::Instance() = GameParameters();
    }
    // A riding rider on a bike at the point (model rotation `turn`), with a chassis.
    Character* AddRider(bool human, const Vector3& at, const Quaternion& turn = Quaternion()) {
        // Players are riders 0 and 1, computer riders come after them.
        auto* rider = new Character;
        // The right-hand side raises one of two separate counters, so the order in which humans
        // and computers are added doesn't change their ids. Human, computer, human gives 0, 2, 1.
        rider->id = human ? humans++ : kPlayers + computers++;
        rider->humanPlayers = kPlayers;
        rider->state = CHAR_STATE_RIDING;
        rider->Activate();
        // The controller's class matters beyond steering: ReceiveHitByStateWoosinessKindAndSide
        // finds the woosy bar by a dynamic_cast to HumanBikeController, which fails for the
        // computer's TestController.
        BikeController* controller =
            human ? static_cast<BikeController*>(new HumanBikeController) : new biketest::TestController;
        controller->SetComputerControlled(human ? 0 : 1);
        rider->SetController(controller);
        auto* bike = new Bike;
        bike->crashing = std::make_unique<CrashingBike>();
        // The point is written to the bike, the rider and the chassis alike, since no physics step
        // runs here to bring them together. The chassis body gets the position but not the turn.
        bike->position = at;
        bike->rotation = turn;
        rider->position = at;
        rider->SetBike(bike);
        manager->AddRider(rider);
        manager->AddBike(bike);
        // `bodies` keeps ownership and the bike gets the bare pointer. The vector may move its
        // unique_ptrs as it grows, but the bodies themselves stay where they are, so earlier bikes
        // keep valid pointers.
        bodies.emplace_back(PhysicsUtil::CreateBoxBody(at, Vector3(0.4f, 0.6f, 2.0f), kChassisMass));
        bike->chassis = bodies.back().get();
        return rider;
    }
    Character* Human(const Vector3& at = Vector3()) { return AddRider(true, at); }
    // The default spot is 1 m along negative z, the left of an unturned rider, so a default Human
    // can reach a default Computer with the left punch, which ends at z = -1.3.
    Character* Computer(const Vector3& at = Vector3(0, 0, -1)) { return AddRider(false, at); }
    static Vector3 LeftPunchEnd() { return Vector3(0, Character::kStrikeHeight, -kPunchRange); }
    static Vector3 StrikeStart() { return Vector3(0, Character::kStrikeHeight, 0); }
    // Another rider jacks the victim's bike.
    void JackedBy(Character* victim) {
        // The jack exists only in the jacker's state and target bike; the victim itself is not
        // changed. At z = 9 the jacker is well away from the riders under test. It also takes the
        // next computer id, so call this after the riders whose ids matter.
        Character* jacker = Computer(Vector3(0, 0, 9));
        jacker->state = CHAR_STATE_JACKING;
        jacker->jackTargetBike = victim->bike;
    }
    SaveProfile& Profile() { return GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile(); }

    BikerManager* manager = BikerManager::Instance();
    std::vector<std::unique_ptr<RigidBody>> bodies;
    int humans = 0, computers = 0;
};

// Turns a bike 90 degrees about the vertical, which swings its middle plane from constant z to
// constant x.
Quaternion QuarterTurn() { return Quaternion::FromAxisAngle(1.5707964f, Vector3(0, 1, 0)); }

} // namespace

// [SECTION] strikes

TEST_F(Melee, StrikeHitsTheBikesWhoseMiddlePlaneItCrossesWithinReach) {
    // A hit needs both a crossing and reach, and the misses fail one at a time. The bike at z =
    // -1.5 is about 2.05 m from the start, within reach, but the segment stops at -1.3. The turned
    // bike is about 1.99 m away, but its plane is x = 1 and the segment stays at x = 0. Raising
    // the bike at z = -1.9 by 0.5 m cuts the distance from 2.36 to 2.10 m and makes it a hit.
    // `fromLeft` is read for hits only.
    struct Case {
        const char* what;
        Vector3 victim;
        bool rotated;
        Vector3 end;
        bool hit;
        bool fromLeft;
    } cases[] = {
        {"alongside on the left", {0, 0, -1.0f}, false, LeftPunchEnd(), true, true},
        {"alongside on the right", {0, 0, 1.0f}, false, {0, 1.4f, kPunchRange}, true, false},
        {"the segment stays on its near side", {0, 0, -1.5f}, false, LeftPunchEnd(), false, true},
        {"on the other side", {0, 0, 1.0f}, false, LeftPunchEnd(), false, true},
        {"crossed, but 2.36 m from the start", {0, 0, -1.9f}, false, {0, 1.4f, -3.0f}, false, true},
        {"crossed, 2.10 m from the start", {0, 0.5f, -1.9f}, false, {0, 1.4f, -3.0f}, true, true},
        {"turned across, its middle plane beside the segment",
         {1.0f, 0, -1.0f},
         true,
         LeftPunchEnd(),
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character* attacker = Human();
        Character* victim = AddRider(false, c.victim, c.rotated ? QuarterTurn() : Quaternion());
        // A value other than zero beforehand, so that a zero afterwards can only come from the
        // strike.
        victim->timeSinceHit = 5.0f;
        EXPECT_EQ(attacker->Strike(StrikeStart(), c.end, false, WEAPON_NONE), c.hit);
        EXPECT_EQ(victim->timeSinceHit == 0.0f, c.hit);
        const Vector3 velocity = victim->bike->chassis->GetLinearVelocity();
        EXPECT_EQ(velocity.Length() > 0.0f, c.hit);
        if (c.hit) {
            EXPECT_EQ(velocity.z < 0.0f, c.fromLeft) << "pushed the way the blow went";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, StrikePushesTheVictimAndRecoilsOnTheAttacker) {
    Character* attacker = Human();
    Character* victim = Computer();
    // A type other than the attacker's default gives the victim its own voice prefix, so the pain
    // sound shows who was hurt.
    victim->riderType = 1; // "Tre"
    ASSERT_TRUE(attacker->Strike(StrikeStart(), LeftPunchEnd(), false, WEAPON_NONE));
    // J = (D.x, D.y + |D| x up, D.z) x strength.
    const Vector3 impulse = Vector3(0, kPunchRange * kUp, -kPunchRange) * kStrength;
    const Vector3 pushed = victim->bike->chassis->GetLinearVelocity();
    const Vector3 recoiled = attacker->bike->chassis->GetLinearVelocity();
    // With a punch of 1.3 m the impulse is (0, 13, -130), and on 100 kg that gives (0, 0.13, -1.3)
    // m/s. The attacker gets half of it the other way, (0, -0.065, 0.65). The comparison allows 5
    // percent of the expected length.
    const Vector3 expectedPush = impulse * (1.0f / kChassisMass);
    const Vector3 expectedRecoil = impulse * (-0.5f / kChassisMass);
    EXPECT_LT((pushed - expectedPush).Length(), 0.05f * expectedPush.Length());
    EXPECT_LT((recoiled - expectedRecoil).Length(), 0.05f * expectedRecoil.Length());
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const std::string& s) {
        return s.rfind("Tre_hurt_pain_", 0) == 0;
    })) << "the victim is the one hurt";
}

TEST_F(Melee, OneStrikeHitsTwoBikes) {
    Character* attacker = Human();
    // The planes at z = -0.6 and z = -1.0 both lie before the end of the punch at -1.3, so the
    // strike must go on looking after its first hit.
    Character* near = Computer(Vector3(0, 0, -0.6f));
    Character* far = Computer(Vector3(0.5f, 0, -1.0f));
    ASSERT_TRUE(attacker->Strike(StrikeStart(), LeftPunchEnd(), false, WEAPON_NONE));
    EXPECT_EQ(near->timeSinceHit, 0.0f);
    EXPECT_EQ(far->timeSinceHit, 0.0f);
}

TEST_F(Melee, StrikeSkipsRidersThatAreNotRiding) {
    for (CharState state : {CHAR_STATE_CRASHED, CHAR_STATE_FALLEN}) {
        Character* attacker = Human();
        Character* victim = Computer();
        // The victim stands where the same punch hits a riding one in the other tests, so the
        // state alone accounts for the miss.
        victim->state = state;
        EXPECT_FALSE(attacker->Strike(StrikeStart(), LeftPunchEnd(), false, WEAPON_NONE)) << state;
        EXPECT_EQ(victim->bike->chassis->GetLinearVelocity().Length(), 0.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, PointsAndBoostByTheHeldKindNoneForTeamMates) {
    const GameSettings* settings = GameSettings::Instance();
    struct Case {
        // The expected values are copied from the settings when the table is built, before the
        // first reset. The last two rows differ in race type: the same shared team pays nothing in
        // gang war and the full punch reward in a race.
        int held;
        bool gangWar, sameTeam;
        float points, boost;
    } cases[] = {
        {WEAPON_NONE, false, false, settings->pointsPunch, settings->boostAddKick},
        {WEAPON_CROWBAR, false, false, settings->pointsHitEnemyClub, settings->boostAddWeapon},
        {WEAPON_SAWED_OFF_SHOTGUN, false, false, settings->pointsHitEnemySpecial, settings->boostAddWeapon},
        {WEAPON_NONE, true, true, 0, 0}, // a team mate: nothing
        {WEAPON_NONE, false, true, settings->pointsPunch,
         settings->boostAddKick}, // teams count in gang war only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        GameParameters::Instance()->raceType = c.gangWar ? kRaceTypeGangWar : kRaceTypeRace;
        Character* attacker = Human();
        Character* victim = Computer();
        victim->team = c.sameTeam ? attacker->team : attacker->team + 1;
        attacker->weapon.SetKind(c.held);
        const float stamina = victim->stamina;
        ASSERT_TRUE(attacker->Strike(StrikeStart(), LeftPunchEnd(), false, c.held));
        EXPECT_EQ(Profile().points, static_cast<int>(c.points));
        // The setting is a share of the bike's maximum boost, not an amount, hence the product.
        EXPECT_FLOAT_EQ(attacker->bike->handling.boostAmount,
                        c.boost * attacker->bike->tuning.maxBoostAmount);
        EXPECT_LT(victim->stamina, stamina) << "team mates still take damage";
        TearDown();
        SetUp();
    }
}

// [SECTION] hits on the victim

TEST_F(Melee, ReceiveHitByStateWoosinessKindAndSide) {
    // The rows count from this setting rather than from a fixed number: a victim with fallAt - 1
    // hits falls on the next one, unless another rider is jacking its bike, in which case the
    // count stays put.
    const int fallAt = GameSettings::Instance()->numWoozyHitsToFallOff; // 2
    struct Case {
        const char* what;
        CharState state;
        bool human;
        int kind;
        int hitsBefore;
        bool jacked;
        float stamina;
        // After:
        bool made;
        // `made` is true only for the hit that turns a rider woosy, as with 0.05 stamina left. A
        // hit on a rider that is already woosy returns false, and so does one that knocks it off.
        CharState stateAfter;
        // A hit on a rider that is not woosy sets an old count back to zero, as the punch on a
        // human shows with 1 before and 0 after. A fall clears it too.
        int hitsAfter;
        // Compared for human victims only. Their bar starts at 0, so -0.5 is the full effect of
        // one hit; humans lose bar where computers gain a count or fall.
        float woosyBar;
    } cases[] = {
        {"crashed: ignored", CHAR_STATE_CRASHED, false, WEAPON_NONE, 0, false, 1.0f, false,
         CHAR_STATE_CRASHED, 0, 0},
        {"jacking: ignored", CHAR_STATE_JACKING, false, WEAPON_NONE, 0, false, 1.0f, false,
         CHAR_STATE_JACKING, 0, 0},
        {"a punch on a human", CHAR_STATE_RIDING, true, WEAPON_NONE, 1, false, 1.0f, false, CHAR_STATE_RIDING,
         0, 0},
        {"the last stamina", CHAR_STATE_RIDING, true, WEAPON_NONE, 0, false, 0.05f, true, CHAR_STATE_WOOSY, 0,
         0},
        {"a woosy human: the bar", CHAR_STATE_WOOSY, true, WEAPON_NONE, 0, false, 0.0f, false,
         CHAR_STATE_WOOSY, 0, -0.5f},
        {"a shot on a human", CHAR_STATE_RIDING, true, WEAPON_SAWED_OFF_SHOTGUN, 0, false, 1.0f, false,
         CHAR_STATE_RIDING, 0, -0.5f},
        {"a woosy computer counts", CHAR_STATE_WOOSY, false, WEAPON_NONE, 0, false, 0.0f, false,
         CHAR_STATE_WOOSY, 1, 0},
        {"the count reaches N", CHAR_STATE_WOOSY, false, WEAPON_LEAD_PIPE, fallAt - 1, false, 0.0f, false,
         CHAR_STATE_FALLEN, 0, 0},
        {"under a jack it does not count", CHAR_STATE_WOOSY, false, WEAPON_NONE, fallAt - 1, true, 0.0f,
         false, CHAR_STATE_WOOSY, fallAt - 1, 0},
        {"a shot knocks a computer off at once", CHAR_STATE_RIDING, false, WEAPON_SAWED_OFF_SHOTGUN, 0, false,
         1.0f, false, CHAR_STATE_FALLEN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character* attacker = AddRider(true, Vector3(0, 0, 1));
        Character* victim = AddRider(c.human, Vector3());
        victim->state = c.state;
        victim->stamina = c.stamina;
        victim->woosyHitCount = c.hitsBefore;
        if (c.jacked)
            JackedBy(victim);
        // Armed beforehand so that the loss of the weapon in a fall can be seen.
        victim->weapon.SetKind(WEAPON_CROWBAR);
        if (auto* human = dynamic_cast<HumanBikeController*>(victim->controller))
            human->woosyBar = 0.0f;
        EXPECT_EQ(victim->ReceiveHit(attacker, c.kind, false, true), c.made);
        EXPECT_EQ(victim->state, c.stateAfter);
        EXPECT_EQ(victim->woosyHitCount, c.hitsAfter);
        if (auto* human = dynamic_cast<HumanBikeController*>(victim->controller)) {
            EXPECT_FLOAT_EQ(human->woosyBar, c.woosyBar);
        }
        // A fall also refills the stamina, so the rider starts its next ride with 1.0, and it sets
        // the wait before that ride. The knock-out goes both to the profile and to the enemies
        // counter, since the attacker is human.
        if (c.stateAfter == CHAR_STATE_FALLEN) {
            EXPECT_EQ(victim->weapon.GetKind(), WEAPON_NONE);
            EXPECT_TRUE(victim->controller->knockedOff);
            EXPECT_FLOAT_EQ(victim->stamina, 1.0f);
            EXPECT_FLOAT_EQ(victim->respawnDelay, GameSettings::Instance()->fallOffResetTimeAiRaceMode);
            EXPECT_TRUE(Heard("Kur_falling_off"));
            EXPECT_EQ(Profile().koCount, 1);
            EXPECT_EQ(GameParameters::Instance()->enemiesKilled, 1) << "counted for the human attacker";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, AHitOnARiderWobblesItsBikeAndSetsItsTimeSinceHit) {
    Character* attacker = Human(Vector3(0, 0, 1));
    Character* victim = Computer(Vector3());
    victim->timeSinceHit = 3.0f;
    victim->ReceiveHit(attacker, WEAPON_NONE, false, true);
    EXPECT_EQ(victim->timeSinceHit, 0.0f);
    EXPECT_NE(victim->controller->wobble.velocity, 0.0f);
}

TEST_F(Melee, GetHitDamageBySideModeAndStamina) {
    const GameSettings* s = GameSettings::Instance();
    // SetUp doesn't reset the difficulty, so the expected costs read it through the same object
    // instead of assuming a level.
    DifficultySettings* difficulty = DifficultySettings::Instance();
    struct Case {
        const char* what;
        bool gangWar, human, leaderHuman;
        // The cost is damage times a factor for side and mode, divided by the stamina. For a human
        // a stamina of 2 halves the cost. For a computer it stays undivided, because the cap dates
        // from the last UpdateDerivedValues, which SetUp ran before the 2 was written. A stamina
        // of 0 is replaced by a small divisor, so the result stays finite.
        float configuredStamina;
        float expected;
    } cases[] = {
        {"race, human", false, true, false, 1.0f,
         0.4f * s->hitHealthDamageRace * difficulty->GetRaceHitDamage()},
        {"race, computer", false, false, false, 1.0f, 0.4f * s->enemyHitHealthDamageRace},
        {"gang, computer of a human leader", true, false, true, 1.0f,
         0.4f * s->hitHealthDamageGang * difficulty->GetGangwarHitDamage()},
        {"gang, computer of a computer leader", true, false, false, 1.0f, 0.4f * s->enemyHitHealthDamageGang},
        {"a human's stamina as configured", false, true, false, 2.0f,
         0.4f * s->hitHealthDamageRace * difficulty->GetRaceHitDamage() / 2.0f},
        {"a computer's stamina capped at the last update", false, false, false, 2.0f,
         0.4f * s->enemyHitHealthDamageRace},
        {"stamina 0: the floor, no NaN", false, true, false, 0.0f,
         0.4f * s->hitHealthDamageRace * difficulty->GetRaceHitDamage() / Character::kMinStaminaDivisor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameParameters::Instance()->raceType = c.gangWar ? kRaceTypeGangWar : kRaceTypeRace;
        Character* leader = AddRider(c.leaderHuman, Vector3(0, 0, 5));
        Character* rider = AddRider(c.human, Vector3());
        // In gang war the leader decides the factor: a computer whose leader is human pays the
        // human side's cost.
        if (c.gangWar)
            rider->teamLeader = leader;
        WeaponSettings::Instance()->character.stamina = c.configuredStamina;
        const float cost = rider->GetHitDamage(0.4f);
        EXPECT_TRUE(std::isfinite(cost));
        EXPECT_NEAR(cost, c.expected, 1e-4f * c.expected);
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, ComputerOnComputerCostsNothingOutsideAnAlert) {
    struct Case {
        bool victimHuman, attackerHuman, alert;
        bool loses;
    } cases[] = {
        {false, false, false, false},
        {true, false, false, true},
        {false, true, false, true},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        GameParameters::Instance()->raceType = kRaceTypeGangWar;
        Character* leader = AddRider(false, Vector3(0, 0, 9));
        Character* attacker = AddRider(c.attackerHuman, Vector3(0, 0, 1));
        Character* victim = AddRider(c.victimHuman, Vector3());
        victim->teamLeader = leader;
        // The alert is read from the victim's team leader, not from the victim, so the leader has
        // to be linked before the hit.
        leader->droneAlertTime = c.alert ? 1.0f : 0.0f;
        victim->TakeHit(0.3f, attacker);
        EXPECT_EQ(victim->stamina < 1.0f, c.loses) << c.victimHuman << c.attackerHuman << c.alert;
        TearDown();
        SetUp();
    }
}

// [SECTION] stamina and woosy

TEST_F(Melee, MakeWoosyStartsTheStateOnceTheStaminaIsSpent) {
    GameSettings* s = GameSettings::Instance();
    s->minAiJackTime = 2.0f;
    s->maxAiJackTime = 5.0f;
    struct Case {
        const char* what;
        float stamina;
        bool already;
        bool withAttacker;
        // At 0 a human attacker's victim gets the "hithard" line, at 1 the "woosy" line. Without
        // an attacker it is the "woosy" line even at 0.
        float hithardThreshold;
        bool made;
        const char* voice;
    } cases[] = {
        {"stamina left", 0.1f, false, true, 0.0f, false, ""},
        {"spent, by a human", 0.0f, false, true, 0.0f, true, "hithard"},
        {"spent, taunt threshold never passed", 0.0f, false, true, 1.0f, true, "woosy"},
        {"spent by the wall", 0.0f, false, false, 0.0f, true, "woosy"},
        {"already woosy: left as it is", 0.0f, true, true, 0.0f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->thresholdForHithardTaunt = c.hithardThreshold;
        Character* attacker = Human(Vector3(0, 0, 1));
        Character* rider = Computer(Vector3());
        rider->stamina = c.stamina;
        // The speed, timer and target speed all differ from one another. On success the slow-down
        // must start at the bike's own 80 with the timer at 0; otherwise the timer must still read
        // 7.
        rider->bike->speed = 80.0f;
        rider->controller->woosyTimer = 7.0f;
        rider->controller->woosyTargetSpeed = 33.0f;
        if (c.already)
            rider->state = CHAR_STATE_WOOSY;
        EXPECT_EQ(rider->MakeWoosy(c.withAttacker ? attacker : nullptr), c.made);
        if (*c.voice) {
            EXPECT_TRUE(Heard(std::string("Kur_") + c.voice));
        } else {
            EXPECT_TRUE(heard.empty());
        }
        if (c.made) {
            EXPECT_EQ(rider->state, CHAR_STATE_WOOSY);
            EXPECT_EQ(rider->woosyAttacker, c.withAttacker ? attacker : nullptr);
            EXPECT_GE(rider->aiJackDelay, 2.0f);
            EXPECT_LT(rider->aiJackDelay, 5.0f);
            EXPECT_FLOAT_EQ(rider->controller->woosyTargetSpeed, 80.0f);
            EXPECT_EQ(rider->controller->woosyTimer, 0.0f);
            // The profile counts a woosy rider only when a human attacker caused it, so the wall
            // adds nothing.
            EXPECT_EQ(Profile().woozyCount, c.withAttacker ? 1 : 0);
        } else {
            EXPECT_EQ(rider->controller->woosyTimer, 7.0f) << "the slow-down goes on";
            EXPECT_EQ(Profile().woozyCount, 0);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, UpdateStaminaRecoversCapsAndEndsWoosy) {
    struct Case {
        const char* what;
        bool human, gangWar, woosy, jacked, farAttacker;
        float stamina;
        // The update lasts one second, so the rates add directly: 0.5 + 0.1 = 0.6 in a race and
        // 0.5 + 0.2 = 0.7 in gang war. 0.95 + 0.1 stops at 1.0, which ends the woosy state. Under
        // a jack the stamina goes below zero instead, so the rider can't recover while the jack
        // lasts.
        float staminaAfter;
        CharState stateAfter;
    } cases[] = {
        {"a computer at the race rate", false, false, false, false, false, 0.5f, 0.6f, CHAR_STATE_RIDING},
        {"at the gang-war rate", false, true, false, false, false, 0.5f, 0.7f, CHAR_STATE_RIDING},
        {"a human regains nothing", true, false, false, false, false, 0.5f, 0.5f, CHAR_STATE_RIDING},
        {"capped at 1", true, false, false, false, false, 1.5f, 1.0f, CHAR_STATE_RIDING},
        {"woosy until full", false, false, true, false, false, 0.5f, 0.6f, CHAR_STATE_WOOSY},
        {"full: back to riding", false, false, true, false, false, 0.95f, 1.0f, CHAR_STATE_RIDING},
        {"under a jack: held woosy", false, false, true, true, false, 0.95f, -0.1f, CHAR_STATE_WOOSY},
        {"gang war, far from its attacker", true, true, true, false, true, 0.2f, 0.2f, CHAR_STATE_RIDING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameParameters::Instance()->raceType = c.gangWar ? kRaceTypeGangWar : kRaceTypeRace;
        GameSettings::Instance()->healthRecRateAiRace = 0.1f;
        GameSettings::Instance()->healthRecRateAiGang = 0.2f;
        Character* attacker = AddRider(false, Vector3(0, 0, 3));
        Character* rider = AddRider(c.human, Vector3());
        manager->trackLength = 1000.0f;
        // The attacker stands 3 m away in every row; only its position along the track makes it
        // far. That alone ends the woosy state of the last row, with the stamina still at 0.2.
        attacker->bike->trackPlace.totalTrackPosition = c.farAttacker ? 0.3f : 0.0f;
        rider->stamina = c.stamina;
        rider->timeSinceHit = 1.0f;
        // Shorter than the one-second step, so the delay must stop at 0 and not run on to -0.5.
        rider->aiJackDelay = 0.5f;
        if (c.woosy) {
            rider->state = CHAR_STATE_WOOSY;
            rider->woosyAttacker = attacker;
        }
        if (c.jacked)
            JackedBy(rider);
        rider->UpdateStamina(1.0f);
        EXPECT_NEAR(rider->stamina, c.staminaAfter, 1e-5f);
        EXPECT_EQ(rider->state, c.stateAfter);
        EXPECT_FLOAT_EQ(rider->timeSinceHit, 2.0f);
        EXPECT_EQ(rider->aiJackDelay, 0.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, ANonFiniteStaminaLossIsIgnored) {
    Character* rider = Computer();
    // A NaN that got into the stamina would stay there, since sums with it give NaN and
    // comparisons with it are false. The loss is dropped and logged, while a finite loss that is
    // too large stops at 0.
    rider->ReduceStamina(NAN);
    rider->ReduceStamina(INFINITY);
    EXPECT_EQ(rider->stamina, 1.0f);
    rider->ReduceStamina(2.0f);
    EXPECT_EQ(rider->stamina, 0.0f);
    EXPECT_NE(testsupport::ReadLog().find("stamina loss"), std::string::npos);
}

// [SECTION] the finishing move

TEST_F(Melee, FinishingMoveTargetIsTheNearestOpponentWithinTheWindow) {
    struct Case {
        Vector3 opponent;
        bool found;
        // -1 is the rider's left (negative z) and 1 its right. The window ends between 1.9 and 2.1
        // m, and a miss leaves nothing to compare.
        int side;
    } cases[] = {
        {{0, 0, -1.5f}, true, -1},
        {{0, 0, 1.9f}, true, 1},
        {{0, 0, -2.1f}, false, 0},
    };
    for (const Case& c : cases) {
        Character* rider = Human();
        Character* opponent = Computer(c.opponent);
        rider->jackTimer = 3.0f;
        EXPECT_EQ(rider->FindFinishingMoveTarget(), c.found) << c.opponent.z;
        if (c.found) {
            EXPECT_EQ(rider->jackTargetBike, opponent->bike);
            EXPECT_EQ(rider->jackSide, c.side);
            EXPECT_EQ(rider->jackTimer, 0.0f);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, FinishingMoveCrashesTheTargetAndPaysTheAttacker) {
    Character* rider = Human();
    Character* target = Computer(Vector3(0, 0, -1.5f));
    // The layout picks the text: 3213 + 1000 x 1 = 4213, the pad version. Both texts are loaded,
    // so a wrong choice would show.
    GameParameters::Instance()->controller_layout = 1;
    Hud::Instance()->Reset();
    TextManager::Instance()->LoadBytes("3213;FINISHING MOVE!\n4213;PAD FINISHING MOVE!\n");
    rider->weapon.SetKind(WEAPON_SPIKED_CLUB);
    // Must come before FinishingMoveHit, which takes its victim from the bike stored by this
    // search.
    ASSERT_TRUE(rider->FindFinishingMoveTarget());
    rider->FinishingMoveHit();
    EXPECT_EQ(target->state, CHAR_STATE_CRASHED);
    EXPECT_EQ(Profile().points, static_cast<int>(GameSettings::Instance()->pointsFinishingMove));
    EXPECT_EQ(Profile().finishSuccess, 1);
    EXPECT_EQ(Profile().koCount, 1);
    EXPECT_GT(rider->bike->handling.boostAmount, 0.0f);
    EXPECT_TRUE(Heard("Kur_finish"));
    EXPECT_EQ(Hud::Instance()->players[0].popupPriority, 9);
    EXPECT_EQ(Hud::Instance()->players[0].popupText, "PAD FINISHING MOVE!") << "3213 + 1000 x the layout";
}

TEST_F(Melee, FinishingMoveWithoutAClubOnlyTraces) {
    Character* rider = Human();
    Character* target = Computer(Vector3(0, 0, -1.5f));
    // The search succeeds with empty hands; the club is checked only when the blow lands.
    ASSERT_TRUE(rider->FindFinishingMoveTarget());
    rider->FinishingMoveHit();
    EXPECT_EQ(target->state, CHAR_STATE_RIDING);
    EXPECT_EQ(Profile().finishSuccess, 0);
    EXPECT_EQ(rider->bike->handling.boostAmount, 0.0f);
}

TEST_F(Melee, FinishingMoveOnARiderlessBikeSendsNothing) {
    Character* rider = Human();
    Character* target = Computer(Vector3(0, 0, -1.5f));
    rider->weapon.SetKind(WEAPON_WOODEN_BASEBALL_BAT);
    ASSERT_TRUE(rider->FindFinishingMoveTarget());
    // The bike is taken away between the search and the blow, so the attacker still holds a target
    // bike that has no rider. The move counts as a success, but nobody crashes.
    target->SetBike(nullptr);
    rider->FinishingMoveHit();
    EXPECT_EQ(target->state, CHAR_STATE_RIDING);
    EXPECT_EQ(Profile().finishSuccess, 1);
}

// [SECTION] more: the hit sound, the woosy frame, the finishing-move command

namespace {

// The hit sounds among what was heard (the voices aside).
std::vector<std::string> HitSounds() {
    // Calling rfind with position 0 tests for a prefix, which accepts any variant of the punch and
    // club sounds; the bike sound has one fixed name.
    std::vector<std::string> hits;
    for (const std::string& s : heard)
        if (s.rfind("punch hit ", 0) == 0 || s.rfind("club hit ", 0) == 0 || s == "fight take hit bike")
            hits.push_back(s);
    return hits;
}
std::string KeyUp(int, int) { return "Up"; }
// Gives every clip a length of one second, so the puppet's timing doesn't depend on animation
// data.
float OneSecond(int) { return 1.0f; }

} // namespace

TEST_F(Melee, TheHitPointsHeightAndTheKindPickTheSound) {
    struct Case {
        float victimHeight;
        int kind;
        const char* sound; // the start of the one hit sound, or null for none
    } cases[] = {
        {0.0f, WEAPON_NONE, "punch hit "},          // 1.4 m up the victim: the rider
        {0.0f, WEAPON_CROWBAR, "club hit "},        //
        {0.0f, WEAPON_SAWED_OFF_SHOTGUN, nullptr},  // the butt of the gun: none
        {1.0f, WEAPON_NONE, "fight take hit bike"}, // 0.4 m up: below "body height"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Character* attacker = Human();
        Computer(Vector3(0, c.victimHeight, -1.0f));
        ASSERT_TRUE(attacker->Strike(StrikeStart(), LeftPunchEnd(), false, c.kind));
        const std::vector<std::string> hits = HitSounds();
        // The count is checked before the name, so a blow that played both a body and a bike sound
        // would fail.
        ASSERT_EQ(hits.size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(hits[0].rfind(c.sound, 0), 0u) << hits[0];
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Melee, AWoosyFrameDropsTheCommandsAndShowsThePlayerHowToRecover) {
    Hud::Instance()->Reset();
    TextManager::Instance()->LoadBytes("3215;Tap %s!\n");
    Character::SetKeyTextSource(KeyUp);
    Character* player = Human();
    Character* other = Computer(Vector3(0, 0, -5));
    for (Character* rider : {player, other}) {
        rider->state = CHAR_STATE_WOOSY;
        // With no stamina a frame of 0.02 s can't fill it up, so both riders are still woosy when
        // their commands are looked at.
        rider->stamina = 0.0f;
        rider->controller->PushCommand({kCommandAttackLeft, 0.0f, 0});
        rider->controller->PushCommand({kCommandJack, 0.0f, 0});
        rider->UpdateStates(0.02f);
        EXPECT_TRUE(rider->controller->IsCommandQueueEmpty()) << rider->id;
    }
    EXPECT_EQ(Hud::Instance()->players[0].popupText, "Tap Up!");
    EXPECT_EQ(Hud::Instance()->players[0].popupPriority, 5);
    // Under a jack the player is told nothing.
    Hud::Instance()->Reset();
    JackedBy(player);
    player->UpdateStates(0.02f);
    EXPECT_EQ(Hud::Instance()->players[0].popupText, "");
    // The source is static and TearDown leaves it alone, so it is put back here for the tests that
    // follow.
    Character::SetKeyTextSource(nullptr);
}

TEST_F(Melee, TheFinishingMoveCommandArmsItsEventOnlyOnTheTargetsSide) {
    CharacterPuppet::SetDurationSource(&OneSecond);
    struct Case {
        int command;
        float opponentAcross; // negative: on the rider's left
        bool club;
        // `busy` means the swing has begun, `armed` that it will also deliver a hit event. With a
        // club the swing starts even when the target is out of the window or on the other side;
        // without one nothing starts.
        bool armed, busy;
    } cases[] = {
        {kCommandFinishLeft, -1.5f, true, true, true},
        {kCommandFinishRight, -1.5f, true, false, true}, // the wrong side: only busy
        {kCommandFinishRight, 1.5f, true, true, true},
        {kCommandFinishLeft, -2.5f, true, false, true},   // beyond the 2 m window
        {kCommandFinishLeft, -1.5f, false, false, false}, // no club: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.opponentAcross << " " << c.club);
        Character* rider = Human();
        ASSERT_TRUE(rider->CreatePuppet(0));
        Computer(Vector3(0, 0, c.opponentAcross));
        rider->weapon.SetKind(c.club ? WEAPON_LEAD_PIPE : WEAPON_NONE);
        rider->StartFinishingMove(c.command, 0.0f);
        CharacterPuppet* puppet = rider->GetPuppet();
        EXPECT_EQ(puppet->IsWeaponBusy(), c.busy);
        // The two steps straddle the event: 0.01 s before it there must be nothing to take, and
        // 0.02 s later, 0.01 s past it, the armed event must be there, named by the animation
        // family of its side.
        puppet->Update(Character::kFinishingMoveEventTime - 0.01f);
        EXPECT_EQ(puppet->TakeHitEvent(), CharacterPuppet::kNoHitEvent);
        puppet->Update(0.02f);
        const int family = c.command == kCommandFinishLeft ? ANM_FINISHINGMOVE_LEFT : ANM_FINISHINGMOVE_RIGHT;
        EXPECT_EQ(puppet->TakeHitEvent(), c.armed ? family : CharacterPuppet::kNoHitEvent);
        TearDown();
        SetUp();
    }
    CharacterPuppet::SetDurationSource(nullptr);
}
