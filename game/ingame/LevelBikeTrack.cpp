/*
 * Answers questions about the level's track: lengths, distances and positions come from the track
 * path, ray casts from the Track singleton. `path` must be set before any method but CastRay is
 * called.
 */
#include "game/ingame/LevelBikeTrack.h"

#include "physics/Track.h"
#include "physics/TrackPath.h"

float LevelBikeTrack::GetLength() const { return path->GetLength(); }

float LevelBikeTrack::FindDistance(const Vector3& point, int user) {
    return path->FindDistance(point, user, true);
}

Vector3 LevelBikeTrack::TrackSpaceToWorld(float distance, float lateral, Vector3* direction) const {
    return path->TrackSpaceToWorld(distance, lateral, direction);
}

float LevelBikeTrack::SkipInvalidRespawnArea(float distance) const {
    return path->SkipInvalidRespawnArea(distance);
}

// `hit` may be null when only a yes or no is wanted. On a miss it is left untouched, so look at
// the result before reading it.
bool LevelBikeTrack::CastRay(const Vector3& from, const Vector3& to, Vector3* hit) {
    const Track::RayResult result = Track::Instance()->CastRay(from, to);
    if (result.hit && hit) {
        *hit = result.point;
    }
    return result.hit;
}
