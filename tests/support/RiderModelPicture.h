#pragma once
// Picture tests of the riders' built models: the GL device in a world of the test's,
// the run folder's character archive added with the project path "<PP>", the models'
// light, and the camera on a rider standing at the origin; pictures are drawn on the
// models' backdrop. A derived fixture calls SetUp first and TearDown last; TearDown
// clears every path.
//
//     class RiderPictures : public testsupport::RiderModelPicture {};
//     EXPECT_TRUE(MatchesStoredPicture("rider_x", DrawModels([&] { clump->Render(); })));
#include "core/FileSystem.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <functional>

namespace testsupport {

class RiderModelPicture : public GLGraphics {
protected:
    explicit RiderModelPicture(float sunTilt = 0.7f) : sunTilt(sunTilt) {}

    void SetUp() override {
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        AddRunArchive("characters");
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        ASSERT_TRUE(lights.Add(world, ModelLighting(sunTilt)));
        LookAt({0.9f, 1.15f, 1.7f}, {0, 0.8f, 0});
    }
    void TearDown() override {
        lights.Remove();
        StopGraphics(&world);
        RemoveRunArchive("characters");
        FileSystem::Instance()->ClearPaths();
    }
    Picture DrawModels(const std::function<void()>& draw) {
        return DrawPicture(ModelLighting(sunTilt).sky, draw);
    }

    World world;
    SceneLights lights;

private:
    float sunTilt;
};

} // namespace testsupport
