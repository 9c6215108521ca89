#pragma once
// Value sources for new particles: a float emitter gives one number (a constant, or a
// base with a random variance), a vector emitter one point (a point, a box, a sphere
// or a circle). Each kind has a number; the Generic holders keep one emitter and swap
// it for the factory's emitter of another kind when a settings read ("Type") names
// one, before the new emitter's own values are read, so those apply to the new kind.
//
// Kinds: float 0 Constant, 1 Linear; vector 0 Point, 1 Box, 2 Sphere, 3 Circle. An
// unknown kind logs an error and makes a Constant or Point emitter.
#include "core/Object.h"
#include "core/Vector.h"

#include <memory>

class FloatEmitter : public Object {
public:
    enum Kind { kConstant = 0, kLinear = 1 };
    virtual float GetValue() = 0;
    virtual int GetType() const = 0;
};

class VectorEmitter : public Object {
public:
    enum Kind { kPoint = 0, kBox = 1, kSphere = 2, kCircle = 3 };
    virtual Vector3 GetValue() = 0;
    virtual int GetType() const = 0;
};

class ConstantEmitter : public FloatEmitter {
public:
    const char* GetClassName() const override { return "ConstantEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    float GetValue() override { return value; }
    int GetType() const override { return kConstant; }
    float value = 0.0f;
};

// Base Value + RandomSigned x Variance.
class LinearEmitter : public FloatEmitter {
public:
    const char* GetClassName() const override { return "LinearEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    float GetValue() override;
    int GetType() const override { return kLinear; }
    float base = 0.0f, variance = 0.0f;
};

class PointEmitter : public VectorEmitter {
public:
    const char* GetClassName() const override { return "PointEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    Vector3 GetValue() override { return position; }
    int GetType() const override { return kPoint; }
    Vector3 position;
};

// Per axis (x, y, z in turn): Position + RandomSigned x Size.
class BoxEmitter : public VectorEmitter {
public:
    const char* GetClassName() const override { return "BoxEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    Vector3 GetValue() override;
    int GetType() const override { return kBox; }
    Vector3 position, size;
};

// A point on the sphere: a = 2 pi x Random01, b = pi x Random01,
// Position + r (cos a sin b, sin b sin a, cos b).
class SphereEmitter : public VectorEmitter {
public:
    const char* GetClassName() const override { return "SphereEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    Vector3 GetValue() override;
    int GetType() const override { return kSphere; }
    Vector3 position;
    float radius = 0.0f;
};

// A point on the circle in plane 0 (y, z), 1 (x, z) or 2 (x, y); another plane gives
// the centre.
class CircleEmitter : public VectorEmitter {
public:
    const char* GetClassName() const override { return "CircleEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    Vector3 GetValue() override;
    int GetType() const override { return kCircle; }
    Vector3 position;
    float radius = 0.0f;
    int plane = 1;
};

std::unique_ptr<FloatEmitter> FloatEmitterFactory(int kind);
std::unique_ptr<VectorEmitter> VectorEmitterFactory(int kind);

class GenericFloatEmitter : public Object {
public:
    // A constant of the value.
    explicit GenericFloatEmitter(float value = 0.0f);
    const char* GetClassName() const override { return "GenericFloatEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    float GetValue() { return emitter->GetValue(); }
    FloatEmitter* Get() const { return emitter.get(); }
    void Set(std::unique_ptr<FloatEmitter> newEmitter) { emitter = std::move(newEmitter); }

private:
    std::unique_ptr<FloatEmitter> emitter;
};

class GenericVectorEmitter : public Object {
public:
    // A point at the position.
    explicit GenericVectorEmitter(const Vector3& position = Vector3());
    const char* GetClassName() const override { return "GenericVectorEmitter"; }
    void Serialize(Serializer& serializer, const char* name) override;
    Vector3 GetValue() { return emitter->GetValue(); }
    VectorEmitter* Get() const { return emitter.get(); }
    void Set(std::unique_ptr<VectorEmitter> newEmitter) { emitter = std::move(newEmitter); }

private:
    std::unique_ptr<VectorEmitter> emitter;
};
