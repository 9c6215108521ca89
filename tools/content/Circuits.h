#pragma once
// The circuits of the eight venues, each written as a list of pieces of centre line
// from the start line (through the origin, travel along +x): straights and arcs, with
// two straights whose lengths are solved so that the lap closes. On the pieces stand
// height bumps (raised cosines), tunnels and sand run-offs round arcs; each piece has
// its road width and each arc its bank. BuildLayout walks a circuit into the
// TrackLayout every generated file of its levels comes from, the same bytes on every
// run.
#include "tools/content/TrackLayout.h"

#include <vector>

namespace content {

inline constexpr int kCircuitCount = 8;

// A piece's length: metres for a straight, or one of the two solved straights.
inline constexpr float kSolvedFirst = -1.0f;
inline constexpr float kSolvedSecond = -2.0f;
inline constexpr float kDefaultRoadWidth = 12.0f;

struct CircuitPiece {
    float length;  // a straight's metres, kSolvedFirst or kSolvedSecond; 0 for an arc
    float radius;  // an arc's radius at the centre line; 0 for a straight
    float degrees; // an arc's turn, left > 0
    float width = kDefaultRoadWidth;
    float bank = 0; // degrees, an arc's outside raised
};

// A stretch starting `offset` metres into piece `piece`.
struct CircuitStretch {
    int piece;
    float offset;
    float length;
};

// A raised cosine of `height` metres (negative: a dip) over the stretch.
struct CircuitBump {
    CircuitStretch stretch;
    float height;
};

struct CircuitSpec {
    int number;
    const char* name;
    std::vector<CircuitPiece> pieces;
    std::vector<CircuitBump> bumps;
    std::vector<CircuitStretch> tunnels;
    std::vector<int> sandArcs; // pieces with sand outside them
};

// The spec of circuit n (1 to kCircuitCount).
const CircuitSpec& Circuit(int number);
TrackLayout BuildLayout(const CircuitSpec& spec);
// Circuit n's layout, built once.
const TrackLayout& CircuitLayout(int number);

} // namespace content
