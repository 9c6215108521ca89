#pragma once
// The rumble tuning of the game: per ground material, how strongly and how fast the
// two pad motors (left, right) may rumble and how long a motor stays on or off. Bikes
// ask each frame whether the ground under them rumbles and let it run the motors'
// on/off timing; bikes and riders send rumble requests for events. No pad is driven:
// Rumble does nothing. Tuned in the editor, stored in "forceFeedback.txt" (cast
// "forceFeedback").
#include "core/Object.h"
#include "core/Singleton.h"

#include <cstdint>

class ForceFeedback : public Singleton<ForceFeedback>, public Object {
public:
    static constexpr int kMaterials = 8;
    static constexpr int kMotors = 2;

    struct MaterialRumble {
        float leftMaxValue, leftMaxSpeed, rightMaxValue, rightMaxSpeed;
        float maxOnTime, maxOffTime; // seconds
    };

    ForceFeedback();
    ~ForceFeedback() override = default;

    const char* GetClassName() const override { return "ForceFeedback"; }
    void Serialize(Serializer& serializer, const char* name) override;

    // Both motor speeds of the material above 0.0001; false for a material outside 0-7.
    bool HasRumble(int material) const;
    // Runs the motor's on/off timing on the game clock and gives HasRumble; a motor or
    // material outside the table changes nothing.
    bool UpdateMotor(int motor, float unused, int material);
    // A rumble request (player, effect kind 0-7, two strengths, flag): plays nothing.
    void Rumble(int player, int kind, float strengthA, float strengthB, int flag);
    // Switched off (the game paused), both motors stop and UpdateMotor answers false
    // until it is switched on again; the tuning and HasRumble stay as they are.
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }

    // The material names of the table: "C_wood" ... "C_metal".
    static const char* GetMaterialName(int material);
    MaterialRumble& GetMaterial(int material) { return materials[material]; }
    bool IsMotorOn(int motor) const { return motorOn[motor] != 0; }
    float GetSwitchTime(int motor) const { return switchTime[motor]; }

private:
    MaterialRumble materials[kMaterials];
    uint8_t motorOn[kMotors] = {0, 0};
    float switchTime[kMotors] = {0.0f, 0.0f};
    bool enabled = true;
};
