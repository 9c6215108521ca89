#pragma once
// The race's bikes and riders as the missions make them: bikes and riders join the
// biker manager, which owns them; the player's rider gets a human controller.
// Computer riders get no controller until their planners exist. Installed by the
// in-game state for the life of a level.
#include "game/MissionRacers.h"

class LevelRacers : public RacerFactory {
public:
    Object* CreateBike(int id, int variant, int participant) override;
    void AddBike(Object* bike) override;
    Object* CreateRider(int id, int riderModel, Object* bike) override;
    void CreateController(Object* rider, bool human, int plannerSlot) override;
    void SetTeam(Object* rider, int team, bool gangMember) override;
    void AddRider(Object* rider) override;
    std::vector<Object*> GetBikes() override;
    std::vector<Object*> GetRiders() override;
    void ClearRacers() override;

    int humanPlayers = 1;
};
