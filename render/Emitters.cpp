/*
 * Supplies the random and fixed start values for new particles and reads or writes their settings.
 * A concrete emitter serializes its own fields in a named section and draws a fresh value at each
 * GetValue call. The two factories turn a kind number into an emitter, and the Generic holders use
 * them through SerializeHeld, which handles the kind first and then passes the serializer on to
 * the held emitter. The holders start with a constant or a point, so GetValue has something to
 * call before any settings are read.
 */
#include "render/Emitters.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"

#include <cmath>

void ConstantEmitter::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Constant Emitter", name);
    serializer.SerializeFloat("Value", value);
    serializer.EndSection();
}

void LinearEmitter::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Linear Emitter", name);
    serializer.SerializeFloat("Base Value", base);
    serializer.SerializeFloat("Variance", variance);
    serializer.EndSection();
}

float LinearEmitter::GetValue() { return base + RandomSigned() * variance; }

void PointEmitter::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Point Emitter", name);
    serializer.SerializeVector3("Position", position);
    serializer.EndSection();
}

void BoxEmitter::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Box Emitter", name);
    serializer.SerializeVector3("Position", position);
    serializer.SerializeVector3("Size", size);
    serializer.EndSection();
}

Vector3 BoxEmitter::GetValue() {
    // One draw per axis, in axis order.
    const float x = position.x + RandomSigned() * size.x;
    // The three draws are separate statements because the arguments of a constructor call may be
    // evaluated in any order, which would leave it open which draw goes to which axis.
    const float y = position.y + RandomSigned() * size.y;
    const float z = position.z + RandomSigned() * size.z;
    return {x, y, z};
}

void SphereEmitter::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Sphere Emitter", name);
    serializer.SerializeVector3("Position", position);
    serializer.SerializeFloat("radius", radius);
    serializer.EndSection();
}

Vector3 SphereEmitter::GetValue() {
    const float a = Random01() * kTwoPi;
    // b is the angle from the z axis and a the turn around it: b = 0 gives the point radius above
    // the centre on z, b = pi / 2 a point level with the centre.
    const float b = Random01() * kPi;
    return position + Vector3(std::cos(a) * std::sin(b), std::sin(b) * std::sin(a), std::cos(b)) * radius;
}

void CircleEmitter::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Circle Emitter", name);
    serializer.SerializeVector3("Position", position);
    serializer.SerializeFloat("radius", radius);
    serializer.SerializeInt("plane", plane);
    serializer.EndSection();
}

Vector3 CircleEmitter::GetValue() {
    const float a = Random01() * kTwoPi;
    const float c = radius * std::cos(a), s = radius * std::sin(a);
    // At a = 0 the point lies radius along y in plane 0, along z in plane 1 and along x in plane
    // 2.
    switch (plane) {
    case 0:
        return position + Vector3(0.0f, c, s);
    case 1:
        return position + Vector3(s, 0.0f, c);
    case 2:
        return position + Vector3(c, s, 0.0f);
    default:
        return position;
    }
}

std::unique_ptr<FloatEmitter> FloatEmitterFactory(int kind) {
    switch (kind) {
    case FloatEmitter::kConstant:
        return std::make_unique<ConstantEmitter>();
    case FloatEmitter::kLinear:
        return std::make_unique<LinearEmitter>();
    // An unknown kind still yields an emitter, so callers get a usable object and not null.
    default:
        DebugError("FloatEmitterFactory: illegale type (%d)\n", kind);
        return std::make_unique<ConstantEmitter>();
    }
}

std::unique_ptr<VectorEmitter> VectorEmitterFactory(int kind) {
    switch (kind) {
    case VectorEmitter::kPoint:
        return std::make_unique<PointEmitter>();
    case VectorEmitter::kBox:
        return std::make_unique<BoxEmitter>();
    case VectorEmitter::kSphere:
        return std::make_unique<SphereEmitter>();
    case VectorEmitter::kCircle:
        return std::make_unique<CircleEmitter>();
    default:
        DebugError("VectorEmitterFactory: illegale type (%d)\n", kind);
        return std::make_unique<PointEmitter>();
    }
}

namespace {

// "Type" first: a read that names another kind swaps the emitter before its values.
template <class Emitter, class Factory>
void SerializeHeld(Serializer& serializer, const char* name, const char* kinds,
                   std::unique_ptr<Emitter>& held, Factory factory) {
    serializer.BeginSection("Emitter", name);
    serializer.Hint("combobox", kinds);
    // The held emitter must not be null here, as its own kind is what gets written, and what a
    // read is compared with.
    int type = held->GetType();
    serializer.SerializeInt("Type", type);
    if (serializer.IsReading() && type != held->GetType()) {
        // The swap destroys the old emitter, so pointers taken from Get() before a read may
        // dangle. When the kind is unchanged, the object stays and only its values are read.
        held = factory(type);
        serializer.Hint("changed", "");
    }
    serializer.Hint("notitle", "");
    serializer.SerializeObject("", held.get());
    serializer.EndSection();
}

} // namespace

GenericFloatEmitter::GenericFloatEmitter(float value) {
    // The concrete type is kept until its value is set, because the base pointer gives no access
    // to that field.
    auto constant = std::make_unique<ConstantEmitter>();
    constant->value = value;
    emitter = std::move(constant);
}

void GenericFloatEmitter::Serialize(Serializer& serializer, const char* name) {
    SerializeHeld(serializer, name, "[Constant][Linear]", emitter, FloatEmitterFactory);
}

GenericVectorEmitter::GenericVectorEmitter(const Vector3& position) {
    auto point = std::make_unique<PointEmitter>();
    point->position = position;
    emitter = std::move(point);
}

void GenericVectorEmitter::Serialize(Serializer& serializer, const char* name) {
    SerializeHeld(serializer, name, "[Point][Box][Sphere][Circle]", emitter, VectorEmitterFactory);
}
