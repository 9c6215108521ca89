#pragma once
// The 24 levels of the missions, one row each. Venue v (1 to 8) holds the levels v,
// v + 8 and v + 16: they ride the venue's circuit and differ in their mode (the level's
// "Track %d type" of tracks.txt), their light (day, dusk, night-time rain) and their
// goals, which grow harder with each later mission of the same mode. Level 1 is
// written by hand; the builder makes the settings of the others from level 1's files
// with a row's values put in (LevelContent.cpp).
#include "kit/gfx/raster.h"
#include "tools/content/TrackLayout.h"

#include <array>
#include <vector>

namespace content {

inline constexpr int kLevelCount = 24;
inline constexpr int kVenueCount = 8;
inline constexpr int kMissionsPerVenue = 3;
inline constexpr int kNpcSlots = 6; // race slots; slot 0 is player 1's

// The time of day of a level, by its block of eight.
enum class Light { kDay, kDusk, kNightRain };

// How a light looks: the sky's gradient (the level's fog fades into its horizon
// colour), the tint of the world's baked colours and whether it rains.
struct LightLook {
    kit::gfx::Rgba zenith;
    kit::gfx::Rgba horizon;
    float worldTint[3]; // red, green, blue factors of the prelit colours
    bool raining;
};
const LightLook& LookOf(Light light);

// The goals of each mode, by tier (0 the mode's first mission). A level's row names
// its tier; the other modes' goals of its file stay level 1's.
inline constexpr int kGoalTiers = 4;
struct RaceGoals {
    int silverPosition, silverMinDistFromLeader, goldPosition;
    float goldBestLapTime;
};
struct GangWarGoals {
    int totalTokens, goldMaxTokensEnemy;
};
struct TimeAttackGoals {
    float silverLapTime, silverTotalTime, goldLapTime, goldTotalTime;
};
struct JackBikeGoals {
    int silverLap, goldLap;
    float rabbitInitialLead, rabbitMaxDistance;
};
struct TimedAssaultGoals {
    int silverEnemiesKilled;
    float silverGoalTime;
    int goldEnemiesKilled;
    float goldGoalTime;
};
struct DropOutGoals {
    int silverRemainingNum, goldRemainingNum, goldLapNum;
    float goldLapTime;
};
struct SurvivalGoals {
    int checkpointsForGold, checkpointsForSilver;
    float timerSpeed; // km/h the checkpoint clock allows for ("gangwar_timerSpeed")
};
// The goals above are circuit 1's. A venue's time goals take them times its circuit's
// lap against circuit 1's: the scripted rider's lap there (race_sim --level L --mode 1
// --alone, its second lap; the reversed levels lap within 0.2 s of the forward ones).
// Its survival clock runs at circuit 1's speed times the scripted rider's average
// speed there against circuit 1's.
inline constexpr float kScriptedLaps[kVenueCount] = {66.2f, 96.6f, 136.5f, 95.9f, 55.1f, 121.5f, 73.9f, 159.9f};
// A time goal of circuit 1 at a venue, to the half second (a negative time, no goal,
// stays), and a clock speed of circuit 1 there, to the km/h.
float VenueGoalTime(int venue, float circuitOneSeconds);
float VenueGoalSpeed(int venue, float circuitOneKmh);
extern const RaceGoals kRaceGoals[kGoalTiers];
extern const GangWarGoals kGangWarGoals[kGoalTiers];
extern const TimeAttackGoals kTimeAttackGoals[kGoalTiers];
extern const JackBikeGoals kJackBikeGoals[kGoalTiers];
extern const TimedAssaultGoals kTimedAssaultGoals[kGoalTiers];
extern const DropOutGoals kDropOutGoals[kGoalTiers];
extern const SurvivalGoals kSurvivalGoals[kGoalTiers];

struct LevelRow {
    int level;
    int venue;
    Light light;
    int mode; // the game mode (GameModes.h) tracks.txt gives the level
    int tier; // 0 for the first mission of the mode, 1 the next ...
    // The computer riders of slots 1 to 5 (element 0 unused): bike variants and rider
    // models; the jack-bike target is the slot `bikeToJack`.
    std::array<int, kNpcSlots> npcBike;
    std::array<int, kNpcSlots> npcChar;
    int bikeToJack;
};

// Rows of levels 1 to 24; null outside.
const LevelRow* LevelRowOf(int level);
// The venue of a level (1 to 8) and the mission number (1 to 24) of tracks.txt's map
// that loads it: entry 3v - 2 + k loads level v + 8k.
int VenueOf(int level);
int MissionOfLevel(int level);
// The circuit of a venue: venue v rides circuit v (Circuits.h).
const TrackLayout& VenueLayout(int venue);
// Whether a mode sets gates round the lap (its checkpoints and splits), and how many a
// level has (tracks.txt's "gangwar numCheckPoints" of the level).
bool ModeHasGates(int mode);
inline constexpr int kDefaultGateCount = 5;
int GateCountOf(int level);
// The gate counts of the levels riding a venue's circuit in modes with gates (the
// two-player gang wars ride the even venues' first levels), each count once.
std::vector<int> GateCountsOfVenue(int venue);

} // namespace content
