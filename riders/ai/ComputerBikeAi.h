#pragma once
// A computer rider's planned path. It owns the rider's planner (AStar.h) and its
// repulsion (AiRepulsion.h), and turns the planner's 13 path points, or without a plan
// a row of ten points 10 m apart on the track's ideal line, into an open spline that
// the controller and the race navigation follow. An offset is added to every point of
// the spline: the push of nearby riders grows it, and it fades back to nothing. The
// push never carries the path off the road or into a solid box of the obstacle
// registry (AiObstacleManager.h): a push that would is not taken, and an offset that
// comes to lead there is dropped.
//
// Who calls: the biker manager's planner slots step it every frame (Update: a full
// search once the rider has used up its path, or when a replan is forced) and give one
// planner a background step of 10 expansions per frame (Replan); the controller sets
// the look-ahead, the formation-steering flag and the offset, and resets it. Main
// thread only.
#include "core/Object.h"
#include "core/Spline.h"
#include "core/Vector.h"
#include "physics/TrackSpacePosition.h"

#include <memory>
#include <vector>

class AStar;
class AiRepulsion;
class Character;
class TrackPath;

class ComputerBikeAi : public Object {
public:
    static constexpr int kFallbackPoints = 10;
    static constexpr int kFallbackSpacing = 10; // metres
    // The share of the spline used up that starts a full search.
    static constexpr float kReplanWithPath = 6.0f / 13.0f;
    static constexpr float kReplanWithoutPath = 0.5f;
    static constexpr int kBackgroundBudget = 10; // expansions of one Replan
    // The fallback line keeps the rider's lateral while the ideal one lies this close.
    static constexpr float kIdealLateralTolerance = 0.01f;
    // The offset fades this much per second (metres), in traffic as anywhere: the
    // offset check below keeps a push from carrying a rider into a vehicle's box, and a
    // push made weak among traffic (where a route runs round the whole lap, all of it)
    // left the riders riding into each other.
    static constexpr float kOffsetFadeRate = 2.0f;
    static constexpr float kNoPath = -1.0f;
    // The offset may not carry the path off the road (beyond the planner's outer road
    // columns) or into a solid box of the obstacle registry: the stretch from the
    // rider's place to 30 m ahead is checked in steps of 10 m. The boxes are kept a
    // margin either side of the path's line: a bike is as wide, and it rides a little
    // aside of its path (a path along a box's very edge took riders into it).
    static constexpr float kOffsetCheckStep = 10.0f; // metres
    static constexpr int kOffsetCheckSteps = 3;
    static constexpr float kOffsetBoxMargin = 0.75f; // metres of road
    static constexpr float kRoadLateralMin = 0.02f, kRoadLateralMax = 0.98f;

    // Class-wide settings of section "ComputerBikeAi".
    static inline float repulsionAccumulateRate = 3.0f;
    static inline float repulsionFadeRate = 0.5f; // stored and read, nothing uses it

    // One point of the fallback row.
    struct FallbackPoint {
        Vector3 point, left, right;
        float distance = 0.0f; // lap fraction
        float lateral = 0.0f;
    };

    explicit ComputerBikeAi(Character* rider);
    ~ComputerBikeAi() override;
    ComputerBikeAi(const ComputerBikeAi&) = delete;
    ComputerBikeAi& operator=(const ComputerBikeAi&) = delete;
    const char* GetClassName() const override { return "ComputerBikeAi"; }
    // Section "ComputerBikeAi": the nested "AiRepulsion" and the two rates.
    void Serialize(Serializer& serializer, const char* name) override;

    // The look-ahead as a lap fraction (its metres follow from the track's length).
    void SetLookAhead(float lapFraction);
    // No offset, path steering, a replan forced, the planner emptied.
    void ResetPlanner();
    // One frame: a full search when due, then the repulsion; true when it planned.
    virtual bool Update(float dt);
    // A background step of the planner (the argument is not used); true when the
    // step left no search pending and the spline was rebuilt.
    virtual bool Replan(float unused = 1.0f);

    // The spline parameter (0..1) of the rider's place plus the metres ahead.
    float GetPathParameter(float metresAhead) const;
    // The spline point there, plus the offset.
    Vector3 GetPathPoint(float metresAhead) const;
    // The offset that puts the path point at `metresAhead` on `point`.
    void SetOffsetFromPoint(const Vector3& point, float metresAhead);
    float GetOffsetLength() const { return offsetLength; }
    const Vector3& GetOffset() const { return offset; }
    int CountGridNodes() const;
    void SetFormationSteering(bool on) { formationSteering = on; }
    bool IsFormationSteering() const { return formationSteering; }

    // The parameter of a rider at `distance` on a path from `start` to `end` (lap
    // fractions; the span taken into half a lap, so across the start line) whose spline
    // is `length` metres long, plus the metres ahead; 0 for a path of no span.
    static float PathParameter(float distance, float start, float end, float length, float metresAhead);
    // The fade of an offset of that length by `fade` metres: towards 0 along itself,
    // to 0 when the fade is longer.
    static void FadeOffset(Vector3& offset, float& length, float fade);

    Character* GetRider() const { return rider; }
    AStar* GetPlanner() const { return planner.get(); }
    AiRepulsion* GetRepulsion() const { return repulsion.get(); }
    float GetPathStart() const { return pathStart; }
    float GetPathEnd() const { return pathEnd; }
    float GetSplineLength() const { return splineLength; }
    bool IsReplanForced() const { return forceReplan; }
    const Vector3& GetLastRepulsion() const { return lastRepulsion; }
    const std::vector<FallbackPoint>& GetFallbackPoints() const { return fallback; }
    // Whether the path moved by the offset keeps to the road and clear of solid boxes
    // over the checked stretch ahead (true without an offset, a track or a bike).
    bool IsOffsetPathClear() const;
    // Whether the segment, or its copy `margin` (lateral units) to either side, meets a
    // solid box of the registry other than the own bike's (the solid boxes are metres
    // wide: none fits between the three).
    static bool BandMeetsSolidBox(const TrackSpacePosition& from, const TrackSpacePosition& to, float margin,
                                  int ownSlot);

private:
    // The rider's lap distance plus the look-ahead.
    float PlanningDistance() const;
    float BikeDistance() const;
    // The spline from the finished search (or the fallback row) and the path's ends.
    void Rebuild();
    void BuildFallbackPoints(float distance);
    void UpdateRepulsion(float dt);
    // The track-space place of the path point (offset included) `metresAhead` of the
    // rider at lap distance `distance`.
    TrackSpacePosition PathPlace(const TrackPath& path, float distance, float metresAhead) const;

    Character* rider;
    std::unique_ptr<AStar> planner;
    std::unique_ptr<AiRepulsion> repulsion;
    float pathStart = kNoPath;
    float pathEnd = kNoPath;
    int riderId = 0;
    bool forceReplan = true;
    Vector3 lastRepulsion;
    Vector3 offset;
    float offsetLength = 0.0f;
    float lookAhead = 0.0f;
    float lookAheadMetres = 0.0f;
    int fallbackCount = kFallbackPoints;
    int fallbackSpacing = kFallbackSpacing;
    std::vector<FallbackPoint> fallback;
    Spline spline;
    float splineLength = 0.0f;
    bool formationSteering = false;
    std::vector<Vector3> splinePoints;
};
