// The articulated lorry: the trailer frame's turn against the tractor on a straight and
// in a bend, its tail lamps on the trailer, the two bodies where the parts stand, a
// missing trailer hull, and every way a lorry leaves the road giving its bodies and
// shape references back.
#include "TrafficTestSupport.h"

#include "core/MessageNames.h"
#include "elements/traffic/ArticulatedLorry.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "physics/RigidBody.h"
#include "tests/physics/FlatLevel.h"
#include "tools/content/Meshes.h"

#include <cmath>

namespace {

namespace gfx = kit::gfx;
using traffictest::StraightPath;
using traffictest::TrafficTest;

constexpr float kTrailerPivot = -3.0f; // the trailer frame's place on the tractor (z)

// A hull box (model axes) from z0 to z1.
std::string Hull(float z0, float z1) {
    std::string points;
    for (float y : {0.3f, 3.0f})
        for (float z : {z0, z1})
            for (float x : {-1.2f, 1.2f})
                points += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "  ";
    return "<physics version=\"1\">\n  <shape type=\"hull\" points=\"" + points + "\"/>\n</physics>\n";
}

// The lorry's frames as the game's model has them: below the root a tractor wheel,
// then the trailer (its wheel below it), then another tractor wheel; the shadow the
// same frames.
void WriteLorryModel(const char* file) {
    gfx::Clump* lorry = content::MakeBoxClump(2.0f, "lorry");
    gfx::Frame* trailer = gfx::FrameCreate();
    gfx::FrameTranslate(trailer, {0, 0, kTrailerPivot}, gfx::kCombineReplace);
    gfx::FrameAddChild(lorry->frame, gfx::FrameCreate());
    gfx::FrameAddChild(lorry->frame, trailer);
    gfx::FrameAddChild(trailer, gfx::FrameCreate());
    gfx::FrameAddChild(lorry->frame, gfx::FrameCreate());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(gfx::ClumpWrite(lorry, bytes));
    testsupport::WriteFile(file, std::string(bytes.begin(), bytes.end()));
    gfx::ClumpDestroy(lorry);
}

class Lorry : public TrafficTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories("cp/traffic/physics");
        std::filesystem::create_directories("cp/traffic/objects");
        WriteLorryModel("cp/traffic/objects/lorry.dff");
        WriteLorryModel("cp/traffic/objects/lorry_shadow.dff");
        testsupport::WriteFile("cp/traffic/physics/lorry1.xml", Hull(-3.5f, 2.5f));
        testsupport::WriteFile("cp/traffic/physics/lorry2.xml", Hull(-7.5f, 2.0f));
        testsupport::WriteFile("cp/traffic/physics/car.xml", Hull(-2.2f, 2.2f));
        TrafficTest::SetUp();
        level.ResetForOnePlayerGangWar();
    }
    void TearDown() override {
        TrafficTest::TearDown();
        EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 0);
    }
    // A route: 100 m straight along +x, or a quarter circle of `radius` from the origin
    // turning from +x to +z.
    TrafficRoute& RouteOf(float radius) {
        TrafficRoute& route = Route(0, "");
        if (radius <= 0.0f) {
            route.SetSpline(StraightPath(100.0f), 100.0f);
            return route;
        }
        std::vector<Vector3> points;
        for (int k = 0; k <= 40; ++k) {
            const float a = 0.5f * float(M_PI) * float(k) / 40.0f;
            points.push_back(Vector3(radius * std::sin(a), 0.0f, radius * (1.0f - std::cos(a))));
        }
        auto path = std::make_unique<Spline>();
        path->Create(points, false);
        const float metres = path->GetLength();
        route.SetSpline(std::move(path), metres);
        return route;
    }
    std::unique_ptr<ArticulatedLorry> LorryOn(TrafficRoute& route, float param) {
        auto lorry = std::make_unique<ArticulatedLorry>();
        lorry->Setup(TrafficVehicle::kKindLorry, 0, 0.5f, param, 0, 10.0f / route.length, 0.3f, 0.02f, &route, 10);
        lorry->Update(0.02f);
        return lorry;
    }

    biketest::FlatLevel level;
};

// The angle of a unit turn about +y (signed).
float TurnAboutY(const gfx::Matrix& m) { return std::atan2(m.at.x, m.at.z); }

TEST_F(Lorry, TheTrailerFrameTurnsThroughABendByItsAngle) {
    struct Case {
        const char* what;
        float radius;    // 0: straight
        float trailerAt; // the trailer's turn against the tractor (rad)
    } cases[] = {
        // The tractor faces the chord back to 3 m, the trailer the chord from 3 to 10 m:
        // their middles 5 m apart round the bend.
        {"straight: the rest transform", 0.0f, 0.0f},
        {"a bend of 20 m", 20.0f, 5.0f / 20.0f},
        {"a bend of 40 m", 40.0f, 5.0f / 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficRoute& route = RouteOf(c.radius);
        std::unique_ptr<ArticulatedLorry> lorry = LorryOn(route, 0.5f);
        ASSERT_NE(lorry->trailerFrame, nullptr);
        ASSERT_NE(lorry->shadowTrailerFrame, nullptr);
        EXPECT_EQ(lorry->trailerFrame->children.size(), 1u) << "the trailer, its wheel below it";
        EXPECT_EQ(lorry->wheelFrames.size(), 3u);
        EXPECT_FLOAT_EQ(lorry->length * route.length, ArticulatedLorry::kLorryMetres);
        for (gfx::Frame* frame : {lorry->trailerFrame, lorry->shadowTrailerFrame}) {
            const gfx::Matrix& m = frame->modelling;
            EXPECT_NEAR(TurnAboutY(m), c.trailerAt, 0.01f);
            EXPECT_NEAR(m.up.y, 1.0f, 1e-4f);
            EXPECT_FLOAT_EQ(m.pos.z, kTrailerPivot) << "it keeps its place on the tractor";
        }
        // The tail lamps ride on the trailer.
        const float turn = c.trailerAt;
        const Vector3 lamp = lorry->RearLampInModel(Vector3(1.0f, 1.0f, -7.5f));
        EXPECT_NEAR(lamp.x, std::cos(turn) * 1.0f + std::sin(turn) * -7.5f, 0.08f);
        EXPECT_NEAR(lamp.z, kTrailerPivot - std::sin(turn) * 1.0f + std::cos(turn) * -7.5f, 0.08f);
        EXPECT_NEAR(lamp.y, 1.0f, 1e-4f);
    }
}

TEST_F(Lorry, EachPartHasItsBodyWhereItStandsAndTheTrailerNeedsItsHull) {
    for (bool trailerHull : {true, false}) {
        SCOPED_TRACE(trailerHull ? "with the trailer's hull" : "without lorry2.xml");
        if (!trailerHull)
            std::filesystem::remove("cp/traffic/physics/lorry2.xml");
        TrafficRoute& route = RouteOf(20.0f);
        std::unique_ptr<ArticulatedLorry> lorry = LorryOn(route, 0.5f);
        ASSERT_NE(lorry->GetBody(), nullptr);
        EXPECT_NEAR((lorry->GetBody()->GetPosition() - lorry->position).Length(), 0.0f, 1e-4f);
        EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(TrafficVehicle::kKindLorry, TrafficVehicle::kTrailerSlot),
                  1);
        if (trailerHull) {
            ASSERT_NE(lorry->GetTrailerBody(), nullptr);
            EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 2);
            EXPECT_NEAR((lorry->GetTrailerBody()->GetPosition() - lorry->trailerPosition).Length(), 0.0f, 1e-4f);
            EXPECT_GT(std::fabs(lorry->GetTrailerBody()->GetRotation().Dot(lorry->trailerRotation)), 0.9999f);
            EXPECT_LT(std::fabs(lorry->GetTrailerBody()->GetRotation().Dot(lorry->rotation)), 0.999f)
                << "turned against the tractor in the bend";
            // A bike's crash into the trailer is an accident of the lorry.
            GameSettings2::Instance()->stopAfterCrash = true;
            MessageServer::Instance()->SendMessage(0, messages::kAccident.Id(), lorry->GetTrailerBody()->GetBody());
            EXPECT_FLOAT_EQ(lorry->stopTimer, TrafficVehicle::kAccidentStop);
            *GameSettings2::Instance() = GameSettings2();
        } else {
            EXPECT_EQ(lorry->GetTrailerBody(), nullptr);
            EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 1);
        }
        lorry.reset();
        EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 0);
        EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(TrafficVehicle::kKindLorry, TrafficVehicle::kBodySlot), 0);
        EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(TrafficVehicle::kKindLorry, TrafficVehicle::kTrailerSlot),
                  0);
    }
}

TEST_F(Lorry, EveryWayOffTheRoadGivesTheBodiesAndShapesBack) {
    // A ring of two lorries and two cars on a 400 m route.
    TrafficRoute& route = Route(0, "D 100 A 100");
    route.SetSpline(StraightPath(400.0f), 400.0f);
    route.closed = true;
    manager->CreateTraffic();
    const auto& v = Vehicles();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(dynamic_cast<ArticulatedLorry*>(v[1].get()), nullptr);
    EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 6);
    manager->Update(0.02f);
    auto* first = dynamic_cast<ArticulatedLorry*>(v[0].get());
    auto* second = dynamic_cast<ArticulatedLorry*>(v[2].get());
    ASSERT_NE(first, nullptr) << "kind D is a lorry";
    ASSERT_NE(second, nullptr);
    first->Deactivate();
    EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 4);
    EXPECT_EQ(first->GetTrailerBody(), nullptr);
    EXPECT_EQ(first->GetBody(), nullptr);
    first->Deactivate(); // twice: nothing more
    EXPECT_TRUE(second->RemoveFromRoute());
    EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 2);
    EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(TrafficVehicle::kKindLorry, TrafficVehicle::kBodySlot), 0);
    EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(TrafficVehicle::kKindLorry, TrafficVehicle::kTrailerSlot), 0);
    v[1]->Destroy();
    EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 1);
    manager->Update(0.02f);
    MessageServer::Instance()->SendMessage(0, messages::kRecreateTraffic.Id(), nullptr);
    EXPECT_EQ(TrafficVehicle::GetLiveBodyCount(), 6);
    EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(TrafficVehicle::kKindLorry, TrafficVehicle::kTrailerSlot), 2);
    manager->Update(0.02f);
    // The level's exit (TearDown) leaves no body.
}

} // namespace
