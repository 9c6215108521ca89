#pragma once
// A rider on a plain bike at a track progress, held by the biker manager (its Clear
// deletes both).
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

namespace ridertest {

inline Character* AddRider(int id, float progress, int humans = 1) {
    Character* rider = new Character;
    rider->id = id;
    rider->humanPlayers = humans;
    Bike* bike = new Bike;
    bike->trackPlace.totalTrackPosition = progress;
    rider->SetBike(bike);
    rider->Activate();
    BikerManager::Instance()->AddRider(rider);
    BikerManager::Instance()->AddBike(bike);
    return rider;
}

} // namespace ridertest
