#include "tools/content/LevelTable.h"

#include "core/GameModes.h"
#include "tools/content/Circuits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace content {

namespace {

// Day: level 1's sky and fog. Dusk: a violet sky over an orange horizon, the world
// warmer and darker. Night: a starless dark blue over a grey-blue haze, the world lit
// dimly and bluish, and rain.
const LightLook kLooks[] = {
    {{62, 112, 196, 255}, {184, 199, 217, 255}, {1.0f, 1.0f, 1.0f}, false},
    {{58, 46, 112, 255}, {226, 146, 92, 255}, {0.85f, 0.72f, 0.62f}, false},
    {{6, 9, 22, 255}, {38, 46, 64, 255}, {0.24f, 0.28f, 0.40f}, true},
};

constexpr int R = kGameModeRace, G = kGameModeGangWar, T = kGameModeTimeAttack, J = kGameModeJackBike,
              A = kGameModeTimedAssault, D = kGameModeDropOut, S = kGameModeSurvival;
constexpr Light kDay = Light::kDay, kDusk = Light::kDusk, kNight = Light::kNightRain;

// The computer riders: level 1's five bikes for the first missions of a mode, stronger
// ones (the second and third versions of the models) for the later ones; the rider
// models turn with the venue.
using Slots = std::array<int, kNpcSlots>;
constexpr Slots kBikesTier0 = {0, 1, 2, 3, 4, 5};
constexpr Slots kBikesTier1 = {0, 6, 2, 8, 4, 10};
constexpr Slots kBikesTier2 = {0, 6, 7, 8, 9, 10};
constexpr Slots kBikesTier3 = {0, 11, 7, 13, 9, 15};
constexpr int kComputerModels = 5; // models 1 to 5; 0 is the player's

constexpr Slots ModelsOfVenue(int venue) {
    Slots models = {};
    for (int slot = 1; slot < kNpcSlots; ++slot) {
        models[size_t(slot)] = (venue - 1 + slot - 1) % kComputerModels + 1;
    }
    return models;
}

// clang-format off
const LevelRow kRows[kLevelCount] = {
    // level, venue, light, mode, tier, bikes, rider models, jack target slot
    {1, 1, kDay, R, 0, kBikesTier0, ModelsOfVenue(1), 1},
    {2, 2, kDay, G, 1, kBikesTier1, ModelsOfVenue(2), 1},
    {3, 3, kDay, T, 2, kBikesTier2, ModelsOfVenue(3), 1},
    {4, 4, kDay, J, 2, kBikesTier2, ModelsOfVenue(4), 5},
    {5, 5, kDay, A, 2, kBikesTier2, ModelsOfVenue(5), 1},
    {6, 6, kDay, D, 2, kBikesTier2, ModelsOfVenue(6), 1},
    {7, 7, kDay, S, 2, kBikesTier2, ModelsOfVenue(7), 1},
    {8, 8, kDay, R, 3, kBikesTier3, ModelsOfVenue(8), 1},
    {9, 1, kDusk, G, 0, kBikesTier0, ModelsOfVenue(1), 1},
    {10, 2, kDusk, T, 1, kBikesTier1, ModelsOfVenue(2), 1},
    {11, 3, kDusk, J, 1, kBikesTier1, ModelsOfVenue(3), 3},
    {12, 4, kDusk, A, 1, kBikesTier1, ModelsOfVenue(4), 1},
    {13, 5, kDusk, D, 1, kBikesTier1, ModelsOfVenue(5), 1},
    {14, 6, kDusk, S, 1, kBikesTier1, ModelsOfVenue(6), 1},
    {15, 7, kDusk, R, 2, kBikesTier2, ModelsOfVenue(7), 1},
    {16, 8, kDusk, G, 3, kBikesTier3, ModelsOfVenue(8), 1},
    {17, 1, kNight, T, 0, kBikesTier0, ModelsOfVenue(1), 1},
    {18, 2, kNight, J, 0, kBikesTier0, ModelsOfVenue(2), 1},
    {19, 3, kNight, A, 0, kBikesTier0, ModelsOfVenue(3), 1},
    {20, 4, kNight, D, 0, kBikesTier0, ModelsOfVenue(4), 1},
    {21, 5, kNight, S, 0, kBikesTier0, ModelsOfVenue(5), 1},
    {22, 6, kNight, R, 1, kBikesTier1, ModelsOfVenue(6), 1},
    {23, 7, kNight, G, 2, kBikesTier2, ModelsOfVenue(7), 1},
    {24, 8, kNight, T, 3, kBikesTier3, ModelsOfVenue(8), 1},
};
// clang-format on

} // namespace

// The scripted rider of race_sim laps the circuit in 66-68 s (its first lap, from the
// grid, in 68-71 s); the computer riders' fastest lap is about 58 s.
const RaceGoals kRaceGoals[kGoalTiers] = {
    {3, -1, 1, -1.0f}, // level 1's own
    {3, -1, 1, 68.0f},
    {2, 250, 1, 66.0f},
    {2, 150, 1, 64.0f},
};
// The first gang to the tokens wins; gold lets the other gang score little.
const GangWarGoals kGangWarGoals[kGoalTiers] = {{5, 3}, {6, 2}, {8, 1}, {10, 0}};
// A lap (after the first) within the silver time gives silver, within the gold time gold.
const TimeAttackGoals kTimeAttackGoals[kGoalTiers] = {
    {70.0f, 215.0f, 65.0f, 200.0f},
    {69.0f, 212.0f, 64.5f, 198.0f},
    {68.0f, 209.0f, 64.0f, 196.0f},
    {67.0f, 206.0f, 63.5f, 194.0f},
};
// The target taken by the end of the gold lap, or of the silver lap.
const JackBikeGoals kJackBikeGoals[kGoalTiers] = {
    {3, 2, 100.0f, 800.0f},
    {2, 1, 150.0f, 700.0f},
    {2, 1, 200.0f, 600.0f},
    {1, 1, 200.0f, 500.0f},
};
const TimedAssaultGoals kTimedAssaultGoals[kGoalTiers] = {
    {2, 180.0f, 4, 150.0f},
    {3, 170.0f, 5, 140.0f},
    {4, 160.0f, 5, 120.0f},
    {5, 150.0f, 5, 100.0f},
};
// Silver once at most that many riders are left; gold with that many and the lap's time.
const DropOutGoals kDropOutGoals[kGoalTiers] = {
    {3, 1, 1, 75.0f},
    {2, 1, 1, 72.0f},
    {1, 1, 2, 70.0f},
    {1, 1, 2, 68.0f},
};
// The checkpoint clock at 120 km/h (level 1's) ends a survival before its first
// checkpoint on this circuit: the scripted rider averages about 80 km/h.
const SurvivalGoals kSurvivalGoals[kGoalTiers] = {
    {12, 5, 70.0f},
    {15, 7, 75.0f},
    {18, 9, 80.0f},
    {22, 11, 85.0f},
};

const LightLook& LookOf(Light light) { return kLooks[int(light)]; }

const LevelRow* LevelRowOf(int level) {
    if (level < 1 || level > kLevelCount) {
        return nullptr;
    }
    return &kRows[level - 1];
}

int VenueOf(int level) { return (level - 1) % kVenueCount + 1; }

int MissionOfLevel(int level) {
    const int block = (level - 1) / kVenueCount;
    return kMissionsPerVenue * VenueOf(level) - 2 + block;
}

const TrackLayout& VenueLayout(int venue) { return CircuitLayout(venue); }

float VenueGoalTime(int venue, float circuitOneSeconds) {
    if (circuitOneSeconds < 0) {
        return circuitOneSeconds;
    }
    const int v = std::clamp(venue, 1, kVenueCount);
    constexpr float kHalfSeconds = 2.0f;
    const float lapScale = kScriptedLaps[v - 1] / kScriptedLaps[0];
    return std::round(circuitOneSeconds * lapScale * kHalfSeconds) / kHalfSeconds;
}

float VenueGoalSpeed(int venue, float circuitOneKmh) {
    const int v = std::clamp(venue, 1, kVenueCount);
    const float averageSpeed = VenueLayout(v).length / kScriptedLaps[v - 1];
    const float circuitOneAverage = VenueLayout(1).length / kScriptedLaps[0];
    return std::round(circuitOneKmh * averageSpeed / circuitOneAverage);
}

bool ModeHasGates(int mode) {
    return mode == kGameModeGangWar || mode == kGameModeDropOut || mode == kGameModeSurvival ||
           mode == kGameModeTwoPlayerGangWar;
}

int GateCountOf(int level) {
    // Level 9's gang war: with five gates the second would stand in circuit 1's tunnel.
    constexpr int kLevel9 = 9, kLevel9Gates = 6;
    return level == kLevel9 ? kLevel9Gates : kDefaultGateCount;
}

std::vector<int> GateCountsOfVenue(int venue) {
    std::vector<int> counts;
    for (int level = 1; level <= kLevelCount; ++level) {
        const LevelRow* row = LevelRowOf(level);
        if (VenueOf(level) == venue && row && ModeHasGates(row->mode)) {
            counts.push_back(GateCountOf(level));
        }
    }
    if (venue % 2 == 0) {
        counts.push_back(GateCountOf(venue));
    }
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

} // namespace content
