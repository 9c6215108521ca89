#pragma once
// The circuits of the eight venues, each written as a list of pieces of centre line
// from the start line (through the origin, travel along +x): straights and arcs, with
// two straights whose lengths are solved so that the lap closes. On the pieces stand
// height bumps (raised cosines), tunnels and sand run-offs round arcs; each piece has
// its road width and each arc its bank. BuildLayout walks a circuit into the
// TrackLayout every generated file of its levels comes from, the same bytes on every
// run.
#include "kit/gfx/raster.h"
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

// A raised cosine of `height` metres (negative: a dip) over the stretch. With a fall,
// the stretch is the rise alone (a half cosine up) and the road comes down over `fall`
// metres after it.
struct CircuitBump {
    CircuitStretch stretch;
    float height;
    float fall = 0;
};

// Where the lap crosses itself, square on, one branch over the other: the lower
// branch's and the upper branch's points over each other.
struct CircuitCrossing {
    CircuitStretch lower; // length unused
    CircuitStretch upper;
};

struct CircuitSpec {
    int number;
    const char* name;
    std::vector<CircuitPiece> pieces;
    std::vector<CircuitBump> bumps;
    std::vector<CircuitStretch> tunnels;
    std::vector<int> sandArcs; // pieces with sand outside them
    std::vector<CircuitCrossing> crossings; // at most one
};

// The spec of circuit n (1 to kCircuitCount).
const CircuitSpec& Circuit(int number);
TrackLayout BuildLayout(const CircuitSpec& spec);
// Circuit n's layout, built once.
const TrackLayout& CircuitLayout(int number);

// How a circuit looks by day: the colour of its horizon (the fog's, and the base of
// its dusk and night horizons) and how far its fog reaches (90 to 180 m).
struct CircuitLook {
    kit::gfx::Rgba horizon;
    float fogDistance;
};
const CircuitLook& LookOfCircuit(int number);
// A light's horizon seen at a circuit: the light's horizon tinted by the circuit's
// against circuit 1's.
kit::gfx::Rgba CircuitHorizon(int number, const kit::gfx::Rgba& lightHorizon);

} // namespace content
