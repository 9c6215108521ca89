#pragma once
// The game controllers: one JoystickInput per pad, in the order the pads were found at
// start-up; pads plugged in later are appended, a removed pad keeps its place and
// reads as released. Init runs once at application start-up, Shutdown once at exit;
// Update polls every pad each frame.
#include "core/JoystickInput.h"
#include "core/Singleton.h"

#include <memory>
#include <vector>

class DXInput : public Singleton<DXInput> {
public:
    DXInput() = default;
    ~DXInput() override;

    bool Init();
    void Update(float dt);
    bool Shutdown();

    int GetJoystickCount() const { return static_cast<int>(joysticks.size()); }
    // Null for an index outside 0 .. count - 1.
    JoystickInput* GetJoystick(int index) const;

private:
    void AddNewPads();
    JoystickInput* AddJoystick(std::unique_ptr<JoystickInput> joystick);

    std::vector<std::unique_ptr<JoystickInput>> joysticks;
    int kitPads = 0; // pads made for the kit's slots
    bool started = false;
};
