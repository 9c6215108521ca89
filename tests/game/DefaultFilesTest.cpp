// The shipped settings files: the default files are exactly what the tool writes from
// fresh objects, and the content files hold the intended missions, tracks and level.
#include "core/Cast.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "game/GameMissions.h"
#include "game/LevelSettings.h"
#include "game/SettingsFiles.h"
#include "game/TrackSettings.h"
#include "render/Fog.h"
#include "render/RwGraphicsSettings.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/content/LevelTable.h"
#include "tools/content/TrackLayout.h"
#include "tools/settings-defaults/DefaultSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string kSourceData = std::string(VOSTEK_SOURCE_DIR) + "/data/common/";

std::string DiskPath(std::string gamePath) {
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    return gamePath;
}

TEST(DefaultFiles, CommittedFilesAreTheToolsOutput) {
    std::filesystem::create_directories(testsupport::TestFolder() + "/out/settings/global");
    std::filesystem::create_directories(testsupport::TestFolder() + "/out/level01/settings/level");
    const std::string misc = DiskPath(defaults::kMiscFile);
    testsupport::WriteFile(testsupport::TestFolder() + "/out/" + misc, testsupport::ReadFile(kSourceData + misc));
    ASSERT_TRUE(defaults::WriteDefaultSettings("out\\"));
    EXPECT_EQ(testsupport::ReadFile(kSourceData + misc), testsupport::ReadFile(testsupport::TestFolder() + "/out/" + misc))
        << "run vostek-default-settings after changing the remote editor's settings";
    for (const char* file : defaults::kDefaultFiles) {
        SCOPED_TRACE(file);
        const std::string written =
            testsupport::ReadFile(testsupport::TestFolder() + "/out/" + DiskPath(file));
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(testsupport::ReadFile(kSourceData + DiskPath(file)), written)
            << "run vostek-default-settings after changing a constructor value";
    }
}

// The remote editor's block takes the place of the one misc.txt holds, or goes at its end.
TEST(DefaultFiles, TheRemoteEditorBlockReplacesItsOldSelfOnly) {
    const std::string camera = "# ------------------------------------------------ Cameras|Free Camera\nA\n";
    const std::string remote = "# ------------------------------------------------ Remote Editor\nold\n";
    const std::string block = "# ------------------------------------------------ Remote Editor\nnew\n";
    const std::string newBlockOnly = block;
    struct Case {
        const char* what;
        std::string misc, expected;
    };
    const Case cases[] = {
        {"no block yet: at the end", camera, camera + block},
        {"a last line without its line end", "A", "A\n" + block},
        {"an old block at the end", camera + remote, camera + block},
        {"an old block before the cameras keeps its place", remote + camera, block + camera},
        {"an empty file", "", newBlockOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(defaults::WithRemoteEditorBlock(c.misc, block), c.expected);
    }
}

// Only the listed keys may differ from the constructor values, and each holds its value.
TEST(DefaultFiles, TunedKeysAreTheOnlyValuesBesideTheConstructors) {
    for (const defaults::TunedKey& tuned : defaults::kTunedKeys) {
        SCOPED_TRACE(tuned.key);
        EXPECT_NE(std::string(tuned.why), "");
        const std::string committed = testsupport::ReadFile(kSourceData + DiskPath(tuned.file));
        EXPECT_NE(committed.find(std::string("\"") + tuned.key + "\" " + tuned.value + "\n"),
                  std::string::npos);
    }
    // A file whose unlisted key moved is not the writer's text, whatever the tuned keys.
    const std::string global = testsupport::ReadFile(kSourceData + "settings/global/global.txt");
    std::string moved = global;
    const std::string key = "\"health rec rate AI race\" 0.01";
    ASSERT_NE(moved.find(key), std::string::npos);
    moved.replace(moved.find(key), key.size(), "\"health rec rate AI race\" 0.02");
    EXPECT_NE(defaults::ApplyTunedKeys("settings\\global\\global.txt", moved), global);
    // A tuned key the text lacks is named.
    std::string missing;
    defaults::ApplyTunedKeys("settings\\global\\global.txt", "\"other\" 1\n", &missing);
    EXPECT_NE(missing.find("impulse hit strength"), std::string::npos);
}

class ContentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::ResetGame();
        for (const char* file : {"settings/global/tracks.txt", "level01/settings/level/level.txt"}) {
            const std::string target = testsupport::TestFolder() + "/data/common/" + file;
            std::filesystem::create_directories(std::filesystem::path(target).parent_path());
            testsupport::WriteFile(target, testsupport::ReadFile(kSourceData + file));
        }
        FileSystem::Instance()->SetPath("<CP>", "data\\common\\");
        FileSystem::Instance()->SetPath("<CLP>", "data\\common\\level01\\");
    }
    void TearDown() override {
        FileSystem::Instance()->RemovePath("<CP>");
        FileSystem::Instance()->RemovePath("<CLP>");
        gametest::ResetGame();
    }
};

TEST_F(ContentFiles, TracksHoldTheMissionsAndTheTrackTable) {
    GameMissions& missions = *GameMissions::Instance();
    auto table = std::make_unique<TrackSettings>();
    Cast tracks;
    tracks.Add(&missions, "Game Missions");
    tracks.Add(table.get(), "track Settings");
    ASSERT_TRUE(LoadSettings(&tracks, "<CP>\\settings\\global\\", "tracks.txt", false));

    EXPECT_EQ(missions.missionType[1], 1);
    bool seen[7] = {};
    for (int m = 1; m <= 24; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(missions.GetUnlock(m, 0), m < 24 ? m + 1 : 0);
        EXPECT_EQ(missions.GetUnlock(m, 1), 0);
        ASSERT_GE(missions.missionType[m], 0);
        ASSERT_LE(missions.missionType[m], 6);
        if (m > 1) {
            seen[missions.missionType[m]] = true;
        }
        EXPECT_EQ(table->GetTrack(m).raceNumLaps, 3);
        // The builder checks the gates of each level's circuit with these counts.
        EXPECT_EQ(table->GetTrack(m).gangwarNumCheckPoints, content::GateCountOf(m));
    }
    EXPECT_EQ(std::count(seen, seen + 7, true), 7); // every type among missions 2 to 24
    // Track 0 (a level started without a "level" key) keeps the shipped laps too.
    EXPECT_EQ(table->GetTrack(0).raceNumLaps, SingleTrackSettings::kShippedRaceLaps);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(missions.mpTrackType[k] == 0 || missions.mpTrackType[k] == 1);
    }
}

// The track selection names a location's three missions by the levels v, v + 8 and
// v + 16 of its venue: entry 3L - 2 + k of the map loads level L + 8k, so the mode and
// the name shown over a mission are those of the level it loads.
TEST_F(ContentFiles, MissionMapSendsEachLocationsEntriesToItsVenuesLevels) {
    GameMissions& missions = *GameMissions::Instance();
    auto table = std::make_unique<TrackSettings>();
    Cast tracks;
    tracks.Add(&missions, "Game Missions");
    tracks.Add(table.get(), "track Settings");
    ASSERT_TRUE(LoadSettings(&tracks, "<CP>\\settings\\global\\", "tracks.txt", false));
    // The modes of each location's three levels, and its two-player mode on level L.
    struct Location {
        int modes[3];
        int twoPlayerType; // 1 race, 0 gang war
    };
    const Location locations[8] = {
        {{kGameModeRace, kGameModeGangWar, kGameModeTimeAttack}, 1},
        {{kGameModeGangWar, kGameModeTimeAttack, kGameModeJackBike}, 0},
        {{kGameModeTimeAttack, kGameModeJackBike, kGameModeTimedAssault}, 1},
        {{kGameModeJackBike, kGameModeTimedAssault, kGameModeDropOut}, 0},
        {{kGameModeTimedAssault, kGameModeDropOut, kGameModeSurvival}, 1},
        {{kGameModeDropOut, kGameModeSurvival, kGameModeRace}, 0},
        {{kGameModeSurvival, kGameModeRace, kGameModeGangWar}, 1},
        {{kGameModeRace, kGameModeGangWar, kGameModeTimeAttack}, 0},
    };
    for (int location = 1; location <= 8; ++location) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "location " << location << ", mission " << k);
            const int entry = 3 * location - 2 + k;
            const int level = location + 8 * k;
            EXPECT_EQ(missions.missionTrack[entry], level);
            EXPECT_EQ(missions.GetMissionForTrack(level), entry);
            // The game mode is read with the level number (the menus and a start from
            // the configuration alike).
            EXPECT_EQ(missions.missionType[level], locations[location - 1].modes[k]);
        }
        const Location& shown = locations[location - 1];
        EXPECT_EQ(missions.mpTrackType[location], shown.twoPlayerType) << location;
        EXPECT_EQ(missions.mpTrackDirection[location], 0) << location;
        // The menus' two-player pick: the first entry of the location plus the direction.
        EXPECT_EQ(missions.missionTrack[3 * location - 2 + missions.mpTrackDirection[location]], location);
    }
}

TEST_F(ContentFiles, SampleLevelHasFiveComputerRidersAndReachableMedals) {
    LevelSettings& level = *LevelSettings::Instance();
    Cast cast;
    cast.Add(&level, "Level Settings");
    ASSERT_TRUE(LoadSettings(&cast, "<CLP>\\settings\\level\\", "level.txt", false));
    // Slot n: rider type n on bike variant n (the player rides type 0 on variant 0).
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(level.npcBike[slot], slot);
        EXPECT_EQ(level.npcChar[slot], slot);
    }
    EXPECT_FLOAT_EQ(level.startLineBehindDistance, 16.0f);
    EXPECT_EQ(level.goldPosition, 1);
    EXPECT_EQ(level.silverPosition, 3);
    EXPECT_FLOAT_EQ(level.goldBestLapTime, -1.0f);
    EXPECT_FLOAT_EQ(level.bikeInitialPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(level.bikeInitialPosition.z, 0.0f);
}

// Rain fades inside the sample circuit's tunnel: the first tunnel of level 1 spans its
// lap fractions; the other fifteen stay unset.
TEST_F(ContentFiles, FirstTunnelIsTheSampleCircuitsOwn) {
    LevelSettings& level = *LevelSettings::Instance();
    Cast cast;
    cast.Add(&level, "Level Settings");
    ASSERT_TRUE(LoadSettings(&cast, "<CLP>\\settings\\level\\", "level.txt", false));
    const content::TrackLayout& layout = content::Level1Layout();
    EXPECT_NEAR(level.tunnelStart[0], layout.tunnels[0].start / layout.length, 1e-4f);
    EXPECT_NEAR(level.tunnelEnd[0], layout.tunnels[0].end / layout.length, 1e-4f);
    for (int i = 1; i < LevelSettings::kTunnels; ++i) {
        EXPECT_FALSE(level.tunnelStart[i] < level.tunnelEnd[i]) << i;
    }
}

// Level 1's display file switches on what a default of 0 or false leaves off: both
// fogs and the far clip plane the linear fog ends at.
TEST(LevelDisplayFile, FogsAreOnAndEndAtTheFarClip) {
    const std::string text = testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) +
                                                   "/data/pc/level01/settings/display/display.txt");
    testsupport::WriteFile("display.txt", text);
    Fog fog, fogMultiplayer;
    RwGraphicsSettings clip;
    clip.farClipLow = 10000.0f;
    Cast cast;
    cast.Add(&fog, "Fog");
    cast.Add(&fogMultiplayer, "Fog Multiplayer");
    cast.Add(&clip, "RenderWare");
    ASSERT_TRUE(LoadSettings(&cast, "", "display.txt", false));
    for (const Fog* f : {&fog, &fogMultiplayer}) {
        EXPECT_TRUE(f->enable);
        EXPECT_EQ(f->type, Fog::kLinear);
        EXPECT_GT(f->distance, 0.0f);
        EXPECT_LT(f->distance, clip.farClipLow);
    }
    EXPECT_FLOAT_EQ(clip.farClipLow, 500.0f);
}

} // namespace
