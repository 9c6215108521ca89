// Aimed throws and the throw target marker's pieces: which rider a thrower scores
// best, where an aimed grenade lands, the marker's band colours and its ring's corners;
// and the bursts' flashes and fire limits the aim brings to riders.
#include "ThrowLevel.h"

#include "elements/Explosion.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"

#include <cmath>

namespace {

using throwtest::kDt;

// [SECTION] scoring a target

TEST(ThrowAim, ARiderScoresByItsHeadingAndDistanceInTheThrowersCone) {
    *GameSettings::Instance() = GameSettings();
    const float range = GameSettings::Instance()->bolaTargetSeekRange;      // 100
    const float preference = GameSettings::Instance()->bolaHumanPreference; // 2
    const Vector3 from(5.0f, 1.0f, -3.0f);
    // The thrower faces +z: its bike's x axis turned a quarter left about y.
    const Quaternion facing = Quaternion::FromAxisAngle(-1.5707964f, Vector3(0, 1, 0));
    const float d = std::sqrt(125.0f);
    const float side = std::asin(5.0f / d) * 57.29578f; // 26.6 degrees off the heading
    struct Case {
        const char* what;
        Vector3 local; // (ahead, up, right) of the thrower
        bool computer;
        float score;
    } cases[] = {
        {"straight ahead", {10, 0, 0}, false, 45.0f * 50.0f + range - 10.0f},
        {"ahead, right", {10, 0, 5}, false, (45.0f - side) * 50.0f + range - d},
        {"ahead, left", {10, 0, -5}, false, (45.0f - side) * 50.0f + range - d},
        {"behind, right", {-10, 0, 5}, false, 0.0f},
        {"behind, left", {-10, 0, -5}, false, 0.0f},
        {"a computer rider ahead", {10, 0, 0}, true, (45.0f * 50.0f + range - 10.0f) * preference},
        // Below 3.5 m the cone widens: 94.3 degrees either side at 2 m, 45 beyond 3.5 m.
        {"beside at 2 m", {0, 0, 2}, false, ((1.5f / 3.5f) * 115.0f + 45.0f - 90.0f) * 50.0f + range - 2.0f},
        {"beside at 4 m", {0, 0, 4}, false, 0.0f},
        {"behind at 1 m", {-1, 0, 0}, false, 0.0f},
        {"beyond the range", {range + 1.0f, 0, 0}, false, 0.0f},
        {"in the thrower's place", {0, 0, 0}, true, 0.0f},
        {"5 mm away", {0.005f, 0, 0}, true, 0.0f},
    };
    for (const Case& c : cases) {
        const Vector3 at = from + facing.Rotate(c.local);
        const float score = ProjectileElement::ScoreTarget(from, facing, at, c.computer);
        EXPECT_TRUE(std::isfinite(score)) << c.what;
        EXPECT_NEAR(score, c.score, 0.05f) << c.what;
    }
}

class AimedThrows : public throwtest::ThrowLevel {
protected:
    Explosion* FindExplosion() const {
        for (RenderObject* object : world.GetOpaqueObjects())
            if (auto* explosion = dynamic_cast<Explosion*>(object))
                return explosion;
        return nullptr;
    }
};

TEST_F(AimedThrows, WithNoRiderInTheConeTheThrowGoesStraightAheadAtTheSettingsSpeed) {
    Character* thrower = StandingRider(0, true, 0.0f);
    StandingRider(1, false, -20.0f); // behind
    ProjectileElement* grenade = ThrowFrom(thrower, WEAPON_GRENADE);
    const Vector3 setting = GameSettings::Instance()->grenadeVelocity;
    Vector3 velocity;
    EXPECT_FALSE(grenade->AimAtBestTarget(30.0f, velocity));
    Vector3 ahead = setting;
    ahead.Normalize();
    const Vector3 expected = thrower->GetBike()->rotation.Rotate(ahead * 30.0f);
    EXPECT_NEAR((velocity - expected).Length(), 0.0f, 1e-4f);
}

TEST_F(AimedThrows, WithTheSwitchOnAGrenadeLandsAtTheBestScoredRider) {
    GameSettings::Instance()->targettedGrenade = true;
    Character* thrower = StandingRider(0, true, 0.0f);
    // Aimed from the bike's place, the grenade leaves the hand 1.15 m higher and lands a
    // little beyond: less so on a longer, steeper throw.
    Character* best = StandingRider(1, false, 35.0f, 2.0f);
    StandingRider(2, false, 45.0f, -20.0f); // farther and further off the heading
    ThrowFrom(thrower, WEAPON_GRENADE);
    RunUntil([&] { return FindExplosion() != nullptr; }, 4.0f);
    ASSERT_NE(FindExplosion(), nullptr);
    const Vector3 burst = *FindExplosion()->GetPosition();
    const Vector3 target = best->GetBike()->position;
    EXPECT_LT(std::hypot(burst.x - target.x, burst.z - target.z), 3.0f);
}

// [SECTION] the marker's pieces

TEST(ThrowMarker, TheBandsCycleWhileAimingAndBlinkWhileFlyingInTheirColourSet) {
    GameSettings* settings = GameSettings::Instance();
    *settings = GameSettings();
    // Each colour of its own, told apart by its red.
    settings->arrowHumanAimOn = Color::FromRGBA(0.1f, 0, 0, 1);
    settings->arrowHumanAimOff = Color::FromRGBA(0.2f, 0, 0, 1);
    settings->arrowHumanFlyOn = Color::FromRGBA(0.3f, 0, 0, 1);
    settings->arrowHumanFlyOff = Color::FromRGBA(0.4f, 0, 0, 1);
    settings->arrowAiAimOn = Color::FromRGBA(0.5f, 0, 0, 1);
    settings->arrowAiAimOff = Color::FromRGBA(0.6f, 0, 0, 1);
    settings->arrowAiFlyOn = Color::FromRGBA(0.7f, 0, 0, 1);
    settings->arrowAiFlyOff = Color::FromRGBA(0.8f, 0, 0, 1);
    struct Case {
        float seconds;
        bool flying, human, reverse;
        float bands[3];
    } cases[] = {
        {0.01f, false, true, false, {0.2f, 0.1f, 0.1f}}, // the first band off
        {0.21f, false, true, false, {0.1f, 0.2f, 0.1f}}, // a fifth later the second
        {0.41f, false, true, false, {0.1f, 0.1f, 0.2f}},
        {0.61f, false, true, false, {0.2f, 0.1f, 0.1f}}, // round again
        {0.01f, false, true, true, {0.1f, 0.1f, 0.2f}},  // reversed: the last first
        {0.21f, false, true, true, {0.1f, 0.2f, 0.1f}},
        {0.41f, false, true, true, {0.2f, 0.1f, 0.1f}},
        {0.01f, false, false, false, {0.6f, 0.5f, 0.5f}}, // the computer set
        {0.05f, true, true, false, {0.3f, 0.3f, 0.3f}},   // flying: all on
        {0.15f, true, true, false, {0.4f, 0.4f, 0.4f}},   // then all off
        {0.25f, true, false, true, {0.7f, 0.7f, 0.7f}},
        {0.35f, true, false, false, {0.8f, 0.8f, 0.8f}},
    };
    for (const Case& c : cases) {
        const auto colours = ProjectileElement::MarkerBandColours(c.seconds, c.flying, c.human, c.reverse, false);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(colours[size_t(k)].r, c.bands[k])
                << c.seconds << (c.flying ? " flying" : " aiming") << (c.human ? " human" : " computer")
                << (c.reverse ? " reversed" : "") << ", band " << k;
    }
    // The second player's tint: red shows blue, green red, blue green.
    settings->arrowHumanAimOn = Color::FromRGBA(1, 0, 0, 1);
    settings->arrowHumanAimOff = Color::FromRGBA(0, 1, 0, 0.5f);
    const auto tinted = ProjectileElement::MarkerBandColours(0.01f, false, true, false, true);
    EXPECT_EQ(tinted[1].r + tinted[1].g, 0.0f);
    EXPECT_EQ(tinted[1].b, 1.0f);
    EXPECT_EQ(tinted[0].r, 1.0f);
    EXPECT_EQ(tinted[0].a, 0.5f);
    *settings = GameSettings();
}

TEST(ThrowMarker, TheRingLiesOnTheSurfaceAsASquareOfSideFourForEveryNormal) {
    const Vector3 ground(3.0f, 2.0f, -7.0f);
    const float s = std::sqrt(0.5f);
    const Vector3 normals[] = {{0, 1, 0}, {0.6f, 0.8f, 0.0f}, {0.0f, s, s}, {1, 0, 0}, {-1, 0, 0}};
    for (const Vector3& n : normals) {
        SCOPED_TRACE(testing::Message() << "normal " << n.x << ", " << n.y << ", " << n.z);
        const auto corners = ProjectileElement::CircleCorners(ground, n);
        for (const Vector3& c : corners) {
            ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
            EXPECT_NEAR((c - ground).Dot(n), 0.0f, 1e-5f) << "on the surface";
            EXPECT_NEAR((c - ground).Length(), 2.0f * std::sqrt(2.0f), 1e-5f);
        }
        // Drawn as 0-1-3-2 round the square: sides of 4, diagonals of 4 root 2.
        EXPECT_NEAR((corners[0] - corners[1]).Length(), 4.0f, 1e-5f);
        EXPECT_NEAR((corners[1] - corners[3]).Length(), 4.0f, 1e-5f);
        EXPECT_NEAR((corners[0] - corners[3]).Length(), 4.0f * std::sqrt(2.0f), 1e-5f);
    }
    // On flat ground the square's sides run along x and z.
    const auto flat = ProjectileElement::CircleCorners(ground, Vector3(0, 1, 0));
    EXPECT_NEAR(std::fabs(flat[0].x - flat[1].x), 4.0f, 1e-5f);
    EXPECT_NEAR(flat[0].z, flat[1].z, 1e-5f);
}

TEST_F(AimedThrows, WithNoRoadWithinFiveMetresTheMarkerIsNotDrawn) {
    const Vector3 road = level.At(0.1f, 0.5f);
    EXPECT_FALSE(ProjectileElement::RenderTargetMarker(road + Vector3(0, 6.0f, 0), false, true, false));
    EXPECT_FALSE(ProjectileElement::RenderTargetMarker(road - Vector3(0, 6.0f, 0), true, false, false));
}

// [SECTION] what the bursts do

TEST_F(AimedThrows, EachPlayersFlashTakesItsOwnDistanceToTheBurst) {
    GameParameters::Instance()->player_count = 2;
    Character* first = StandingRider(0, true, 0.0f);
    Character* second = StandingRider(1, true, 60.0f);
    // A burst 10 m from the second player and 60.8 m from the first.
    const Vector3 burst = second->GetBike()->position + Vector3(0, 0, 10.0f);
    struct Case {
        Character* thrower;
        int slot;
        float grenadeAlpha; // min(30 / d, 1) x 0.9
        float bombAlpha;    // min(d / 30, 1) x 0.9
    } cases[] = {
        {second, 1, 0.9f, 10.0f / 30.0f * 0.9f},
        {first, 0, 30.0f / std::hypot(60.0f, 10.0f) * 0.9f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        const float d = throw_effects::FlashedRiderDistance(c.thrower, burst);
        ScreenFlash::Instance()->Reset();
        throw_effects::FlashThrower(c.thrower, std::min(30.0f / d, 1.0f), burst);
        EXPECT_NEAR(ScreenFlash::Instance()->GetSlot(c.slot).color.a, c.grenadeAlpha, 1e-3f);
        ScreenFlash::Instance()->Reset();
        throw_effects::FlashThrower(c.thrower, std::min(d / 30.0f, 1.0f), burst);
        EXPECT_NEAR(ScreenFlash::Instance()->GetSlot(c.slot).color.a, c.bombAlpha, 1e-3f);
    }
}

TEST_F(AimedThrows, ALimitLoweredSinceTheLastFirePutsOutTheOldestDownToIt) {
    GameSettings::Instance()->maxMolotovRoadFires = 5.0f;
    for (int n = 0; n < 5; ++n)
        world.AddRenderObject(new RoadFireExplosion(level.At(0.1f + 0.02f * float(n), 0.5f), Quaternion(), 1),
                              false);
    ASSERT_EQ(RoadFireExplosion::GetFires().size(), 5u);
    GameSettings::Instance()->maxMolotovRoadFires = 2.0f;
    auto* newest = new RoadFireExplosion(level.At(0.3f, 0.5f), Quaternion(), 1);
    world.AddRenderObject(newest, false);
    EXPECT_EQ(RoadFireExplosion::GetFires().size(), 2u);
    EXPECT_EQ(RoadFireExplosion::GetFires().front(), newest);
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 2);
    EXPECT_EQ(ObjectsInWorld(world), 2);
}

} // namespace
