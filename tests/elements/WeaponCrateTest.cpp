// Weapon crates: the swept box a bike must cross, who may take what, the respawn and the
// pulse, what the rider is sent, and the crate as the computer riders' obstacle.
#include "ThrowLevel.h"

#include "core/GameModes.h"
#include "core/Serializer.h"
#include "elements/WeaponCrate.h"
#include "tests/elements/ElementTestSupport.h"

#include <cmath>

namespace {

using throwtest::kDt;

constexpr float kFast = 200.0f / 3.6f; // 200 km/h in m/s
const Quaternion kQuarterTurn = Quaternion::FromAxisAngle(1.5707964f, Vector3(0, 1, 0));

// The editor's dialog after "rotation speed" was changed.
class SpinEditor : public elementtest::EditingSerializer {
public:
    explicit SpinEditor(float speed) : speed(speed) {}
    // Changes the value of the one key and leaves the other floats as the crate has them. The key
    // is wrapped in a string because comparing two char pointers would compare addresses.
    bool SerializeFloat(const char* key, float& value) override {
        if (std::string(key) == "rotation speed")
            value = speed;
        return true;
    }
    float speed;
};

// [SECTION] the box, without a level

class CrateBox : public testing::Test {
protected:
    // The size is read from shared settings and holds full edge lengths, so the box reaches 1 m
    // from its middle on each axis. TearDown puts the defaults back for the tests after.
    void SetUp() override { GameSettings::Instance()->crateSize = Vector3(2.0f, 2.0f, 2.0f); }
    void TearDown() override { *GameSettings::Instance() = GameSettings(); }
};

TEST_F(CrateBox, TheSweptFootprintCatchesAFastBikeBetweenFramesButNotOneBeside) {
    WeaponCrate crate;
    crate.SetPosition(Vector3(0, 0, 0));
    // A frame of 0.05 s at 200 km/h moves the bike 2.8 m along x: from before the box
    // to beyond it, every corner outside it at both ends.
    const Vector3 step(kFast * 0.05f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        // The bike's place is the end of the frame and the sweep runs back from it. From x = 2.6
        // that reaches -0.2, inside the box's 1 m half; from -3.5 it reaches -6.3 and misses. A
        // sweep forward would give -0.7 there and touch.
        Vector3 bike;
        Vector3 movement;
        bool touches;
    } cases[] = {
        {"jumped the box between two frames", Vector3(2.6f, 0, 0), step, true},
        {"the same place, standing still", Vector3(2.6f, 0, 0), Vector3(), false},
        {"passing 2 m beside it", Vector3(2.6f, 0, 2.0f), step, false},
        {"standing in it", Vector3(0.5f, 0, 0.5f), Vector3(), true},
        {"far before it, coming", Vector3(-3.5f, 0, 0), step, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crate.SweptFootprintTouches(c.bike, Quaternion(), c.movement), c.touches) << c.what;
}

TEST_F(CrateBox, TheBoxIsTurnedWithTheCrateAndHoldsItsBounds) {
    GameSettings::Instance()->crateSize = Vector3(4.0f, 2.0f, 1.0f);
    WeaponCrate crate;
    crate.SetPosition(Vector3(10, 1, 10));
    // Edges of 4, 2 and 1 m around (10, 1, 10) give x 8 to 12, y 0 to 2 and z 9.5 to 10.5. A point
    // 1.8 m off the middle is within the long half of 2 m but beyond the short one of 0.5 m, so it
    // tells which way the box is turned.
    struct Case {
        Quaternion turn;
        Vector3 point;
        bool inside;
    } cases[] = {
        {Quaternion(), Vector3(12.0f, 1.0f, 10.0f), true},   // x bound, included
        {Quaternion(), Vector3(10.0f, 2.0f, 10.5f), true},   // y and z bounds
        {Quaternion(), Vector3(12.01f, 1.0f, 10.0f), false}, // just beyond x
        {Quaternion(), Vector3(10.0f, 1.0f, 11.8f), false},  // long side along x only
        {kQuarterTurn, Vector3(10.0f, 1.0f, 11.8f), true},   // turned: the long side along z
        {kQuarterTurn, Vector3(11.8f, 1.0f, 10.0f), false},
    };
    for (const Case& c : cases) {
        crate.SetRotation(c.turn);
        EXPECT_EQ(crate.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y << ", " << c.point.z;
    }
    // Only bikes within 20 m on both x and z are tested.
    EXPECT_TRUE(crate.IsNear(Vector3(30.0f, 50.0f, -10.0f)));
    EXPECT_FALSE(crate.IsNear(Vector3(30.01f, 1.0f, 10.0f)));
    EXPECT_FALSE(crate.IsNear(Vector3(10.0f, 1.0f, -10.01f)));
}

TEST_F(CrateBox, AKindOutsideTheTableReadsAsTheBatAndTheHealthPackGlowsWhite) {
    WeaponCrate crate;
    elementtest::EditingSerializer editor;
    struct Case {
        int read;
        int kind;
    } cases[] = {{7, 7}, {9, 9}, {10, 0}, {-1, 0}};
    // The order of the rows matters as one crate is reused: when 10 is read the crate holds 9, so
    // the 0 that follows is a real fallback and not the old kind kept.
    for (const Case& c : cases) {
        editor.ints["weapon type"] = c.read;
        crate.Serialize(editor, "crate");
        EXPECT_EQ(crate.GetWeaponType(), c.kind) << c.read;
    }
    EXPECT_EQ(editor.HintsOf("weapon type").back(),
              "combobox [Baseball Bat][Lead Pipe][Crowbar][Spiked Club][Stun Gun][Sawed-Off Shotgun]"
              "[Molotov Cocktail][Grenade][Nitro]");
    const Color white = WeaponCrate::GlowColour(WeaponCrate::kHealthPack);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    const Color grenade = WeaponCrate::GlowColour(WEAPON_GRENADE);
    EXPECT_EQ(grenade.g, 1.0f);
    EXPECT_LT(grenade.r, 0.5f);
}

TEST_F(CrateBox, ThePulseGrowsAndFadesTwiceASecondAndOneSpinSpeedTurnsAllCrates) {
    WeaponCrate first, second;
    first.SetPhase(0.0f, 0.0f);
    second.SetPhase(0.0f, 0.0f);
    // With t seconds since the start, the alpha is 1 - (t / 0.5)^2 and the size 8t: at 0.25 s that
    // is 1 - 0.25 = 0.75 and 2. At exactly 0.5 s the pulse has not yet restarted, so alpha 0 and
    // size 4 can still be seen.
    struct Step {
        float after; // seconds since the pulse started
        float alpha;
        float size;
    } steps[] = {{0.125f, 0.9375f, 1.0f}, {0.25f, 0.75f, 2.0f}, {0.5f, 0.0f, 4.0f}, {0.625f, 1.0f, 0.0f}};
    // At 0.625 s the pulse has passed 0.5 and started again at 0 (alpha 1, size 0).
    float now = 0.0f;
    for (const Step& s : steps) {
        // The table's times are absolute, so an update gets the difference. These are sums of
        // powers of two without rounding, which lets the third step land on 0.5 s exactly.
        first.Update(s.after - now);
        now = s.after;
        EXPECT_NEAR(first.GetGlow().color.a, s.alpha, 1e-4f) << s.after;
        EXPECT_NEAR(first.GetGlow().size, s.size, 1e-4f) << s.after;
    }
    // "rotation speed" read on one crate spins every crate.
    const float shipped = WeaponCrate::GetRotationSpeed();
    SpinEditor faster(3.0f);
    first.Serialize(faster, "first");
    // The second crate never met the editor, yet it turns by 3.0 * 0.25 = 0.75.
    const float spinBefore = second.GetSpinAngle();
    second.Update(0.25f);
    EXPECT_NEAR(second.GetSpinAngle() - spinBefore, 0.75f, 1e-4f);
    EXPECT_NEAR(second.GetGlow().angle, second.GetSpinAngle(), 1e-6f);
    SpinEditor back(shipped);
    first.Serialize(back, "first");
}

TEST_F(CrateBox, TheRegistryReadsKindPlaceAndOneDecisionPerRiderId) {
    WeaponCrate crate;
    crate.SetWeaponType(WEAPON_TAZER);
    crate.SetPosition(Vector3(3, 4, 5));
    AiObstacleOwner& owner = crate;
    EXPECT_TRUE(owner.IsCrateActive());
    EXPECT_EQ(owner.GetCrateWeaponKind(), WEAPON_TAZER);
    EXPECT_EQ(owner.GetCrateWorldPosition().z, 5.0f);
    // The first and last id that have flags; 10 and -1 lie just outside and must be dropped
    // instead of touching memory beside the flags.
    for (int id : {0, 9}) {
        owner.SetCrateDecided(id, true);
        owner.SetCrateSkipped(id, true);
        EXPECT_TRUE(owner.IsCrateDecided(id)) << id;
        EXPECT_TRUE(owner.IsCrateSkipped(id)) << id;
    }
    EXPECT_FALSE(owner.IsCrateDecided(1)) << "each id its own flag";
    for (int id : {10, -1}) {
        owner.SetCrateDecided(id, true); // neither stored nor read
        owner.SetCrateSkipped(id, true);
        EXPECT_FALSE(owner.IsCrateDecided(id)) << id;
        EXPECT_FALSE(owner.IsCrateSkipped(id)) << id;
    }
}

// [SECTION] riders on the flat level

class CrateLevel : public throwtest::ThrowLevel {
protected:
    // The mode decides whether a health pack is live and the race type what a player may take, so
    // the tests start from a plain race.
    void SetUp() override {
        ThrowLevel::SetUp();
        GameParameters::Instance()->game_mode = kGameModeRace;
        GameParameters::Instance()->raceType = kRaceTypeRace;
    }
    // A crate of the kind standing where the rider's bike stands.
    WeaponCrate* CrateUnder(Character* rider, int kind) {
        auto* crate = new WeaponCrate;
        crate->SetWeaponType(kind);
        crate->SetPosition(rider->GetBike()->position);
        // The list owns the crate, so the returned pointer holds until crates is cleared or the
        // fixture ends. Adding more crates moves the owners, not the crates.
        crates.emplace_back(crate);
        return crate;
    }
    std::vector<std::unique_ptr<WeaponCrate>> crates;
};

TEST_F(CrateLevel, ARiderDrivingThroughGetsTheKindTheCrateIsGoneForTheDelayThenBack) {
    Character* rider = StandingRider(1, false, 0.0f);
    WeaponCrate* crate = CrateUnder(rider, WEAPON_GRENADE);
    const int before = WeaponCrate::GetTally().pickUps;
    crate->Update(kDt);
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_GRENADE);
    EXPECT_EQ(rider->lastCrateWeapon, WEAPON_GRENADE);
    EXPECT_EQ(WeaponCrate::GetTally().pickUps, before + 1);
    EXPECT_FALSE(crate->IsAvailable());
    EXPECT_FALSE(static_cast<AiObstacleOwner&>(*crate).IsCrateActive());

    // Gone for "crate respawn delay" seconds: a second rider in the box takes nothing.
    Character* second = StandingRider(2, false, 0.0f);
    const float delay = GameSettings::Instance()->crateRespawnDelay;
    // Starts one step ahead of the time the crate has really counted, so the loop leaves it short
    // of the delay. The update of two steps below makes up for that and reaches the delay.
    float waited = kDt;
    while (waited + kDt < delay) {
        crate->Update(kDt);
        waited += kDt;
    }
    EXPECT_FALSE(crate->IsAvailable());
    EXPECT_EQ(second->GetWeaponKind(), WEAPON_NONE);
    crate->Update(2.0f * kDt);
    EXPECT_TRUE(crate->IsAvailable());
    // The update that brings the crate back gives nothing, though riders stand in it; the next one
    // does.
    crate->Update(kDt);
    EXPECT_EQ(second->GetWeaponKind(), WEAPON_GRENADE);
    // A reset makes it available at once.
    crate->ResetStatus();
    EXPECT_TRUE(crate->IsAvailable());
    EXPECT_EQ(crate->GetRespawnTimer(), 0.0f);
}

TEST_F(CrateLevel, NitroGivesABoostAndTwoBikesInTheBoxBothTakeIt) {
    Character* first = StandingRider(1, false, 0.0f);
    Character* second = StandingRider(2, false, 0.0f, 0.5f);
    WeaponCrate* crate = CrateUnder(first, WeaponCrate::kNitro);
    const float boost = first->GetBike()->handling.boostAmount;
    crate->Update(kDt);
    EXPECT_GT(first->GetBike()->handling.boostAmount, boost);
    // Measured against the first rider's starting boost, which works as long as both riders start
    // with the same amount.
    EXPECT_GT(second->GetBike()->handling.boostAmount, boost);
    EXPECT_EQ(first->GetWeaponKind(), WEAPON_NONE) << "no weapon from a boost";
    EXPECT_EQ(second->lastCrateWeapon, WeaponCrate::kNitro);
}

TEST_F(CrateLevel, GangWarPlayersFullRidersAndTheHealthPackOutsideTheGangWarsLeaveTheCrate) {
    GameParameters* parameters = GameParameters::Instance();
    // The tazer shows the three sides of the rule: a player may not take it in the gang war, but a
    // computer rider may, and so may a player in the race. A crowbar is open to the gang war's
    // player.
    struct Case {
        int raceType;
        bool human;
        int kind;
        bool taken;
    } cases[] = {
        {kRaceTypeGangWar, true, WEAPON_CROWBAR, true},  {kRaceTypeGangWar, true, WEAPON_TAZER, false},
        {kRaceTypeGangWar, true, WEAPON_SAWED_OFF_SHOTGUN, false},
        {kRaceTypeGangWar, true, WEAPON_MOLOTOV, false}, {kRaceTypeGangWar, true, WEAPON_GRENADE, false},
        {kRaceTypeGangWar, true, WeaponCrate::kNitro, false},
        {kRaceTypeGangWar, false, WEAPON_TAZER, true},   {kRaceTypeRace, true, WEAPON_TAZER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "race type " << c.raceType << (c.human ? " player" : " computer")
                                        << ", kind " << c.kind);
        parameters->raceType = c.raceType;
        Character* rider = StandingRider(c.human ? 0 : 1, c.human, 0.0f);
        WeaponCrate* crate = CrateUnder(rider, c.kind);
        crate->Update(kDt);
        EXPECT_EQ(!crate->IsAvailable(), c.taken);
        EXPECT_EQ(rider->lastCrateWeapon, c.taken ? c.kind : kWeaponNone);
        // A rider left over would stand in the next row's crate and could take it where the row
        // expects it to stay.
        BikerManager::Instance()->Clear();
        crates.clear();
    }

    // Already full of the kind, or of boost for nitro: the crate stays.
    parameters->raceType = kRaceTypeRace;
    Character* rider = StandingRider(1, false, 0.0f);
    WeaponCrate* grenades = CrateUnder(rider, WEAPON_GRENADE);
    grenades->Update(kDt);
    ASSERT_TRUE(rider->IsWeaponFull(WEAPON_GRENADE));
    WeaponCrate* more = CrateUnder(rider, WEAPON_GRENADE);
    const int refused = WeaponCrate::GetTally().refused;
    more->Update(kDt);
    EXPECT_TRUE(more->IsAvailable());
    EXPECT_EQ(WeaponCrate::GetTally().refused, refused + 1);
    Bike* bike = rider->GetBike();
    bike->handling.boostAmount = bike->tuning.maxBoostAmount;
    WeaponCrate* nitro = CrateUnder(rider, WeaponCrate::kNitro);
    nitro->Update(kDt);
    EXPECT_TRUE(nitro->IsAvailable());

    // The health pack is live only in the gang wars (modes 0 and 8).
    for (int mode : {kGameModeRace, kGameModeSurvival, kGameModeTwoPlayerRace}) {
        parameters->game_mode = mode;
        WeaponCrate* pack = CrateUnder(rider, WeaponCrate::kHealthPack);
        EXPECT_FALSE(pack->IsLiveInMode()) << mode;
        pack->Update(kDt);
        EXPECT_TRUE(pack->IsAvailable()) << mode;
        EXPECT_NE(rider->lastCrateWeapon, WeaponCrate::kHealthPack) << mode;
    }
    for (int mode : {kGameModeGangWar, kGameModeTwoPlayerGangWar}) {
        parameters->game_mode = mode;
        EXPECT_TRUE(CrateUnder(rider, WeaponCrate::kHealthPack)->IsLiveInMode()) << mode;
    }
}

TEST_F(CrateLevel, EveryCrateAnswersTheRegistrysRequestWithOneCrateBoxOnTheRoad) {
    Character* rider = StandingRider(1, false, 0.0f);
    CrateUnder(rider, WEAPON_GRENADE);
    WeaponCrate* other = CrateUnder(rider, WEAPON_TAZER);
    // Moved before the request, since the box is expected at the new place, lap fraction 0.3.
    other->SetPosition(level.At(0.3f, 0.5f));
    AiObstacleManager* registry = AiObstacleManager::Instance();
    const size_t before = registry->GetCrates().size();
    registry->RequestCratePositions();
    ASSERT_EQ(registry->GetCrates().size(), before + 2);
    // The second crate made is expected to be the last to answer, so back() is its box.
    const ASObstacle* box = registry->FindObstacle(registry->GetCrates().back());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->owner, static_cast<AiObstacleOwner*>(other));
    EXPECT_EQ(box->kind, OBSTACLE_CRATE);
    EXPECT_NEAR(0.5f * (box->distanceMin + box->distanceMax), 0.3f, 1e-3f);
}

} // namespace
