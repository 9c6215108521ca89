// The crash pieces on the generated flat level with the built bike models: the piece
// table and masses, the fallbacks, the one-crash rule, parking and air resistance,
// and a crash into a box whose pieces come to rest on the ground while the model's
// frames follow them.
#include "physics/CrashingBike.h"
#include "BikeArchive.h"
#include "FlatLevel.h"
#include "core/GameModes.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "kit/phys/Shape.h"
#include "physics/PhysicsParameters.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/RwMatrixConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Runs whole bikes on a generated level and checks their crash pieces from loading to the return
// to riding. AddBike builds a bike with a rider and places it, after which a test either calls
// Activate itself or drives the bike into a box and lets the frames run. The number of active
// crashes is shared by all bikes, so tests that activate crashes by hand end them again. A
// variant's pieces list their frames, and frameToPiece gives the way back from a frame to its
// piece.
constexpr float kKmh = 1.0f / 3.6f;
const Vector3 kStraight(-20.0f, 0.6f, 61.3f);

class CrashingBikeTest : public ::testing::Test {
protected:
    // A level that failed to load stops the test here, before anything is built on it.
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        level.ResetForOnePlayerGangWar();
        biketest::AddBikeArchive();
    }
    // The bikes go first, since they were built with the collision shapes and the archive that are
    // released after them.
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        biketest::RemoveBikeArchive();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    // A human rider's bike of the variant at `at`, heading +x at `kmh`.
    Bike* AddBike(int variant, const Vector3& at, float kmh = 0.0f) {
        // The new bike takes the next free index, and the shape list gets one entry for each index
        // up to it: a second bike of variant 1 loads {1, 1}. All entries are the same variant, so
        // bikes added in one test should share it.
        const int id = static_cast<int>(BikerManager::Instance()->GetBikes().size());
        Bike::LoadCollisionShapes(std::vector<int>(static_cast<size_t>(id + 1), variant));
        Bike* bike = new Bike;
        bike->Init(variant, id);
        biketest::AddHumanRider(bike, id);
        BikerManager::Instance()->trackLength = level.Length();
        // The body and the bike's own position are set to the same point before the bike reads its
        // state and finds its place on the track.
        bike->chassis->SetPosition(at);
        bike->chassis->SetRotation(Quaternion());
        bike->chassis->SetLinearVelocity(Vector3(kmh * kKmh, 0.0f, 0.0f));
        bike->position = at;
        bike->ReadVehicle();
        bike->InitTrackPosition();
        return bike;
    }
    static void Frame(float dt) { biketest::FlatLevel::Frame(dt); }
    // Uses the frame's world matrix, because modelling.pos is relative to the parent frame and
    // could not be compared with a body's position.
    static Vector3 FramePosition(const Bike& bike, int frame) {
        return Vector3FromKit(kit::gfx::FrameGetLTM(bike.frames[size_t(frame)]).pos);
    }

    biketest::FlatLevel level;
};

TEST_F(CrashingBikeTest, PiecesFollowTheTableWithFiveHundredTimesTheBoxVolume) {
    Bike* bike = AddBike(1, kStraight); // model 1: frames A-H
    ASSERT_EQ(bike->model, 1);
    ASSERT_EQ(bike->frames.size(), 8u);
    const CrashingBike& crashing = *bike->crashing;
    // Frames 1 and 2 share a piece in variant 0 but are separate in variant 1, so frame 2 belongs
    // to piece 1 in the first and to piece 2 in the second.
    const struct {
        int variant;
        std::vector<std::vector<int>> pieces;
    } cases[] = {{0, {{0, 3, 4, 5, 6, 7}, {1, 2}}}, {1, {{0, 3, 4, 5, 6, 7}, {1}, {2}}}};
    for (const auto& c : cases) {
        const CrashingBike::Variant& variant = crashing.GetVariantPieces(c.variant);
        ASSERT_EQ(variant.pieces.size(), c.pieces.size()) << c.variant;
        for (size_t p = 0; p < c.pieces.size(); ++p) {
            EXPECT_EQ(variant.pieces[p].frames, c.pieces[p]) << c.variant;
            float mass = 0.0f;
            for (int frame : c.pieces[p]) {
                mass += crashing.GetFrameMass(frame);
                EXPECT_EQ(variant.frameToPiece[size_t(frame)], int(p));
            }
            EXPECT_NEAR(variant.pieces[p].mass, mass, 1e-3f);
        }
    }
    // A frame's mass: 500 x the volume of the box round its vertices.
    const Clump* drawn = bike->GetModel()->GetLevel(bike->GetModel()->GetActiveLevel());
    for (const kit::gfx::Atomic* atomic : drawn->GetRpClump()->atomics) {
        if (atomic->frame != bike->frames[1] || atomic->geometry->positions.empty())
            continue;
        // The box starts inside out, so the first vertex sets both corners.
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const kit::gfx::V3& v : atomic->geometry->positions) {
            lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
        }
        const Vector3 size = hi - lo;
        // A box of 0.1 x 0.6 x 0.6 m has 0.036 cubic metres and so weighs 18 kg. The comparison is
        // with the whole frame's mass, so it counts on one atomic with vertices in frame B.
        EXPECT_NEAR(crashing.GetFrameMass(1), 500.0f * size.x * size.y * size.z, 1e-4f);
    }
    EXPECT_EQ(testsupport::ReadLog().find("has no shape"), std::string::npos);
    // The builder's "shape_%02d.xml" files give the shapes (turned into model axes).
    EXPECT_EQ(crashing.GetVariantPieces(1).pieces[1].shape->GetType(), kit::phys::ShapeType::List);
}

TEST_F(CrashingBikeTest, WithoutShapeFilesAFrameWithoutVerticesLeavesItsPieceWithOneWarning) {
    Bike* bike = AddBike(1, kStraight);
    Clump* drawn = bike->GetModel()->GetLevel(bike->GetModel()->GetActiveLevel());
    // The geometry itself stays in the model and moves to frame A, so only frame B is left empty.
    for (kit::gfx::Atomic* atomic : drawn->GetRpClump()->atomics) {
        if (atomic->frame == bike->frames[1])
            atomic->frame = bike->frames[0]; // frame B keeps no vertices
    }
    // A model without shape files: the hulls of the frames' own vertices.
    FileSystem* files = FileSystem::Instance();
    // The path is wrong only while the shapes load. It is put back before the first assertion that
    // follows, so a failure there cannot leave it wrong for later tests.
    files->RemovePath("<CP>");
    files->SetPath("<CP>", "nowhere");
    bike->crashing->LoadShapes(bike);
    files->RemovePath("<CP>");
    files->SetPath("<CP>", "data\\common");
    const std::string log = testsupport::ReadLog();
    const std::string warning = "model kestov frame B has no shape";
    ASSERT_NE(log.find(warning), std::string::npos);
    // Searching again from one character past the first hit proves that the warning came once,
    // though frame B belongs to pieces in more than one variant.
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos);
    EXPECT_FLOAT_EQ(bike->crashing->GetFrameMass(1), 0.0f);
    // Variant 1's piece B is not made: A..., C.
    const CrashingBike::Variant& variant = bike->crashing->GetVariantPieces(1);
    ASSERT_EQ(variant.pieces.size(), 2u);
    EXPECT_EQ(variant.pieces[1].frames, std::vector<int>{2});
    // -1 marks a frame that no piece carries. The pieces after a dropped one move up, so frame C's
    // piece is now number 1 instead of 2.
    EXPECT_EQ(variant.frameToPiece[1], -1);
    EXPECT_EQ(variant.pieces[1].shape->GetType(), kit::phys::ShapeType::Hull);
}

TEST_F(CrashingBikeTest, OnlyOneCrashGetsItsVariantAndRunAwayPiecesAreParked) {
    Bike* first = AddBike(1, kStraight);
    Bike* second = AddBike(1, kStraight + Vector3(10.0f, 0.0f, 0.0f));
    first->crashing->Activate(1, first->position, Quaternion(), Vector3(), Vector3());
    EXPECT_EQ(first->crashing->GetPieceCount(), 3);
    EXPECT_EQ(CrashingBike::GetActiveCount(), 1);
    // Asks for variant 1 while the first bike's crash is active and gets variant 0 with its two
    // pieces. Variant 4, asked for below, is granted in the same situation, so the limit does not
    // touch it.
    second->crashing->Activate(1, second->position, Quaternion(), Vector3(), Vector3());
    EXPECT_EQ(second->crashing->GetVariant(), 0);
    EXPECT_EQ(second->crashing->GetPieceCount(), 2);
    second->crashing->Deactivate();
    second->crashing->Activate(4, second->position, Quaternion(), Vector3(), Vector3());
    EXPECT_EQ(second->crashing->GetVariant(), 4);
    EXPECT_EQ(CrashingBike::GetActiveCount(), 2);

    // 20000 m is far outside the level. The next Update moves the piece to the parking place under
    // the ground and takes away its speed, so it does not drift on from there.
    first->crashing->GetPieceBody(1)->SetPosition(Vector3(20000.0f, 0.0f, 0.0f));
    first->crashing->Update(0.02f);
    EXPECT_EQ(first->crashing->GetPiecePosition(1), Vector3(0.0f, -1000.0f, 0.0f));
    EXPECT_EQ(first->crashing->GetPieceBody(1)->GetLinearVelocity(), Vector3());

    first->crashing->Deactivate();
    second->crashing->Deactivate();
    EXPECT_EQ(CrashingBike::GetActiveCount(), 0);
    // Back at rest exactly.
    for (size_t i = 0; i < first->frames.size(); ++i) {
        // The comparison is exact, so the rest position has to be copied back. Undoing the crash
        // movement step by step could leave rounding errors and fail here.
        const Vector3 at = Vector3FromKit(first->frames[i]->modelling.pos);
        EXPECT_EQ(at, first->restPositions[i]) << i;
    }
}

// AirResistance returns the change in velocity for one step, which the caller adds. Both runs
// cover one second, as 50 steps of 0.02 s and 100 steps of 0.01 s, and may differ by 2 % because
// the step length still matters a little.
TEST(CrashingBikeAir, ResistanceAgreesAtFrameRatesAndNeverTurnsThePieceRound) {
    const float k = 0.005f;
    float after[2] = {0.0f, 0.0f};
    const float rates[2] = {50.0f, 100.0f};
    for (int r = 0; r < 2; ++r) {
        Vector3 v(5.0f, 0.0f, 0.0f);
        for (int i = 0; i < int(rates[r]); ++i)
            v = v + CrashingBike::AirResistance(v, k, 1.0f / rates[r]);
        after[r] = v.x;
    }
    EXPECT_LT(after[0], 5.0f);
    EXPECT_NEAR(after[0], after[1], 0.02f * after[0]);

    // From 40 m/s, each step must leave the speed between zero and its last value: the air may
    // slow a piece but neither reverse it nor push it on.
    Vector3 v(40.0f, 0.0f, 0.0f);
    for (int i = 0; i < 50; ++i) {
        const Vector3 next = v + CrashingBike::AirResistance(v, k, 0.02f);
        EXPECT_GE(next.x, 0.0f);
        EXPECT_LE(next.x, v.x);
        v = next;
    }
    // At 300 m/s the change is zero, so such a step leaves the velocity as it was.
    EXPECT_EQ(CrashingBike::AirResistance(Vector3(300.0f, 0.0f, 0.0f), k, 0.02f), Vector3());
}

TEST_F(CrashingBikeTest, AHundredKmhBoxCrashComesToRestOnTheGroundWithTheFramesOnThePieces) {
    GameSettings* settings = GameSettings::Instance();
    settings->minSpeedToCrash = 10.0f;
    // The box shares the bike's z, so the bike meets it head-on. Their centres are 30 m apart,
    // which at 100 km/h (27.8 m/s) takes about 1.1 s, or 65 frames. The loop below allows 120.
    const Vector3 boxAt(10.0f, 1.0f, kStraight.z);
    std::unique_ptr<RigidBody> box(PhysicsUtil::CreateBoxBody(boxAt, Vector3(2.0f, 2.0f, 10.0f), 0.0f));
    box->SetProperty(kPropertyRamp, 1);
    PhysicsEngine::Instance()->AddRigidBody(box.get());
    Bike* bike = AddBike(1, kStraight, 100.0f);
    level.input.Set(kActionAccelerate, 1.0f);
    const float dt = 1.0f / 60.0f;
    int frames = 0;
    while (!bike->crashing->IsActive() && frames < 120) {
        Frame(dt);
        ++frames;
    }
    ASSERT_TRUE(bike->crashing->IsActive());
    ASSERT_GT(bike->crashing->GetPieceCount(), 0);
    // 100 frames are about 1.7 s, in which the pieces must fall and slow to under 3 m/s while the
    // crash is still active.
    for (int i = 0; i < 100; ++i)
        Frame(dt);
    ASSERT_TRUE(bike->crashing->IsActive());
    const CrashingBike::Variant& variant = bike->crashing->GetVariantPieces(bike->crashing->GetVariant());
    for (int p = 0; p < bike->crashing->GetPieceCount(); ++p) {
        const Vector3 at = bike->crashing->GetPiecePosition(p);
        EXPECT_GT(at.y, -0.5f) << p; // on the ground, not through it
        EXPECT_LT(at.y, 2.0f) << p;
        EXPECT_LT(bike->crashing->GetPieceBody(p)->GetLinearVelocity().Length(), 3.0f) << p;
    }
    // Each piece's frames sit where the piece carries them.
    for (size_t i = 0; i < bike->frames.size(); ++i) {
        const int piece = variant.frameToPiece[i];
        if (piece < 0)
            continue;
        const RigidBody* body = bike->crashing->GetPieceBody(piece);
        // The limit is loose because a frame's origin need not lie at the origin of its piece's
        // body. It catches frames left behind at the crash site or at rest.
        EXPECT_LT((FramePosition(*bike, int(i)) - body->GetPosition()).Length(), 2.0f) << i;
    }
    // Allows up to one more second for the rider to be put back, and stops as soon as the bike
    // rides again.
    for (int i = 0; i < 60 && bike->crash.crashState != kCrashRiding; ++i)
        Frame(dt);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    EXPECT_FALSE(bike->crashing->IsActive());
    // Back at rest, but for the wheels and forks that ride again.
    for (size_t i = 1; i < bike->frames.size(); ++i) {
        // The frames in wheelFrames are posed again once the bike rides, so they may already have
        // left their rest positions.
        const bool animated = std::find(std::begin(bike->pose.wheelFrames), std::end(bike->pose.wheelFrames),
                                        int(i)) != std::end(bike->pose.wheelFrames);
        if (!animated) {
            EXPECT_EQ(Vector3FromKit(bike->frames[i]->modelling.pos), bike->restPositions[i]) << i;
        }
    }
    // The engine was given a plain pointer, so the box leaves it before the unique_ptr deletes the
    // body.
    PhysicsEngine::Instance()->RemoveRigidBody(box.get());
}

} // namespace
