#pragma once
// The race's riders and bikes: two lists (rider index = the rider's id, human players
// first) and the distance questions asked about them. Stand-in until the riders land:
// it holds the lists, answers the distance formulas and installs itself as the bikes'
// roster; the per-frame phases come with the riders.
#include "core/Singleton.h"
#include "physics/BikeRiders.h"

#include <vector>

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

    void AddRider(Character* rider) { riders.push_back(rider); }
    void AddBike(Bike* bike) { bikes.push_back(bike); }
    // Deletes every rider and bike and empties both lists.
    void Clear();

    // The frame's rider and bike passes, after the physics step and the cameras: the
    // controllers' early update, every bike phase as its own pass, the bikes' render-slot
    // update, the human controllers, the riders' state timers, then the shadows.
    void Update(float dt);
    // After every physics step: the bikes' post-physics pass (dt: the step).
    void UpdateAfterPhysics(float dt);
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
