#pragma once
// The computer riders' map of what lies on the road: traffic vehicles, static hazards
// (ramps, burning road patches) and weapon crates, each an axis-aligned box in track
// space (lateral 0..1 across the road, distance 0..1 along the lap) with an optional
// constant velocity. The planner (AStar.h) walks the boxes near a stretch of track and
// steers round the solid ones and towards the wanted crates.
//
// Boxes are stored by id and listed in 100 buckets of 0.01 lap each by their distance
// min; a walk (BeginRange or BeginAll, then NextObstacle until false) goes bucket by
// bucket, in insertion order within a bucket. A range walk starts far enough back to
// reach every box that may overlap the range: a bucket back, or as far back as the
// longest box the registry has held since its last Init. The walk cursor is shared: one walk at a
// time, and nothing adds or removes boxes in the middle of one.
//
// Lifetime: the in-game state calls Init at the level's start, RequestCratePositions
// once the level's elements exist (the crates answer with AddCrate), and Exit when the
// level is left. Traffic, ramps and road fires add and remove their own boxes. Main
// thread only. The crate list and the id counter are process-wide; ids are never
// reused.
#include "core/RenderObject.h"
#include "core/Singleton.h"
#include "core/Vector.h"
#include "physics/BikeRiders.h"
#include "physics/TrackSpacePosition.h"

#include <array>
#include <map>
#include <vector>

class Character;

enum ObstacleKind : int {
    OBSTACLE_TRAFFIC = 2, // solid; moves as its owner predicts
    OBSTACLE_HAZARD = 3,  // solid and static (any kind not named here acts as one)
    OBSTACLE_CRATE = 4,   // a wanted crate: a path through it is drawn to its centre
    OBSTACLE_IGNORED = 5, // skipped by the planner (a crate not worth taking)
};

// What a box stands for, for the elements above the riders to implement: traffic
// vehicles predict their motion and can be sent off their route; weapon crates say
// whether they are active, what they hold and where they stand, and keep each rider's
// decision on them. A box without an owner predicts no motion and is never told to
// leave.
class AiObstacleOwner {
public:
    // Riders a crate keeps a decision for (rider ids 0..9).
    static constexpr int kCrateRiders = 10;

    virtual ~AiObstacleOwner() = default;

    // Traffic: the change of (lateral, distance) `seconds` after the place last
    // reported to the registry.
    virtual TrackSpacePosition PredictTrackPosition(float /*seconds*/) const { return {}; }
    // Traffic: leave the route (a bike is put back on the road where the vehicle is).
    virtual void LeaveRoute() {}

    // Crates.
    virtual bool IsCrateActive() const { return false; }
    virtual int GetCrateWeaponKind() const { return kWeaponNone; }
    virtual Vector3 GetCrateWorldPosition() const { return {}; }
    // Whether the rider has decided on this crate during its approach, and whether it
    // decided to pass it by.
    virtual bool IsCrateDecided(int /*riderId*/) const { return false; }
    virtual void SetCrateDecided(int /*riderId*/, bool /*decided*/) {}
    virtual bool IsCrateSkipped(int /*riderId*/) const { return false; }
    virtual void SetCrateSkipped(int /*riderId*/, bool /*skip*/) {}
};

// One box of the registry. It is a render object that draws and updates nothing. A
// default record is an ignored box with every number 0 and no owner.
class ASObstacle : public RenderObject {
public:
    const char* GetClassName() const override { return "ASObstacle"; }
    void Render() override {}
    void Update(float) override {}

    float timestamp = 0.0f; // the game's total time when the box was last set
    float lateralMin = 0.0f, lateralMax = 0.0f;
    // Distance min lies in 0..1 after an update; max may pass 1 across the start line.
    float distanceMin = 0.0f, distanceMax = 0.0f;
    float lateralSpeed = 0.0f;  // lateral units per second
    float distanceSpeed = 0.0f; // laps per second
    int kind = OBSTACLE_IGNORED;
    // The planner skips a box whose slot equals its bike's track-search slot; boxes
    // made by the registry have none (-1), a default record has 0.
    int trackSlot = 0;
    AiObstacleOwner* owner = nullptr;
    int bucket = 0;
};

class AiObstacleManager : public Singleton<AiObstacleManager> {
public:
    static constexpr int kBuckets = 100;
    static constexpr int kNoObstacle = 0; // ids start at 1
    static constexpr int kNoTrackSlot = -1;
    // A crate's box spans the whole road and a short stretch of it.
    static constexpr float kCrateWidth = 4.2f;
    static constexpr float kCrateLength = 0.001f;
    // Crate marking: a rider decides on a crate once it is farther than this (laps)
    // and decides again after coming this near; it wants only crates within this
    // lateral gap of its bike.
    static constexpr float kCrateDecisionDistance = 0.1f;
    static constexpr float kCrateLateralGap = 0.4f;

    // [SECTION] life cycle
    // Empties the registry and reseeds the game's generator with 1.
    void Init();
    void Exit() { Clear(); }
    // Every box and bucket entry, and the crate list.
    void Clear();

    // [SECTION] boxes
    // A box centred on (lateral, distance), not wrapped; its id.
    int AddObstacle(float lateral, float distance, float width, float length, float lateralSpeed,
                    float distanceSpeed, int kind);
    // The box again; a distance min below 0 raises the box by a lap. Owner, kind and
    // slot stay. False for an id that is not registered.
    bool UpdateObstacle(int id, float lateral, float distance, float width, float length, float lateralSpeed,
                        float distanceSpeed);
    // False (and nothing changes) for an id that is not registered.
    bool RemoveObstacle(int id);
    void SetObstacleOwner(int id, AiObstacleOwner* owner);

    // Lookups: an id that is not registered answers as a default box (ignored, zero
    // sized, no owner), which is not stored.
    const ASObstacle& GetObstacle(int id) const;
    int GetObstacleKind(int id) const { return GetObstacle(id).kind; }
    AiObstacleOwner* GetObstacleOwner(int id) const { return GetObstacle(id).owner; }
    int GetObstacleTrackSlot(int id) const { return GetObstacle(id).trackSlot; }
    // Null for an id that is not registered.
    const ASObstacle* FindObstacle(int id) const;
    int GetCount() const { return static_cast<int>(obstacles.size()); }

    // [SECTION] walks
    // From the bucket before distanceFrom's (or farther back by the longest box's length,
    // so that a long box that began buckets earlier is met) to the bucket after
    // distanceTo's, forward and round the start line (all 100 when the two meet).
    void BeginRange(float distanceFrom, float distanceTo);
    void BeginAll();
    // The next id of the walk; false when it is over.
    bool NextObstacle(int& id);
    // The next box of the walk (as FindObstacle finds it); null when it is over.
    const ASObstacle* NextBox();
    // Whether any box passes the test, the boxes taken in no set order until one does.
    // A walk in progress ends, as a walk over every box would have left it.
    template <typename Test>
    bool AnyBox(Test test) {
        EndWalk();
        for (const auto& entry : obstacles)
            if (test(entry.second))
                return true;
        return false;
    }
    // The bucket of a lap distance: 100 x d wrapped into [0, 100). A distance that is
    // not finite gives 0 (with a log line).
    static int BucketOf(float distance);

    // [SECTION] crates
    // Registers the crate at its world position (track space through the track's
    // path) as an OBSTACLE_CRATE box; its id, kNoObstacle without a track path.
    int AddCrate(AiObstacleOwner* crate);
    // Asks every crate for its position ("crate report position").
    void RequestCratePositions();
    // Marks every crate box wanted or ignored for the rider whose planner is about to
    // search.
    void UpdateCrateKinds(const Character* rider);
    const std::vector<int>& GetCrates() const { return crates; }

private:
    friend class Singleton<AiObstacleManager>;
    AiObstacleManager() = default;

    void EndWalk();
    void SetBox(ASObstacle& box, float lateral, float distance, float width, float length, float lateralSpeed,
                float distanceSpeed);
    void Unlist(int id, int bucket);
    int MarkCrate(const Character& rider, const ASObstacle& box) const;

    std::map<int, ASObstacle> obstacles;
    // A bucket's entry keeps its box's place in the map, which stays while the box does.
    struct BucketEntry {
        int id;
        ASObstacle* box;
    };
    std::array<std::vector<BucketEntry>, kBuckets> buckets;
    // The walk: the bucket and entry it is at, and the buckets left including that one.
    int walkBucket = 0;
    size_t walkEntry = 0;
    int walkBucketsLeft = 0;
    int walkId = kNoObstacle; // the id of the box the walk gave last
    // The longest box length (laps) set since the last Clear; range walks reach back by it.
    float longestLength = 0.0f;
    static inline std::vector<int> crates;
    static inline int nextId = 1;
};
