// Level 1's placed models in the running level: every model element has its own model
// (on level 1 and on a level riding its circuit), the windmill turns while it is in
// display range and stands 600 m away, and the start straight seen from a fixed camera
// (grass, the gantry, the grandstands and the lamp posts) matches the stored picture.
#include "core/MathUtil.h"
#include "elements/AnimatedClumpElement.h"
#include "elements/ModelElement.h"
#include "game/GameParameters.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kWindmill = "Windmill";
// Gantry, 2 grandstands, 8 lamp posts, 4 houses, shed, water tower, windmill, and the
// 4 ad boards.
constexpr size_t kLevelOneModels = 22;

GameElement* FindElement(GameBrisan& game, const std::string& name) {
    for (GameElement* element : game.GetElements()) {
        if (element->GetName() == name) {
            return element;
        }
    }
    return nullptr;
}

void Ride(GameBrisan& game, float seconds) {
    for (int frame = 0; frame < int(std::lround(seconds / kFrame)); ++frame) {
        game.Update(kFrame);
    }
}

// Every model element of the level has its own model, not the cube that stands in for
// a missing one: level 1, and a level that rides its circuit with a copy of its
// objects.txt (the models are in each level's archive).
class PlacedModelsOfALevel : public GameBrisanLevel, public ::testing::WithParamInterface<int> {};

TEST_P(PlacedModelsOfALevel, EveryModelElementHasItsOwnModel) {
    SetConfig("level", std::to_string(GetParam()));
    GameBrisan& game = Load();
    ASSERT_EQ(game.GetLevelNumber(), GetParam());
    size_t models = 0;
    for (GameElement* element : game.GetElements()) {
        if (auto* model = dynamic_cast<ModelElement*>(element)) {
            ++models;
            EXPECT_FALSE(model->GetModel().IsDummy()) << element->GetName() << " has no model of its own";
            EXPECT_TRUE(model->hasWorldTransform) << element->GetName();
        }
    }
    EXPECT_EQ(models, kLevelOneModels);
    Unload();
}

INSTANTIATE_TEST_SUITE_P(LevelOneAndOneRidingItsCircuit, PlacedModelsOfALevel, ::testing::Values(1, 9));

TEST_F(GameBrisanLevel, TheWindmillTurnsInItsDisplayRangeAndStands600MetresAway) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    auto* windmill = dynamic_cast<AnimatedClumpElement*>(FindElement(game, kWindmill));
    ASSERT_NE(windmill, nullptr);
    AnimatedClump& model = windmill->GetAnimatedModel();
    const float turn = model.GetDuration();
    ASSERT_GT(turn, 0.0f) << "the windmill's clip is not playing";
    // From the grid the windmill is within its 500 m.
    const float start = model.GetTime();
    Ride(game, 2.0f);
    EXPECT_NEAR(std::fmod(model.GetTime() - start + turn, turn), std::fmod(2.0f, turn), 0.02f);

    WatchTrackFrom(windmill->GetWorldPosition() + Vector3(600.0f, 20.0f, 0.0f), kStartLine);
    Ride(game, kFrame); // the camera moves there
    const float away = model.GetTime();
    Ride(game, 1.0f);
    EXPECT_EQ(model.GetTime(), away);
    Unload();
}

TEST_F(GameBrisanLevel, TheStartStraightFromAFixedCameraMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    // Above the start straight, 170 m before the start line, looking at it: the lamp
    // posts on the left, the grandstands on the right, the gantry ahead.
    WatchTrackFrom(Vector3(-170.0f, 7.0f, -2.0f), kStartLine);
    Ride(game, 1.0f); // past the screen's fade-in
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_start_straight", Drawn(game)));
    Unload();
}

} // namespace
