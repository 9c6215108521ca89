#pragma once
// What the thrown weapons' elements share: the nine particle sources of their bursts
// ("Explosion Particles 1-3"), fires ("Road fire Particles 1-3") and petrol-bomb
// trails ("Projectile Particles 1-3"), which the in-game state hands over at level
// start and clears at its exit (a missing source emits nothing); the world's render
// list they live in; and the sounds they play (a test may install its own output).
#include "core/Vector.h"
#include "render/ParticleEmitter.h"

class Character;
class RenderObject;

namespace throw_effects {

enum Source { kExplosionParticles, kRoadFireParticles, kTrailParticles, kSources };
inline constexpr int kSourceSystems = 3;

// `index` 0..2 is the name's number 1..3; others are ignored (null for Get).
void SetParticles(Source source, int index, ParticleEmitter* emitter);
ParticleEmitter* GetParticles(Source source, int index);
void ClearParticles();

// The particle count an accumulator gives this frame: it gains dt x the source's
// rate, then gives one particle per unit taken off while it holds at least 1 (or, with
// `aboveOne`, more than 1). At most kMaxParticlesPerFrame; a rate gone wild (a bad
// settings file) then starts the accumulator afresh.
inline constexpr int kMaxParticlesPerFrame = 1024;
int TakeParticles(float& accumulator, float dt, const ParticleEmitter& source, bool aboveOne);
// Source `index`'s share of the frame (TakeParticles) into it, each particle made by
// `make` (a function filling an EmittedParticle); a refused particle ends the burst.
template <class Make>
void EmitShare(Source source, int index, float& accumulator, float dt, bool aboveOne, Make make);

// Into the current world's opaque list (false without a world).
bool JoinRenderList(RenderObject* object);
// Out of the current world's lists, when it is in one.
void LeaveRenderList(RenderObject* object);

// Sound events at a point (PlaySoundEventAt unless a test installs its own output).
using SoundOutput = void (*)(const char* name, const Vector3& at, float volume);
void SetSoundOutput(SoundOutput output);
void PlaySound(const char* name, const Vector3& at, float volume);

// The distance from the first rider (rider 0) to the point; far away without one.
float FirstRiderDistance(const Vector3& point);
// The distance from the rider whose screen the thrower's flash lights (the thrower
// itself) to the point; far away without one.
float FlashedRiderDistance(const Character* thrower, const Vector3& point);
// The burst's white flash on the thrower's screen (slots 0 and 1) for 0.4 s at the
// point, `strength` its alpha before the 0.9 of every flash.
void FlashThrower(const Character* thrower, float strength, const Vector3& at);

// A grenade's or a petrol bomb's burst, counted for the race harness.
void CountBurst();
int GetBurstCount();

template <class Make>
void EmitShare(Source source, int index, float& accumulator, float dt, bool aboveOne, Make make) {
    ParticleEmitter* emitter = GetParticles(source, index);
    if (!emitter)
        return;
    const int count = TakeParticles(accumulator, dt, *emitter, aboveOne);
    for (int i = 0; i < count; ++i) {
        EmittedParticle particle;
        make(particle);
        if (!emitter->Emit(particle))
            break;
    }
}

} // namespace throw_effects
