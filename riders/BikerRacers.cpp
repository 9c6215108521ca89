/*
 * Builds the race's bikes, passes them to the biker manager and, when the racers are cleared,
 * deletes them before the collision shapes go. A new bike is the caller's until AddBike hands it
 * over; GetBikes returns a separate list of the same bikes.
 */
#include "riders/BikerRacers.h"

#include "physics/Bike.h"
#include "riders/BikerManager.h"

void BikerRacers::LoadCollisionShapes(const std::vector<int>& bikeVariants) {
    Bike::LoadCollisionShapes(bikeVariants);
}

Object* BikerRacers::CreateBike(int /*id*/, int variant, int participant) {
    Bike* bike = new Bike;
    bike->Init(variant, participant);
    bike->InitTrackPosition();
    return bike;
}

void BikerRacers::AddBike(Object* bike) {
    if (bike)
        BikerManager::Instance()->AddBike(static_cast<Bike*>(bike));
}

std::vector<Object*> BikerRacers::GetBikes() {
    std::vector<Object*> bikes;
    for (Bike* bike : BikerManager::Instance()->GetBikes())
        bikes.push_back(bike);
    return bikes;
}

void BikerRacers::ClearRacers() {
    BikerManager::Instance()->Clear();
    Bike::ReleaseCollisionShapes();
}
