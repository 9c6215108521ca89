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
#include "tools/content/Circuits.h"
#include "tools/content/LevelTable.h"
#include "tools/content/Placement.h"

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

bool Reversed(int level) { return TrackPath::DirectionSignOf(level) < 0; }

// A level's edge spline: the levels riding their circuit the other way hold the
// "_rev" pair.
std::string EdgeFile(int level, bool left) {
    const char* const names[2][2] = {{"objects/street_right.spl", "objects/street_left.spl"},
                                     {"objects/street_right_rev.spl", "objects/street_left_rev.spl"}};
    return RunFile("common", level, names[Reversed(level)][left]);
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
    bool adBoards = false; // the ad billboards of circuit 1 ("banner.txt")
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
    files.adBoards = !testsupport::ReadGameFile(SettingsFolder("pc", number, "objects") + "banner.txt").empty();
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

// The row's goals: its tier's, the times at its venue's pace.
std::vector<float> GoalsOf(const LevelRow& row) {
    const auto time = [&row](float seconds) { return content::VenueGoalTime(row.venue, seconds); };
    switch (row.mode) {
    case kGameModeRace: {
        const auto& g = content::kRaceGoals[row.tier];
        return {float(g.silverPosition), float(g.silverMinDistFromLeader), float(g.goldPosition),
                time(g.goldBestLapTime)};
    }
    case kGameModeGangWar: {
        const auto& g = content::kGangWarGoals[row.tier];
        return {float(g.totalTokens), float(g.goldMaxTokensEnemy)};
    }
    case kGameModeTimeAttack: {
        const auto& g = content::kTimeAttackGoals[row.tier];
        return {time(g.silverLapTime), time(g.silverTotalTime), time(g.goldLapTime), time(g.goldTotalTime)};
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
        return {float(g.silverRemainingNum), float(g.goldRemainingNum), float(g.goldLapNum), time(g.goldLapTime)};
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
              RunFile("common", level, "objects/level_collision.bsp"), EdgeFile(level, true),
              EdgeFile(level, false), RunFile("common", level, "trackshadow.raw"),
              RunFile("pc", level, "SFX/levelsfx.rws")}) {
            EXPECT_FALSE(testsupport::ReadFile(path).empty()) << path;
        }
        // Only one pair of edges: the track path reads the forward pair when it is there.
        const char* const other = Reversed(level) ? "objects/street_left.spl" : "objects/street_left_rev.spl";
        EXPECT_FALSE(std::filesystem::exists(RunFile("common", level, other))) << other;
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

// Levels v, v + 8 and v + 16 ride venue v's circuit and hear its ambience: the levels
// riding it the same way hold the same edges and shade map, those riding it the other
// way the shade map's rows in reverse lap order; every venue has a circuit of its own.
TEST(GeneratedLevels, TheLevelsOfAVenueShareItsCircuit) {
    constexpr size_t kShadeRow = 16;
    for (int venue = 1; venue <= content::kVenueCount; ++venue) {
        const std::string left = testsupport::ReadFile(EdgeFile(venue, true));
        const std::string right = testsupport::ReadFile(EdgeFile(venue, false));
        const std::string shade = testsupport::ReadFile(RunFile("common", venue, "trackshadow.raw"));
        ASSERT_NE(left, right);
        ASSERT_EQ(shade.size() % kShadeRow, 0u);
        for (int level : {venue + 8, venue + 16}) {
            SCOPED_TRACE(level);
            const std::string levelShade = testsupport::ReadFile(RunFile("common", level, "trackshadow.raw"));
            if (Reversed(level) == Reversed(venue)) {
                EXPECT_EQ(testsupport::ReadFile(EdgeFile(level, true)), left);
                EXPECT_EQ(testsupport::ReadFile(EdgeFile(level, false)), right);
                EXPECT_EQ(levelShade, shade);
            } else {
                ASSERT_EQ(levelShade.size(), shade.size());
                const size_t rows = shade.size() / kShadeRow;
                for (size_t row = 0; row < rows; ++row) {
                    ASSERT_EQ(levelShade.substr(row * kShadeRow, kShadeRow),
                              shade.substr((rows - row) % rows * kShadeRow, kShadeRow))
                        << row;
                }
            }
            for (const char* top : {"common", "pc"}) {
                for (const char* file :
                     {"objects/level_collision.bsp", "collision.dat", "objects/level.bsp", "SFX/levelsfx.rws"}) {
                    const std::string path = RunFile(top, level, file);
                    if (!std::filesystem::exists(path)) {
                        continue; // the file lives under the other top folder
                    }
                    EXPECT_EQ(testsupport::ReadFile(path), testsupport::ReadFile(RunFile(top, venue, file)))
                        << path;
                }
            }
        }
        for (int other = 1; other < venue; ++other) {
            EXPECT_NE(testsupport::ReadFile(RunFile("common", venue, "objects/level_collision.bsp")),
                      testsupport::ReadFile(RunFile("common", other, "objects/level_collision.bsp")))
                << venue << " and " << other;
        }
    }
    // Every venue its own ambience.
    EXPECT_NE(testsupport::ReadFile(RunFile("pc", 1, "SFX/levelsfx.rws")),
              testsupport::ReadFile(RunFile("pc", 2, "SFX/levelsfx.rws")));
}

// Each later level is level 1's files with its row's light, riders and goals. What the
// row does not set (the clip planes, and on circuit 1 the tunnels, the grid and the
// placed objects) is level 1's; the other venues' levels take their tunnels, grid,
// placed objects, horizon and fog distance from their circuit.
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
        EXPECT_FALSE(files.objects.empty());
        // Level 1's road traffic (its routes are in its archive only) stays level 1's.
        EXPECT_FALSE(files.hasTraffic);
        EXPECT_EQ(level.startLineBehindDistance, 16.0f);
        const content::TrackLayout& layout = content::VenueLayout(row.venue);
        if (row.venue == 1) {
            EXPECT_EQ(level.tunnelStart[0], first.level.tunnelStart[0]);
            EXPECT_EQ(level.tunnelEnd[0], first.level.tunnelEnd[0]);
            EXPECT_EQ(files.objects, first.objects);
            EXPECT_TRUE(files.adBoards);
        } else {
            // The circuit's tunnels in lap order as fractions near their layout metres
            // (the track path's lap is within 2 % of the layout's), the rest unset.
            for (int i = 0; i < LevelSettings::kTunnels; ++i) {
                if (size_t(i) >= layout.tunnels.size()) {
                    EXPECT_FALSE(level.tunnelStart[i] < level.tunnelEnd[i]) << i;
                    continue;
                }
                const content::LapSpan& tunnel =
                    layout.tunnels[Reversed(number) ? layout.tunnels.size() - 1 - size_t(i) : size_t(i)];
                const float start = (Reversed(number) ? layout.length - tunnel.end : tunnel.start) / layout.length;
                EXPECT_NEAR(level.tunnelStart[i], start, 0.02f) << i;
                EXPECT_NEAR(level.tunnelEnd[i] - level.tunnelStart[i], (tunnel.end - tunnel.start) / layout.length,
                            0.005f)
                    << i;
                EXPECT_TRUE(level.IsInTunnel(0.5f * (level.tunnelStart[i] + level.tunnelEnd[i]))) << i;
            }
            EXPECT_EQ(files.objects, content::PlacedObjectsFile(layout));
            EXPECT_NE(files.objects, first.objects);
            EXPECT_FALSE(files.adBoards) << "circuit 1's boards stand nowhere on another";
        }
        // The fog fades into the circuit's horizon in the light, the world is tinted by
        // the light; the fog reaches as far as the circuit's (the two-player fog keeps
        // level 1's share of it).
        const kit::gfx::Rgba horizon = content::CircuitHorizon(row.venue, look.horizon);
        const float distance = row.venue == 1 ? first.fog.distance : content::LookOfCircuit(row.venue).fogDistance;
        const std::pair<const Fog*, float> fogs[] = {
            {&files.fog, distance},
            {&files.fogMultiplayer, distance * first.fogMultiplayer.distance / first.fog.distance}};
        for (const auto& [fog, reach] : fogs) {
            EXPECT_NEAR(fog->color.r, horizon.r / 255.0f, 1e-4f);
            EXPECT_NEAR(fog->color.g, horizon.g / 255.0f, 1e-4f);
            EXPECT_NEAR(fog->color.b, horizon.b / 255.0f, 1e-4f);
            EXPECT_NEAR(fog->distance, reach, 1e-3f);
        }
        EXPECT_EQ(files.prelighting.contrast.x, look.worldTint[0]);
        EXPECT_EQ(files.prelighting.contrast.z, look.worldTint[2]);
        EXPECT_EQ(files.clip.farClipLow, first.clip.farClipLow);
        // The survival clock allows for the level's pace; the other modes keep level 1's.
        EXPECT_EQ(files.timerSpeed, row.mode == kGameModeSurvival
                                        ? content::VenueGoalSpeed(row.venue, content::kSurvivalGoals[row.tier].timerSpeed)
                                        : first.timerSpeed);
    }
}

// The level particles of venues 2 to 8 are level 1's but for those carried by level 1's
// placed objects (which the other circuits do not have).
TEST(GeneratedLevels, OtherVenuesTakeNoParticlesCarriedByLevelOnesObjects) {
    auto particles = [](int level) {
        LevelArchive archive(level);
        const std::vector<uint8_t> bytes =
            testsupport::ReadGameFile(SettingsFolder("pc", level, "objects") + "levelparticles.txt");
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string first = particles(1);
    ASSERT_NE(first.find("\"parent name\""), std::string::npos);
    EXPECT_EQ(particles(9), first);
    for (int level : {2, 8, 24}) {
        SCOPED_TRACE(level);
        const std::string text = particles(level);
        EXPECT_EQ(text.find("\"parent name\""), std::string::npos);
        EXPECT_NE(text.find("groundparticles_6"), std::string::npos);
        EXPECT_LT(text.size(), first.size());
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

// Circuit 1's goals at each venue: times in proportion to the scripted rider's lap there
// (a 70 s silver lap of circuit 1 is a 144.5 s one on the 3.4 km airfield), the survival
// clock at the pace the circuit allows, no goal left as none. The scripted laps must
// belong to the circuits as they are: the average speeds they give lie near circuit 1's.
TEST(LevelTable, TimeGoalsFollowEachCircuitsLap) {
    const float firstAverage = content::VenueLayout(1).length / content::kScriptedLaps[0];
    for (int venue = 1; venue <= content::kVenueCount; ++venue) {
        SCOPED_TRACE(venue);
        const float lap = content::kScriptedLaps[venue - 1];
        const float average = content::VenueLayout(venue).length / lap;
        EXPECT_NEAR(average / firstAverage, 1.0f, 0.15f);
        EXPECT_NEAR(content::VenueGoalTime(venue, 70.0f), 70.0f * lap / content::kScriptedLaps[0], 0.25f);
        EXPECT_EQ(content::VenueGoalTime(venue, -1.0f), -1.0f);
        EXPECT_NEAR(content::VenueGoalSpeed(venue, 80.0f), 80.0f * average / firstAverage, 0.5f);
    }
    EXPECT_EQ(content::VenueGoalTime(1, 64.5f), 64.5f);
    EXPECT_EQ(content::VenueGoalTime(3, 70.0f), 144.5f);
    EXPECT_EQ(content::VenueGoalSpeed(1, 85.0f), 85.0f);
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
    // A mission's name is its circuit and time of day; the screens that show it add its mode.
    for (int level = 1; level <= content::kLevelCount; ++level) {
        const std::string name = texts->GetText(11699 + level);
        for (int mode = kGameModeGangWar; mode <= kGameModeSurvival; ++mode) {
            EXPECT_EQ(name.find(texts->GetText(11640 + mode)), std::string::npos) << level << ": " << name;
        }
    }
    FileSystem::Instance()->RemovePath("<CP>");
}

} // namespace
