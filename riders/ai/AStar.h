#pragma once
// A computer rider's path search over the next 200 m of road. A grid of 13 rows along
// the track (15.38 m apart, row 12 the goal) and 25 columns across it (0.08 lateral
// units apart; column 13 is the centre line, 7..19 lie on the road) is laid ahead of
// the search origin; a path enters every row once, moving from a cell to one of the
// seven cells of the next row (straight on, or one to three columns aside). Edge costs
// come from heading changes, from steering away from the track's direction, from the
// centre line, from leaving the road (forbidden while "confineToTrackSpace" is on; a
// path that starts off the road pays kOffRoadMoveCost for each move it stays off it),
// and from the obstacle registry's boxes (AiObstacleManager.h), tested at the places
// moving traffic will have when the rider gets there. Solid boxes and off-road moves
// cost 1e10, above the 1e6 limit at which nodes are no longer expanded; wanted crates
// draw the path to their centre.
//
// The result is 13 world points, one per row, root first through GetPathPoint. A
// search can run to the end (StartSearch) or in budgeted steps (Update continues a
// pending search); Update re-roots a finished path at the row the rider has reached
// and searches again from there, falling back to a search without obstacles when that
// fails. Nodes come from one static pool of 725 shared by every planner; after a
// search only the 13 path nodes stay out of it, and a failed search gives all of its
// nodes back. Nothing allocates during a search.
//
// Who calls: the rider's planned path (ComputerBikeAi) starts and steps its planner;
// the biker manager clears the frame's expansion count and clears traffic at respawn
// spots through ClearTrafficNear; the in-game state links the pool at the level's
// start, before any planner exists. Main thread only. The settings ("AI Parameters",
// in cast "bikes" as "AStar") are shared by all planners.
#include "core/Object.h"
#include "core/Vector.h"
#include "physics/TrackSpacePosition.h"

#include <array>
#include <cstdint>
#include <vector>

class ASObstacle;
class Bike;
class Character;
class TrackPath;

struct AStarNode {
    Vector3 position;     // world point of the cell
    Vector2 grid;         // (column - 13, 4 x row): one row counts as four columns
    uint8_t column = 0;   // 0..24
    uint8_t row = 0;      // 0..12
    float heading = 0.0f; // radians from the track's direction, of the move that entered
    float speed = 0.0f;   // metres per second
    float time = 0.0f;    // game time at which the rider gets here
    float f = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
    bool onPath = false;
    AStarNode* parent = nullptr;
    AStarNode* nextFree = nullptr;
};

class AStar : public Object {
public:
    static constexpr int kColumns = 25;
    static constexpr int kRows = 13;
    static constexpr int kGoalRow = kRows - 1;
    static constexpr int kCentreColumn = 13;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kPoolSize = 725;
    static constexpr int kPathCapacity = 2 * kRows;
    static constexpr float kRowSpacing = 15.384615f; // metres (200 m over 13 rows)
    static constexpr float kColumnSpacing = 0.08f;   // lateral units
    static constexpr float kGridUnitsPerRow = 4.0f;
    static constexpr float kNewNodeF = 1e20f;
    static constexpr float kNewNodeH = -1.0f;
    static constexpr float kBlockedCost = 1e10f;
    static constexpr float kExpansionLimit = 1e6f; // nodes at or above are never expanded
    // A move from off the road to off the road while confined: twelve of them stay
    // below the expansion limit.
    static constexpr float kOffRoadMoveCost = 5e4f;
    static constexpr int kFullBudget = 1000000;
    static constexpr float kMaxTravelTime = 20.0f;       // seconds
    static constexpr float kFallbackAcceleration = 5.0f; // m/s^2 after a failed re-root
    static constexpr float kCentreScoreAfter = 15.0f;    // game seconds
    // A segment near the start line and a box near its other side: within this many
    // laps of it, the segment is moved a lap.
    static constexpr float kStartLineNear = 0.25f;
    static constexpr int kSuccessors = 7;
    // Column offsets of the successors, in the order they are tried.
    static constexpr int kSuccessorColumns[kSuccessors] = {0, -1, 1, -2, 2, -3, 3};

    // The class-wide settings, section "AI Parameters".
    struct Parameters {
        float scorePerRadianDeviation = 1400.0f;
        float scorePerUnitFromEnd = 30.0f;
        float scorePerRadianFromVertical = 4000.0f;
        float scorePerGridFromCentre = 100.0f;
        float crateAttraction = 300.0f;
        float deltaDesirabilityThreshold = 0.3f;
        float maxScoreCollision = 5000.0f;
        bool confineToTrackSpace = true;
    };
    static Parameters& GetParameters() { return parameters; }

    // For the harness and the bench. The frame's count is cleared by the biker manager
    // every frame; the others run until ResetStatistics.
    struct Statistics {
        int frameExpansions = 0;
        int64_t searchesStarted = 0;
        int64_t expansions = 0;
        int poolHighWater = 0; // most nodes out of the pool at once
    };
    static const Statistics& GetStatistics() { return statistics; }
    static void ClearFrameExpansions() { statistics.frameExpansions = 0; }
    static void ResetStatistics();

    // Joins cast "bikes" as "AStar" when that cast exists (the object's destruction
    // drops it again).
    explicit AStar(Character* rider);
    ~AStar() override;
    AStar(const AStar&) = delete;
    AStar& operator=(const AStar&) = delete;
    const char* GetClassName() const override { return "AStar"; }
    // Section "AI Parameters" with the type text "Unknown": the eight keys.
    void Serialize(Serializer& serializer, const char* name) override;

    // [SECTION] the node pool
    // Links all 725 nodes into the free list. While nodes are out (a planner still
    // holds some) it logs an error and leaves the pool alone.
    static void InitNodePool();
    // A node off the free list; null when the pool is empty.
    static AStarNode* AllocNode();
    static void FreeNode(AStarNode* node);
    static int GetFreeNodeCount() { return freeNodes; }

    // [SECTION] searching
    // Every grid node back to the pool; no path, nothing pending.
    void Reset();
    void ClearResult();
    // A full search from the rider's column at the origin (a lap distance). False when
    // it fails, or without a track path or a bike (one log line per planner).
    bool StartSearch(float originDistance);
    // Continues a pending search with the budget (expansions), else re-roots the path
    // at the rider's distance. False when the step failed.
    bool Update(float riderDistance, int budget);
    bool IsSearchIdle() const { return !searchPending; }
    int GetPathLength() const { return static_cast<int>(path.size()); }
    // The i-th path point from the root (0) to the goal (length - 1).
    Vector3 GetPathPoint(int i) const;
    const AStarNode* GetPathNode(int i) const;
    int CountGridNodes() const;
    float GetOrigin() const { return origin; }
    bool DidLastRerootSucceed() const { return lastRerootSucceeded; }
    Character* GetRider() const { return rider; }

    // [SECTION] track space
    // a - b wrapped into (-0.5, 0.5]; a value that is not finite counts as 0 (one log
    // line).
    static float WrapDelta(float a, float b);
    // The nearest column to a lateral place (13 on the centre line, 7 and 19 at the
    // edges); outside 0..24 when the place lies beyond the grid.
    static int RiderColumn(float lateral);
    // The traffic near a respawn spot (lateral, distance) over the next `time` seconds.
    // With `clear` every vehicle whose path comes near the stretch ahead is told to
    // leave its route, after the walk. Always false.
    static bool ClearTrafficNear(float lateral, float distance, float time, bool clear);
    // The closed box test of a segment in track space, and the coarse one: a hit
    // unless both ends lie beyond the same end of the box along the track.
    static bool SegmentMeetsBox(const TrackSpacePosition& a, const TrackSpacePosition& b,
                                const ASObstacle& box);
    // Whether a place lies within a box (its edges included).
    static bool PointInBox(const TrackSpacePosition& place, const ASObstacle& box);
    static bool SegmentNearBox(const TrackSpacePosition& a, const TrackSpacePosition& b,
                               const ASObstacle& box);
    // Whether a segment (a's distance in 0..1, b's up to a lap beyond) meets a solid box
    // of the registry where it stands now: traffic and hazards, not crates, ignored
    // boxes or the box of the bike with track-search slot `ownSlot`.
    static bool SegmentMeetsSolidBox(const TrackSpacePosition& a, const TrackSpacePosition& b, int ownSlot);
    // Whether a traffic vehicle's box, where it stands now, lies on the rider's line (its
    // bike's lateral place) within `metres` ahead of the bike. False without a bike or a
    // track length.
    static bool TrafficAhead(const Character& rider, float metres);
    // The lap (+1, -1 or 0) by which segments starting near `origin` move to meet a
    // box whose distance min lies on the other side of the start line.
    static float AcrossStartLine(float origin, float obstacleDistance);

    // [SECTION] the steps of a search
    void AddRoot(int column, int row);
    // One expansion of the cheapest open node; false when none is left below the limit
    // or the pool ran dry.
    bool ExpandOne();
    bool Expand(int budget);
    // Expansions up to the budget; a failed search gives its nodes back and ends.
    bool Run(int budget);
    bool Reroot(float riderDistance, int budget);
    float EdgeCost(const AStarNode& from, const AStarNode& to, float heading, float travelTime);

private:
    // The track path and bike of this search; false (logged once) when either is missing.
    bool Prepare(const char* operation);
    TrackSpacePosition CellPlace(int column, int row) const;
    // A pool node set up for the cell at the origin, or null (the pool's trace written
    // once per search).
    AStarNode* NewNode(int column, int row, int heuristicStep);
    void PlaceCell(AStarNode& node, int column, int row, int heuristicStep) const;
    AStarNode*& Cell(int column, int row) { return grid[size_t(column + kColumns * row)]; }
    void RebuildPath(AStarNode* goal);
    void ReleaseOffPathNodes();
    void FailSearch();
    float ObstacleCost(const TrackSpacePosition& from, const TrackSpacePosition& to, float fromTime,
                       float travelTime);
    const AStarNode* PathNodeOfRow(int row) const;
    // The roots of a re-rooted search in the grid, the second one open.
    bool PlaceRoots(const AStarNode& first, const AStarNode& second);
    bool RerootFrom(const AStarNode& first, const AStarNode& second, int budget);
    static void TracePoolOwners();

    Character* rider;
    std::array<AStarNode*, kCells> grid{};
    float bestGoalF = kNewNodeF;
    AStarNode* bestGoal = nullptr;
    float origin = 0.0f;
    bool useObstacles = true;
    bool lastRerootSucceeded = true;
    bool searchPending = false;
    bool poolTraceWritten = false;
    bool missingTrackLogged = false;
    std::vector<AStarNode*> openList;
    std::vector<AStarNode*> path; // goal first
    // What Prepare found for the search under way.
    const TrackPath* trackPath = nullptr;
    const Bike* bike = nullptr;
    float trackLength = 0.0f;
    float rowStep = 0.0f; // one row in laps
    // Every planner that exists, for the pool's trace.
    AStar* nextPlanner = nullptr;
    static inline AStar* firstPlanner = nullptr;

    static Parameters parameters;
    static Statistics statistics;
    static inline int freeNodes = 0;
};
