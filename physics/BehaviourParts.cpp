/*
 * Maps the fields of each vehicle part to named settings keys, with one routine per part for both
 * directions: the serializer's mode decides whether a field is read or written. Each Serialize
 * first marks the part if it is being read, then opens a section, hands its fields over by
 * reference and closes the section. The key strings are the settings format, so renaming one
 * changes what is stored and looked up. Sections nest, so each BeginSection needs its matching
 * EndSection.
 */
#include "physics/BehaviourParts.h"

#include "core/Serializer.h"

#include <cstdio>

namespace {

// The order is the wheel index used by the kit's arrays: 0 is the front wheel, 1 the rear. The
// fields written without a loop below use the same indices.
const char* const kWheelSection[kit::phys::kVehicleWheelCount] = {"Front Wheel", "Rear Wheel"};

// The kit's vector is a different type from the one SerializeVector3 takes, so the value goes
// through a local copy. The assignment back is what carries a read value into the part; it runs
// when writing too.
void SerializeVec(Serializer& s, const char* key, kit::phys::Vec3& v) {
    Vector3 value(v.x, v.y, v.z);
    s.SerializeVector3(key, value);
    v = {value.x, value.y, value.z};
}

} // namespace

// The flag is only raised here, never cleared, and it is raised even if the values read equal the
// old ones. Writing leaves it alone, so saving settings does not ask for a rebuild.
void BehaviourPart::MarkIfReading(Serializer& serializer) {
    if (serializer.IsReading()) {
        changed = true;
    }
}

void WheelsBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Wheels", name);
    for (int i = 0; i < kit::phys::kVehicleWheelCount; ++i) {
        kit::phys::VehicleWheel& w = data.wheel[i];
        s.BeginSection(kWheelSection[i], name);
        s.SerializeFloat("radius", w.radius);
        s.SerializeFloat("width", w.width);
        s.SerializeFloat("friction", w.friction);
        s.SerializeFloat("viscosity friction", w.viscosityFriction);
        s.SerializeFloat("max. friction", w.maxFriction);
        s.SerializeFloat("mass", w.mass);
        // This value belongs to the part itself rather than to the kit's wheel data, so it comes
        // from an array beside data with the same wheel index.
        s.SerializeFloat("force feedback multiplier", forceFeedbackMultiplier[i]);
        s.EndSection();
    }
    s.EndSection();
}

void ChassisBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Chassis", name);
    s.SerializeFloat("mass", mass);
    // SerializeInt works on an int, while the field has eight bits, so a local carries the value
    // in both directions. The cast back keeps the low eight bits: 257 would be stored as 1.
    int system = coordinateSystem;
    s.SerializeInt("coordinate system", system);
    coordinateSystem = uint8_t(system);
    s.EndSection();
}

void SteeringBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Steering", name);
    s.SerializeFloat("max steering angle", data.maxSteeringAngle);
    s.SerializeFloat("max spd. full steering angle", data.maxSpeedFullSteeringAngle);
    // The two slide modifiers and the damper increment are the part's own fields; the other values
    // in this section go straight into the kit's steering data.
    s.SerializeFloat("max spd. steering angle slide modifier", slideModifier);
    s.SerializeFloat("max spd. steering angle slide modifier2", slideModifier2);
    s.SerializeFloat("max spd. modifier damper increment", modifierDamperIncrement);
    s.SerializeBoolAsInt("front wheel does steer", data.doesSteer[0]);
    s.SerializeBoolAsInt("rear wheel does steer", data.doesSteer[1]);
    s.EndSection();
}

void EngineBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Engine", name);
    s.SerializeFloat("min RPM", data.minRPM);
    s.SerializeFloat("opt RPM", data.optRPM);
    s.SerializeFloat("max RPM", data.maxRPM);
    s.SerializeFloat("torque", data.torque);
    s.SerializeFloat("torque fact at min RPM", data.torqueFactorAtMinRPM);
    s.SerializeFloat("torque fact at max RPM", data.torqueFactorAtMaxRPM);
    s.SerializeFloat("resistance fact at min RPM", data.resistanceFactorAtMinRPM);
    s.SerializeFloat("resistance fact at opt RPM", data.resistanceFactorAtOptRPM);
    s.SerializeFloat("resistance fact at max RPM", data.resistanceFactorAtMaxRPM);
    s.SerializeFloat("clutch slip RPM", data.clutchSlipRPM);
    s.EndSection();
}

void TransmissionBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Transmission", name);
    s.SerializeFloat("downshift RPM", data.downshiftRPM);
    s.SerializeFloat("reverse gear ratio", data.reverseGearRatio);
    s.SerializeFloat("upshift RPM", data.upshiftRPM);
    s.SerializeFloat("primary transmission ratio", data.primaryTransmissionRatio);
    s.SerializeFloat("clutch delay time", data.clutchDelayTime);
    // The buffer is rewritten for each gear. The fixed text takes 18 characters, which leaves room
    // for any int and the terminating zero.
    char key[32];
    for (int g = 0; g < kit::phys::kVehicleGearCount; ++g) {
        // Gears count from 1 in the settings and from 0 in the array: gearRatio[0] is
        // "transmission gear 1". The reverse ratio has its own key above.
        std::snprintf(key, sizeof key, "transmission gear %d", g + 1);
        s.SerializeFloat(key, data.gearRatio[g]);
    }
    s.SerializeFloat("front wheel torque ratio", data.wheelTorqueRatio[0]);
    s.SerializeFloat("rear wheel torque ratio", data.wheelTorqueRatio[1]);
    s.EndSection();
}

void BrakeBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Brakes", name);
    for (int i = 0; i < kit::phys::kVehicleWheelCount; ++i) {
        s.BeginSection(kWheelSection[i], name);
        s.SerializeFloat("max braking torque", data.maxBrakingTorque[i]);
        s.SerializeBoolAsInt("are connected to handbrake", data.connectedToHandbrake[i]);
        s.SerializeFloat("min pedal input to block", data.minPedalInputToBlock[i]);
        s.EndSection();
    }
    // One time applies to both wheels, so it stands outside the wheel sections.
    s.SerializeFloat("min time to block", data.minTimeToBlock);
    s.EndSection();
}

void SuspensionBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Suspension", name);
    for (int i = 0; i < kit::phys::kVehicleWheelCount; ++i) {
        s.BeginSection(kWheelSection[i], name);
        s.SerializeFloat("length", data.length[i]);
        s.SerializeFloat("strength", data.strength[i]);
        s.SerializeFloat("damping compression", data.dampingCompression[i]);
        s.SerializeFloat("damping relaxation", data.dampingRelaxation[i]);
        s.EndSection();
    }
    // Nested inside "Suspension". Here the keys themselves name the wheel, so there are no wheel
    // sections.
    s.BeginSection("Hardpoints", name);
    SerializeVec(s, "direction front", data.direction[0]);
    SerializeVec(s, "direction rear", data.direction[1]);
    SerializeVec(s, "hardpoint front", data.hardpoint[0]);
    SerializeVec(s, "hardpoint rear", data.hardpoint[1]);
    s.EndSection();
    s.EndSection();
}

void AerodynamicsBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Aerodynamics", name);
    s.SerializeFloat("air density", data.airDensity);
    s.SerializeFloat("frontal area", data.frontalArea);
    s.SerializeFloat("drag coefficient", data.dragCoefficient);
    s.SerializeFloat("lift coefficient", data.liftCoefficient);
    SerializeVec(s, "extra gravity", data.extraGravity);
    s.EndSection();
}

// These four values are fields of the part, with no kit structure behind them.
void AngularVelocityDamperBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Angular Velocity Damper", name);
    s.SerializeFloat("normal spin damping", normalSpinDamping);
    s.SerializeFloat("collision spin damping", collisionSpinDamping);
    s.SerializeFloat("collision threshold", collisionThreshold);
    s.SerializeFloat("collision threshold in slide", collisionThresholdInSlide);
    s.EndSection();
}

void RaycastVehicleBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    s.BeginSection("Raycast Vehicle", name);
    s.SerializeFloat("friction equalizer", data.frictionEqualizer);
    s.SerializeFloat("torque roll factor", data.torqueRollFactor);
    s.SerializeFloat("torque pitch factor", data.torquePitchFactor);
    s.SerializeFloat("torque yaw factor", data.torqueYawFactor);
    s.SerializeFloat("extra torque factor", data.extraTorqueFactor);
    s.SerializeFloat("max. vel for pos. friction", data.maxVelocityForPositionalFriction);
    s.SerializeFloat("normal clipping angle", data.normalClippingAngle);
    // The three unit inertias are kept beside the kit's friction data, not in it.
    s.SerializeFloat("chassis unit inertia yaw", unitInertiaYaw);
    s.SerializeFloat("chassis unit inertia roll", unitInertiaRoll);
    s.SerializeFloat("chassis unit inertia pitch", unitInertiaPitch);
    s.EndSection();
}

void VehicleFrameworkBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    // The section has the same title as the one WheelsBP writes, but its keys are different.
    s.BeginSection("Wheels", name);
    s.SerializeFloat("min skidmark energy", data.minSkidmarkEnergy);
    s.SerializeFloat("max skidmark energy", data.maxSkidmarkEnergy);
    s.EndSection();
}

void DriverInputBP::Serialize(Serializer& s, const char* name) {
    MarkIfReading(s);
    // Shares the "Wheels" title as well, again with keys of its own.
    s.BeginSection("Wheels", name);
    s.SerializeFloat("slope change point x", data.slopeChangePointX);
    s.SerializeFloat("initial slope", data.initialSlope);
    s.SerializeFloat("dead zone", data.deadZone);
    s.SerializeBoolAsInt("auto reverse", data.autoReverse);
    s.EndSection();
}
