#pragma once
// The race's riders and bikes: two owned lists (rider index = the rider's id, human
// players first, at most kMaxRiders riders), the computer riders' ten path planners,
// the two scene lights that light riders and bikes, and the distance questions asked
// about them. It installs itself as the bikes' roster.
//
// The in-game frame calls, after the physics step: UpdateActiveStates,
// UpdateAfterPhysics, UpdateAiPlanning, then the cameras, then Update with its nine
// phases over controllers, bikes and riders (BikerManagerRace.cpp). Every per-rider
// pass skips a rider that is inactive or has no bike.
//
// Life: Reset begins every participant set-up; Clear releases and deletes every rider
// (last first), every bike (first first) and the planners. The lights are not owned.
#include "core/MessageListener.h"
#include "core/Singleton.h"
#include "physics/BikeRiders.h"
#include "riders/RiderIds.h"

#include <vector>

class Camera;
class Character;
class ComputerBikeAi;
class Light;

class BikerManager : public Singleton<BikerManager>, public BikeRoster, public MessageListener {
public:
    static constexpr int kPlannerSlots = 10;
    static constexpr int kNoPlanner = -1;
    // Riders nearer than this ahead are not "ahead" (metres).
    static constexpr float kMinDistanceAhead = 2.0f;
    static constexpr float kNoDistance = 1e20f;

    BikerManager();
    ~BikerManager() override;
    intptr_t OnMessage(int, void*) override { return 0; }

    // The per-race counters; the planner slots are emptied without deleting them.
    bool Reset();
    // Releases and deletes every rider (last first), every bike (first first) and the
    // planners.
    bool Clear();

    // [SECTION] lists and lookups
    const std::vector<Bike*>& GetBikes() const override { return bikes; }
    BikeRider* GetRider(int index) const override;
    int GetRiderCount() const override { return static_cast<int>(riders.size()); }
    Character* GetCharacter(int index) const;
    // The first rider in that race position, null when none.
    Character* GetCharacterByPosition(int position) const;
    // The last rider whose bike it is, null when none.
    Character* GetCharacterByBike(const Bike* bike) const;
    int FindBikeIndex(const RigidBody* body) const override;
    int GetActiveRiderCount() const;
    // A rider held here hears the race's broadcasts ("race start") until it is deleted.
    // A rider past kMaxRiders is refused with an error line (false): the caller keeps
    // and deletes it.
    bool AddRider(Character* rider);
    void AddBike(Bike* bike) { bikes.push_back(bike); }

    // The planner slots (owned from here on); a planner left in the slot is deleted.
    void SetPlanner(int slot, ComputerBikeAi* planner);
    ComputerBikeAi* GetPlanner(int slot) const;
    int GetRoundRobinPlanner() const { return roundRobinPlanner; }

    // The two lights of the riders and bikes: the ambient one, whose colour each bike
    // tints, and the directional one, which takes the bike's colour. Null: untinted.
    void SetLights(Light* first, Light* second);
    Light* GetFirstLight() const { return firstLight; }
    Light* GetSecondLight() const { return secondLight; }

    // Every rider's controller hears that the settings changed.
    void NotifySettingsChanged();
    // A rider of the other team (team XOR 1) scouts.
    bool AnyOpponentScouting(int team) const;
    // A road fire at the point sets alight every active rider near it that is not yet
    // burning (computer riders within "aiFireExplosionRadius", humans within
    // "humanFireExplosionRadius"); the fire spares `protectedRider` (-1: none).
    void IgniteRidersNear(const Vector3& point, int owner, int protectedRider);
    // The riding rider the shooter's gun aims at: inside the cone of `coneAngle` radians
    // about the unit `direction` from `origin` (opening towards 140 degrees within
    // 3.5 m), nearer than `range`, the best score the nearest and most central; in gang
    // war the own team counts double and the other leader with the bandana half. The
    // current target stays unless another beats it by more than 0.04. Null when none.
    Character* FindAimTarget(const Character* shooter, const Vector3& origin, const Vector3& direction,
                             float coneAngle, float range, Character* current) const;

    // [SECTION] track distances (p = a bike's laps + lap fraction, L = track length)
    // pa - pb in laps.
    float GetDistanceDifference(const Bike* a, const Bike* b) const;
    // (pa - pb) x L, not wrapped.
    float GetDistance(const BikeRider* a, const BikeRider* b) const;
    // (frac(pa - pb + 1000.5) - 0.5) x L: signed metres from b to a within half a lap.
    float GetWrappedDistance(const BikeRider* a, const BikeRider* b) const override;
    // Signed laps from b to a wrapped into half a lap, times the track length.
    static float WrappedDistance(float progressA, float progressB, float trackLength);
    // |frac(a - b + 1000.5) - 0.5| in laps.
    static float GetWrappedLapDistance(float a, float b);
    // The players' progress: rider 0's, with two players the larger of riders 0 and 1;
    // a missing rider is skipped, with none it is 0.
    float GetPlayersProgress() const;
    float GetProgressToPlayers(const Bike* bike) const;
    float GetWrappedProgressToPlayers(const Bike* bike) const override;
    // The wrapped lap distance from the players (the nearer one with two players) to
    // the track position; 0 without players.
    float GetDistanceToPlayers(float trackPosition) const;
    BikeRider* GetNearestRider(const BikeRider* rider, float* distance) const override;
    // The active rider with the smallest wrapped distance ahead above 2 m, or null.
    Character* GetNearestRiderAhead(const BikeRider* rider) const;
    // The riding rider whose bike is furthest on (above -1), the excluded bike aside.
    Character* GetRaceLeader(const Bike* excluded) const;
    // -1 for the leader's bike; otherwise the race time of the laps before the
    // rider's current one, minus the leader's.
    float GetTimeBehindLeader(const Bike* bike) const;
    // 1 + the riders ahead (equal progress: the lower id is ahead); stored as the
    // rider's race position.
    int UpdateRacePosition(Character* rider);
    bool ClearTrafficNear(float lateral, float lapFraction, float lookAhead, bool human) override;
    int GetBandanaTeam() const override { return bandanaTeam; }

    // [SECTION] the frame (BikerManagerRace.cpp)
    void UpdateActiveStates();
    void UpdateAfterPhysics();
    void UpdateAiPlanning(float dt);
    void Update(float dt);
    // Bikes and riders not hidden by the mask (bit i: rider i and its bike), each lit
    // by the two lights in its bike's colour.
    void Render();
    // Every bike's shadow near the camera.
    void RenderShadows(const Camera& camera);
    // After the scene: every bike's ring, lights and markers over its rider, the last
    // bike of the list first.
    void RenderIndicators();
    // The bikes' due shadow textures (see Bike::UpdateShadow), drawn before the scene.
    void DrawShadowTextures();

    int hiddenRiders = 0;
    // Told the name of each pass as it starts, and null when UpdateAfterPhysics,
    // UpdateAiPlanning or Update ends (profiling and tests); null: none.
    using PassObserver = void (*)(const char* pass);
    static inline PassObserver passObserver = nullptr;

    // The current track's length in metres (set by the level).
    float trackLength = 0.0f;
    int humanPlayers = 1;
    int bandanaTeam = 0;
    int trafficClearRequests = 0;
    // Shared values of the race the set-up resets.
    int ridersInCombat = 0;
    int bestGangWarCheckpoint = 0;

private:
    float ProgressOf(const BikeRider* rider) const;
    bool IsDrivenRider(const Character* rider) const;
    bool IsPlannerRiding(int slot) const;
    void PlanRoundRobin(float dt);
    // Draws one bike or rider with the lights in the bike's colour.
    void RenderTinted(const Bike& bike, void (*draw)(void* what), void* what);

    std::vector<Character*> riders;
    std::vector<Bike*> bikes;
    ComputerBikeAi* planners[kPlannerSlots] = {};
    int roundRobinPlanner = kNoPlanner;
    Light* firstLight = nullptr;
    Light* secondLight = nullptr;
};
