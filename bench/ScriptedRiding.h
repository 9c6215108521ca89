#pragma once
// What the benchmarks' scripted riders share: an input mapper that answers ahead of
// the game's own while it lives, and the aim at the middle of the road ahead.
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "physics/Bike.h"
#include "physics/TrackPath.h"

#include <cmath>

namespace bench {

// Registered from construction to destruction; every device is there and something
// is always pressed. GetValue is the rider's own.
class ScriptedMapper : public InputMapper {
public:
    ScriptedMapper() { InputController::Instance()->RegisterInputMapper(this); }
    ~ScriptedMapper() override { InputController::Instance()->UnregisterInputMapper(this); }
    ScriptedMapper(const ScriptedMapper&) = delete;
    ScriptedMapper& operator=(const ScriptedMapper&) = delete;

    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    void Update(float) override {}
    bool AnyInput() override { return true; }
};

// How far the middle of the road `metres` ahead on the path lies to the bike's left,
// seen flat: the sine of the angle from its heading (negative to the right).
inline float TurnTowards(const Bike& bike, const TrackPath& path, float metres) {
    const float ahead =
        bike.trackPlace.lapFraction + float(path.GetDirectionSign()) * metres / path.GetLength();
    Vector3 to = path.TrackSpaceToWorld(ahead - std::floor(ahead), 0.5f, nullptr) - bike.position;
    to.y = 0.0f;
    to.Normalize();
    Vector3 forward = bike.vehicleReadings.forward;
    forward.y = 0.0f;
    forward.Normalize();
    return forward.Cross(to).y;
}

} // namespace bench
