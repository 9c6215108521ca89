// A lone crash piece in free flight (gravity held off by an equal push): its centre
// of mass is its hull's centroid, and only the heavier variants slow by air.
#include "core/TimeInfo.h"
#include "game/GameSettings.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/CrashingBike.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Flies a single piece of a CrashingBike with no net gravity, so that whatever bends its path or
// changes its speed comes from the crash code or the body set-up. The fixture starts the physics
// engine before a test and shuts it down after. Step keeps a fixed order: cancel gravity, advance
// the engine, then let the crashing bike react to the new state.
constexpr float kStep = 0.02f;

class CrashPieceFlight : public ::testing::Test {
protected:
    void SetUp() override {
        PhysicsEngine::Instance()->Init();
        *GameSettings::Instance() = GameSettings();
    }
    void TearDown() override { PhysicsEngine::Instance()->Shutdown(); }
    // One 50 kg box piece in variants 0 and 1, 1 m off the body origin.
    void MakePieces(CrashingBike& crashing) {
        for (int variant : {0, 1}) {
            kit::phys::Shape* box = kit::phys::CreateBoxShape({0.3f, 0.3f, 0.3f});
            const kit::phys::ListChild child{box, {{1.0f, 0.0f, 0.0f}, {}}};
            CrashingBike::Piece piece;
            piece.shape = kit::phys::CreateListShape(&child, 1);
            // The piece goes on using the box through the list shape, so the test gives up its own
            // reference here.
            box->RemoveReference();
            piece.mass = 50.0f;
            std::vector<CrashingBike::Piece> pieces;
            pieces.push_back(piece);
            crashing.SetPieces(variant, std::move(pieces));
        }
    }
    // A step with gravity cancelled.
    static void Step(CrashingBike& crashing) {
        RigidBody* body = crashing.GetFirstPieceBody();
        const kit::phys::Vec3 g = PhysicsEngine::Instance()->GetWorld()->GetGravity();
        // Gravity adds g x 0.02 s to the velocity in the coming step, so the opposite impulse is
        // -g x mass x 0.02. For 50 kg that is -g x 1.
        body->ApplyLinearImpulse(Vector3(-g.x, -g.y, -g.z) * (body->GetMass() * kStep));
        PhysicsEngine::Instance()->Update(kStep);
        crashing.Update(kStep);
    }
};

TEST_F(CrashPieceFlight, ASpinningPieceKeepsItsCentroidOnALine) {
    CrashingBike crashing;
    MakePieces(crashing);
    crashing.Activate(0, Vector3(0.0f, 50.0f, 0.0f), Quaternion(), Vector3(2.0f, 0.0f, 0.0f),
                      Vector3(0.0f, 4.0f, 0.0f));
    std::vector<Vector3> centres, origins;
    for (int i = 0; i < 100; ++i) {
        Step(crashing);
        centres.push_back(FromKit(crashing.GetFirstPieceBody()->GetBody()->GetCenterOfMassInWorld()));
        origins.push_back(crashing.GetPiecePosition());
    }
    const Vector3 along = centres.back() - centres.front();
    const Vector3 unit = along * (1.0f / along.Length());
    float centreOff = 0.0f, originOff = 0.0f;
    // Taking away the part along the line leaves the sideways distance: with unit (1, 0, 0), an
    // offset of (3, 0.01, 0) leaves 0.01. Origins are measured from the same line as the centres.
    for (size_t i = 0; i < centres.size(); ++i) {
        const Vector3 c = centres[i] - centres.front();
        centreOff = std::max(centreOff, (c - unit * c.Dot(unit)).Length());
        const Vector3 o = origins[i] - centres.front();
        originOff = std::max(originOff, (o - unit * o.Dot(unit)).Length());
    }
    EXPECT_LT(centreOff, 0.02f);
    EXPECT_GT(originOff, 0.5f); // the body origin circles the centroid
    crashing.Deactivate();
}

TEST_F(CrashPieceFlight, OnlyTheHeavierVariantsSlowByAirAfterTheDelay) {
    for (int variant : {0, 1}) {
        CrashingBike crashing;
        MakePieces(crashing);
        crashing.Activate(variant, Vector3(0.0f, 50.0f, 0.0f), Quaternion(), Vector3(10.0f, 0.0f, 0.0f),
                          Vector3());
        for (int i = 0; i < 50; ++i)
            Step(crashing);
        const float speed = crashing.GetFirstPieceBody()->GetLinearVelocity().Length();
        if (variant == 0)
            EXPECT_NEAR(speed, 10.0f, 0.05f);
        else
            EXPECT_LT(speed, 9.0f);
        // A crash still counted as active would turn the next pass's variant 1 into variant 0.
        crashing.Deactivate();
    }
}

} // namespace
