// The bike's messages and its respawn placement: grid placement on "init bike",
// respawns on "reset" and "wrong way reset", the level's start position on "reset
// bike", and the crash messages that only set the crash state (the crash state
// machine runs in the frame update).
#include "core/Debug.h"
#include "core/ForceFeedback.h"
#include "core/MathUtil.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeRiders.h"
#include "physics/BikeTrack.h"
#include "physics/CollisionListener.h"
#include "physics/RigidBody.h"
#include "physics/SkidMarks.h"
#include "physics/Vehicle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kKmhToMetresPerSecond = 0.2777778f;
constexpr int kGameModeTimedAssault = 4;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

struct SpotContext {
    BikeTrack* track;
    float lateral;
};

Vector3 RespawnSpot(float lapFraction, float lateral, void* context) {
    const BikeTrack* track = static_cast<SpotContext*>(context)->track;
    return track->TrackSpaceToWorld(track->SkipInvalidRespawnArea(lapFraction), lateral, nullptr);
}

bool IsMessage(int id, const char* name) { return id == MessageServer::Instance()->GetMessageId(name); }

} // namespace

void Bike::ResetBikeToTrackSpacePosition(float total, float lateralLine, bool avoid) {
    BikeTrack* track = BikeTrack::Get();
    timeAlive = 0.0f;
    if (BikeController* controller = GetController())
        controller->boostButton = false;
    if (vehicle)
        vehicle->Recreate();
    SetTrackPosition(total);
    if (!track)
        return;

    const float length = track->GetLength();
    float lap = lapFraction;
    if (avoid && length > 0.0f) {
        const bool human = rider && rider->IsHuman();
        const GameSettings2* settings = GameSettings2::Instance();
        BikeRoster::Get()->ClearTrafficNear(
            lateralLine, lap, human ? settings->respawnTimeAheadCheck : settings->aiRespawnTimeAheadCheck,
            human);
        std::vector<OtherBike> others;
        for (const Bike* other : BikeRoster::Get()->GetBikes()) {
            if (other == this)
                continue;
            others.push_back(
                {other->GetChassisPosition(), other->GetSpeed(), other->totalTrackPosition, other->lateral});
        }
        SpotContext context{track, lateralLine};
        const SpotSearch search =
            FindFreeSpot(total, lateralLine, settings->respawnMetresBackIterated / length, length, others,
                         RespawnSpot, &context);
        SetTrackPosition(search.total);
        lateralLine = search.lateral;
        lap = lapFraction;
    }
    lap = track->SkipInvalidRespawnArea(lap);
    Vector3 direction;
    Vector3 spot = track->TrackSpaceToWorld(lap, lateralLine, &direction);

    // Ground under the spot: a short ray first, then a long one.
    Vector3 hit;
    if (track->CastRay(spot + Vector3(0, 2, 0), spot - Vector3(0, 2, 0), &hit) ||
        track->CastRay(spot + Vector3(0, 20, 0), spot - Vector3(0, 20, 0), &hit)) {
        spot = hit;
    } else {
        DebugError("Bike::ResetBikeToTrackSpacePosition: Could not find a valid starting point!!!\n");
    }

    heading = std::atan2(direction.x, direction.z) - kPi * 0.5f;
    const Quaternion bikeRotation = Quaternion::FromAxisAngle(heading, kUp);
    spot.y += FindRespawnHeight(spot, bikeRotation);
    position = spot;
    rotation = bikeRotation;
    if (chassis) {
        chassis->SetPosition(spot);
        chassis->SetRotation(bikeRotation);
        chassis->SetLinearVelocity(Vector3());
        chassis->SetAngularVelocity(Vector3());
    }

    boostRamp = 0.0f;
    if (BikeController* controller = GetController())
        controller->Reset();
    contactCounter = 0.0f;
    slideYaw = 0.0f;
    slideRotation = Quaternion();
    tiltRotation = Quaternion();
    slideStrength = 0.0f;
    sliding = false;
    slideAmountState = 0.0f;
    slideKind = 0;
    trafficContact = false;
    slideInput = 0.0f;
    freeSteerCountdown = 0;
    frictionOff = false;
    massShift = 0.0f;
    smoothedMassShift = 0.0f;

    MessageServer* server = MessageServer::Instance();
    server->SendMessage(0, server->GetMessageId("bike reset to track"), this);
    grenadeShadowHide = false;
    resetFlag = true;
    shadowUpdateCountdown = 5;
}

intptr_t Bike::OnMessage(int id, void* data) {
    const bool victim = rider && rider->IsJackVictim();
    const bool reset = IsMessage(id, "reset");
    const bool initBike = IsMessage(id, "init bike");
    const bool wrongWayReset = IsMessage(id, "wrong way reset");

    if (reset || initBike || wrongWayReset) {
        if (victim)
            return 0;
        if ((initBike || wrongWayReset) && !data) {
            DebugError("Bike::OnMessage: a track position message without a position\n");
            return 0;
        }
        if (initBike || wrongWayReset) {
            SetTrackPosition(*static_cast<float*>(data));
            lastSafeTrackPosition = totalTrackPosition;
        }
        BikeTrack* track = BikeTrack::Get();
        if (!track)
            return 1;
        const float length = track->GetLength();
        const GameParameters* parameters = GameParameters::Instance();
        const bool human = rider && rider->IsHuman();
        float line = 0.5f;
        if (initBike || wrongWayReset) {
            line = GridLateral(slot);
            SetTrackPosition(totalTrackPosition + GridOffset(slot, length, parameters->game_mode,
                                                             LevelSettings::Instance()->rabbitInitialLead));
            lastSafeTrackPosition = totalTrackPosition;
            if (initBike) {
                InitSfx();
                boostAmount = GameSettings::Instance()->minBoost;
                if (rider)
                    rider->SetLapCounters(static_cast<int>(std::trunc(totalTrackPosition)));
            }
            if (rider)
                rider->InitCheckpoints(totalTrackPosition);
        }
        const GameSettings2* settings2 = GameSettings2::Instance();
        float back = 0.0f;
        if (crashKind == 2 || (crashKind == 1 && !human))
            back = settings2->respawnMetresBackObstacle;
        else if (crashKind == 1)
            back = settings2->respawnMetresBackTraffic;
        if (reset && parameters->game_mode == kGameModeTimedAssault && !human)
            back = settings2->respawnMetresBackTimedAssault;
        if (length > 0.0f)
            lastSafeTrackPosition = std::max(lastSafeTrackPosition - back / length, 0.0f);

        ResetBikeToTrackSpacePosition(lastSafeTrackPosition, line, reset);
        timeAlive = 0.0f;
        if (reset) {
            const GameSettings* settings = GameSettings::Instance();
            const float kmh =
                std::clamp(settings->respawnSpeedFactor * speedAtCrash, 0.0f, settings->respawnMaxSpeed);
            const Vector3 forward = rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f));
            if (chassis)
                chassis->SetLinearVelocity(forward * (kmh * kKmhToMetresPerSecond));
            driverInput.leanOver = Vehicle::kNoLeanOverride;
            if (vehicle) {
                vehicle->leanOverride = Vehicle::kNoLeanOverride;
                vehicle->ResetLean();
            }
        }
        skidMarks->EndStrips();
        return 1;
    }
    if (IsMessage(id, "reset bike")) {
        const LevelSettings* level = LevelSettings::Instance();
        position = level->bikeInitialPosition;
        rotation = Quaternion::FromAxisAngle(level->bikeInitialRotation, kUp);
        resetPosition = position;
        if (chassis) {
            chassis->SetPosition(position);
            chassis->SetRotation(rotation);
            chassis->SetLinearVelocity(Vector3());
            chassis->SetAngularVelocity(Vector3());
        }
        boostRamp = 0.0f;
        skidMarks->EndStrips();
        return 1;
    }
    if (IsMessage(id, "race start")) {
        crashState = 0;
        return 1;
    }
    const bool crash = IsMessage(id, "activate crashing bike");
    const bool finalCrash = IsMessage(id, "activate final crashing bike");
    const bool invisibleCrash = IsMessage(id, "activate invisible crash");
    if (crash || finalCrash || invisibleCrash) {
        if (victim)
            return 0;
        speedAtCrash = GetSpeed();
        if (rider && rider->IsHuman())
            ForceFeedback::Instance()->Rumble(rider->GetId(), 0, 1.0f, 1.0f, 0);
        if (chassis) {
            crashLinearVelocity = chassis->GetLinearVelocity();
            crashAngularVelocity = chassis->GetAngularVelocity();
        }
        crashState = 1;
        crashVariant = crash ? (data ? *static_cast<int*>(data) : 0) : (finalCrash ? 0 : -1);
        if (finalCrash) {
            const Quaternion h = Quaternion::FromAxisAngle(heading, kUp);
            const float scale = std::min(GetSpeed() * 0.01f, 1.0f);
            extraCrashAngularImpulse =
                h.Rotate(Vector3(RandomSigned() * 0.03f, 0.0f, 1.0f)) * (-5.0f * scale);
            extraCrashImpulse = h.Rotate(Vector3(1.5f, 1.0f, 0.0f)) * (5.0f * scale);
        }
        return 1;
    }
    if (IsMessage(id, "deactivate crashing bike")) {
        if (victim)
            return 0;
        crashState = 3;
        return 1;
    }
    if (id == kMessageContactAdded || id == kMessageContactRemoved) {
        if (!data) {
            DebugError("Bike::OnMessage: a contact message without its record\n");
            return 0;
        }
        if (id == kMessageContactAdded) {
            const auto& record = *static_cast<const ContactAddedData*>(data);
            if (record.code == kCrashPieceListenerCode)
                OnCrashPieceImpact(record);
            else
                OnCollision(record);
        } else {
            const auto& record = *static_cast<const ContactRemovedData*>(data);
            if (record.code != kCrashPieceListenerCode)
                OnContactEnded(record);
        }
        return 1;
    }
    return 0;
}
