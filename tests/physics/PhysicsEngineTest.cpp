/*
 * Checks how the physics engine cuts frame time into steps, which collision layers meet, and how
 * physics reports reach the log. The Engine fixture starts the one shared engine for each of its
 * tests and hooks a recorder into the world, so the lengths of the steps can be compared. Time
 * scale and engine are shared state: SetUp and TearDown put the scale back to 1, and the engine is
 * shut down after the test. The fatal report runs in a death test, because it ends the process.
 */
#include "physics/PhysicsEngine.h"
#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/File.h"
#include "kit/phys/World.h"
#include "physics/PhysicsError.h"
#include "physics/PhysicsParameters.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The world calls this during a step, so the list gives both the number of steps and their
// lengths.
struct StepRecorder : kit::phys::Action {
    std::vector<float> steps;
    void Apply(kit::phys::World&, float dt) override { steps.push_back(dt); }
};

struct Engine : ::testing::Test {
    PhysicsEngine* engine = PhysicsEngine::Instance();
    StepRecorder recorder;
    void SetUp() override {
        PhysicsParameters::Get()->timeScale = 1.0f;
        ASSERT_TRUE(engine->Init());
        // The world gets the address of a fixture member. Shutdown in TearDown runs before the
        // fixture is destroyed, so the world does not outlive the recorder.
        engine->GetWorld()->AddAction(&recorder);
    }
    void TearDown() override {
        PhysicsParameters::Get()->timeScale = 1.0f;
        engine->Shutdown();
    }
};

} // namespace

// Scaled frame time is added to the leftover. Below 0.0025 s, an eighth of the 0.02 s step, it is
// carried on; otherwise it is cut into equal steps, their number being time / 0.02 rounded to
// nearest and at least 1. The row with scale 2 has 0.001 + 0.04 = 0.041 s, which is 2.05 steps, so
// two of 0.0205 s.
TEST_F(Engine, UpdateStepsByTheFixedStepRule) {
    struct Frame {
        float scale;
        float dt;
        std::vector<float> steps;
        float leftover;
    };
    // Rows run in order on one engine: the leftover of a row feeds the next.
    const Frame frames[] = {
        {1, 0.0016f, {}, 0.0016f},       // below step / 8: carried whole
        {1, 0.02f, {0.0216f}, 0},        // carried + frame in one step
        {1, 0.03f, {0.015f, 0.015f}, 0}, // 1.5 + 0.5 -> 2 equal steps
        {1, 0.029f, {0.029f}, 0},        // 1.45 + 0.5 -> 1 step
        {1, 0.0025f, {0.0025f}, 0},      // exactly step / 8: 0 raised to 1
        {1, 0.001f, {}, 0.001f},
        {0, 0.02f, {}, 0.001f},            // scale 0: nothing more is added
        {2, 0.02f, {0.0205f, 0.0205f}, 0}, // scale 2 doubles the time
        {-1, 0.02f, {}, 0},                // a negative scale counts as 0
        {NAN, 0.02f, {}, 0},
        {-1, 0.5f, {}, 0},
        {1, 0.02f, {0.02f}, 0}, // and leaves no debt behind
    };
    for (const Frame& f : frames) {
        PhysicsParameters::Get()->timeScale = f.scale;
        recorder.steps.clear();
        engine->Update(f.dt);
        // This has to be an ASSERT: the loop below indexes both lists by the expected size.
        ASSERT_EQ(recorder.steps.size(), f.steps.size()) << "dt " << f.dt << " scale " << f.scale;
        for (size_t i = 0; i < f.steps.size(); ++i) {
            EXPECT_NEAR(recorder.steps[i], f.steps[i], 1e-6f) << "dt " << f.dt;
        }
        EXPECT_NEAR(engine->GetLeftover(), f.leftover, 1e-7f) << "dt " << f.dt;
    }
    // The simulated time is the sum of the steps taken, 0.1441 s. The 0.0016 s carried from the
    // first row is already inside 0.0216.
    EXPECT_NEAR(engine->GetSimulatedTime(), 0.0216f + 0.03f + 0.029f + 0.0025f + 0.041f + 0.02f, 1e-5f);
}

TEST_F(Engine, InitRegistersTheParametersInGlobalOnce) {
    // SetUp has already started the engine, so it is stopped first and started again once the
    // "global" cast exists.
    engine->Shutdown();
    Cast* global = CastManager::Instance()->CreateCast("global");
    engine->Init();
    engine->Init(); // a second level
    // The second Init must find the parameters already registered and not add them again.
    ASSERT_EQ(global->GetCount(), 1);
    EXPECT_EQ(global->GetMember(0)->object, PhysicsParameters::Get());
    EXPECT_EQ(global->GetMember(0)->GetName(), "Physics");
    engine->GetWorld()->AddAction(&recorder);
    // The cast manager is shared, so the "global" cast is taken out again for the tests that
    // follow.
    CastManager::Instance()->Clear();
}

TEST_F(Engine, SpheresTouchExactlyWhereTheLayerTableAllows) {
    // A sphere of layer b dropped on a fixed sphere of layer a, for every pair.
    const int pairsOff[][2] = {{5, 5}, {5, 1}, {7, 7}, {3, 7}, {6, 7}};
    std::vector<std::unique_ptr<RigidBody>> bodies;
    std::vector<RigidBody*> dropped;
    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 8; ++b) {
            // Pairs stand 4 m apart and the spheres have a radius of 0.5 m, so a ball can meet its
            // own base but no neighbour.
            Vector3 at(float(a) * 4, 0, float(b) * 4);
            RigidBody* base = PhysicsUtil::CreateSphereBody(at, 0.5f, 0);
            RigidBody* ball = PhysicsUtil::CreateSphereBody(at + Vector3(0, 1.5f, 0), 0.5f, 1);
            base->GetBody()->SetFilter(kit::phys::MakeFilterWord(a));
            ball->GetBody()->SetFilter(kit::phys::MakeFilterWord(b));
            engine->AddRigidBody(base);
            engine->AddRigidBody(ball);
            bodies.emplace_back(base);
            bodies.emplace_back(ball);
            dropped.push_back(ball);
        }
    }
    // 50 frames are one second, time for a ball to settle or to fall past its base.
    for (int i = 0; i < 50; ++i) {
        engine->Update(0.02f);
    }
    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 8; ++b) {
            bool off = false;
            for (const auto& p : pairsOff) {
                // Pairs are listed once but apply both ways: {5, 1} also covers a = 1 with b = 5.
                off |= (p[0] == a && p[1] == b) || (p[0] == b && p[1] == a);
            }
            float y = dropped[size_t(a * 8 + b)]->GetPosition().y;
            // A ball that touches rests with its centre near y = 1, the sum of the two radii; one
            // that passes through is below 0.5 by now.
            EXPECT_EQ(y > 0.5f, !off) << "layers " << a << ", " << b << " y " << y;
        }
    }
    // The bodies leave the engine before the vector deletes them, as TearDown shuts the engine
    // down later than that.
    for (auto& body : bodies) {
        engine->RemoveRigidBody(body.get());
    }
}

TEST_F(Engine, LayerThreeRayPassesLayerSevenBody) {
    RigidBody* piece = PhysicsUtil::CreateBoxBody(Vector3(0, 1, 0), Vector3(1, 1, 1), 0);
    piece->GetBody()->SetFilter(kit::phys::MakeFilterWord(7));
    engine->AddRigidBody(piece);
    // The body is added twice and removed twice, and must be out of the world before it is
    // deleted.
    engine->AddRigidBody(piece);
    kit::phys::RayQuery ray{{0, 5, 0}, {0, -5, 0}, kit::phys::MakeFilterWord(3), {}};
    EXPECT_FALSE(engine->GetWorld()->CastRay(ray).hit);
    // The same ray on layer 0 hits, so the miss before came from the layers and not from the ray's
    // path.
    ray.filter = kit::phys::MakeFilterWord(0);
    EXPECT_TRUE(engine->GetWorld()->CastRay(ray).hit);
    engine->RemoveRigidBody(piece);
    engine->RemoveRigidBody(piece);
    EXPECT_FALSE(piece->GetBody()->IsInWorld());
    delete piece;
}

TEST_F(Engine, SwitchedOffReportIsSilentAndWarningGoesOn) {
    std::string before = testsupport::ReadLog();
    kit::phys::ReportWarning(PhysicsError::kSilencedId, "Agent", "silenced", "Agent.cpp", 10);
    // The whole log is compared, so the silenced id may not leave a single character.
    EXPECT_EQ(testsupport::ReadLog(), before);
    kit::phys::ReportWarning(0x1234, "World", "something odd", "src/World.cpp", 42);
    // The line shows the id as eight hex digits and the source file without its folder.
    EXPECT_NE(testsupport::ReadLog().find("Physics: World: something odd id=0x00001234 (in World.cpp 42)\n"),
              std::string::npos);
}

namespace {
// Runs in the death test's child process. EXPECT_EXIT matches its pattern against stderr, but the
// report goes to the log, so the exit hook copies the log there before the process ends.
void ReportSolverError() {
    PhysicsError handler;
    kit::phys::Report report{"Solver", "broken", 0xabcdef01u, "Solver.cpp", 7};
    Debug::SetExitHook([](int) { std::fputs(testsupport::ReadLog().c_str(), stderr); });
    handler.Error(report);
}
} // namespace

TEST(PhysicsErrorDeathTest, ErrorLogsThenStops) {
    EXPECT_EXIT(ReportSolverError(), ::testing::ExitedWithCode(1),
                "Physics: Solver: broken id=0xabcdef01 \\(in Solver.cpp 7\\)");
}

TEST(PhysicsParametersTest, TimeScaleReadsFromTheSettingsText) {
    const std::string text = "[Physics Parameters] \"Physics\"\n{\n    \"Time Scale\" 0.25\n}\n";
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile file;
    file.SetBuffer(block, int(text.size()), true);
    PhysicsParameters* parameters = PhysicsParameters::Get();
    AsciiSerializer reader(&file, false, "global.txt");
    // The object name must match the quoted name in the text's header line.
    reader.SerializeObject("Physics", parameters);
    EXPECT_FLOAT_EQ(parameters->timeScale, 0.25f);
    // The parameters are shared by all tests in the process, so the normal scale is put back.
    parameters->timeScale = 1.0f;
}
