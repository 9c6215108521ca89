/*
 * Holds the rumble tuning of each ground material and times when the two motors switch on and off.
 * The constructor fills the table with defaults, Serialize runs the same table through a
 * serializer, and UpdateMotor draws its random on and off times from it. The timing state is kept
 * per motor, not per material, so a change of ground takes effect at the motor's next switch.
 */
#include "core/ForceFeedback.h"

#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "core/TimeInfo.h"

namespace {

constexpr const char* kMaterialNames[ForceFeedback::kMaterials] = {
    "C_wood", "C_path", "C_sand", "C_stone", "C_street", "C_wall", "C_grass", "C_metal",
};

// Rows must stay in the order of kMaterialNames, since one index serves both tables.
constexpr ForceFeedback::MaterialRumble kDefaults[ForceFeedback::kMaterials] = {
    {0.7f, 140.0f, 0.0f, 140.0f, 0.2f, 1.0f}, // wood
    {0.7f, 140.0f, 0.3f, 140.0f, 0.2f, 1.0f}, // path
    {0.7f, 140.0f, 0.1f, 140.0f, 0.2f, 1.0f}, // sand
    {0.3f, 140.0f, 0.5f, 140.0f, 0.2f, 1.0f}, // stone
    {0.0f, 100.0f, 0.0f, 100.0f, 0.2f, 1.0f}, // street
    {0.0f, 100.0f, 0.0f, 100.0f, 0.2f, 1.0f}, // wall
    {0.7f, 140.0f, 0.1f, 140.0f, 0.2f, 1.0f}, // grass
    {0.7f, 140.0f, 0.1f, 140.0f, 0.2f, 1.0f}, // metal
};

constexpr float kMinSpeed = 0.0001f;
// Added to the random part, so a phase never shrinks to nothing when the draw is 0.
constexpr float kMinOnTime = 0.05f;
constexpr float kMinOffTime = 0.1f;

bool ValidMaterial(int material) { return material >= 0 && material < ForceFeedback::kMaterials; }

} // namespace

ForceFeedback::ForceFeedback() {
    for (int i = 0; i < kMaterials; ++i)
        materials[i] = kDefaults[i];
}

const char* ForceFeedback::GetMaterialName(int material) {
    return ValidMaterial(material) ? kMaterialNames[material] : "";
}

void ForceFeedback::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("force feedback", name);
    for (int i = 0; i < kMaterials; ++i) {
        MaterialRumble& material = materials[i];
        serializer.BeginSection("material rumble", kMaterialNames[i]);
        serializer.SerializeFloat("left max value", material.leftMaxValue);
        serializer.SerializeFloat("left max speed", material.leftMaxSpeed);
        serializer.SerializeFloat("right max value", material.rightMaxValue);
        serializer.SerializeFloat("right max speed", material.rightMaxSpeed);
        serializer.SerializeFloat("maximum on time", material.maxOnTime);
        serializer.SerializeFloat("maximum off time", material.maxOffTime);
        serializer.EndSection();
    }
    serializer.EndSection();
}

bool ForceFeedback::HasRumble(int material) const {
    if (!ValidMaterial(material))
        return false;
    // Only the speeds count: the street defaults have both max values at 0 but speeds of 100, so
    // they still answer true.
    return materials[material].leftMaxSpeed > kMinSpeed && materials[material].rightMaxSpeed > kMinSpeed;
}

bool ForceFeedback::UpdateMotor(int motor, float /*unused*/, int material) {
    if (!enabled || !ValidMaterial(material) || motor < 0 || motor >= kMotors)
        return false;
    float now = TimeInfo::Instance()->GetTotalTime();
    // Switch times start at 0, so the first update after the clock leaves 0 turns the motor on.
    if (now > switchTime[motor]) {
        motorOn[motor] = motorOn[motor] ? 0 : 1;
        const MaterialRumble& rumble = materials[material];
        // Uses the state just flipped. With Random01 between 0 and 1, the defaults give 0.05 to
        // 0.25 seconds on and 0.1 to 1.1 seconds off.
        switchTime[motor] = motorOn[motor] ? now + Random01() * rumble.maxOnTime + kMinOnTime
                                           : now + Random01() * rumble.maxOffTime + kMinOffTime;
    }
    return HasRumble(material);
}

void ForceFeedback::Rumble(int, int, float, float, int) {}

void ForceFeedback::SetEnabled(bool on) {
    enabled = on;
    if (!on) {
        // The switch times stay, so a motor whose time ran out meanwhile turns on at its first
        // update after enabling.
        for (int motor = 0; motor < kMotors; ++motor) {
            motorOn[motor] = 0;
        }
    }
}
