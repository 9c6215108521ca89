#pragma once
// The race's riders and bikes: two lists (rider index = the rider's id, human players
// first) and the distance questions asked about them. Stand-in until the riders land:
// it holds the lists, answers the distance formulas and installs itself as the bikes'
// roster; the per-frame phases come with the riders.
#include "core/Singleton.h"
#include "physics/BikeRiders.h"

#include <vector>

class Camera;
class Character;

class BikerManager : public Singleton<BikerManager>, public BikeRoster {
public:
    BikerManager();
    ~BikerManager() override;

    const std::vector<Bike*>& GetBikes() const override { return bikes; }
    BikeRider* GetRider(int index) const override;
    int GetRiderCount() const override { return static_cast<int>(riders.size()); }
    Character* GetCharacter(int index) const;
    int FindBikeIndex(const RigidBody* body) const override;
    float GetWrappedDistance(const BikeRider* a, const BikeRider* b) const override;
    BikeRider* GetNearestRider(const BikeRider* rider, float* distance) const override;
    float GetWrappedProgressToPlayers(const Bike* bike) const override;
    bool ClearTrafficNear(float lateral, float lapFraction, float lookAhead, bool human) override;
    // (progress a - progress b) x track length, not wrapped.
    float GetDistance(const BikeRider* a, const BikeRider* b) const;

    // Signed laps from b to a wrapped into half a lap, times the track length.
    static float WrappedDistance(float progressA, float progressB, float trackLength);

    // A rider held here hears the race's broadcasts ("race start") until it is deleted.
    void AddRider(Character* rider);
    void AddBike(Bike* bike) { bikes.push_back(bike); }
    // Deletes every rider and bike and empties both lists.
    void Clear();

    // The frame (BikerManagerRace.cpp), in the in-game state's order: after the physics
    // step UpdateActiveStates, UpdateAfterPhysics and UpdateAiPlanning, then the
    // cameras, then Update with its phases over controllers, bikes and riders.
    void UpdateActiveStates();
    void UpdateAfterPhysics();
    void UpdateAiPlanning(float dt);
    void Update(float dt);
    // Bikes and riders not hidden by the mask (bit i: rider i and its bike).
    void Render();
    // Every bike's shadow near the camera.
    void RenderShadows(const Camera& camera);

    // 1 + the riders ahead (equal progress: the lower id is ahead); stored as the
    // rider's race position.
    int UpdateRacePosition(Character* rider);
    // The first rider in that race position, null when none.
    Character* GetCharacterByPosition(int position) const;
    int GetActiveRiderCount() const;
    // -1 for the leader's bike; otherwise the race time of the laps before the
    // rider's current one, minus the leader's.
    float GetTimeBehindLeader(const Bike* bike) const;
    // The riding rider whose bike is furthest on (above -1), the excluded bike aside.
    Character* GetRaceLeader(const Bike* excluded) const;

    int hiddenRiders = 0;
    // Told the name of each pass as it starts (profiling and tests); null: none.
    using PassObserver = void (*)(const char* pass);
    static inline PassObserver passObserver = nullptr;

    // The current track's length in metres (set by the level).
    float trackLength = 0.0f;
    int humanPlayers = 1;
    int bandanaTeam = 0;
    int trafficClearRequests = 0;

private:
    float ProgressOf(const BikeRider* rider) const;

    std::vector<Character*> riders;
    std::vector<Bike*> bikes;
};
