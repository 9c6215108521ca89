/*
 * Answers the bikes' questions about the track from two sources: length, track space and respawn
 * areas come from the TrackPath given at construction, while rays, friction and particles go to
 * the shared Track instance. The path is not owned, so it must stay alive for as long as these
 * calls are made.
 */
#include "ingame/LevelBikeTrack.h"

#include "elements/ParticleElement.h"
#include "kit/phys/Shape.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/ParticleEmitter.h"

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

bool LevelBikeTrack::CastRay(const Vector3& from, const Vector3& to, Vector3* hit) {
    const Track::RayResult result = Track::Instance()->CastRay(from, to);
    if (result.hit && hit) {
        *hit = result.point;
    }
    return result.hit;
}

bool LevelBikeTrack::CastRayHit(const Vector3& from, const Vector3& to, RayHit* hit) {
    Track* track = Track::Instance();
    const Track::RayResult result = track->CastRay(from, to);
    // A caller that passes no RayHit still learns whether the ray hit; on a miss the RayHit is
    // left untouched.
    if (!result.hit || !hit) {
        return result.hit;
    }
    hit->point = result.point;
    hit->normal = result.normal;
    hit->fraction = result.fraction;
    hit->body = track->GetStaticBody() ? track->GetStaticBody()->GetBody() : nullptr;
    hit->shapeKey = result.shapeKey;
    return true;
}

float LevelBikeTrack::GetMaterialFriction(int shapeKey) const {
    // A negative key gives a friction of 1 without asking the track. Other keys are first reduced
    // to their sub-part, which is what the track looks up.
    return shapeKey < 0 ? 1.0f : Track::Instance()->GetMaterialFriction(kit::phys::SubPartOf(shapeKey));
}

ParticleEmitter* LevelBikeTrack::GetParticleSystem(int effect, int /*player*/) {
    // A dynamic_cast of null gives null, so a missing element and one of another class both end in
    // a null result.
    auto* element = dynamic_cast<ParticleElement*>(Track::Instance()->GetElement(effect));
    return element ? dynamic_cast<ParticleEmitter*>(element->GetSystem()) : nullptr;
}
