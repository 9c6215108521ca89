// Cast settings files: blocks found by their start lines, names matched without regard
// to case, dynamic blocks left for the in-game state, failed saves reported.
#include "game/SettingsFiles.h"
#include "core/Cast.h"
#include "core/InputParameters.h"
#include "game/GameClasses.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "game/TrackSettings.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks settings files with real track settings as cast members, and the link from the input code
// to the game parameters. The file tests write text blocks or save a cast, load the result into
// other objects and compare lap counts; no maker is passed, so dynamic blocks create nothing. The
// input test sets values in the game's shared parameters and reads them back through the input
// interface, with a reset before and after.
std::string Block(const char* start, const char* name, int laps) {
    return std::string("# ------------------------------------------------ ") + name + "\n" + start +
           "\nclass type: \"class SingleTrackSettings\"\n[Track Setting] \"" + name +
           "\"\n{\n    \"race numLaps\" " + std::to_string(laps) + "\n}\n\n";
}

TEST(SettingsFiles, BlocksAreMatchedByNameWithoutCase) {
    testsupport::WriteFile(testsupport::TestFolder() + "/blocks.txt",
                           "a remark line\n" + Block("OBJECT START", "Unknown Object", 9) +
                               Block("DYNAMIC OBJECT START", "first", 8) + Block("OBJECT START", "FIRST", 2) +
                               Block("OBJECT START and more", "Second", 3));
    SingleTrackSettings first, twin, second;
    Cast cast;
    cast.Add(&first, "first");
    cast.Add(&twin, "First");
    cast.Add(&second, "second");
    // A block without a member, here the one with 9 laps, doesn't make the load fail; a missing
    // file does.
    EXPECT_TRUE(LoadSettings(&cast, "", "blocks.txt", false));
    // The 2 comes from the plain block \"FIRST\", not the 8 of the dynamic one, and it reaches
    // both members whose names differ only in case.
    EXPECT_EQ(first.raceNumLaps, 2);
    EXPECT_EQ(twin.raceNumLaps, 2);
    EXPECT_EQ(second.raceNumLaps, 3);
    EXPECT_FALSE(LoadSettings(&cast, "", "missing.txt", false));
}

TEST(SettingsFiles, SavesEveryMemberAndReportsAFailedSave) {
    SingleTrackSettings plain, dynamic;
    plain.raceNumLaps = 4;
    Cast cast;
    cast.Add(&plain, "plain");
    cast.Add(&dynamic, "made in the editor", 1);
    ASSERT_TRUE(SaveSettings(&cast, "", "saved.txt", false));
    const std::string text = testsupport::ReadFile(testsupport::TestFolder() + "/saved.txt");
    // Position 0 means that the file starts with the first member's block, with nothing before it.
    EXPECT_EQ(text.find("# ------------------------------------------------ plain\nOBJECT START\n"), 0u);
    EXPECT_NE(
        text.find(
            "# ------------------------------------------------ made in the editor\nDYNAMIC OBJECT START\n"),
        std::string::npos);
    SingleTrackSettings read;
    Cast readCast;
    readCast.Add(&read, "PLAIN");
    // The dynamic block in the file has no member here and no maker to create one, so only the
    // plain block matters.
    LoadSettings(&readCast, "", "saved.txt", false);
    EXPECT_EQ(read.raceNumLaps, 4);

    EXPECT_FALSE(SaveSettings(&cast, "no such folder\\", "saved.txt", false));
    EXPECT_NE(testsupport::ReadLog().find("Could not save settings to no such folder\\saved.txt"),
              std::string::npos);
    // The failed save aimed at another folder, and the file saved earlier has to be unchanged.
    EXPECT_EQ(testsupport::ReadFile(testsupport::TestFolder() + "/saved.txt"), text);
}

TEST(GameClasses, TheInputCodeReadsTheGameParameters) {
    gametest::ResetGame();
    // Connects the input code to the game parameters; the interface fetched below relies on it.
    RegisterGameClasses();
    GameParameters& params = *GameParameters::Instance();
    SaveProfile& profile = params.GetSaveData(true)->GetCurrentProfile();
    profile.keyMap[2][0] = 65;
    profile.buttonMap[1][3] = 7;
    params.player_count = 2;
    params.joypad_mode_1 = 1;
    const InputParameters* source = InputParameters::Get();
    EXPECT_TRUE(source->IsTwoPlayer());
    EXPECT_EQ(source->GetJoypadMode(1), 1);
    // Only the mode of player index 1 was set, so index 0 still reads 0.
    EXPECT_EQ(source->GetJoypadMode(0), 0);
    EXPECT_EQ(GetBoundKey(2, 0), 65);
    EXPECT_EQ(GetBoundPadButton(1, 3), 7);
    gametest::ResetGame();
    // The same interface pointer is used after the reset: it reads the current parameters, not a
    // copy taken when it was fetched.
    EXPECT_FALSE(source->IsTwoPlayer());
    EXPECT_EQ(GetBoundKey(2, 0), GetDefaultKey(2, 0)); // an empty map falls back to the defaults
}

} // namespace
