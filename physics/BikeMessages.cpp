// The bike's messages and its respawn placement: grid placement on "init bike",
// respawns on "reset" and "wrong way reset", the level's start position on "reset
// bike", and the crash messages that only set the crash state (the crash state
// machine runs in the frame update).
#include "core/Debug.h"
#include "core/ForceFeedback.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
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

const Vector3 kUp(0.0f, 1.0f, 0.0f);

struct SpotContext {
    BikeTrack* track;
    float lateral;
};

Vector3 RespawnSpot(float lapFraction, float lateral, void* context) {
    const BikeTrack* track = static_cast<SpotContext*>(context)->track;
    return track->TrackSpaceToWorld(track->SkipInvalidRespawnArea(lapFraction), lateral, nullptr);
}

} // namespace

void Bike::ResetBikeToTrackSpacePosition(float total, float lateralLine, bool avoid) {
    BikeTrack* track = BikeTrack::Get();
    life.timeAlive = 0.0f;
    if (BikeController* controller = GetController())
        controller->boostButton = false;
    if (vehicle)
        vehicle->Recreate();
    SetTrackPosition(total);
    if (!track)
        return;

    const float length = track->GetLength();
    float lap = trackPlace.lapFraction;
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
            others.push_back({other->GetChassisPosition(), other->GetSpeed(),
                              other->trackPlace.totalTrackPosition, other->trackPlace.lateral});
        }
        SpotContext context{track, lateralLine};
        const SpotSearch search =
            FindFreeSpot(total, lateralLine, settings->respawnMetresBackIterated / length, length, others,
                         RespawnSpot, &context);
        SetTrackPosition(search.total);
        lateralLine = search.lateral;
        lap = trackPlace.lapFraction;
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

    trackPlace.heading = std::atan2(direction.x, direction.z) - kPi * 0.5f;
    const Quaternion bikeRotation = Quaternion::FromAxisAngle(trackPlace.heading, kUp);
    spot.y += FindRespawnHeight(spot, bikeRotation);
    position = spot;
    rotation = bikeRotation;
    if (chassis) {
        chassis->SetPosition(spot);
        chassis->SetRotation(bikeRotation);
        chassis->SetLinearVelocity(Vector3());
        chassis->SetAngularVelocity(Vector3());
    }

    handling.boostRamp = 0.0f;
    if (BikeController* controller = GetController())
        controller->Reset();
    life.contactCounter = 0.0f;
    handling.slideYaw = 0.0f;
    handling.slideRotation = Quaternion();
    handling.tiltRotation = Quaternion();
    handling.slideStrength = 0.0f;
    handling.sliding = false;
    handling.slideAmountState = 0.0f;
    handling.slideKind = 0;
    life.trafficContact = false;
    handling.slideInput = 0.0f;
    handling.freeSteerCountdown = 0;
    handling.frictionOff = false;
    handling.massShift = 0.0f;
    handling.smoothedMassShift = 0.0f;

    MessageServer* server = MessageServer::Instance();
    server->SendMessage(0, messages::kBikeResetToTrack.Id(), this);
    effects.grenadeShadowHide = false;
    life.resetFlag = true;
    effects.shadowUpdateCountdown = 5;
}

intptr_t Bike::OnMessage(int id, void* data) {
    const bool victim = rider && rider->IsJackVictim();
    const bool reset = messages::kReset.Is(id);
    const bool initBike = messages::kInitBike.Is(id);
    const bool wrongWayReset = messages::kWrongWayReset.Is(id);

    if (reset || initBike || wrongWayReset) {
        if (victim)
            return 0;
        if ((initBike || wrongWayReset) && !data) {
            DebugError("Bike::OnMessage: a track position message without a position\n");
            return 0;
        }
        if (initBike || wrongWayReset) {
            SetTrackPosition(*static_cast<float*>(data));
            trackPlace.lastSafeTrackPosition = trackPlace.totalTrackPosition;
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
            SetTrackPosition(trackPlace.totalTrackPosition +
                             GridOffset(slot, length, parameters->game_mode,
                                        LevelSettings::Instance()->rabbitInitialLead));
            trackPlace.lastSafeTrackPosition = trackPlace.totalTrackPosition;
            if (initBike) {
                InitSfx();
                handling.boostAmount = GameSettings::Instance()->minBoost;
                if (rider)
                    rider->SetLapCounters(static_cast<int>(std::trunc(trackPlace.totalTrackPosition)));
            }
            if (rider)
                rider->InitCheckpoints(trackPlace.totalTrackPosition);
        }
        const GameSettings2* settings2 = GameSettings2::Instance();
        float back = 0.0f;
        if (crash.crashKind == 2 || (crash.crashKind == 1 && !human))
            back = settings2->respawnMetresBackObstacle;
        else if (crash.crashKind == 1)
            back = settings2->respawnMetresBackTraffic;
        if (reset && parameters->game_mode == kGameModeTimedAssault && !human)
            back = settings2->respawnMetresBackTimedAssault;
        if (length > 0.0f)
            trackPlace.lastSafeTrackPosition =
                std::max(trackPlace.lastSafeTrackPosition - back / length, 0.0f);

        ResetBikeToTrackSpacePosition(trackPlace.lastSafeTrackPosition, line, reset);
        life.timeAlive = 0.0f;
        if (reset) {
            const GameSettings* settings = GameSettings::Instance();
            const float kmh = std::clamp(settings->respawnSpeedFactor * crash.speedAtCrash, 0.0f,
                                         settings->respawnMaxSpeed);
            const Vector3 forward = rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f));
            if (chassis)
                chassis->SetLinearVelocity(forward * (kmh * kMetresPerSecondPerKmh));
            driverInput.leanOver = Vehicle::kNoLeanOverride;
            if (vehicle) {
                vehicle->leanOverride = Vehicle::kNoLeanOverride;
                vehicle->ResetLean();
            }
        }
        skidMarks->EndStrips();
        return 1;
    }
    if (messages::kResetBike.Is(id)) {
        const LevelSettings* level = LevelSettings::Instance();
        position = level->bikeInitialPosition;
        rotation = Quaternion::FromAxisAngle(level->bikeInitialRotation, kUp);
        life.resetPosition = position;
        if (chassis) {
            chassis->SetPosition(position);
            chassis->SetRotation(rotation);
            chassis->SetLinearVelocity(Vector3());
            chassis->SetAngularVelocity(Vector3());
        }
        handling.boostRamp = 0.0f;
        skidMarks->EndStrips();
        return 1;
    }
    if (messages::kRaceStart.Is(id)) {
        crash.crashState = kCrashRiding;
        return 1;
    }
    const bool variantCrash = messages::kActivateCrashingBike.Is(id);
    const bool finalCrash = messages::kActivateFinalCrashingBike.Is(id);
    const bool invisibleCrash = messages::kActivateInvisibleCrash.Is(id);
    if (variantCrash || finalCrash || invisibleCrash) {
        if (victim)
            return 0;
        crash.speedAtCrash = GetSpeed();
        if (rider && rider->IsHuman())
            ForceFeedback::Instance()->Rumble(rider->GetId(), 0, 1.0f, 1.0f, 0);
        if (chassis) {
            crash.crashLinearVelocity = chassis->GetLinearVelocity();
            crash.crashAngularVelocity = chassis->GetAngularVelocity();
        }
        crash.crashState = kCrashRequested;
        crash.crashVariant = variantCrash ? (data ? *static_cast<int*>(data) : 0) : (finalCrash ? 0 : -1);
        if (finalCrash) {
            const Quaternion h = Quaternion::FromAxisAngle(trackPlace.heading, kUp);
            const float scale = std::min(GetSpeed() * 0.01f, 1.0f);
            crash.extraCrashAngularImpulse =
                h.Rotate(Vector3(RandomSigned() * 0.03f, 0.0f, 1.0f)) * (-5.0f * scale);
            crash.extraCrashImpulse = h.Rotate(Vector3(1.5f, 1.0f, 0.0f)) * (5.0f * scale);
        }
        return 1;
    }
    if (messages::kDeactivateCrashingBike.Is(id)) {
        if (victim)
            return 0;
        crash.crashState = kCrashEndRequested;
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
