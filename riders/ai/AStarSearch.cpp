// The planner's search: roots, expansions, edge costs against the obstacle registry,
// and the re-rooting of a finished path at the row the rider has reached.
#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/TimeInfo.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/TrackPath.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiObstacleManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this an acceleration or speed counts as zero, so that TravelTime does not divide by it.
constexpr float kNoMotion = 1e-7f;
constexpr float kStandingSpeed = 1e-6f;
// Heuristic steps: a root counts its own row, a successor one more.
constexpr int kRootStep = 0;
constexpr int kSuccessorStep = 1;
// With 30 points per row, a root in row 0 gets h = 14 x 30 = 420 and successors get 420 in row 1,
// 390 in row 2 and 90 in the goal row. The rest of 90 is the same for every goal cell reached as a
// successor, so it does not change which is cheapest.
constexpr int kHeuristicRows = 14;
constexpr float kUnknownRowTime = 1.0f;

// Seconds over d metres from speed v (m/s) at acceleration a, at most 20 s.
float TravelTime(float d, float v, float a) {
    // Solves d = v*t + a*t*t/2 for t. From a standstill at 5 m/s^2, 15.38 m takes sqrt(153.8) / 5,
    // about 2.5 s. A root of a negative number (braking to a stop before d) gives NaN, which the
    // last line turns into the 20 s limit.
    float t;
    if (std::fabs(a) < kNoMotion)
        t = std::fabs(v) < kNoMotion ? AStar::kMaxTravelTime : d / v;
    else
        t = (std::sqrt(2.0f * a * d + v * v) - v) / a;
    return std::isfinite(t) ? std::min(t, AStar::kMaxTravelTime) : AStar::kMaxTravelTime;
}

TrackSpacePosition Minus(const TrackSpacePosition& p, const TrackSpacePosition& offset) {
    return {p.lateral - offset.lateral, p.distance - offset.distance};
}

float Now() { return TimeInfo::Instance()->GetTotalTime(); }

} // namespace

// [SECTION] cells

TrackSpacePosition AStar::CellPlace(int column, int row) const {
    // Column 7 gives 0.5 - 6 x 0.08 = 0.02 and column 19 gives 0.98, the outermost places on the
    // road. The distance is not wrapped, so rows beyond the start line run past 1.0; ObstacleCost
    // makes up for that with a lap shift.
    return {0.5f + kColumnSpacing * float(column - kCentreColumn), origin + float(row) * rowStep};
}

// Sets only what follows from the cell. Heading, speed, times, g, f and parent stay as they were,
// which Reroot relies on when it moves copied path nodes to new rows.
void AStar::PlaceCell(AStarNode& node, int column, int row, int heuristicStep) const {
    const TrackSpacePosition place = CellPlace(column, row);
    node.position = trackPath->TrackSpaceToWorld(place.distance, place.lateral);
    node.grid = {float(column - kCentreColumn), kGridUnitsPerRow * float(row)};
    node.column = uint8_t(column);
    node.row = uint8_t(row);
    node.h = float(kHeuristicRows + heuristicStep - row) * parameters.scorePerUnitFromEnd;
}

AStarNode* AStar::NewNode(int column, int row, int heuristicStep) {
    AStarNode* node = AllocNode();
    if (!node) {
        if (!poolTraceWritten)
            TracePoolOwners();
        poolTraceWritten = true;
        return nullptr;
    }
    *node = AStarNode{};
    // Higher than a blocked edge (1e10), so the first edge into a new cell is always accepted and
    // gives the node its parent, even when that edge is blocked.
    node->f = kNewNodeF;
    PlaceCell(*node, column, row, heuristicStep);
    return node;
}

// A column outside the grid, or an empty pool, adds nothing. The open list then stays empty, the
// first expansion fails, and StartSearch returns false.
void AStar::AddRoot(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return;
    AStarNode* root = NewNode(column, row, kRootStep);
    if (!root)
        return;
    root->heading = 0.0f;
    root->speed = bike->GetSpeed() * kMetresPerSecondPerKmh;
    root->time = Now();
    root->f = root->h;
    Cell(column, row) = root;
    openList.push_back(root);
}

// [SECTION] searching

bool AStar::StartSearch(float originDistance) {
    // Prepare comes first: the cells need its track path and row step, and the root needs its
    // bike.
    if (!Prepare("StartSearch"))
        return false;
    ++statistics.searchesStarted;
    poolTraceWritten = false;
    if (!std::isfinite(originDistance)) {
        DebugWarning("AStar::StartSearch - origin %f is not a number, taken as 0\n", double(originDistance));
        originDistance = 0.0f;
    }
    origin = originDistance;
    Reset();
    AddRoot(RiderColumn(bike->trackPlace.lateral), 0);
    // A cell joins the open list only when it is created, so it is expanded at most once. One root
    // and 12 rows of 25 cells make at most 301 expansions, far below this budget, so the search
    // ends within the call.
    return Run(kFullBudget);
}

bool AStar::Update(float riderDistance, int budget) {
    if (!Prepare("Update"))
        return false;
    // A pending search keeps its origin and roots; riderDistance is used only once no search is
    // pending.
    if (searchPending)
        return Run(budget);
    return Reroot(riderDistance, budget);
}

bool AStar::ExpandOne() {
    if (openList.empty())
        return false;
    // The strict comparison lets the node that joined the list first win a tie. Successors join in
    // the order of kSuccessorColumns, so straight on comes before a move aside.
    size_t cheapest = 0;
    for (size_t i = 1; i < openList.size(); ++i)
        if (openList[i]->f < openList[cheapest]->f)
            cheapest = i;
    AStarNode* best = openList[cheapest];
    // The cheapest node is at the limit, so all the others are too. A blocked cell stays open
    // until then and can still be reached more cheaply from another parent.
    if (best->f >= kExpansionLimit)
        return false;

    if (best->row == kGoalRow) {
        if (best->f < bestGoalF) {
            bestGoalF = best->f;
            bestGoal = best;
            RebuildPath(best);
        }
    } else {
        // Speed is held constant unless the last re-root had to fall back; then the rider is
        // assumed to gain 5 m/s^2 along the path, which changes the arrival times used against
        // moving boxes.
        const float acceleration = lastRerootSucceeded ? 0.0f : kFallbackAcceleration;
        const int row = best->row + 1;
        for (int offset : kSuccessorColumns) {
            const int column = best->column + offset;
            if (column < 0 || column >= kColumns)
                continue;
            // A reference into the grid, so that the new node is stored there and Reset or
            // ReleaseOffPathNodes can find it.
            AStarNode*& cell = Cell(column, row);
            if (!cell) {
                cell = NewNode(column, row, kSuccessorStep);
                if (!cell)
                    return false; // the pool ran dry: the search fails
                openList.push_back(cell);
            }
            AStarNode& next = *cell;
            const float travelTime =
                TravelTime((next.position - best->position).Length(), best->speed, acceleration);
            // move.y is always 4, one row, so the division is never by zero. One column aside
            // gives atan(1/4) = 0.245 radians, three give atan(3/4) = 0.644.
            const Vector2 move = next.grid - best->grid;
            const float heading = std::atan(move.x / move.y);
            const float g = best->g + EdgeCost(*best, next, heading, travelTime);
            // The cell may have been expanded already; its parent and costs change then, but it is
            // not opened again. A parent is always one row back, so the chain cannot form a loop.
            if (g + next.h < next.f) {
                next.parent = best;
                next.heading = heading;
                next.g = g;
                next.f = g + next.h;
                next.time = best->time + travelTime;
                next.speed = best->speed + travelTime * acceleration;
            }
        }
    }
    // Removed by index, because the push_backs above may have moved the list's storage. They add
    // at the end, so the index still names the same node.
    openList.erase(openList.begin() + std::ptrdiff_t(cheapest));
    return true;
}

bool AStar::Expand(int budget) {
    // Stops at the first goal taken from the open list. A budget that runs out also returns true;
    // only a failed expansion returns false.
    bool stepped = true;
    for (int done = 0; !bestGoal && stepped && done < budget; ++done) {
        stepped = ExpandOne();
        ++statistics.frameExpansions;
        ++statistics.expansions;
    }
    return stepped;
}

bool AStar::Run(int budget) {
    if (!Expand(budget)) {
        FailSearch();
        return false;
    }
    // No goal and no failure means the budget ran out. Grid and open list are kept as they are for
    // the next Update.
    if (!bestGoal) {
        searchPending = true;
        return true;
    }
    ReleaseOffPathNodes();
    // Nodes still open have just gone back to the pool, so the list must not keep pointers to
    // them.
    openList.clear();
    searchPending = false;
    return true;
}

void AStar::FailSearch() { Reset(); }

// Follows the parents from the goal, so the path is stored goal first. The onPath marks set here
// decide which nodes ReleaseOffPathNodes keeps, so it must run before that.
void AStar::RebuildPath(AStarNode* goal) {
    for (AStarNode* node : path)
        node->onPath = false;
    path.clear();
    for (AStarNode* node = goal; node; node = node->parent) {
        node->onPath = true;
        path.push_back(node);
    }
}

void AStar::ReleaseOffPathNodes() {
    for (AStarNode*& cell : grid) {
        if (cell && !cell->onPath) {
            // The cell is emptied along with the release, so a later Reset does not free the same
            // node twice.
            FreeNode(cell);
            cell = nullptr;
        }
    }
}

// [SECTION] costs

float AStar::EdgeCost(const AStarNode& from, const AStarNode& to, float heading, float travelTime) {
    float cost = 0.0f;
    const TrackSpacePosition a = CellPlace(from.column, from.row);
    const TrackSpacePosition b = CellPlace(to.column, to.row);
    const bool fromOnRoad = a.lateral >= 0.0f && a.lateral <= 1.0f;
    const bool toOnRoad = b.lateral >= 0.0f && b.lateral <= 1.0f;
    // Leaving the road is refused while confined; a path that starts off it (a rider
    // pushed onto the verge) pays for every move it stays off, so it comes back as soon
    // as the road lets it, and its move back is tested against the boxes as any on it.
    if (fromOnRoad && !toOnRoad && parameters.confineToTrackSpace)
        cost = kBlockedCost;
    else if (!fromOnRoad && !toOnRoad)
        cost = parameters.confineToTrackSpace ? kOffRoadMoveCost : 0.0f;
    else if (useObstacles)
        cost = ObstacleCost(a, b, from.time, travelTime);
    // From a straight heading, one column aside costs 0.245 squared x (1400 + 4000), about 324
    // points, and three columns about 2236. Swinging from one side to the other costs more, as the
    // turn is then twice the heading.
    const float turn = heading - from.heading;
    cost += turn * turn * parameters.scorePerRadianDeviation;
    cost += heading * heading * parameters.scorePerRadianFromVertical;
    // The exact comparison works because a root's heading is set to 0 and a straight move gives
    // atan(0) = 0. Ending in column 16 adds 3 x 100 points.
    if (Now() > kCentreScoreAfter && from.heading == 0.0f)
        cost += float(std::abs(int(to.column) - kCentreColumn)) * parameters.scorePerGridFromCentre;
    return cost;
}

float AStar::ObstacleCost(const TrackSpacePosition& from, const TrackSpacePosition& to, float fromTime,
                          float travelTime) {
    float cost = 0.0f;
    AiObstacleManager* registry = AiObstacleManager::Instance();
    if (GameSettings::Instance()->fullAiSearch)
        registry->BeginAll();
    else
        registry->BeginRange(from.distance, to.distance);
    const float width = bike->trackPlace.trackWidth;
    while (const ASObstacle* box = registry->NextBox()) {
        if (box->kind == OBSTACLE_IGNORED || box->trackSlot == bike->slot)
            continue;
        // Seconds from the moment the box was recorded to the rider's arrival at the segment's
        // start.
        const float sinceSet = fromTime - box->timestamp;
        // With the origin at 0.98, a cell at 1.01 and a box at 0.01, the segment has to move back
        // a lap before the two can meet.
        const float shift = AcrossStartLine(origin, box->distanceMin);
        TrackSpacePosition start{from.lateral, from.distance + shift};
        TrackSpacePosition end{to.lateral, to.distance + shift};
        if (box->kind == OBSTACLE_TRAFFIC) {
            // The segment against the vehicle where it will be at both ends' times.
            if (box->owner) {
                start = Minus(start, box->owner->PredictTrackPosition(sinceSet));
                end = Minus(end, box->owner->PredictTrackPosition(sinceSet + travelTime));
            }
        } else {
            // The box's motion is taken away from the segment, so the box can stay where it was
            // recorded. Each end uses its own time: at 0.01 laps/s, 2 s after the record and with
            // 1 s of travel, the start moves back 0.02 laps and the end 0.03.
            start = Minus(start, {sinceSet * box->lateralSpeed, sinceSet * box->distanceSpeed});
            const float endTime = sinceSet + travelTime;
            end = Minus(end, {endTime * box->lateralSpeed, endTime * box->distanceSpeed});
        }
        // A vehicle come up behind the rider has it inside its box: the rider may leave the
        // box any way, so such a move is blocked only when it ends inside. (A static box
        // only holds a rider that went into it, and blocks every move as ever.)
        const bool leaving = box->kind == OBSTACLE_TRAFFIC && PointInBox(start, *box);
        if (leaving ? !PointInBox(end, *box) : !SegmentMeetsBox(start, end, *box))
            continue;
        const float centreLateral = 0.5f * (box->lateralMin + box->lateralMax);
        const float centreDistance = 0.5f * (box->distanceMin + box->distanceMax);
        // Both lengths are in metres: miss from the segment's end to the box's centre, reach from
        // the centre to a corner.
        const float miss =
            std::hypot((end.lateral - centreLateral) * width, (end.distance - centreDistance) * trackLength);
        const float reach = std::hypot((box->lateralMax - centreLateral) * width,
                                       (box->distanceMax - centreDistance) * trackLength);
        // Keeps the crate's ratio below 1, and skips a box of no size before the division by
        // reach.
        if (miss >= 2.0f * reach)
            continue;
        // An end at the centre costs nothing, and the cost rises with the miss towards 5000 x 300
        // = 1.5e6. Beyond two thirds of the range it passes the expansion limit of 1e6.
        if (box->kind == OBSTACLE_CRATE)
            cost += miss / (2.0f * reach) * parameters.maxScoreCollision * parameters.crateAttraction;
        else
            cost = kBlockedCost;
    }
    return cost;
}

// [SECTION] re-rooting

const AStarNode* AStar::PathNodeOfRow(int row) const {
    for (const AStarNode* node : path)
        if (node->row == row)
            return node;
    return nullptr;
}

bool AStar::Reroot(float riderDistance, int budget) {
    // Only a finished path has all 13 rows; after a failed search this returns false until
    // StartSearch finds a new one.
    if (GetPathLength() < kRows)
        return false;
    AiObstacleManager::Instance()->UpdateCrateKinds(rider);
    ++statistics.searchesStarted;
    poolTraceWritten = false;

    // The whole rows the rider has passed; the origin moves with them.
    int rows = TruncateToInt(double(WrapDelta(riderDistance, origin)) / double(rowStep));
    // The origin moves by the rows counted, even when the check below then falls back to the
    // path's first two rows. The last usable row is 11, because the row after it is needed as
    // well.
    origin += float(rows) * rowStep;
    if (origin > 1.0f)
        origin -= std::floor(origin);
    if (rows < 0 || rows > kGoalRow - 1)
        rows = 0;
    const AStarNode* passed = PathNodeOfRow(rows);
    const AStarNode* next = PathNodeOfRow(rows + 1);
    if (!passed || !next)
        return false;

    // The two roots, copied from the path and moved to rows 0 and 1 at the new origin.
    AStarNode first = *passed;
    AStarNode second = *next;
    for (AStarNode* root : {&first, &second}) {
        root->parent = nullptr;
        root->nextFree = nullptr;
        root->onPath = false;
    }
    PlaceCell(first, first.column, 0, kRootStep);
    PlaceCell(second, second.column, 1, kRootStep);
    // The old path's costs are dropped. With f = h = 13 x 30 = 390 the second root is always below
    // the limit and gets expanded.
    second.g = 0.0f;
    second.f = second.h;

    // Times from where the rider is now: it passed the origin u metres ago at speed v.
    float rowTime = second.time - first.time;
    if (std::fabs(rowTime) > kNewNodeF)
        rowTime = kUnknownRowTime;
    const float behind = WrapDelta(bike->trackPlace.lapFraction, origin) * trackLength;
    const float speed = bike->GetSpeed() * kMetresPerSecondPerKmh;
    const float now = Now();
    if (speed < kStandingSpeed)
        first.time = behind != 0.0f ? now + kMaxTravelTime : now;
    else
        first.time = now - behind / speed;
    // A rider 6 m past the origin at 12 m/s passed it 0.5 s ago; with a row time of 1.3 s the
    // second root is reached 0.8 s from now.
    second.time = first.time + rowTime;
    first.speed = second.speed = speed;
    return RerootFrom(first, second, budget);
}

bool AStar::PlaceRoots(const AStarNode& first, const AStarNode& second) {
    AStarNode* root = AllocNode();
    AStarNode* next = root ? AllocNode() : nullptr;
    if (!next) {
        FreeNode(root);
        if (!poolTraceWritten)
            TracePoolOwners();
        poolTraceWritten = true;
        return false;
    }
    *root = first;
    *next = second;
    // Only the second root is opened, so the move from row 0 to row 1 stays as the old path had
    // it. The first is reached through this parent and completes the 13 rows that the next Reroot
    // asks for.
    next->parent = root;
    Cell(root->column, root->row) = root;
    Cell(next->column, next->row) = next;
    openList.push_back(next);
    return true;
}

bool AStar::RerootFrom(const AStarNode& first, const AStarNode& second, int budget) {
    Reset();
    // True from Run may also mean that the budget ran out and the search is still pending.
    if (PlaceRoots(first, second) && Run(budget)) {
        lastRerootSucceeded = true;
        return true;
    }
    // Blocked: the same roots again, searched without obstacles.
    Reset();
    useObstacles = false;
    // The full budget ends this search within the call, so useObstacles can be set back right
    // after it; a search continued later would test the boxes again.
    const bool found = PlaceRoots(first, second) && Run(kFullBudget);
    useObstacles = true;
    lastRerootSucceeded = false;
    return found;
}
