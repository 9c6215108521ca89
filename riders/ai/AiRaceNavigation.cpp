#include "riders/ai/AiRaceNavigation.h"

#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "riders/Character.h"
#include "riders/ai/ComputerBikeAi.h"

#include <algorithm>
#include <cmath>

void AiRaceNavigation::Serialize(Serializer& s, const char* name) {
    s.BeginSection("race navigation", name);
    s.EndSection();
}

float AiRaceNavigation::GetLookAheadDistance() const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    const GameSettings* settings = GameSettings::Instance();
    const float base = GameParameters::Instance()->game_mode == kGameModeJackBike
                           ? settings->jackitSteeringDistance
                           : settings->steeringDistance;
    const float speed = bike ? bike->GetSpeed() : 0.0f;
    return settings->steeringDistanceSpeedFactor != 0.0f
               ? speed / settings->steeringDistanceSpeedFactor + base
               : base;
}

float AiRaceNavigation::SteeringAngleTowards(const Bike& bike, const Vector3& target) {
    Vector3 d = target - bike.position;
    d.y = 0.0f;
    d = bike.rotation.Inverse().Rotate(d);
    d.y = 0.0f;
    const float length = d.Length();
    if (!(length > 0.0f))
        return 0.0f;
    // 0 straight ahead (the bike's x axis), positive towards +z, its right.
    const float cosine = std::clamp(-d.z / length, -1.0f, 1.0f);
    return std::acos(cosine) * kRadToDeg - 90.0f;
}

float AiRaceNavigation::GetSteeringAngle() const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    if (!bike || !plannedPath)
        return 0.0f;
    return SteeringAngleTowards(*bike, plannedPath->GetPathPoint(GetLookAheadDistance()));
}
