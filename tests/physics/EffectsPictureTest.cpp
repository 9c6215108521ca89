// The bike effects drawn on the GL device and compared with stored pictures: skid
// marks on grey ground, a bike's lights seen from ahead and from behind, and a burning
// crash's pieces come to rest.
#include "BikeTestWorld.h"
#include "core/FileSystem.h"
#include "core/TimeInfo.h"
#include "elements/traffic/TrafficVehicle.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "physics/BikeLights.h"
#include "physics/CrashingBike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "physics/SkidMarks.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/Immediate3DCache.h"
#include "render/Light.h"
#include "render/World.h"
#include "tests/support/ContentPicture.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Draws bike effects into the picture that ContentPicture provides and compares the result with
// stored images. The fixture adds the physics engine, the immediate-mode cache, the scene lights
// and a small rider world, and takes them down again after the test. A test first builds its
// scene, by adding mark points, queueing lights or stepping a crash, and then draws between
// BeginUpdate and EndUpdate before Read fetches the pixels. Changes to fixed steps, positions or
// camera views change the pictures.
const Color kGrey = Color::FromRGBA(0.55f, 0.55f, 0.55f, 1.0f);

class EffectsPicture : public testsupport::ContentPicture {
protected:
    EffectsPicture() : ContentPicture({"bikes"}) {}

    void SetUp() override {
        ContentPicture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would go on with no device to draw on.
        if (HasFatalFailure())
            return;
        Immediate3DCache::Instance()->Init();
        PhysicsEngine::Instance()->Init();
        *GameParameters::Instance()->GetSaveData(true) = SaveData();
        TimeInfo::Instance()->Reset();
        ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
    }
    void TearDown() override {
        lights.Remove();
        LightSpriteQueue::Install(nullptr);
        // Runs until no kinds are counted, which also covers the tests that never called
        // InitKinds: for them the loop does nothing.
        while (TrafficVehicle::GetKindsCount() > 0)
            TrafficVehicle::ShutdownKinds();
        riders.ClearRiders();
        Bike::ReleaseCollisionShapes();
        PhysicsEngine::Instance()->Shutdown();
        Immediate3DCache::Instance()->Exit();
        ContentPicture::TearDown();
        FileSystem::Instance()->ClearPaths();
    }
    // A rider's bike of the variant, its model at the origin facing +x.
    Bike* AddBike(int variant) {
        Bike::LoadCollisionShapes({variant});
        Character* rider = riders.AddRider(0, true);
        rider->state = CHAR_STATE_RIDING;
        Bike* bike = rider->GetBike();
        bike->Init(variant, 0);
        bike->pose.drawPosition = Vector3();
        // A quarter turn about y, which brings the model's forward axis from +z to +x.
        bike->pose.modelRotation = Quaternion::FromAxisAngle(1.5707963f, Vector3(0, 1, 0));
        // Places all detail levels, so the picture does not depend on which one is drawn.
        for (int level = 0; level < bike->GetModel()->GetLevelCount(); ++level) {
            Clump* clump = bike->GetModel()->GetLevel(level);
            clump->SetPosition(Vector3());
            clump->SetRotation(bike->pose.modelRotation);
            clump->Update(0.0f);
        }
        return bike;
    }

    testsupport::SceneLights lights;
    biketest::RiderWorld riders;
};

TEST_F(EffectsPicture, SkidMarksOfAnSBendAndTwoCrossingMarks) {
    // The eye is 0.01 off the vertical, because looking straight down the y axis would leave a
    // y-up camera without a defined sideways direction.
    LookAt({0, 11.0f, -0.01f}, {0, 0, 0}); // from above
    {
        // RenderAll is not told which marks to draw, so both objects have to be alive when it
        // runs. The block ends their life before the next test.
        SkidMarks bend, crossing;
        // An S of two wheels, the mark darkening along it.
        for (int i = 0; i <= 24; ++i) {
            const float t = float(i) / 24.0f;
            const float z = -3.0f + 6.0f * t;
            const float x = 1.2f * std::sin(t * 6.2831853f);
            // The slope of the curve: x changes by 1.2 x 2 pi x cos over t while z changes by 6,
            // so at t = 0 the direction is (1.26, 0, 1).
            const Vector3 direction(1.2f * 6.2831853f / 6.0f * std::cos(t * 6.2831853f), 0.0f, 1.0f);
            // A vector across the direction of travel, scaled to 0.25 m, which sets the two wheels
            // 0.5 m apart at right angles to the bend.
            const Vector3 side = Vector3(-direction.z, 0.0f, direction.x) * (0.25f / direction.Length());
            // The last value rises from 0.3 at the start to 1.0 at the end, with 0.65 halfway.
            bend.AddPoint(0, Vector3(x, 0.0f, z) - side, direction, 0.3f, 0.3f + 0.7f * t);
            bend.AddPoint(1, Vector3(x, 0.0f, z) + side, direction, 0.3f, 0.3f + 0.7f * t);
        }
        bend.EndStrips();
        for (int i = 0; i <= 8; ++i) {
            const float t = float(i) / 8.0f;
            crossing.AddPoint(0, Vector3(-3.0f + 6.0f * t, 0.0f, 2.0f - 4.0f * t),
                              Vector3(1.0f, 0.0f, -0.66f), 0.3f, 0.8f);
            crossing.AddPoint(1, Vector3(-3.0f + 6.0f * t, 0.0f, -2.0f + 4.0f * t),
                              Vector3(1.0f, 0.0f, 0.66f), 0.3f, 0.8f);
        }
        crossing.EndStrips();
        ASSERT_TRUE(primary->BeginUpdate());
        primary->Clear(kGrey, 3);
        SkidMarks::RenderAll(primary);
        primary->EndUpdate();
        // Two marks from the bend and two from the crossing.
        EXPECT_EQ(SkidMarks::GetDrawnCount(), 4);
    }
    EXPECT_TRUE(testsupport::MatchesStoredPicture("skid_marks_s_bend_and_crossing", Read()));
}

TEST_F(EffectsPicture, ABikesLightsFromAheadAndFromBehind) {
    // The glows are loose files beside the archive.
    for (const char* glow : {"front", "rear", "brake"}) {
        const std::string name = std::string("/data/pc/bikes/lights/pc/") + glow + ".tga";
        testsupport::WriteFile(testsupport::TestFolder() + name,
                               testsupport::ReadFile(testsupport::RunFolder() + name));
    }
    TrafficVehicle::InitKinds();
    TrafficVehicle::InstallBikeLightQueue();
    Bike* bike = AddBike(1); // a Kestov: two head lamps
    bike->lights->brakeLight = true;
    const struct {
        const char* picture;
        kit::gfx::V3 eye;
    } views[] = {{"bike_lights_from_ahead", {3.2f, 1.0f, 0.4f}},
                 {"bike_lights_from_behind", {-3.2f, 1.0f, -0.4f}}};
    for (const auto& view : views) {
        LookAt(view.eye, {0, 0.4f, 0});
        const Vector3 eye(view.eye.x, view.eye.y, view.eye.z);
        // The lights get the same eye as the camera, and the view direction scaled to length 1.
        // From ahead, the vector to the target is (-3.2, -0.6, -0.4) with length 3.28.
        bike->lights->QueueLights(Vector3(), bike->pose.modelRotation, eye,
                                  (Vector3(0, 0.4f, 0) - eye) * (1.0f / (Vector3(0, 0.4f, 0) - eye).Length()),
                                  true);
        ASSERT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0.05f, 0.06f, 0.1f, 1), 3);
        bike->Render();
        // The queued lights are drawn after the bike and then cleared, or those of the first view
        // would show up again in the second picture.
        TrafficVehicle::RenderLights();
        TrafficVehicle::ClearLights();
        primary->EndUpdate();
        EXPECT_TRUE(testsupport::MatchesStoredPicture(view.picture, Read())) << view.picture;
    }
}

TEST_F(EffectsPicture, ABurningCrashsPiecesAtRest) {
    // A slab 1 m thick centred at y = -0.5, so its top is at y = 0.
    std::unique_ptr<RigidBody> ground(
        PhysicsUtil::CreateBoxBody(Vector3(0, -0.5f, 0), Vector3(40, 1, 40), 0.0f));
    PhysicsEngine::Instance()->AddRigidBody(ground.get());
    Bike* bike = AddBike(0); // model 0: variant 2 has ten pieces
    bike->crashing->Activate(2, Vector3(0, 0.3f, 0), Quaternion(), Vector3(2.0f, 1.0f, 0.0f),
                             Vector3(0, 3.0f, 2.0f));
    ASSERT_EQ(bike->crashing->GetPieceCount(), 10);
    // 200 steps of 0.02 s give the pieces 4 s to settle. The engine moves the bodies first, so the
    // crash update works from their new positions.
    for (int i = 0; i < 200; ++i) {
        PhysicsEngine::Instance()->Update(0.02f);
        bike->crashing->Update(0.02f);
    }
    LookAt({0, 6.0f, -5.0f}, {1.5f, 0, 0});
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(kGrey, 3);
    bike->crashing->Render();
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("crash_pieces_at_rest", Read()));
    bike->crashing->Deactivate();
    PhysicsEngine::Instance()->RemoveRigidBody(ground.get());
}

} // namespace
