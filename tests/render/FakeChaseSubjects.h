#pragma once
// The riders, the track ray and the track as the camera controls see them, for the
// camera tests: a map of rider snapshots, a ray answered by a function, and a
// straight track along +z (installed only when a test asks for it); and the checks the
// camera tests share.
#include "render/ChaseSubjects.h"
#include "render/TrackView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

// The heading of a rotation's view (+z) about the vertical, atan2(x, z).
inline float Heading(const Quaternion& q) {
    Vector3 at = q.Rotate(Vector3(0.0f, 0.0f, 1.0f));
    return std::atan2(at.x, at.z);
}

inline void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// 100 m along +z from the origin, 10 m wide (lateral 0 at x = -5); the edges run
// along the two directions, which a test may turn.
class FakeTrack : public TrackView {
public:
    static constexpr float kLength = 100.0f;
    static constexpr float kWidth = 10.0f;
    Vector3 leftDirection{0.0f, 0.0f, 1.0f};
    Vector3 rightDirection{0.0f, 0.0f, 1.0f};

    float GetLength() const override { return kLength; }
    float WorldToTrackSpace(const Vector3& point) const override { return point.z / kLength; }
    void TrackSpaceToWorld(float distance, float lateral, Vector3& point, Vector3& direction) const override {
        point = Vector3((lateral - 0.5f) * kWidth, 0.0f, distance * kLength);
        direction = lateral < 0.5f ? leftDirection : rightDirection;
    }
};

class FakeSubjects : public ChaseSubjects {
public:
    std::map<int, ChaseSubject> subjects;
    std::function<bool(const Vector3&, const Vector3&, float&)> ray;
    bool paused = false;
    FakeTrack straight;
    const TrackView* track = nullptr; // &straight when a test wants a track

    FakeSubjects() { Install(this); }
    ~FakeSubjects() override { Install(nullptr); }

    bool GetSubject(int rider, ChaseSubject& subject) const override {
        auto found = subjects.find(rider);
        if (found == subjects.end()) {
            return false;
        }
        subject = found->second;
        return true;
    }
    bool CastTrackRay(const Vector3& from, const Vector3& to, float& fraction) const override {
        return ray ? ray(from, to, fraction) : false;
    }
    const TrackView* GetTrackView() const override { return track; }
    bool IsPaused() const override { return paused; }
};
