// The chase and free cameras over a fake rider, bike and track ray cast.
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/Serializer.h"
#include "kit/gfx/frame.h"
#include "render/Billboard.h"
#include "render/DriverCameraControl2.h"
#include "render/FreeCameraControl.h"
#include "tests/render/FakeChaseSubjects.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

// Each test gets a new frame and a fake world with the bike at the origin as subject 0. SetUp
// copies bike into world.subjects[0], so a test that wants to move or turn the bike has to change
// the entry in world; a later change to bike reaches no camera.
class CameraControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameHandle = kit::gfx::FrameCreate();
        // The bike faces +x, so the camera's own frame is unturned.
        bike.bikeRotation = Quaternion::FromAxisAngle(-kHalfPi, kUp);
        bike.bikePosition = Vector3(0.0f, 0.0f, 0.0f);
        world.subjects[0] = bike;
    }
    void TearDown() override { kit::gfx::FrameDestroy(frameHandle); }

    // Updating and applying are separate steps: the tests update a control first, then call this
    // to write the result to the frame, and read the applied position and rotation after that.
    void Apply(CameraControl& control) {
        RwFrameWrapper frame(frameHandle);
        control.ApplyToFrame(frame);
    }
    Vector3 FramePosition() {
        const kit::gfx::Matrix& m = *kit::gfx::FrameGetMatrix(frameHandle);
        return Vector3(m.pos.x, m.pos.y, m.pos.z);
    }

    FakeSubjects world;
    ChaseSubject bike;
    kit::gfx::Frame* frameHandle = nullptr;
};

TEST_F(CameraControlsTest, FirstUpdateSnapsToTheBike) {
    ChaseSubject& s = world.subjects[0];
    s.bikePosition = Vector3(10.0f, 2.0f, 20.0f);
    s.bikeRotation = Quaternion::FromAxisAngle(0.7f, kUp);
    DriverCameraControl2 camera(0);
    // Activate alone, with no Update, has to bring the camera to the bike, so nothing is smoothed
    // in from the origin.
    camera.Activate();
    ExpectNear(*camera.GetPosition(), s.bikePosition);
    // The camera's heading is the bike's plus a quarter turn. That is why the fixture's bike,
    // turned by -pi/2, gives a camera heading of 0.
    EXPECT_NEAR(Heading(camera.currentRotation),
                Heading(s.bikeRotation * Quaternion::FromAxisAngle(kHalfPi, kUp)), 1e-4f);
    Apply(camera);
    // The offset is in the camera's own frame, so it is turned by the camera's rotation before it
    // is added to the bike's position.
    Vector3 expected = s.bikePosition + camera.currentRotation.Rotate(camera.driverOffset);
    ExpectNear(camera.GetAppliedPosition(), expected);
    ExpectNear(FramePosition(), expected, 1e-3f);

    // Later turns are smoothed: half way with smoothing 0.5.
    s.bikeRotation = Quaternion::FromAxisAngle(0.9f, kUp);
    camera.Update(1.0f / 60.0f);
    // The heading starts at 0.7 + pi/2 and its target is now 0.9 + pi/2, so half of the 0.2
    // between them adds 0.1.
    EXPECT_NEAR(camera.smoothedYaw, 0.7f + kHalfPi + 0.1f, 1e-4f);
}

struct HeadingCase {
    float kmh;
    float minSpeed;
    float maxSpeed;
    float heading; // of the camera, the bike heads 0 and travels along +x (pi/2)
};

// The share of the velocity's heading grows linearly from the minimum to the maximum speed and
// stops at one half. At 60 km/h it is (60 - 20) / (100 - 20) = 0.5 of that half, so a quarter of
// pi/2, which is pi/8; from 100 km/h on it stays at pi/4.
TEST_F(CameraControlsTest, HeadingBlendsTowardsTheVelocityWithSpeed) {
    const HeadingCase cases[] = {
        {10.0f, 20.0f, 100.0f, 0.0f},
        {20.0f, 20.0f, 100.0f, 0.0f},
        {60.0f, 20.0f, 100.0f, kPi / 8.0f},
        {100.0f, 20.0f, 100.0f, kPi / 4.0f},
        {150.0f, 20.0f, 100.0f, kPi / 4.0f},
        {50.0f, 20.0f, 20.0f, kPi / 4.0f}, // equal speeds: the full blend, no NaN
        {50.0f, 20.0f, 10.0f, kPi / 4.0f},
    };
    for (const HeadingCase& c : cases) {
        // The table is in km/h and the velocity in m/s, hence the 3.6.
        world.subjects[0].velocity = Vector3(c.kmh / 3.6f, 0.0f, 0.0f);
        // A new camera for each case makes its update the first one, which snaps, so smoothing
        // can't hide the blended heading.
        DriverCameraControl2 camera(0);
        camera.velocityAngleMinSpeed = c.minSpeed;
        camera.velocityAngleMaxSpeed = c.maxSpeed;
        camera.Update(1.0f / 60.0f);
        float heading = Heading(camera.currentRotation);
        ASSERT_TRUE(std::isfinite(heading));
        EXPECT_NEAR(heading, c.heading, 1e-3f) << c.kmh << " " << c.maxSpeed;
    }
}

TEST_F(CameraControlsTest, LengthModifierFollowsAcceleration) {
    struct Case {
        float speedChange;
        float modifier;
    };
    // The changes happen within one second, so they equal the accelerations. 10.5 and 13 give the
    // same 1.25, so the target is a step and does not grow with the acceleration; a change of 5 is
    // still too small to count.
    const Case cases[] = {{0.0f, 1.0f}, {5.0f, 1.0f}, {13.0f, 1.25f}, {-13.0f, 0.75f}, {10.5f, 1.25f}};
    for (const Case& c : cases) {
        DriverCameraControl2 camera(0);
        // Smoothing 1 takes the whole step to the target in one update, which makes the target
        // itself visible.
        camera.lengthModifierSmoothing = 1.0f;
        world.subjects[0].speed = 20.0f;
        // The first update only gives the camera a speed to compare with; the second one sees the
        // change.
        camera.Update(1.0f);
        world.subjects[0].speed = 20.0f + c.speedChange;
        camera.Update(1.0f);
        EXPECT_NEAR(camera.lengthModifier, c.modifier, 1e-5f) << c.speedChange;
    }
    // The default smoothing moves 2 % of the way per update.
    DriverCameraControl2 camera(0);
    world.subjects[0].speed = 0.0f;
    camera.Update(1.0f);
    world.subjects[0].speed = 13.0f;
    camera.Update(1.0f);
    // The target for 13 is 1.25, and 2 % of the 0.25 between it and 1 is 0.005.
    EXPECT_NEAR(camera.lengthModifier, 1.005f, 1e-5f);
    // With a frame time of 0 the difference itself counts.
    world.subjects[0].speed = 26.0f;
    // A frame time of 0 can't be divided by. The difference of 13 has to keep pulling the modifier
    // up from 1.005.
    camera.Update(0.0f);
    EXPECT_GT(camera.lengthModifier, 1.005f);
}

TEST_F(CameraControlsTest, RearViewTurnsAtOnceAndSnapsBack) {
    DriverCameraControl2 camera(0);
    camera.Update(1.0f / 60.0f);
    Apply(camera);
    // With the bike at the origin and heading 0 this is the plain camera offset, 5 up and 15 back.
    ExpectNear(camera.GetAppliedPosition(), Vector3(0.0f, 5.0f, -15.0f));

    world.subjects[0].bikeRotation = Quaternion::FromAxisAngle(-kHalfPi + 0.4f, kUp);
    world.subjects[0].rearView = true;
    camera.Update(1.0f / 60.0f);
    Apply(camera);
    // Snapped to the new heading (no smoothing), then turned by pi.
    EXPECT_NEAR(std::fabs(AngleDifference(Heading(camera.GetAppliedRotation()), 0.4f + kPi)), 0.0f, 1e-3f);

    world.subjects[0].rearView = false;
    camera.Update(1.0f / 60.0f);
    Apply(camera);
    // Leaving the rear view takes a single update as well, with no slow swing back through pi.
    EXPECT_NEAR(Heading(camera.GetAppliedRotation()), 0.4f, 1e-3f);
}

TEST_F(CameraControlsTest, WallPullsTheCameraInButNeverBelowATenth) {
    const float fractions[] = {0.5f, 0.1f, 0.05f, 0.0f};
    for (float f : fractions) {
        world.ray = [f](const Vector3& from, const Vector3&, float& fraction) {
            // The look-at point is 1.5 above the bike, and that height tells its ray from the
            // others. Those report no hit, so the camera does not step aside here.
            if (from.y != 1.5f) { // only the pull-in ray from the look-at point
                return false;
            }
            fraction = f;
            return true;
        };
        DriverCameraControl2 camera(0);
        camera.Update(1.0f / 60.0f);
        Apply(camera);
        Vector3 lookAt(0.0f, 1.5f, 0.0f);
        Vector3 full(0.0f, 5.0f, -15.0f);
        // From the look-at point to the full position is (0, 3.5, -15). A hit at 0.5 gives (0,
        // 3.25, -7.5), while 0.05 and 0 are raised to 0.1 and give (0, 1.85, -1.5).
        ExpectNear(camera.GetAppliedPosition(), lookAt + (full - lookAt) * std::max(f, 0.1f));
    }
}

TEST_F(CameraControlsTest, SideProbesStepAsideAndTurnSlowly) {
    // A post right behind the bike: the ray across the camera hits it half way; the
    // probe on the left is blocked, the one on the right is clear.
    world.ray = [](const Vector3& from, const Vector3& to, float& fraction) {
        if (from.y == 5.0f) {
            fraction = 0.5f;
            return true;
        }
        // The pull-in ray ends at x = 0 behind the bike, so it passes as clear and only the left
        // probe is blocked.
        return to.x < -0.1f;
    };
    DriverCameraControl2 camera(0);
    camera.Update(1.0f / 60.0f);
    Apply(camera);
    ExpectNear(camera.GetAppliedPosition(), Vector3(0.5f, 5.0f, -15.0f));
    // Half a unit aside at a distance of 15 needs a turn of about 0.033 to face the bike again,
    // negative because the step went to the right. One update makes a tenth of it.
    float fullTurn = -std::acos(15.0f / std::sqrt(15.0f * 15.0f + 0.25f));
    EXPECT_NEAR(Heading(camera.GetAppliedRotation()), 0.1f * fullTurn, 1e-3f);

    // Both probes blocked: the camera stays and turns back towards straight.
    world.ray = [](const Vector3& from, const Vector3& to, float& fraction) {
        fraction = 1.0f;
        if (from.y == 5.0f) {
            fraction = 0.5f;
            return true;
        }
        return std::fabs(to.x) > 0.1f; // the probes, not the pull-in ray
    };
    camera.Update(1.0f / 60.0f);
    Apply(camera);
    ExpectNear(camera.GetAppliedPosition(), Vector3(0.0f, 5.0f, -15.0f));
    // The target is straight again, and a tenth of the way back leaves 0.9 of the turn reached
    // before.
    EXPECT_NEAR(Heading(camera.GetAppliedRotation()), 0.9f * 0.1f * fullTurn, 1e-3f);
}

TEST_F(CameraControlsTest, FirstPersonSkipsPullInAndProbes) {
    // Every ray hits at 0.2, which would pull a chase view in to (0, 2.2, -3); in first person the
    // full offset has to remain.
    world.ray = [](const Vector3&, const Vector3&, float& fraction) {
        fraction = 0.2f;
        return true;
    };
    DriverCameraControl2 camera(0);
    camera.isFirstPerson = true;
    camera.Update(1.0f / 60.0f);
    Apply(camera);
    ExpectNear(camera.GetAppliedPosition(), Vector3(0.0f, 5.0f, -15.0f));
}

TEST_F(CameraControlsTest, WithoutARiderNothingMovesAndResetForgetsTheBike) {
    // The world has no subject 3, so this camera never finds a bike.
    DriverCameraControl2 lonely(3);
    lonely.Update(1.0f / 60.0f);
    // A position no camera would produce, so that any write to the frame shows up.
    kit::gfx::FrameTranslate(frameHandle, kit::gfx::V3{7.0f, 8.0f, 9.0f}, kit::gfx::kCombineReplace);
    Apply(lonely);
    ExpectNear(FramePosition(), Vector3(7.0f, 8.0f, 9.0f));
    EXPECT_FALSE(lonely.hasBike);

    DriverCameraControl2 camera(0);
    camera.Update(1.0f / 60.0f);
    // The update found a bike, but after Reset applying must leave the frame alone, just as for
    // the camera without a rider.
    camera.Reset();
    Apply(camera);
    ExpectNear(FramePosition(), Vector3(7.0f, 8.0f, 9.0f));
    world.subjects.clear(); // the rider is gone: Update does nothing either
    camera.Update(1.0f / 60.0f);
    EXPECT_FALSE(camera.hasBike);
}

// Player 0 cycles through cameras 0 to 3 and player 1 through 4 to 7, each wrapping within its own
// four. With two players the other's camera is skipped: from 4 with 5 taken the next is 6, and
// from 6 with 7 taken it wraps to 4.
TEST(ChaseCameraCycling, EachPlayerCyclesItsOwnFour) {
    struct Case {
        int active, player, other;
        bool two;
        int next;
    };
    const Case cases[] = {
        {0, 0, 0, false, 1}, {2, 0, 0, false, 3}, {3, 0, 0, false, 0}, {3, 0, 4, true, 0},
        {7, 1, 0, true, 4},  {4, 1, 5, true, 6},  {6, 1, 7, true, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextChaseCameraIndex(c.active, c.player, c.other, c.two), c.next)
            << c.active << " " << c.player;
    }
}

// Stands in for a mouse: the test sets the fields, and the camera reads them through the
// InputController as action values of player 0. Other players and actions get kNotHandled.
class MouseMapper : public InputMapper {
public:
    float dx = 0.0f, dy = 0.0f;
    int buttons = 0;
    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    float GetValue(int action, int player) override {
        if (player != 0)
            return kNotHandled;
        if (action == FreeCameraControl::kActionMouseX)
            return dx;
        if (action == FreeCameraControl::kActionMouseY)
            return dy;
        if (action == FreeCameraControl::kActionMouseButtons)
            return static_cast<float>(buttons);
        return kNotHandled;
    }
    void Update(float) override {}
    bool AnyInput() override { return false; }
};

TEST(FreeCamera, MouseTurnsFliesAndPans) {
    MouseMapper mouse;
    // The controller is shared by the whole program and is given the address of a local, so the
    // mapper must be unregistered before the test ends.
    InputController::Instance()->RegisterInputMapper(&mouse);
    FreeCameraControl camera;
    camera.SetPosition(Vector3(0.0f, 10.0f, 0.0f));
    camera.Activate();

    mouse.buttons = 1; // left: turn
    mouse.dx = 2.0f;
    mouse.dy = 1.0f;
    camera.OnInput(0.5f);
    // Turning is half the mouse value times the time: 2 * 0.5 * 0.5 = 0.5 about y, with the sign
    // reversed, and 1 * 0.5 * 0.5 = 0.25 about x.
    EXPECT_FLOAT_EQ(camera.angleY, -0.5f);
    EXPECT_FLOAT_EQ(camera.angleX, 0.25f);

    camera.angleX = camera.angleY = 0.0f;
    mouse.buttons = 2; // right: along the view
    mouse.dy = -1.0f;
    camera.OnInput(0.1f);
    // With both angles 0 the view is along +z. Moving the mouse by -1 for 0.1 s flies 10 forward,
    // so 100 per second; dx is still 2 and has no effect with this button.
    ExpectNear(*camera.GetPosition(), Vector3(0.0f, 10.0f, 10.0f));

    mouse.buttons = 0x10; // middle: pan
    mouse.dx = 1.0f;
    mouse.dy = 1.0f;
    camera.OnInput(0.1f);
    // Panning moves against the mouse at the same rate: 10 off x and 10 off y, with z unchanged.
    ExpectNear(*camera.GetPosition(), Vector3(-10.0f, 0.0f, 10.0f));

    mouse.buttons = 0; // nothing held: nothing moves
    camera.OnInput(0.1f);
    ExpectNear(*camera.GetPosition(), Vector3(-10.0f, 0.0f, 10.0f));

    kit::gfx::Frame* frame = kit::gfx::FrameCreate();
    RwFrameWrapper wrapper(frame);
    camera.ApplyToFrame(wrapper);
    EXPECT_FLOAT_EQ(kit::gfx::FrameGetMatrix(frame)->pos.x, -10.0f);
    kit::gfx::FrameDestroy(frame);
    camera.Deactivate();
    InputController::Instance()->UnregisterInputMapper(&mouse);
}

TEST(CameraControlRegistry, BothControlsAreCreatedByName) {
    RegisterCameraControls();
    for (const char* name : {"DriverCameraControl2", "FreeCameraControl"}) {
        // Create hands over a new object that the caller deletes. The class name has to match the
        // name it was registered under.
        CameraControl* control = CameraControlRegistry().Create(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_STREQ(control->GetClassName(), name);
        delete control;
    }
}

} // namespace
