#pragma once
// What bikes and bike controllers call of the riders and of the biker manager. The
// riders live above physics/, so this folder declares the two interfaces and riders/
// implements them: `BikeRider` is the rider that sits on a bike (riders/ `Character`),
// `BikeRoster` the race's lists of riders and bikes (riders/ `BikerManager`), which
// the biker manager installs with BikeRoster::Install. Until it does, an empty roster
// answers: no riders, no bikes.
#include "core/RiderStates.h"
#include "core/Vector.h"

#include <vector>

class Bike;
class BikeController;
class MessageListener;
class Ragdoll;
class RigidBody;

// Held weapon kinds.
inline constexpr int kWeaponShotgun = 5;
inline constexpr int kWeaponNone = 11;

class BikeRider {
public:
    static constexpr float kBandanaNeverChanged = -1e9f;

    virtual ~BikeRider() = default;

    virtual int GetId() const = 0;
    virtual CharState GetState() const = 0;
    virtual bool IsInactive() const = 0;
    virtual bool IsHuman() const = 0;
    virtual bool IsRiding() const = 0;
    virtual bool IsWoosy() const = 0;
    virtual bool IsJackVictim() const = 0;
    virtual bool HasClub() const = 0;
    virtual int GetWeaponKind() const = 0;
    // Petrol bombs and grenades.
    virtual bool IsThrownKind(int kind) const = 0;
    // Below 0 once the rider's time in survival mode is over.
    virtual float GetSurvivalTime() const = 0;
    // The brake applied once the survival time is over ("survivalExtraBrake").
    virtual float GetSurvivalExtraBrake() const = 0;
    virtual float GetStamina() const = 0;
    virtual void SetStamina(float stamina) = 0;
    // Lowers the stamina, not below 0 (a non-finite amount is ignored).
    virtual void ReduceStamina(float amount) = 0;
    // Turns woosy once the stamina is spent; true when it did (the attacker may be null).
    virtual bool MakeWoosy(BikeRider* attacker) = 0;
    virtual float GetHitFadeTimer() const = 0;
    virtual Vector3 GetPosition() const = 0;
    virtual void SetFellFromWoosy(bool fell) = 0;
    // The lap counters from the whole laps of the start position ("init bike"), and
    // the lap the rider is in (at least 1).
    virtual void SetLapCounters(int laps) = 0;
    virtual int GetLap() const = 0;
    // The split points and checkpoints from the grid position ("init bike").
    virtual void InitCheckpoints(float startPosition) = 0;
    // The same from where a wrong-way reset puts the bike back (its grid slot's offset
    // behind its best position): a split already passed stays passed, so a bike put
    // back just behind the start line never counts the line twice.
    virtual void ResumeCheckpoints(float position) = 0;
    virtual void StartNitro() = 0;
    virtual void ContinueNitroAnimation() = 0;
    virtual void StopNitro() = 0;
    virtual void StartScrapeSound(float dt) = 0;
    virtual void StopScrapeSound() = 0;
    // The voice line (the rider type's code is put before it) after the delay in
    // seconds, at once for 0.
    virtual void PlayVoice(const char* line, float delay) = 0;
    // The other rider's bike lies on this bike's left, in bike axes.
    virtual bool IsOnLeft(const BikeRider* other) const = 0;
    // Receives "bike crash" and the other rider messages.
    virtual MessageListener* GetListener() = 0;
    virtual Bike* GetBike() const = 0;
    virtual BikeController* GetController() const = 0;
    // The ragdoll the rider is thrown off as; null without one.
    virtual Ragdoll* GetRagdoll() const { return nullptr; }

    // The gang war's team handling at the end of a crash: a rider with a team leader is
    // marked killed and goes inactive, and comes back at the leader unless it is out of
    // the war or its leader is a computer rider. Riders without teams have no leader.
    virtual BikeRider* GetTeamLeader() const { return nullptr; }
    // The gang war's team (0 or 1) and the game time the bandana last changed hands
    // at this leader (the markers over its bike pulse after it).
    virtual int GetTeam() const { return 0; }
    virtual float GetBandanaChangeTime() const { return kBandanaNeverChanged; }
    // The rider still rides the bike it started on (a jack swaps bikes).
    virtual bool RidesStartingBike() const { return true; }
    virtual void MarkKilled() {}
    virtual bool IsKilled() const { return false; }
    virtual void RequestInactive(bool inactive) = 0;
    virtual void UpdateActiveState() = 0;
    virtual void RespawnAtLeader() {}
    // The sparks of a burning crash at the first piece (dt, its position and velocity).
    virtual void EmitCrashSparks(float /*dt*/, const Vector3& /*position*/, const Vector3& /*velocity*/) {}
    // The particles of a hit on the rider's head (the bike's collision damage).
    virtual void EmitHeadHitParticles() {}
};

class BikeRoster {
public:
    virtual ~BikeRoster() = default;

    // The installed roster, or the empty one.
    static BikeRoster* Get();
    // Null puts the empty roster back.
    static void Install(BikeRoster* roster);

    virtual const std::vector<Bike*>& GetBikes() const;
    // The rider with that id, or null.
    virtual BikeRider* GetRider(int /*index*/) const { return nullptr; }
    virtual int GetRiderCount() const { return 0; }
    // Index of the bike whose chassis is the body, -1 when none.
    virtual int FindBikeIndex(const RigidBody* /*body*/) const { return -1; }
    // Signed metres from b to a, wrapped into half a lap.
    virtual float GetWrappedDistance(const BikeRider* /*a*/, const BikeRider* /*b*/) const { return 0.0f; }
    // The other active rider with the smallest |wrapped distance|; the signed distance
    // to `distance` (1e20 and null when there is none).
    virtual BikeRider* GetNearestRider(const BikeRider* /*rider*/, float* distance) const {
        *distance = 1e20f;
        return nullptr;
    }
    // The bike's progress minus the players' progress, wrapped into (-0.5, 0.5] laps.
    virtual float GetWrappedProgressToPlayers(const Bike* /*bike*/) const { return 0.0f; }
    // The gang-war team whose leader holds the bandana.
    virtual int GetBandanaTeam() const { return 0; }
    // The obstacle planner's traffic clearing at a respawn spot (its answer is not used).
    virtual bool ClearTrafficNear(float /*lateral*/, float /*lapFraction*/, float /*lookAhead*/,
                                  bool /*human*/) {
        return false;
    }
};
