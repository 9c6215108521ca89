#pragma once
// What bikes and their controllers ask of the current track: its length, track-space
// positions, the valid respawn distances, the shadow colour and the ray test against
// the track's own body (no bike, car or crash piece counts as ground). The level
// installs the track's answer with BikeTrack::Install; without one the bike has no
// track path (no lap counting, no respawn).
#include "core/Vector.h"

#include <cstdint>

class BikeTrack {
public:
    virtual ~BikeTrack() = default;

    // The installed track, or null.
    static BikeTrack* Get();
    static void Install(BikeTrack* track);

    virtual float GetLength() const = 0;
    // The lap fraction of a world point (per-user cache keyed by the bike's slot).
    virtual float FindDistance(const Vector3& point, int user) = 0;
    // The world point at a lap fraction and lateral; the normalised track direction
    // there to `direction` when given.
    virtual Vector3 TrackSpaceToWorld(float distance, float lateral, Vector3* direction) const = 0;
    // The first valid respawn distance at or after the fraction.
    virtual float SkipInvalidRespawnArea(float distance) const { return distance; }
    virtual uint32_t GetShadowColor(float /*distance*/, float /*lateral*/) const { return 0xFFFFFFFFu; }
    // The first hit of the track body on the segment, to `hit`.
    virtual bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) = 0;
};
