#pragma once
// What the rendering layer needs of the track: its length and the mapping between
// world space and track space (distance along the lap as a fraction 0..1, which may
// dip below 0 near the start line, and a lateral offset from the left edge). The
// track's path implements it and installs itself; render/ never includes physics.
#include "core/Vector.h"

class TrackView {
public:
    virtual ~TrackView() = default;
    virtual float GetLength() const = 0;
    // The lap fraction of the track point nearest to `point`.
    virtual float WorldToTrackSpace(const Vector3& point) const = 0;
    // The world point at lap fraction `distance` and `lateral`, and the track's
    // direction there.
    virtual void TrackSpaceToWorld(float distance, float lateral, Vector3& point,
                                   Vector3& direction) const = 0;
};
