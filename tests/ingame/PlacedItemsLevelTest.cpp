// Level 1's loose items and its jump ramp in the running level: every item has its own
// model and a body, the ramp its body and arrows and no obstacle ("disable crash"), the
// start screen's fly-by rises as it passes over the ramp, and the ramp seen from a fixed
// camera behind it on the road matches the stored picture.
#include "core/MathUtil.h"
#include "core/TimeInfo.h"
#include "elements/RampElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/WeaponCrate.h"
#include "game/GameParameters.h"
#include "physics/TrackPath.h"
#include "render/Camera.h"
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

// Where the ramp lies on the lap, in metres from the start line.
float LapMetre(const TrackPath& path, const Vector3& p) { return path.WorldToTrackSpace(p).distance * path.GetLength(); }

// The middle of the road `metres` along the lap from the start line, `left` metres to
// its left.
Vector3 RoadAt(const TrackPath& path, float metres, float left = 0.0f) {
    const float lap = metres / path.GetLength();
    return path.TrackSpaceToWorld(lap - std::floor(lap), 0.5f - left / path.GetWidth(lap - std::floor(lap)));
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
// 3 m over its centre, which follows the road a tenth of the way each drawn frame. On
// the road 20-60 m before the ramp it keeps that height over the road; passing over the
// ramp its centre rises.
TEST_F(GameBrisanLevel, TheStartScreensFlyByRisesOverTheJumpRamp) {
    constexpr float kFlyBySpeed = 50.0f;   // metres a second
    constexpr float kSkipStep = 0.1f;      // undrawn, up to the stretch before the ramp
    constexpr float kDrawnStep = 1.0f / 30.0f;
    constexpr float kWatchFrom = 150.0f;   // metres before the ramp
    constexpr float kWatchPast = 60.0f;    // metres past it
    constexpr float kFlyByHeight = 3.0f;
    GameBrisan& game = Load();
    ASSERT_TRUE(game.IsOnStartScreen());
    const std::vector<RampElement*> ramps = ElementsOf<RampElement>(game);
    ASSERT_EQ(ramps.size(), 1u);
    const TrackPath& path = *game.GetTrackPath();
    const Vector3 ramp = *ramps[0]->GetPosition();
    const float rampMetre = LapMetre(path, ramp);
    ASSERT_GT(rampMetre, kWatchFrom);
    TimeInfo::Instance()->Reset();
    for (int frame = 0; frame < int((rampMetre - kWatchFrom) / kFlyBySpeed / kSkipStep); ++frame) {
        TimeInfo::Instance()->Update(kSkipStep);
        game.Update(kSkipStep);
    }
    float highestBefore = 0.0f, highestOver = 0.0f;
    for (int frame = 0; frame < int((kWatchFrom + kWatchPast) / kFlyBySpeed / kDrawnStep); ++frame) {
        TimeInfo::Instance()->Update(kDrawnStep);
        game.Update(kDrawnStep);
        game.Render();
        const Vector3 eye = RwGraphics::Instance()->GetPrimaryCamera()->GetPosition();
        const TrackSpacePosition place = path.WorldToTrackSpace(eye);
        const float overRoad = eye.y - path.TrackSpaceToWorld(place.distance, place.lateral).y;
        const float before = rampMetre - place.distance * path.GetLength();
        if (std::fabs(place.lateral - 0.5f) < 0.5f && before > 20.0f && before < 60.0f)
            highestBefore = std::max(highestBefore, overRoad);
        if (std::hypot(eye.x - ramp.x, eye.z - ramp.z) < 7.0f)
            highestOver = std::max(highestOver, eye.y - ramp.y);
    }
    EXPECT_NEAR(highestBefore, kFlyByHeight, 0.2f) << "the fly-by never reached the road before the ramp";
    EXPECT_GT(highestOver, kFlyByHeight + 1.0f) << "over the ramp";
    Unload();
}

TEST_F(GameBrisanLevel, TheJumpRampFromAFixedCameraBehindItMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    // On the road 12 m behind the ramp, a little to its left, 2.5 m up, looking down the
    // road 30 m past it: the ramp's slope with its arrows ahead.
    const std::vector<RampElement*> ramps = ElementsOf<RampElement>(game);
    ASSERT_EQ(ramps.size(), 1u);
    const TrackPath& path = *game.GetTrackPath();
    const float rampMetre = LapMetre(path, *ramps[0]->GetPosition());
    const float lookAt = (rampMetre + 30.0f) / path.GetLength();
    WatchTrackFrom(RoadAt(path, rampMetre - 12.0f, 1.5f) + Vector3(0.0f, 2.5f, 0.0f),
                   lookAt - std::floor(lookAt));
    TimeInfo::Instance()->Reset();
    for (int frame = 0; frame < 60; ++frame) { // past the screen's fade-in
        TimeInfo::Instance()->Update(kFrame);
        game.Update(kFrame);
    }
    // The two crates 2 m beside the camera pulse from a phase drawn at the load, so their
    // rings are put halfway through a pulse, whatever the load drew before them.
    for (WeaponCrate* crate : ElementsOf<WeaponCrate>(game))
        crate->SetPhase(0.0f, 0.25f);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_ramp", Drawn(game)));
    Unload();
}

} // namespace
