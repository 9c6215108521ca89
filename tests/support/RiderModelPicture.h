#pragma once
// Picture tests of the riders' built models: the built content (ContentPicture) with the
// run folder's character archive and the archives a test adds beside it, the models'
// light, and the camera on a rider standing at the origin; pictures are drawn on the
// models' backdrop. A derived fixture calls SetUp first and TearDown last; TearDown
// clears every path.
//
//     class RiderPictures : public testsupport::RiderModelPicture {};
//     EXPECT_TRUE(MatchesStoredPicture("rider_x", DrawModels([&] { clump->Render(); })));
#include "core/FileSystem.h"
#include "tests/support/ContentPicture.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RiderModelPicture : public ContentPicture {
protected:
    explicit RiderModelPicture(float sunTilt = 0.7f, const std::vector<std::string>& besideCharacters = {})
        : ContentPicture(WithCharacters(besideCharacters)), sunTilt(sunTilt) {}

    void SetUp() override {
        ContentPicture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(lights.Add(world, ModelLighting(sunTilt)));
        LookAt({0.9f, 1.15f, 1.7f}, {0, 0.8f, 0});
    }
    void TearDown() override {
        lights.Remove();
        ContentPicture::TearDown();
        FileSystem::Instance()->ClearPaths();
    }
    Picture DrawModels(const std::function<void()>& draw) {
        return DrawPicture(ModelLighting(sunTilt).sky, draw);
    }

    SceneLights lights;

private:
    static std::vector<std::string> WithCharacters(const std::vector<std::string>& beside) {
        std::vector<std::string> archives = {"characters"};
        archives.insert(archives.end(), beside.begin(), beside.end());
        return archives;
    }

    float sunTilt;
};

} // namespace testsupport
