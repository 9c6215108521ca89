// The game parameters, the save record and the unlocks and cheats on it.
#include "game/GameParameters.h"
#include "game/GameMissions.h"
#include "game/SaveData.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs the game parameters, the missions and the live save record through their singletons and
// checks the fields and log text that result. Each test starts and ends with ResetGame, which
// assigns fresh objects over the singletons and resets both save records, so the state set here
// does not carry over. The params reference stays valid through this because the object is
// overwritten, not replaced. live() fetches the record anew at each use, and that fetch brings the
// current profile index over from params.
class GameParametersTest : public ::testing::Test {
protected:
    void SetUp() override { gametest::ResetGame(); }
    void TearDown() override { gametest::ResetGame(); }

    GameParameters& params = *GameParameters::Instance();
    SaveData& live() { return *params.GetSaveData(true); }
};

TEST_F(GameParametersTest, FreshRecordAndSaveDefaults) {
    EXPECT_EQ(params.game_mode, 10);
    EXPECT_EQ(params.raceType, 4);
    EXPECT_EQ(params.bike[2], 1);
    EXPECT_EQ(params.player_character[2], 5);
    EXPECT_FLOAT_EQ(params.lapTimes[49][1], -1.0f);
    EXPECT_EQ(params.GetLanguageName(), std::string("english"));
    // No text is found for the id here, so the placeholder comes back with the id in it and shows
    // which text the unit picks: 11437 at first, 11440 for the speed once units is 0.
    EXPECT_EQ(params.GetDistanceUnitText(), "**TEXT*NOT*FOUND***(#11437)");
    params.units = 0;
    EXPECT_EQ(params.GetSpeedUnitText(), "**TEXT*NOT*FOUND***(#11440)");

    const SaveProfile& profile = live().GetCurrentProfile();
    EXPECT_EQ(profile.empty, 1);
    EXPECT_STREQ(profile.name, "Default");
    // Unlocks are bit masks indexed by number: 2 is bit 1, so only track 1 is open, and 9 is bits
    // 0 and 3, so bikes 0 and 3 are.
    EXPECT_EQ(profile.unlockedTracks, 2u);
    EXPECT_EQ(profile.unlockedBikes, 9u);
    EXPECT_EQ(profile.units, 0); // English
    EXPECT_EQ(profile.popupCounter[0], 255);
    EXPECT_EQ(profile.popupCounter[14], 2);
    EXPECT_EQ(profile.keyMap[2][0], 38) << "a reset profile holds the default maps";
    EXPECT_EQ(profile.buttonMap[1][7], 4);
    EXPECT_FLOAT_EQ(live().highscores[29].time[4], 599.99f);
    EXPECT_STREQ(live().highscores[0].name[0], "---");
    EXPECT_EQ(live().highscores[3].date[2].year, 2005);
    EXPECT_EQ(live().checksum, 0);
    // Padding stays 0.
    EXPECT_EQ(profile.padding0[0] | profile.padding1[2] | profile.padding2[1], 0);
}

TEST_F(GameParametersTest, UpdateRaceTypeOverModes) {
    const int expected[] = {2, 0, 1, 0, 0, 0, 0, -5, 2, 0, -5, -5}; // -5: left as it was
    for (int mode = 0; mode < 12; ++mode) {
        // Set again for each mode, or the result of the mode before could pass for this one's.
        // Modes 7, 10 and 11 must leave the -5 standing.
        params.raceType = -5;
        params.game_mode = mode;
        params.UpdateRaceType();
        EXPECT_EQ(params.raceType, expected[mode]) << "mode " << mode;
    }
}

TEST_F(GameParametersTest, SpeedsCountdownAndOptions) {
    EXPECT_EQ(params.ConvertSpeed(100), 100);
    params.units = 2;
    EXPECT_EQ(params.ConvertSpeed(100), 62);
    EXPECT_EQ(params.ConvertSpeed(-100), -62);
    params.countdown = 1.0f;
    params.Update(0.25f);
    EXPECT_FLOAT_EQ(params.countdown, 0.75f);
    params.lapTimes[3][0] = 40.0f;
    params.ResetLapTimes();
    EXPECT_FLOAT_EQ(params.lapTimes[3][0], -1.0f);
    EXPECT_FLOAT_EQ(params.countdown, 0.0f);
    params.controller_layout = 2;
    params.optionsDefaulted = false;
    params.ResetOptions();
    EXPECT_EQ(params.units, 1);
    EXPECT_EQ(params.controller_layout, 0);
    EXPECT_TRUE(params.optionsDefaulted);
    params.SetVolumeDefault("SYNTHSFXVOLUMEDEFAULT", 33);
    params.SetVolumeDefault("masterMusicVolumeDefault", 44);
    params.SetVolumeDefault("unknownVolume", 55);
    EXPECT_EQ(params.synthSfxVolumeDefault, 33);
    EXPECT_EQ(params.masterMusicVolumeDefault, 44);
}

// Each case writes its rewards to row 5 of the unlock table and ends a track with a medal. A medal
// of 1 completes the track, and 2 makes it gold as well; both earn the 5000 points. A reward of 0
// is an empty slot, passed over without a log line.
TEST_F(GameParametersTest, UnlockRewards) {
    GameMissions& missions = *GameMissions::Instance();
    struct Case {
        const char* name;
        int track;
        int medal;
        int unlocks[3];
        bool completed, gold;
        int lastUnlocked;
        std::vector<int> list;
        unsigned int unlockedTracks; // bits after the call
        bool logged;
    };
    // Only tracks that were still locked enter the list; track 1 is open from the reset, so the
    // first case adds nothing. With {40, -3, 8} the two bad entries are skipped and logged, while
    // 8 is still unlocked: 2 + 256 = 258.
    const Case cases[] = {
        {"already unlocked", 5, 2, {1, 0, 0}, true, true, 0, {}, 2u, false},
        {"gold and two new tracks", 5, 2, {6, 7, 0}, true, true, 7, {6, 7}, 2u | 1u << 6 | 1u << 7, false},
        {"silver", 5, 1, {6, 0, 0}, true, false, 6, {6}, 2u | 1u << 6, false},
        {"entry outside 1..24", 5, 2, {40, -3, 8}, true, true, 8, {8}, 2u | 1u << 8, true},
        {"track without a mission", 30, 2, {6, 0, 0}, false, false, 0, {}, 2u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case; without this, tracks opened by one case would
        // count as already unlocked in the next.
        gametest::ResetGame();
        // The log grows over the cases; searching from this mark keeps the line of the fourth case
        // from counting for the fifth.
        const size_t logMark = testsupport::ReadLog().size();
        for (int k = 0; k < 3; ++k) {
            missions.unlockTable[5][k] = c.unlocks[k];
        }
        params.medal = c.medal;
        missions.UnlockRewards(c.track);
        EXPECT_EQ(live().IsTrackCompleted(5), c.completed);
        EXPECT_EQ(live().IsGoldTrack(5), c.gold);
        EXPECT_EQ(params.pointsForTrackUnlock, c.completed ? 5000 : 0);
        EXPECT_EQ(params.lastUnlockedTrack, c.lastUnlocked);
        ASSERT_EQ(params.unlockedTrackCount, static_cast<int>(c.list.size()));
        for (size_t i = 0; i < c.list.size(); ++i) {
            EXPECT_EQ(params.unlockedTracks[i], c.list[i]);
        }
        EXPECT_EQ(live().GetCurrentProfile().unlockedTracks, c.unlockedTracks);
        EXPECT_EQ(live().GetBestUnlockedTrack(), c.lastUnlocked > 1 ? c.lastUnlocked : 1);
        EXPECT_EQ(testsupport::ReadLog().find("UnlockRewards", logMark) != std::string::npos, c.logged);
    }
}

TEST_F(GameParametersTest, FinalBikeOnceAfterTwentyFourGolds) {
    for (int t = 1; t <= 23; ++t) {
        live().SetGoldTrack(t);
    }
    params.UnlockFinalBike();
    EXPECT_EQ(params.unlockedBikeCount, 0);
    live().SetGoldTrack(24);
    params.UnlockFinalBike();
    // The second call must add nothing, or the count would be 2. The list entry is 2 although the
    // profile bit is 17, so the two do not share a numbering.
    params.UnlockFinalBike();
    EXPECT_EQ(params.unlockedBikeCount, 1);
    EXPECT_EQ(params.unlockedBikes[0], 2);
    EXPECT_TRUE(live().IsBikeUnlocked(17));
}

TEST_F(GameParametersTest, FullListsKeepTheirEntriesAndTheProfileBit) {
    GameMissions::Instance()->unlockTable[4][0] = 9;
    // Makes the list count as full without filling it. The reward must still reach the profile and
    // lastUnlockedTrack; only the list entry is dropped.
    params.unlockedTrackCount = 6;
    GameMissions::Instance()->UnlockRewards(4);
    EXPECT_TRUE(live().IsTrackUnlocked(9));
    EXPECT_EQ(params.unlockedTrackCount, 6);
    EXPECT_EQ(params.lastUnlockedTrack, 9);
    EXPECT_NE(testsupport::ReadLog().find("unlock list unlockedTracks is full"), std::string::npos);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(params.AppendUnlock(GameParameters::UnlockList::kJackBikes, i), i < 6);
    }
    EXPECT_EQ(params.jackUnlockedBikeCount, 6);
    EXPECT_EQ(params.jackUnlockedBikes[5], 5);
}

TEST_F(GameParametersTest, BackupAndRestore) {
    live().UnlockTrack(12);
    params.BackupSaveData();
    // Changes made after the backup must stay out of it, which shows that it is a copy and not a
    // second view of the live record.
    live().UnlockTrack(13);
    live().AddPoints(500, false);
    EXPECT_TRUE(params.GetSaveData(false)->IsTrackUnlocked(12));
    EXPECT_FALSE(params.GetSaveData(false)->IsTrackUnlocked(13));
    params.RestoreSaveData();
    EXPECT_TRUE(live().IsTrackUnlocked(12));
    EXPECT_FALSE(live().IsTrackUnlocked(13));
    EXPECT_EQ(live().GetCurrentProfile().points, 0);
}

TEST_F(GameParametersTest, ProfileSelectionAndCounters) {
    params.current_profile = 2;
    live().AddPoints(10, false);
    EXPECT_EQ(live().profiles[2].points, 10);
    // Once the race is over, points count only if the second argument is true: 10 + 5 = 15, with
    // the middle 10 dropped.
    params.raceOver = true;
    live().AddPoints(10, false);
    live().AddPoints(5, true);
    EXPECT_EQ(live().profiles[2].points, 15);

    params.current_profile = 7;
    // Reads the record's own field: the fetch in live() has replaced the bad index with 0, so the
    // counters below go to profile 0.
    EXPECT_EQ(live().currentProfile, 0);
    EXPECT_NE(testsupport::ReadLog().find("current_profile 7 is out of range"), std::string::npos);

    live().CountTrackPlayed(3);
    live().CountTrackPlayed(27); // a table, no profile counter
    live().CountTrackPlayed(30); // nothing
    EXPECT_EQ(live().highscores[3].countPlayed, 1);
    EXPECT_EQ(live().profiles[0].trackPlayed[3], 1);
    EXPECT_EQ(live().highscores[27].countPlayed, 1);

    params.activeTrack = 6;
    live().SetHighestSpeed(200.0f);
    live().SetHighestBoostSpeed(210.0f);
    EXPECT_FLOAT_EQ(live().GetTopSpeed(), 210.0f);
    EXPECT_EQ(live().profiles[0].highestSpeedTrack, 6);
    params.player_count = 2;
    live().SetHighestJump(9.0f);
    EXPECT_FLOAT_EQ(live().profiles[0].highestJump, 0.0f);
}

TEST_F(GameParametersTest, TextsTruncateAtTheirCapacity) {
    // Longer than each of the three buffers. The closing zero takes one place, so 512, 256 and 16
    // chars keep 511, 255 and 15.
    const std::string longText(600, 'a');
    params.SetRaceEndMessage(longText.c_str());
    params.SetNextMenu(longText.c_str());
    params.SetPlayerName(1, longText.c_str());
    params.SetPlayerName(2, "ignored");
    EXPECT_EQ(std::strlen(params.raceEndMessage), 511u);
    EXPECT_EQ(std::strlen(params.nextMenu), 255u);
    EXPECT_EQ(std::strlen(params.playerNames[1]), 15u);
    EXPECT_EQ(params.playerNames[0][0], '\0');
}

TEST_F(GameParametersTest, Cheats) {
    CheatUnlockAllBikes();
    CheatUnlockAllTracks();
    // 18 set bits for bikes 0 to 17. The track mask sets bits 1 to 24 and leaves bit 0 clear, as
    // tracks count from 1.
    EXPECT_EQ(live().GetCurrentProfile().unlockedBikes, 0x3ffffu);
    EXPECT_EQ(live().GetCurrentProfile().unlockedTracks, 0x1fffffeu);
    CheatStartSoaking(0);
    EXPECT_FALSE(params.soakTest);
    CheatStartSoaking(4);
    EXPECT_TRUE(params.soakTest);
    EXPECT_EQ(params.soakValue, 4);
    CheatWin(2);
    EXPECT_EQ(params.forcedResult, 2);
    CheatLose();
    EXPECT_EQ(params.forcedResult, 3);

    // Locks the bikes again; after the unlock-all cheat, the check on bike 11 would pass even if
    // the next cheat did nothing.
    live().Reset();
    params.turn_player = 2;
    params.bike[2] = 11;
    CheatUnlockSelectedBike();
    EXPECT_TRUE(live().IsBikeUnlocked(11));
    const uint32_t before = live().GetCurrentProfile().unlockedBikes;
    params.bike[2] = 18;
    CheatUnlockSelectedBike();
    params.turn_player = 3;
    CheatUnlockSelectedBike();
    EXPECT_EQ(live().GetCurrentProfile().unlockedBikes, before);
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("bike 18 is not 0..17"), std::string::npos);
    EXPECT_NE(log.find("turn_player 3 is not 1 or 2"), std::string::npos);
}

} // namespace

// Ids 3214, 4214 and 5214 share counter 14, the rest after 3200, 4200 or 5200 is taken off. A hint
// shows while its counter is above 0, and each showing takes one off, except at 255, which stays
// put.
TEST_F(GameParametersTest, HintCountersCountDownPerTextWhateverTheLayout) {
    SaveProfile& profile = live().GetCurrentProfile();
    profile.popupCounter[14] = 2;
    profile.popupCounter[16] = 255;
    profile.popupCounter[20] = 0;
    struct Case {
        int textId;
        bool shown;
        int left; // counter 14 afterwards
    } cases[] = {
        {3214, true, 1},  {4214, true, 0},  {5214, false, 0}, // one counter for every layout's copy
        {3216, true, 0},                                      // 255: always, kept
        {3220, false, 0},                                     // 0: never
        {3199, false, 0}, {3264, false, 0}, {-1, false, 0},   // no counter
    };
    // The order of the cases matters, as they share one profile without a reset: counter 14 goes
    // from 2 to 1 to 0, and the third call finds it used up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textId);
        EXPECT_EQ(live().ConsumePopupCounter(0, c.textId), c.shown);
        EXPECT_EQ(profile.popupCounter[14], c.left);
    }
    EXPECT_EQ(profile.popupCounter[16], 255);
}
