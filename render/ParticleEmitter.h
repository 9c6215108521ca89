#pragma once
// What game objects see of a particle system when they emit into it: its emission
// rate and one particle at a time with its position, velocity, a factor on its total
// life and its trail points. The position and velocity given are added to what the
// system's own value sources draw for the particle (a spread around the point). The fast particle systems
// implement it; RecordingEmitter keeps what was emitted (for tools and tests that have no particle system).
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <vector>

class RenderObject;

struct EmittedParticle {
    Vector3 position;
    Vector3 velocity;
    float lifeFactor = 1.0f;      // the total life is multiplied by it; the remaining life stays
    float sizeFactor = 1.0f;      // the drawn size is multiplied by it
    float sizeSpeedFactor = 1.0f; // and its change per second by this
    bool hasTrail = false;
    Vector3 trail[3];
};

class ParticleEmitter {
public:
    virtual ~ParticleEmitter() = default;
    // Particles per second.
    virtual float GetEmissionRate() const = 0;
    // False when the system refused the particle (its pool is full, or it drew no
    // life): a burst can stop there.
    virtual bool Emit(const EmittedParticle& particle) = 0;
    // The object whose position is added to the particles when they are drawn (null:
    // none), and the turn of the particles of a system that keeps them in the
    // object's axes. Systems without either ignore them.
    virtual void SetFollowedObject(RenderObject* /*object*/) {}
    virtual RenderObject* GetFollowedObject() const { return nullptr; }
    virtual void SetEmitterRotation(const Quaternion& /*rotation*/) {}
};

// Keeps every emitted particle, up to an optional capacity (negative: none); its rate
// is set by the owner.
class RecordingEmitter : public ParticleEmitter {
public:
    explicit RecordingEmitter(float emissionRate = 0.0f, int maxParticles = -1)
        : rate(emissionRate), capacity(maxParticles) {}
    float GetEmissionRate() const override { return rate; }
    bool Emit(const EmittedParticle& particle) override {
        if (capacity >= 0 && int(particles.size()) >= capacity) {
            ++refused;
            return false;
        }
        particles.push_back(particle);
        return true;
    }
    void SetFollowedObject(RenderObject* object) override { followed = object; }
    RenderObject* GetFollowedObject() const override { return followed; }

    float rate;
    int capacity;
    int refused = 0;
    RenderObject* followed = nullptr;
    std::vector<EmittedParticle> particles;
};
