#pragma once
// The scout strategy of a gang member: a run ahead of its leader and back, or back to
// the leader alone. It moves a desired gap to the leader (metres, positive ahead) at a
// fixed rate and lets the race navigation follow the leader with that gap; once the
// gap is back at the leader and the rider within 20 m of it, the run is done and the
// controller puts the member back into formation. A run ahead that is to stay holds
// its gap instead of turning back.
#include "core/Object.h"

class AiRaceNavigation;
class Character;

class AiScoutStrategy : public Object {
public:
    enum Kind : int {
        kKindBack = 0,       // back to the leader
        kKindOutAndBack = 1, // out to the run distance, then back
        kKindOutAndStay = 2, // out to the run distance, then hold there
        kKindNone = 3,
    };
    enum Phase : int {
        kPhaseReturning = 0,
        kPhaseRunningOut = 1,
        kPhaseHolding = 2,
        kPhaseNone = 3,
    };
    static constexpr float kDoneDistance = 20.0f; // metres from the leader
    static constexpr float kBackSpeed = 6.0f;     // m/s of a run that starts by itself

    AiScoutStrategy(Character* rider, AiRaceNavigation* navigation);
    const char* GetClassName() const override { return "AiScoutStrategy"; }
    void Serialize(Serializer& serializer, const char* name) override;

    // A run of that kind: the gap starts at the rider's distance to its leader and
    // moves at `speed` (m/s) out to `distance` (metres) or back to 0.
    void Start(Kind kind, float distance, float speed);
    void Update(float dt);

    bool IsDone() const { return done; }
    Phase GetPhase() const { return phase; }
    Kind GetKind() const { return kind; }
    float GetGap() const { return gap; }
    float GetGapSpeed() const { return gapSpeed; }

private:
    AiRaceNavigation* navigation;
    Character* leader = nullptr;
    Character* rider;
    float runDistance = 0.0f;
    float gapSpeed = 0.0f;
    float gap = 0.0f;
    bool done = false;
    bool started = false;
    Kind kind = kKindNone;
    Phase phase = kPhaseNone;
};
