/*
 * Decides, once per Update, whether a bike has to be sent back to the track, and posts the "reset"
 * message that does it. Update runs its tests in a fixed order: start delay, track, run-away
 * position, then the stuck flag. For a human rider SampleHuman runs just before the flag is read,
 * so a flag it raises is acted on in the same call. SendReset also drops the running sample, and
 * the next one begins from wherever the bike then is.
 */
#include "physics/BikeWatchdog.h"

#include "core/Debug.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeRiders.h"
#include "physics/BikeTrack.h"

#include <cmath>

namespace {

constexpr const char* kRunAwayReason = "the physics went mad";
constexpr const char* kStuckReason = "it is stuck";

bool OutOfRange(float x) {
    // The negated range test also catches NaN, whose comparisons are all false; exactly 10000 is
    // still in range.
    return !(x >= -BikeWatchdog::kPositionLimit && x <= BikeWatchdog::kPositionLimit);
}

} // namespace

bool BikeWatchdog::IsRunAway(const Vector3& p) {
    return OutOfRange(p.x) || OutOfRange(p.y) || OutOfRange(p.z);
}

void BikeWatchdog::SetStuck(bool raised) {
    stuck = raised;
    // Only lowering the flag rearms it, so a controller that passes true every frame gets one
    // reset.
    if (!raised)
        stuckHandled = false;
}

bool BikeWatchdog::Ready() const { return enabled && startDelay <= 0.0f && bike && BikeTrack::Get(); }

void BikeWatchdog::Update(float dt) {
    if (!enabled || !bike)
        return;
    if (startDelay > 0.0f) {
        // The update that brings the delay to zero still returns; the tests begin with the next
        // one.
        startDelay -= dt;
        return;
    }
    if (!BikeTrack::Get())
        return;
    if (IsRunAway(bike->position)) {
        SendReset(kRunAwayReason);
        return;
    }
    if (bike->IsHumanRider())
        SampleHuman(dt);
    if (stuck && !stuckHandled && Ready()) {
        stuckHandled = true;
        SendReset(kStuckReason);
        // A human's flag is the watchdog's own: it starts over from the new place.
        if (bike->IsHumanRider())
            SetStuck(false);
    }
}

void BikeWatchdog::SampleHuman(float dt) {
    // The first call only marks the start, and its dt is not counted.
    if (!sampleStarted) {
        StartSample();
        return;
    }
    // A sample counts only when the rider pushed, riding and uncrashed, all through it.
    const BikeController* controller = bike->GetController();
    const bool throttleOpen = controller && controller->GetAccelerator() > kStuckPedal;
    const bool pushing = throttleOpen || (controller && controller->GetBrake() > kStuckPedal);
    const bool riding = bike->rider && bike->rider->GetState() == CHAR_STATE_RIDING;
    // One failing frame spoils the whole sample, as the flag can't become true again before
    // StartSample.
    samplePushed = samplePushed && pushing && riding && bike->crash.crashState == kCrashRiding;
    sampleThrottleOpen = sampleThrottleOpen && throttleOpen;
    sampleBelowWalkingPace = sampleBelowWalkingPace && bike->life.storedVelocity.Length() < kWalkingPace;
    // Time past kSampleTime is dropped: at a dt of 0.3 s a sample takes four updates, 1.2 s.
    sampleTimer += dt;
    if (sampleTimer < kSampleTime)
        return;
    if (samplePushed && (StoodStill() || HeldAtWall()))
        ++stuckCount;
    else
        stuckCount = 0;
    if (stuckCount >= kStuckSamples) {
        stuckCount = 0;
        // Lowering first clears stuckHandled, so this counts as a new raise even if the flag was
        // still up.
        SetStuck(false);
        SetStuck(true);
    }
    StartSample();
}

void BikeWatchdog::StartSample() {
    sampleStart = bike->position;
    sampleTimer = 0.0f;
    samplePushed = true;
    sampleThrottleOpen = true;
    sampleBelowWalkingPace = true;
    sampleWallContacts = bike->life.wallContacts;
    sampleStarted = true;
}

// Measures the straight line between the sample's two ends, so a small circle also counts as
// standing still.
bool BikeWatchdog::StoodStill() const { return (bike->position - sampleStart).Length() < kStuckDistance; }

bool BikeWatchdog::HeldAtWall() const {
    const bool wallTouched = bike->life.wallContacts != sampleWallContacts;
    return sampleThrottleOpen && sampleBelowWalkingPace && wallTouched;
}

void BikeWatchdog::SendReset(const char* why) {
    const Vector3& p = bike->position;
    DebugTrace("resetting char %d, because %s. position = (%f,%f,%f) GameTime = %f\n",
               bike->rider ? bike->rider->GetId() : bike->slot, why, double(p.x), double(p.y), double(p.z),
               double(TimeInfo::Instance()->GetTotalTime()));
    ++resets;
    sampleStarted = false;
    stuckCount = 0;
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(bike, messages::kReset.Id(), nullptr);
}
