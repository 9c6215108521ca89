/*
 * Intersects 2-D lines with cross products. Intersect sorts a pair into crossing, parallel or
 * coincident, and the two public functions turn that into parameters and a yes or no.
 */
#include "core/Line2.h"

#include <limits>

namespace {

enum Kind { kParallel = 0, kPoint = 1, kSameLine = 2 };

// Line A (origin a, direction u) against line B (origin b, direction v).
Kind Intersect(const Line2& A, const Line2& B, float& alongA, float& alongB) {
    const Vector2& u = A.direction;
    const Vector2& v = B.direction;
    Vector2 d = A.origin - B.origin;
    float cross = u.x * v.y - v.x * u.y;
    // Comparing squares scaled by both lengths makes this a test of the angle alone: its sine must
    // exceed about 0.001, however long the directions are.
    if (u.LengthSquared() * v.LengthSquared() * 0.000001f < cross * cross) {
        alongB = (u.x * d.y - u.y * d.x) / cross;
        alongA = (v.x * d.y - d.x * v.y) / cross;
        return kPoint;
    }
    float w = d.y * v.x - d.x * v.y;
    if (v.LengthSquared() * d.LengthSquared() * 0.000001f < w * w) {
        return kParallel;
    }
    return kSameLine;
}

} // namespace

bool Line2::IntersectLine(const Line2& first, const Line2& second, float& t0, float& t1) {
    switch (Intersect(first, second, t0, t1)) {
    case kPoint:
        return true;
    case kSameLine:
        t0 = -std::numeric_limits<float>::max();
        t1 = std::numeric_limits<float>::max();
        return true;
    default:
        return false;
    }
}

bool Line2::IntersectSegment(const Line2& segment, const Line2& line, float& t0, float& t1) {
    // The line goes in first, so t0 runs along it and t1 along the segment; only t1 is bounded.
    switch (Intersect(line, segment, t0, t1)) {
    case kPoint:
        return t1 >= 0.0f && t1 <= 1.0f;
    case kSameLine: {
        // Segment (0,0)+(4,0) with line (2,0)+(4,0) gives b = 0.5 and f = 1.5; opposed directions
        // swap the ends, keeping t0 below t1.
        Vector2 d = line.origin - segment.origin;
        float e = 1.0f / segment.direction.LengthSquared();
        float b = e * segment.direction.Dot(d);
        float along = line.direction.Dot(segment.direction);
        float f = b + e * along;
        t0 = along > 0.0f ? b : f;
        t1 = along > 0.0f ? f : b;
        return true;
    }
    default:
        return false;
    }
}
