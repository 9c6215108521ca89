#pragma once
// The combat strategy of a computer rider: it circles its opponent through eight side
// points round the opponent's bike (behind, beside, ahead), steering to one of them
// through the formation navigation. Now and then it weighs the point it holds against
// its two neighbours and moves when one is clearly better; when the rider has drifted
// far from its point it chooses again among all eight. Points held long count against
// themselves, points off the road's middle too, so the rider keeps moving round. While
// it fights it weaves: the lateral of its point swells and shrinks.
//
// Points are (lateral metres to the right, metres ahead of the opponent), scaled by the
// settings. The controller updates it in combat mode and calls TrackPoint with the
// routine flag clear when it hands the steering over to combat.
#include "core/Object.h"
#include "core/Vector.h"

class AiFormationNavigation;
class Character;

class AiCombatStrategy : public Object {
public:
    static constexpr int kPoints = 8;
    static constexpr float kNoScore = 1e20f;
    // Neighbours weighed in a routine choice, and in a forced one (the whole ring).
    static constexpr int kRoutineReach = 1;
    static constexpr int kForcedReach = 4;

    // Section "combat strategy": one set for all riders.
    struct Settings {
        float switchThreshold = 0.2f;
        float timeWeight = 0.05f;
        float sideScoreWeight = 160.0f;
        float timeDecrement = 0.2f;
        float swapWait = 1.5f;
        float sidePointWeighting = 10.0f;
        float frontPointWeighting = 15.0f;
        float xFormationScale = 1.0f;
        float yFormationScale = 1.0f;
        float forceReselectionDistance = 3.0f;
        float steeringSpringyness = 0.3f;
    };
    static Settings& GetSettings() { return settings; }

    // Side point `index` (0..7) with the settings' scales: x lateral, y ahead.
    static Vector2 SidePoint(int index);
    // The navigation's lateral scale at a weave phase: 1 + sin(2 phase) / 3.
    static float WeaveScale(float phase);

    AiCombatStrategy(Character* rider, AiFormationNavigation* navigation);
    const char* GetClassName() const override { return "AiCombatStrategy"; }
    void Serialize(Serializer& serializer, const char* name) override;

    // A new opponent: fresh timers, point 0, the navigation aimed at its bike.
    void SetTarget(Character* target);
    void Update(float dt);
    // The timers, then a choice when one is due (routine) or forced.
    void TrackPoint(bool routine, float dt);

    Character* GetTarget() const { return target; }
    int GetCurrentPoint() const { return currentPoint; }
    float GetPointTimer(int index) const { return timers[index]; }
    float GetSwapTimer() const { return swapTimer; }
    float GetWeavePhase() const { return weavePhase; }

private:
    // Score of a point: its weighted distance from the rider, its side, its use and its kind.
    float Score(int index) const;
    void Choose(bool forced);
    void PlacePoint(int index);

    AiFormationNavigation* navigation;
    Character* target = nullptr;
    Character* rider;
    float timers[kPoints] = {};
    int currentPoint = 0;
    float currentScore = kNoScore;
    float swapTimer = 0.0f;
    float weavePhase = 0.0f;

    static Settings settings;
};
