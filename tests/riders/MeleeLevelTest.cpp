// Melee on the flat test level, frame by frame in the in-game order with the shipped
// global settings: the player punches the computer rider alongside until it turns
// woosy, knocks it off with the hits its settings give, and it rides again after its
// fall-off wait; a player who hits the wall hard enough times turns woosy.
#include "RiderLevel.h"
#include "core/Cast.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SettingsFiles.h"
#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/WeaponSettings.h"
#include "tests/physics/TestController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr float kClipSeconds = ridertest::RiderLevel::kDuelClipSeconds;

class MeleeOnTheFlatLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        level.Reset();
        LoadShippedGlobalSettings();
        *WeaponSettings::Instance() = WeaponSettings();
        WeaponSettings::Instance()->UpdateDerivedValues();
        level.StartDuel();
        Run(0.5f);
    }
    void TearDown() override { level.EndDuel(); }
    void LoadShippedGlobalSettings() {
        testsupport::WriteFile(testsupport::TestFolder() + "/global.txt",
                               testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) +
                                                     "/data/common/settings/global/global.txt"));
        *GameSettings::Instance() = GameSettings();
        Cast global;
        global.Add(GameSettings::Instance(), "Game Settings");
        ASSERT_TRUE(LoadSettings(&global, "", "global.txt", false));
    }
    void Frame() { level.FrameWithInput(kDt); }
    void Run(float seconds) { level.RunWithInput(seconds, kDt); }
    static Character& Rider(int id) { return *ridertest::RiderLevel::Rider(id); }
    // Both bikes back at the player's first spot, rolling on at 15 km/h, the computer
    // rider's 1.2 m to the player's left.
    void PutVictimAlongside() {
        Bike& own = *Rider(0).GetBike();
        Bike& other = *Rider(1).GetBike();
        if (!placed) {
            spot = own.chassis->GetPosition();
            turn = own.chassis->GetRotation();
            placed = true;
        }
        const Vector3 forward = turn.Rotate(Vector3(1.0f, 0.0f, 0.0f));
        const Vector3 left = turn.Rotate(Vector3(0.0f, 0.0f, -1.0f));
        own.chassis->SetPosition(spot);
        other.chassis->SetPosition(spot + left * 1.2f);
        for (Bike* bike : {&own, &other}) {
            bike->chassis->SetRotation(turn);
            bike->chassis->SetLinearVelocity(forward * kRollingSpeed);
            bike->chassis->SetAngularVelocity(Vector3());
        }
        Frame();
    }
    static constexpr float kRollingSpeed = 15.0f / 3.6f;
    bool placed = false;
    Vector3 spot;
    Quaternion turn;
    // One left punch, and the time for its animation to end.
    void Punch() {
        input.Press(kActionPunchLeft);
        Run(kClipSeconds + 0.2f);
    }

    ridertest::RiderLevel level;
    testsupport::ScriptedInput& input = level.input;
};

} // namespace

TEST_F(MeleeOnTheFlatLevel, PunchesMakeTheRiderAlongsideWoosyThenKnockItOffAndItRidesAgain) {
    Character& player = Rider(0);
    Character& victim = Rider(1);
    const GameSettings* settings = GameSettings::Instance();
    ASSERT_GT(settings->impulseHitStrength, 0.0f) << "the shipped file tunes the push";
    // Without recovery the punches needed are 1 over the cost of one.
    GameSettings::Instance()->healthRecRateAiRace = 0.0f;
    const float cost =
        victim.GetHitDamage(WeaponSettings::Instance()->GetEffectivePunchDamage(player.riderType));
    const int punchesToWoosy = static_cast<int>(std::ceil(1.0f / cost - 1e-4f));

    // Rolling first, the player on a part throttle: the riders leave the standing pose.
    input.Set(kActionAccelerate, 0.3f);
    for (int roll = 0; roll < 3; ++roll) {
        PutVictimAlongside();
        Run(0.5f);
    }
    PutVictimAlongside();
    input.Press(kActionPunchLeft);
    for (int frame = 0; frame < 20 && victim.timeSinceHit > 0.0f; ++frame)
        Frame();
    ASSERT_EQ(victim.timeSinceHit, 0.0f) << "the first punch lands";
    // The push: about a metre per second sideways.
    const Vector3 left = player.GetBike()->rotation.Rotate(Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_GT(victim.GetBike()->chassis->GetLinearVelocity().Dot(left), 0.5f);
    EXPECT_GT(player.GetBike()->handling.boostAmount, 0.0f) << "a punch adds boost";
    Run(kClipSeconds);

    int punches = 1;
    while (!victim.IsWoosy() && punches < 2 * punchesToWoosy) {
        PutVictimAlongside();
        Punch();
        ++punches;
    }
    EXPECT_EQ(punches, punchesToWoosy);
    ASSERT_TRUE(victim.IsWoosy());
    for (int hit = 1; hit < settings->numWoozyHitsToFallOff; ++hit) {
        ASSERT_EQ(victim.GetState(), CHAR_STATE_WOOSY) << hit;
        PutVictimAlongside();
        Punch();
    }
    // The last hit knocks it off; it lies for its fall-off wait.
    ASSERT_EQ(victim.GetState(), CHAR_STATE_WOOSY);
    PutVictimAlongside();
    input.Press(kActionPunchLeft);
    for (int frame = 0; frame < 50 && victim.GetState() != CHAR_STATE_FALLEN; ++frame)
        Frame();
    ASSERT_EQ(victim.GetState(), CHAR_STATE_FALLEN);
    EXPECT_TRUE(victim.GetController()->knockedOff);
    EXPECT_EQ(victim.GetWeaponKind(), WEAPON_NONE);
    float lying = 0.0f;
    while (victim.GetState() == CHAR_STATE_FALLEN && lying < 2.0f * settings->fallOffResetTimeAiRaceMode) {
        Frame();
        lying += kDt;
    }
    EXPECT_NEAR(lying, settings->fallOffResetTimeAiRaceMode, 2.0f * kDt);
    EXPECT_EQ(victim.GetState(), CHAR_STATE_RIDING) << "rides again after its fall-off wait";
}

TEST_F(MeleeOnTheFlatLevel, HardHitsOnTheWallMakeThePlayerWoosy) {
    // The level's materials: the wall has no friction, so its hits cost stamina.
    Cast levelCast;
    levelCast.Add(Track::Instance(), "Track");
    ASSERT_TRUE(LoadSettings(&levelCast, "<CLP>\\settings\\level\\", "level.txt", false));
    Character& player = Rider(0);
    Bike& bike = *player.GetBike();
    // The infield wall stands across z = 0 from x = -30 to 30: the bike rolls into it
    // sideways, below the speed that crashes, again and again.
    int hits = 0;
    while (!player.IsWoosy() && hits < 30) {
        bike.chassis->SetPosition(Vector3(0.0f, bike.chassis->GetPosition().y, -1.5f));
        bike.chassis->SetLinearVelocity(Vector3(0.0f, 0.0f, 10.0f));
        bike.chassis->SetAngularVelocity(Vector3());
        Run(0.6f);
        ++hits;
    }
    EXPECT_TRUE(player.IsWoosy());
    EXPECT_EQ(player.GetStamina(), 0.0f);
    EXPECT_EQ(player.bikeCrashes, 0);
}
