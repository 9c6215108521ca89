/*
 * Turns the live state of riders, bikes and track into plain values for the chase camera, the race
 * figures and the HUD. A query about one rider looks him up by index in BikerManager at the moment
 * of the call, so no rider pointer is kept between calls. A missing rider or bike becomes a
 * neutral result (false, -1 or 0) instead of an error. The camera's track view and ray test go to
 * Track and BikeTrack instead of the manager. Positions along the track come from the bike's
 * trackPlace, so a rider without a bike has none.
 */
#include "riders/RiderViews.h"

#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeTrack.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

namespace {

// Riders at this wrapped distance or closer do not count as ahead, which leaves out those level
// with the rider.
constexpr float kAheadMinimum = 2.0f;

// While jacking, the rider on the bike being leapt onto; else the rider itself.
const Character& MountedRider(const Character& rider) {
    // Outside a jack the subject's mounted pose equals its rider pose.
    if (rider.GetState() != CHAR_STATE_JACKING) {
        return rider;
    }
    // Without a jack target the rider's own bike is used. If that bike carries nobody, or its
    // rider is not a Character, the result falls back to the rider, so the returned reference is
    // always valid.
    const Bike* bike = rider.jackTargetBike ? rider.jackTargetBike : rider.GetBike();
    const auto* mounted = bike ? dynamic_cast<const Character*>(bike->rider) : nullptr;
    return mounted ? *mounted : rider;
}

} // namespace

// Fills the subject from the rider, his controller and his bike in one pass. Without a rider or a
// bike it returns false before the first write, so the caller's subject keeps its old contents.
bool RiderChaseSubjects::GetSubject(int index, ChaseSubject& subject) const {
    Character* rider = BikerManager::Instance()->GetCharacter(index);
    Bike* bike = rider ? rider->GetBike() : nullptr;
    if (!bike) {
        return false;
    }
    subject.state = rider->GetState();
    subject.riderPosition = rider->position;
    subject.riderRotation = rider->rotation;
    subject.jackTime = rider->jackTimer;
    subject.jackSide = rider->jackSide;
    subject.jackVictim = rider->IsJackVictim();
    subject.justRespawned = rider->justRespawned;
    // During a jack these two fields follow the rider of the target bike while riderPosition stays
    // with the leaping rider; the camera thus gets both ends of the leap.
    const Character& mounted = MountedRider(*rider);
    subject.mountedPosition = mounted.position;
    subject.mountedRotation = mounted.rotation;
    // The controller may be null; the three flags below then read false.
    BikeController* controller = rider->GetController();
    subject.rearView = controller && controller->rearView;
    subject.computerControlled = controller && controller->IsComputerControlled();
    subject.knockedOff = controller && controller->knockedOff;
    subject.bikePosition = bike->position;
    subject.bikeRotation = bike->rotation;
    subject.displayPosition = bike->GetDisplayPosition();
    subject.crashKind = bike->crash.crashKind;
    subject.bikeReset = rider->justRespawned;
    subject.slideAmount = bike->handling.slideAmountState;
    subject.slideMode = bike->handling.slideKind;
    // The side is never 0: an input of -0.3 gives -1, while 0.0 and 0.3 both give 1.
    subject.slideSide = bike->handling.slideInput < 0.0f ? -1 : 1;
    subject.leanDirection = static_cast<float>(bike->GetLeanDirection());
    subject.movingForward = bike->IsMovingForward();
    subject.velocity = bike->GetLinearVelocity();
    subject.speed = bike->GetSpeed();
    subject.leanAngle = bike->GetLeanAngle();
    subject.lapFraction = bike->trackPlace.lapFraction;
    subject.lateral = bike->trackPlace.lateral;
    subject.massShiftFactor = bike->GetSmoothedMassShiftFactor();
    return true;
}

const TrackView* RiderChaseSubjects::GetTrackView() const {
    const TrackPath* path = Track::Instance()->GetTrackPath();
    return path ? path->GetView() : nullptr;
}

// Writes the fraction just on a hit. With no track loaded or no hit it returns false and leaves
// the caller's value alone.
bool RiderChaseSubjects::CastTrackRay(const Vector3& from, const Vector3& to, float& fraction) const {
    BikeTrack* track = BikeTrack::Get();
    BikeTrack::RayHit hit;
    if (!track || !track->CastRayHit(from, to, &hit)) {
        return false;
    }
    fraction = hit.fraction;
    return true;
}

int RiderRaceView::GetRiderCount() const { return BikerManager::Instance()->GetRiderCount(); }

float RiderRaceView::GetTrackPosition(int index) const {
    Character* rider = BikerManager::Instance()->GetCharacter(index);
    return rider && rider->GetBike() ? rider->GetBike()->trackPlace.totalTrackPosition : 0.0f;
}

int RiderRaceView::GetTeam(int index) const {
    Character* rider = BikerManager::Instance()->GetCharacter(index);
    return rider ? rider->team : 0;
}

int RiderRaceView::GetBandanaTeam() const { return BikerManager::Instance()->bandanaTeam; }

float RiderRaceView::GetTrackLength() const { return BikerManager::Instance()->trackLength; }

// Takes an index but returns the neighbour's id. The distance pointer must not be null, since the
// missing-rider path writes 1e20 through it; otherwise the manager fills it in.
int RiderRaceView::GetNearestRider(int index, float* distance) const {
    BikerManager* manager = BikerManager::Instance();
    Character* rider = manager->GetCharacter(index);
    if (!rider) {
        *distance = 1e20f;
        return -1;
    }
    BikeRider* nearest = manager->GetNearestRider(rider, distance);
    return nearest ? nearest->GetId() : -1;
}

// Scans the whole field for the smallest wrapped distance above kAheadMinimum. With others at -5,
// 1.5, 8 and 30 it picks the one at 8: -5 and 1.5 fail the minimum and 30 is farther. Returns that
// rider's id, or -1 when nobody qualifies.
int RiderRaceView::GetNearestRiderAhead(int index) const {
    BikerManager* manager = BikerManager::Instance();
    Character* rider = manager->GetCharacter(index);
    if (!rider) {
        return -1;
    }
    int best = -1;
    float bestDistance = 1e20f;
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* other = manager->GetCharacter(i);
        if (!other || other == rider || other->IsInactive()) {
            continue;
        }
        float d = manager->GetWrappedDistance(other, rider);
        // The strict comparison keeps the lower index when two riders are equally far ahead.
        if (d > kAheadMinimum && d < bestDistance) {
            bestDistance = d;
            best = other->GetId();
        }
    }
    return best;
}

int RiderHudView::GetLap(int player) const {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider ? rider->GetLap() : -1;
}

int RiderHudView::GetBikeVariant(int player) const {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider && rider->GetBike() ? rider->GetBike()->variant : -1;
}

float RiderHudView::GetProgress(int player) const {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider && rider->GetBike() ? rider->GetBike()->trackPlace.totalTrackPosition : 0.0f;
}

float RiderHudView::GetLateral(int player) const {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider && rider->GetBike() ? rider->GetBike()->trackPlace.lateral : 0.0f;
}

int RiderHudView::GetActiveRiderCount() const { return BikerManager::Instance()->GetActiveRiderCount(); }

// Builds a new list on each call, in index order without the player or riders lacking a bike.
// Inactive riders stay in it with active false, so the HUD decides how to treat them.
std::vector<HudRaceView::RadarBike> RiderHudView::GetOtherBikes(int player) const {
    BikerManager* manager = BikerManager::Instance();
    std::vector<RadarBike> bikes;
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        Character* rider = manager->GetCharacter(index);
        if (index == player || !rider || !rider->GetBike())
            continue;
        RadarBike bike;
        bike.active = !rider->IsInactive();
        bike.progress = rider->GetBike()->trackPlace.totalTrackPosition;
        bike.lateral = rider->GetBike()->trackPlace.lateral;
        bike.team = rider->team;
        bike.leader = true; // riders do not follow leaders yet
        // The bandana is held by a team, so every listed rider of that team is marked.
        bike.holdsBandana = rider->team == manager->bandanaTeam;
        bikes.push_back(bike);
    }
    return bikes;
}

bool RiderHudView::PlayerTeamHoldsBandana(int player) const {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider && rider->team == BikerManager::Instance()->bandanaTeam;
}
