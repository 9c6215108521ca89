/*
 * Measures a finished circuit layout against fixed limits and turns the breaches it finds into
 * readable lines. CheckCircuit hands one fault collector to a series of independent checks, which
 * read the layout and append to the collector without changing the layout, so a failure in one
 * does not stop the next. Positions are lap metres, and the centre samples are treated as one per
 * metre, so a sample's index doubles as its lap metre. InvalidRespawnAreas stands apart: it
 * derives stretches from the same layout, ascending and joined, which is the form the stretch
 * check demands of the respawn areas passed in with the facts.
 */
#include "tools/content/CircuitChecks.h"

#include "core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <utility>

namespace content {

namespace {

constexpr float kDegreesPerRadian = 180.0f / kPi;

class Faults {
public:
    // The format attribute counts the hidden this pointer as argument 1, hence 2 and 3; it lets
    // the compiler check each call's arguments against its text. A message longer than 255
    // characters is cut off, not overrun.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        lines.emplace_back(line);
    }
    std::vector<std::string> lines;
};

// Lap distance between two lap metres, the short way round.
float LapDistance(const TrackLayout& layout, float a, float b) {
    // Both metres must lie within one lap. On a 1000 m lap, 10 and 990 differ by 980, so the way
    // over the start line, 20, is returned.
    const float d = std::fabs(a - b);
    return std::min(d, layout.length - d);
}

// Whether s lies within `reach` lap metres of `at`.
bool Near(const TrackLayout& layout, float s, float at, float reach) {
    return LapDistance(layout, s, at) <= reach;
}

// Looks at both branches, the road below and the bridge, since they pass one spot at two different
// lap metres. Without crossings the answer is false.
bool NearCrossing(const TrackLayout& layout, float s, float reach) {
    return std::any_of(layout.crossings.begin(), layout.crossings.end(), [&](const LapCrossing& c) {
        return Near(layout, s, c.lower, reach) || Near(layout, s, c.upper, reach);
    });
}

// Whether the pair of lap metres are the two branches of a crossing, near it.
bool AtTheCrossing(const TrackLayout& layout, float a, float b) {
    return std::any_of(layout.crossings.begin(), layout.crossings.end(), [&](const LapCrossing& c) {
        // The pair may come in either order, but must have one metre on each branch. Two metres on
        // the same branch do not match.
        return (Near(layout, a, c.lower, kCrossingStraight) && Near(layout, b, c.upper, kCrossingStraight)) ||
               (Near(layout, b, c.lower, kCrossingStraight) && Near(layout, a, c.upper, kCrossingStraight));
    });
}

// The grid spans the start line, so it is the two ends of the lap range. On a 1000 m lap that is 0
// to 10 and 948 to 1000; metres below zero or past the length count as well.
bool OnTheGrid(const TrackLayout& layout, float s) { return s <= kGridAhead || s >= layout.length - kGridBehind; }

void CheckClosing(const TrackLayout& layout, Faults& faults) {
    // The turn is what remains after whole turns, so a ring of 360 degrees and a figure of eight
    // of 0 both close. It is signed, unlike the gap, hence the fabs.
    if (layout.closingGap > kMaxClosingGap || std::fabs(layout.closingTurn) > kMaxClosingTurn) {
        faults.Add("the lap does not close: %.3f m and %.2f degrees apart at lap metre %.1f (limit %.2f m, "
                   "%.2f degrees)",
                   layout.closingGap, layout.closingTurn, layout.length, kMaxClosingGap, kMaxClosingTurn);
    }
}

void CheckPieces(const TrackLayout& layout, Faults& faults) {
    for (const LayoutPiece& piece : layout.pieces) {
        // Radius 0 marks a straight, which must not be taken for an impossibly tight bend.
        if (piece.radius > 0 && piece.radius < kMinRadius) {
            faults.Add("radius %.1f m at lap metre %.1f (limit %.0f m)", piece.radius, piece.span.start,
                       kMinRadius);
        }
    }
    // The grid stands on one straight.
    for (const LayoutPiece& piece : layout.pieces) {
        // True for a piece that overlaps either part of the grid, at the lap's beginning or at its
        // end.
        const bool onGrid = piece.span.start < kGridAhead || piece.span.end > layout.length - kGridBehind;
        if (onGrid && piece.radius > 0) {
            faults.Add("the grid bends at lap metre %.1f (limit: straight from %.0f m behind the line to "
                       "%.0f m past it)",
                       piece.span.start, kGridBehind, kGridAhead);
            break;
        }
    }
}

// The worst sample of each rule on samples, where it breaks the rule.
void CheckSamples(const TrackLayout& layout, Faults& faults) {
    // Keeps the largest value seen and its sample. The comparison is strict, so among equals the
    // earliest metre is reported, and the very low starting value lets the first sample replace
    // it.
    struct Worst {
        float value = -1e30f, metre = 0;
        void See(float v, size_t i) {
            if (v > value) {
                value = v, metre = float(i);
            }
        }
    };
    Worst grade, narrow, wide, bank, height;
    const size_t n = layout.centre.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& a = layout.centre[i];
        // The last sample is paired with the first, so the step over the start line is graded too.
        // That step need not be 1 m long, which is why the run is measured.
        const Vector3& b = layout.centre[(i + 1) % n];
        // The floor on the run avoids a division by zero where two samples coincide in plan.
        const float run = std::max(std::hypot(b.x - a.x, b.z - a.z), 1e-3f);
        grade.See(std::fabs(b.y - a.y) / run, i);
        // Negated so that the largest value marks the narrowest road: widths of 10 and 16 m give
        // -10 and -16, and -10 wins. It is negated back below.
        narrow.See(-2 * layout.halfWidth[i], i);
        wide.See(2 * layout.halfWidth[i], i);
        bank.See(std::fabs(layout.bank[i]) * kDegreesPerRadian, i);
        height.See(std::fabs(a.y), i);
    }
    if (grade.value > kMaxGrade) {
        faults.Add("grade %.1f %% at lap metre %.1f (limit %.0f %%)", 100 * grade.value, grade.metre,
                   100 * kMaxGrade);
    }
    // The millimetre of slack lets a road built exactly at a limit pass despite float rounding. If
    // the lap is both too narrow and too wide, the narrow spot is the one reported.
    if (-narrow.value < kMinRoadWidth - 1e-3f || wide.value > kMaxRoadWidth + 1e-3f) {
        const bool tooNarrow = -narrow.value < kMinRoadWidth - 1e-3f;
        faults.Add("width %.1f m at lap metre %.1f (limit %.0f-%.0f m)", tooNarrow ? -narrow.value : wide.value,
                   tooNarrow ? narrow.metre : wide.metre, kMinRoadWidth, kMaxRoadWidth);
    }
    if (bank.value > kMaxBankDegrees + 1e-3f) {
        faults.Add("bank %.1f degrees at lap metre %.1f (limit %.0f degrees)", bank.value, bank.metre,
                   kMaxBankDegrees);
    }
    if (height.value > kMaxHeight) {
        faults.Add("height %.1f m at lap metre %.1f (limit %.0f m either way)", height.value, height.metre, kMaxHeight);
    }
}

// How far the circuit reaches from its centre line towards `point` (wall foot).
float ReachTowards(const TrackLayout& layout, size_t i, const Vector3& point) {
    const Vector3 d = point - layout.centre[i];
    const Vector3 left = layout.Left(i);
    // The sign of the plan dot product with the left vector tells which side the point is on, and
    // so which wall faces it.
    const bool onLeft = d.x * left.x + d.z * left.z >= 0;
    return std::fabs(WallFootLateral(layout, float(i), onLeft));
}

// Parts of the lap over 60 m apart along it keep their walls 4 m apart in plan, on
// a grid of cells so that only neighbours are compared.
void CheckWallGaps(const TrackLayout& layout, Faults& faults) {
    // Points up to 50 m apart in x and in z fall in the same or adjoining cells. Two facing
    // reaches plus the minimum gap must stay within this, or a close pair could go uncompared.
    constexpr float kCell = 50.0f;
    const size_t n = layout.centre.size();
    std::map<std::pair<int, int>, std::vector<size_t>> cells;
    auto cellOf = [](const Vector3& p) {
        // Floor, not truncation, keeps cells equally wide around the origin: x = -10 goes to cell
        // -1, not 0.
        return std::make_pair(int(std::floor(p.x / kCell)), int(std::floor(p.z / kCell)));
    };
    for (size_t i = 0; i < n; ++i) {
        cells[cellOf(layout.centre[i])].push_back(i);
    }
    for (size_t i = 0; i < n; ++i) {
        const Vector3& a = layout.centre[i];
        const auto [cx, cz] = cellOf(a);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dz = -1; dz <= 1; ++dz) {
                const auto found = cells.find({cx + dx, cz + dz});
                if (found == cells.end()) {
                    continue;
                }
                for (size_t j : found->second) {
                    // Taking j above i compares each pair once. Neighbours along the lap are
                    // naturally close, and the two branches of a crossing meet in plan, so both
                    // would otherwise be reported as walls too near.
                    if (j <= i || LapDistance(layout, float(i), float(j)) <= kWallGapLapDistance ||
                        AtTheCrossing(layout, float(i), float(j))) {
                        continue;
                    }
                    const Vector3& b = layout.centre[j];
                    // Centre distance less the reach of each side towards the other. Centres 20 m
                    // apart with reaches of 9 m each leave 2 m, which breaks the 4 m limit.
                    const float apart = std::hypot(a.x - b.x, a.z - b.z) - ReachTowards(layout, i, b) -
                                        ReachTowards(layout, j, a);
                    if (apart < kMinWallGap) {
                        faults.Add("walls %.1f m apart at lap metres %.1f and %.1f (limit %.0f m)", apart,
                                   float(i), float(j), kMinWallGap);
                        // One line is enough: two roads running side by side would otherwise add
                        // one for many pairs of samples.
                        return;
                    }
                }
            }
        }
    }
}

// The heading of the piece holding s, and whether it is a straight for `reach` metres
// each side of s.
bool StraightAround(const TrackLayout& layout, float s, float reach) {
    for (const LayoutPiece& piece : layout.pieces) {
        // An overlap test between the bend and the stretch from s - reach to s + reach. A bend
        // that merely touches an end of the stretch is allowed.
        if (piece.radius > 0 && piece.span.start < s + reach && piece.span.end > s - reach) {
            return false;
        }
    }
    return true;
}

void CheckCrossings(const TrackLayout& layout, Faults& faults) {
    for (const LapCrossing& crossing : layout.crossings) {
        const Vector3 a = layout.LeftAt(crossing.lower), b = layout.LeftAt(crossing.upper);
        // Square branches have left vectors with a dot product of 0, and its arcsine is the angle
        // off square: 0.087 gives about 5 degrees. The clamp matters because rounding beyond 1
        // would make the arcsine NaN, which compares false and would slip past the limit.
        const float skew = std::fabs(std::asin(std::clamp(a.x * b.x + a.z * b.z, -1.0f, 1.0f))) * kDegreesPerRadian;
        if (skew > kMaxCrossingSkew) {
            faults.Add("the crossing at lap metre %.1f is %.1f degrees off square (limit %.0f degrees)",
                       crossing.upper, skew, kMaxCrossingSkew);
        }
        for (float s : {crossing.lower, crossing.upper}) {
            if (!StraightAround(layout, s, kCrossingStraight)) {
                faults.Add("the crossing at lap metre %.1f is not on a straight (limit: %.0f m each side)", s,
                           kCrossingStraight);
            }
        }
        // Signed on purpose: if the upper branch is really the lower one, the rise is negative and
        // fails too.
        const float rise = layout.CentreAt(crossing.upper).y - layout.CentreAt(crossing.lower).y;
        if (rise < kMinCrossingHeight) {
            faults.Add("the crossing at lap metre %.1f is %.1f m over the road below (limit %.0f m)",
                       crossing.upper, rise, kMinCrossingHeight);
        }
        for (const LapSpan& tunnel : layout.tunnels) {
            // Tests the bridge's branch alone, since the road underneath may be a tunnel. With the
            // bridge at 900, a tunnel ending at 880 is already a fault.
            if (tunnel.start <= crossing.upper + kGateCrossingClearance &&
                tunnel.end >= crossing.upper - kGateCrossingClearance) {
                faults.Add("a tunnel at lap metre %.1f runs over the crossing at %.1f (limit: the bridge "
                           "in the open %.0f m each side)",
                           tunnel.start, crossing.upper, kGateCrossingClearance);
            }
        }
    }
}

// Stretches of one kind: ascending, apart, off the grid.
void CheckStretches(const TrackLayout& layout, const std::vector<LapSpan>& spans, const char* kind,
                    Faults& faults) {
    for (size_t k = 0; k < spans.size(); ++k) {
        const LapSpan& span = spans[k];
        if (span.end < span.start) {
            faults.Add("%s %zu at lap metre %.1f ends before it starts (%.1f)", kind, k + 1, span.start, span.end);
        }
        // Compares with the previous stretch only. An equal start goes to the overlap case, and so
        // does a start exactly at the previous end, because touching is not apart.
        if (k > 0 && span.start < spans[k - 1].start) {
            faults.Add("%s %zu at lap metre %.1f comes before the one at %.1f (limit: ascending)", kind, k + 1,
                       span.start, spans[k - 1].start);
        } else if (k > 0 && span.start <= spans[k - 1].end) {
            faults.Add("%s %zu at lap metre %.1f overlaps the one ending at %.1f (limit: apart)", kind, k + 1,
                       span.start, spans[k - 1].end);
        }
        if (OnTheGrid(layout, span.start) || OnTheGrid(layout, span.end) || span.end > layout.length) {
            faults.Add("%s %zu at lap metre %.1f is on the line or the grid (limit: %.0f m behind to %.0f m past "
                       "the line clear)",
                       kind, k + 1, span.start, kGridBehind, kGridAhead);
        }
    }
}

void CheckFeatures(const TrackLayout& layout, const CircuitFacts& facts, Faults& faults) {
    if (layout.tunnels.size() > size_t(kMaxTunnels)) {
        faults.Add("%zu tunnels, the last at lap metre %.1f (limit %d)", layout.tunnels.size(),
                   layout.tunnels.back().start, kMaxTunnels);
    }
    CheckStretches(layout, layout.tunnels, "tunnel", faults);
    // The run-offs carry more than their arc, so the spans are copied out to share the same check.
    std::vector<LapSpan> sands;
    for (const SandRunOff& sand : layout.sands) {
        sands.push_back(sand.arc);
    }
    CheckStretches(layout, sands, "sand run-off", faults);
    CheckStretches(layout, facts.respawnAreas, "respawn area", faults);
}

void CheckGates(const TrackLayout& layout, const CircuitFacts& facts, Faults& faults) {
    for (int count : facts.gateCounts) {
        // Starts at 1 because gate 0 would stand on the start line. Four gates on a 1200 m lap are
        // tested at 300, 600 and 900; a count of 0 or 1 tests nothing.
        for (int i = 1; i < count; ++i) {
            const float s = layout.length * float(i) / float(count);
            if (layout.InTunnel(s)) {
                faults.Add("gate %d/%d at lap metre %.1f stands in a tunnel (limit: arch 8 m, roof 6 m)", i, count,
                           s);
            }
            if (NearCrossing(layout, s, kGateCrossingClearance)) {
                faults.Add("gate %d/%d at lap metre %.1f is within %.0f m of the crossing", i, count, s,
                           kGateCrossingClearance);
            }
        }
    }
}

} // namespace

std::vector<std::string> CheckCircuit(const TrackLayout& layout, const CircuitFacts& facts) {
    Faults faults;
    CheckClosing(layout, faults);
    CheckPieces(layout, faults);
    CheckSamples(layout, faults);
    CheckWallGaps(layout, faults);
    CheckCrossings(layout, faults);
    CheckFeatures(layout, facts, faults);
    CheckGates(layout, facts, faults);
    // Exactly the limit still passes. The lap length merely fills the metre slot of the message,
    // as this fault has no place on the lap.
    if (facts.collisionVertices > kMaxCollisionVertices) {
        faults.Add("the collision world has %zu vertices at lap metre %.1f (limit %zu)", facts.collisionVertices,
                   layout.length, kMaxCollisionVertices);
    }
    return faults.lines;
}

std::vector<LapSpan> InvalidRespawnAreas(const TrackLayout& layout) {
    std::vector<LapSpan> areas;
    for (const LayoutPiece& piece : layout.pieces) {
        // Strictly under the limit: a 24 m bend is an area, a 25 m one is not. The sweep of the
        // bend plays no part.
        if (piece.radius > 0 && piece.radius < kRespawnHairpinRadius) {
            areas.push_back(piece.span);
        }
    }
    for (const LapSpan& tunnel : layout.tunnels) {
        for (float mouth : {tunnel.start, tunnel.end}) {
            areas.push_back({mouth - kRespawnTunnelMouth, mouth + kRespawnTunnelMouth});
        }
    }
    // Bends and tunnel mouths were gathered separately, and the joining below looks only at the
    // last area, so it needs them ordered by start.
    std::stable_sort(areas.begin(), areas.end(), [](const LapSpan& a, const LapSpan& b) { return a.start < b.start; });
    std::vector<LapSpan> joined;
    for (const LapSpan& area : areas) {
        if (!joined.empty() && area.start <= joined.back().end) {
            // The max keeps the longer end when one area lies inside another. A tunnel from 100 to
            // 120 gives 85 to 115 and 105 to 135, which join into 85 to 135.
            joined.back().end = std::max(joined.back().end, area.end);
        } else {
            joined.push_back(area);
        }
    }
    return joined;
}

} // namespace content
