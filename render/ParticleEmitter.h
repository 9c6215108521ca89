#pragma once
// What game objects see of a particle system when they emit into it: its emission
// rate and one particle at a time with its position, velocity, a factor on its total
// life and its trail points. The particle systems implement it; RecordingEmitter keeps
// what was emitted (for tools and tests that have no particle system).
#include "core/Vector.h"

#include <vector>

struct EmittedParticle {
    Vector3 position;
    Vector3 velocity;
    float lifeFactor = 1.0f; // the total life is multiplied by it; the remaining life stays
    bool hasTrail = false;
    Vector3 trail[3];
};

class ParticleEmitter {
public:
    virtual ~ParticleEmitter() = default;
    // Particles per second.
    virtual float GetEmissionRate() const = 0;
    virtual void Emit(const EmittedParticle& particle) = 0;
};

// Keeps every emitted particle; its rate is set by the owner.
class RecordingEmitter : public ParticleEmitter {
public:
    explicit RecordingEmitter(float emissionRate = 0.0f) : rate(emissionRate) {}
    float GetEmissionRate() const override { return rate; }
    void Emit(const EmittedParticle& particle) override { particles.push_back(particle); }

    float rate;
    std::vector<EmittedParticle> particles;
};
