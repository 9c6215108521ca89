#pragma once
// The level's answer to what bikes ask of the track: the track path's length and
// track space, and rays against the track's own body. The in-game state installs it
// while a level with a track path is loaded.
#include "physics/BikeTrack.h"

class TrackPath;

class LevelBikeTrack : public BikeTrack {
public:
    explicit LevelBikeTrack(TrackPath* levelPath) : path(levelPath) {}

    float GetLength() const override;
    float FindDistance(const Vector3& point, int user) override;
    Vector3 TrackSpaceToWorld(float distance, float lateral, Vector3* direction) const override;
    float SkipInvalidRespawnArea(float distance) const override;
    bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) override;
    // The hit's normal, the track's body and the shape key of the triangle hit.
    bool CastRayHit(const Vector3& from, const Vector3& to, RayHit* hit) override;
    // The friction of the shape key's track material.
    float GetMaterialFriction(int shapeKey) const override;
    // The fast particle system of the track element of the effect number (the ground
    // particles of the level, "Skid Particles" as element 20); null for an element
    // without one.
    ParticleEmitter* GetParticleSystem(int effect, int player) override;

private:
    TrackPath* path; // not owned
};
