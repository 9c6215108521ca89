#pragma once
// The bike half of the missions' racer factory: the chassis bodies of the race's
// variants, bikes made with Init and put on the track, kept in the biker manager's
// list, and their deletion with the bodies at the end of the race. The rider steps
// answer as the do-nothing defaults until the riders land.
#include "game/MissionRacers.h"

class BikerRacers : public RacerFactory {
public:
    void LoadCollisionShapes(const std::vector<int>& bikeVariants) override;
    Object* CreateBike(int id, int variant, int participant) override;
    void AddBike(Object* bike) override;
    std::vector<Object*> GetBikes() override;
    // Deletes every rider and bike, then the chassis bodies.
    void ClearRacers() override;
};
