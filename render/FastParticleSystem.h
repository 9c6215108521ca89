#pragma once
// The fast particle systems: many simple particles in one fixed pool of records linked
// into a free list, moved in place, coloured from a 256-entry table built once from
// four key colours, and drawn up to 256 at a time in one immediate-mode batch.
//
// - FastParticleSystem: camera-facing textured squares (sparks, dust, smoke, flames).
// - FastParticleTrailSystem: a streak from the particle back along its last two
//   positions.
// - FastHeatHazeParticleSystem: untextured, mostly transparent fans (shimmer).
//
// A system has no pool until its settings are read or BuildPool runs; every settings
// read rebuilds the pool empty (an editor save, which writes, keeps the live
// particles). "numParticles" is 0 to 65,536 and the blends 1 to 11 (stored minus 1);
// values outside keep a bound or the default with a warning. The colour of a live
// particle is table entry (remaining / total life) x 255: Color 1 when new, Color 4
// when dying, fading between them at "fadeInTimeFactor" and 1 - "fadeOutTimeFactor".
//
// As a ParticleEmitter, Emit takes a record by EmitParticle (false when the pool is
// full or the life drawn is 0 or less) and adds the given position and velocity to
// what the system's own emitters drew; the total life is multiplied by the life
// factor, the remaining life stays.
#include "core/Color.h"
#include "core/RenderObject.h"
#include "render/Emitters.h"
#include "render/ParticleEmitter.h"

#include <cstdint>
#include <string>
#include <vector>

class RenderStateSaver;
class Texture;

class FastParticlePool : public RenderObject, public ParticleEmitter {
public:
    static constexpr int kMaxPoolSize = 65536;
    static constexpr int kBatchParticles = 256;
    static constexpr int kColourEntries = 256;

    // A particle; free while its remaining life is 0 or less.
    struct Record {
        float life = 0.0f, inverseLife = 0.0f, remaining = 0.0f;
        Vector3 position, velocity;
        float angle = 0.0f, angleSpeed = 0.0f, size = 0.0f, sizeSpeed = 0.0f;
        Vector3 trail[3];       // now, one update ago, two updates ago (trail system)
        Record* next = nullptr; // the free list
    };

    FastParticlePool();
    ~FastParticlePool() override = default;
    FastParticlePool(const FastParticlePool&) = delete;
    FastParticlePool& operator=(const FastParticlePool&) = delete;

    // Emission by rate, then every live record ages and moves; the live count is
    // counted again.
    void Update(float dt) override;
    // A record from the free list set from the emitters; null when the pool is full or
    // the life drawn is 0 or less (no record is taken then).
    virtual Record* EmitParticle();
    // Every record back to the free list.
    void Clear();
    // Moves every live particle.
    void Translate(const Vector3& offset);
    // A new empty pool of "numParticles" records and the colour table.
    virtual void BuildPool();
    void ReleasePool();

    float GetEmissionRate() const override { return rate; }
    bool Emit(const EmittedParticle& particle) override;
    void SetFollowedObject(RenderObject* object) override { followed = object; }

    int GetLiveCount() const { return liveCount; }
    int GetPoolSize() const { return int(pool.size()); }
    const std::vector<Record>& GetPool() const { return pool; }
    // 0xAARRGGBB of a table entry.
    uint32_t GetTableColour(int entry) const { return colourTable[entry]; }
    uint32_t ColourOf(const Record& record) const;
    RenderObject* GetFollowedObject() const override { return followed; }

    // Settings.
    bool autoGenerateParticles = true;
    int numParticles = 0;
    float rate = 100.0f;
    GenericVectorEmitter positionEmitter, velocityEmitter;
    GenericFloatEmitter angleEmitter, deltaAngleEmitter, sizeEmitter, deltaSizeEmitter, lifeTimeEmitter;
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    float fadeInTimeFactor = 0.1f, fadeOutTimeFactor = 0.1f;
    Color colours[4] = {kColorWhite, kColorWhite, kColorWhite, kColorWhite};
    int sourceBlend = 5, destinationBlend = 6;
    bool zWrite = false, zTest = true;

protected:
    // The keys from "autoGenerateParticles" to "Color 4" (inside the caller's section).
    void SerializeCommon(Serializer& serializer);
    // "Blend Src" and "Blend Dest" as the combobox index (blend number - 1).
    void SerializeBlends(Serializer& serializer);
    // Whether new particles are turned and offset by the system's place.
    virtual bool PlacesNewParticles() const { return true; }
    Vector3 FollowedOffset() const;

    std::vector<Record> pool;
    Record* freeList = nullptr;
    uint32_t colourTable[kColourEntries] = {};
    float accumulator = 0.0f;
    int liveCount = 0;
    RenderObject* followed = nullptr; // not owned

private:
    void BuildColourTable();
};

class FastParticleSystem : public FastParticlePool {
public:
    const char* GetClassName() const override { return "FastParticleSystem"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void BuildPool() override;
    Texture* GetTexture() const { return texture; }

    std::string textureName, textureAlphaName;
    bool ps2BlendEnable = false;
    int ps2A = 0, ps2B = 0, ps2C = 0, ps2D = 0, ps2Fix = 128; // stored only
    bool absolutePosition = true;

protected:
    bool PlacesNewParticles() const override { return absolutePosition; }
    // Where a record is drawn: turned and offset unless absolute, plus the followed
    // object.
    Vector3 DrawPosition(const Vector3& point) const;
    // The states of a textured batch draw.
    void SetDrawStates(RenderStateSaver& states) const;

    Texture* texture = nullptr; // the texture manager's
};

class FastParticleTrailSystem : public FastParticleSystem {
public:
    const char* GetClassName() const override { return "FastParticleTrailSystem"; }
    // The trail points move back by one and "now" becomes the new position.
    void Update(float dt) override;
    Record* EmitParticle() override;
    // One triangle a particle: two corners at the position, the tip at two updates ago.
    void Render() override;
    void SetEmitterRotation(const Quaternion& newRotation) override { rotation = newRotation; }
};

class FastHeatHazeParticleSystem : public FastParticlePool {
public:
    const char* GetClassName() const override { return "FastHeatHazeParticleSystem"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // A fan of three triangles a particle: white, the centre with the table's alpha.
    void Render() override;
};
