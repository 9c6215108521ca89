// The 24 levels of the missions as the build generated them into the run folder: every
// level has its files, the levels of a venue ride its circuit, each later level's
// settings are level 1's with its row's values, the level table agrees with the
// missions of tracks.txt, and the texts the menus and the level screens read exist.
#include "core/Cast.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "game/DifficultySettings.h"
#include "game/GameMissions.h"
#include "game/LevelSettings.h"
#include "game/SettingsFiles.h"
#include "game/TrackSettings.h"
#include "physics/TrackPath.h"
#include "render/Fog.h"
#include "render/RwGraphicsSettings.h"
#include "render/TextManager.h"
#include "render/WorldPrelightingSettings.h"
#include "tools/content/LevelTable.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using content::LevelRow;
using content::LevelRowOf;

namespace {

std::string LevelFolderName(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "level%02d", level);
    return name;
}

std::string RunFile(const std::string& top, int level, const std::string& file) {
    return testsupport::RunFolder() + "/data/" + top + "/" + LevelFolderName(level) + "/" + file;
}

// A level's archive added, and its settings read through it as the game reads them.
class LevelArchive {
public:
    explicit LevelArchive(int level) : name(LevelFolderName(level)) { testsupport::AddRunArchive(name); }
    ~LevelArchive() { testsupport::RemoveRunArchive(name); }
    LevelArchive(const LevelArchive&) = delete;
    LevelArchive& operator=(const LevelArchive&) = delete;

private:
    std::string name;
};

std::string SettingsFolder(const char* top, int level, const char* folder) {
    return std::string("data\\") + top + "\\" + LevelFolderName(level) + "\\settings\\" + folder + "\\";
}

struct LevelFiles {
    LevelSettings level;
    Fog fog, fogMultiplayer;
    RwGraphicsSettings clip;
    WorldPrelightingSettings prelighting;
    float timerSpeed = 0.0f;
    std::string objects;
    bool hasTraffic = false;
};

// What level `number`'s archive holds of its settings.
void ReadLevel(int number, LevelFiles& files) {
    LevelArchive archive(number);
    Cast level;
    level.Add(&files.level, "Level Settings");
    ASSERT_TRUE(LoadSettings(&level, SettingsFolder("common", number, "level").c_str(), "level.txt", false));
    Cast display;
    display.Add(&files.fog, "Fog");
    display.Add(&files.fogMultiplayer, "Fog Multiplayer");
    display.Add(&files.clip, "RenderWare");
    display.Add(&files.prelighting, "World Prelighting");
    ASSERT_TRUE(
        LoadSettings(&display, SettingsFolder("pc", number, "display").c_str(), "display.txt", false));
    auto difficulty = std::make_unique<DifficultySettings>();
    Cast levelAi;
    levelAi.Add(&difficulty->track, "AI Track Settings");
    ASSERT_TRUE(
        LoadSettings(&levelAi, SettingsFolder("common", number, "level").c_str(), "levelai.txt", false));
    files.timerSpeed = difficulty->track.gangwarTimerSpeed;
    const std::vector<uint8_t> objects =
        testsupport::ReadGameFile(SettingsFolder("common", number, "objects") + "objects.txt");
    files.objects.assign(objects.begin(), objects.end());
    files.hasTraffic =
        !testsupport::ReadGameFile(SettingsFolder("common", number, "level") + "traffic.txt").empty();
}

// The goals of a mode's section as numbers, from the settings and from the table.
std::vector<float> GoalsIn(const LevelSettings& s, int mode) {
    switch (mode) {
    case kGameModeRace:
        return {float(s.silverPosition), float(s.silverMinDistFromLeader), float(s.goldPosition),
                s.goldBestLapTime};
    case kGameModeGangWar:
        return {float(s.totalTokens), float(s.goldMaxTokensEnemy)};
    case kGameModeTimeAttack:
        return {s.silverLapTime, s.silverTotalTime, s.goldLapTime, s.goldTotalTime};
    case kGameModeJackBike:
        return {float(s.silverLap), float(s.goldLap), s.rabbitInitialLead, s.rabbitMaxDistance};
    case kGameModeTimedAssault:
        return {float(s.silverEnemiesKilled), s.silverGoalTime, float(s.goldEnemiesKilled), s.goldGoalTime};
    case kGameModeDropOut:
        return {float(s.silverRemainingNum), float(s.goldRemainingNum), float(s.goldLapNum),
                s.dropOutGoldLapTime};
    case kGameModeSurvival:
        return {float(s.checkpointsForGold), float(s.checkpointsForSilver)};
    default:
        return {};
    }
}

std::vector<float> GoalsOf(const LevelRow& row) {
    switch (row.mode) {
    case kGameModeRace: {
        const auto& g = content::kRaceGoals[row.tier];
        return {float(g.silverPosition), float(g.silverMinDistFromLeader), float(g.goldPosition),
                g.goldBestLapTime};
    }
    case kGameModeGangWar: {
        const auto& g = content::kGangWarGoals[row.tier];
        return {float(g.totalTokens), float(g.goldMaxTokensEnemy)};
    }
    case kGameModeTimeAttack: {
        const auto& g = content::kTimeAttackGoals[row.tier];
        return {g.silverLapTime, g.silverTotalTime, g.goldLapTime, g.goldTotalTime};
    }
    case kGameModeJackBike: {
        const auto& g = content::kJackBikeGoals[row.tier];
        return {float(g.silverLap), float(g.goldLap), g.rabbitInitialLead, g.rabbitMaxDistance};
    }
    case kGameModeTimedAssault: {
        const auto& g = content::kTimedAssaultGoals[row.tier];
        return {float(g.silverEnemiesKilled), g.silverGoalTime, float(g.goldEnemiesKilled), g.goldGoalTime};
    }
    case kGameModeDropOut: {
        const auto& g = content::kDropOutGoals[row.tier];
        return {float(g.silverRemainingNum), float(g.goldRemainingNum), float(g.goldLapNum), g.goldLapTime};
    }
    case kGameModeSurvival: {
        const auto& g = content::kSurvivalGoals[row.tier];
        return {float(g.checkpointsForGold), float(g.checkpointsForSilver)};
    }
    default:
        return {};
    }
}

TEST(GeneratedLevels, EveryLevelHasItsTrackArchiveAndSky) {
    for (int level = 1; level <= content::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        for (const std::string& path :
             {RunFile("pc", level, LevelFolderName(level) + ".dat"),
              RunFile("pc", level, "objects/level.bsp"), RunFile("common", level, "collision.dat"),
              RunFile("common", level, "objects/level_collision.bsp"),
              RunFile("common", level, "objects/street_left.spl"),
              RunFile("common", level, "objects/street_right.spl"),
              RunFile("common", level, "trackshadow.raw"), RunFile("pc", level, "SFX/levelsfx.rws")}) {
            EXPECT_FALSE(testsupport::ReadFile(path).empty()) << path;
        }
        LevelArchive archive(level);
        const std::string project = "data\\pc\\" + LevelFolderName(level) + "\\";
        EXPECT_FALSE(testsupport::ReadGameFile(project + "objects\\skydome.dff").empty());
        EXPECT_FALSE(testsupport::ReadGameFile(project + "pc\\skydome.tga").empty());
        EXPECT_FALSE(
            testsupport::ReadGameFile(SettingsFolder("common", level, "level") + "level.txt").empty());
        EXPECT_FALSE(
            testsupport::ReadGameFile(SettingsFolder("pc", level, "display") + "display.txt").empty());
    }
}

// Levels v, v + 8 and v + 16 ride venue v's circuit and hear its ambience. On the
// tracks whose path runs with direction sign -1 the two edge splines are exchanged.
TEST(GeneratedLevels, TheLevelsOfAVenueShareItsCircuit) {
    for (int venue = 1; venue <= content::kVenueCount; ++venue) {
        const bool venueExchanged = TrackPath::DirectionSignOf(venue) < 0;
        const std::string left = testsupport::ReadFile(RunFile("common", venue, "objects/street_left.spl"));
        const std::string right = testsupport::ReadFile(RunFile("common", venue, "objects/street_right.spl"));
        ASSERT_NE(left, right);
        for (int level : {venue + 8, venue + 16}) {
            SCOPED_TRACE(level);
            const bool exchanged = TrackPath::DirectionSignOf(level) < 0;
            const bool swap = exchanged != venueExchanged;
            EXPECT_EQ(testsupport::ReadFile(RunFile("common", level, "objects/street_left.spl")),
                      swap ? right : left);
            EXPECT_EQ(testsupport::ReadFile(RunFile("common", level, "objects/street_right.spl")),
                      swap ? left : right);
            for (const char* top : {"common", "pc"}) {
                for (const char* file : {"objects/level_collision.bsp", "collision.dat", "trackshadow.raw",
                                         "objects/level.bsp", "SFX/levelsfx.rws"}) {
                    const std::string path = RunFile(top, level, file);
                    if (!std::filesystem::exists(path)) {
                        continue; // the file lives under the other top folder
                    }
                    EXPECT_EQ(testsupport::ReadFile(path), testsupport::ReadFile(RunFile(top, venue, file)))
                        << path;
                }
            }
        }
    }
    // Every venue its own ambience.
    EXPECT_NE(testsupport::ReadFile(RunFile("pc", 1, "SFX/levelsfx.rws")),
              testsupport::ReadFile(RunFile("pc", 2, "SFX/levelsfx.rws")));
}

// Each later level is level 1's files with its row's light, riders and goals: what the
// row does not set (the tunnels, the grid, the clip planes, the placed objects) is
// level 1's.
TEST(GeneratedLevels, EachLevelIsLevelOneWithItsRow) {
    LevelFiles first;
    ReadLevel(1, first);
    for (int number = 2; number <= content::kLevelCount; ++number) {
        SCOPED_TRACE(number);
        const LevelRow& row = *LevelRowOf(number);
        const content::LightLook& look = content::LookOf(row.light);
        LevelFiles files;
        ReadLevel(number, files);
        const LevelSettings& level = files.level;
        EXPECT_EQ(level.raining, look.raining);
        for (int slot = 1; slot < LevelSettings::kNpcSlots; ++slot) {
            EXPECT_EQ(level.npcBike[slot], row.npcBike[slot]) << slot;
            EXPECT_EQ(level.npcChar[slot], row.npcChar[slot]) << slot;
        }
        EXPECT_EQ(level.bikeToJackIndex, row.bikeToJack);
        EXPECT_EQ(GoalsIn(level, row.mode), GoalsOf(row));
        for (int mode = kGameModeGangWar; mode <= kGameModeSurvival; ++mode) {
            if (mode != row.mode) {
                EXPECT_EQ(GoalsIn(level, mode), GoalsIn(first.level, mode)) << "mode " << mode;
            }
        }
        EXPECT_EQ(level.tunnelStart[0], first.level.tunnelStart[0]);
        EXPECT_EQ(level.tunnelEnd[0], first.level.tunnelEnd[0]);
        EXPECT_EQ(level.startLineBehindDistance, first.level.startLineBehindDistance);
        EXPECT_EQ(files.objects, first.objects);
        EXPECT_FALSE(files.objects.empty());
        // Level 1's road traffic (its routes are in its archive only) stays level 1's.
        EXPECT_FALSE(files.hasTraffic);
        // The fog fades into the sky's horizon, the world is tinted by the light.
        const std::pair<const Fog*, const Fog*> fogs[] = {{&files.fog, &first.fog},
                                                          {&files.fogMultiplayer, &first.fogMultiplayer}};
        for (const auto& [fog, levelOnes] : fogs) {
            EXPECT_NEAR(fog->color.r, look.horizon.r / 255.0f, 1e-4f);
            EXPECT_NEAR(fog->color.g, look.horizon.g / 255.0f, 1e-4f);
            EXPECT_NEAR(fog->color.b, look.horizon.b / 255.0f, 1e-4f);
            EXPECT_EQ(fog->distance, levelOnes->distance);
        }
        EXPECT_EQ(files.prelighting.contrast.x, look.worldTint[0]);
        EXPECT_EQ(files.prelighting.contrast.z, look.worldTint[2]);
        EXPECT_EQ(files.clip.farClipLow, first.clip.farClipLow);
        // The survival clock allows for the level's pace; the other modes keep level 1's.
        EXPECT_EQ(files.timerSpeed, row.mode == kGameModeSurvival
                                        ? content::kSurvivalGoals[row.tier].timerSpeed
                                        : first.timerSpeed);
    }
}

// The table's rows agree with tracks.txt's mission types and its map, and a mode's
// later missions are harder.
TEST(LevelTable, RowsFollowTheMissionsOfTracks) {
    FileSystem::Instance()->SetPath("<CP>", "data\\common\\");
    const std::string tracksFile = "/data/common/settings/global/tracks.txt";
    std::filesystem::create_directories(testsupport::TestFolder() + "/data/common/settings/global");
    testsupport::WriteFile(testsupport::TestFolder() + tracksFile,
                           testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) + tracksFile));
    auto missions = std::make_unique<GameMissions>();
    auto tracks = std::make_unique<TrackSettings>();
    Cast cast;
    cast.Add(missions.get(), "Game Missions");
    cast.Add(tracks.get(), "track Settings");
    ASSERT_TRUE(LoadSettings(&cast, "<CP>\\settings\\global\\", "tracks.txt", false));
    FileSystem::Instance()->RemovePath("<CP>");

    int tiersSeen[kGameModeSurvival + 1] = {};
    for (int mission = 1; mission <= content::kLevelCount; ++mission) {
        const int number = missions->missionTrack[mission];
        SCOPED_TRACE(number);
        const LevelRow* row = LevelRowOf(number);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->level, number);
        EXPECT_EQ(row->venue, content::VenueOf(number));
        EXPECT_EQ(content::MissionOfLevel(number), mission);
        EXPECT_EQ(int(row->light), (number - 1) / content::kVenueCount);
        EXPECT_EQ(row->mode, missions->missionType[number]);
        // Missions in map order: each mode's tiers count up.
        EXPECT_EQ(row->tier, tiersSeen[row->mode]++);
    }
    EXPECT_EQ(LevelRowOf(0), nullptr);
    EXPECT_EQ(LevelRowOf(content::kLevelCount + 1), nullptr);
}

TEST(LevelTable, LaterMissionsOfAModeAreHarder) {
    for (int tier = 1; tier < content::kGoalTiers; ++tier) {
        SCOPED_TRACE(tier);
        const auto& race = content::kRaceGoals;
        EXPECT_TRUE(race[tier].silverPosition <= race[tier - 1].silverPosition &&
                    (race[tier - 1].goldBestLapTime < 0 ||
                     race[tier].goldBestLapTime < race[tier - 1].goldBestLapTime));
        EXPECT_GE(content::kGangWarGoals[tier].totalTokens, content::kGangWarGoals[tier - 1].totalTokens);
        EXPECT_LT(content::kGangWarGoals[tier].goldMaxTokensEnemy,
                  content::kGangWarGoals[tier - 1].goldMaxTokensEnemy);
        EXPECT_LT(content::kTimeAttackGoals[tier].silverLapTime,
                  content::kTimeAttackGoals[tier - 1].silverLapTime);
        EXPECT_LT(content::kTimeAttackGoals[tier].goldLapTime,
                  content::kTimeAttackGoals[tier - 1].goldLapTime);
        EXPECT_LT(content::kJackBikeGoals[tier].rabbitMaxDistance,
                  content::kJackBikeGoals[tier - 1].rabbitMaxDistance);
        EXPECT_GT(content::kTimedAssaultGoals[tier].silverEnemiesKilled,
                  content::kTimedAssaultGoals[tier - 1].silverEnemiesKilled);
        EXPECT_LT(content::kTimedAssaultGoals[tier].goldGoalTime,
                  content::kTimedAssaultGoals[tier - 1].goldGoalTime);
        EXPECT_LE(content::kDropOutGoals[tier].silverRemainingNum,
                  content::kDropOutGoals[tier - 1].silverRemainingNum);
        EXPECT_LT(content::kDropOutGoals[tier].goldLapTime, content::kDropOutGoals[tier - 1].goldLapTime);
        EXPECT_GT(content::kSurvivalGoals[tier].checkpointsForGold,
                  content::kSurvivalGoals[tier - 1].checkpointsForGold);
        EXPECT_GT(content::kSurvivalGoals[tier].timerSpeed, content::kSurvivalGoals[tier - 1].timerSpeed);
        // Gold is always harder than silver.
        EXPECT_LT(content::kTimeAttackGoals[tier].goldLapTime, content::kTimeAttackGoals[tier].silverLapTime);
        EXPECT_LE(content::kJackBikeGoals[tier].goldLap, content::kJackBikeGoals[tier].silverLap);
        EXPECT_GT(content::kSurvivalGoals[tier].checkpointsForGold,
                  content::kSurvivalGoals[tier].checkpointsForSilver);
    }
}

// The texts the track selection, the mission screens, the start screen and the loading
// screen read for every level and venue.
TEST(LevelTexts, EveryLevelAndVenueHasItsTexts) {
    std::filesystem::create_directories(testsupport::TestFolder() + "/data/common");
    testsupport::WriteFile(testsupport::TestFolder() + "/data/common/text_english.csv",
                           testsupport::ReadFile(testsupport::RunFolder() + "/data/common/text_english.csv"));
    FileSystem::Instance()->SetPath("<CP>", "data\\common\\");
    TextManager* texts = TextManager::Instance();
    ASSERT_TRUE(texts->LoadTexts("english"));
    std::vector<int> ids;
    for (int venue = 1; venue <= content::kVenueCount; ++venue) {
        ids.insert(ids.end(), {11609 + venue, 12599 + venue, 12649 + venue});
    }
    for (int mode = kGameModeGangWar; mode <= kGameModeSurvival; ++mode) {
        ids.push_back(11640 + mode);
    }
    ids.insert(ids.end(), {11648, 11649});
    for (int level = 1; level <= content::kLevelCount; ++level) {
        ids.insert(ids.end(), {11699 + level, 11749 + level, 11799 + level, 11849 + level, 11899 + level,
                               12499 + level, 12549 + level, 80000 + level, 81000 + level});
        // A welcome that names a distance has its imperial variant.
        const std::string welcome = texts->GetText(11749 + level);
        if (welcome.find(" m ") != std::string::npos) {
            ids.push_back(11774 + level);
        }
    }
    for (int id : ids) {
        EXPECT_TRUE(texts->HasText(id)) << id;
    }
    FileSystem::Instance()->RemovePath("<CP>");
}

} // namespace
