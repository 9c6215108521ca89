/*
 * Builds, edits, evaluates and serialises curves held as a type and a list of control points.
 * SplineCreate checks its arguments and copies the points, and SplineRead ends in it after
 * validating a chunk body, so both hand back a heap object that the caller frees with
 * SplineDestroy. SplineFindPosition works from the points at each call and caches nothing, so
 * edited points show at once. SplineWrite emits the chunk header as well, while SplineRead expects
 * the body alone, with the version passed separately.
 */
#include "kit/gfx/spline.h"

#include "kit/gfx/detail/device.h"
#include "kit/io/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit::gfx {

namespace {

constexpr uint32_t kMaxSplinePoints = 1u << 20;
// No track reaches this far from the origin (metres): such a point is damaged data.
constexpr float kMaxSplineCoordinate = 1e5f;

// NaN fails both comparisons and so is refused too; the limits themselves pass.
bool IsUsablePoint(const V3& p) {
    auto near = [](float c) { return c >= -kMaxSplineCoordinate && c <= kMaxSplineCoordinate; };
    return near(p.x) && near(p.y) && near(p.z);
}

// Shifting sends the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02
// 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

// Each byte is widened before its shift; a plain uint8_t promotes to int, where a top byte of 0x80
// or more would reach the sign bit.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

float GetF32(const uint8_t* p) {
    uint32_t bits = GetU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace

Spline* SplineCreate(int count, int type, const V3* points) {
    if (count <= 0 || !points || (type != kSplineOpen && type != kSplineClosed)) {
        detail::Log("Spline: cannot create a spline of %d points of type %d\n", count, type);
        return nullptr;
    }
    Spline* spline = new Spline;
    spline->type = type;
    spline->points.assign(points, points + count);
    return spline;
}

bool SplineDestroy(Spline* spline) {
    delete spline;
    return spline != nullptr;
}

int SplineGetNumControlPoints(const Spline* spline) { return spline ? int(spline->points.size()) : 0; }

bool SplineGetControlPoint(const Spline* spline, int index, V3& point) {
    if (!spline || index < 0 || index >= int(spline->points.size())) {
        return false;
    }
    point = spline->points[size_t(index)];
    return true;
}

bool SplineSetControlPoint(Spline* spline, int index, V3 point) {
    if (!spline || index < 0 || index >= int(spline->points.size())) {
        return false;
    }
    spline->points[size_t(index)] = point;
    return true;
}

V3 SplineFindPosition(const Spline* spline, int /*pathType*/, float t, V3* tangent) {
    if (tangent) {
        *tangent = {};
    }
    if (!spline || spline->points.empty()) {
        return {};
    }
    const std::vector<V3>& p = spline->points;
    const int n = int(p.size());
    if (n == 1) {
        return p[0];
    }
    const bool closed = spline->type == kSplineClosed;
    const int segments = closed ? n : n - 1;
    // std::clamp passes NaN through, and converting that to int below is undefined, so non-finite
    // input, infinity included, becomes 0.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    float c = t * float(segments);
    // With 5 open points there are 4 segments: t = 0.6 gives c = 2.4, so k = 2 and f = 0.4. At t =
    // 1, c = 4 and the min keeps k at 3 with f = 1, which lands on the last point.
    int k = std::min(int(std::floor(c)), segments - 1);
    float f = c - float(k);
    auto at = [&](int i) {
        if (closed) {
            // Adding n before the second modulo handles i = -1, whose remainder is negative: with
            // n = 4 it becomes 3.
            return p[size_t(((i % n) + n) % n)];
        }
        return p[size_t(std::clamp(i, 0, n - 1))];
    };
    V3 p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    // Uniform Catmull-Rom: passes through p1 at f = 0 and p2 at f = 1.
    V3 a = p1 * 2.0f;
    V3 b = p2 - p0;
    V3 c2 = p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3;
    V3 d = (p1 - p2) * 3.0f + p3 - p0;
    // Chain rule: c advances by the segment count while t goes from 0 to 1, hence the extra
    // factor.
    if (tangent) {
        *tangent = (b + c2 * (2.0f * f) + d * (3.0f * f * f)) * (0.5f * float(segments));
    }
    return (a + b * f + c2 * (f * f) + d * (f * f * f)) * 0.5f;
}

bool SplineWrite(const Spline* spline, std::vector<uint8_t>& out) {
    if (!spline) {
        return false;
    }
    const uint32_t count = uint32_t(spline->points.size());
    io::AppendChunkHeader(out, {kChunkSpline, 8 + 12 * count, kSplineChunkVersion});
    PutU32(out, count);
    PutU32(out, uint32_t(spline->type));
    for (const V3& point : spline->points) {
        PutF32(out, point.x);
        PutF32(out, point.y);
        PutF32(out, point.z);
    }
    return true;
}

Spline* SplineRead(std::span<const uint8_t> body, uint32_t version) {
    if (version != kSplineChunkVersion) {
        detail::Log("Spline: unknown chunk version %u\n", version);
        return nullptr;
    }
    if (body.size() < 8) {
        detail::Log("Spline: chunk of %zu bytes is too short\n", body.size());
        return nullptr;
    }
    const uint32_t count = GetU32(body.data());
    const uint32_t type = GetU32(body.data() + 4);
    // The length test above keeps the subtraction from wrapping. Bytes beyond the last point are
    // tolerated.
    if (count == 0 || count > kMaxSplinePoints || body.size() - 8 < size_t(count) * 12) {
        detail::Log("Spline: %u points do not fit a chunk of %zu bytes\n", count, body.size());
        return nullptr;
    }
    if (type != kSplineOpen && type != kSplineClosed) {
        detail::Log("Spline: unknown type %u\n", type);
        return nullptr;
    }
    std::vector<V3> points(count);
    const uint8_t* p = body.data() + 8;
    for (uint32_t i = 0; i < count; ++i, p += 12) {
        points[i] = {GetF32(p), GetF32(p + 4), GetF32(p + 8)};
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z)) {
            detail::Log("Spline: point %u is not finite\n", i);
            return nullptr;
        }
        if (!IsUsablePoint(points[i])) {
            detail::Log("Spline: point %u (%g, %g, %g) lies beyond %g m\n", i, double(points[i].x),
                        double(points[i].y), double(points[i].z), double(kMaxSplineCoordinate));
            return nullptr;
        }
    }
    return SplineCreate(int(count), int(type), points.data());
}

} // namespace kit::gfx
