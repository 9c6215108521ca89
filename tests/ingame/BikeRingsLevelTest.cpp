// The riders' rings in the race on level 1: every frame draws each bike's ring after
// the scene, the last bike of the list first; the player's own ring shows after a hit
// and fades out over "playerHitFadeHudTime".
#include "core/GameModes.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "ingame/GameBrisan.h"
#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BikeRingsLevel : public gametest::GameBrisanLevel {
protected:
    void SetUp() override {
        GameBrisanLevel::SetUp();
        Bike::drawObserver = [](const Bike& bike, Bike::Drawn what) {
            if (what == Bike::Drawn::kRing)
                rings.push_back(bike.slot);
        };
    }
    void TearDown() override {
        Bike::drawObserver = nullptr;
        rings.clear();
        GameBrisanLevel::TearDown();
    }
    // The slots whose rings one frame of the game draws, in drawing order.
    static std::vector<int> RingsOfAFrame(GameBrisan& game) {
        rings.clear();
        game.Render();
        return rings;
    }
    static inline std::vector<int> rings;
};

TEST_F(BikeRingsLevel, EveryBikesRingIsDrawnInTheRace) {
    testsupport::ScriptedInput input; // registered before the game's mapper: its answers win
    input.Set(kActionAccelerate, 1.0f);
    GameBrisan& game = Load();
    BikerManager* manager = BikerManager::Instance();
    ASSERT_EQ(manager->GetBikes().size(), 6u);
    TypeEnterOnTheMenu(game, 1.0f / 60.0f); // off the start screen
    int frames = 0;
    while (manager->GetCharacter(0)->GetState() == CHAR_STATE_NONE && frames < 900) {
        game.Update(1.0f / 60.0f);
        ++frames;
    }
    ASSERT_EQ(manager->GetCharacter(0)->GetState(), CHAR_STATE_RIDING);
    for (int frame = 0; frame < 60; ++frame) // a second into the race
        game.Update(1.0f / 60.0f);
    // Long past its last hit, the player sees the five computer riders' rings only.
    Character* player = manager->GetCharacter(0);
    player->timeSinceHit = GameSettings::Instance()->playerHitFadeHudTime;
    EXPECT_EQ(RingsOfAFrame(game), (std::vector<int>{5, 4, 3, 2, 1}));
    // Just hit: its own ring too.
    player->timeSinceHit = 0.0f;
    EXPECT_EQ(RingsOfAFrame(game), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    Unload();
}

} // namespace
