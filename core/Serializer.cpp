/*
 * Supplies the operations that can be built from simpler ones, so a concrete serializer has to
 * write only the pure virtual calls. Each goes through a local copy handed to SerializeInt,
 * SerializeFloat or SerializeVector3, and the caller's variable is set from that copy afterwards.
 */
#include "core/Serializer.h"

#include "core/Debug.h"
#include "core/NumberText.h"
#include "core/Vector.h"

bool Serializer::SerializeBoolAsInt(const char* key, bool& value) {
    // Any number but 0 reads as true, so a stored 2 becomes true; a missing key leaves the bool
    // unchanged.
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

namespace {

void WarnOutsideRange(const Serializer& s, const char* key, const std::string& value, const std::string& low,
                      const std::string& high, const std::string& kept) {
    const std::string source = s.SourceName();
    DebugWarning("Serializer: value %s of <%s> is outside %s..%s, %s kept%s%s\n", value.c_str(), key,
                 low.c_str(), high.c_str(), kept.c_str(), source.empty() ? "" : " in ", source.c_str());
}

} // namespace

bool Serializer::SerializeIntInRange(const char* key, int& value, int low, int high) {
    int read = value;
    const bool found = SerializeInt(key, read);
    // Checked only for a value really read, so a default outside the range passes. A refused value
    // still returns true: the key was found.
    if (IsReading() && found && (read < low || read > high)) {
        WarnOutsideRange(*this, key, std::to_string(read), std::to_string(low), std::to_string(high),
                         std::to_string(value));
        return found;
    }
    value = read;
    return found;
}

bool Serializer::SerializeFloatInRange(const char* key, float& value, float low, float high) {
    float read = value;
    const bool found = SerializeFloat(key, read);
    // Written as a negated inside test so that NaN, which fails every comparison, is refused too.
    if (IsReading() && found && !(read >= low && read <= high)) {
        WarnOutsideRange(*this, key, FormatFloat(read), FormatFloat(low), FormatFloat(high),
                         FormatFloat(value));
        return found;
    }
    value = read;
    return found;
}
