#pragma once
// The missions' racer factory of a level: the bike half is the bikes' own
// (BikerRacers); the rider half here makes the riders with their puppets on their
// bikes, gives the players human controllers and the computer riders a planner (kept
// in the biker manager's planner slot) with a computer controller over it, and hands
// the riders, activated, to the biker manager, which owns them. Installed by the
// in-game state for the life of a level.
#include "riders/BikerRacers.h"

class LevelRacers : public BikerRacers {
public:
    void ResetRaceCounters() override;
    // The ability table of the race's riders (before the riders exist).
    void AssignAbilities(int playerCount, bool gangBattle, const std::vector<int>& ranks) override;
    Object* CreateRider(int id, int riderModel, Object* bike) override;
    void CreateController(Object* rider, bool human, int plannerSlot) override;
    void CreateRagdollPool(Object* rider, int count) override;
    void AssignRagdoll(Object* rider, int index) override;
    void SetTeam(Object* rider, int team, bool gangMember) override;
    void SetLeader(Object* rider, Object* leader) override;
    void SetFormation(Object* rider, int formation) override;
    void AddRider(Object* rider) override;
    void SetBandanaTeam(int team) override;
    // The rider's checkpoint clock set (Character::UpdateCheckpointTimer).
    void UpdateCheckpointTimer(Object* rider, int extra) override;
    std::vector<Object*> GetRiders() override;

    int humanPlayers = 1;
};
