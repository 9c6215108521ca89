// The rider's hit particles: bursts at a point (a punch, a weapon hit, the head, the
// shotgun's muzzle) and the continuous emitters (scraping along the bike, crash
// sparks), all into the seven systems the in-game state shares out at level start.
// A burst is the system's emission value in particles, whatever the frame time; a
// continuous emitter keeps its fraction of a particle in the rider's accumulator.
// Neither may hang a frame: a burst is at most kMaxBurst particles, and both stop at
// the first particle the system refuses.
#include "riders/Character.h"

#include "core/Debug.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "render/ParticleEmitter.h"
#include "riders/BikerManager.h"
#include "riders/CharacterPuppet.h"

#include <cmath>

namespace {

constexpr float kBurstBikeVelocity = 0.98f;
constexpr float kTrailVelocity = 0.6f;

ParticleEmitter* hitParticles[Character::kHitParticleSystems] = {};
bool burstWarned[Character::kHitParticleSystems] = {};

bool IsSystem(int system) { return system >= 0 && system < Character::kHitParticleSystems; }

// Particles of the count the system asks for, capped (one warning per system).
int BurstSize(int system, float count) {
    if (!(count > 0.0f)) {
        return 0;
    }
    if (count > static_cast<float>(Character::kMaxBurst)) {
        if (!burstWarned[system]) {
            DebugWarning(
                "Character::EmitParticles - Hit Particles %d asks for %g particles, %d are emitted\n",
                system + 1, count, Character::kMaxBurst);
            burstWarned[system] = true;
        }
        return Character::kMaxBurst;
    }
    return static_cast<int>(std::ceil(count));
}

// One particle at the point with the velocity added; false when the system refused it.
bool EmitOne(ParticleEmitter* system, const Vector3& point, const Vector3& velocity) {
    EmittedParticle particle;
    particle.position = point;
    particle.velocity = velocity;
    return system->Emit(particle);
}

// The whole particles of the accumulator after adding the system's rate over dt.
void EmitAccumulated(int system, float& accumulator, float dt, const Vector3& point,
                     const Vector3& velocity) {
    ParticleEmitter* emitter = hitParticles[system];
    accumulator += emitter->GetEmissionRate() * dt;
    if (!std::isfinite(accumulator)) {
        accumulator = 0.0f;
        return;
    }
    int emitted = 0;
    while (accumulator >= 1.0f) {
        if (emitted == Character::kMaxBurst || !EmitOne(emitter, point, velocity)) {
            accumulator = std::fmod(accumulator, 1.0f);
            return;
        }
        accumulator -= 1.0f;
        ++emitted;
    }
}

} // namespace

void Character::SetHitParticles(int system, ParticleEmitter* emitter) {
    if (IsSystem(system)) {
        hitParticles[system] = emitter;
        burstWarned[system] = false;
    }
}

ParticleEmitter* Character::GetHitParticles(int system) {
    return IsSystem(system) ? hitParticles[system] : nullptr;
}

void Character::ClearHitParticles() {
    for (int system = 0; system < kHitParticleSystems; ++system) {
        SetHitParticles(system, nullptr);
    }
}

void Character::EmitParticles(int system, const Vector3& point) {
    ParticleEmitter* emitter = GetHitParticles(system);
    if (!emitter) {
        return;
    }
    const Vector3 velocity = (bike ? bike->GetLinearVelocity() : Vector3()) * kBurstBikeVelocity;
    const int count = BurstSize(system, emitter->GetEmissionRate());
    for (int i = 0; i < count && EmitOne(emitter, point, velocity); ++i) {
    }
}

void Character::EmitParticlesAlongBike(int system, float dt) {
    if (!GetHitParticles(system) || !bike) {
        return;
    }
    EmitAccumulated(system, particleAccumulators[system], dt, bike->position,
                    bike->GetLinearVelocity() * kTrailVelocity);
}

void Character::EmitCrashSparks(float dt, const Vector3& point, const Vector3& velocity) {
    if (!GetHitParticles(kCrashSparks1) || !bike) {
        return;
    }
    const BikerManager* manager = BikerManager::Instance();
    const float ahead = manager->GetWrappedProgressToPlayers(bike) * manager->trackLength;
    if (ahead > GameSettings::Instance()->bikeParticlesDisplayDistance) {
        return;
    }
    for (int system : {kCrashSparks1, kCrashSparks2}) {
        if (GetHitParticles(system)) {
            EmitAccumulated(system, particleAccumulators[system], dt, point, velocity * kTrailVelocity);
        }
    }
}

void Character::EmitHeadHitParticles() {
    // A puppet without its model has no bones: the rider's own position then.
    const bool head = puppet && puppet->GetBoneCount() > CharacterPuppet::kHeadBone;
    EmitParticles(kWeaponHitParticles,
                  head ? puppet->GetBoneMatrix(CharacterPuppet::kHeadBone).pos : position);
}
