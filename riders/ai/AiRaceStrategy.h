#pragma once
// The race strategy of a computer rider: it chooses the race navigation's speed profile
// (neutral in a race; in gang war leading while the leader's team holds the bandana and
// trailing while it does not), keeps the band's reference on its race target, and, after
// the bandana changed hands, drives the gang leader's fall-back: an extra trailing
// distance that lets the new holder get away before the chase resumes. The profiles come
// from AiRaceStrategyParameters, read at each use.
#include "core/Object.h"
#include "riders/ai/AiRaceRules.h"

class AiRaceNavigation;
class Character;

class AiRaceStrategy : public Object {
public:
    enum Profile : int {
        kProfileNeutral = 0,
        kProfileLeading = 1,
        kProfileTrailing = 2,
    };
    static constexpr int kFirstRider = 0;
    // The rider whose fall-back a flag exchange starts (the second team's leader).
    static constexpr int kFallBackRider = 1;

    AiRaceStrategy(Character* rider, AiRaceNavigation* navigation);
    const char* GetClassName() const override { return "AiRaceStrategy"; }
    void Serialize(Serializer& serializer, const char* name) override;

    // Fall-back 0, race target rider 0; in gang war rider 1, whose team does not hold
    // the bandana, takes its controller's flag-exchange request and falls back.
    void Init();
    void Update(float dt);
    void SetNeutral();
    void SetLeading();
    void SetTrailing();
    // The setter of the current profile again (after the parameters changed).
    void ReapplyMode();
    void StartFallBack(Character* target);
    void UpdateFallBack(float dt);

    void SetRaceTarget(Character* target) { raceTarget = target; }
    Character* GetRaceTarget() const { return raceTarget; }
    Profile GetProfile() const { return profile; }
    const airace::FallBack& GetFallBack() const { return fallBack; }

private:
    bool TeamHoldsBandana() const;
    // Takes the controller's flag-exchange request when this rider falls back for it.
    bool TakeFlagExchangeRequest();

    Profile profile = kProfileNeutral;
    AiRaceNavigation* navigation;
    Character* raceTarget = nullptr;
    Character* rider;
    airace::FallBack fallBack;
};
