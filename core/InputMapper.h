#pragma once
// An input mapper turns the raw device state (keyboard, mouse, pads) into the values
// of numbered input actions for a player. InputController asks every registered
// mapper; a mapper answers kNotHandled for an action it does not know.
#include "core/Object.h"

#include <string>

class InputMapper : public Object {
public:
    static constexpr float kNotHandled = -999999.0f;

    ~InputMapper() override = default;
    void Serialize(Serializer&, const char*) override {}
    const char* GetClassName() const override { return "InputMapper"; }

    virtual bool EnableDevice(const char* name) = 0;
    virtual bool DisableDevice(const char* name) = 0;
    virtual float GetValue(int action, int player) = 0;
    virtual void Update(float dt) = 0;
    virtual bool AnyInput() = 0;
    // The first held key's character, in every frame while it is held.
    virtual char GetTypedChar() { return 0; }
    // The characters of this frame's typed keys, in the order they went down (text entry:
    // nothing typed is lost, however fast).
    virtual std::string GetTypedText() { return {}; }
    virtual bool IsButtonPressed(int /*button*/, int /*player*/) { return false; }
};
