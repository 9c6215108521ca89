/*
 * Owns the riders, bikes and planners of a race and answers questions about them: who is where,
 * who is nearest, who leads and whom a weapon should aim at. Riders enter through AddRider, and
 * their order in the list matters, since indices 0 and 1 are read as the players. Track queries
 * rest on each bike's totalTrackPosition, counted in laps, and mostly go through WrappedDistance.
 * Clear deletes what the lists and planner slots hold.
 */
#include "riders/BikerManager.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/ComputerBikeAi.h"

#include <algorithm>
#include <cmath>

namespace {

// The computer riders' strength read again reaches every controller.
class RiderDifficultyListener : public DifficultyListener {
public:
    void OnDifficultySettingsChanged() override { BikerManager::Instance()->NotifySettingsChanged(); }
};
RiderDifficultyListener riderDifficultyListener;

} // namespace

BikerManager::BikerManager() {
    BikeRoster::Install(this);
    DifficultyListener::Install(&riderDifficultyListener);
}

// The roster is withdrawn only while it is still this manager, so one installed later stays in
// place.
BikerManager::~BikerManager() {
    Clear();
    DifficultyListener::Install(nullptr);
    if (BikeRoster::Get() == this)
        BikeRoster::Install(nullptr);
}

bool BikerManager::Reset() {
    ridersInCombat = 0;
    bestGangWarCheckpoint = 0;
    for (ComputerBikeAi*& planner : planners)
        planner = nullptr;
    roundRobinPlanner = kNoPlanner;
    return true;
}

// ReleaseAll runs on all riders before the first is deleted, so none lets go of its things after
// another rider has been destroyed here. Bikes go after their riders. Emptied lists and null
// planner slots make a repeated call harmless, as when the destructor follows an explicit Clear.
bool BikerManager::Clear() {
    for (auto it = riders.rbegin(); it != riders.rend(); ++it)
        (*it)->ReleaseAll();
    while (!riders.empty()) {
        delete riders.back();
        riders.pop_back();
    }
    std::vector<Character*>().swap(riders);
    for (Bike* bike : bikes)
        delete bike;
    std::vector<Bike*>().swap(bikes);
    for (ComputerBikeAi*& planner : planners) {
        delete planner;
        planner = nullptr;
    }
    roundRobinPlanner = kNoPlanner;
    return true;
}

// [SECTION] lists and lookups

BikeRider* BikerManager::GetRider(int index) const { return GetCharacter(index); }

Character* BikerManager::GetCharacter(int index) const {
    if (index < 0 || index >= static_cast<int>(riders.size()))
        return nullptr;
    return riders[static_cast<size_t>(index)];
}

// Relies on the positions UpdateRacePosition last stored; between updates of single riders two may
// share a position, and the first in the list is returned.
Character* BikerManager::GetCharacterByPosition(int position) const {
    for (Character* rider : riders)
        if (rider->racePosition == position)
            return rider;
    return nullptr;
}

Character* BikerManager::GetCharacterByBike(const Bike* bike) const {
    Character* found = nullptr;
    for (Character* rider : riders)
        if (bike && rider->GetBike() == bike)
            found = rider;
    return found;
}

int BikerManager::FindBikeIndex(const RigidBody* body) const {
    if (!body)
        return -1;
    for (size_t i = 0; i < bikes.size(); ++i)
        if (bikes[i]->GetChassis() == body)
            return static_cast<int>(i);
    return -1;
}

int BikerManager::GetActiveRiderCount() const {
    return static_cast<int>(std::count_if(riders.begin(), riders.end(),
                                          [](const Character* rider) { return !rider->IsInactive(); }));
}

// An accepted rider belongs to the manager and is deleted by Clear. A refused one is not deleted
// here and stays with the caller.
bool BikerManager::AddRider(Character* rider) {
    if (!rider)
        return false;
    if (static_cast<int>(riders.size()) >= kMaxRiders) {
        DebugError("BikerManager::AddRider - the race holds %d riders already; rider %d refused\n",
                   kMaxRiders, rider->GetId());
        return false;
    }
    riders.push_back(rider);
    rider->StartListening();
    return true;
}

// Takes ownership even on failure. Setting the planner a slot already holds must not delete it,
// hence the comparison.
void BikerManager::SetPlanner(int slot, ComputerBikeAi* planner) {
    if (slot < 0 || slot >= kPlannerSlots) {
        DebugError("BikerManager::SetPlanner - no planner slot %d; the planner is deleted\n", slot);
        delete planner;
        return;
    }
    if (planners[slot] != planner)
        delete planners[slot];
    planners[slot] = planner;
}

ComputerBikeAi* BikerManager::GetPlanner(int slot) const {
    return slot >= 0 && slot < kPlannerSlots ? planners[slot] : nullptr;
}

void BikerManager::SetLights(Light* first, Light* second) {
    firstLight = first;
    secondLight = second;
}

void BikerManager::NotifySettingsChanged() {
    for (Character* rider : riders)
        if (BikeController* controller = rider->GetController())
            controller->SettingsChanged();
}

// Teams oppose each other in pairs: team ^ 1 turns 0 into 1 and 1 into 0. The reported direction
// is not used.
bool BikerManager::AnyOpponentScouting(int team) const {
    for (Character* rider : riders) {
        BikeController* controller = rider->GetController();
        bool forward = false;
        if (rider->team == (team ^ 1) && controller && controller->GetScoutDirection(&forward))
            return true;
    }
    return false;
}

// The radius depends on the rider who may catch fire, not on the owner; a rider without a
// controller gets the human radius.
void BikerManager::IgniteRidersNear(const Vector3& point, int owner, int protectedRider) {
    const GameSettings* settings = GameSettings::Instance();
    const float human = settings->humanFireExplosionRadius;
    const float computer = settings->aiFireExplosionRadius;
    for (Character* rider : riders) {
        if (rider->IsInactive() || rider->IsOnFire() || rider->GetId() == protectedRider)
            continue;
        BikeController* controller = rider->GetController();
        const float radius = controller && controller->IsComputerControlled() ? computer : human;
        if ((rider->GetPosition() - point).LengthSquared() < radius * radius)
            rider->SetOnFire(owner);
    }
}

// Picks the riding character with the lowest score inside the cone and range. The direction must
// have unit length, since the dot product over the distance is used as a cosine.
Character* BikerManager::FindAimTarget(const Character* shooter, const Vector3& origin,
                                       const Vector3& direction, float coneAngle, float range,
                                       Character* current) const {
    // The cone opens towards 140 degrees close by.
    constexpr float kWideCone = 2.443461f;
    constexpr float kCloseRange = 3.5f;
    constexpr float kPerMetreClose = 0.2857143f;
    // A new target must beat the current one by this much.
    constexpr float kHysteresis = 0.04f;
    const bool gangWar = GameParameters::Instance()->raceType == kRaceTypeGangWar;
    Character* best = nullptr;
    float bestScore = kNoDistance;
    float currentScore = kNoDistance;
    for (Character* rider : riders) {
        if (rider == shooter || !rider->IsRiding())
            continue;
        const Vector3 offset = rider->GetPosition() - origin;
        const float q = offset.LengthSquared();
        if (q >= range * range || q <= 0.0f)
            continue; // out of range, or at the muzzle (no direction)
        const float w = std::sqrt(q);
        const float c = std::acos(std::clamp(offset.Dot(direction) / w, -1.0f, 1.0f));
        // Below 3.5 the cone widens linearly: at 1.75 it is halfway between coneAngle and
        // kWideCone.
        const float cone = w >= kCloseRange
                               ? coneAngle
                               : coneAngle + (kWideCone - coneAngle) * (kCloseRange - w) * kPerMetreClose;
        const float half = cone * 0.5f;
        if (!(c < half))
            continue;
        // The squared distance is divided by 2 on the axis and by nearly 1 at the cone's edge. A
        // rider 10 away dead ahead scores 50 and beats one 8 away at the edge with about 64. The
        // angle test above has already ruled out a zero half angle.
        float score = q / ((half - c) / half + 1.0f);
        if (gangWar && shooter) {
            if (rider->team == shooter->team)
                score *= 2.0f;
            else if (!rider->GetTeamLeader() && rider->HasTeamBandana())
                score *= 0.5f;
        }
        if (rider == current)
            currentScore = score;
        if (score < bestScore) {
            bestScore = score;
            best = rider;
        }
    }
    if (!best)
        return nullptr;
    // With the current target at 50.00, a rival at 49.98 does not take over, but one at 49.90
    // does.
    return current && bestScore > currentScore - kHysteresis ? current : best;
}

// [SECTION] track distances

float BikerManager::ProgressOf(const BikeRider* rider) const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    return bike ? bike->trackPlace.totalTrackPosition : 0.0f;
}

// The result is in laps; GetDistance multiplies by the track length.
float BikerManager::GetDistanceDifference(const Bike* a, const Bike* b) const {
    return (a ? a->trackPlace.totalTrackPosition : 0.0f) - (b ? b->trackPlace.totalTrackPosition : 0.0f);
}

// Gives the signed short way from B to A, from minus half a lap up to but not including plus half.
// For 0.95 and 0.05, x is 1001.4, its fraction 0.4, and the result -0.1 laps: A is behind. The
// added 1000 keeps x positive, so trunc rounds down, as long as B leads by less than 1000 laps.
float BikerManager::WrappedDistance(float progressA, float progressB, float trackLength) {
    // In double: 1000.5 in float would keep only four decimals of the laps.
    const double x = double(progressA) - double(progressB) + 1000.5;
    return float((x - std::trunc(x) - 0.5) * double(trackLength));
}

float BikerManager::GetWrappedLapDistance(float a, float b) { return std::fabs(WrappedDistance(a, b, 1.0f)); }

float BikerManager::GetDistance(const BikeRider* a, const BikeRider* b) const {
    return (ProgressOf(a) - ProgressOf(b)) * trackLength;
}

float BikerManager::GetWrappedDistance(const BikeRider* a, const BikeRider* b) const {
    return WrappedDistance(ProgressOf(a), ProgressOf(b), trackLength);
}

// The flag lets the first player's progress replace the initial 0 even when it is negative.
// Without a player on a bike the result is 0.
float BikerManager::GetPlayersProgress() const {
    const int players = GameParameters::Instance()->player_count >= 2 ? 2 : 1;
    float best = 0.0f;
    bool any = false;
    for (int i = 0; i < players; ++i) {
        const Character* rider = GetCharacter(i);
        if (!rider || !rider->GetBike())
            continue;
        const float p = rider->GetBike()->trackPlace.totalTrackPosition;
        best = any ? std::max(best, p) : p;
        any = true;
    }
    return best;
}

float BikerManager::GetProgressToPlayers(const Bike* bike) const {
    return (bike ? bike->trackPlace.totalTrackPosition : 0.0f) - GetPlayersProgress();
}

float BikerManager::GetWrappedProgressToPlayers(const Bike* bike) const {
    if (!bike)
        return 0.0f;
    const float d = WrappedDistance(bike->trackPlace.totalTrackPosition, GetPlayersProgress(), 1.0f);
    // WrappedDistance returns exactly half a lap as -0.5; here it counts as ahead.
    return d == -0.5f ? 0.5f : d;
}

// In laps, at most 0.5. It is also 0 when no player has a bike, so 0 does not prove that a player
// is there.
float BikerManager::GetDistanceToPlayers(float trackPosition) const {
    const int players = GameParameters::Instance()->player_count >= 2 ? 2 : 1;
    float nearest = 0.0f;
    bool any = false;
    for (int i = 0; i < players; ++i) {
        const Character* rider = GetCharacter(i);
        if (!rider || !rider->GetBike())
            continue;
        const float d = GetWrappedLapDistance(rider->GetBike()->trackPlace.totalTrackPosition, trackPosition);
        nearest = any ? std::min(nearest, d) : d;
        any = true;
    }
    return nearest;
}

// The distance keeps its sign, positive when the other rider is ahead, and only its size decides
// who is nearest. With no other active rider it is set to kNoDistance and null is returned.
BikeRider* BikerManager::GetNearestRider(const BikeRider* rider, float* distance) const {
    BikeRider* nearest = nullptr;
    float best = kNoDistance;
    for (Character* other : riders) {
        if (other == rider || other->IsInactive())
            continue;
        const float d = GetWrappedDistance(other, rider);
        if (!nearest || std::fabs(d) < std::fabs(best)) {
            nearest = other;
            best = d;
        }
    }
    *distance = best;
    return nearest;
}

// Distances wrap, so a rider over half a lap ahead counts as behind. The minimum skips riders
// practically level with this one.
Character* BikerManager::GetNearestRiderAhead(const BikeRider* rider) const {
    Character* nearest = nullptr;
    float best = kNoDistance;
    for (Character* other : riders) {
        if (other == rider || other->IsInactive())
            continue;
        const float d = GetWrappedDistance(other, rider);
        if (d > kMinDistanceAhead && d < best) {
            nearest = other;
            best = d;
        }
    }
    return nearest;
}

Character* BikerManager::GetRaceLeader(const Bike* excluded) const {
    Character* leader = nullptr;
    float best = -1.0f;
    for (Character* rider : riders) {
        Bike* bike = rider->GetBike();
        if (!rider->IsRiding() || !bike || bike == excluded)
            continue;
        if (bike->trackPlace.totalTrackPosition > best) {
            best = bike->trackPlace.totalTrackPosition;
            leader = rider;
        }
    }
    return leader;
}

// Both times are taken for the same lap index, derived from this rider's lap and not the leader's.
// The result is -1 when the bike has no rider, nobody leads or the rider is the leader.
float BikerManager::GetTimeBehindLeader(const Bike* bike) const {
    Character* rider = GetCharacterByBike(bike);
    Character* leader = GetRaceLeader(nullptr);
    if (!rider || !leader || leader == rider)
        return -1.0f;
    const int lastLap = rider->GetLap() - 2;
    return rider->GetRaceTime(lastLap) - leader->GetRaceTime(lastLap);
}

// The position is one plus the number of riders ahead. Equal progress is settled by the lower id,
// so level riders with different ids do not share a place: ids 1 and 3 leading together become
// first and second. Only the given rider's stored position changes, so each rider needs a call of
// its own.
int BikerManager::UpdateRacePosition(Character* rider) {
    if (!rider)
        return 0;
    const float own = ProgressOf(rider);
    int position = 1;
    for (const Character* other : riders) {
        if (other == rider)
            continue;
        const float theirs = ProgressOf(other);
        if (theirs > own || (theirs == own && other->GetId() < rider->GetId()))
            ++position;
    }
    rider->racePosition = position;
    return position;
}

// The counter rises with each request, whatever the search answers.
bool BikerManager::ClearTrafficNear(float lateral, float lapFraction, float lookAhead, bool human) {
    ++trafficClearRequests;
    // A player's respawn spot is cleared of traffic; a computer rider's only looks.
    return AStar::ClearTrafficNear(lateral, lapFraction, lookAhead, human);
}
