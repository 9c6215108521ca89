#pragma once
// A 2-D line: origin and direction (not necessarily of unit length). The track path
// intersects its edges with these.
#include "core/Vector.h"

struct Line2 {
    Vector2 origin;
    Vector2 direction;

    // True when the lines meet in one point (t0 = parameter along first, t1 = along
    // second) or are the same line (t0 .. t1 = -FLT_MAX .. FLT_MAX).
    static bool IntersectLine(const Line2& first, const Line2& second, float& t0, float& t1);
    // True when the line crosses the segment (origin .. origin + direction, parameter in
    // [0, 1]): t0 = parameter along the line, t1 = along the segment. Or when the line
    // holds the segment: t0 .. t1 is the overlap as an interval of the segment's parameter.
    static bool IntersectSegment(const Line2& segment, const Line2& line, float& t0, float& t1);
};
