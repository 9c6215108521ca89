/*
 * Holds what thrown weapons' effects share: a table of particle sources, a replaceable sound
 * output and a burst counter. Around these stand helpers that turn emission rates into whole
 * particles, add objects to the world's render lists or take them out, and measure or flash
 * riders. The state is global to the program.
 */
#include "elements/ThrowEffects.h"

#include "core/Color.h"
#include "core/RenderObject.h"
#include "core/RwAudio.h"
#include "render/ParticleEmitter.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <cmath>

namespace throw_effects {

namespace {

ParticleEmitter* sources[kSources][kSourceSystems] = {};
SoundOutput soundOutput = nullptr;
int bursts = 0;

bool Holds(const std::vector<RenderObject*>& list, const RenderObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

} // namespace

void SetParticles(Source source, int index, ParticleEmitter* emitter) {
    if (source >= 0 && source < kSources && index >= 0 && index < kSourceSystems)
        sources[source][index] = emitter;
}

ParticleEmitter* GetParticles(Source source, int index) {
    if (source < 0 || source >= kSources || index < 0 || index >= kSourceSystems)
        return nullptr;
    return sources[source][index];
}

void ClearParticles() {
    // Forgets the emitters without deleting them, so the table does not own what SetParticles
    // stored.
    for (auto& row : sources)
        std::fill(std::begin(row), std::end(row), nullptr);
}

int TakeParticles(float& accumulator, float dt, const ParticleEmitter& source, bool aboveOne) {
    accumulator += dt * source.GetEmissionRate();
    int count = 0;
    // From 0.25, half a second at rate 5 makes 2.75: two particles now, with 0.75 kept for the
    // next frame. At exactly 1.0 a particle is due unless aboveOne is set.
    while ((aboveOne ? accumulator > 1.0f : accumulator >= 1.0f) && count < kMaxParticlesPerFrame) {
        accumulator -= 1.0f;
        ++count;
    }
    // A full frame drops its backlog, so a long stall does not spill into later frames. A sum that
    // is not finite would otherwise never recover.
    if (count == kMaxParticlesPerFrame || !std::isfinite(accumulator))
        accumulator = 0.0f;
    return count;
}

bool JoinRenderList(RenderObject* object) {
    World* world = RwGraphics::Instance()->GetWorld();
    return world && world->AddRenderObject(object, false);
}

void LeaveRenderList(RenderObject* object) {
    World* world = RwGraphics::Instance()->GetWorld();
    // Both lists are searched first, so an object that never joined, or has already left, can be
    // passed here.
    if (world && (Holds(world->GetOpaqueObjects(), object) || Holds(world->GetTransparentObjects(), object)))
        world->RemoveRenderObject(object);
}

void SetSoundOutput(SoundOutput output) { soundOutput = output; }

void PlaySound(const char* name, const Vector3& at, float volume) {
    // A set output replaces the normal playing entirely; setting null brings it back.
    if (soundOutput)
        soundOutput(name, at, volume);
    else
        PlaySoundEventAt(name, at.x, at.y, at.z, volume);
}

float FirstRiderDistance(const Vector3& point) {
    const Character* first = BikerManager::Instance()->GetCharacter(0);
    // With no rider the distance is huge, so a test for nearness fails without a special case.
    return first ? (first->GetPosition() - point).Length() : 1e20f;
}

float FlashedRiderDistance(const Character* thrower, const Vector3& point) {
    return thrower ? (thrower->GetPosition() - point).Length() : 1e20f;
}

void FlashThrower(const Character* thrower, float strength, const Vector3& at) {
    constexpr float kSeconds = 0.4f;
    constexpr float kAlpha = 0.9f;
    // The strength scales the opacity: 0.5 gives an alpha of 0.45. Without a thrower there is no
    // screen to flash.
    if (thrower)
        ScreenFlash::Instance()->Flash(thrower->GetId(), Color::FromRGBA(1.0f, 1.0f, 0.8f, strength * kAlpha),
                                       kSeconds, at.x, at.y, at.z);
}

void CountBurst() { ++bursts; }
int GetBurstCount() { return bursts; }

} // namespace throw_effects
