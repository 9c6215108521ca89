#pragma once
// The planner's test road: a ring (centre radius 300 m, 10 m wide, edges written as
// spline files) installed as the track's path, the node pool linked, the obstacle
// registry started and the game clock at 0. Riders made here are computer riders on
// plain bikes that the fixture deletes; planners are made after the riders and deleted
// before them.
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "kit/gfx/spline.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace plannertest {

inline constexpr float kRingRadius = 300.0f;
inline constexpr float kRingWidth = 10.0f;
// One planner row a second.
inline constexpr float kRowPerSecondKmh = AStar::kRowSpacing * kKmhPerMetrePerSecond;

inline void WriteRingEdge(const std::string& file, float radius) {
    constexpr int kPoints = 256;
    std::vector<kit::gfx::V3> points;
    for (int i = 0; i < kPoints; ++i) {
        const float a = kTwoPi * float(i) / float(kPoints);
        points.push_back({radius * std::cos(a), 0.0f, -radius * std::sin(a)});
    }
    kit::gfx::Spline* spline =
        kit::gfx::SplineCreate(int(points.size()), kit::gfx::kSplineClosed, points.data());
    std::vector<uint8_t> bytes;
    kit::gfx::SplineWrite(spline, bytes);
    kit::gfx::SplineDestroy(spline);
    testsupport::WriteFile(file, std::string(bytes.begin(), bytes.end()));
}

// A box's owner as a test sets it up: a traffic vehicle that drifts by `drift` (per
// second, up to `driftTime`) and counts the calls to leave, or a crate.
class FakeOwner : public AiObstacleOwner {
public:
    TrackSpacePosition PredictTrackPosition(float seconds) const override {
        const float t = std::fmin(seconds, driftTime);
        return {drift.lateral * t, drift.distance * t};
    }
    // Leaving takes the vehicle's boxes off the registry, as a vehicle that leaves
    // the road does.
    void LeaveRoute() override {
        ++leaveCalls;
        for (int id : boxes)
            AiObstacleManager::Instance()->RemoveObstacle(id);
        boxes.clear();
    }
    bool IsCrateActive() const override { return active; }
    int GetCrateWeaponKind() const override { return weaponKind; }
    Vector3 GetCrateWorldPosition() const override { return worldPosition; }
    bool IsCrateDecided(int rider) const override { return decided[rider]; }
    void SetCrateDecided(int rider, bool value) override { decided[rider] = value; }
    bool IsCrateSkipped(int rider) const override { return skipped[rider]; }
    void SetCrateSkipped(int rider, bool value) override { skipped[rider] = value; }

    TrackSpacePosition drift;
    float driftTime = 1e9f;
    int leaveCalls = 0;
    std::vector<int> boxes;
    bool active = true;
    int weaponKind = kWeaponNone;
    Vector3 worldPosition;
    bool decided[kCrateRiders] = {};
    bool skipped[kCrateRiders] = {};
};

class PlannerRing : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir("level", 0755);
        mkdir("level/objects", 0755);
        FileSystem::Instance()->SetPath("<CLP>", "level");
        RwInstallFileSystem();
        WriteRingEdge("level/objects/street_left.spl", kRingRadius - kRingWidth / 2);
        WriteRingEdge("level/objects/street_right.spl", kRingRadius + kRingWidth / 2);
        ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
        Track::Instance()->SetTrackPath(&path);
        TimeInfo::Instance()->Reset();
        AStar::InitNodePool();
        AStar::ResetStatistics();
        AiObstacleManager::Instance()->Init();
    }
    void TearDown() override {
        planners.clear();
        AiObstacleManager::Instance()->Exit();
        AStar::GetParameters() = AStar::Parameters{};
        Track::Instance()->SetTrackPath(nullptr);
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CLP>");
        TimeInfo::Instance()->Reset();
    }

    float Length() const { return path.GetLength(); }
    // One planner row in laps.
    float Row() const { return AStar::kRowSpacing / Length(); }
    static float ColumnLateral(int column) {
        return 0.5f + AStar::kColumnSpacing * float(column - AStar::kCentreColumn);
    }

    // A computer rider (id 1 of one player) at (lap fraction, lateral) doing one row a
    // second, and its planner.
    AStar* AddPlanner(float distance, float lateral, float speedKmh = kRowPerSecondKmh, int id = 1) {
        auto bike = std::make_unique<Bike>();
        bike->trackPlace.lapFraction = distance;
        bike->trackPlace.lateral = lateral;
        bike->trackPlace.trackWidth = kRingWidth;
        bike->speed = speedKmh;
        bike->slot = id;
        auto rider = std::make_unique<Character>();
        rider->id = id;
        rider->humanPlayers = 1;
        rider->SetBike(bike.get());
        planners.push_back(std::make_unique<AStar>(rider.get()));
        bikes.push_back(std::move(bike));
        riders.push_back(std::move(rider));
        return planners.back().get();
    }
    Bike* BikeOf(const AStar* planner) const { return planner->GetRider()->GetBike(); }

    // The columns of the path from the root.
    static std::vector<int> Columns(const AStar& planner) {
        std::vector<int> columns;
        for (int i = 0; i < planner.GetPathLength(); ++i)
            columns.push_back(planner.GetPathNode(i)->column);
        return columns;
    }

    // A static box over the cell's place of a search from `origin`, `length` metres
    // long.
    int AddHazard(float origin, int row, float lateralMin, float lateralMax, float length = 4.0f) {
        return AiObstacleManager::Instance()->AddObstacle(
            0.5f * (lateralMin + lateralMax), origin + float(row) * Row(), lateralMax - lateralMin,
            length / Length(), 0.0f, 0.0f, OBSTACLE_HAZARD);
    }

    TrackPath path;
    // Declared so that planners go first, then riders, then bikes.
    std::vector<std::unique_ptr<Bike>> bikes;
    std::vector<std::unique_ptr<Character>> riders;
    std::vector<std::unique_ptr<AStar>> planners;
};

} // namespace plannertest
