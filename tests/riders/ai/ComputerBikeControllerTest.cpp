// The computer controller's rules as tables: throttle and brake for a target speed,
// the target angle and the steering filter, the bend's speed limit, the lean-over, the
// mode changes and the settings.
#include "riders/ai/ComputerBikeController.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/GameModes.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "riders/Character.h"
#include "riders/ai/AiBendTable.h"
#include "riders/ai/ComputerBikeAi.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Puts a real controller between a rider, a bike and a planning AI, so each test can call one rule
// directly and read the result from the controller or the bike's input. The settings objects are
// shared by the whole process, not owned by the fixture, so a value changed in one test reaches
// the next unless SetUp or TearDown puts it back.
class ControllerRules : public ::testing::Test {
protected:
    void SetUp() override {
        *GameSettings::Instance() = GameSettings();
        GameParameters::Instance()->raceType = kRaceTypeRace;
        // The raw pointer is kept so the tests can reach the controller's own methods and fields
        // after the rider has been given it.
        controller = new ComputerBikeController(&planned);
        rider.SetController(controller);
        rider.SetBike(&bike);
        rider.Activate();
        rider.SetState(CHAR_STATE_RIDING);
    }
    void TearDown() override {
        // The bike is unhooked while both objects still exist, before the members are destroyed.
        rider.SetBike(nullptr);
        // Tests write through the reference that GetSettings returns, so the whole struct is
        // replaced by its defaults rather than restored field by field.
        ComputerBikeController::GetSettings() = ComputerBikeController::Settings{};
        GameParameters::Instance()->raceType = kRaceTypeRace;
        DifficultySettings::Instance()->track.maxCentrifugalForce = 350.0f;
    }

    // Declaration order matters: members are destroyed in reverse, so the planner goes before the
    // rider it points to, and the rider before the bike.
    Bike bike;
    Character rider;
    ComputerBikeAi planned{&rider};
    ComputerBikeController* controller = nullptr;
};

// The throttle ramp shows where the target is 10: (10 - 0) / 20 = 0.5. At a target of 80 the
// equal-speed row expects full throttle although the difference is 0, so the ramp must not apply
// there. Braking at 100 for a target of 80 is 20 / 40 = 0.5, and 60 / 40 = 1.5 is capped at 1. At
// -10 the raw difference of 20 would give full throttle; the expected 0.5 needs the speed floored
// at 0.
TEST_F(ControllerRules, TargetSpeedBecomesThrottleOrBrake) {
    struct Case {
        const char* what;
        float speed, target, throttle, brake;
        CharState state;
    } cases[] = {
        {"from below 20 km/h or more: full throttle", 0.0f, 25.0f, 1.0f, 0.0f, CHAR_STATE_RIDING},
        {"below 20 km/h: (v - s) / 20", 0.0f, 10.0f, 0.5f, 0.0f, CHAR_STATE_RIDING},
        {"over it: (s - v) / 40", 100.0f, 80.0f, 0.0f, 0.5f, CHAR_STATE_RIDING},
        {"60 km/h over saturates", 140.0f, 80.0f, 0.0f, 1.0f, CHAR_STATE_RIDING},
        {"exactly at the target: throttle", 80.0f, 80.0f, 1.0f, 0.0f, CHAR_STATE_RIDING},
        {"rolling backwards counts as standing", -10.0f, 10.0f, 0.5f, 0.0f, CHAR_STATE_RIDING},
        {"jacking never brakes", 140.0f, 80.0f, 1.0f, 0.0f, CHAR_STATE_JACKING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on every pass because the last row switches the rider to jacking, and the rows
        // before it depend on plain riding.
        rider.SetState(c.state);
        bike.speed = c.speed;
        // Both pedals are cleared first, so a value left by the previous row cannot satisfy the
        // checks.
        controller->accelerator = 0.0f;
        controller->brake = 0.0f;
        controller->SetTargetSpeed(c.target);
        EXPECT_FLOAT_EQ(controller->accelerator, c.throttle);
        EXPECT_FLOAT_EQ(controller->brake, c.brake);
        EXPECT_FLOAT_EQ(controller->GetTargetSpeed(), c.target);
    }
    controller->steering = 0.25f;
    // PostUpdate is what carries the controller's values to the bike. The pedals still hold the
    // jacking row's result, throttle 1 and brake 0, so reordering the table changes the pedal
    // expected below.
    controller->PostUpdate(0.02f);
    EXPECT_FLOAT_EQ(bike.driverInput.steering, 0.25f);
    EXPECT_FLOAT_EQ(bike.driverInput.pedal, 0.0f - 1.0f); // brake - throttle
    EXPECT_FLOAT_EQ(bike.driverInput.tuning[0], 1.0f);
    EXPECT_FLOAT_EQ(bike.driverInput.tuning[1], 0.02f);
}

// The wrap has to come before the clamp. 200 degrees is really 160 to the other side, so it must
// end at -45; clamping first would give +45 and steer the wrong way. 370 wraps to 10 and needs no
// clamp. NaN fails every ordered comparison and could slip through a plain clamp, so it has its
// own row expecting 0.
TEST_F(ControllerRules, TheTargetAngleWrapsAndClamps) {
    struct Case {
        float degrees, clamped;
    } cases[] = {
        {200.0f, -45.0f}, // -160 first
        {-200.0f, 45.0f},
        {30.0f, 30.0f},
        {370.0f, 10.0f},
        {-44.0f, -44.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputerBikeController::ClampTargetAngle(c.degrees), c.clamped) << c.degrees;
}

TEST_F(ControllerRules, TheSteeringFilterStaysBoundedOnLongFrames) {
    // One 0.3 s frame equals six 0.05 s frames and stays within 45 degrees; a 1/60 s
    // frame is one plain step of the filter.
    ComputerBikeController other(nullptr);
    // The arguments are the target angle, the skid energy, the speed in km/h and the frame time in
    // seconds.
    const float once = controller->FilterSteering(45.0f, 0.0f, 100.0f, 0.3f);
    float sixTimes = 0.0f;
    // The filter carries its state from call to call inside the controller, so these six calls
    // need an instance of their own, and only the last result is comparable with the single long
    // frame.
    for (int i = 0; i < 6; ++i)
        sixTimes = other.FilterSteering(45.0f, 0.0f, 100.0f, 0.05f);
    EXPECT_FLOAT_EQ(once, sixTimes);
    EXPECT_LE(std::fabs(once), 45.0f);
    // The hardest input for stability: full lock swapping sides on every long frame, starting with
    // -45 against the +45 state left by the first call.
    for (int i = 0; i < 20; ++i)
        EXPECT_LE(std::fabs(controller->FilterSteering(i % 2 ? 45.0f : -45.0f, 0.0f, 100.0f, 0.3f)), 45.0f);
    ComputerBikeController fresh(nullptr);
    const float dt = 1.0f / 60.0f;
    // A new instance starts from rest, so the first step can be worked out by hand: 30 x 1000 / 60
    // x 0.01 = 5 degrees.
    EXPECT_NEAR(fresh.FilterSteering(30.0f, 0.0f, 100.0f, dt), 30.0f * 1000.0f * dt * 0.01f, 1e-5f);
    // Skidding above 50 km/h softens the gain: energy 30 over min 10 and scale 10 gives
    // (30 - 0) / 10 = 3.
    ComputerBikeController::GetSettings().minSkidEnergySteeringAdjust = 10.0f;
    // Another new instance, because the expected value again assumes a filter at rest.
    ComputerBikeController skidding(nullptr);
    // The gain is divided by 3, giving 5 / 3 = 1.67 degrees. The minimum of 10 is not subtracted
    // from the energy; that would divide by 2 and give 2.5.
    EXPECT_NEAR(skidding.FilterSteering(30.0f, 30.0f, 100.0f, dt), 30.0f * 1000.0f / 3.0f * dt * 0.01f,
                1e-5f);
    // A scale of 0 or less makes no adjustment.
    ComputerBikeController::GetSettings().scaleSkidEnergySteeringAdjust = 0.0f;
    ComputerBikeController unscaled(nullptr);
    // With the scale at 0 a division by it would be meaningless, so the same skid must give the
    // full 5 degrees again.
    EXPECT_NEAR(unscaled.FilterSteering(30.0f, 30.0f, 100.0f, dt), 30.0f * 1000.0f * dt * 0.01f, 1e-5f);
}

// The limit in km/h is the square root of radius times force, using the radius without its sign:
// 50 m gives sqrt(17500) = 132 either way round. Tripling the force for members raises the speed
// only by sqrt(3), to 229.
TEST_F(ControllerRules, TheBendLimitsTheSpeed) {
    DifficultySettings::Instance()->track.maxCentrifugalForce = 350.0f;
    // The table works with 350, which holds only if the getter returns the stored force unscaled.
    EXPECT_FLOAT_EQ(DifficultySettings::Instance()->GetMaxCentrifugalForce(), 350.0f);
    struct Case {
        float radius;
        bool member;
        float limit;
    } cases[] = {
        {22.0f, false, std::sqrt(22.0f * 350.0f)}, // the hairpin: 88 km/h
        {-50.0f, false, std::sqrt(50.0f * 350.0f)},
        {50.0f, true, std::sqrt(50.0f * 1050.0f)}, // gang-war members hold three times the force
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ComputerBikeController::CurvatureSpeedLimit(c.radius, c.member), c.limit, 1e-3f)
            << c.radius;
    // The turn radius from two directions 5 m apart; straight roads have none.
    const Vector3 east(1.0f, 0.0f, 0.0f);
    const Vector3 turned(std::cos(0.1f), 0.0f, std::sin(0.1f));
    // Over 5 m this angle would be a radius of about 5556 m, which has to count as straight.
    const Vector3 barely(std::cos(0.0009f), 0.0f, std::sin(0.0009f));
    const Vector3 turnedLeft(std::cos(0.1f), 0.0f, -std::sin(0.1f));
    // Radius is distance over angle, 5 / 0.1 = 50 m, and the sign carries the side: negative
    // right, positive left.
    EXPECT_NEAR(ComputerBikeController::TurnRadius(east, turned), -50.0f, 0.01f) << "to the right (+z)";
    EXPECT_NEAR(ComputerBikeController::TurnRadius(east, turnedLeft), 50.0f, 0.01f) << "to the left";
    // Compared exactly, because straight is a fixed marker value and not a computed radius.
    EXPECT_EQ(ComputerBikeController::TurnRadius(east, east), ComputerBikeController::kStraightRadius);
    EXPECT_EQ(ComputerBikeController::TurnRadius(east, barely), ComputerBikeController::kStraightRadius);
}

TEST_F(ControllerRules, TheSpeedIsHeldForTheTightestBendUpToTwentyFiveMetresAhead) {
    // Track directions 5 m apart from the bike on; a turn of 0.1 rad between two of
    // them is a bend of 50 m, one of 0.2 rad a bend of 25 m.
    auto heading = [](float radians) { return Vector3(std::cos(radians), 0.0f, -std::sin(radians)); };
    using Turns = std::array<float, ComputerBikeController::kHeldStretches>;
    // The table holds six headings per row, so a change in the sample count must stop the test
    // here, before the loop below indexes the array.
    ASSERT_EQ(ComputerBikeController::kSpeedBendSamples, 6);
    struct Case {
        const char* what;
        std::array<float, 6> headings;
        float radius;
    } cases[] = {
        {"straight", {0, 0, 0, 0, 0, 0}, ComputerBikeController::kStraightRadius},
        {"only the stretch 20-25 m ahead turns", {0, 0, 0, 0, 0, 0.1f}, 50.0f},
        {"in the bend, straight 20-25 m ahead", {0, 0.2f, 0.4f, 0.4f, 0.4f, 0.4f}, 25.0f},
        {"an S-bend: right under the bike, left ahead", {0, -0.2f, -0.2f, -0.1f, 0, 0}, -25.0f},
    };
    // Headings are absolute, and each turn is the difference between neighbours. The S-bend row
    // yields -0.2, 0, 0.1, 0.1 and 0 rad, which are radii of -25 and 50 m where it turns. The
    // tightest is picked by size but returned with its sign, hence -25.
    for (const Case& c : cases) {
        Turns turns;
        for (size_t i = 0; i < turns.size(); ++i)
            turns[i] = AiBendTable::TurnBetween(heading(c.headings[i]), heading(c.headings[i + 1]));
        const float radius = ComputerBikeController::TightestTurnRadius(turns);
        if (c.radius == ComputerBikeController::kStraightRadius)
            EXPECT_EQ(radius, c.radius) << c.what;
        else
            EXPECT_NEAR(radius, c.radius, 0.01f) << c.what;
    }
}

// Limits are in km/h while the braking sum runs in m/s, so values are converted both ways. For the
// first stretch at 20 m/s the sum is sqrt(400 + 2 x 6 x 5) = 21.4 m/s, or 77 km/h. Each stretch
// gets its own sum, and the lowest result, the held limit included, wins.
TEST_F(ControllerRules, TheSpeedFallsInTimeForTheBendsBeyondTheHeldStretch) {
    // Stretch i beyond the held 25 m starts 25 + 5i m ahead: braking at a m/s^2 over the
    // (i + 1) x 5 m to it lets the bike ride sqrt(v^2 + 2ad) now.
    const auto kmh = [](float ms) { return ms * 3.6f; };
    const float open = 300.0f; // km/h: a stretch that limits nothing
    struct Case {
        const char* what;
        float held;
        std::vector<float> beyond;
        float deceleration, limit;
    } cases[] = {
        {"nothing beyond", 120.0f, {}, 6.0f, 120.0f},
        {"the held stretch is tighter", 80.0f, {90.0f}, 6.0f, 80.0f},
        {"a bend 25-30 m ahead", 150.0f, {kmh(20.0f)}, 6.0f, kmh(std::sqrt(400.0f + 60.0f))},
        {"the bend that needs the most braking wins",
         150.0f,
         {open, kmh(20.0f), kmh(10.0f), open},
         6.0f,
         kmh(std::sqrt(100.0f + 2.0f * 6.0f * 15.0f))},
        {"a farther, tighter bend may still allow more",
         150.0f,
         {open, kmh(20.0f), open, open, kmh(15.0f)},
         6.0f,
         kmh(std::sqrt(400.0f + 2.0f * 6.0f * 10.0f))},
        {"no braking: the bends beyond hold as they stand", 150.0f, {open, kmh(20.0f)}, 0.0f, kmh(20.0f)},
    };
    // In the farther-bend row, 15 m/s at 25 m allows sqrt(225 + 300) = 22.9 m/s, just above the
    // 22.8 that 20 m/s at 10 m allows, so the nearer bend decides. With no deceleration the
    // distance term vanishes and 20 m/s stays 72 km/h.
    for (const Case& c : cases)
        EXPECT_NEAR(ComputerBikeController::BrakingSpeedLimit(c.held, c.beyond, c.deceleration), c.limit,
                    0.01f)
            << c.what;
}

// With a tilt speed of 4 and a 0.1 s frame the factor is 1.4. Scraping is judged on the grown
// angle: 0.8 starts below the threshold but becomes 1.12. At 1.6 growth has stopped, otherwise it
// would reach 2.24.
TEST_F(ControllerRules, TheLeanOverGrowsAndScrapes) {
    GameSettings::Instance()->tiltSpeed = 4.0f;
    struct Case {
        const char* what;
        float angle;
        bool leaning;
        float dt, expected;
        bool scrape;
    } cases[] = {
        {"no lean-over", 0.5f, false, 0.1f, ComputerBikeController::kNoLeanOver, false},
        {"grows by 1 + dt x tiltSpeed", 0.5f, true, 0.1f, 0.7f, false},
        {"to the left too", -0.5f, true, 0.1f, -0.7f, false},
        {"scrapes above 1.0467", 0.8f, true, 0.1f, 1.12f, true},
        {"stops growing past 1.57", 1.6f, true, 0.1f, 1.6f, true},
    };
    for (const Case& c : cases) {
        bool scrape = false;
        EXPECT_NEAR(ComputerBikeController::LeanOverStep(c.angle, c.leaning, c.dt, &scrape), c.expected,
                    1e-5f)
            << c.what;
        EXPECT_EQ(scrape, c.scrape) << c.what;
    }
    // Above 3.14 (the "none" value among them) it restarts at 0.1 to either side.
    bool sides[2] = {false, false};
    // The side varies from call to call, so one call proves little. Forty make it very unlikely
    // that an even choice misses a side.
    for (int i = 0; i < 40; ++i) {
        // Starts true so that the check below fails unless the step itself writes false.
        bool scrape = true;
        const float restart =
            ComputerBikeController::LeanOverStep(ComputerBikeController::kNoLeanOver, true, 0.1f, &scrape);
        EXPECT_FLOAT_EQ(std::fabs(restart), 0.1f);
        EXPECT_FALSE(scrape);
        // The comparison serves as the index: 1 for a positive restart, 0 for a negative one.
        sides[restart > 0.0f] = true;
    }
    EXPECT_TRUE(sides[0] && sides[1]);
    // Through the frame pass: without the flag the bike's angle is "none".
    bike.driverInput.leanOver = 0.5f;
    controller->UpdateLeanOver(0.1f);
    EXPECT_EQ(bike.driverInput.leanOver, ComputerBikeController::kNoLeanOver);
    // The previous pass left the bike's angle at "none", so raising the flag now takes the restart
    // path to 0.1 instead of growing an old angle.
    controller->leanOver = true;
    controller->UpdateLeanOver(0.1f);
    EXPECT_FLOAT_EQ(std::fabs(bike.driverInput.leanOver), 0.1f);
}

// A request is only stored; PostUpdate carries it out, so the current mode cannot change halfway
// through a frame. The steps build on each other, each starting from the mode the last one left.
TEST_F(ControllerRules, ModesStartInTheRaceAndChangeOnlyInPostUpdate) {
    ASSERT_TRUE(controller->Attach());
    EXPECT_EQ(controller->GetMode(), AI_MODE_RACE);
    EXPECT_EQ(controller->GetRequestedMode(), AI_MODE_RACE);
    ASSERT_NE(controller->GetRaceNavigation(), nullptr);
    controller->RequestMode(AI_MODE_SCOUT);
    EXPECT_EQ(controller->GetMode(), AI_MODE_RACE);
    controller->PostUpdate(0.02f);
    EXPECT_EQ(controller->GetMode(), AI_MODE_SCOUT);
    EXPECT_FALSE(planned.IsFormationSteering());
    controller->RequestMode(AI_MODE_FORMATION);
    controller->PostUpdate(0.02f);
    EXPECT_TRUE(planned.IsFormationSteering());
    // In time attack the mode never changes.
    GameParameters::Instance()->raceType = kRaceTypeTimeAttack;
    controller->RequestMode(AI_MODE_RACE);
    // Formation must survive this pass although the race mode was requested, because the race type
    // is time attack by now.
    controller->PostUpdate(0.02f);
    EXPECT_EQ(controller->GetMode(), AI_MODE_FORMATION);
    // A forced replan waits for the next strategies: outside gang war no race strategy
    // falls back for it, so it stays (the race strategy's tests take it in gang war).
    controller->ForceReplan(1.0f);
    EXPECT_TRUE(controller->HasForceReplanRequest());
    GameParameters::Instance()->raceType = kRaceTypeRace;
    // Reset returns to the race mode at once, with no PostUpdate in between, and leaves the
    // pending replan request standing.
    EXPECT_TRUE(controller->Reset());
    EXPECT_TRUE(controller->HasForceReplanRequest());
    EXPECT_EQ(controller->GetMode(), AI_MODE_RACE);
    EXPECT_TRUE(planned.IsReplanForced());
    EXPECT_TRUE(controller->Detach());
    // The race navigation lives from Attach to Detach, so a pointer taken from the getter must not
    // be kept beyond that.
    EXPECT_EQ(controller->GetRaceNavigation(), nullptr);
}

TEST_F(ControllerRules, TheSettingsRoundTrip) {
    ASSERT_TRUE(controller->Attach());
    // A reference to the shared settings, so the checks at the end see what the reader wrote
    // without fetching them again.
    ComputerBikeController::Settings& values = ComputerBikeController::GetSettings();
    // Values written here must differ from the defaults, or the final checks would pass even if
    // nothing were read back.
    values.steeringDamping = 1200.0f;
    values.smoothSteering = false;
    values.combatVicinity = 25.0f;
    controller->velocityBrakeFactor = 35.0f;
    constexpr int kRoom = 16384;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        // The inner scope destroys the writer before the buffer is examined, so anything it still
        // writes on the way out is included.
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("Controller", controller);
    }
    // Only the bytes up to the write position are taken; the rest of the buffer is unused room and
    // there is no terminator to rely on.
    const std::string text(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    // Each key is searched with its quotes, so a longer name containing it does not count. This
    // checks presence only, not order or nesting.
    for (const char* key : {"velocityBrakeFactor",
                            "velocityAccelerationFactor",
                            "wobbleStiffness",
                            "wobbleDamping",
                            "wobbleStrengthMultiplier",
                            "swerveStiffness",
                            "swerveDamping",
                            "swerveStrengthMultiplier",
                            "maxSwerveSpeed",
                            "formationTorqueMultiplier",
                            "formationFrictionMultiplier",
                            "ComputerBikeAI",
                            "AiRaceNavigation",
                            "AiFormationNavigation",
                            "AiFormationStrategy",
                            "AiCombatStrategy",
                            "AiScoutStrategy",
                            "AiCombatHitController",
                            "scout distance",
                            "summoning nervousness",
                            "combat vicinity",
                            "enable combat mode",
                            "minSkidEnergySteeringAdjust",
                            "scaleSkidEnergySteeringAdjust",
                            "steeringDamping",
                            "steeringSpring",
                            "curvatureDamping",
                            "curvatureSpring",
                            "curvatureSteerFactor",
                            "smoothSteering",
                            "brakingDeceleration"})
        EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << key << "\n" << text;
    // Wipes the changed values between writing and reading, so that they can only come back from
    // the text.
    values = ComputerBikeController::Settings{};
    // This factor is a field of the controller, not part of the shared settings, so it needs its
    // own reset.
    controller->velocityBrakeFactor = 40.0f;
    // The copy is exactly as long as the text, with no terminating zero, so the reader has to stop
    // by the given length.
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    {
        AsciiSerializer reader(&in, false, "bikes.txt");
        reader.SerializeObject("Controller", controller);
    }
    EXPECT_FLOAT_EQ(values.steeringDamping, 1200.0f);
    EXPECT_FALSE(values.smoothSteering);
    EXPECT_FLOAT_EQ(values.combatVicinity, 25.0f);
    EXPECT_FLOAT_EQ(controller->velocityBrakeFactor, 35.0f);
}

} // namespace
