#include "tools/content/Circuits.h"

#include "core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

// A straight of `metres`, an arc of `degrees` on `radius`, each `width` wide.
CircuitPiece Straight(float metres, float width = kDefaultRoadWidth) { return {metres, 0, 0, width, 0}; }
CircuitPiece Arc(float radius, float degrees, float width = kDefaultRoadWidth, float bank = 0) {
    return {0, radius, degrees, width, bank};
}

// Level 1's circuit, from the start line. The hairpin is the 180 degree turn.
constexpr float kHairpinRadius = 22.0f;
const CircuitSpec kCircuit1{
    1,
    "harbour ring",
    {
        Straight(60),              // away from the start line
        Arc(80, 90),               // sweeping left
        Straight(kSolvedFirst),    //
        Arc(40, -30),              // S-bend
        Arc(40, 30),               //
        Arc(120, 90),              // sweeping left
        Straight(220),             // the tunnel straight
        Arc(90, 60),               // sweeping left, over the hill
        Straight(kSolvedSecond),   //
        Arc(kHairpinRadius, 180),  // hairpin
        Arc(60, -120),             // long right
        Arc(80, 60),               // onto the start straight
        Straight(200),             // the start straight
    },
    {{{7, 0, 420}, 10}}, // the hill: max grade pi x 10 / 420 = 7.5 %
    {{6, 50, 120}},      // the tunnel
    {9},                 // sand round the hairpin
};

const CircuitSpec* const kCircuits[kCircuitCount] = {&kCircuit1, &kCircuit1, &kCircuit1, &kCircuit1,
                                                     &kCircuit1, &kCircuit1, &kCircuit1, &kCircuit1};

// Metres over which the width changes from one piece's to the next, and the bank
// comes on and off, centred on the pieces' joins.
constexpr float kWidthRamp = 20.0f;
constexpr float kBankRamp = 30.0f;
constexpr float kHairpinDegrees = 150.0f;

struct Walk {
    std::vector<Vector3> centre, forward;
    std::vector<float> pieceStart;
    Vector3 end; // exactly where the last piece ends
};

double PieceLength(const CircuitPiece& piece, double solved1, double solved2) {
    if (piece.radius > 0) {
        return piece.radius * std::fabs(piece.degrees) * kPi / 180.0;
    }
    return piece.length == kSolvedFirst ? solved1 : piece.length == kSolvedSecond ? solved2 : piece.length;
}

// Walks the pieces in steps of 1 m of lap distance (2-D x, z; height later).
Walk WalkPieces(const CircuitSpec& spec, float solved1, float solved2) {
    Walk walk;
    double x = 0, z = 0, heading = 0;
    // Continuous position along the lap, sampled at whole metres.
    double s = 0;
    auto emit = [&](double px, double pz, double h) {
        walk.centre.push_back({float(px), 0, float(pz)});
        walk.forward.push_back({float(std::cos(h)), 0, float(-std::sin(h))});
    };
    emit(0, 0, 0);
    double nextSample = 1;
    for (const CircuitPiece& piece : spec.pieces) {
        walk.pieceStart.push_back(float(s));
        const double length = PieceLength(piece, solved1, solved2);
        const double turn = piece.radius > 0 ? piece.degrees * kPi / 180.0 / length : 0.0;
        // Fine steps; the samples fall on whole metres.
        const int steps = std::max(1, int(std::ceil(length * 20)));
        const double ds = length / steps;
        for (int i = 0; i < steps; ++i) {
            const double h = heading + turn * ds * 0.5;
            x += ds * std::cos(h);
            z -= ds * std::sin(h);
            heading += turn * ds;
            s += ds;
            if (s + 1e-9 >= nextSample) {
                emit(x, z, heading);
                nextSample += 1;
            }
        }
    }
    walk.pieceStart.push_back(float(s));
    walk.end = {float(x), 0, float(z)};
    return walk;
}

// The two solved straights' lengths: the lap's end depends linearly on them.
void SolveStraights(const CircuitSpec& spec, float& a, float& b) {
    auto endOf = [&spec](float first, float second) { return WalkPieces(spec, first, second).end; };
    const Vector3 e0 = endOf(0, 0), ea = endOf(100, 0) - e0, eb = endOf(0, 100) - e0;
    const float det = ea.x * eb.z - ea.z * eb.x;
    a = 100 * (-e0.x * eb.z + e0.z * eb.x) / det;
    b = 100 * (-ea.x * e0.z + ea.z * e0.x) / det;
}

// The piece holding lap metre s.
size_t PieceAt(const TrackLayout& layout, float s) {
    for (size_t k = 0; k + 1 < layout.pieces.size(); ++k) {
        if (s < layout.pieces[k].span.end) {
            return k;
        }
    }
    return layout.pieces.size() - 1;
}

// A value per piece sampled every metre, blended linearly over `ramp` metres across
// each join where it changes (the lap's start line is a join too).
std::vector<float> RampedPerSample(const TrackLayout& layout, const std::vector<float>& perPiece, float ramp) {
    const size_t n = layout.centre.size(), pieces = perPiece.size();
    std::vector<float> values(n);
    for (size_t i = 0; i < n; ++i) {
        values[i] = perPiece[PieceAt(layout, float(i))];
    }
    for (size_t k = 0; k < pieces; ++k) {
        const float before = perPiece[(k + pieces - 1) % pieces], after = perPiece[k];
        if (before == after) {
            continue;
        }
        const float join = layout.pieces[k].span.start;
        for (float d = -0.5f * ramp; d <= 0.5f * ramp; d += 1.0f) {
            const float s = std::round(join + d);
            const float f = std::clamp((s - (join - 0.5f * ramp)) / ramp, 0.0f, 1.0f);
            const long i = (long(s) % long(n) + long(n)) % long(n);
            values[size_t(i)] = before + (after - before) * f;
        }
    }
    return values;
}

float RaisedCosine(float s, const LapSpan& span, const CircuitBump& bump) {
    if (!(s > span.start && s < span.end)) {
        return 0;
    }
    const float f = (s - span.start) / bump.stretch.length;
    const float height = bump.height;
    return 0.5f * height * (1 - std::cos(2 * kPi * f));
}

LapSpan SpanOf(const std::vector<float>& pieceStart, const CircuitStretch& stretch) {
    const float start = pieceStart[size_t(stretch.piece)] + stretch.offset;
    return {start, start + stretch.length};
}

void AddFeatures(const CircuitSpec& spec, const Walk& walk, TrackLayout& layout) {
    for (size_t k = 0; k < spec.pieces.size(); ++k) {
        const CircuitPiece& piece = spec.pieces[k];
        const LapSpan span{walk.pieceStart[k], walk.pieceStart[k + 1]};
        layout.pieces.push_back({span, piece.radius, piece.degrees});
        if (piece.radius > 0 && std::fabs(piece.degrees) >= kHairpinDegrees) {
            layout.hairpins.push_back(span);
        }
    }
    for (const CircuitStretch& tunnel : spec.tunnels) {
        layout.tunnels.push_back(SpanOf(walk.pieceStart, tunnel));
    }
    for (const CircuitBump& bump : spec.bumps) {
        layout.hills.push_back(SpanOf(walk.pieceStart, bump.stretch));
    }
    for (int arc : spec.sandArcs) {
        // Outside the turn: on the right of a left-hand arc.
        const bool left = spec.pieces[size_t(arc)].degrees < 0;
        layout.sands.push_back({{walk.pieceStart[size_t(arc)], walk.pieceStart[size_t(arc) + 1]}, left});
    }
}

void AddHeights(const CircuitSpec& spec, TrackLayout& layout) {
    for (size_t i = 0; i < layout.centre.size(); ++i) {
        for (size_t b = 0; b < spec.bumps.size(); ++b) {
            layout.centre[i].y += RaisedCosine(float(i), layout.hills[b], spec.bumps[b]);
        }
    }
}

void AddWidthsAndBanks(const CircuitSpec& spec, TrackLayout& layout) {
    std::vector<float> halfWidths, banks;
    for (const CircuitPiece& piece : spec.pieces) {
        halfWidths.push_back(0.5f * piece.width);
        // The outside raised: a left-hand arc lowers its left side.
        const float bank = piece.bank * kPi / 180.0f;
        banks.push_back(piece.degrees > 0 ? -bank : bank);
    }
    layout.halfWidth = RampedPerSample(layout, halfWidths, kWidthRamp);
    layout.bank = RampedPerSample(layout, banks, kBankRamp);
}

} // namespace

const CircuitSpec& Circuit(int number) {
    const int index = std::clamp(number, 1, kCircuitCount) - 1;
    if (index + 1 != number) {
        std::fprintf(stderr, "vostek-content: no circuit %d, circuit %d instead\n", number, index + 1);
    }
    return *kCircuits[index];
}

TrackLayout BuildLayout(const CircuitSpec& spec) {
    float a = 0, b = 0;
    SolveStraights(spec, a, b);
    Walk walk = WalkPieces(spec, a, b);
    TrackLayout layout;
    layout.circuit = spec.number;
    layout.length = walk.pieceStart.back();
    // Samples on whole metres; the last one stays when it is at least half a metre
    // before the start line.
    const size_t keep =
        size_t(std::floor(layout.length)) + (layout.length - std::floor(layout.length) >= 0.5f ? 1 : 0);
    walk.centre.resize(keep);
    walk.forward.resize(keep);
    AddFeatures(spec, walk, layout);
    layout.centre = std::move(walk.centre);
    layout.forward = std::move(walk.forward);
    AddHeights(spec, layout);
    AddWidthsAndBanks(spec, layout);
    return layout;
}

const TrackLayout& CircuitLayout(int number) {
    static const std::vector<TrackLayout> layouts = [] {
        std::vector<TrackLayout> all;
        for (int n = 1; n <= kCircuitCount; ++n) {
            all.push_back(BuildLayout(Circuit(n)));
        }
        return all;
    }();
    return layouts[size_t(std::clamp(number, 1, kCircuitCount) - 1)];
}

} // namespace content
