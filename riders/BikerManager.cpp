#include "riders/BikerManager.h"

#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "riders/Character.h"

#include <algorithm>
#include <cmath>

BikerManager::BikerManager() { BikeRoster::Install(this); }

BikerManager::~BikerManager() {
    Clear();
    if (BikeRoster::Get() == this)
        BikeRoster::Install(nullptr);
}

BikeRider* BikerManager::GetRider(int index) const { return GetCharacter(index); }

Character* BikerManager::GetCharacter(int index) const {
    if (index < 0 || index >= static_cast<int>(riders.size()))
        return nullptr;
    return riders[index];
}

int BikerManager::FindBikeIndex(const RigidBody* body) const {
    if (!body)
        return -1;
    for (size_t i = 0; i < bikes.size(); ++i)
        if (bikes[i]->GetChassis() == body)
            return static_cast<int>(i);
    return -1;
}

float BikerManager::ProgressOf(const BikeRider* rider) const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    return bike ? bike->trackPlace.totalTrackPosition : 0.0f;
}

float BikerManager::WrappedDistance(float progressA, float progressB, float trackLength) {
    const float x = progressA - progressB + 1000.5f;
    return (x - std::trunc(x) - 0.5f) * trackLength;
}

float BikerManager::GetDistance(const BikeRider* a, const BikeRider* b) const {
    return (ProgressOf(a) - ProgressOf(b)) * trackLength;
}

float BikerManager::GetWrappedDistance(const BikeRider* a, const BikeRider* b) const {
    return WrappedDistance(ProgressOf(a), ProgressOf(b), trackLength);
}

BikeRider* BikerManager::GetNearestRider(const BikeRider* rider, float* distance) const {
    BikeRider* nearest = nullptr;
    float best = 1e20f;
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

float BikerManager::GetWrappedProgressToPlayers(const Bike* bike) const {
    if (!bike)
        return 0.0f;
    // The players' progress: the leading human rider's.
    float players = -1e30f;
    for (Character* rider : riders)
        if (rider->IsHuman() && rider->GetBike())
            players = std::max(players, rider->GetBike()->trackPlace.totalTrackPosition);
    if (players < -1e29f)
        return 0.0f;
    float d = bike->trackPlace.totalTrackPosition - players;
    d -= std::floor(d + 0.5f);
    return d == -0.5f ? 0.5f : d;
}

bool BikerManager::ClearTrafficNear(float, float, float, bool) {
    ++trafficClearRequests;
    return false;
}

void BikerManager::AddRider(Character* rider) {
    if (!rider)
        return;
    riders.push_back(rider);
    rider->StartListening();
}

void BikerManager::Clear() {
    for (Character* rider : riders)
        delete rider;
    for (Bike* bike : bikes)
        delete bike;
    riders.clear();
    bikes.clear();
}
