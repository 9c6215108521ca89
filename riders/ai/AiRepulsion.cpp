#include "riders/ai/AiRepulsion.h"

#include "core/GameModes.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/RigidBody.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <cmath>

AiRepulsion::AiRepulsion(Character* rider) : rider(rider) {}

void AiRepulsion::Serialize(Serializer& s, const char* name) {
    s.BeginSection("AiRepulsion", name);
    s.EndSection();
}

namespace {

// How far the push reaches at a squeezed distance d, before the side factor.
float ZoneStrength(const AiRepulsion::Entry& e, float d, float sideFactor) {
    if (d > e.farEnd)
        return e.farForce;
    if (d > e.farStart)
        return e.farForce * (d - e.farStart) / (e.farEnd - e.farStart);
    if (d > e.nearEnd)
        return 0.0f;
    if (d > e.nearDistance)
        return e.nearForce * (e.nearEnd - d) / (e.nearEnd - e.nearDistance) * sideFactor;
    return e.nearForce * sideFactor;
}

} // namespace

Vector3 AiRepulsion::Force(const Entry& e, const Vector3& offset, float relativeSpeed,
                           const Vector3& ownVelocity, const Quaternion& ownRotation) {
    // 1. The other bike in the own frame, squeezed along the forward axis.
    Vector3 local = ownRotation.Inverse().Rotate(offset);
    const float x0 = local.x;
    local.x /= std::max(kMinSqueeze, kSqueezePerSpeed * relativeSpeed);
    // 2. Out of reach.
    const float d = local.Length();
    if (!(d <= e.cutOff))
        return {};
    // 3. The side factor: riders behind push less, from 2 m behind not at all.
    if (x0 > kSideNoneAhead)
        return {};
    float side = x0 <= kSideFullBehind ? 1.0f : (kSideNoneAhead - x0) * kSideSlope;
    // 4. A slow bike is pushed less.
    const float speed = ownVelocity.Length();
    if (speed < kSlowSpeed)
        side *= kSlowFactor * speed;
    // 5. Sideways to the own motion, seen from above, towards the own side.
    const float horizontal = std::sqrt(ownVelocity.x * ownVelocity.x + ownVelocity.z * ownVelocity.z);
    if (!(horizontal > 0.0f))
        return {};
    Vector3 normal(ownVelocity.z / horizontal, 0.0f, -ownVelocity.x / horizontal);
    if (!(offset.Dot(normal) > 0.0f))
        normal = -normal;
    // 6. The zone's strength.
    return normal * ZoneStrength(e, d, side);
}

Vector3 AiRepulsion::Compute() const {
    Vector3 sum;
    const Bike* own = rider ? rider->GetBike() : nullptr;
    if (!own)
        return sum;
    const BikerManager* manager = BikerManager::Instance();
    const bool gangWar = GameParameters::Instance()->raceType == kRaceTypeGangWar;
    const Vector3 ownVelocity = own->GetLinearVelocity();
    const std::vector<Bike*>& bikes = manager->GetBikes();
    for (size_t i = 0; i < bikes.size() && i < size_t(kEntries); ++i) {
        const Bike* other = bikes[i];
        const Character* otherRider = other ? manager->GetCharacterByBike(other) : nullptr;
        if (other == own || !otherRider || otherRider->IsInactive())
            continue;
        if (gangWar && otherRider->team == rider->team)
            continue;
        const Vector3 offset = own->position - other->position;
        const float relativeSpeed = (other->GetLinearVelocity() - ownVelocity).Length();
        sum += Force(entries[i], offset, relativeSpeed, ownVelocity, own->rotation);
    }
    return sum;
}
