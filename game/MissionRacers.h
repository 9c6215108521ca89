#pragma once
// What the missions need of the riders and bikes, which live above game/: the in-game
// state installs the implementations (the bike half comes with the bikes, the rest
// with the riders). Until then the do-nothing defaults answer: nothing is created and
// the race view holds no riders.
//
// RacerFactory makes and keeps the race's bikes and riders; the missions keep the
// bookkeeping (ids, counts, archives, cast names, leaders and formations) and call
// these steps in the set-up's order. Bikes and riders are handed around as the
// Objects that go into cast "bikes".
#include <vector>

class Object;

class RacerFactory {
public:
    virtual ~RacerFactory() = default;

    // The biker manager's per-race counters (first step of every set-up).
    virtual void ResetRaceCounters() {}
    // The computer riders' abilities from the ranks, one per participant.
    virtual void AssignAbilities(int /*playerCount*/, bool /*gangBattle*/,
                                 const std::vector<int>& /*ranks*/) {}
    virtual void LoadCollisionShapes(const std::vector<int>& /*bikeVariants*/) {}
    // A new bike with the id, initialised for the variant and participant and put on
    // the track; null when none can be made.
    virtual Object* CreateBike(int /*id*/, int /*variant*/, int /*participant*/) { return nullptr; }
    // Appends the bike to the biker manager's bike list.
    virtual void AddBike(Object* /*bike*/) {}
    // A new rider with the id and rider model on the bike (its starting bike too).
    virtual Object* CreateRider(int /*id*/, int /*riderModel*/, Object* /*bike*/) { return nullptr; }
    virtual void CreateRagdollPool(Object* /*rider*/, int /*count*/) {}
    virtual void AssignRagdoll(Object* /*rider*/, int /*index*/) {}
    // The rider's controller: a human one, or a computer one over a new planner kept
    // in the biker manager's planner slot.
    virtual void CreateController(Object* /*rider*/, bool /*human*/, int /*plannerSlot*/) {}
    virtual void SetTeam(Object* /*rider*/, int /*team*/, bool /*gangMember*/) {}
    // Null: the rider leads (or rides alone).
    virtual void SetLeader(Object* /*rider*/, Object* /*leader*/) {}
    virtual void SetFormation(Object* /*rider*/, int /*formation*/) {}
    // Appends the rider to the biker manager's rider list.
    virtual void AddRider(Object* /*rider*/) {}
    virtual void SetBandanaTeam(int /*team*/) {}
    // The rider's checkpoint clock: the seconds allowed to the next checkpoint, with
    // `extra` above 0 one checkpoint further on.
    virtual void UpdateCheckpointTimer(Object* /*rider*/, int /*extra*/) {}

    // The biker manager's lists, and their release.
    virtual std::vector<Object*> GetBikes() { return {}; }
    virtual std::vector<Object*> GetRiders() { return {}; }
    virtual void ClearRacers() {}
};

// A read-only view of the running race for the mission HUD figures. Riders are named
// by index (the rider id); an index without a rider reads as position 0, team 0.
class RaceView {
public:
    virtual ~RaceView() = default;

    virtual int GetRiderCount() const { return 0; }
    // Total track position in laps.
    virtual float GetTrackPosition(int /*rider*/) const { return 0.0f; }
    virtual int GetTeam(int /*rider*/) const { return 0; }
    virtual int GetBandanaTeam() const { return 0; }
    virtual float GetTrackLength() const { return 0.0f; }
    // The other active rider with the smallest wrapped gap (-1 when none); the signed
    // gap in metres goes to `distance` (1e20 when none).
    virtual int GetNearestRider(int /*rider*/, float* distance) const {
        *distance = 1e20f;
        return -1;
    }
    // The nearest active rider more than 2 m ahead, -1 when none.
    virtual int GetNearestRiderAhead(int /*rider*/) const { return -1; }
};
