/*
 * Evaluates curves and polylines over a parameter t that runs from 0 to 1. Spline owns one
 * kit::gfx spline, replaces it only once a new one has been read or built, and can drop its
 * control points onto the ground or build an evenly spaced copy. Polyline keeps its own points
 * with a pair of directions for each, so ComputeLength has to run before directions are asked for.
 * Both bring t into range through WrapCurveParameter.
 */
#include "core/Spline.h"

#include "core/Debug.h"
#include "kit/gfx/spline.h"
#include "kit/io/stream.h"

#include <algorithm>
#include <cmath>

namespace {

kit::gfx::V3 ToKit(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromKit(const kit::gfx::V3& v) { return {v.x, v.y, v.z}; }

// Bounds the resampling walk: far more points than any track has.
constexpr int kMaxResamplePoints = 1000000;

} // namespace

// Moves t into 0..1 by whole turns: -0.25 gives 0.75 and 1.25 gives 0.25. Exactly 1 is kept, so
// the end of an open curve can be reached, while 2 gives 0. NaN and infinity give 0.
float WrapCurveParameter(float t) {
    if (!std::isfinite(t)) {
        return 0.0f;
    }
    if (t < 0.0f) {
        return t - std::trunc(t) + 1.0f;
    }
    if (t > 1.0f) {
        return t - std::trunc(t);
    }
    return t;
}

// [SECTION] Spline

Spline::~Spline() { Destroy(); }

void Spline::Destroy() {
    if (spline) {
        kit::gfx::SplineDestroy(spline);
        spline = nullptr;
    }
}

bool Spline::Load(const char* fileName) {
    std::unique_ptr<kit::io::Stream> stream = kit::io::OpenFileStream(fileName, kit::io::kOpenRead);
    if (!stream) {
        DebugError("Spline::Load: Failed to load file <%s>!\n", fileName);
        return false;
    }
    std::vector<uint8_t> bytes = kit::io::ReadRest(*stream);
    stream->Close();
    kit::io::ChunkHeader header;
    std::span<const uint8_t> body;
    if (!kit::io::FindChunk(bytes, kit::gfx::kChunkSpline, header, body)) {
        DebugError("Spline::Load: Could not find chunk.\n");
        return false;
    }
    kit::gfx::Spline* read = kit::gfx::SplineRead(body, header.version);
    if (!read) {
        DebugError("Spline::Load: Failed to load file <%s>!\n", fileName);
        return false;
    }
    // The old spline goes only now that the new one has been read, so a failed load leaves the
    // object unchanged.
    Destroy();
    spline = read;
    count = kit::gfx::SplineGetNumControlPoints(spline);
    // Sums the straight chords between control points: (0,0,0), (3,0,0), (3,4,0) give 3 + 4 = 7.
    // Create samples the curve itself instead.
    length = 0;
    for (int i = 0; i + 1 < count; ++i) {
        length += (FromKit(spline->points[size_t(i + 1)]) - FromKit(spline->points[size_t(i)])).Length();
    }
    return true;
}

bool Spline::Create(const std::vector<Vector3>& points, bool closedCurve) {
    std::vector<kit::gfx::V3> kitPoints;
    kitPoints.reserve(points.size());
    for (const Vector3& point : points) {
        kitPoints.push_back(ToKit(point));
    }
    kit::gfx::Spline* made = kit::gfx::SplineCreate(
        int(kitPoints.size()), closedCurve ? kit::gfx::kSplineClosed : kit::gfx::kSplineOpen,
        kitPoints.data());
    if (!made) {
        DebugWarning("Spline::Create - no points\n");
        return false;
    }
    Destroy();
    spline = made;
    count = kit::gfx::SplineGetNumControlPoints(spline);
    const int n = std::max(count, 100);
    // Each sample point is found once and kept for the next chord.
    length = 0;
    Vector3 from = GetPoint(0.0f);
    for (int i = 0; i < n; ++i) {
        const Vector3 to = GetPoint(float(i + 1) / float(n));
        length += (to - from).Length();
        from = to;
    }
    return true;
}

Vector3 Spline::GetPoint(float t) const {
    if (!spline) {
        return {};
    }
    const int path = closed ? kit::gfx::kSplinePathNice : kit::gfx::kSplinePathSmooth;
    return FromKit(kit::gfx::SplineFindPosition(spline, path, WrapCurveParameter(t)));
}

Vector3 Spline::GetControlPoint(int index) const {
    if (!spline || count <= 0) {
        return {};
    }
    kit::gfx::V3 point;
    kit::gfx::SplineGetControlPoint(spline, std::clamp(index, 0, count - 1), point);
    return FromKit(point);
}

void Spline::SetControlPoint(int index, const Vector3& point) {
    if (!spline || !kit::gfx::SplineSetControlPoint(spline, index, ToKit(point))) {
        DebugWarning("Spline::SetControlPoint - index %d outside the %d control points\n", index, count);
    }
}

void Spline::ProjectOntoGround(const RayTest& rayTest) {
    for (int i = 0; i < count; ++i) {
        const Vector3 point = GetControlPoint(i);
        // The ray runs from 2 above the point to 2 below. For a point at height 10 that is 12 to
        // 8, so a fraction of 0.25 moves it to 11; a miss leaves it in place.
        const Vector3 from = point + Vector3(0, 2, 0);
        const Vector3 to = point - Vector3(0, 2, 0);
        float fraction = 1;
        if (rayTest && rayTest(from, to, fraction)) {
            SetControlPoint(i, from + (to - from) * fraction);
        }
    }
}

// Walks the curve and collects points about spacing apart in a straight line, not along the curve.
// The caller owns the returned spline, also when it is a plain copy.
Spline* Spline::Resample(float spacing, bool wrap) const {
    std::vector<Vector3> points;
    if (!spline || !(length > 0.0f) || !(spacing > 0.0f)) {
        DebugWarning("Spline::Resample - a spline of length %g cannot be resampled every %g m; copied\n",
                     length, spacing);
        for (int i = 0; i < count; ++i) {
            points.push_back(GetControlPoint(i));
        }
        Spline* copy = new Spline;
        copy->closed = closed;
        if (!points.empty()) {
            copy->Create(points, spline && spline->type == kit::gfx::kSplineClosed);
        }
        return copy;
    }
    const float step0 = spacing / length;
    float t = 0;
    // Counts crossings of the curve's ends, plus one past 1 and minus one below 0, so an overshoot
    // that is taken back cancels out and the walk goes on.
    int wraps = 0;
    while (wraps == 0 && int(points.size()) < kMaxResamplePoints) {
        const float t0 = t;
        bool end = false;
        if (t < 0.0f || t > 1.0f) {
            end = true;
            if (!wrap) {
                t = std::clamp(t, 0.0f, 1.0f);
            }
        }
        points.push_back(GetPoint(t));
        if (end) {
            break;
        }
        const Vector3 a = GetPoint(t0);
        float step = step0;
        int attempt = 0;
        // Steps forward while the chord is too short; on overshoot goes back and halves the step.
        // With spacing 5 and length 50 the first step is 0.1; if that gives a chord of 6, t
        // returns to its start and tries 0.05.
        for (; attempt < 16; ++attempt) {
            const float d = (GetPoint(t) - a).Length();
            if (std::fabs(d - spacing) < 0.01f * spacing) {
                break;
            }
            if (d > spacing) {
                t -= step;
                if (t < 0.0f) {
                    t += 1.0f;
                    --wraps;
                }
                step *= 0.5f;
            } else {
                t += step;
                if (t > 1.0f) {
                    t -= 1.0f;
                    ++wraps;
                }
            }
        }
        // When the search gives up almost where it began, one nominal step is forced, or the same
        // point would be collected over and over.
        if (attempt == 16 && std::fabs(t - t0) < 0.01f * spacing / length) {
            t = t0 + spacing / length;
        }
    }
    if (int(points.size()) >= kMaxResamplePoints) {
        DebugWarning("Spline::Resample - stopped after %d points\n", kMaxResamplePoints);
    }
    Spline* result = new Spline;
    result->Create(points, wrap);
    return result;
}

// [SECTION] Polyline

bool Polyline::ComputeLength(const std::vector<Vector3>& newPoints, bool closedLine) {
    points = newPoints;
    closed = closedLine;
    length = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        length += (points[i] - points[i - 1]).Length();
    }
    ComputeSegmentDirections();
    return true;
}

void Polyline::ComputeSegmentDirections() {
    segmentDirections.clear();
    segmentDirections.reserve(points.size());
    // Each point gets the tangents at both ends of the segment after it. A tangent joins the
    // neighbours on either side, so a corner between steps (1,0,0) and (0,1,0) gets (1,1,0) before
    // normalising. At the ends of an open line Index repeats the end point, which leaves the
    // single segment's direction.
    for (int i = 0; i < int(points.size()); ++i) {
        const Vector3& ph = points[size_t(Index(i, -1))];
        const Vector3& pi = points[size_t(i)];
        const Vector3& pj = points[size_t(Index(i, 1))];
        const Vector3& pl = points[size_t(Index(i, 2))];
        Vector3 d1 = (pi - ph) + (pj - pi);
        Vector3 d2 = (pj - pi) + (pl - pj);
        // Repeated points give a zero difference: take the other one, or else the last
        // direction the line had before this point.
        if (d1.LengthSquared() == 0.0f) {
            d1 = d2;
        }
        if (d2.LengthSquared() == 0.0f) {
            d2 = d1;
        }
        if (d1.LengthSquared() == 0.0f) {
            for (int back = 0; back < int(points.size()); ++back) {
                const Vector3 step = points[size_t(Index(i, -back))] - points[size_t(Index(i, -back - 1))];
                if (step.LengthSquared() > 0.0f) {
                    d1 = d2 = step;
                    break;
                }
            }
        }
        d1.Normalize();
        d2.Normalize();
        segmentDirections.push_back({d1, d2});
    }
}

// Wraps on a closed line and clamps on an open one: with 5 points, -1 becomes 4 or 0, and 6
// becomes 1 or 4. Needs at least one point, so the lookups return early on an empty line.
int Polyline::Index(int i, int offset) const {
    const int n = int(points.size());
    const int index = i + offset;
    if (closed) {
        // Nearly always already on the line: the wrap's divisions only off its ends.
        return index >= 0 && index < n ? index : ((index % n) + n) % n;
    }
    return std::clamp(index, 0, n - 1);
}

Vector3 Polyline::GetPoint(float t) const {
    if (points.empty()) {
        return {};
    }
    // Scales by the number of points: with 4 points, t = 0.625 gives 2.5, halfway from point 2 to
    // point 3. On an open line values from 3 up stay on the last point, as both indices clamp to
    // it.
    const float c = WrapCurveParameter(t) * float(points.size());
    const int k = int(std::floor(c));
    const float f = c - float(k);
    const Vector3& a = points[size_t(Index(k, 0))];
    const Vector3& b = points[size_t(Index(k, 1))];
    return a + (b - a) * f;
}

Vector3 Polyline::GetPointAndDirection(float t, Vector3& direction) const {
    direction = {};
    if (points.empty()) {
        return {};
    }
    const float c = WrapCurveParameter(t) * float(points.size());
    const int k = int(std::floor(c));
    const float f = c - float(k);
    const int i = Index(k, 0);
    const Vector3& pi = points[size_t(i)];
    const Vector3& pj = points[size_t(Index(i, 1))];
    const SegmentDirections& ends = segmentDirections[size_t(i)];
    direction = ends.start + (ends.end - ends.start) * f;
    // A blend of two unit vectors is shorter than 1: halfway between (1,0,0) and (0,1,0) lies
    // (0.5,0.5,0), of length about 0.71.
    direction.Normalize();
    return pi + (pj - pi) * f;
}
