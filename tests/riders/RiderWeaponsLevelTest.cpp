// Throws on the flat test level, frame by frame in the in-game order: the player's
// fire key throws the held grenades through the launcher from above the bike while its
// aim marker stands on the road ahead, and a computer rider's throw lands along the
// track.
#include "RiderLevel.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/ProjectileLauncher.h"
#include "tests/physics/TestController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr float kClipSeconds = ridertest::RiderLevel::kDuelClipSeconds;

struct Launcher : ProjectileLauncher {
    struct ThrowCall {
        int kind;
        Vector3 position;
        Vector3 bikePosition;
    };
    bool Throw(int kind, Character* thrower, const Vector3& position, const Quaternion&,
               const Vector3&) override {
        throws.push_back({kind, position, thrower->GetBike()->position});
        return true;
    }
    bool RenderTargetMarker(const Vector3& point, bool, bool humanColours, bool) override {
        markers.push_back(point);
        human = humanColours;
        return true;
    }
    std::vector<ThrowCall> throws;
    std::vector<Vector3> markers;
    bool human = false;
};

class ThrowsOnTheFlatLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        level.Reset();
        ProjectileLauncher::Install(&launcher);
        level.StartDuel();
        input.Set(kActionAccelerate, 0.6f);
        Run(2.0f);
    }
    void TearDown() override {
        level.EndDuel();
        ProjectileLauncher::Install(nullptr);
    }
    void Frame() { level.FrameWithInput(kDt); }
    void Run(float seconds) { level.RunWithInput(seconds, kDt); }
    static Character& Rider(int id) { return *ridertest::RiderLevel::Rider(id); }

    ridertest::RiderLevel level;
    testsupport::ScriptedInput& input = level.input;
    Launcher launcher;
};

} // namespace

TEST_F(ThrowsOnTheFlatLevel, ThePlayersFireKeyThrowsEachGrenadeFromAboveTheBike) {
    Character& player = Rider(0);
    ASSERT_TRUE(player.IsRiding());
    int grenade = WEAPON_GRENADE;
    MessageServer::Instance()->SendMessageTo(&player, messages::kPickedUpWeapon.Id(), &grenade);
    const int ammunition = GameSettings::Instance()->grenadeAmmunition;
    ASSERT_EQ(player.ammunition, ammunition);

    // The marker: on the road where a throw from here would land.
    player.RenderMarkers();
    ASSERT_EQ(launcher.markers.size(), 1u);
    EXPECT_TRUE(launcher.human);
    const Bike& bike = *player.GetBike();
    const Vector3 ahead = launcher.markers[0] - bike.position;
    const Vector3 forward = bike.rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    const Vector3 velocity = GameSettings::Instance()->grenadeVelocity;
    const float reach = velocity.x * Character::ThrowFlightTime(velocity);
    EXPECT_NEAR(ahead.Dot(forward), reach, 0.5f);
    EXPECT_LT(std::fabs(launcher.markers[0].y - level.At(0.0f, 0.5f).y), 0.3f) << "on the road";

    for (int shot = 0; shot < ammunition; ++shot) {
        input.Press(kActionFirePressed);
        Run(kClipSeconds + 0.2f);
    }
    ASSERT_EQ(launcher.throws.size(), size_t(ammunition));
    for (const Launcher::ThrowCall& call : launcher.throws) {
        EXPECT_EQ(call.kind, WEAPON_GRENADE);
        // 1.15 m above the bike and 0.6 m to its left, where the hand lets go.
        EXPECT_NEAR(call.position.y - call.bikePosition.y, 1.15f, 0.1f);
        EXPECT_NEAR((call.position - call.bikePosition).Length(), std::hypot(1.15f, 0.6f), 1e-3f);
    }
    EXPECT_EQ(player.GetWeaponKind(), WEAPON_NONE);
    // Empty-handed the fire key throws nothing more.
    input.Press(kActionFirePressed);
    Run(1.0f);
    EXPECT_EQ(launcher.throws.size(), size_t(ammunition));
}

TEST_F(ThrowsOnTheFlatLevel, AComputerRidersThrowLandsAlongTheTrack) {
    const Character& rider = Rider(1);
    const Bike& bike = *rider.GetBike();
    const Vector3 velocity = GameSettings::Instance()->petrolBombVelocity;
    const Vector3 landing = rider.GetThrowLandingPoint(velocity, 5.0f);
    const float expected = velocity.x * Character::ThrowFlightTime(velocity) + 5.0f;
    float along = level.path.FindDistance(landing, -1, false) - bike.trackPlace.lapFraction;
    along -= std::floor(along + 0.5f); // across the lap's end
    EXPECT_NEAR(along * level.Length(), expected, 1.0f);
    const Vector3 onPath =
        level.At(bike.trackPlace.lapFraction + expected / level.Length(), bike.trackPlace.lateral);
    EXPECT_LT((landing - onPath).Length(), 0.05f);
}
