#pragma once
// The formation strategy of a gang member: it keeps the member in one of its leader's
// two formation slots and steers it, through the formation navigation, to a point of
// the leader's formation. A slot has a home column of the formation's six; every update
// the member looks at all six columns and moves to the one whose way from the own bike
// is least obstructed by the other riders, the ring distance from the home column
// counting against a far one, and only when the new column is clearly better.
//
// Points are (lateral metres to the right, metres ahead of the leader). The leader's
// formation number picks the row of the table; a computer leader's formation is a
// little narrower than a human's. The slots themselves are the leader's
// (Character::ClaimFormationSlot and friends); the controller updates this strategy in
// formation mode and releases the slot when the mode ends.
#include "core/Object.h"
#include "core/Vector.h"

class AiFormationNavigation;
class Character;

class AiFormationStrategy : public Object {
public:
    static constexpr int kFormations = 4;
    static constexpr int kColumns = 6;
    static constexpr int kNoSlot = 0xffff;
    static constexpr float kUnscored = 1000000.0f;
    // Riders farther than this (metres) from the way to a point do not obstruct it.
    static constexpr float kObstructionRange = 50.0f;
    // A rider right on the way counts as this far from it (metres).
    static constexpr float kMinObstructionDistance = 0.01f;
    static constexpr float kMinDirectionLength = 0.000001f;

    // Section "AiFormationStrategy": one set for all riders.
    struct Settings {
        float switchTargetThreshold = 0.9f;
        float leaderObstructionWeighting = 2.0f;
        float collisionCheckXScale = 2.8f;
        float obstructionScale = 7.0f;
        float sideScoreWeight = 160.0f;
        float steeringSpringyness = 0.3f;
    };
    static Settings& GetSettings() { return settings; }

    // Column `column` of formation `formation` (both in range): x lateral, y ahead.
    static Vector2 FormationPoint(int formation, int column, bool computerLeader);
    static int HomeColumn(int slot);
    // |a - b| round the ring of six columns (at most 3).
    static int RingDistance(int a, int b);
    // A formation number out of 0..3 is brought into it; `logged` keeps it to one line.
    static int ClampFormation(int formation, bool* logged);
    // How much a rider at `other` obstructs the way from `from` to `to` (all track
    // metres: x across, y along), by the settings' stretch, scale and weight.
    static float Obstruction(const Vector2& from, const Vector2& to, const Vector2& other);

    AiFormationStrategy(Character* rider, AiFormationNavigation* navigation);
    ~AiFormationStrategy() override;
    const char* GetClassName() const override { return "AiFormationStrategy"; }
    void Serialize(Serializer& serializer, const char* name) override;

    // Without a slot it starts (takes one); then it re-evaluates the column.
    void Update(float dt);
    // Aims the navigation at the leader's bike and takes the best free slot.
    void Start();
    // Scores the free slots (one more each call) and claims the best; false when none.
    bool ChooseSlot();
    void ReleaseSlot();
    // Forgets the slot without giving it back and aims at the leader's bike again.
    void Reset();
    // The slot's home column in the leader's current formation ("change formation").
    void ApplySlotColumn();
    // Moves to the least obstructed column of the formation when it is clearly better.
    void Reevaluate();

    int GetSlot() const { return slot; }
    int GetColumn() const { return column; }
    // The column's point in the leader's current formation.
    Vector2 ColumnPoint(int column) const;

private:
    Character* Leader() const;
    int LeaderFormation() const;
    bool IsComputerLeader() const;
    void AimAtLeader();
    void PlacePoint(const Vector2& point);
    // A bike's place in track metres (x across, y along), its distance taken relative to
    // `reference` laps within half a lap.
    Vector2 TrackMetres(const Character& rider, float reference) const;

    AiFormationNavigation* navigation;
    Character* rider;
    int slot = kNoSlot;
    int column = 0;
    Vector2 ownPosition;
    float slotScores[2] = {kUnscored, kUnscored};
    int rescoringIndex = 0;
    mutable bool formationLogged = false;

    static Settings settings;
};
