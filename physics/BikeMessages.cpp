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
#include "core/MessageTable.h"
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
// The crash variants the crash messages ask for (UpdateCrash shows the pieces of a
// variant of 0 or more).
constexpr int kFinalCrashVariant = 0;
constexpr int kInvisibleCrashVariant = -1;
// The line a respawn without a grid slot comes back on: the middle of the road.
constexpr float kMiddleLine = 0.5f;

// Reaches RespawnSpot as an untyped pointer; it lives on the stack of MoveToFreeSpot, so the
// search must not keep it.
struct SpotContext {
    BikeTrack* track;
    float lateral;
};

// Turns a candidate of the free-spot search into a world point. It skips invalid areas just as
// PlaceOnGround does later, so the point tested is the point the bike is put on.
Vector3 RespawnSpot(float lapFraction, float lateral, void* context) {
    const BikeTrack* track = static_cast<SpotContext*>(context)->track;
    return track->TrackSpaceToWorld(track->SkipInvalidRespawnArea(lapFraction), lateral, nullptr);
}

} // namespace

// [SECTION] respawn placement

void Bike::ResetBikeToTrackSpacePosition(float total, float lateralLine, bool avoid) {
    // The steps hand over through trackPlace: StartRespawn stores the position, MoveToFreeSpot may
    // replace it, and PlaceOnGround reads the stored lap fraction, not total. Only the lateral
    // line is passed along.
    BikeTrack* track = BikeTrack::Get();
    // Runs before the track check, so without a track the bike still gets a new vehicle state and
    // track position, but it is neither moved nor announced.
    StartRespawn(total);
    if (!track)
        return;
    // MoveToFreeSpot divides by the length, so a track of length 0 keeps the asked line.
    if (avoid && track->GetLength() > 0.0f)
        lateralLine = MoveToFreeSpot(*track, total, lateralLine);
    PlaceOnGround(*track, lateralLine);
    ClearRunState();
    AnnounceRespawn();
}

// total is measured in laps: 2.25 is a quarter of the way round after two whole laps.
void Bike::StartRespawn(float total) {
    life.timeAlive = 0.0f;
    if (BikeController* controller = GetController())
        controller->boostButton = false;
    if (vehicle)
        vehicle->Recreate();
    SetTrackPosition(total);
}

// Needs a track length above 0 and the position StartRespawn stored. The result comes back in two
// ways: the lateral line as the return value, the distance along the track through
// SetTrackPosition.
float Bike::MoveToFreeSpot(BikeTrack& track, float total, float lateralLine) {
    const float length = track.GetLength();
    const bool human = rider && rider->IsHuman();
    const GameSettings2* settings = GameSettings2::Instance();
    BikeRoster::Get()->ClearTrafficNear(
        lateralLine, trackPlace.lapFraction,
        human ? settings->respawnTimeAheadCheck : settings->aiRespawnTimeAheadCheck, human);
    std::vector<OtherBike> others;
    for (const Bike* other : BikeRoster::Get()->GetBikes()) {
        // The bike's own place from before the respawn must not count as an occupied spot.
        if (other == this)
            continue;
        others.push_back({other->GetChassisPosition(), other->GetSpeed(),
                          other->trackPlace.totalTrackPosition, other->trackPlace.lateral});
    }
    SpotContext context{&track, lateralLine};
    // The setting is in metres while track positions are in laps, hence the division: 10 m on a
    // 2000 m track is 0.005 laps.
    const SpotSearch search = FindFreeSpot(total, lateralLine, settings->respawnMetresBackIterated / length,
                                           length, others, RespawnSpot, &context);
    SetTrackPosition(search.total);
    return search.lateral;
}

void Bike::PlaceOnGround(BikeTrack& track, float lateralLine) {
    // Only the placement uses the skipped value; trackPlace.lapFraction keeps the position as it
    // was set.
    const float lap = track.SkipInvalidRespawnArea(trackPlace.lapFraction);
    Vector3 direction;
    Vector3 spot = track.TrackSpaceToWorld(lap, lateralLine, &direction);

    // Ground under the spot: a short ray first, then a long one.
    Vector3 hit;
    // The short ray covers 2 m either way, so a bridge 8 m above the road is not taken for the
    // ground. The 20 m ray is for spots where the track point lies far from the surface.
    if (track.CastRay(spot + Vector3(0, 2, 0), spot - Vector3(0, 2, 0), &hit) ||
        track.CastRay(spot + Vector3(0, 20, 0), spot - Vector3(0, 20, 0), &hit)) {
        spot = hit;
    } else {
        // Not fatal: the bike is still placed, at the bare track point.
        DebugError("Bike::ResetBikeToTrackSpacePosition: Could not find a valid starting point!!!\n");
    }

    // atan2(x, z) measures from +z, but the bike's forward axis is +x, so a quarter turn comes
    // off. A track running along +x gives pi/2 - pi/2 = 0, which leaves the bike unturned.
    trackPlace.heading = std::atan2(direction.x, direction.z) - kPi * 0.5f;
    const Quaternion bikeRotation = Quaternion::FromAxisAngle(trackPlace.heading, kUp);
    // The height depends on the rotation, so the heading has to be worked out first.
    spot.y += FindRespawnHeight(spot, bikeRotation);
    PlaceAtRest(spot, bikeRotation);
}

// Writes the bike's own position and rotation even without a chassis, and gives the body the same
// values so the two agree. All motion is cleared, so a launch speed can only be set afterwards.
void Bike::PlaceAtRest(const Vector3& at, const Quaternion& turn) {
    position = at;
    rotation = turn;
    if (!chassis)
        return;
    chassis->SetPosition(at);
    chassis->SetRotation(turn);
    chassis->SetLinearVelocity(Vector3());
    chassis->SetAngularVelocity(Vector3());
    // Upright where it stands: the constraint's frames follow the placed chassis before
    // the next physics step (physics/UprightConstraint.h).
    if (vehicle)
        vehicle->ResetLean();
}

// Clears what the last run left in the handling and contact state. The crash record is not reset
// here: LaunchAtRespawnSpeed still reads speedAtCrash from it.
void Bike::ClearRunState() {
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
}

void Bike::AnnounceRespawn() {
    // Sent once the bike stands at its new place with its run state cleared; the bike itself is
    // the message's data.
    MessageServer::Instance()->SendMessage(0, messages::kBikeResetToTrack.Id(), this);
    effects.grenadeShadowHide = false;
    life.resetFlag = true;
    effects.shadowUpdateCountdown = kShadowRefreshesAfterRespawn;
}

// [SECTION] messages

intptr_t Bike::OnMessage(int id, void* data) {
    // A new message needs a row here and a handler taking the untyped data pointer. Handlers
    // return 0 when they refuse a message and 1 otherwise.
    static constexpr MessageRow<Bike> kRows[] = {
        {messages::kReset, &Bike::OnReset},
        {messages::kInitBike, &Bike::OnInitBike},
        {messages::kWrongWayReset, &Bike::OnWrongWayReset},
        {messages::kResetBike, &Bike::OnResetBike},
        {messages::kRaceStart, &Bike::OnRaceStart},
        {messages::kActivateCrashingBike, &Bike::OnActivateCrashingBike},
        {messages::kActivateFinalCrashingBike, &Bike::OnActivateFinalCrashingBike},
        {messages::kActivateInvisibleCrash, &Bike::OnActivateInvisibleCrash},
        {messages::kDeactivateCrashingBike, &Bike::OnDeactivateCrashingBike},
        {kMessageContactAdded, &Bike::OnContactAdded},
        {kMessageContactRemoved, &Bike::OnContactRemoved},
    };
    return AnswerMessage(kRows, *this, id, data);
}

// A bike without a rider does not count as a victim, so it still takes respawn and crash messages.
bool Bike::RiderIsJackVictim() const { return rider && rider->IsJackVictim(); }

intptr_t Bike::OnReset(void*) { return RespawnOnTrack(RespawnMessage::kReset, nullptr); }
intptr_t Bike::OnInitBike(void* data) { return RespawnOnTrack(RespawnMessage::kInitBike, data); }
intptr_t Bike::OnWrongWayReset(void* data) { return RespawnOnTrack(RespawnMessage::kWrongWayReset, data); }

// The three respawn messages share this path and work on lastSafeTrackPosition: the grid messages
// overwrite it, StepBackFromCrash lowers it, and the placement reads the result. Changing the
// order would place the bike at an outdated position.
intptr_t Bike::RespawnOnTrack(RespawnMessage message, void* trackPosition) {
    if (RiderIsJackVictim())
        return 0;
    // "reset" comes back where the bike was last safe, the others at their grid slot
    // from the position they carry.
    const bool reset = message == RespawnMessage::kReset;
    // "reset" carries no position and skips this call; for the other two, missing data ends the
    // respawn before anything is changed.
    if (!reset && !TakeTrackPosition(trackPosition))
        return 0;
    BikeTrack* track = BikeTrack::Get();
    // The message still counts as answered, and a position it carried has already been stored.
    if (!track)
        return 1;
    const float length = track->GetLength();
    const float line = reset ? kMiddleLine : MoveToGridSlot(length, message == RespawnMessage::kInitBike);
    StepBackFromCrash(length, reset);
    // The last argument asks for the free-spot search. Only "reset" wants it; the grid messages
    // keep their slots even with other bikes close by.
    ResetBikeToTrackSpacePosition(trackPlace.lastSafeTrackPosition, line, reset);
    life.timeAlive = 0.0f;
    // Has to follow the placement, which zeroes the velocity and sets the rotation that the launch
    // direction comes from.
    if (reset)
        LaunchAtRespawnSpeed();
    skidMarks->EndStrips();
    return 1;
}

// The data must point to a single float in laps. It becomes both the current and the last safe
// position.
bool Bike::TakeTrackPosition(const void* trackPosition) {
    if (!trackPosition) {
        DebugError("Bike::OnMessage: a track position message without a position\n");
        return false;
    }
    SetTrackPosition(*static_cast<const float*>(trackPosition));
    trackPlace.lastSafeTrackPosition = trackPlace.totalTrackPosition;
    return true;
}

// Adds the slot's offset to the position TakeTrackPosition has just stored, and returns the slot's
// lateral line.
float Bike::MoveToGridSlot(float trackLength, bool initBike) {
    SetTrackPosition(trackPlace.totalTrackPosition +
                     GridOffset(slot, trackLength, GameParameters::Instance()->game_mode,
                                LevelSettings::Instance()->rabbitInitialLead));
    // The respawn is placed from the last safe position, so without this line the slot offset
    // would have no effect on it.
    trackPlace.lastSafeTrackPosition = trackPlace.totalTrackPosition;
    if (initBike) {
        InitSfx();
        handling.boostAmount = GameSettings::Instance()->minBoost;
        // Only whole laps count: a grid position of 2.97 sets the counters to 2.
        if (rider)
            rider->SetLapCounters(static_cast<int>(std::trunc(trackPlace.totalTrackPosition)));
    }
    if (rider && initBike)
        rider->InitCheckpoints(trackPlace.totalTrackPosition);
    else if (rider)
        rider->ResumeCheckpoints(trackPlace.totalTrackPosition);
    return GridLateral(slot);
}

// Picks one distance in metres from the kind of crash. Obstacle crashes, and traffic crashes of
// bikes without a human rider, use the obstacle distance; a human's traffic crash uses the traffic
// distance; other kinds give 0.
void Bike::StepBackFromCrash(float trackLength, bool reset) {
    const bool human = rider && rider->IsHuman();
    const GameSettings2* settings = GameSettings2::Instance();
    float back = 0.0f;
    if (crash.crashKind == kCrashKindObstacle || (crash.crashKind == kCrashKindTraffic && !human))
        back = settings->respawnMetresBackObstacle;
    else if (crash.crashKind == kCrashKindTraffic)
        back = settings->respawnMetresBackTraffic;
    // Replaces the distance chosen above instead of adding to it, and applies even when the crash
    // kind gave none.
    if (reset && GameParameters::Instance()->game_mode == kGameModeTimedAssault && !human)
        back = settings->respawnMetresBackTimedAssault;
    // Metres become laps: 30 m on a 3000 m track takes 4.205 back to 4.195. Near the start the
    // result stops at 0, so 0.002 less 0.01 gives 0.
    if (trackLength > 0.0f)
        trackPlace.lastSafeTrackPosition =
            std::max(trackPlace.lastSafeTrackPosition - back / trackLength, 0.0f);
}

void Bike::LaunchAtRespawnSpeed() {
    const GameSettings* settings = GameSettings::Instance();
    // With a factor of 0.5 and a maximum of 60, a crash at 160 km/h gives 80 and is cut to 60; one
    // at 80 gives 40. The body takes metres per second, so the result is converted below.
    const float kmh =
        std::clamp(settings->respawnSpeedFactor * crash.speedAtCrash, 0.0f, settings->respawnMaxSpeed);
    const Vector3 forward = rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    if (chassis)
        chassis->SetLinearVelocity(forward * (kmh * kMetresPerSecondPerKmh));
    // The override is held both in the driver input and in the vehicle; both are cleared before
    // the lean is reset.
    driverInput.leanOver = Vehicle::kNoLeanOverride;
    if (vehicle) {
        vehicle->leanOverride = Vehicle::kNoLeanOverride;
        vehicle->ResetLean();
    }
}

// Places the bike straight from the level settings, without the track: its track position stays as
// it was, no ground is searched and no respawn is announced.
intptr_t Bike::OnResetBike(void*) {
    const LevelSettings* level = LevelSettings::Instance();
    PlaceAtRest(level->bikeInitialPosition, Quaternion::FromAxisAngle(level->bikeInitialRotation, kUp));
    life.resetPosition = position;
    handling.boostRamp = 0.0f;
    skidMarks->EndStrips();
    return 1;
}

intptr_t Bike::OnRaceStart(void*) {
    crash.crashState = kCrashRiding;
    return 1;
}

// The data, when given, points to an int; without it the crash uses variant 0.
intptr_t Bike::OnActivateCrashingBike(void* variant) {
    return RequestCrash(variant ? *static_cast<int*>(variant) : 0);
}

intptr_t Bike::OnActivateFinalCrashingBike(void*) {
    // A refused request must not leave impulses behind for a later crash.
    if (!RequestCrash(kFinalCrashVariant))
        return 0;
    // The last crash of a race throws the bike up and over.
    const Quaternion h = Quaternion::FromAxisAngle(trackPlace.heading, kUp);
    // Grows with speed and is full from 100 on. At 50 the scale is 0.5, so the bike gets 3.75
    // forward and 2.5 upward, both turned into its heading.
    const float scale = std::min(GetSpeed() * 0.01f, 1.0f);
    crash.extraCrashAngularImpulse = h.Rotate(Vector3(RandomSigned() * 0.03f, 0.0f, 1.0f)) * (-5.0f * scale);
    crash.extraCrashImpulse = h.Rotate(Vector3(1.5f, 1.0f, 0.0f)) * (5.0f * scale);
    return 1;
}

intptr_t Bike::OnActivateInvisibleCrash(void*) { return RequestCrash(kInvisibleCrashVariant); }

// Records the speed and velocities at the moment of the request, since the crash itself is carried
// out later. speedAtCrash also sets the launch speed of the next "reset".
intptr_t Bike::RequestCrash(int variant) {
    if (RiderIsJackVictim())
        return 0;
    crash.speedAtCrash = GetSpeed();
    if (rider && rider->IsHuman())
        ForceFeedback::Instance()->Rumble(rider->GetId(), 0, 1.0f, 1.0f, 0);
    if (chassis) {
        crash.crashLinearVelocity = chassis->GetLinearVelocity();
        crash.crashAngularVelocity = chassis->GetAngularVelocity();
    }
    crash.crashState = kCrashRequested;
    crash.crashVariant = variant;
    return 1;
}

intptr_t Bike::OnDeactivateCrashingBike(void*) {
    if (RiderIsJackVictim())
        return 0;
    crash.crashState = kCrashEndRequested;
    return 1;
}

// The record's code tells contacts of the crash pieces from those of the bike itself; each kind
// has its own handler.
intptr_t Bike::OnContactAdded(void* data) {
    if (!data)
        return MissingContactRecord();
    const auto& record = *static_cast<const ContactAddedData*>(data);
    if (record.code == kCrashPieceListenerCode)
        OnCrashPieceImpact(record);
    else
        OnCollision(record);
    return 1;
}

intptr_t Bike::OnContactRemoved(void* data) {
    if (!data)
        return MissingContactRecord();
    const auto& record = *static_cast<const ContactRemovedData*>(data);
    // The end of a crash piece's contact needs no work, but the message still counts as answered.
    if (record.code != kCrashPieceListenerCode)
        OnContactEnded(record);
    return 1;
}

intptr_t Bike::MissingContactRecord() {
    DebugError("Bike::OnMessage: a contact message without its record\n");
    return 0;
}
