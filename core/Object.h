#pragma once
// The base of every named, tunable object of the game. An object describes its tunable
// values once, in Serialize, to a Serializer; the same description drives the settings
// files and the editor's parameter dialogs. GetClassName gives the explicit class name
// written into settings files (for creatable classes the name they are registered under).
#include <string>

class Serializer;

class Object {
public:
    // Told about every object as it is destroyed, in the order they were added: the cast
    // manager drops it from its casts, the editor's browser closes what shows it.
    using DestroyListener = void (*)(Object* object, void* user);

    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object();

    // Describes every tunable value, in a fixed order; the default describes nothing.
    // `name` is the object name the serializer was given; the object passes it on to its
    // top-level BeginSection.
    virtual void Serialize(Serializer& serializer, const char* name);
    virtual const char* GetClassName() const { return "Object"; }

    // Null or "" leaves the object without a name. The object's own name is a valid argument.
    void SetName(const char* newName);
    void SetName(const std::string& newName) { name = newName; }
    const std::string& GetName() const { return name; }
    bool HasName() const { return !name.empty(); }

    // A listener added twice is told twice; Remove takes every copy.
    static void AddDestroyListener(DestroyListener listener, void* user);
    static void RemoveDestroyListener(DestroyListener listener, void* user);

    std::string name; // empty: no name
};
