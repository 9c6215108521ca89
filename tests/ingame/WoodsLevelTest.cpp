// Level 1's forests and guides in the running level: at the grid the roadside pines
// draw copies and the far woods quads, with two players neither; and the hairpin seen
// from a fixed camera before it (pines, far woods, red chevrons along its outer wall,
// the arrow boards at its apex) matches the stored picture.
#include "core/MathUtil.h"
#include "elements/BillboardForest.h"
#include "elements/ClumpForest.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLapMetres = 1613.585f;
constexpr float kBikePlace = 1120.0f; // lap metres
constexpr float kMiddleOfTheRoad = 0.5f;

template <class Element> Element* Find(GameBrisan& game, const std::string& name) {
    for (GameElement* element : game.GetElements()) {
        if (element->GetName() == name)
            return dynamic_cast<Element*>(element);
    }
    return nullptr;
}

void Ride(GameBrisan& game, float seconds) {
    for (int frame = 0; frame < int(std::lround(seconds / kFrame)); ++frame)
        game.Update(kFrame);
}

// What the forests drew in one frame: the pines' copies and the far woods' quads.
struct ForestDraws {
    size_t copies = 0;
    int quads = 0;
};

ForestDraws DrawnAtTheGrid(GameBrisan& game) {
    auto* pines = Find<ClumpForest>(game, "Roadside pines");
    auto* woods = Find<BillboardForest>(game, "Far woods");
    EXPECT_NE(pines, nullptr);
    EXPECT_NE(woods, nullptr);
    if (!pines || !woods)
        return {};
    Ride(game, 0.5f);
    game.Render();
    return {pines->GetDrawnCopies(), woods->GetDrawnQuads()};
}

TEST_F(GameBrisanLevel, AtTheGridTheForestsDrawCopiesAndQuads) {
    GameBrisan& game = Load();
    const ForestDraws drawn = DrawnAtTheGrid(game);
    EXPECT_GT(drawn.copies, 20u);
    EXPECT_GT(drawn.quads, 20);
    auto* woods = Find<BillboardForest>(game, "Far woods");
    ASSERT_NE(woods, nullptr);
    EXPECT_LT(drawn.quads, int(woods->GetQuads().size()) / 3) << "only the window ahead is drawn";
    auto* pines = Find<ClumpForest>(game, "Roadside pines");
    ASSERT_NE(pines, nullptr);
    EXPECT_LT(drawn.copies, pines->GetInstances().size() / 2) << "only the window about the camera is drawn";
    EXPECT_GT(woods->GetQuads().size(), 1000u);
    Unload();
}

class TwoPlayerWoods : public GameBrisanLevel {
protected:
    void SetUp() override {
        GameBrisanLevel::SetUp();
        SetConfig("playerCount", "2");
    }
};

TEST_F(TwoPlayerWoods, WithTwoPlayersTheForestsDrawNone) {
    GameBrisan& game = Load();
    const ForestDraws drawn = DrawnAtTheGrid(game);
    EXPECT_EQ(drawn.quads, 0);
    EXPECT_EQ(drawn.copies, 0u);
    Unload();
}

TEST_F(GameBrisanLevel, TheHairpinFromAFixedCameraMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    // From the hairpin's inside, 2.5 m up beyond its inner wall at the apex (lap metre
    // 1170), watching the middle of the track there: the sand, the outer wall with the
    // red chevrons on it, the arrow boards behind it, pines and far woods beyond.
    WatchTrackFrom(Vector3(-398.5f, 2.5f, -40.7f), 1170.0f / kLapMetres);
    Ride(game, 1.0f); // past the screen's fade-in
    // The forests draw the stretch of lap by the player's bike: it stands at lap metre
    // 1120, before the hairpin and out of the view.
    Character* player = BikerManager::Instance()->GetCharacter(0);
    ASSERT_NE(player, nullptr);
    player->GetBike()->ResetBikeToTrackSpacePosition(kBikePlace / kLapMetres, kMiddleOfTheRoad, false);
    Ride(game, 0.1f);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_hairpin", Drawn(game)));
    Unload();
}

} // namespace
