// The speed-stretched chase camera, the track-side camera and the showroom path camera
// over fake riders and a fake straight track; the registry and the settings blocks of
// every camera control.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/RenderObject.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "render/Billboard.h"
#include "render/CarTargetCameraControl.h"
#include "render/DriverCameraControl.h"
#include "render/DriverCameraControl2.h"
#include "render/SplineCameraControl.h"
#include "tests/render/FakeChaseSubjects.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace gfx = kit::gfx;

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kDeg = kDegToRad;

using ::ExpectNear;
void ExpectNear(const gfx::V3& a, const gfx::V3& b, float tolerance = 1e-4f) {
    ExpectNear(Vector3(a.x, a.y, a.z), Vector3(b.x, b.y, b.z), tolerance);
}

// Guards the cases where the look direction is vertical or has no length, in which a normalisation
// could yield NaN.
bool Finite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The angle between two rotations.
float AngleBetween(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the cap at 1 absorbs rounding. For
    // a quarter turn the dot product is 0.7071, whose arc cosine of 45 degrees doubles to 90.
    return 2.0f * SafeAcos(std::min(1.0f, std::fabs(a.Dot(b))));
}

// A frame of the test's own, read back as the camera's place and look.
class TestFrame {
public:
    // The frame lives exactly as long as this object. As a fixture member it is created before
    // SetUp and destroyed after TearDown, and each test gets a new one.
    TestFrame() : handle(gfx::FrameCreate()) {}
    ~TestFrame() { gfx::FrameDestroy(handle); }
    RwFrameWrapper Wrapper() { return RwFrameWrapper(handle); }
    const gfx::Matrix& Matrix() { return *gfx::FrameGetMatrix(handle); }
    Vector3 Position() { return Vector3(Matrix().pos.x, Matrix().pos.y, Matrix().pos.z); }
    gfx::Frame* handle;
};

// [SECTION] DriverCameraControl

class DriverCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rider faces so that the camera's base rotation is the identity.
        ChaseSubject rider;
        // The camera's yaw is the rider's plus a quarter turn, so the tests write a rider yaw of
        // -kHalfPi + a where they expect a camera yaw of a.
        rider.riderRotation = Quaternion::FromAxisAngle(-kHalfPi, kUp);
        world.subjects[0] = rider;
        // The orbit is static and shared by all cameras of this class, so without this reset a
        // test would start from the orbit the last one left.
        DriverCameraControl::orbitStarted = false;
        DriverCameraControl::orbitYaw = 0.0f;
        DriverCameraControl::orbitDistance = 0.0f;
    }
    ChaseSubject& Rider() { return world.subjects[0]; }
    // The camera's distance from the point it looks at.
    static float Reach(DriverCameraControl& camera) {
        return (*camera.GetPosition() - camera.targetPoint).Length();
    }
    FakeSubjects world;
};

TEST_F(DriverCameraTest, DistanceGrowsWithSpeedUpToItsMaximum) {
    struct Case {
        float kmh, maxDistanceSpeed, distance;
    };
    // The distance runs linearly from 3 m at rest to 8 m at maxDistanceSpeed: 75 of 150 km/h gives
    // 3 + 5 * 0.5 = 5.5. A maximum speed of zero or less has no ramp to divide by and must give 8
    // at once.
    const Case cases[] = {
        {0.0f, 150.0f, 3.0f},   {75.0f, 150.0f, 5.5f}, {150.0f, 150.0f, 8.0f},
        {300.0f, 150.0f, 8.0f}, {50.0f, 0.0f, 8.0f},   {50.0f, -10.0f, 8.0f}, // no ramp: the farthest
    };
    for (const Case& c : cases) {
        Rider().speed = c.kmh;
        DriverCameraControl camera;
        camera.maxDistanceSpeed = c.maxDistanceSpeed;
        // Without smoothing the distance is already at its goal after Activate, so no updates are
        // needed.
        camera.distanceSmoothing = 0.0f;
        camera.Activate();
        ASSERT_TRUE(std::isfinite(camera.distance)) << c.kmh << " " << c.maxDistanceSpeed;
        EXPECT_NEAR(camera.distance, c.distance, 1e-4f) << c.kmh << " " << c.maxDistanceSpeed;
        EXPECT_NEAR(Reach(camera), c.distance, 1e-4f);
    }
    // With its smoothing, at rest it stays at the minimum; at speed it closes a tenth of
    // the gap to the goal per update.
    Rider().speed = 0.0f;
    DriverCameraControl camera;
    camera.Activate();
    camera.Update(1.0f / 60.0f);
    EXPECT_NEAR(camera.distance, 3.0f, 1e-5f);
    // The look-at point is 1 m above the rider at the origin. The camera sits from there along the
    // driver offset (0, 0.5, -4), whose length is sqrt(16.25), rescaled to the distance of 3.
    ExpectNear(*camera.GetPosition(),
               Vector3(0.0f, 1.0f, 0.0f) + Vector3(0.0f, 0.5f, -4.0f) * (3.0f / std::sqrt(16.25f)));
    Rider().speed = 150.0f;
    camera.Update(1.0f / 60.0f);
    // 3 + (8 - 3) * 0.1 = 3.5.
    EXPECT_NEAR(camera.distance, 3.5f, 1e-5f);
}

TEST_F(DriverCameraTest, FirstUpdateAndRespawnFrameSnapLaterTurnsAreSmoothed) {
    Rider().riderRotation = Quaternion::FromAxisAngle(-kHalfPi + 1.0f, kUp);
    Rider().riderPosition = Vector3(5.0f, 0.0f, 7.0f);
    DriverCameraControl camera;
    // No Activate came before, so it is this first update that has to snap to the rider's yaw
    // instead of turning towards it from zero.
    camera.Update(1.0f / 60.0f);
    EXPECT_NEAR(camera.smoothedYaw, 1.0f, 1e-4f);
    ExpectNear(camera.targetPoint, Vector3(5.0f, 1.0f, 7.0f));

    Rider().riderRotation = Quaternion::FromAxisAngle(-kHalfPi + 1.5f, kUp);
    Rider().speed = 150.0f;
    camera.Update(1.0f / 60.0f);
    EXPECT_NEAR(camera.smoothedYaw, 1.05f, 1e-4f); // a tenth of the way
    EXPECT_GT(camera.distance, 3.0f);

    // The respawn flag makes the next update start afresh: the yaw jumps to -0.5 and the distance
    // restarts from 3, giving 3.5. Carrying on from the 3.5 of the update before would give 3.95.
    Rider().justRespawned = true;
    Rider().riderRotation = Quaternion::FromAxisAngle(-kHalfPi - 0.5f, kUp);
    camera.Update(1.0f / 60.0f);
    EXPECT_NEAR(AngleDifference(camera.smoothedYaw, -0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(camera.distance, 3.0f * 0.9f + 8.0f * 0.1f, 1e-4f); // from the minimum again

    // Activate snaps too; a rider without a bike leaves the camera where it was.
    Rider().justRespawned = false;
    Rider().riderRotation = Quaternion::FromAxisAngle(-kHalfPi + 0.25f, kUp);
    camera.Activate();
    EXPECT_NEAR(camera.smoothedYaw, 0.25f, 1e-4f);
    const Vector3 before = *camera.GetPosition();
    // With no subject left to follow, the update must keep the last position rather than fall back
    // to the origin.
    world.subjects.clear();
    camera.Update(1.0f / 60.0f);
    ExpectNear(*camera.GetPosition(), before);
}

TEST_F(DriverCameraTest, WheelieRaisesThePitchAtMostThirtyDegreesBeforeTheLimitOfTwenty) {
    // Pitch before the smooth limit, in degrees, for each one-second update.
    const auto limited = [](float degrees) {
        // A sine eases the pitch into its limit of 20 degrees: 15 becomes sin(67.5 degrees) * 20 =
        // 18.5, and anything from 20 up stays at 20.
        return std::sin(std::clamp(degrees / 20.0f, -1.0f, 1.0f) * kHalfPi) * 20.0f;
    };
    struct Case {
        float massShift;
        float raised[4]; // (1 - cos 3w) x 30 after w has risen for 1, 2, 3 and 4 s
    };
    // w rises by 10 degrees a second up to 30 degrees times the size of the mass shift. A full
    // shift reaches 3w = 90 after 3 s and holds there; a shift of -0.5 stops at w = 15, so 3w
    // stays at 45 from the second update on. The sign does not matter, only the size.
    const Case cases[] = {
        {1.0f, {(1.0f - std::cos(30.0f * kDeg)) * 30.0f, 15.0f, 30.0f, 30.0f}},
        {-0.5f,
         {(1.0f - std::cos(30.0f * kDeg)) * 30.0f, (1.0f - std::cos(45.0f * kDeg)) * 30.0f,
          (1.0f - std::cos(45.0f * kDeg)) * 30.0f, (1.0f - std::cos(45.0f * kDeg)) * 30.0f}},
    };
    for (const Case& c : cases) {
        Rider().massShiftFactor = c.massShift;
        DriverCameraControl camera;
        camera.rotationSmoothing = Vector3(0.0f, 0.0f, 0.0f); // the smoothed pitch is the goal
        camera.Activate();
        for (int second = 0; second < 4; ++second) {
            camera.Update(1.0f);
            EXPECT_LE(c.raised[second], 30.0f + 1e-3f);
            EXPECT_NEAR(camera.smoothedPitch / kDeg, limited(c.raised[second]), 1e-3f)
                << c.massShift << " after " << second + 1 << " s";
        }
        // The full shift asks for 30 degrees but ends at the limit of 20; the half shift ends at
        // 8.8 before the limit and about 12.7 after it.
        EXPECT_NEAR(camera.smoothedPitch / kDeg, c.massShift == 1.0f ? 20.0f : limited(c.raised[3]), 1e-3f);
        // Sitting back, the wheelie pitch decays by 0.96 per update.
        const float w = camera.wheeliePitch;
        // The decay goes by updates and not by time: this one-second update still takes off just a
        // single factor of 0.96.
        Rider().massShiftFactor = 0.0f;
        camera.Update(1.0f);
        EXPECT_NEAR(camera.wheeliePitch, w * 0.96f, 1e-6f);
    }
}

TEST_F(DriverCameraTest, LateralPositionTurnsTheCameraWithinHalfARadian) {
    // Pairs of lateral position and expected heading. The offset is (lateral - 0.5) / 4, held
    // within 0.5 rad: 1.0 gives 0.125, while 5.0 would give 1.125 and is cut to 0.5.
    const float cases[][2] = {{0.5f, 0.0f}, {1.0f, 0.125f}, {0.0f, -0.125f}, {5.0f, 0.5f}, {-5.0f, -0.5f}};
    for (const auto& c : cases) {
        Rider().lateral = c[0];
        DriverCameraControl camera;
        camera.Activate();
        EXPECT_NEAR(Heading(*camera.GetRotation()), c[1], 1e-4f) << c[0];
        // The lateral offset goes into the final rotation only. Were it fed into the smoothed yaw,
        // it would build up from update to update.
        EXPECT_NEAR(camera.smoothedYaw, 0.0f, 1e-5f); // the offset does not turn
    }
}

TEST_F(DriverCameraTest, VictimBlendBacksTheCameraOffTowardsItsDistance) {
    Rider().jackVictim = true;
    DriverCameraControl camera;
    camera.Activate();
    // The blend rises by one per second, so each quarter second adds 0.25 until it holds at 1; the
    // fifth update checks that it does not go past.
    const float blends[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float blend : blends) {
        camera.Update(0.25f);
        EXPECT_NEAR(camera.victimBlend, blend, 1e-5f);
        // The reach goes in a straight line from the chase distance of 3 to the victim distance of
        // 10: a blend of 0.5 gives 6.5.
        EXPECT_NEAR(Reach(camera), 3.0f + (10.0f - 3.0f) * blend, 1e-4f);
    }
    Rider().jackVictim = false;
    camera.Update(0.5f);
    EXPECT_NEAR(camera.victimBlend, 0.5f, 1e-5f);
    EXPECT_NEAR(Reach(camera), 6.5f, 1e-4f);
    // A full second from 0.5 would take the blend to -0.5, so this checks the lower stop at 0.
    camera.Update(1.0f);
    EXPECT_NEAR(camera.victimBlend, 0.0f, 1e-6f);
    EXPECT_NEAR(Reach(camera), 3.0f, 1e-4f);
}

TEST_F(DriverCameraTest, KnockedOffItOrbitsFromASharedGrowingDistance) {
    Rider().riderRotation = Quaternion::FromAxisAngle(-kHalfPi + 0.7f, kUp);
    DriverCameraControl first;
    first.Activate();
    // While the rider is on the bike the shared orbit follows the chase camera, so an orbit begins
    // from the distance and yaw last seen.
    EXPECT_NEAR(DriverCameraControl::orbitDistance, 3.0f, 1e-5f);
    EXPECT_NEAR(DriverCameraControl::orbitYaw, 0.7f, 1e-5f);

    Rider().knockedOff = true;
    Rider().riderRotation = Quaternion::FromAxisAngle(-kHalfPi - 1.0f, kUp); // the rider tumbles
    first.Update(0.5f);
    // The orbit distance grows by 5 m a second: 3 + 0.5 * 5 = 5.5.
    EXPECT_NEAR(DriverCameraControl::orbitDistance, 5.5f, 1e-5f);
    EXPECT_NEAR(Reach(first), 5.5f, 1e-4f);
    EXPECT_NEAR(Heading(*first.GetRotation()), 0.7f, 1e-4f); // from the yaw the orbit began at

    DriverCameraControl second; // shares the orbit
    // Activating a second camera during the orbit must join it at 5.5 and not set the shared
    // distance back to 3.
    second.Activate();
    EXPECT_NEAR(Reach(second), 5.5f, 1e-4f);
    first.Update(1.0f);
    EXPECT_NEAR(Reach(first), 10.0f, 1e-4f); // 10.5 capped
    second.Update(0.5f);
    EXPECT_NEAR(Reach(second), 10.0f, 1e-4f);

    // A crashed rider orbits too; back on the bike the orbit takes the chase camera's values.
    Rider().knockedOff = false;
    // knockedOff is already false again, so the crashed state alone has to keep the orbit going.
    Rider().state = CHAR_STATE_CRASHED;
    first.Update(0.1f);
    EXPECT_NEAR(Reach(first), 10.0f, 1e-4f);
    Rider().state = CHAR_STATE_RIDING;
    first.Update(0.1f);
    EXPECT_NEAR(DriverCameraControl::orbitDistance, first.distance, 1e-5f);
    EXPECT_NEAR(DriverCameraControl::orbitYaw, first.smoothedYaw, 1e-5f);
}

TEST_F(DriverCameraTest, RayPullsInOnlyWhileBlendingOrOrbiting) {
    // Each ray reports a hit half way. Where the camera heeds it, the reach becomes the hit
    // distance times 0.9: 5.5 m in orbit comes down to 5.5 * 0.5 * 0.9 = 2.475.
    world.ray = [](const Vector3&, const Vector3&, float& fraction) {
        fraction = 0.5f;
        return true;
    };
    struct Case {
        bool victim, knockedOff;
        float reach; // after one update of 0.5 s at rest
    };
    const Case cases[] = {
        {false, false, 3.0f},
        {true, false, (3.0f + 7.0f * 0.5f) * 0.5f * 0.9f},
        {false, true, 5.5f * 0.5f * 0.9f},
    };
    for (const Case& c : cases) {
        // Gives each case a fresh rider and a cleared shared orbit. The ray set above stays, as
        // SetUp does not touch it.
        DriverCameraTest::SetUp();
        Rider().jackVictim = c.victim;
        Rider().knockedOff = c.knockedOff;
        DriverCameraControl camera;
        camera.Activate();
        camera.Update(0.5f);
        EXPECT_NEAR(Reach(camera), c.reach, 1e-4f) << c.victim << " " << c.knockedOff;
    }
}

TEST_F(DriverCameraTest, TrackHeadingAndApplyWriteTheWorkedOutCamera) {
    world.track = &world.straight;
    // The two directions mirror each other about +z: their sum is (0, 0, 2).
    world.straight.leftDirection = Vector3(1.0f, 0.0f, 1.0f);
    world.straight.rightDirection = Vector3(-1.0f, 0.0f, 1.0f);
    Rider().riderRotation = Quaternion::FromAxisAngle(-kHalfPi + 3.0f, kUp);
    Rider().riderPosition = Vector3(1.0f, 2.0f, 3.0f);
    DriverCameraControl camera;
    camera.Activate();
    // 3 rad is close to half a turn, where an angle may come back as its negative counterpart, so
    // the difference is taken round the circle.
    EXPECT_NEAR(std::fabs(AngleDifference(camera.smoothedYaw, 3.0f)), 0.0f, 1e-4f);
    TestFrame frame;
    RwFrameWrapper wrapper = frame.Wrapper();
    camera.ApplyToFrame(wrapper);
    ExpectNear(frame.Position(), *camera.GetPosition(), 1e-4f);
    // The camera looks along its own +z, which has to match the frame's `at` row.
    const Vector3 at = camera.GetRotation()->Rotate(Vector3(0.0f, 0.0f, 1.0f));
    ExpectNear(Vector3(frame.Matrix().at.x, frame.Matrix().at.y, frame.Matrix().at.z), at, 1e-4f);
}

// [SECTION] CarTargetCameraControl

class RenderObjectStub : public RenderObject {
public:
    // Both do nothing; the tests use the stub just for its position, as a camera target.
    void Render() override {}
    void Update(float) override {}
};

class CarTargetTest : public ::testing::Test {
protected:
    FakeSubjects world;
    TestFrame frame;
    // Repeated calls write to the same frame, so a test can follow a turn or see what a call left
    // alone.
    void Apply(CameraControl& camera) {
        RwFrameWrapper wrapper = frame.Wrapper();
        camera.ApplyToFrame(wrapper);
    }
};

TEST_F(CarTargetTest, PositionFollowsTheTrackBetweenTheMovePositions) {
    struct Case {
        float start, end, startMove, endMove, p;
        float z; // the camera's z: 100 m per lap fraction along the fake track
    };
    // The progress p from start to end, from 0 to 1, picks q between the move positions, and the
    // camera shifts by the track point at q minus the one at startMove. Second row: p is half way,
    // q = 0.1 + 0.5 * 0.4 = 0.3, so z = 30 - 10 = 20. Fifth row: q wraps from 1.2 to 0.2, so z =
    // 20 - 80 = -60.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.5f, 0.4f, 20.0f},  // equal start and end: the unscaled difference
        {0.2f, 0.6f, 0.1f, 0.5f, 0.4f, 20.0f},  // half way through the range
        {0.8f, 0.8f, 0.0f, 1.0f, 0.3f, 50.0f},  // before the start: one lap on
        {0.0f, 0.5f, 0.0f, 0.5f, 0.9f, 50.0f},  // past the end: held at the end
        {0.0f, 0.0f, 0.8f, 1.6f, 0.5f, -60.0f}, // q 1.2 wraps to 0.2
        {0.0f, 0.0f, 0.5f, 1.5f, 0.5f, 50.0f},  // q 1 stays 1
        {0.0f, 0.0f, 0.2f, -0.6f, 0.5f, 60.0f}, // q -0.2 wraps to 0.8
    };
    for (const Case& c : cases) {
        CarTargetCameraControl camera;
        camera.isMoving = true;
        camera.position = Vector3(3.0f, 20.0f, 0.0f);
        camera.startTrackPosition = c.start;
        camera.endTrackPosition = c.end;
        camera.startMoveTrackPosition = c.startMove;
        camera.endMoveTrackPosition = c.endMove;
        ExpectNear(camera.PositionFor(c.p, &world.straight), Vector3(3.0f, 20.0f, c.z));
        // Not moving, or without a track, it stands at "Position".
        camera.isMoving = false;
        ExpectNear(camera.PositionFor(c.p, &world.straight), camera.position);
        camera.isMoving = true;
        ExpectNear(camera.PositionFor(c.p, nullptr), camera.position);
    }
}

TEST_F(CarTargetTest, FirstApplyAfterActivateSnapsThenTurnsByAFifth) {
    world.track = &world.straight;
    CarTargetCameraControl camera;
    camera.position = Vector3(30.0f, 20.0f, 30.0f);
    camera.Activate();
    Apply(camera); // looks at the track's middle at 0: the origin
    ExpectNear(frame.Position(), camera.position);
    // From the camera at (30, 20, 30) to the origin, as a unit vector.
    const gfx::V3 towards = gfx::Normalize(gfx::V3{-30.0f, -20.0f, -30.0f});
    ExpectNear(frame.Matrix().at, towards);
    EXPECT_NEAR(frame.Matrix().right.y, 0.0f, 1e-5f); // no roll
    const Quaternion first = camera.currentRotation;

    camera.trackPosition = 0.3f; // now the middle at (0, 0, 30)
    const Quaternion goal = CarTargetCameraControl::LookRotation(camera.position, Vector3(0, 0, 30), first);
    Apply(camera);
    // The smoothed turn covers a fifth of the angle between the old rotation and the goal,
    // whatever the size of that angle.
    EXPECT_NEAR(AngleBetween(first, camera.currentRotation), 0.2f * AngleBetween(first, goal), 1e-4f);
    // Activate arms the snap again, so the next apply lands on the goal instead of covering
    // another fifth.
    camera.Activate();
    Apply(camera);
    EXPECT_NEAR(AngleBetween(camera.currentRotation, goal), 0.0f, 1e-3f);
}

TEST_F(CarTargetTest, StraightAboveItsTargetOrOnItTheRotationStaysFinite) {
    world.track = &world.straight;
    CarTargetCameraControl camera; // "Position" (0, 20, 0) right above the start line
    // Looking straight down, the view is parallel to the world's up and their cross product is
    // zero, so the roll cannot come from it. The camera must then settle on +z as its up.
    Apply(camera);
    ASSERT_TRUE(Finite(camera.currentRotation));
    ExpectNear(frame.Matrix().at, {0.0f, -1.0f, 0.0f});
    ExpectNear(frame.Matrix().up, {0.0f, 0.0f, 1.0f});

    // A target at the camera itself: the goal stays the last one.
    RenderObjectStub target;
    // Here the direction to the target has no length at all, so there is nothing to look along.
    target.position = camera.position;
    camera.target = &target;
    Apply(camera);
    ASSERT_TRUE(Finite(camera.currentRotation));
    ExpectNear(frame.Matrix().at, {0.0f, -1.0f, 0.0f});
    // Looking straight up works the same way.
    target.position = Vector3(0.0f, 40.0f, 0.0f);
    // Without this the camera would turn just a fifth of the way from looking down to looking up.
    camera.Activate();
    Apply(camera);
    ASSERT_TRUE(Finite(camera.currentRotation));
    ExpectNear(frame.Matrix().at, {0.0f, 1.0f, 0.0f});
}

TEST_F(CarTargetTest, WithoutATrackItStandsAtPositionWithItsRotationKept) {
    // A turn of 40 degrees makes a reset to the identity visible; an untouched frame would hide
    // it.
    gfx::FrameRotate(frame.handle, {0, 1, 0}, 40.0f, gfx::kCombineReplace);
    // A copy and not a reference, since the apply below writes to the same matrix.
    const gfx::Matrix before = frame.Matrix();
    CarTargetCameraControl camera;
    camera.position = Vector3(1.0f, 2.0f, 3.0f);
    Apply(camera);
    ExpectNear(frame.Position(), Vector3(1.0f, 2.0f, 3.0f));
    ExpectNear(frame.Matrix().at, before.at);
    ExpectNear(frame.Matrix().right, before.right);
}

// [SECTION] SplineCameraControl

class SplineCameraTest : public NullGraphics {
protected:
    static constexpr const char* kFolder = "data/common/Menu/Objects/Showroom/";
    void SetUp() override {
        StartGraphics(160, 120);
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        RwInstallFileSystem();
        // The path's clump stands 1 up; its node goes from 2 m behind the origin, looking
        // along +z, to 2 m along +x, turned a quarter to the right, in 2 s.
        gfx::Clump* clump = content::MakeCylinderClump(0.02f, 0.02f, 6, {255, 255, 0, 255});
        gfx::FrameTranslate(clump->frame, {0, 1, 0}, gfx::kCombineReplace);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(gfx::ClumpWrite(clump, bytes));
        // The clump is needed only as file bytes; the camera loads its own from the file.
        gfx::ClumpDestroy(clump);
        testsupport::WriteFile(std::string(kFolder) + "bikeCAM.dff", {bytes.begin(), bytes.end()});
        gfx::Animation* path = gfx::AnimationCreateFromNodeKeys(
            0,
            {{{-1, 0.0f, {}, {0, 0, -2}}, {-1, 2.0f, gfx::QuatFromAxisAngle({0, 1, 0}, 90.0f), {2, 0, 0}}}});
        ASSERT_NE(path, nullptr);
        // The path is kept in memory and not written here, so that each test can write it whole,
        // cut short or not at all.
        pathBytes.clear();
        ASSERT_TRUE(gfx::AnimationWrite(path, pathBytes));
        gfx::AnimationDestroy(path);
    }
    // Undoes SetUp in reverse, with the base class last because it started the graphics.
    void TearDown() override {
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    // Writes the first `size` bytes of the path, which must not exceed its length; fewer make a
    // truncated file.
    void WritePath(size_t size) {
        testsupport::WriteFile(std::string(kFolder) + "bikeCAM.anm",
                               {pathBytes.begin(), pathBytes.begin() + std::ptrdiff_t(size)});
    }
    // The frame the camera writes, against the path's key at that time in the clump.
    void ExpectKey(SplineCameraControl& camera, gfx::Quat q, gfx::V3 t, const char* when) {
        SCOPED_TRACE(when);
        RwFrameWrapper wrapper = frame.Wrapper();
        camera.ApplyToFrame(wrapper);
        gfx::Matrix expected = gfx::MatrixFromPose(q, t);
        // The clump's frame stands 1 up, which the node's own key does not contain.
        expected.pos = expected.pos + gfx::V3{0, 1, 0};
        const gfx::Matrix& m = frame.Matrix();
        ExpectNear(m.pos, expected.pos, 1e-5f);
        ExpectNear(m.right, expected.right, 1e-5f);
        ExpectNear(m.up, expected.up, 1e-5f);
        ExpectNear(m.at, expected.at, 1e-5f);
    }
    std::vector<uint8_t> pathBytes;
    TestFrame frame;
};

TEST_F(SplineCameraTest, PlaysThePathOnceAtItsSpeedAndHoldsTheEnd) {
    WritePath(pathBytes.size());
    const gfx::Quat quarter = gfx::QuatFromAxisAngle({0, 1, 0}, 90.0f);
    // Half way, at 1 s, the turn is 45 degrees and the position the middle of (0, 0, -2) and (2,
    // 0, 0), which is (1, 0, -1).
    const gfx::Quat eighth = gfx::QuatFromAxisAngle({0, 1, 0}, 45.0f);
    SplineCameraControl camera;
    ASSERT_TRUE(camera.HasPath());
    EXPECT_FLOAT_EQ(camera.GetDuration(), 2.0f);

    camera.SetSpeed(0.0f);
    camera.Update(1.0f);
    ExpectKey(camera, {}, {0, 0, -2}, "speed 0 stays on the first key");

    camera.SetSpeed(1.0f);
    camera.Update(1.0f);
    ExpectKey(camera, eighth, {1, 0, -1}, "half way");
    // The blended rotation must still be a pure one: unit length and right angles, with no scale
    // or shear from the interpolation.
    const gfx::Matrix& m = frame.Matrix();
    EXPECT_NEAR(gfx::Length(m.right), 1.0f, 1e-5f);
    EXPECT_NEAR(gfx::Dot(m.right, m.up), 0.0f, 1e-5f);
    EXPECT_NEAR(gfx::Dot(m.up, m.at), 0.0f, 1e-5f);

    // The time would be 6 s, but it stops at the duration of 2.
    camera.Update(5.0f);
    ExpectKey(camera, quarter, {2, 0, 0}, "past the end: the last key");
    camera.Update(1.0f);
    ExpectKey(camera, quarter, {2, 0, 0}, "held");
    camera.Restart();
    ExpectKey(camera, {}, {0, 0, -2}, "restarted");

    // Restart has set the time to 0, so one second at double speed reaches exactly 2.
    camera.SetSpeed(2.0f);
    camera.Update(1.0f);
    EXPECT_FLOAT_EQ(camera.GetTime(), 2.0f);
    ExpectKey(camera, quarter, {2, 0, 0}, "speed 2: the end in half the time");

    // Runs back from 2 s to 1, which must give the same pose as half way forwards; five more
    // seconds would pass 0 and are held there.
    camera.SetSpeed(-1.0f);
    camera.Update(1.0f);
    ExpectKey(camera, eighth, {1, 0, -1}, "backwards");
    camera.Update(5.0f);
    EXPECT_FLOAT_EQ(camera.GetTime(), 0.0f);
    ExpectKey(camera, {}, {0, 0, -2}, "stopped at the start");

    camera.SetSpeed(1.0f);
    camera.Update(1.5f);
    camera.Activate();
    ExpectKey(camera, {}, {0, 0, -2}, "Activate starts again");
    EXPECT_TRUE(camera.Deactivate());
}

TEST_F(SplineCameraTest, WithoutAReadablePathItLogsOnceAndLeavesTheFrame) {
    const size_t sizes[] = {0, 20}; // no ".anm"; one cut in its keys
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        // Clears what the previous round left, so that size 0 really means a missing file.
        std::filesystem::remove(std::string(kFolder) + "bikeCAM.anm");
        if (size > 0) {
            WritePath(size);
        }
        // The log keeps growing through the run, so only the text added from here on is searched.
        const size_t logBefore = testsupport::ReadLog().size();
        // A place the camera would not choose by itself, so any write to the frame shows.
        gfx::FrameTranslate(frame.handle, {7, 8, 9}, gfx::kCombineReplace);
        {
            // The camera's whole life lies within this block, so a message from its construction,
            // use or destruction counts towards the single line allowed.
            SplineCameraControl camera;
            EXPECT_FALSE(camera.HasPath());
            camera.SetSpeed(3.0f);
            for (int i = 0; i < 3; ++i) {
                camera.Update(1.0f);
                RwFrameWrapper wrapper = frame.Wrapper();
                camera.ApplyToFrame(wrapper);
            }
            camera.Restart();
            // A camera without a path can still be activated.
            EXPECT_TRUE(camera.Activate());
        }
        ExpectNear(frame.Position(), Vector3(7.0f, 8.0f, 9.0f));
        const std::string log = testsupport::ReadLog().substr(logBefore);
        const std::string line = "SplineCameraControl: no camera path";
        const size_t first = log.find(line);
        ASSERT_NE(first, std::string::npos) << log;
        // Searching again just after the first match proves the line was not repeated by the three
        // updates and applies or by Restart and Activate.
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    }
}

// [SECTION] Message boxes, registry and settings blocks

TEST_F(SplineCameraTest, UnfinishedGettersShowTheirBoxEveryCall) {
    WritePath(pathBytes.size());
    SplineCameraControl spline;
    CarTargetCameraControl carTarget;
    // Two rounds, because a box shown just the first time would pass a single one.
    for (int call = 1; call <= 2; ++call) {
        testsupport::ClearRecordedBoxes();
        EXPECT_EQ(*spline.GetPosition(), Vector3());
        EXPECT_EQ(*spline.GetRotation(), kQuaternionIdentity);
        EXPECT_EQ(*carTarget.GetRotation(), kQuaternionIdentity);
        // In the order of the three calls above.
        const std::vector<std::string> expected = {"SplineCameraControl::GetPosition not implemented\n",
                                                   "SplineCameraControl::GetRotation not implemented\n",
                                                   "NOT IMPLEMENTED"};
        EXPECT_EQ(testsupport::RecordedBoxes(), expected) << "call " << call;
    }
    // The two that work out a camera answer without a box.
    testsupport::ClearRecordedBoxes();
    DriverCameraControl driver;
    carTarget.position = Vector3(1, 2, 3);
    EXPECT_EQ(*carTarget.GetPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(*driver.GetRotation(), kQuaternionIdentity);
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}

std::string WriteBlock(CameraControl& control, const char* name) {
    FileSystem* files = FileSystem::Instance();
    const int size = 16384;
    File* file = files->OpenMemory(new char[size](), size);
    {
        // The writer's scope closes before the position is read, so text it might write on
        // destruction is included.
        AsciiSerializer writer(file, true);
        control.Serialize(writer, name);
    }
    // The write position is the length of the block; the rest of the buffer is unused.
    std::string text(size_t(file->Tell()), '\0');
    file->seek(0, SEEK_SET);
    file->Read(text.data(), int(text.size()));
    files->Close(file);
    return text;
}

void ReadBlock(CameraControl& control, const std::string& text, const char* name) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenMemory(new char[text.size()], int(text.size()));
    // The text goes in through the file itself, which is then rewound so that reading starts at
    // the top.
    file->Write(text.data(), int(text.size()));
    file->seek(0, SEEK_SET);
    AsciiSerializer reader(file, false);
    control.Serialize(reader, name);
    files->Close(file);
}

// Replaces the value of `key` in a written block.
std::string WithValue(std::string text, const std::string& key, const std::string& value) {
    const std::string quoted = "\"" + key + "\" ";
    const size_t at = text.find(quoted);
    // ASSERT needs a function returning void, so a missing key is recorded as a failure and the
    // text goes back unchanged.
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) {
        return text;
    }
    const size_t from = at + quoted.size();
    // Replaces everything from after the key's space to the end of its line: `"speed" 1` becomes
    // `"speed" 2`, and the newline stays.
    return text.replace(from, text.find('\n', from) - from, value);
}

TEST(CameraControlRegistry, FiveControlsByNameEachRoundTripsItsBlock) {
    // Fills the registry, so it has to come before the first Create.
    RegisterCameraControls();
    struct Case {
        const char* name;
        const char* section;
        const char* key; // one key changed through the file
        const char* value;
    };
    const Case cases[] = {
        {"CarTargetCameraControl", "[Car Target Camera]", "Orientation Smoothing", "0.5"},
        {"DriverCameraControl", "[Driver Camera]", "beingVostekDistance", "12"},
        {"DriverCameraControl2", "[Driver Camera]", "distanceSmoothing", "0.25"},
        {"FreeCameraControl", "[Free Camera]", "Move Speed", "50"},
        {"SplineCameraControl", "[SplineCameraControl]", "speed", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CameraControl> control(CameraControlRegistry().Create(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->GetClassName(), c.name);
        // Only the text is changed; `control` keeps its defaults for the comparison at the end of
        // the loop.
        const std::string text = WithValue(WriteBlock(*control, "cam"), c.key, c.value);
        EXPECT_EQ(text.find(std::string(c.section) + " \"cam\""), 0u) << text;
        std::unique_ptr<CameraControl> copy(CameraControlRegistry().Create(c.name));
        ReadBlock(*copy, text, "cam");
        // Writing the copy again must give the same text, so each value in the block has to
        // survive both reading and writing.
        EXPECT_EQ(WriteBlock(*copy, "cam"), text);
        // Makes sure the value in the table differs from the default; if they were equal, a reader
        // that skipped the key would go unnoticed.
        EXPECT_NE(WriteBlock(*copy, "cam"), WriteBlock(*control, "cam")) << "the changed key was read";
    }
    // The defaults of the speed-stretched chase camera, as the file writes them.
    DriverCameraControl driver;
    const std::string text = WriteBlock(driver, "d");
    for (const char* line :
         {"\"lookAtOffset\" 0 1 0", "\"minDistance\" 3", "\"maxDistance\" 8", "\"maxDistanceSpeed\" 150",
          "\"rotationSmoothing\" 0.9 0.9 0.9", "\"rotationScaling\" 1 0 0.2", "\"driverOffset\" 0 0.5 -4",
          "\"localAngleY\" 0"}) {
        // Looks for the text anywhere in the block, so the order of the keys is not tested.
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

} // namespace
