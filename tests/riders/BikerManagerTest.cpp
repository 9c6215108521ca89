/*
 * Checks the rider manager through its public calls: progress and distances between riders, the
 * turn-taking of the AI planners, the light tinting around each bike's draw, and which riders a
 * frame skips. The manager is one shared instance, so the fixture sets a 1000-metre track before a
 * test and clears riders and settings after it. Riders are placed by their total track position,
 * counted in laps, and the expected values follow from that by hand. Small subclasses of planner,
 * bike, rider and controller record what the manager does to them. The last test builds bikes
 * through BikerRacers, with the physics engine running, and looks them up through the same
 * manager.
 */
#include "riders/BikerManager.h"
#include "RosterRider.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/MessageServer.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/DisplaySettings.h"
#include "render/Light.h"
#include "riders/Character.h"
#include "riders/ai/AiRaceStrategyParameters.h"
#include "riders/ai/ComputerBikeAi.h"
#include "tests/physics/TestController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

using ridertest::AddRider;

// With a track of 1000 metres, one lap of progress is 1000 m and 0.001 is 1 m, so the expected
// distances can be read straight off the positions.
class BikerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager->trackLength = 1000.0f;
        GameParameters::Instance()->player_count = 1;
    }
    void TearDown() override {
        // The manager outlives the test, so riders, planner turn and track length would otherwise
        // carry over into the next one.
        manager->Clear();
        manager->Reset();
        manager->trackLength = 0.0f;
        GameParameters::Instance()->player_count = 1;
    }
    BikerManager* manager = BikerManager::Instance();
};

TEST_F(BikerManagerTest, IsTheBikesRoster) { EXPECT_EQ(BikeRoster::Get(), manager); }

// Whole laps are dropped before the shorter way is chosen: 0.95 - 3.05 is -2.1 laps, which leaves
// -0.1 lap or -100 m. The sign is positive when the first position is ahead.
TEST_F(BikerManagerTest, WrappedDistanceTakesTheShortWayRound) {
    struct Case {
        float a, b, metres;
    } cases[] = {{1.25f, 1.0f, 250.0f},
                 {1.0f, 1.25f, -250.0f},
                 {2.05f, 1.95f, 100.0f},
                 {0.95f, 3.05f, -100.0f},
                 {1.0f, 1.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(BikerManager::WrappedDistance(c.a, c.b, 1000.0f), c.metres, 0.05f);
}

// Each pair is measured four ways. For 2.6 and 1.0 the plain difference is 1.6 laps or 1600 m;
// wrapped, 0.6 lap ahead is more than half a lap, so it becomes 0.4 behind, -400 m; the lap
// distance is the same gap without its sign, 0.4.
TEST_F(BikerManagerTest, DistanceFunctionsAcrossTheWrapAndBelowZero) {
    struct Case {
        float a, b;
        float wrapped; // metres
        float unwrapped;
        float lapDistance;
    } cases[] = {
        {0.1f, 0.9f, 200.0f, -800.0f, 0.2f},    // just past the line and just before it
        {0.9f, 0.1f, -200.0f, 800.0f, 0.2f},    //
        {0.75f, 0.2f, -450.0f, 550.0f, 0.45f},  // over half a lap on is behind
        {0.2f, 0.75f, 450.0f, -550.0f, 0.45f},  //
        {-0.1f, 0.2f, -300.0f, -300.0f, 0.3f},  // below 0 (behind the grid's line)
        {-0.3f, 0.25f, 450.0f, -550.0f, 0.45f}, //
        {2.6f, 1.0f, -400.0f, 1600.0f, 0.4f},   // laps apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        Character* a = AddRider(0, c.a);
        Character* b = AddRider(1, c.b);
        EXPECT_NEAR(manager->GetWrappedDistance(a, b), c.wrapped, 0.05f);
        EXPECT_NEAR(manager->GetDistance(a, b), c.unwrapped, 0.05f);
        // This one answers in laps, not metres, hence the division by the track length.
        EXPECT_NEAR(manager->GetDistanceDifference(a->GetBike(), b->GetBike()), c.unwrapped / 1000.0f, 1e-5f);
        EXPECT_NEAR(BikerManager::GetWrappedLapDistance(c.a, c.b), c.lapDistance, 1e-4f);
        // Frees ids 0 and 1 for the next pair.
        manager->Clear();
    }
}

TEST_F(BikerManagerTest, PlayersProgressSkipsMissingRiders) {
    GameParameters* parameters = GameParameters::Instance();
    // No rider: 0.
    EXPECT_EQ(manager->GetPlayersProgress(), 0.0f);
    EXPECT_EQ(manager->GetDistanceToPlayers(0.3f), 0.0f);
    // One player: rider 0's; with two the larger of riders 0 and 1 (rider 1 missing:
    // rider 0's alone).
    AddRider(0, 1.2f, 2);
    // Two players are announced while only rider 0 exists, so the search has to pass over the gap
    // at id 1.
    parameters->player_count = 2;
    EXPECT_FLOAT_EQ(manager->GetPlayersProgress(), 1.2f);
    Character* second = AddRider(1, 1.5f, 2);
    EXPECT_FLOAT_EQ(manager->GetPlayersProgress(), 1.5f);
    // The nearer player counts.
    EXPECT_NEAR(manager->GetDistanceToPlayers(0.3f), 0.1f, 1e-4f);
    parameters->player_count = 1;
    EXPECT_FLOAT_EQ(manager->GetPlayersProgress(), 1.2f);
    // Laps are ignored here: a position of 0.3 is 0.1 from a player at 1.2, because only the 0.2
    // within the lap counts. With both players, rider 1 at 1.5 was 0.2 away and lost to the same
    // 0.1.
    EXPECT_NEAR(manager->GetDistanceToPlayers(0.3f), 0.1f, 1e-4f);
    // Rider 1 no longer counts as a player, so its bike is measured against rider 0 alone: 1.5 -
    // 1.2 = 0.3, positive when the bike is ahead.
    EXPECT_NEAR(manager->GetProgressToPlayers(second->GetBike()), 0.3f, 1e-5f);
}

// The riders at 1.5 m and 2.5 m stand on either side of the limit. The one 10 m back must give no
// result either, though going round the lap it is 990 m ahead.
TEST_F(BikerManagerTest, NearestRiderAheadIsMoreThanTwoMetresOn) {
    Character* rider = AddRider(0, 0.5f);
    Character* close = AddRider(1, 0.5015f); // 1.5 m on
    Character* behind = AddRider(2, 0.49f);  // 10 m back
    EXPECT_EQ(manager->GetNearestRiderAhead(rider), nullptr);
    Character* ahead = AddRider(3, 0.5025f); // 2.5 m on
    Character* further = AddRider(4, 0.6f);
    EXPECT_EQ(manager->GetNearestRiderAhead(rider), ahead);
    // An inactive rider is passed over in the search, so the answer moves on to the one 100 m
    // ahead.
    ahead->inactive = true;
    EXPECT_EQ(manager->GetNearestRiderAhead(rider), further);
    (void)close;
    (void)behind;
}

TEST_F(BikerManagerTest, TheLeaderIsAboveMinusOneAndTheTimeBehindCountsLapsWithATime) {
    EXPECT_EQ(manager->GetRaceLeader(nullptr), nullptr); // no rider
    Character* grid = AddRider(0, -1.0f);
    grid->state = CHAR_STATE_RIDING;
    EXPECT_EQ(manager->GetRaceLeader(nullptr), nullptr); // -1 is no progress
    grid->GetBike()->trackPlace.totalTrackPosition = -0.99f;
    EXPECT_EQ(manager->GetRaceLeader(nullptr), grid);

    Character* leader = AddRider(1, 3.5f);
    leader->state = CHAR_STATE_RIDING;
    leader->race.lapTimes[0] = 58.0f;
    leader->race.lapTimes[1] = 59.0f;
    grid->race.lapsBegun = 3; // riding lap 3: laps 1 and 2 compared
    // The leader's two laps add up to 58 + 59 = 117 while this rider's sum holds only the 60 of
    // lap 1, so the expected result is 60 - 117 = -57.
    grid->race.lapTimes[0] = 60.0f;
    grid->race.lapTimes[1] = -1.0f; // lap 2 without a time: left out
    EXPECT_NEAR(manager->GetTimeBehindLeader(grid->GetBike()), 60.0f - 117.0f, 1e-3f);
    // The leader itself gets the fixed answer -1, not 0.
    EXPECT_EQ(manager->GetTimeBehindLeader(leader->GetBike()), -1.0f);
}

TEST_F(BikerManagerTest, ANinthRiderIsRefused) {
    for (int id = 0; id < kMaxRiders; ++id)
        AddRider(id, 0.0f);
    auto* ninth = new Character;
    ninth->id = kMaxRiders;
    // The log may already hold text from earlier tests, so the search starts at its present end.
    const size_t before = testsupport::ReadLog().size();
    EXPECT_FALSE(manager->AddRider(ninth));
    EXPECT_EQ(manager->GetRiderCount(), kMaxRiders);
    EXPECT_NE(testsupport::ReadLog().find("rider 8 refused", before), std::string::npos);
    // A refused rider is not taken over by the manager and stays the caller's to delete.
    delete ninth;
}

// A planner with scripted answers that counts its calls.
struct PlannerLog {
    // Each call adds the planner's letter, then "u" for Update or "R" for Replan, then a space:
    // "au bu aR " is both updated, then a given the background step.
    std::string calls;
};

// The two flags are the planner's answers. With plans set, Update reports that it planned this
// frame, which rules out the background step; with done set, Replan reports that it has finished,
// which passes the turn on.
class ScriptedPlanner : public ComputerBikeAi {
public:
    ScriptedPlanner(Character* rider, PlannerLog& log, char name)
        : ComputerBikeAi(rider), log(log), name(name) {}
    bool Update(float) override {
        log.calls += std::string(1, name) + "u ";
        return plans;
    }
    bool Replan(float) override {
        log.calls += std::string(1, name) + "R ";
        return done;
    }
    PlannerLog& log;
    char name;
    bool plans = false;
    bool done = true;
};

// The planners sit in slots 0 and 9, so the turn has to skip the empty slots between them and wrap
// from the last back to the first. The slot is not the rider's id: rider 1's planner is in slot 9.
TEST_F(BikerManagerTest, RoundRobinGivesOnePlannerABackgroundStepPerFrame) {
    PlannerLog log;
    Character* first = AddRider(0, 0.0f);
    Character* last = AddRider(1, 0.0f);
    first->state = last->state = CHAR_STATE_RIDING;
    auto* a = new ScriptedPlanner(first, log, 'a');
    auto* b = new ScriptedPlanner(last, log, 'b');
    manager->SetPlanner(0, a);
    manager->SetPlanner(9, b);
    EXPECT_EQ(manager->GetRoundRobinPlanner(), -1);
    const auto frame = [&] {
        log.calls.clear();
        manager->UpdateAiPlanning(0.02f);
        return log.calls;
    };
    // From -1 the turn starts at 0, without a background step.
    EXPECT_EQ(frame(), "au bu ");
    EXPECT_EQ(manager->GetRoundRobinPlanner(), 0);
    EXPECT_EQ(frame(), "au bu aR ");
    EXPECT_EQ(manager->GetRoundRobinPlanner(), 9);
    EXPECT_EQ(frame(), "au bu bR "); // 9 wraps to 0
    EXPECT_EQ(manager->GetRoundRobinPlanner(), 0);
    // A planner not done keeps its turn.
    a->done = false;
    EXPECT_EQ(frame(), "au bu aR ");
    EXPECT_EQ(manager->GetRoundRobinPlanner(), 0);
    // A frame in which one planned has no background step.
    b->plans = true;
    EXPECT_EQ(frame(), "au bu ");
    EXPECT_EQ(manager->GetRoundRobinPlanner(), 0);
    b->plans = false;
    // Crashed riders' planners neither plan nor replan.
    first->state = CHAR_STATE_CRASHED;
    // Planner a held the turn when its rider crashed. The turn passes to slot 9 in this frame, but
    // b gets no background step yet.
    EXPECT_EQ(frame(), "bu ");
    EXPECT_EQ(manager->GetRoundRobinPlanner(), 9);
    // Every slot empty: -1.
    manager->SetPlanner(0, nullptr);
    manager->SetPlanner(9, nullptr);
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(manager->GetRoundRobinPlanner(), -1);
}

// Counts its draws and what the two lights were while it drew.
class DrawnBike : public Bike {
public:
    // The lights are copied during the draw because the manager puts them back afterwards, when a
    // check could no longer see the tinted values.
    void Render() override {
        ++draws;
        if (lights[0]) {
            first = lights[0]->GetColor();
            second = lights[1]->GetColor();
            intensities[0] = lights[0]->GetIntensity();
            intensities[1] = lights[1]->GetIntensity();
        }
    }
    int draws = 0;
    Light* lights[2] = {};
    Color first, second;
    float intensities[2] = {};
};

class DrawnRider : public Character {
public:
    void Render() override { ++draws; }
    int draws = 0;
};

TEST_F(BikerManagerTest, RenderTintsTheLightsPerBikeAndHidesMaskedRiders) {
    AmbientLight ambient;
    DirectionalLight directional;
    // The three channels differ so that a swapped channel would show, and the intensities 0.7 and
    // 0.4 differ from the 1.0 expected during the draw.
    ambient.SetColor(Color::FromRGBA(0.5f, 1.0f, 0.8f, 1.0f), 0.7f);
    directional.SetColor(Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f), 0.4f);
    manager->SetLights(&ambient, &directional);
    DisplaySettings::Instance()->bikeAmbientLightingFactor = 0.5f;
    DrawnBike* bikes[2];
    DrawnRider* riders[2];
    for (int id = 0; id < 2; ++id) {
        riders[id] = new DrawnRider;
        riders[id]->id = id;
        bikes[id] = new DrawnBike;
        bikes[id]->lights[0] = &ambient;
        bikes[id]->lights[1] = &directional;
        riders[id]->SetBike(bikes[id]);
        riders[id]->Activate();
        manager->AddRider(riders[id]);
        manager->AddBike(bikes[id]);
    }
    bikes[0]->trackPlace.shadowColor = 0xFF204060u; // B = (0x20, 0x40, 0x60)
    // The bit number is the rider's id.
    manager->hiddenRiders = 1 << 1;
    manager->Render();
    EXPECT_EQ(bikes[0]->draws, 1);
    EXPECT_EQ(riders[0]->draws, 1);
    EXPECT_EQ(bikes[1]->draws, 0); // bit 1 hides rider 1 and its bike
    EXPECT_EQ(riders[1]->draws, 0);
    // First light: byte(((1 - f) x 255 + B x f) x L1) per channel; second: B.
    const Color first = bikes[0]->first;
    // Worked through with f = 0.5: red is (127.5 + 16) x 0.5 = 71.75, cut to 71; green (127.5 +
    // 32) x 1.0 gives 159; blue (127.5 + 48) x 0.8 gives 140. The tolerance of 1 covers the way
    // from byte to float and back.
    EXPECT_NEAR(first.r * 255.0f, int((127.5f + 0x20 * 0.5f) * 0.5f), 1.0f);
    EXPECT_NEAR(first.g * 255.0f, int((127.5f + 0x40 * 0.5f) * 1.0f), 1.0f);
    EXPECT_NEAR(first.b * 255.0f, int((127.5f + 0x60 * 0.5f) * 0.8f), 1.0f);
    EXPECT_NEAR(bikes[0]->second.r * 255.0f, 0x20, 1.0f);
    EXPECT_NEAR(bikes[0]->second.b * 255.0f, 0x60, 1.0f);
    EXPECT_FLOAT_EQ(bikes[0]->intensities[0], 1.0f);
    EXPECT_FLOAT_EQ(bikes[0]->intensities[1], 1.0f);
    // Put back after the draw.
    EXPECT_FLOAT_EQ(ambient.GetColor().r, 0.5f);
    EXPECT_FLOAT_EQ(ambient.GetIntensity(), 0.7f);
    EXPECT_FLOAT_EQ(directional.GetIntensity(), 0.4f);
    // Both lights are locals of this test, so the manager must let go of them before they go out
    // of scope.
    manager->SetLights(nullptr, nullptr);
}

// A controller that steers nothing; the tests queue its commands.
using QueueingController = biketest::TestController;

// Counts the settings-changed calls.
class SettingsController : public QueueingController {
public:
    void SettingsChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(BikerManagerTest, ReadDifficultySettingsReachEveryController) {
    Character* withController = AddRider(0, 0.0f);
    AddRider(1, 0.0f); // none: skipped
    auto* controller = new SettingsController;
    withController->SetController(controller);
    manager->NotifySettingsChanged();
    EXPECT_EQ(controller->changes, 1);
    // The settings file's whole read tells the manager.
    constexpr int kRoom = 1 << 14;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    AsciiSerializer writer(&out, true);
    // This serializer writes into memory, and the call still notifies the controllers, taking the
    // count from 1 to 2.
    DifficultySettings::Instance()->Serialize(writer, "AI Game Settings");
    EXPECT_EQ(controller->changes, 2);
}

TEST_F(BikerManagerTest, RaceStrategyParametersReachEveryControllerWrittenAndRead) {
    Character* rider = AddRider(0, 0.0f);
    auto* controller = new SettingsController;
    rider->SetController(controller);
    constexpr int kRoom = 1 << 14;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&out, true);
        AiRaceStrategyParameters::Instance()->Serialize(writer, "AI Race Strategy Parameters");
    }
    EXPECT_EQ(controller->changes, 1);
    // Tell gives the number of bytes written, and only those are copied for the reader; the rest
    // of the 16384-byte buffer is not text. The writer's own scope has ended by then.
    const int size = static_cast<int>(out.Tell());
    char* block = new char[size];
    std::memcpy(block, out.GetData(), size_t(size));
    MemFile in;
    in.SetBuffer(block, size, true);
    AsciiSerializer reader(&in, false, "levelai.txt");
    AiRaceStrategyParameters::Instance()->Serialize(reader, "AI Race Strategy Parameters");
    EXPECT_EQ(controller->changes, 2);
}

// Two separate reasons to be skipped: one rider has a bike but is inactive, the other is active
// but has no bike.
TEST_F(BikerManagerTest, InactiveAndBikelessRidersAreSkippedByTheRiderPasses) {
    Character* waiting = AddRider(0, 0.5f);
    waiting->inactive = true; // built, not yet handed over: before the race
    auto* controller = new QueueingController;
    waiting->SetController(controller);
    controller->PushCommand(CharacterCommand{kCommandCamera, 0.0f, 0});
    auto* bikeless = new Character;
    bikeless->id = 1;
    bikeless->Activate();
    bikeless->state = CHAR_STATE_CRASHED;
    bikeless->crashTimer = 1.0f;
    manager->AddRider(bikeless);
    // The step of 0.5 is large enough to leave a mark: a state pass over the bikeless rider would
    // have brought its timer of 1.0 down.
    manager->Update(0.5f);
    EXPECT_FALSE(controller->IsCommandQueueEmpty());         // no commands taken
    EXPECT_FALSE(waiting->GetBike()->driverInput.handbrake); // no start hold
    EXPECT_EQ(waiting->lastFrameTime, 0.0f);                 // no update
    EXPECT_FLOAT_EQ(bikeless->crashTimer, 1.0f);             // no state timers
    // Handed over, the same rider is held on the grid.
    waiting->Activate();
    manager->Update(0.5f);
    EXPECT_TRUE(waiting->GetBike()->driverInput.handbrake);
    EXPECT_TRUE(controller->IsCommandQueueEmpty());
}

TEST_F(BikerManagerTest, NearestActiveRiderAndItsDistance) {
    Character* a = AddRider(0, 1.5f);
    Character* b = AddRider(1, 1.52f);
    Character* c = AddRider(2, 1.49f);
    float d = 0.0f;
    // Nearest goes by size, while the result keeps its sign: the rider at 1.49 is at -10 m and
    // beats the one at 1.52, which is at +20 m.
    EXPECT_EQ(manager->GetNearestRider(a, &d), c);
    EXPECT_NEAR(d, -10.0f, 0.05f);
    c->inactive = true;
    EXPECT_EQ(manager->GetNearestRider(a, &d), b);
    EXPECT_NEAR(d, 20.0f, 0.05f);
    EXPECT_NEAR(manager->GetDistance(b, a), 20.0f, 0.05f);
    b->inactive = true;
    EXPECT_EQ(manager->GetNearestRider(a, &d), nullptr);
    // With no other active rider the distance is still written, as a huge value, so a caller
    // comparing distances finds nothing near.
    EXPECT_EQ(d, 1e20f);
    EXPECT_EQ(manager->GetCharacter(3), nullptr);
    EXPECT_EQ(manager->GetCharacter(-1), nullptr);
}

TEST_F(BikerManagerTest, ProgressToPlayersIsWrapped) {
    AddRider(0, 2.1f);
    Character* computer = AddRider(1, 1.8f);
    EXPECT_NEAR(manager->GetWrappedProgressToPlayers(computer->GetBike()), -0.3f, 1e-5f);
    // 4.0 - 2.1 is 1.9 laps, which wraps to -0.1: the computer rider counts as just behind the
    // player although it is almost two laps on.
    computer->GetBike()->trackPlace.totalTrackPosition = 4.0f;
    EXPECT_NEAR(manager->GetWrappedProgressToPlayers(computer->GetBike()), -0.1f, 1e-5f);
}

} // namespace

#include "physics/PhysicsEngine.h"
#include "physics/Vehicle.h"
#include "riders/BikerRacers.h"

namespace {

// The collision shapes are loaded before the bikes are created. The second bike takes variant 6 at
// index 1, so mixing up the two would show.
TEST(BikerRacersTest, BikesWithBodiesAndVehiclesThenNothing) {
    PhysicsEngine::Instance()->Init();
    BikerRacers racers;
    racers.LoadCollisionShapes({1, 6});
    for (int i = 0; i < 2; ++i)
        racers.AddBike(racers.CreateBike(i, i == 0 ? 1 : 6, i));
    std::vector<Object*> bikes = racers.GetBikes();
    ASSERT_EQ(bikes.size(), 2u);
    Bike* second = static_cast<Bike*>(bikes[1]);
    EXPECT_EQ(second->variant, 6);
    EXPECT_EQ(second->model, 1);
    EXPECT_EQ(second->GetChassis(), Bike::GetChassisBody(1));
    ASSERT_NE(second->GetVehicle(), nullptr);
    // A bike added through BikerRacers is found in the manager by its chassis body.
    EXPECT_EQ(BikerManager::Instance()->FindBikeIndex(Bike::GetChassisBody(1)), 1);
    // The racers and their chassis bodies are gone before the physics engine shuts down.
    racers.ClearRacers();
    EXPECT_TRUE(racers.GetBikes().empty());
    EXPECT_EQ(Bike::GetChassisBodyCount(), 0);
    PhysicsEngine::Instance()->Shutdown();
}

} // namespace
