// The planner's life, its node pool, its settings and its track-space tests; the
// search itself is in AStarSearch.cpp.
#include "riders/ai/AStar.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiObstacleManager.h"

#include <algorithm>
#include <cmath>

// Static, so all planners share one set of tuning values and one set of counters.
AStar::Parameters AStar::parameters;
AStar::Statistics AStar::statistics;

namespace {

constexpr const char* kCastName = "bikes";
constexpr const char* kObjectName = "AStar";
// The pool's trace names the first riders of the race.
constexpr int kTracedRiders = 10;

// One fixed pool serves all planners. Free nodes are chained through nextFree, so taking or
// returning one needs no heap allocation.
AStarNode nodePool[AStar::kPoolSize];
AStarNode* freeList = nullptr;
bool poolLinked = false;

} // namespace

// [SECTION] life cycle

AStar::AStar(Character* rider) : rider(rider) {
    // Reserving up front keeps the searches from reallocating while they stay within these sizes.
    openList.reserve(kCells);
    path.reserve(kPathCapacity);
    Reset();
    if (Cast* bikes = CastManager::Instance()->GetCast(kCastName))
        bikes->Add(this, kObjectName);
    // Links the planner at the head of the static list that TracePoolOwners walks.
    nextPlanner = firstPlanner;
    firstPlanner = this;
}

// Returns the grid's nodes to the shared pool, where they would otherwise be lost to the other
// planners, then takes this planner off the list.
AStar::~AStar() {
    Reset();
    // Walking the links instead of the planners lets the same assignment remove the head or a
    // later entry.
    for (AStar** link = &firstPlanner; *link; link = &(*link)->nextPlanner) {
        if (*link == this) {
            *link = nextPlanner;
            break;
        }
    }
}

// Reads or writes the shared parameters, so a change through one planner applies to all of them.
void AStar::Serialize(Serializer& s, const char*) {
    s.BeginSection("AI Parameters", "Unknown");
    s.SerializeFloat("score per radian deviation", parameters.scorePerRadianDeviation);
    s.SerializeFloat("score per unit from the end", parameters.scorePerUnitFromEnd);
    s.SerializeFloat("score per radian from vertical", parameters.scorePerRadianFromVertical);
    s.SerializeFloat("score per grid from centre", parameters.scorePerGridFromCentre);
    s.SerializeFloat("crate attraction", parameters.crateAttraction);
    s.SerializeFloat("deltaDesirabilityThreshold", parameters.deltaDesirabilityThreshold);
    s.SerializeFloat("fMaxScoreCollision", parameters.maxScoreCollision);
    s.SerializeBool("confineToTrackSpace", parameters.confineToTrackSpace);
    s.EndSection();
}

void AStar::ResetStatistics() { statistics = Statistics{}; }

// [SECTION] the node pool

void AStar::InitNodePool() {
    // Relinking while planners still hold nodes would put those nodes on the free list too, and
    // one node could then end up in two grids.
    if (poolLinked && freeNodes < kPoolSize) {
        DebugError("AStar::InitNodePool - %d nodes are still out, the pool is left alone\n",
                   kPoolSize - freeNodes);
        return;
    }
    for (int i = 0; i < kPoolSize; ++i)
        nodePool[i].nextFree = i + 1 < kPoolSize ? &nodePool[i + 1] : nullptr;
    freeList = &nodePool[0];
    freeNodes = kPoolSize;
    poolLinked = true;
}

// Links the pool on first use and pops the head of the free list. Returns null when the pool is
// empty, so callers must check. The node's other fields keep what its last user left in them.
AStarNode* AStar::AllocNode() {
    if (!poolLinked)
        InitNodePool();
    AStarNode* node = freeList;
    if (!node)
        return nullptr;
    freeList = node->nextFree;
    node->nextFree = nullptr;
    --freeNodes;
    // Nodes in use after this allocation: with 3 taken and none returned, kPoolSize - freeNodes is
    // 3.
    statistics.poolHighWater = std::max(statistics.poolHighWater, kPoolSize - freeNodes);
    return node;
}

// Accepts null, so Reset can pass empty grid cells. A node must be returned just once: a second
// push would make the list loop and throw freeNodes off.
void AStar::FreeNode(AStarNode* node) {
    if (!node)
        return;
    node->nextFree = freeList;
    freeList = node;
    ++freeNodes;
}

// Logs how many grid nodes each computer-controlled rider among the first ten holds, to show who
// is using up the pool. A rider without a planner is logged with 0.
void AStar::TracePoolOwners() {
    const BikerManager* manager = BikerManager::Instance();
    const int riders = std::min(kTracedRiders, manager->GetRiderCount());
    for (int i = 0; i < riders; ++i) {
        const Character* character = manager->GetCharacter(i);
        BikeController* controller = character ? character->GetController() : nullptr;
        if (!controller || !controller->IsComputerControlled())
            continue;
        int nodes = 0;
        for (const AStar* planner = firstPlanner; planner; planner = planner->nextPlanner)
            if (planner->rider == character)
                nodes = planner->CountGridNodes();
        DebugWarning("Character %d, astar node count = %d\n", i, nodes);
    }
}

// [SECTION] results

void AStar::Reset() {
    for (AStarNode*& cell : grid) {
        FreeNode(cell);
        cell = nullptr;
    }
    openList.clear();
    searchPending = false;
    ClearResult();
}

// Reset calls this after freeing the grid. Pool nodes live in a static array, so path pointers to
// them can still be followed here to clear the flag.
void AStar::ClearResult() {
    for (AStarNode* node : path)
        node->onPath = false;
    path.clear();
    bestGoal = nullptr;
    bestGoalF = kNewNodeF;
}

Vector3 AStar::GetPathPoint(int i) const {
    const AStarNode* node = GetPathNode(i);
    return node ? node->position : Vector3{};
}

// The path is stored from its end back to its start, so index 0 is the last element: with 5 nodes,
// i = 0 reads path[4] and i = 4 reads path[0]. An index outside the path gives null, which
// GetPathPoint turns into a default vector.
const AStarNode* AStar::GetPathNode(int i) const {
    if (i < 0 || i >= GetPathLength())
        return nullptr;
    return path[path.size() - 1 - size_t(i)];
}

int AStar::CountGridNodes() const {
    return int(
        std::count_if(grid.begin(), grid.end(), [](const AStarNode* cell) { return cell != nullptr; }));
}

// Refreshes the track, bike and lap length; on false the caller must not plan. rowStep turns the
// row spacing into a lap fraction, so a longer lap gives a smaller step. The warning is logged
// once and then held back by the flag.
bool AStar::Prepare(const char* operation) {
    trackPath = Track::Instance()->GetTrackPath();
    bike = rider ? rider->GetBike() : nullptr;
    trackLength = trackPath ? trackPath->GetLength() : 0.0f;
    if (trackPath && bike && trackLength > 0.0f) {
        rowStep = kRowSpacing / trackLength;
        return true;
    }
    if (!missingTrackLogged) {
        DebugWarning("AStar::%s - rider %d has no %s, no path is planned\n", operation,
                     rider ? rider->GetId() : -1, bike ? "track path" : "bike");
        missingTrackLogged = true;
    }
    return false;
}

// [SECTION] track space

float AStar::WrapDelta(float a, float b) {
    const float delta = a - b;
    if (!std::isfinite(delta)) {
        DebugWarning("AStar::WrapDelta - %f - %f is not a number, taken as 0\n", double(a), double(b));
        return 0.0f;
    }
    return delta - std::ceil(delta - 0.5f);
}

// Columns are 0.08 lateral units wide: lateral 0 gives column 7 and 0.1 gives floor(8.5) = 8. The
// result is not clamped, and -1.0 gives -6, so callers must check it against the grid. A value
// that is not finite gives -1.
int AStar::RiderColumn(float lateral) {
    const float column = std::floor(12.5f * lateral + 7.25f);
    return std::isfinite(column) ? TruncateToInt(column) : -1;
}

namespace {

// Where an end lies against a box's range on one axis: below, within or above.
int Outcode(float value, float low, float high) { return value < low ? -1 : (value > high ? 1 : 0); }

} // namespace

// The box's edges count as inside.
bool AStar::PointInBox(const TrackSpacePosition& place, const ASObstacle& box) {
    return Outcode(place.lateral, box.lateralMin, box.lateralMax) == 0 &&
           Outcode(place.distance, box.distanceMin, box.distanceMax) == 0;
}

// Tests a segment against a box, cheapest checks first. Both places must already be on the box's
// side of the start line, because nothing is wrapped here.
bool AStar::SegmentMeetsBox(const TrackSpacePosition& a, const TrackSpacePosition& b, const ASObstacle& box) {
    const int aLateral = Outcode(a.lateral, box.lateralMin, box.lateralMax);
    const int bLateral = Outcode(b.lateral, box.lateralMin, box.lateralMax);
    const int aDistance = Outcode(a.distance, box.distanceMin, box.distanceMax);
    const int bDistance = Outcode(b.distance, box.distanceMin, box.distanceMax);
    // Both ends beyond the same side: the segment cannot reach the box.
    if ((aLateral != 0 && aLateral == bLateral) || (aDistance != 0 && aDistance == bDistance))
        return false;
    if ((aLateral == 0 && aDistance == 0) || (bLateral == 0 && bDistance == 0))
        return true;
    if (aLateral == 0 && bLateral == 0)
        return true; // through the box along the track
    if (aDistance == 0 && bDistance == 0)
        return true; // through it across the track
    // Where the segment crosses each box edge that lies between its ends, inclusive of
    // the edges' ends.
    const float dLateral = b.lateral - a.lateral;
    const float dDistance = b.distance - a.distance;
    // Differing outcodes mean differing laterals, so dLateral is not zero in the division; the
    // distance branch below relies on the same.
    if (aLateral != bLateral) {
        // For a box from 0 to 1 on both axes, the segment from lateral -0.5, distance 0.8 to 0.5,
        // 1.8 crosses lateral 0 at t = 0.5, where the distance is 1.3. That is past the box, and
        // the other edges fail too, so it passes the corner without a hit.
        for (float edge : {box.lateralMin, box.lateralMax}) {
            const float t = (edge - a.lateral) / dLateral;
            const float at = a.distance + t * dDistance;
            if (t >= 0.0f && t <= 1.0f && at >= box.distanceMin && at <= box.distanceMax)
                return true;
        }
    }
    if (aDistance != bDistance) {
        for (float edge : {box.distanceMin, box.distanceMax}) {
            const float t = (edge - a.distance) / dDistance;
            const float at = a.lateral + t * dLateral;
            if (t >= 0.0f && t <= 1.0f && at >= box.lateralMin && at <= box.lateralMax)
                return true;
        }
    }
    return false;
}

// Compares distances and ignores lateral: true when the segment starts in the box's stretch of
// track, ends in it or spans it, and false when both ends lie before or both beyond it.
bool AStar::SegmentNearBox(const TrackSpacePosition& a, const TrackSpacePosition& b, const ASObstacle& box) {
    const int aDistance = Outcode(a.distance, box.distanceMin, box.distanceMax);
    const int bDistance = Outcode(b.distance, box.distanceMin, box.distanceMax);
    return aDistance == 0 || aDistance != bDistance;
}

namespace {

// Whether the segment meets a box of the registry that `counts`.
template <typename Counts>
bool SegmentMeetsBoxOf(const TrackSpacePosition& a, const TrackSpacePosition& b, Counts counts) {
    // Every box: a range walk starts one bucket (0.01 lap) before the segment and so
    // misses a longer box that began before that.
    return AiObstacleManager::Instance()->AnyBox([&](const ASObstacle& box) {
        if (!counts(box))
            return false;
        // The shift is chosen from the start of the segment and applied to both ends, which keeps
        // its length. When a start at 0.99 and a box at 0.01 both count as near the line, the
        // shift is -1 and the segment starts at -0.01, just before the box.
        const float shift = AStar::AcrossStartLine(a.distance, box.distanceMin);
        return AStar::SegmentMeetsBox({a.lateral, a.distance + shift}, {b.lateral, b.distance + shift}, box);
    });
}

} // namespace

// Traffic counts as solid here. Passing the rider's own slot keeps his own box from blocking him.
bool AStar::SegmentMeetsSolidBox(const TrackSpacePosition& a, const TrackSpacePosition& b, int ownSlot) {
    return SegmentMeetsBoxOf(a, b, [ownSlot](const ASObstacle& box) {
        return box.kind != OBSTACLE_IGNORED && box.kind != OBSTACLE_CRATE && box.trackSlot != ownSlot;
    });
}

// Looks straight ahead at the bike's present lateral. On a lap of 1500, 30 metres add 0.02, so a
// start at 0.99 ends at 1.01; the end is left unwrapped because the box test shifts the whole
// segment.
bool AStar::TrafficAhead(const Character& rider, float metres) {
    const Bike* bike = rider.GetBike();
    const float length = BikerManager::Instance()->trackLength;
    // Written as a negated comparison so that a length that is not a number is rejected as well.
    if (!bike || !(length > 0.0f))
        return false;
    const TrackSpacePosition from{bike->trackPlace.lateral, bike->trackPlace.lapFraction};
    const TrackSpacePosition to{from.lateral, from.distance + metres / length};
    return SegmentMeetsBoxOf(from, to, [](const ASObstacle& box) { return box.kind == OBSTACLE_TRAFFIC; });
}

bool AStar::ClearTrafficNear(float lateral, float distance, float time, bool clear) {
    const TrackPath* track = Track::Instance()->GetTrackPath();
    const float length = track ? track->GetLength() : 0.0f;
    // Without the clear flag the test changes nothing.
    if (!clear || length <= 0.0f)
        return false;
    // The setting is in metres, while the registry works in lap fractions.
    const float ahead = GameSettings2::Instance()->respawnMetresAheadCheck / length;
    AiObstacleManager* registry = AiObstacleManager::Instance();
    // The vehicles are told after the walk: leaving a route changes the registry.
    std::vector<AiObstacleOwner*> leaving;
    registry->BeginRange(distance, distance + ahead);
    while (const ASObstacle* box = registry->NextBox()) {
        if (box->kind != OBSTACLE_TRAFFIC || !box->owner)
            continue;
        // The spot's motion relative to the vehicle, over the stretch ahead.
        const TrackSpacePosition moved = box->owner->PredictTrackPosition(time);
        const float shift = AcrossStartLine(distance, box->distanceMin);
        const TrackSpacePosition now{lateral, distance + shift};
        // With distance 0.30, ahead 0.02, a vehicle movement of 0.01 and no shift, the segment
        // runs from 0.30 to 0.31: the vehicle's own movement shortens the stretch that counts.
        const TrackSpacePosition then{lateral - moved.lateral, distance - moved.distance + ahead + shift};
        // A vehicle can own several boxes; the search through the list makes sure it is told to
        // leave once.
        if (SegmentNearBox(now, then, *box) &&
            std::find(leaving.begin(), leaving.end(), box->owner) == leaving.end())
            leaving.push_back(box->owner);
    }
    for (AiObstacleOwner* vehicle : leaving)
        vehicle->LeaveRoute();
    return false;
}

// Lap fractions jump from 1 to 0 at the start line, so neighbours on either side look almost a lap
// apart. The result is what to add to the origin: if 0.01 and 0.99 are both within kStartLineNear
// of the line, origin 0.01 gets 1 and becomes 1.01, next to 0.99. Away from the line it is 0.
float AStar::AcrossStartLine(float origin, float obstacleDistance) {
    if (origin < kStartLineNear && obstacleDistance > 1.0f - kStartLineNear)
        return 1.0f;
    if (origin > 1.0f - kStartLineNear && obstacleDistance < kStartLineNear)
        return -1.0f;
    return 0.0f;
}
