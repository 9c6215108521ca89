#pragma once
// The bikes' view of a loaded level: the level's track path for track space, the
// track shadow for the shade, and the track's ray test (the track body alone). The
// level installs one (BikeTrack::Install) once its track and path exist.
#include "physics/BikeTrack.h"

class Track;
class TrackPath;

class LevelBikeTrack : public BikeTrack {
public:
    LevelBikeTrack(Track* track, TrackPath* path) : track(track), path(path) {}

    float GetLength() const override;
    float FindDistance(const Vector3& point, int user) override;
    Vector3 TrackSpaceToWorld(float distance, float lateral, Vector3* direction) const override;
    float SkipInvalidRespawnArea(float distance) const override;
    uint32_t GetShadowColor(float distance, float lateral) const override;
    bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) override;

private:
    Track* track;
    TrackPath* path;
};
