// Level 1's loose items and its jump ramp in the running level: every item has its own
// model and a body, the ramp its body and arrows and no obstacle ("disable crash"), the
// start screen's fly-by rises as it passes over the ramp, and the ramp seen from a fixed
// camera behind it on the start straight matches the stored picture.
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/TimeInfo.h"
#include "elements/RampElement.h"
#include "elements/RigidBodyElement.h"
#include "game/GameParameters.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/CarTargetCameraControl.h"
#include "render/Clump.h"
#include "render/RwGraphics.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
constexpr size_t kLevelOneItems = 26; // 10 cones, 6 barrels, 4 boxes, 2 signs, 4 trash bags

template <class Element> std::vector<Element*> ElementsOf(GameBrisan& game) {
    std::vector<Element*> found;
    for (GameElement* element : game.GetElements()) {
        if (auto* each = dynamic_cast<Element*>(element))
            found.push_back(each);
    }
    return found;
}

// Player 1 watches the start line from `position`.
void WatchFrom(const Vector3& position) {
    auto* camera =
        dynamic_cast<CarTargetCameraControl*>(CameraControlRegistry().Create("CarTargetCameraControl"));
    ASSERT_NE(camera, nullptr);
    camera->position = position;
    camera->trackPosition = 0.0f;
    CameraManager* cameras = CameraManager::Instance();
    cameras->cameraControls.push_back(camera);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    camera->Activate();
}

TEST_F(GameBrisanLevel, EveryItemHasItsModelAndBodyAndTheRampItsBodyWithoutAnObstacle) {
    GameBrisan& game = Load();
    const std::vector<RigidBodyElement*> items = ElementsOf<RigidBodyElement>(game);
    EXPECT_EQ(items.size(), kLevelOneItems);
    for (const RigidBodyElement* item : items) {
        SCOPED_TRACE(item->GetName());
        ASSERT_NE(item->GetModel(), nullptr);
        EXPECT_FALSE(item->GetModel()->IsDummy());
        EXPECT_NE(item->GetBody(), nullptr);
    }
    const std::vector<RampElement*> ramps = ElementsOf<RampElement>(game);
    ASSERT_EQ(ramps.size(), 1u);
    EXPECT_NE(ramps[0]->GetBody(), nullptr);
    EXPECT_NE(ramps[0]->GetGuideTransform(), nullptr);
    EXPECT_EQ(ramps[0]->GetObstacle(), RampElement::kNoObstacle) << "the riders ride over it";
    Unload();
}

// The fly-by scrolls 50 m a second from the start line round the lap; its camera stands
// 3 m over its centre. On the start straight before the ramp it keeps that height over
// the flat road; passing over the ramp its centre rises.
TEST_F(GameBrisanLevel, TheStartScreensFlyByRisesOverTheJumpRamp) {
    constexpr float kStep = 0.1f; // the fly-by moves 5 m a frame
    constexpr float kFlyByHeight = 3.0f;
    GameBrisan& game = Load();
    ASSERT_TRUE(game.IsOnStartScreen());
    const std::vector<RampElement*> ramps = ElementsOf<RampElement>(game);
    ASSERT_EQ(ramps.size(), 1u);
    const Vector3 ramp = *ramps[0]->GetPosition();
    float highestBefore = 0.0f, highestOver = 0.0f;
    TimeInfo::Instance()->Reset();
    // The lap up to the ramp and on past it: about 36 s of fly-by.
    for (int frame = 0; frame < int(36.0f / kStep); ++frame) {
        TimeInfo::Instance()->Update(kStep);
        game.Update(kStep);
        game.Render();
        const Vector3 eye = RwGraphics::Instance()->GetPrimaryCamera()->GetPosition();
        const float apart = std::hypot(eye.x - ramp.x, eye.z - ramp.z);
        // Over the road 20-60 m before the ramp (the straight runs along +x).
        const bool onTheStraightBefore =
            std::fabs(eye.z - ramp.z) < 6.0f && eye.x > ramp.x - 60.0f && eye.x < ramp.x - 20.0f;
        if (onTheStraightBefore)
            highestBefore = std::max(highestBefore, eye.y - ramp.y);
        if (apart < 7.0f)
            highestOver = std::max(highestOver, eye.y - ramp.y);
    }
    EXPECT_NEAR(highestBefore, kFlyByHeight, 0.2f) << "the fly-by never reached the start straight";
    EXPECT_GT(highestOver, kFlyByHeight + 1.0f) << "over the ramp";
    Unload();
}

TEST_F(GameBrisanLevel, TheJumpRampFromAFixedCameraBehindItMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    // On the start straight 12 m behind the ramp, a little to its left, looking down the
    // straight to the start line: the ramp's slope with its arrows ahead.
    const std::vector<RampElement*> ramps = ElementsOf<RampElement>(game);
    ASSERT_EQ(ramps.size(), 1u);
    WatchFrom(*ramps[0]->GetPosition() + Vector3(-12.0f, 2.5f, -1.5f));
    TimeInfo::Instance()->Reset();
    for (int frame = 0; frame < 60; ++frame) { // past the screen's fade-in
        TimeInfo::Instance()->Update(kFrame);
        game.Update(kFrame);
    }
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_ramp", Drawn(game)));
    Unload();
}

} // namespace
