/*
 * Answers the bikes' track queries by forwarding each one to the path, the shadow or the track
 * body, with a fixed fallback where the path or track pointer is null.
 */
#include "physics/LevelBikeTrack.h"

#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/TrackShadow.h"

float LevelBikeTrack::GetLength() const { return path ? path->GetLength() : 0.0f; }

float LevelBikeTrack::FindDistance(const Vector3& point, int user) {
    return path ? path->FindDistance(point, user, true) : 0.0f;
}

Vector3 LevelBikeTrack::TrackSpaceToWorld(float distance, float lateral, Vector3* direction) const {
    if (!path) {
        // Even without a path the caller gets a unit direction to work with.
        if (direction)
            *direction = Vector3(1.0f, 0.0f, 0.0f);
        return Vector3();
    }
    return path->TrackSpaceToWorld(distance, lateral, direction);
}

float LevelBikeTrack::SkipInvalidRespawnArea(float distance) const {
    return path ? path->SkipInvalidRespawnArea(distance) : distance;
}

uint32_t LevelBikeTrack::GetShadowColor(float distance, float lateral) const {
    return TrackShadow::Instance()->GetColor(distance, lateral);
}

bool LevelBikeTrack::CastRay(const Vector3& from, const Vector3& to, Vector3* hit) {
    if (!track)
        return false;
    const Track::RayResult result = track->CastRay(from, to);
    // A miss leaves hit untouched, so callers must test the return value before reading it.
    if (result.hit && hit)
        *hit = result.point;
    return result.hit;
}
