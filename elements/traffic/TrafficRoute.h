#pragma once
// A road the traffic drives, placed in a level's "traffic" cast: a path read from a
// spline file and laid onto the road, with the speed, spacing and script of the vehicles
// that drive it (TrafficManager.h builds them) and an optional zone of the lap in which
// they wait for a player.
//
// Reading the settings loads the path: the spline's control points go onto the ground
// (the track's collision), its length is kept, it is resampled every 10 m and sampled
// into track space, one RouteSample every 10 m (at least one). The editor's dialog
// (any serializer but the text reader) then asks the traffic manager to build the
// traffic again; a settings file does not, the level's load asks once for all routes.
//
// A path that does not load leaves the route without spline and samples: it gets no
// vehicles, SampleAt answers the middle of the road at the start line and the route
// covers no stretch of the lap.
#include "elements/GameElement.h"
#include "physics/TrackSpacePosition.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Spline;
class TrackPath;

struct RouteSample {
    float lateral = 0.0f;
    float distance = 0.0f;  // lap fraction
    float bendAngle = 0.0f; // radians between the path's directions either side
};

class TrafficRoute : public GameElement {
public:
    static constexpr float kResampleSpacing = 10.0f;
    // One sample every this many metres.
    static constexpr float kSamplesPerMetre = 0.1f;
    // What SampleAt answers without samples: the middle of the road at the start line.
    static constexpr float kNoSampleLateral = 0.5f;

    TrafficRoute();
    ~TrafficRoute() override;
    const char* GetClassName() const override { return "TrafficRoute"; }
    // Section "TrafficRoute" without the game element's values.
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}

    // The path's point at route parameter t (wrapped into 0..1); the origin without one.
    Vector3 GetPoint(float t) const;
    // The track-space place at route parameter t, between the two samples either side
    // (no wrap from the last sample to the first); the first sample's bend angle.
    TrackSpacePosition SampleAt(float t, float* bendAngle = nullptr) const;
    // Whether the lap fraction lies strictly between the first and the last sample's
    // (round the start line when the route crosses it).
    bool CoversTrackDistance(float lapFraction) const;

    // Loads the path of splineFileName (projected, resampled, sampled); false and no
    // path when it does not load.
    bool LoadSpline();
    // Takes the path as it is (already on the ground and resampled) with its length
    // before resampling, and samples it on the track path.
    void SetSpline(std::unique_ptr<Spline> path, float pathLength);
    // The samples along the path on the track path (nothing without one).
    void BuildSamples(const TrackPath* path);
    // Samples made elsewhere (a route sampled on another track), taken as they are.
    void SetSamples(std::vector<RouteSample> made, bool crossing) {
        samples = std::move(made);
        crossesStartLine = crossing;
    }
    const Spline* GetSpline() const { return spline.get(); }
    const std::vector<RouteSample>& GetSamples() const { return samples; }

    float minSpeed = 10.0f;             // m/s; negative drives the route backwards
    float maxSpeed = 10.0f;             // minSpeed after every read
    float distanceBetweenCars = 100.0f; // m
    std::string splineFileName;
    bool closed = false;
    std::string trafficScript;
    float length = 0.0f; // m, the path's length before resampling
    bool crossesStartLine = false;
    int direction = 1; // +1 when the lap fraction mostly grows along the route
    float meanTrackWidth = 0.0f;
    float zoneStart = -1.0f, zoneEnd = -1.0f; // lap fractions; -1: no zone
    float waitPoint = -1.0f;                  // route parameter; -1: none

private:
    // The bend angle at sample k of n (open ends take their neighbour's).
    float BendAngleAt(int k, int n) const;

    std::unique_ptr<Spline> spline;
    std::vector<RouteSample> samples;
};
