/*
 * Gives a rider a place in the formation round its team leader and moves it to a better one when
 * others are in the way. A slot is a claim held with the leader; a column is the place ridden,
 * which starts at the slot's home column and may change while the claim stays. Update claims a
 * slot if none is held, then Reevaluate scores the columns, and PlacePoint passes a chosen place
 * to the navigation. The leader is looked up through the rider at each use, so a claim must be
 * released before the rider's leader changes.
 */
#include "riders/ai/AiFormationStrategy.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiFormationNavigation.h"
#include "riders/ai/AiFormationRules.h"
#include "riders/ai/AiRaceRules.h"

#include <algorithm>
#include <cmath>

AiFormationStrategy::Settings AiFormationStrategy::settings;

namespace {

// Lateral metres to the right of the leader, by formation and column; a human leader's
// formation is wider.
constexpr float kHumanLeaderLateral[AiFormationStrategy::kFormations][AiFormationStrategy::kColumns] = {
    {-4, 0, 4, 4, 0, -4},
    {-4, 0, 4, 4, 0, -4},
    {-1, -4, 1, 4, 4, -4},
    {-1, -4, 1, 4, 4, -4},
};
// Rows are formations and columns the places within one, matching kAhead entry by entry, so the
// tables have to be edited together. Formation 0, column 0 is 3 m left and 10 m ahead of a
// computer leader.
constexpr float kComputerLeaderLateral[AiFormationStrategy::kFormations][AiFormationStrategy::kColumns] = {
    {-3, 0, 3, 3, 0, -3},
    {-3, 0, 3, 3, 0, -3},
    {-1, -3, 1, 3, 3, -3},
    {-1, -3, 1, 3, 3, -3},
};
// Metres ahead of the leader (negative behind).
constexpr float kAhead[AiFormationStrategy::kFormations][AiFormationStrategy::kColumns] = {
    {10, 14, 10, -8, -14, -8},
    {-4, -7, -4, 5, 7, 5},
    {8, 9, 16, 9, -2, -2},
    {-6, -7, -12, -7, 2, 2},
};
// Slot 0 starts in column 0 and slot 1 in column 2, which in formations 0 and 1 are mirrored
// places left and right of the leader.
constexpr int kHomeColumns[Character::kFormationSlots] = {0, 2};
constexpr float kCentreLateral = 0.5f;

float Square(float x) { return x * x; }

} // namespace

// [SECTION] the tables

Vector2 AiFormationStrategy::FormationPoint(int formation, int column, bool computerLeader) {
    const float lateral =
        computerLeader ? kComputerLeaderLateral[formation][column] : kHumanLeaderLateral[formation][column];
    return {lateral, kAhead[formation][column]};
}

int AiFormationStrategy::HomeColumn(int slot) {
    return slot >= 0 && slot < Character::kFormationSlots ? kHomeColumns[slot] : 0;
}

// Columns count as a ring, so the shorter way round is taken: with six of them, 0 and 5 are 1
// apart and 0 and 3 are 3 apart.
int AiFormationStrategy::RingDistance(int a, int b) {
    const int apart = std::abs(a - b);
    return apart > kColumns / 2 ? kColumns - apart : apart;
}

int AiFormationStrategy::ClampFormation(int formation, bool* logged) {
    if (formation >= 0 && formation < kFormations)
        return formation;
    const int clamped = std::clamp(formation, 0, kFormations - 1);
    // The caller's flag limits the warning to one per flag, as the formation is looked up many
    // times in each update. A null flag clamps silently.
    if (logged && !*logged) {
        DebugWarning("AiFormationStrategy: formation %d is out of 0..%d, riding formation %d\n", formation,
                     kFormations - 1, clamped);
        *logged = true;
    }
    return clamped;
}

// Scores how much a rider at `other` blocks the straight way between two places, higher the nearer
// it is. Across-road metres are stretched first, so the range and the floor below apply to
// stretched distances.
float AiFormationStrategy::Obstruction(const Vector2& from, const Vector2& to, const Vector2& other) {
    const float stretch = settings.collisionCheckXScale;
    Vector2 way = to - from;
    way.x *= stretch;
    const float length = way.Length();
    // A way too short to normalise is used as it is, avoiding a division by zero. For a zero way
    // the distance is then simply that to the other rider.
    const Vector2 direction = length > kMinDirectionLength ? way * (1.0f / length) : way;
    Vector2 toOther = other - from;
    toOther.x *= stretch;
    const float along = toOther.Dot(direction);
    const float across = (toOther - direction * along).Length();
    float distance = across;
    // Past either end the overshoot is added to the sideways distance. On a way from (0, 0) to (0,
    // 10), a rider at (0, 12) is 2 away and one at (0, -3) is 3 away.
    if (along < 0.0f)
        distance += std::fabs(along);
    else if (std::fabs(along) > length)
        distance += std::fabs(along) - length;
    if (distance > kObstructionRange)
        return 0.0f;
    // The floor keeps the quotient below finite when a rider sits right on the way.
    distance = std::max(distance, kMinObstructionDistance);
    return settings.leaderObstructionWeighting * (settings.obstructionScale / distance);
}

// [SECTION] life

AiFormationStrategy::AiFormationStrategy(Character* rider, AiFormationNavigation* navigation)
    : navigation(navigation), rider(rider) {}

// Hands the claim back to the leader. While a slot is held, the rider and its leader must
// therefore still exist when the strategy is destroyed.
AiFormationStrategy::~AiFormationStrategy() { ReleaseSlot(); }

void AiFormationStrategy::Serialize(Serializer& s, const char* name) {
    s.BeginSection("AiFormationStrategy", name);
    s.SerializeFloat("switchTargetThreshold", settings.switchTargetThreshold);
    s.SerializeFloat("leaderObstructionWeighting", settings.leaderObstructionWeighting);
    s.SerializeFloat("collisionCheckXScale", settings.collisionCheckXScale);
    s.SerializeFloat("obstructionScale", settings.obstructionScale);
    s.SerializeFloat("sideScoreWeight", settings.sideScoreWeight);
    s.SerializeFloat("steeringSpringyness", settings.steeringSpringyness);
    s.EndSection();
}

Character* AiFormationStrategy::Leader() const { return rider ? rider->teamLeader : nullptr; }

bool AiFormationStrategy::IsComputerLeader() const {
    const Character* leader = Leader();
    if (!leader)
        return true;
    // The controller decides when there is one; the character's own human flag counts only without
    // it. With no leader at all the narrower computer table applies.
    BikeController* controller = leader->GetController();
    return controller ? controller->IsComputerControlled() != 0 : !leader->IsHuman();
}

int AiFormationStrategy::LeaderFormation() const {
    const Character* leader = Leader();
    return ClampFormation(leader ? leader->formation : 0, &formationLogged);
}

Vector2 AiFormationStrategy::ColumnPoint(int columnIndex) const {
    return FormationPoint(LeaderFormation(), std::clamp(columnIndex, 0, kColumns - 1), IsComputerLeader());
}

void AiFormationStrategy::AimAtLeader() {
    const Character* leader = Leader();
    if (navigation && leader)
        navigation->SetTargetBike(leader->GetBike());
}

void AiFormationStrategy::PlacePoint(const Vector2& point) {
    // The tables count metres ahead and the navigation metres behind, hence the sign.
    if (navigation)
        navigation->SetTargetOffset(point.x, -point.y);
}

// [SECTION] slots

void AiFormationStrategy::Update(float) {
    if (!navigation || !Leader())
        return;
    navigation->SetSteeringSpringiness(settings.steeringSpringyness);
    // A failed claim leaves kNoSlot, so a rider without a place tries again at every update.
    if (slot == kNoSlot)
        Start();
    // Combat weaving changes this scale in the navigation; 1 restores the full, steady lateral of
    // the formation.
    navigation->SetLateralScale(1.0f);
    Reevaluate();
}

void AiFormationStrategy::Start() {
    AimAtLeader();
    ChooseSlot();
}

// Claims the free slot with the lowest score and aims at its home column; false if there is none
// to claim. The `slot` field is overwritten without a release, so a held slot has to be given back
// before calling this.
bool AiFormationStrategy::ChooseSlot() {
    Character* leader = Leader();
    if (!leader || !navigation)
        return false;
    const int free = leader->GetFreeFormationSlotCount();
    if (free <= 0)
        return false;
    leader->RestartFormationSlotSearch();
    int best = kNoSlot;
    float bestScore = 0.0f;
    for (int walk = 0; walk < free; ++walk) {
        const int candidate = leader->NextFreeFormationSlot();
        if (candidate == Character::kNoFormationSlot)
            break;
        // One free slot is rescored per call, and the others compete with their stored scores. The
        // index counts places in the walk over free slots, not slot numbers.
        if (walk == rescoringIndex) {
            const Vector2 point = ColumnPoint(HomeColumn(candidate));
            float lateral = kCentreLateral;
            // This stays in squared metres, unlike the combat score, so far slots lose by much
            // more than near ones.
            const float distance = navigation->DistanceToOffset(point.x, -point.y, &lateral);
            slotScores[candidate] =
                distance + Square((lateral - kCentreLateral) * 2.0f) * settings.sideScoreWeight;
        }
        if (best == kNoSlot || slotScores[candidate] < bestScore) {
            best = candidate;
            bestScore = slotScores[candidate];
        }
    }
    // Moves on to the next free slot and wraps at the end: with two free it goes 0, 1, 0. An index
    // left too high by a shrunken count rescores nothing once, then returns to 0.
    rescoringIndex = rescoringIndex + 1 >= free ? 0 : rescoringIndex + 1;
    if (best == kNoSlot)
        return false;
    leader->ClaimFormationSlot(best, rider);
    slot = best;
    column = HomeColumn(best);
    PlacePoint(ColumnPoint(column));
    return true;
}

void AiFormationStrategy::ReleaseSlot() {
    if (slot == kNoSlot)
        return;
    if (Character* leader = Leader())
        leader->ReleaseFormationSlot(slot);
    slot = kNoSlot;
}

// Forgets the slot without telling the leader, where ReleaseSlot gives it back. The next Update
// that finds a navigation and a leader claims anew.
void AiFormationStrategy::Reset() {
    slot = kNoSlot;
    AimAtLeader();
}

// Returns the rider to the home column of its slot, undoing any move by Reevaluate, and places the
// point even if the column is unchanged.
void AiFormationStrategy::ApplySlotColumn() {
    if (slot == kNoSlot)
        return;
    column = HomeColumn(slot);
    PlacePoint(ColumnPoint(column));
}

// [SECTION] re-evaluation

Vector2 AiFormationStrategy::TrackMetres(const Character& each, float reference) const {
    const Bike* bike = each.GetBike();
    if (!bike)
        return {};
    const float length = BikerManager::Instance()->trackLength;
    return {bike->trackPlace.lateral * bike->trackPlace.trackWidth,
            airace::WrapLaps(bike->trackPlace.totalTrackPosition - reference) * length};
}

void AiFormationStrategy::Reevaluate() {
    const Character* leader = Leader();
    const Bike* ownBike = rider ? rider->GetBike() : nullptr;
    const Bike* leaderBike = leader ? leader->GetBike() : nullptr;
    if (slot == kNoSlot || !ownBike || !leaderBike)
        return;
    // Along the track everything is measured from the own bike.
    const float reference = ownBike->trackPlace.totalTrackPosition;
    const Vector2 leaderPlace = TrackMetres(*leader, reference);
    ownPosition = TrackMetres(*rider, reference);
    const float width = leaderBike->trackPlace.trackWidth;
    const int home = HomeColumn(slot);
    const BikerManager* manager = BikerManager::Instance();
    int best = column;
    float bestScore = 0.0f, currentScore = 0.0f;
    for (int each = 0; each < kColumns; ++each) {
        const Vector2 offset = ColumnPoint(each);
        Vector2 point = leaderPlace + offset;
        // The column is pulled onto the road before scoring, so that the way being checked ends at
        // a place the rider could take.
        point.x = aiformation::ClampLateralMetres(point.x, offset.x, width);
        // The score is a cost. A home column with nobody near the way scores 0, so the rider
        // drifts back there once it is clear.
        float score = float(RingDistance(home, each));
        for (int index = 0; index < manager->GetRiderCount(); ++index) {
            const Character* other = manager->GetCharacter(index);
            // The leader is not skipped: a way that leads through its bike costs as much as one
            // through any other rider's.
            if (!other || other == rider || other->IsInactive() || !other->GetBike())
                continue;
            score += Obstruction(ownPosition, point, TrackMetres(*other, reference));
        }
        if (each == 0 || score < bestScore) {
            best = each;
            bestScore = score;
        }
        if (each == column)
            currentScore = score;
    }
    // The best cost must undercut a set share of the current one: with a threshold of 0.8 and a
    // current cost of 3 it has to be below 2.4. This keeps riders from swapping to and fro over
    // small differences.
    if (settings.switchTargetThreshold * currentScore > bestScore) {
        column = best;
        PlacePoint(ColumnPoint(column));
    }
}
