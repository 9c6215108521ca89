#include "tools/content/Circuits.h"

#include "core/MathUtil.h"

#include <algorithm>
#include <array>
#include <memory>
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
    {},
};

// A quarry: the road climbs 30 m over three switchback hairpins and comes down fast
// round the far end of the pit. The line stands 60 m before a bend into the pit, as
// circuit 1's before its first bend.
const CircuitSpec kCircuit2{
    2,
    "quarry",
    {
        Straight(60),             // away from the start line
        Arc(80, -20),             // into the pit
        Straight(kSolvedFirst),   // to the first hairpin
        Arc(24, 180),             // hairpin
        Straight(400),            //
        Arc(22, -180),            // hairpin
        Straight(300),            //
        Arc(26, 180),             // hairpin, near the top
        Straight(520),            // along the rim, then down
        Arc(40, 120),             //
        Straight(kSolvedSecond),  //
        Arc(100, 80),             // onto the start straight
        Straight(220),            // the start straight
    },
    {{{1, 0, 1075}, 30, 650}}, // up to the rim by 1,135 m (4.4 %), down in 650 m (7.3 %)
    {},
    {3, 5, 7},
    {},
};

// An airfield: a 900 m runway 16 m wide with a chicane at its end, joined by 150 m
// sweepers and taxiways 14 m wide. As on circuit 1, the line stands 60 m before a bend:
// the field reaches it three abreast, before the quicker riders have caught the slower
// ones (from a long straight after the grid they ran into each other at full speed).
constexpr float kTaxiway = 14, kRunway = 16;
const CircuitSpec kCircuit3{
    3,
    "airfield",
    {
        Straight(60, kTaxiway),            // away from the start line
        Arc(150, 90, kTaxiway),            // sweeper
        Straight(kSolvedFirst, kTaxiway),  //
        Arc(150, 90, kTaxiway),            // sweeper onto the runway
        Straight(900, kRunway),            // the runway
        Arc(40, 30, kTaxiway),             // chicane
        Arc(40, -30, kTaxiway),            //
        Arc(150, 90, kTaxiway),            // sweeper
        Straight(290, kTaxiway),           //
        Arc(150, 90, kTaxiway),            // sweeper onto the start straight
        Straight(kSolvedSecond, kTaxiway), // the start straight
    },
    {},
    {},
    {6},
    {},
};

// A figure of eight: a loop to the left and one to the right, the second straight
// crossing the first square on over a bridge 8 m high; the road under the bridge is
// a short tunnel. The line stands 60 m before the left loop, as circuit 1's before its
// first bend.
constexpr float kEightLeftRadius = 177, kEightRightRadius = 180, kEightLineToLoop = 60;
const CircuitSpec kCircuit4{
    4,
    "figure of eight",
    {
        Straight(kEightLineToLoop),      // away from the start line
        Arc(kEightLeftRadius, 270),      // the left loop
        Straight(kSolvedFirst),          // over the bridge
        Arc(kEightRightRadius, -270),    // the right loop
        Straight(kSolvedSecond),         // under the bridge, to the line
    },
    // The bridge: 8 m over the crossing, 7.2 % at the steepest.
    {{{2, kEightLeftRadius - 175, 350}, 8}},
    {{4, kEightRightRadius - 7, 14}}, // under the bridge
    {},
    {{{4, kEightRightRadius, 0}, {2, kEightLeftRadius, 0}}},
};

// A town: eight right angles of 27 m between blocks, two of them to the right, a
// 10 m road and a 60 m underpass.
constexpr float kStreet = 10, kCorner = 27;
const CircuitSpec kCircuit5{
    5,
    "town",
    {
        Straight(110, kStreet),
        Arc(kCorner, 90, kStreet),
        Straight(kSolvedFirst, kStreet),
        Arc(kCorner, 90, kStreet),
        Straight(110, kStreet), // the underpass
        Arc(kCorner, -90, kStreet),
        Straight(80, kStreet),
        Arc(kCorner, 90, kStreet),
        Straight(kSolvedSecond, kStreet),
        Arc(kCorner, 90, kStreet),
        Straight(90, kStreet),
        Arc(kCorner, 90, kStreet),
        Straight(80, kStreet),
        Arc(kCorner, -90, kStreet),
        Straight(60, kStreet),
        Arc(kCorner, 90, kStreet),
        Straight(110, kStreet),
    },
    {},
    {{4, 25, 60}},
    {},
    {},
};

// Hills: the road rolls 15 m up and down, runs 300 m through a hill and sweeps round
// a bend banked 5 degrees.
const CircuitSpec kCircuit6{
    6,
    "hills",
    {
        Straight(kSolvedFirst), //
        Arc(200, 90),           //
        Straight(500),          // through the hill
        Arc(150, 90, 12, 5),    // the banked sweeper
        Straight(200),          //
        Arc(200, -40),          //
        Arc(200, 40),           //
        Arc(150, 90),           //
        Straight(kSolvedSecond),//
        Arc(180, 90),           //
        Straight(200),          // the start straight
    },
    // Over the tunnel's hill (under 8 %), down into a dip and up over a crest.
    {{{1, 300, 600}, 15}, {{4, 60, 600}, -15}, {{8, 100, 600}, 15}},
    {{2, 140, 300}},
    {},
    {},
};

// A bowl: two bends of 90 m banked 6 degrees, and a hairpin in the infield.
constexpr float kBowlRoad = 14;
const CircuitSpec kCircuit7{
    7,
    "bowl",
    {
        Straight(kSolvedFirst, kBowlRoad),  //
        Arc(90, 180, kBowlRoad, 6),         // the first banked bend
        Straight(240, kBowlRoad),           //
        Arc(40, 90, kBowlRoad),             // into the infield
        Straight(kSolvedSecond, kBowlRoad), //
        Arc(25, -180, kBowlRoad),           // the infield hairpin
        Straight(60, kBowlRoad),            //
        Arc(40, 90, kBowlRoad),             // back onto the back straight
        Straight(150, kBowlRoad),           //
        Arc(90, 180, kBowlRoad, 6),         // the second banked bend
        Straight(200, kBowlRoad),           // the start straight
    },
    {},
    {},
    {5},
    {},
};

// A coast road: long sweepers, a 400 m straight and two tunnels through the cliffs.
const CircuitSpec kCircuit8{
    8,
    "coast",
    {
        Straight(kSolvedFirst), //
        Arc(250, 45),           //
        Arc(180, -30),          //
        Arc(200, 75),           //
        Straight(400),          // the straight
        Arc(150, 90),           //
        Straight(750),          // along the cliffs, through the first tunnel
        Arc(300, -25),          //
        Arc(220, 50),           //
        Arc(160, 65),           //
        Straight(kSolvedSecond),// through the second tunnel
        Arc(200, 90),           //
        Straight(250),          // the start straight
    },
    {{{4, 50, 300}, 6}, {{6, 450, 500}, -8}},
    {{6, 150, 200}, {10, 20, 160}},
    {},
    {},
};

const CircuitSpec* const kCircuits[kCircuitCount] = {&kCircuit1, &kCircuit2, &kCircuit3, &kCircuit4,
                                                     &kCircuit5, &kCircuit6, &kCircuit7, &kCircuit8};

// Circuit 1's is level 1's day horizon and fog.
const CircuitLook kLooks[kCircuitCount] = {
    {{184, 199, 217, 255}, 120}, // harbour ring
    {{198, 186, 160, 255}, 100}, // quarry dust
    {{196, 210, 228, 255}, 180}, // the open airfield
    {{182, 197, 214, 255}, 140}, // figure of eight
    {{174, 178, 186, 255}, 90},  // town haze
    {{178, 200, 204, 255}, 150}, // hills
    {{190, 196, 206, 255}, 130}, // bowl
    {{168, 196, 224, 255}, 160}, // sea haze
};

// Metres over which the width changes from one piece's to the next, and the bank
// comes on and off, centred on the pieces' joins.
constexpr float kWidthRamp = 20.0f;
constexpr float kBankRamp = 30.0f;
constexpr float kHairpinDegrees = 150.0f;

struct Walk {
    std::vector<Vector3> centre, forward;
    std::vector<float> pieceStart;
    Vector3 end;        // exactly where the last piece ends
    double heading = 0; // radians turned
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
    walk.heading = heading;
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
    const float height = bump.height;
    if (bump.fall > 0) {
        const float rise = bump.stretch.length, into = s - span.start;
        const float f = into < rise ? into / rise : 1 + (into - rise) / bump.fall;
        return 0.5f * height * (1 - std::cos(kPi * f));
    }
    const float f = (s - span.start) / bump.stretch.length;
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
        LapSpan hill = SpanOf(walk.pieceStart, bump.stretch);
        hill.end += bump.fall;
        layout.hills.push_back(hill);
    }
    for (const CircuitCrossing& crossing : spec.crossings) {
        layout.crossings.push_back({SpanOf(walk.pieceStart, crossing.lower).start,
                                    SpanOf(walk.pieceStart, crossing.upper).start});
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

const CircuitLook& LookOfCircuit(int number) { return kLooks[std::clamp(number, 1, kCircuitCount) - 1]; }

kit::gfx::Rgba CircuitHorizon(int number, const kit::gfx::Rgba& lightHorizon) {
    const kit::gfx::Rgba& base = kLooks[0].horizon;
    const kit::gfx::Rgba& own = LookOfCircuit(number).horizon;
    auto tint = [](uint8_t light, uint8_t circuit, uint8_t first) {
        return uint8_t(std::min(255, int(light) * int(circuit) / std::max(1, int(first))));
    };
    return {tint(lightHorizon.r, own.r, base.r), tint(lightHorizon.g, own.g, base.g),
            tint(lightHorizon.b, own.b, base.b), lightHorizon.a};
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
    layout.closingGap = walk.end.Length();
    const double turns = walk.heading / (2 * kPi);
    layout.closingTurn = float((turns - std::round(turns)) * 360.0);
    AddFeatures(spec, walk, layout);
    layout.centre = std::move(walk.centre);
    layout.forward = std::move(walk.forward);
    AddHeights(spec, layout);
    AddWidthsAndBanks(spec, layout);
    return layout;
}

const TrackLayout& CircuitLayout(int number) {
    // Each built the first time it is asked for.
    static std::array<std::unique_ptr<TrackLayout>, kCircuitCount> layouts;
    std::unique_ptr<TrackLayout>& layout = layouts[size_t(std::clamp(number, 1, kCircuitCount) - 1)];
    if (!layout) {
        layout = std::make_unique<TrackLayout>(BuildLayout(Circuit(number)));
    }
    return *layout;
}

} // namespace content
