// The levels of the missions, one per game mode, loaded as the menus start them: each
// level's track path is whole (also where the edges are exchanged), its light is the
// row's, its mode's race state runs with the riders the mode asks for, the computer
// riders ride, and 300 frames later the level unloads.
#include "core/GameModes.h"
#include "frontend/BrisanMenu.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"
#include "physics/Bike.h"
#include "physics/TrackPath.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace gametest {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStartFrames = 600;
constexpr int kRideFrames = 300;

struct MissionLevel {
    int level;
    int players;
    int mode;
    const char* raceState;
    int riders; // the participants the mode asks for
    bool raining;
};

std::ostream& operator<<(std::ostream& out, const MissionLevel& row) {
    return out << "level " << row.level << " with " << row.players << " player(s)";
}

const MissionLevel kMissionLevels[] = {
    {1, 1, kGameModeRace, "RaceState", 6, false},
    {9, 1, kGameModeGangWar, "GangRaceState", 6, false},
    {17, 1, kGameModeTimeAttack, "RaceState", 1, true},
    {18, 1, kGameModeJackBike, "RaceState", 2, true},
    {19, 1, kGameModeTimedAssault, "RaceState", 6, true},
    {20, 1, kGameModeDropOut, "RaceState", 6, true},
    {21, 1, kGameModeSurvival, "RaceState", 6, true},
    {1, 2, kGameModeTwoPlayerRace, "RaceState", 4, false},
    {2, 2, kGameModeTwoPlayerGangWar, "GangRaceState", 6, false},
};

class MissionLevels : public GameBrisanLevel, public ::testing::WithParamInterface<MissionLevel> {};

TEST_P(MissionLevels, LoadsRidesItsModeAndUnloads) {
    const MissionLevel& row = GetParam();
    GameParameters* parameters = GameParameters::Instance();
    parameters->startFromConfig = false;
    parameters->activeTrack = row.level;
    parameters->player_count = row.players;
    parameters->game_mode = row.mode;
    GameBrisan& game = Load();
    EXPECT_EQ(game.GetLevelNumber(), row.level);
    // The mission tables give the level the mode the menus chose.
    const GameMissions& missions = *GameMissions::Instance();
    const int venue = (row.level - 1) % 8 + 1;
    EXPECT_EQ(row.players == 1 ? missions.missionType[row.level] : missions.mpTrackType[venue] + 8, row.mode);
    ASSERT_NE(game.GetTrackPath(), nullptr);
    EXPECT_EQ(game.GetTrackPath()->GetDirectionSign(), TrackPath::DirectionSignOf(row.level));
    EXPECT_EQ(testsupport::ReadLog().find("could not find intersection"), std::string::npos);
    EXPECT_EQ(LevelSettings::Instance()->raining, row.raining);

    TypeEnterOnTheMenu(game, kFrame);
    for (int frame = 0; frame < kStartFrames && !dynamic_cast<RaceState*>(StateStack::GetTop()); ++frame) {
        game.Update(kFrame);
    }
    ASSERT_NE(dynamic_cast<RaceState*>(StateStack::GetTop()), nullptr);
    EXPECT_STREQ(game.GetRaceStateName(), row.raceState);
    BikerManager* manager = BikerManager::Instance();
    ASSERT_EQ(manager->GetRiderCount(), row.riders);
    int humans = 0;
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        humans += manager->GetCharacter(i)->IsHuman() ? 1 : 0;
    }
    EXPECT_EQ(humans, row.players);
    if (row.mode == kGameModeGangWar || row.mode == kGameModeTwoPlayerGangWar) {
        // Two gangs of three behind the leaders 0 and 1.
        for (int i = 0; i < manager->GetRiderCount(); ++i) {
            EXPECT_EQ(manager->GetCharacter(i)->GetTeam(), i < 2 ? i : (i < 4 ? 0 : 1)) << i;
        }
    }
    if (row.mode == kGameModeJackBike) {
        EXPECT_EQ(missions.jackTargetIndex, 1);
        ASSERT_NE(manager->GetCharacter(1)->GetBike(), nullptr);
    }
    for (int frame = 0; frame < kRideFrames; ++frame) {
        game.Update(kFrame);
    }
    // The race runs on: its clock counts, and the computer riders left the grid.
    EXPECT_GT(parameters->raceTime, 0.0f);
    for (int i = row.players; i < manager->GetRiderCount(); ++i) {
        EXPECT_GT(manager->GetCharacter(i)->GetBike()->GetSpeed(), 0.0f) << i;
    }
    Unload();
}

INSTANTIATE_TEST_SUITE_P(OnePerMode, MissionLevels, ::testing::ValuesIn(kMissionLevels));

} // namespace
} // namespace gametest
