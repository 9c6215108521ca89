#pragma once
// The missions' racer factory of a level: the bike half is the bikes' own
// (BikerRacers); the rider half here makes the riders on their bikes, gives the
// player's rider a human controller and keeps the riders in the biker manager, which
// owns them. Computer riders get no controller until their planners exist. Installed
// by the in-game state for the life of a level.
#include "riders/BikerRacers.h"

class LevelRacers : public BikerRacers {
public:
    Object* CreateRider(int id, int riderModel, Object* bike) override;
    void CreateController(Object* rider, bool human, int plannerSlot) override;
    void SetTeam(Object* rider, int team, bool gangMember) override;
    void AddRider(Object* rider) override;
    std::vector<Object*> GetRiders() override;

    int humanPlayers = 1;
};
