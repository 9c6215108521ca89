/*
 * Throws a petrol bomb and turns its first contact into a fire. The constructor launches the body
 * before it throws it, since placing a body stops it. A contact message just raises a flag; the
 * next Update bursts the bomb, and FinishUpdate then removes and deletes it.
 */
#include "elements/PetrolBomb.h"

#include "elements/RoadFireExplosion.h"
#include "elements/ThrowEffects.h"
#include "game/GameSettings.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "riders/Character.h"
#include "riders/Weapon.h"

#include <algorithm>

namespace {

// The flash is full from this distance to the first rider on.
constexpr float kFlashDistance = 30.0f;
// The trail leaves from the bottle's neck, with this share of the bottle's speed.
const Vector3 kNeck(0.0f, 0.25f, 0.0f);
constexpr float kTrailVelocityShare = 0.6f;

} // namespace

PetrolBomb::PetrolBomb(Character* newThrower, const Vector3& at, const Quaternion& turn,
                       const Vector3& spin) {
    const GameSettings* settings = GameSettings::Instance();
    Launch(kPetrolBombType, at, turn, newThrower);
    Throw(settings->petrolBombVelocity, settings->targettedPetrolBomb, kFlightSound, spin);
}

int PetrolBomb::GetType() const { return WEAPON_MOLOTOV; }

Vector3 PetrolBomb::FirePlace(const Vector3& at) {
    const Track::RayResult ray = Track::Instance()->CastRay(at, at - Vector3(0.0f, kRayLength, 0.0f));
    // The fraction is the share of the 50 m ray, so a hit counts when it is less than 45 m down.
    if (ray.hit && ray.fraction < kRayReach)
        return ray.point + Vector3(0.0f, kFireHeight, 0.0f);
    return at;
}

void PetrolBomb::Burst() {
    auto* fire = new RoadFireExplosion(FirePlace(position), rotation, thrower ? thrower->GetId() : -1);
    // At 15 m the flash has strength 0.5; from 30 m on it stays at 1.
    const float d = throw_effects::FlashedRiderDistance(thrower, position);
    // Unlike the grenade's, this flash grows with the distance to the first rider.
    throw_effects::FlashThrower(thrower, std::min(d / kFlashDistance, 1.0f), position);
    // A fire that the render list did not take has to be removed here, as the bomb keeps no
    // pointer to it.
    if (!throw_effects::JoinRenderList(fire))
        RoadFireExplosion::Remove(fire);
    throw_effects::PlaySound(kBurstSound, position, 1.0f);
    throw_effects::CountBurst();
}

void PetrolBomb::Update(float dt) {
    if (explode) {
        Burst();
        done = true;
        explode = false;
    }
    lifeTime -= dt;
    if (lifeTime <= 0.0f)
        done = true;
    // True means that this object has been deleted, so nothing below may run.
    if (FinishUpdate(dt))
        return;
    for (int index = 0; index < kEmitters; ++index)
        EmitTrail(index, dt);
}

void PetrolBomb::EmitTrail(int index, float dt) {
    const Vector3 neck = position + rotation.Rotate(kNeck);
    const Vector3 velocity = (body ? body->GetLinearVelocity() : Vector3()) * kTrailVelocityShare;
    throw_effects::EmitShare(throw_effects::kTrailParticles, index, emission[index], dt, true,
                             [&](EmittedParticle& particle) {
                                 particle.position = neck;
                                 particle.velocity = velocity;
                             });
}

intptr_t PetrolBomb::OnMessage(int messageId, void* data) {
    // The message may delete this bomb, so no member is touched after the call.
    HandleThrownMessage(messageId, data);
    return 0;
}
