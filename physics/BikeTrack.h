#pragma once
// What bikes and their controllers ask of the current track: its length, track-space
// positions, the valid respawn distances, the shadow colour and the ray test against
// the track's own body (no bike, car or crash piece counts as ground). The level
// installs the track's answer with BikeTrack::Install; without one the bike has no
// track path (no lap counting, no respawn).
#include "core/Vector.h"

#include <cstdint>

namespace kit::phys {
class Body;
}
class ParticleEmitter;

class BikeTrack {
public:
    virtual ~BikeTrack() = default;

    // The installed track, or null.
    static BikeTrack* Get();
    static void Install(BikeTrack* track);
    // How many installs there were: what a reader worked out from the installed track
    // holds while the count stays the same (a new track may sit where the last one did).
    static unsigned GetInstallCount();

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
    // The "friction" of the track material of a shape key of the track body (1 for a
    // key outside the material table).
    virtual float GetMaterialFriction(int /*shapeKey*/) const { return 1.0f; }
    // The track's particle system of an effect number (a track material's
    // "particleEffect" or "skidParticleEffect") for a player; null while the track has
    // none.
    virtual ParticleEmitter* GetParticleSystem(int /*effect*/, int /*player*/) { return nullptr; }
    // The same ray with the hit's normal, the fraction of the segment, the track body
    // and the shape key of the part hit (by default: CastRay, normal up, no body).
    struct RayHit {
        Vector3 point;
        Vector3 normal{0.0f, 1.0f, 0.0f};
        float fraction = 0.0f;
        kit::phys::Body* body = nullptr;
        int shapeKey = 0;
    };
    virtual bool CastRayHit(const Vector3& from, const Vector3& to, RayHit* hit) {
        if (!CastRay(from, to, &hit->point))
            return false;
        const Vector3 along = to - from;
        const float length2 = along.LengthSquared();
        hit->fraction = length2 > 0.0f ? (hit->point - from).Dot(along) / length2 : 0.0f;
        return true;
    }
};
