// Level 1 played in the single-player modes that end on the player's own fate: the
// race state reads the riders through the game's race context, so a drop-out player
// eliminated at a checkpoint and a survival player whose time runs out end the race,
// and a bike taken in jack bike mode is credited to the player.
#include "core/GameModes.h"
#include "core/RiderStates.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "ingame/RaceContext.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 600;

class ModeEnds : public GameBrisanLevel {
protected:
    // Level 1 in the game mode with one player, raced from the start screen to "GO".
    GameBrisan& StartRace(int mode) {
        GameParameters* parameters = GameParameters::Instance();
        parameters->startFromConfig = false;
        parameters->activeTrack = 1;
        parameters->player_count = 1;
        parameters->game_mode = mode;
        GameBrisan& game = Load();
        TypeEnterOnTheMenu(game, kFrame);
        for (int frame = 0; frame < kMaxFrames && !dynamic_cast<RaceState*>(StateStack::GetTop()); ++frame) {
            game.Update(kFrame);
        }
        return game;
    }
    // Frames until the win state comes; the frames it took, or -1 when it did not.
    static int RideToTheWinState(GameBrisan& game) {
        for (int frame = 0; frame < kMaxFrames; ++frame) {
            if (dynamic_cast<WinState*>(StateStack::GetTop())) {
                return frame;
            }
            game.Update(kFrame);
        }
        return -1;
    }
    static Character* Player() { return BikerManager::Instance()->GetCharacter(0); }
};

TEST_F(ModeEnds, ADropOutPlayerLastAtACheckpointIsEliminatedAndTheRaceEnds) {
    GameBrisan& game = StartRace(kGameModeDropOut);
    ASSERT_NE(dynamic_cast<RaceState*>(StateStack::GetTop()), nullptr);
    BikerManager* manager = BikerManager::Instance();
    // The player has passed a checkpoint; every other rider one more.
    Player()->dropOutCheckpoints = 1;
    for (int i = 1; i < manager->GetRiderCount(); ++i) {
        manager->GetCharacter(i)->dropOutCheckpoints = 2;
    }
    EXPECT_GE(RideToTheWinState(game), 0);
    EXPECT_TRUE(Player()->droppedOut);
    EXPECT_TRUE(RaceContext::Get()->IsDroppedOut(0));
    EXPECT_EQ(GameParameters::Instance()->medal, 0);
    EXPECT_FALSE(GameParameters::Instance()->raceWon);
    // The eliminated player races no more: the computer rides the bike on.
    ASSERT_NE(Player()->GetController(), nullptr);
    EXPECT_TRUE(Player()->GetController()->IsComputerControlled());
    Unload();
}

TEST_F(ModeEnds, ASurvivalPlayerAtRestWhoseClockReachesZeroEndsTheRace) {
    GameBrisan& game = StartRace(kGameModeSurvival);
    ASSERT_NE(dynamic_cast<RaceState*>(StateStack::GetTop()), nullptr);
    // No throttle: the player stands at the line while the last tenth of a second runs out.
    game.Update(kFrame);
    Player()->checkpointTimer = 0.1f;
    EXPECT_FALSE(RaceContext::Get()->IsSurvivalEnded(0));
    const int frames = RideToTheWinState(game);
    ASSERT_GE(frames, 0);
    // Ended by the time out itself, long before the clock's 3 s of overrun.
    EXPECT_LT(frames, 30);
    EXPECT_TRUE(Player()->survivalEnded);
    EXPECT_TRUE(RaceContext::Get()->IsSurvivalEnded(0));
    EXPECT_EQ(Hud::Instance()->players[0].popupText, TextManager::Instance()->GetText(3236));
    EXPECT_EQ(GameParameters::Instance()->medal, 0);
    Unload();
}

TEST_F(ModeEnds, ATakenJackBikeIsUnlockedWithItsPopup) {
    StartRace(kGameModeJackBike);
    ASSERT_NE(dynamic_cast<RaceState*>(StateStack::GetTop()), nullptr);
    BikerManager* manager = BikerManager::Instance();
    Character* target = manager->GetCharacter(1);
    ASSERT_NE(target, nullptr);
    Bike* taken = target->GetBike();
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(taken->variant, Player()->GetBike()->variant);
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    ASSERT_FALSE(save->IsBikeUnlocked(taken->variant));
    // The player rides off on the target's bike.
    Bike* own = Player()->GetBike();
    target->SetBike(own);
    Player()->SetBike(taken);

    RaceContext::Get()->OnJackSuccess(0);
    EXPECT_TRUE(save->IsBikeUnlocked(taken->variant));
    EXPECT_EQ(GameParameters::Instance()->lastJackUnlockedBike, taken->variant);
    EXPECT_NE(Hud::Instance()->players[0].popupText.find(TextManager::Instance()->GetText(20750 + taken->variant)),
              std::string::npos);
    EXPECT_TRUE(GameParameters::Instance()->targetBikeTaken);
    // A computer rider is credited nothing.
    const int jacks = save->GetCurrentProfile().jacksSucceeded;
    RaceContext::Get()->OnJackSuccess(2);
    EXPECT_EQ(save->GetCurrentProfile().jacksSucceeded, jacks);
    Unload();
}

} // namespace
} // namespace gametest
