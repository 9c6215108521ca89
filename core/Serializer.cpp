#include "core/Serializer.h"

#include "core/Vector.h"

bool Serializer::SerializeBoolAsInt(const char* key, bool& value) {
    int number = value ? 1 : 0;
    SerializeInt(key, number);
    value = number != 0;
    return value;
}

bool Serializer::SerializeVector4(const char* key, Vector4& value) {
    Vector3 xyz(value.x, value.y, value.z);
    bool done = SerializeVector3(key, xyz);
    value = Vector4(xyz.x, xyz.y, xyz.z, 0.0f);
    return done;
}

void Serializer::Hint(const char*, const char*) {}
