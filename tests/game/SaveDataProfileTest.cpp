// The profile operations the menus' commands use: the tried tracks, the completed count,
// a new player's profile, the name and the autosave flag, each on the current profile.
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "tests/game/GameTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class SaveDataProfile : public gametest::SecondProfileRecord {};

TEST_F(SaveDataProfile, TriedAndCompletedTracksAreBitsOfTheCurrentProfile) {
    record->MarkTrackTried(5);
    EXPECT_TRUE(record->IsTrackTried(5));
    EXPECT_TRUE(record->IsTrackTried(37)); // n is taken modulo 32
    EXPECT_FALSE(record->IsTrackTried(6));
    EXPECT_EQ(record->profiles[0].triedTracks, 0u);
    EXPECT_EQ(record->CountCompletedTracks(), 0);
    for (int track : {0, 3, 24, 25}) { // only 1 to 24 count
        record->SetTrackCompleted(track);
    }
    EXPECT_EQ(record->CountCompletedTracks(), 2);
}

TEST_F(SaveDataProfile, ANewPlayersProfileHasItsDefaultsItsNameAndIsInUse) {
    record->SetProfileName("ACE");
    EXPECT_STREQ(Current().name, "ACE");
    record->SetProfileName("A name far longer than sixteen");
    EXPECT_EQ(std::string(Current().name), "A name far long"); // 15 characters and the end
    record->SetProfileName("");
    EXPECT_STREQ(Current().name, "");
    record->SetAutosave(true);
    EXPECT_EQ(Current().autosave, 1);
    record->SetAutosave(false);
    EXPECT_EQ(Current().autosave, 0);

    record->SetTrackCompleted(4);
    record->profiles[0].points = 77;
    record->ResetCurrentProfile();
    EXPECT_EQ(Current().empty, 0);
    EXPECT_STREQ(Current().name, "Default");
    EXPECT_FALSE(record->IsTrackCompleted(4));
    EXPECT_TRUE(record->IsTrackUnlocked(1));
    EXPECT_NE(Current().keyMap[0][0], 0) << "the control maps are filled";
    EXPECT_EQ(record->profiles[0].points, 77) << "the other profiles stay";
    EXPECT_EQ(record->profiles[0].empty, 1);
}

} // namespace
