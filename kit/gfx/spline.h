#pragma once
// kit::gfx splines: a curve through control points, open or closed, evaluated as a
// uniform Catmull-Rom curve. A closed spline wraps around (N segments); an open one
// repeats its end points (N - 1 segments). The parameter t runs evenly over the
// segments from 0 to 1. Splines need no device: tools and the track use them freely.
//
// The spline chunk (12), version 1: uint32 point count, uint32 type (1 open,
// 2 closed), then count x three float32.
#include "kit/gfx/math.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kit::gfx {

enum SplineType { kSplineOpen = 1, kSplineClosed = 2 };
// Path types the game passes when it evaluates; the curve is the same for both.
enum SplinePathType { kSplinePathSmooth = 10, kSplinePathNice = 11 };

class Spline {
public:
    int type = kSplineOpen;
    std::vector<V3> points;
};

constexpr uint32_t kChunkSpline = 12;
constexpr uint32_t kSplineChunkVersion = 1;

// Null (and a log line) for no points or an unknown type.
Spline* SplineCreate(int count, int type, const V3* points);
bool SplineDestroy(Spline* spline);
int SplineGetNumControlPoints(const Spline* spline);
// False when the index is outside the control points.
bool SplineGetControlPoint(const Spline* spline, int index, V3& point);
bool SplineSetControlPoint(Spline* spline, int index, V3 point);
// The point at t (clamped to [0, 1]); the tangent (dP/dt) when asked.
V3 SplineFindPosition(const Spline* spline, int pathType, float t, V3* tangent = nullptr);

// The whole chunk, header included.
bool SplineWrite(const Spline* spline, std::vector<uint8_t>& out);
// From a chunk body; null and a log line when sizes or values are wrong.
Spline* SplineRead(std::span<const uint8_t> body, uint32_t version);

} // namespace kit::gfx
