#pragma once
// A place on the lap in track space: lateral runs from 0 on the left road edge to 1
// on the right edge (not clamped: beyond the edges lies below 0 or above 1), distance
// is the fraction of a lap from 0 at the start line up to 1. A rider's total track
// position adds its lap count to the distance.
struct TrackSpacePosition {
    float lateral = 0.0f;
    float distance = 0.0f;
};
