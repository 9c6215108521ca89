#pragma once
// The one visitor through which every tunable object reads and writes its values.
// An object's Serialize makes the same calls in the same order whatever the
// serializer: AsciiSerializer writes them as the text settings format or reads them
// back from it, the editor's dialog serializer builds a parameter dialog from them.
// Every value is passed by reference, so one call both writes (reads the variable)
// and reads (fills it). Keys are code constants; a missing key leaves the variable
// as it was (the object's default).
//
// The operations keep this order (editor and serializers are written against it).
#include <string>

class Object;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;

class Serializer {
public:
    virtual ~Serializer() = default;

    virtual bool IsWriting() = 0;
    virtual bool IsReading() { return !IsWriting(); }
    // A bool stored as an int 0 or 1; gives the bool as it stands afterwards.
    virtual bool SerializeBoolAsInt(const char* key, bool& value);
    // x, y and z as a Vector3; the fourth float is set to 0 both ways (the physics
    // code relies on it).
    virtual bool SerializeVector4(const char* key, Vector4& value);
    // The value operations below give true when the value was written or found.
    virtual bool SerializeQuaternion(const char* key, Quaternion& value) = 0; // w x y z
    virtual bool SerializeColor(const char* key, Color& value) = 0;           // r g b a
    virtual bool SerializeVector3(const char* key, Vector3& value) = 0;
    virtual bool SerializeString(const char* key, std::string& value) = 0;
    virtual bool SerializeBool(const char* key, bool& value) = 0;
    virtual bool SerializeFloat(const char* key, float& value) = 0;
    virtual bool SerializeInt(const char* key, int& value) = 0;
    // A whole object under its name: its Serialize gets the name for its top-level
    // section.
    virtual bool SerializeObject(const char* name, Object* object) = 0;
    // A named group of values under an object name; sections nest.
    virtual bool BeginSection(const char* title, const char* name) = 0;
    virtual bool EndSection() = 0;
    // An editor hint for the next value ("combobox [a] [b]", "hide", "popup",
    // "changed"); files ignore it.
    virtual void Hint(const char* descriptor, const char* extra);

    // A value the game can only use within [low, high]: a value read outside it is
    // refused with a warning naming the key, the value and the source, and the
    // variable keeps what it had. Writing is as SerializeInt/SerializeFloat.
    virtual bool SerializeIntInRange(const char* key, int& value, int low, int high);
    virtual bool SerializeFloatInRange(const char* key, float& value, float low, float high);
    // What is being read, for log lines ("" when unknown).
    virtual std::string SourceName() const { return {}; }
};
