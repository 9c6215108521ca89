/*
 * Tests for the bike controller's command queue, brake input and the wobble and swerve a hit
 * causes, then for the two integrators, a damped spring and a first-order filter, stepped by hand
 * with no physics world. The controller tests share a fixture because the game mode and the swerve
 * speed limit are global state: the mode decides which commands are queued, and the limit scales
 * the swerve.
 */
#include "physics/BikeController.h"
#include "TestController.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "physics/DampedSpring.h"
#include "physics/FirstOrderFilter.h"

#include <gtest/gtest.h>

namespace {

using biketest::TestController;

CharacterCommand Command(int number) { return CharacterCommand{number, 0.0f, 0}; }

class BikeControllerTest : public ::testing::Test {
protected:
    void SetUp() override { GameParameters::Instance()->game_mode = kGameModeGangWar; }
    void TearDown() override {
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
        // Static, so the zero set by the swerve test would otherwise carry over into later tests.
        BikeController::maxSwerveSpeed = 300.0f;
    }
    TestController controller;
};

TEST_F(BikeControllerTest, CommandsComeBackNewestFirst) {
    for (int command : {9, 4, 35})
        controller.PushCommand(Command(command));
    CharacterCommand out;
    for (int expected : {35, 4, 9}) {
        ASSERT_TRUE(controller.PopCommand(out));
        EXPECT_EQ(out.command, expected);
    }
    EXPECT_FALSE(controller.PopCommand(out));
}

TEST_F(BikeControllerTest, TimeAttackDropsFightingCommandsOnly) {
    GameParameters::Instance()->game_mode = kGameModeTimeAttack;
    for (int command : {0, 1, 3, 4, 9, 10, 11, 12, 22, 23, 24, 28, 29, 30, 31, 33, 34}) {
        controller.PushCommand(Command(command));
        // Checked after each push, so a failure names the command that got through.
        EXPECT_TRUE(controller.IsCommandQueueEmpty()) << command;
    }
    for (int command : {15, 20, 35, 36})
        controller.PushCommand(Command(command));
    EXPECT_EQ(controller.commands.size(), 4u);
}

TEST_F(BikeControllerTest, BrakeIsClamped) {
    controller.SetBrake(1.7f);
    EXPECT_EQ(controller.GetBrake(), 1.0f);
    controller.SetBrake(-0.2f);
    EXPECT_EQ(controller.GetBrake(), 0.0f);
}

TEST_F(BikeControllerTest, WobbleAndSwerveFromAHit) {
    controller.StartWobble(0.9f, false);
    // Matches a strength capped at 0.6 times -0.38; the flag flips the sign.
    EXPECT_FLOAT_EQ(controller.wobble.velocity, -0.228f);
    EXPECT_EQ(controller.wobble.damping, 7.0f);
    EXPECT_EQ(controller.wobble.stiffness, -4.0f);
    controller.StartWobble(0.9f, true);
    EXPECT_FLOAT_EQ(controller.wobble.velocity, 0.228f);
    // No lower bound on the strength.
    controller.StartWobble(-2.0f, false);
    EXPECT_FLOAT_EQ(controller.wobble.velocity, 0.76f);

    // Falls linearly to zero at the speed limit: 0.6 x 6 x (1 - 150 / 300) = 1.8, and stays zero
    // beyond it instead of turning negative.
    EXPECT_FLOAT_EQ(BikeController::SwerveVelocity(0.6f, 0.0f), 3.6f);
    EXPECT_FLOAT_EQ(BikeController::SwerveVelocity(0.6f, 150.0f), 1.8f);
    EXPECT_EQ(BikeController::SwerveVelocity(0.6f, 300.0f), 0.0f);
    EXPECT_EQ(BikeController::SwerveVelocity(0.6f, 420.0f), 0.0f);
    // A zero limit must give no swerve rather than a division by zero.
    BikeController::maxSwerveSpeed = 0.0f;
    EXPECT_EQ(BikeController::SwerveVelocity(0.6f, 100.0f), 0.0f);
    controller.StartWobble(0.5f, false);
    EXPECT_EQ(controller.swerve.velocity, 0.0f);
}

TEST(DampedSpringTest, StepsVelocityThenPosition) {
    DampedSpring spring{1.0f, 2.0f, -4.0f, 0.5f};
    // velocity = 1 + (-4 x 0.5 - 2 x 1) x 0.1 = 0.6; position = 0.5 + 0.1 x 0.6.
    EXPECT_FLOAT_EQ(spring.Update(0.1f), 0.56f);
    EXPECT_FLOAT_EQ(spring.velocity, 0.6f);
    // A restoring spring settles at rest.
    for (int i = 0; i < 2000; ++i)
        spring.Update(0.01f);
    EXPECT_NEAR(spring.position, 0.0f, 1e-4f);
}

TEST(FirstOrderFilterTest, SettlesAtGainOverDamping) {
    FirstOrderFilter filter{0.0f, 2.0f, 3.0f};
    // First step from rest: 0 + (3 x 1 - 2 x 0) x 0.1 = 0.3; it settles where 3 x 1 = 2 x value,
    // at 1.5.
    EXPECT_FLOAT_EQ(filter.Update(1.0f, 0.1f), 0.3f);
    for (int i = 0; i < 5000; ++i)
        filter.Update(1.0f, 0.01f);
    EXPECT_NEAR(filter.value, 1.5f, 1e-4f);
}

} // namespace
