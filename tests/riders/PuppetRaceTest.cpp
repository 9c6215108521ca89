// Puppets on the built rider content in a race on the flat test level, frame by frame
// in the in-game order: the grid's pose gives way at the start, a computer rider leans
// into the bends, a bike rolling backwards gets the rider's push, and the weapon hand's
// bone follows a punch.
#include "game/GameParameters.h"
#include "ingame/BrisanRaceContext.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/RigidBody.h"
#include "render/AnimatedClump.h"
#include "render/ClumpLOD.h"
#include "render/ParticleEmitter.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "tests/render/NullGraphics.h"
#include "tests/riders/RiderAnimsTable.h"
#include "tests/riders/RiderLevel.h"
#include "tests/riders/RiderModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// At 50 frames a second a frame lasts 0.02 s, so the frame counts below read as times: 50 frames
// are 1 s and 150 are 3 s.
constexpr float kDt = 1.0f / 50.0f;
constexpr int kComputerRider = 0;

class PuppetRace : public NullGraphics {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        StartGraphics(160, 120);
        ridertest::AddRiderModels();
        ridertest::ReadShippedAnims();
        level.Reset();
        GameParameters::Instance()->player_count = 1;
        for (int id = 0; id < 2; ++id)
            level.AddComputerRider(id, 0, id);
        level.PlaceOnGrid();
    }
    void TearDown() override {
        // The level lets go of its riders while the models and animations they were set up with
        // still exist.
        level.Clear();
        ridertest::RemoveRiderModels();
        ridertest::ClearAnims();
        NullGraphics::TearDown();
    }
    void Frame() { level.FrameWithPlanners(kDt); }
    static Character* Rider(int id) { return ridertest::RiderLevel::Rider(id); }
    static CharacterPuppet* PuppetOf(int id) { return Rider(id)->GetPuppet(); }
    // Looks up the active level at each call, so the result holds for the level shown at that
    // moment. The cast gives null if that level is a clump of another class.
    static AnimatedMirrorableClump* Shown(int id) {
        ClumpLOD* model = PuppetOf(id)->GetModel();
        return dynamic_cast<AnimatedMirrorableClump*>(model->GetLevel(model->GetActiveLevel()));
    }
    // Ends any action on both riders before the race starts, so that a looping grid pose cannot
    // carry on into the riding.
    void Start() {
        for (int id = 0; id < 2; ++id)
            context.StopAction(id);
        ridertest::RiderLevel::StartRace();
    }

    ridertest::RiderLevel level;
    BrisanRaceContext context;
};

TEST_F(PuppetRace, TheGridPoseGivesWayAtTheStartAndAComputerRiderLeansIntoTheBends) {
    ASSERT_TRUE(CharacterPuppet::IsModelLoaded());
    for (int id = 0; id < 2; ++id)
        context.PlayAction(id, ANM_BEGIN_RACE, true, 0.5f);
    // One second on the grid: the looping pose must still be the current animation after it.
    for (int frame = 0; frame < 50; ++frame)
        Frame();
    EXPECT_EQ(PuppetOf(kComputerRider)->GetCurrentAnimation(), ANM_BEGIN_RACE);
    EXPECT_TRUE(PuppetOf(kComputerRider)->IsActionLooping());

    Start();
    Frame();
    EXPECT_NE(PuppetOf(kComputerRider)->GetCurrentAnimation(), ANM_BEGIN_RACE);
    // Counts from 1 because one frame has already run since the start: int(0.2 / 0.02) is 10, so
    // nine more frames make up the 0.2 s the fade may take.
    for (int frame = 1; frame < int(0.2f / kDt); ++frame)
        Frame();
    EXPECT_FALSE(Shown(kComputerRider)->IsCrossFading()) << "the fade from the grid pose took over 0.2 s";

    // Once it rides, the rider rides in slot 0 on the straights and leans in the bends.
    int ridingFrames = 0, leaningFrames = 0, leaningInBends = 0, bendFrames = 0;
    for (int frame = 0; frame < int(40.0f / kDt); ++frame) {
        Frame();
        const int shown = PuppetOf(kComputerRider)->GetCurrentAnimation();
        const Bike& bike = *Rider(kComputerRider)->GetBike();
        ridingFrames += shown == ANM_RIDE_NORMAL;
        const bool leaning = shown == ANM_LEAN_LEFT || shown == ANM_LEAN_RIGHT;
        leaningFrames += leaning;
        // In the oval's bends the computer steers by 0.05 to 0.09.
        if (bike.GetSpeed() > 30.0f && std::fabs(bike.driverInput.steering) > 0.03f) {
            // Steering counts in either direction, and the limit of 0.03 lies below the 0.05 of
            // the gentlest bend, so slight corrections on a straight stay out of the count.
            ++bendFrames;
            leaningInBends += leaning;
        }
    }
    EXPECT_GT(ridingFrames, 50);
    EXPECT_GT(leaningFrames, 50);
    EXPECT_GT(bendFrames, 50);
    // Whole-number arithmetic, multiplied before dividing: 200 bend frames need at least 181
    // leaning ones. The tenth left over allows for frames in which the lean has not yet begun or
    // has just ended.
    EXPECT_GT(leaningInBends, bendFrames * 9 / 10);
}

TEST_F(PuppetRace, ABikeRollingBackwardsGetsThePushAndAStandingOneIsStopped) {
    // Held on the grid the rider stops (the ride-to-stop pose plays out first).
    CharacterPuppet* puppet = PuppetOf(kComputerRider);
    // The first frame runs unconditionally, as the stopping action need not be active before it.
    // The cap of 150 frames makes a pose that never ends fail the assertion below instead of
    // hanging the test.
    for (int frame = 0; frame < 150 && (frame == 0 || puppet->IsActionActive()); ++frame)
        Frame();
    ASSERT_FALSE(puppet->IsActionActive());
    EXPECT_EQ(puppet->GetCurrentAnimation(), ANM_RIDE_TO_STOP);
    Frame();
    BikeController* controller = Rider(kComputerRider)->GetController();
    EXPECT_TRUE(controller->stopped);
    EXPECT_FLOAT_EQ(controller->extraAccelerator, 0.0f);
    Bike& bike = *Rider(kComputerRider)->GetBike();
    // Set along the bike's own forward direction, so the signed speed comes out negative whichever
    // way the grid faces.
    bike.chassis->SetLinearVelocity(bike.vehicleReadings.forward * -3.0f); // 10.8 km/h
    Frame();
    // Confirms that the bike is still rolling backwards after the frame, without which the push
    // checked next would prove nothing.
    ASSERT_LT(bike.GetSignedSpeed(), -3.0f);
    EXPECT_FLOAT_EQ(controller->extraAccelerator, 0.25f);
    EXPECT_FALSE(controller->stopped);
}

TEST_F(PuppetRace, TheWeaponHandsBoneFollowsThePunchingHand) {
    Start();
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    CharacterPuppet* puppet = PuppetOf(kComputerRider);
    // Taking off the rider's position removes the distance the bike covers between frames, though
    // not its turning.
    auto fromRider = [&](int bone) { return puppet->GetBoneMatrix(bone).pos - *puppet->GetPosition(); };
    const Vector3 handBefore = fromRider(CharacterPuppet::kWeaponHandBone);
    const Vector3 otherBefore = fromRider(32);
    puppet->PlayAction(ANM_PUNCH_LEFT);
    float handTravel = 0.0f, otherTravel = 0.0f;
    for (int frame = 0; frame < 15; ++frame) {
        Frame();
        // Keeps the farthest reach over the 15 frames, since the hand may already be on its way
        // back by the last one.
        handTravel =
            std::max(handTravel, (fromRider(CharacterPuppet::kWeaponHandBone) - handBefore).Length());
        otherTravel = std::max(otherTravel, (fromRider(32) - otherBefore).Length());
    }
    EXPECT_GT(handTravel, 0.2f);
    // Measured against another bone so that a movement of the whole body does not pass: a hand
    // travel of 0.3 needs the other bone to stay under 0.15.
    EXPECT_GT(handTravel, 2.0f * otherTravel);
}

TEST_F(PuppetRace, AHeadHitBurstComesAtTheHeadBone) {
    Start();
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    RecordingEmitter head(20.0f);
    Character::SetHitParticles(Character::kWeaponHitParticles, &head);
    Character* rider = Rider(kComputerRider);
    ASSERT_GT(rider->GetPuppet()->GetBoneCount(), CharacterPuppet::kHeadBone);
    rider->EmitHeadHitParticles();
    // The emitter is a local but is registered on the class, so it is taken off before the
    // assertion below can leave the test.
    Character::ClearHitParticles();
    // Read with no frame run since the burst, so the bone is in the same pose as when the
    // particles were emitted.
    const Vector3 bone = rider->GetPuppet()->GetBoneMatrix(CharacterPuppet::kHeadBone).pos;
    ASSERT_EQ(head.particles.size(), 20u);
    EXPECT_FLOAT_EQ(head.particles[0].position.x, bone.x);
    EXPECT_FLOAT_EQ(head.particles[0].position.y, bone.y);
    EXPECT_FLOAT_EQ(head.particles[19].position.z, bone.z);
    EXPECT_GT(bone.y, rider->GetBike()->position.y + 0.5f) << "the head rides above the bike";
}

} // namespace
