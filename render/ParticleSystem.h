#pragma once
// The configurable particle system: a ParticleSystem emits particles at a rate, sets
// each new one from its value sources (render/Emitters.h), lets its actions change the
// live ones and gives the dead back to the factory that made them. Every part
// describes itself to a Serializer, so effects are made in the editor and kept in the
// settings files; emitter and action kinds are chosen by number and swapped when the
// number read changes.
//
// Guarded against bad settings: an unknown action kind logs an error and changes
// nothing, a "Delete" outside 1 to the action count changes nothing, so the action
// list never holds null; "Actions Count" reads within 0 to 64 and "Max. Particles" at
// least 0, each with a warning. A system without a factory (one made by name only)
// emits nothing: EmitParticle answers null with one warning, the accumulator still
// drains, and Clear and the destructor have nothing to give back.
#include "core/Color.h"
#include "core/RenderObject.h"
#include "render/Billboard.h"
#include "render/Emitters.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class Texture;

class Particle : public RenderObject {
public:
    const char* GetClassName() const override { return "Particle"; }
    void Serialize(Serializer&, const char*) override {}
    void Render() override {}
    void Update(float) override {}

    // Ages and moves the particle by dt; true when it is dead. A frame carried to 16
    // or more shows frame 15 and dies.
    virtual bool Step(float dt);
    virtual void SetLifeTime(float seconds);
    virtual void SetVelocity(const Vector3& value) { velocity = value; }
    virtual void SetAcceleration(const Vector3& value) { acceleration = value; }
    virtual void SetAngle(float radians) { angle = radians; }
    virtual void SetDeltaAngle(float radiansPerSecond) { angleSpeed = radiansPerSecond; }
    virtual void SetSize(float value) { size = value; }
    virtual void SetDeltaSize(float perSecond) { sizeSpeed = perSecond; }
    virtual void SetFrame(float value) { frame = value; }
    virtual void SetAnimSpeed(float framesPerSecond) { frameSpeed = framesPerSecond; }
    virtual void SetStartColor(const Color& value) { startColour = value; }
    virtual void SetEndColor(const Color& value) { endColour = value; }
    virtual void SetAlpha(float alpha) { colour.SetAlpha(alpha); }
    virtual float GetAlpha() const { return colour.a; }
    virtual float GetLifeTime() const { return life; }
    virtual float GetRemainingLife() const { return remaining; }
    virtual Vector3 GetVelocity() const { return velocity; }

    static constexpr float kLastFrame = 15.0f;

    float life = 0.0f, remaining = 0.0f, inverseLife = 0.0f, t = 0.0f;
    Vector3 velocity, acceleration;
    float angle = 0.0f, angleSpeed = 0.0f;
    float size = 0.0f, sizeSpeed = 0.0f;
    float frame = 0.0f, frameSpeed = 0.0f;
    Color colour, startColour, endColour;
};

// A particle drawn as an animated billboard of its factory's sheet.
class BillboardParticle : public Particle {
public:
    const char* GetClassName() const override { return "BillboardParticle"; }
    void Render() override { billboard.Render(); }
    // Position, size, angle, colour and the whole frame into the billboard.
    void Update(float dt) override;
    AnimatedBillboard billboard;
};

class ParticleFactory : public Object {
public:
    virtual std::unique_ptr<Particle> CreateParticle() = 0;
    virtual void DestroyParticle(std::unique_ptr<Particle> particle) { particle.reset(); }
};

class BillboardParticleFactory : public ParticleFactory {
public:
    const char* GetClassName() const override { return "BillboardParticleFactory"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // The blends are the renderer's numbers 1 to 11.
    void Init(Texture* texture, int sourceBlend, int destinationBlend, int rows, int columns);
    std::unique_ptr<Particle> CreateParticle() override;

    Texture* texture = nullptr; // the owner's
    int sourceBlend = 5, destinationBlend = 6;
    int rows = 1, columns = 1, frames = 1;
    bool zWrite = false, zTest = true;
    bool ps2BlendEnable = false;
    int a = 0, b = 0, c = 0, d = 0, fix = 128; // stored only
};

class ParticleAction : public Object {
public:
    enum Kind { kBlink = 0, kFadeIn = 1, kFadeOut = 2, kHeightWind = 3, kKindCount = 4 };
    static const char* const kKindNames[kKindCount];

    virtual void Init() {}
    virtual void Apply(Particle& particle, int unused, float dt) = 0;
    virtual int Query() { return 0; }
    virtual int GetType() const = 0;
};

// Alpha 0 while integer(remaining life x speed) is odd, 1 while even; speed 0 does nothing.
class ParticleActionBlink : public ParticleAction {
public:
    const char* GetClassName() const override { return "ParticleActionBlink"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Apply(Particle& particle, int, float) override;
    int GetType() const override { return kBlink; }
    float speed = 0.0f;
};

// Alpha scaled by age / time while younger than the time; time 0 does nothing.
class ParticleActionFadeIn : public ParticleAction {
public:
    const char* GetClassName() const override { return "ParticleActionFadeIn"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Apply(Particle& particle, int, float) override;
    int GetType() const override { return kFadeIn; }
    float time = 0.0f;
};

// Alpha scaled by remaining / time once less than the time is left.
class ParticleActionFadeOut : public ParticleAction {
public:
    const char* GetClassName() const override { return "ParticleActionFadeOut"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Apply(Particle& particle, int, float) override;
    int GetType() const override { return kFadeOut; }
    float time = 0.0f;
};

// Above the start height the wind carries the particle along.
class ParticleActionHeightWind : public ParticleAction {
public:
    const char* GetClassName() const override { return "ParticleActionHeightWind"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Apply(Particle& particle, int, float dt) override;
    int GetType() const override { return kHeightWind; }
    float startHeight = 5.0f;
    Vector3 wind{5.0f, 0.0f, 0.0f};
};

// A new action of the kind; null (with an error) for an unknown kind.
std::unique_ptr<ParticleAction> ParticleActionFactory(int kind);

class ParticleSystem : public RenderObject {
public:
    static constexpr int kMaxActions = 64;

    ParticleSystem();
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    const char* GetClassName() const override { return "ParticleSystem"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // Emission by rate, then every live particle ages; the dead go back to the
    // factory, the living take every action and are copied to their drawing.
    void Update(float dt) override;
    void Render() override;
    // A new particle set from the emitters; null at the maximum or without a factory.
    Particle* EmitParticle();
    void Clear();
    // The factory stays the caller's.
    void SetFactory(ParticleFactory* newFactory) { factory = newFactory; }
    ParticleFactory* GetFactory() const { return factory; }

    int GetLiveCount() const { return int(particles.size()); }
    const std::list<std::unique_ptr<Particle>>& GetParticles() const { return particles; }
    const std::vector<std::unique_ptr<ParticleAction>>& GetActions() const { return actions; }
    // Appends an action of the kind; false (nothing changes) for an unknown kind.
    bool AddAction(int kind);

    bool autoGenerate = true;
    float accumulator = 0.0f;
    float rate = 1.0f;
    int maxParticles = 10;
    Color startColour = kColorWhite, endColour = kColorWhite;
    GenericVectorEmitter positionEmitter, velocityEmitter, accelerationEmitter;
    GenericFloatEmitter angleEmitter, angleSpeedEmitter, sizeEmitter, sizeSpeedEmitter, frameSpeedEmitter,
        lifeTimeEmitter;

private:
    void SerializeActions(Serializer& serializer);

    std::vector<std::unique_ptr<ParticleAction>> actions;
    ParticleFactory* factory = nullptr; // not owned
    std::list<std::unique_ptr<Particle>> particles;
    std::string newActionLabels, deleteActionLabels;
    bool warnedNoFactory = false;
};
