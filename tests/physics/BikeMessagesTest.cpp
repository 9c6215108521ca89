// The bike on the flat test level: grid placement, lap counting from positions,
// respawns and the crash messages.
#include "FlatLevel.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts one human rider's bike on a loaded flat level, gives it a box body as its chassis and
// checks where calls and messages put it and what state they leave. A test sets the bike's state
// directly or sends a named message with a pointer to its parameter, then reads back the body, the
// track place, the crash state or the log. Track positions count laps: 2.25 is a quarter of the
// way round after two laps, and metres become lap fractions when divided by the level's length.
// Indicator colours, the shadow and the boost display are checked last.
class BikeOnLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        GameParameters::Instance()->game_mode = kGameModeGangWar;
        rider = level.AddRider(0, true);
        bike = rider->GetBike();
        // The box is longest along x, the axis that the respawn test takes as the bike's forward
        // direction.
        body.reset(PhysicsUtil::CreateBoxBody(Vector3(), Vector3(2.0f, 0.6f, 0.4f), 1.0f));
        bike->chassis = body.get();
    }
    void TearDown() override {
        // The fixture owns the body and the bike only points to it, so the pointer is cleared
        // before the body is freed. The bike is still null if the level failed to load in SetUp.
        if (bike)
            bike->chassis = nullptr;
        body.reset();
        // The parameters are a singleton that outlives the test, so a game mode left here would
        // carry over into the next one.
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    Vector3 At(float distance, float lateral) { return level.At(distance, lateral); }
    static float Flat(const Vector3& a, const Vector3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
    // Another rider's bike `behind` metres behind lap fraction 0.5 at a lateral.
    Bike* Behind(int id, float behind, float lateral, float speed) {
        Bike* other = level.AddRider(id, false)->GetBike();
        const float total = 0.5f - behind / level.Length();
        level.Place(*other, total, lateral);
        // The track place and speed are written by hand because no test runs an update on this
        // bike that would measure them.
        other->trackPlace.totalTrackPosition = total;
        other->trackPlace.lateral = lateral;
        other->speed = speed;
        return other;
    }

    biketest::FlatLevel level;
    Character* rider = nullptr;
    Bike* bike = nullptr;
    std::unique_ptr<RigidBody> body;
};

TEST_F(BikeOnLevel, LapsFromPositions) {
    struct Case {
        float first, second;
        int laps;
        float total;
        bool jump;
    } cases[] = {{0.95f, 0.02f, 1, 1.02f, false},   // forwards over the line
                 {0.02f, 0.95f, -1, -0.05f, false}, // backwards over the line
                 {0.3f, 0.6f, 0, 0.3f, true},       // a jump is ignored
                 {0.3f, 0.31f, 0, 0.31f, false},
                 {2.25f, 0.26f, 2, 2.26f, false}};
    // Each case sets the old position, moves the body to the new one and updates once. From 0.95
    // to 0.02 is a short step over the line, so the lap count rises to 1 and the total becomes
    // 1.02; from 0.3 to 0.6 is too far for one update, so the total stays 0.3.
    for (const Case& c : cases) {
        bike->SetTrackPosition(c.first);
        body->SetPosition(At(c.second, 0.25f));
        bike->UpdateTrackPosition();
        EXPECT_EQ(bike->trackPlace.lapCount, c.laps) << c.first << " -> " << c.second;
        EXPECT_NEAR(bike->trackPlace.totalTrackPosition, c.total, 2e-3f) << c.first << " -> " << c.second;
        EXPECT_NEAR(bike->trackPlace.trackWidth, 12.0f, 0.3f); // the edges meet the bends slightly aslant
        // The lateral is left unchecked after a jump, as that measurement is ignored.
        if (!c.jump) {
            EXPECT_NEAR(bike->trackPlace.lateral, 0.25f, 0.01f) << c.second;
        }
    }
    // Setting a position also sets the previous fraction, so the next update compares with 0.25
    // and not with a place from before.
    bike->SetTrackPosition(2.25f);
    EXPECT_EQ(bike->trackPlace.lapCount, 2);
    EXPECT_FLOAT_EQ(bike->trackPlace.lapFraction, 0.25f);
    EXPECT_FLOAT_EQ(bike->trackPlace.previousLapFraction, 0.25f);
}

TEST_F(BikeOnLevel, GridSlotsWithinOneCentimetre) {
    const float laterals[] = {0.26f, 0.7f, 0.3f, 0.74f, 0.3f, 0.7f, 0.3f, 0.7f, 0.3f, 0.7f};
    const float steps[] = {-2, -1, 0, -3, -4, -5, -6, -7, -8, -9};
    // One bike goes through all the slots in turn. The steps are 4 m each: slot 0 stands two
    // steps, or 8 m, behind the start position, slot 2 right on it and slot 9 36 m behind.
    for (int slot = 0; slot < kGridSlots; ++slot) {
        bike->slot = slot;
        float start = 0.5f;
        ASSERT_EQ(level.Send(*bike, "init bike", &start), 1);
        const Vector3 expected = At(0.5f + steps[slot] * 4.0f / level.Length(), laterals[slot]);
        EXPECT_LT(Flat(body->GetPosition(), expected), 0.01f) << slot;
        EXPECT_EQ(rider->lap, 0);
    }
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, GameSettings::Instance()->minBoost);
    // A first measurement at 0.5 keeps the grid value near the line.
    bike->slot = 0;
    float nearTheLine = 0.98f;
    level.Send(*bike, "init bike", &nearTheLine);
    const float grid = bike->trackPlace.totalTrackPosition;
    // Slot 0 is two steps of 4 m back, hence the 8 m.
    EXPECT_NEAR(grid, 0.98f - 8.0f / level.Length(), 1e-5f);
    body->SetPosition(At(0.5f, 0.5f));
    bike->InitTrackPosition();
    EXPECT_FLOAT_EQ(bike->trackPlace.totalTrackPosition, grid);

    GameParameters::Instance()->game_mode = kGameModeJackBike;
    bike->slot = 1;
    float start = 0.5f;
    level.Send(*bike, "init bike", &start);
    // In this mode slot 1 starts ahead of the given position by the rabbit's lead, where the gang
    // war grid above had it 4 m behind.
    const float lead = LevelSettings::Instance()->rabbitInitialLead / level.Length();
    EXPECT_LT(Flat(body->GetPosition(), At(0.5f + lead, 0.7f)), 0.01f);
}

TEST_F(BikeOnLevel, RespawnStepsBackFromANearBike) {
    Character* other = level.AddRider(1, false);
    // 3 m ahead of the spot: one 6 m step clears it; 3 m behind: two steps.
    struct Case {
        float otherAhead, back;
    } cases[] = {{3.0f, 6.0f}, {-3.0f, 12.0f}, {-9.0f, 0.0f}};
    for (const Case& c : cases) {
        // Every case asks for the same spot again, so steps from an earlier case don't add up.
        // With the other bike 3 m behind, the first step back leaves it 3 m ahead, still too near;
        // the second makes that 9 m.
        level.Place(*other->GetBike(), 0.5f + c.otherAhead / level.Length(), 0.5f);
        bike->ResetBikeToTrackSpacePosition(0.5f, 0.5f, true);
        EXPECT_NEAR((0.5f - bike->trackPlace.totalTrackPosition) * level.Length(), c.back, 0.01f)
            << c.otherAhead;
        EXPECT_GE(Flat(body->GetPosition(), other->GetBike()->position), 6.0f);
    }
    EXPECT_GT(BikerManager::Instance()->trafficClearRequests, 0);
}

TEST_F(BikeOnLevel, RespawnAvoidsAFastBikeBehind) {
    // 20 m behind at lateral 0.3, riding 120 km/h: the spot moves to 0.8.
    Behind(1, 20.0f, 0.3f, 120.0f);
    bike->ResetBikeToTrackSpacePosition(0.5f, 0.3f, true);
    // Only the lateral changes: the bike still comes back at 0.5 along the lap, not further back
    // as with a near bike.
    EXPECT_LT(Flat(body->GetPosition(), At(0.5f, 0.8f)), 0.01f);
}

TEST_F(BikeOnLevel, RespawnAmongCyclingLinesEndsAfterSixteenPasses) {
    // Five fast bikes 10-30 m behind send the line round in a cycle: after 16 passes
    // the warning, and the last spot is used.
    const float laterals[] = {0.05f, 0.15f, 0.45f, 0.65f, 0.95f};
    // Ids start at 1 because the fixture's own rider has id 0. The bikes stand 10, 15, 20, 25 and
    // 30 m behind.
    for (int i = 0; i < 5; ++i)
        Behind(i + 1, 10.0f + 5.0f * static_cast<float>(i), laterals[i], 150.0f);
    bike->ResetBikeToTrackSpacePosition(0.5f, 0.5f, true);
    EXPECT_NE(
        testsupport::ReadLog().find("Bike::ResetBikeToTrackSpacePosition: no free spot after 16 passes"),
        std::string::npos);
    // Running out of passes doesn't cancel the respawn: the bike keeps its place along the lap and
    // is still flagged as reset.
    EXPECT_NEAR(bike->trackPlace.totalTrackPosition, 0.5f, 1e-5f);
    EXPECT_TRUE(bike->life.resetFlag);
}

TEST_F(BikeOnLevel, RespawnWithoutGround) {
    // With the collision gone no ray can find the road, which forces the fallback.
    Track::Instance()->DestroyCollision();
    bike->ResetBikeToTrackSpacePosition(0.25f, 0.5f, false);
    EXPECT_NE(testsupport::ReadLog().find(
                  "Bike::ResetBikeToTrackSpacePosition: Could not find a valid starting point!!!"),
              std::string::npos);
    // No wheel ray hits either: the height is kept.
    EXPECT_LT(Flat(body->GetPosition(), At(0.25f, 0.5f)), 0.01f);
    EXPECT_NEAR(body->GetPosition().y, At(0.25f, 0.5f).y, 1e-4f);
    EXPECT_TRUE(bike->life.resetFlag);
}

TEST_F(BikeOnLevel, RespawnFacesAlongTheTrack) {
    bike->ResetBikeToTrackSpacePosition(0.1f, 0.5f, false);
    Vector3 direction;
    const Vector3 road = level.At(0.1f, 0.5f, &direction);
    // The body's local +x is its forward axis; a dot product near 1 with the road's direction
    // means the two are aligned.
    const Vector3 forward = body->GetRotation().Rotate(Vector3(1, 0, 0));
    EXPECT_GT(forward.Dot(direction), 0.999f);
    // On the ground: the first wheel height that hits, 0.5 + 1/15 above it.
    EXPECT_NEAR(body->GetPosition().y - road.y, 0.5f + 1.0f / 15.0f, 1e-3f);
}

TEST_F(BikeOnLevel, ResetLaunchesFromTheCrashSpeed) {
    struct Case {
        float crashSpeed, launch;
    } cases[] = {{120.0f, 79.2f}, {200.0f, 100.0f}};
    for (const Case& c : cases) {
        bike->SetTrackPosition(0.4f);
        bike->trackPlace.lastSafeTrackPosition = 0.4f;
        bike->crash.speedAtCrash = c.crashSpeed;
        ASSERT_EQ(level.Send(*bike, "reset", nullptr), 1);
        // Velocity is in metres per second and the cases are in km/h, so the length is divided by
        // 0.2777778. A crash at 120 gives 79.2, a share of 0.66; the same share of 200 would be
        // 132, but the launch stops at 100.
        EXPECT_NEAR(body->GetLinearVelocity().Length() / 0.2777778f, c.launch, 0.01f);
        EXPECT_EQ(bike->driverInput.leanOver, 1e9f);
    }
}

TEST_F(BikeOnLevel, JackVictimIgnoresResetAndCrashes) {
    Character* jacker = level.AddRider(1, false);
    // The jacking state and the target bike together make the fixture's rider a victim, which the
    // assertion confirms before the messages are tried.
    jacker->state = CHAR_STATE_JACKING;
    jacker->jackTargetBike = bike;
    ASSERT_TRUE(rider->IsJackVictim());
    bike->SetTrackPosition(0.4f);
    const Vector3 before = body->GetPosition();
    EXPECT_EQ(level.Send(*bike, "reset", nullptr), 0);
    int variant = 2;
    EXPECT_EQ(level.Send(*bike, "activate crashing bike", &variant), 0);
    // Both messages returned 0, and a refused message must leave the body and the crash state
    // untouched.
    EXPECT_EQ(body->GetPosition(), before);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
}

TEST_F(BikeOnLevel, CrashMessagesSetTheState) {
    bike->speed = 80.0f;
    int variant = 2;
    level.Send(*bike, "activate crashing bike", &variant);
    EXPECT_EQ(bike->crash.crashState, kCrashRequested);
    EXPECT_EQ(bike->crash.crashVariant, 2);
    EXPECT_EQ(bike->crash.speedAtCrash, 80.0f);
    // A crash message without a variant is accepted and falls back to variant 0, unlike the
    // position message below. The invisible crash is stored as variant -1.
    level.Send(*bike, "activate crashing bike", nullptr);
    EXPECT_EQ(bike->crash.crashVariant, 0);
    level.Send(*bike, "activate invisible crash", nullptr);
    EXPECT_EQ(bike->crash.crashVariant, -1);
    level.Send(*bike, "deactivate crashing bike", nullptr);
    EXPECT_EQ(bike->crash.crashState, kCrashEndRequested);
    // Ending a crash is only a request at first; the race start puts the bike straight back to
    // riding.
    level.Send(*bike, "race start", nullptr);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    // A position message without its position is refused with an error.
    EXPECT_EQ(level.Send(*bike, "init bike", nullptr), 0);
    EXPECT_NE(testsupport::ReadLog().find("Bike::OnMessage: a track position message without a position"),
              std::string::npos);
}

} // namespace

#include "core/Color.h"
#include "core/GameModes.h"
#include "render/Hud.h"
#include "render/ProjectedShadow.h"

namespace {

TEST(BikeDrawingTest, IndicatorAlphaAndStaminaColours) {
    struct Case {
        float distance;
        bool human;
        float hitFade, alpha;
    } cases[] = {{0.0f, false, 0.0f, 1.0f},
                 {25.0f, false, 0.0f, 0.5f},
                 {60.0f, false, 0.0f, 0.0f},
                 {60.0f, true, 0.0f, 1.0f},
                 {10.0f, true, 3.0f, 0.25f}};
    // The range is 50 m and the hit fade lasts 4 s. A computer rider 25 m away gets 1 - 25 / 50 =
    // 0.5 and one beyond the range 0. A human's alpha ignores distance and falls with the time
    // since the hit: 1 - 3 / 4 = 0.25.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Bike::IndicatorAlpha(c.distance, 50.0f, c.human, c.hitFade, 4.0f), c.alpha)
            << c.distance;
    EXPECT_EQ(Bike::StaminaColour(0.2f).g, 0.0f);
    // At half stamina red and green are both full, which makes yellow; below it green drops out,
    // above it red does.
    EXPECT_EQ(Bike::StaminaColour(0.5f).g, 1.0f);
    EXPECT_EQ(Bike::StaminaColour(0.5f).r, 1.0f);
    EXPECT_EQ(Bike::StaminaColour(0.9f).r, 0.0f);
}

TEST_F(BikeOnLevel, ShadowAfterTheFirstUpdatesAndWithinRange) {
    bike->effects.shadowUpdateCountdown = 5;
    bike->RenderShadow(bike->position);
    EXPECT_EQ(bike->projectedShadow->renders, 0);
    bike->effects.shadowUpdateCountdown = 0;
    bike->RenderShadow(bike->position + Vector3(0, 0, 44.0f));
    EXPECT_EQ(bike->projectedShadow->renders, 1);
    // The count must stay at 1 through both calls below: 46 m is out of range, and the hide flag
    // stops the shadow even at no distance.
    bike->RenderShadow(bike->position + Vector3(0, 0, 46.0f));
    bike->effects.grenadeShadowHide = true;
    bike->RenderShadow(bike->position);
    EXPECT_EQ(bike->projectedShadow->renders, 1);
}

TEST_F(BikeOnLevel, AddBoostShowsOnThePlayersHud) {
    bike->AddBoost(0.5f);
    EXPECT_FLOAT_EQ(Hud::Instance()->players[0].nitroAmount, 0.5f);
    // With false as the second argument the boost doesn't reach the display, which stays at 0.5
    // and not 0.75.
    bike->AddBoost(0.25f, false);
    EXPECT_FLOAT_EQ(Hud::Instance()->players[0].nitroAmount, 0.5f);
}

} // namespace
