#pragma once
// The rules every generated circuit keeps, checked on its layout before any file of it
// is written. Each broken rule comes back as one line naming the rule, the lap metre
// where it breaks and the limit; the builder prints them after "circuit N (levelNN): "
// and fails.
#include "tools/content/TrackLayout.h"

#include <string>
#include <vector>

namespace content {

inline constexpr float kMaxClosingGap = 0.01f;   // metres
inline constexpr float kMaxClosingTurn = 0.01f;  // degrees
inline constexpr float kMinRadius = 20.0f;
inline constexpr float kMaxGrade = 0.08f;
inline constexpr float kMinRoadWidth = 10.0f, kMaxRoadWidth = 16.0f;
inline constexpr float kMaxBankDegrees = 6.0f;
inline constexpr float kMaxHeight = 90.0f;
inline constexpr float kMinWallGap = 4.0f;        // between parts of the lap over 60 m apart
inline constexpr float kWallGapLapDistance = 60.0f;
inline constexpr float kCrossingStraight = 40.0f; // each side of the crossing, on both branches
inline constexpr float kMaxCrossingSkew = 5.0f;   // degrees off square
inline constexpr float kMinCrossingHeight = 7.0f;
inline constexpr float kGridBehind = 52.0f, kGridAhead = 10.0f; // the grid round the line
inline constexpr float kGateCrossingClearance = 20.0f;
inline constexpr int kMaxTunnels = 16;
inline constexpr size_t kMaxCollisionVertices = 65535;

// What the checks need besides the layout: the invalid respawn areas (lap metres), the
// gate counts of the levels riding the circuit in a mode with gates, and the
// collision world's vertex count.
struct CircuitFacts {
    std::vector<LapSpan> respawnAreas;
    std::vector<int> gateCounts;
    size_t collisionVertices = 0;
};

// Every broken rule, in the order of the rules; empty when the circuit is sound.
std::vector<std::string> CheckCircuit(const TrackLayout& layout, const CircuitFacts& facts);

// The areas where no rider is put back after a fall: the hairpins under 25 m and
// 15 m round each tunnel mouth, ascending, touching ones joined.
inline constexpr float kRespawnHairpinRadius = 25.0f;
inline constexpr float kRespawnTunnelMouth = 15.0f;
std::vector<LapSpan> InvalidRespawnAreas(const TrackLayout& layout);

} // namespace content
