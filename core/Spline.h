#pragma once
// Curves through a level. Spline holds a graphics-kit spline read from a spline file
// (".spl", chunk 12) or built from points, evaluated for t from 0 to 1; the track
// path reads its road edges from these, traffic routes and the spline camera use
// them too. Polyline is a plain point list with linear interpolation and smoothed
// directions; the track path turns its sampled edges into closed polylines.
//
// Both wrap t into [0, 1]: a negative t loses its integer part and gains 1, a t above
// 1 loses its integer part; 0 and 1 stay.
#include "core/Vector.h"

#include <functional>
#include <vector>

namespace kit::gfx {
class Spline;
}

// The parameter wrap shared by splines and polylines.
float WrapCurveParameter(float t);

class Spline {
public:
    Spline() = default;
    ~Spline();
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;

    // Reads the spline chunk of the named file (aliases and archives apply).
    bool Load(const char* fileName);
    // Replaces the curve by one through the points (closed or open).
    bool Create(const std::vector<Vector3>& points, bool closed);
    void Destroy();

    Vector3 GetPoint(float t) const;
    float GetLength() const { return length; }
    int GetControlPointCount() const { return count; }
    // The index is clamped to the control points.
    Vector3 GetControlPoint(int index) const;
    // An index outside the control points is ignored with a warning.
    void SetControlPoint(int index, const Vector3& point);
    bool IsClosed() const { return closed; }
    void SetClosed(bool on) { closed = on; }
    bool IsEmpty() const { return spline == nullptr; }

    // A ray test from `from` to `to`: true on a hit, with the hit's fraction.
    using RayTest = std::function<bool(const Vector3& from, const Vector3& to, float& fraction)>;
    // Moves each control point onto the ground found 2 m above or below it.
    void ProjectOntoGround(const RayTest& rayTest);
    // A new spline (the caller owns it) with points `spacing` apart along this one.
    Spline* Resample(float spacing, bool wrap) const;

private:
    kit::gfx::Spline* spline = nullptr;
    float length = 0;
    int count = 0;
    bool closed = false;
};

class Polyline {
public:
    Polyline() = default;

    bool ComputeLength(const std::vector<Vector3>& points, bool closed);
    float GetLength() const { return length; }
    bool IsClosed() const { return closed; }
    const std::vector<Vector3>& GetPoints() const { return points; }

    Vector3 GetPoint(float t) const;
    // The point and its smoothed unit direction: between the unit directions at the
    // segment's two ends (each along the sum of the segments either side of its point).
    Vector3 GetPointAndDirection(float t, Vector3& direction) const;

private:
    struct SegmentDirections {
        Vector3 start, end;
    };
    // Neighbour index `offset` steps from i (wrapped when closed, clamped when open).
    int Index(int i, int offset) const;
    // The unit directions at both ends of each segment, worked out once per line.
    void ComputeSegmentDirections();

    float length = 0;
    bool closed = false;
    std::vector<Vector3> points;
    std::vector<SegmentDirections> segmentDirections; // one per point
};
