/*
 * Turns a spline file into a road the traffic can drive and answers where a route parameter lies
 * on the track. Reading the settings runs LoadSpline, which lays the path on the ground, measures
 * and resamples it and hands it to SetSpline; BuildSamples then turns it into track-space samples.
 * SampleAt and CoversTrackDistance read only those samples, so they need no spline and hold just
 * as well for samples handed in through SetSamples. Lap fractions jump from 1 to 0 at the start
 * line, and much of the arithmetic here exists to step over that jump.
 */
#include "elements/traffic/TrafficRoute.h"

#include "core/AsciiSerializer.h"
#include "core/Debug.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "core/Spline.h"
#include "elements/traffic/TrafficManager.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"

#include <algorithm>
#include <cmath>

namespace {

// Track distances of neighbouring samples further apart than this jump the start line.
constexpr float kHalfLap = 0.5f;

// A lap fraction brought into [0, 1) by one lap either way.
float WrapOnce(float distance) {
    if (distance < 0.0f)
        return distance + 1.0f;
    if (distance >= 1.0f)
        return distance - 1.0f;
    return distance;
}

// The unit vector of v; zero for a zero vector.
Vector3 UnitOrZero(const Vector3& v) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : Vector3();
}

// Fits the track's ray cast to the callback ProjectOntoGround takes. The fraction is written on a
// miss too, so only the return value tells whether it means anything.
bool GroundHit(const Vector3& from, const Vector3& to, float& fraction) {
    const Track::RayResult hit = Track::Instance()->CastRay(from, to);
    fraction = hit.fraction;
    return hit.hit;
}

} // namespace

// Defined here and not in the header, because destroying the unique_ptr needs the complete Spline
// type.
TrafficRoute::TrafficRoute() = default;
TrafficRoute::~TrafficRoute() = default;

void TrafficRoute::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("TrafficRoute", name);
    serializer.SerializeFloat("Distance between cars", distanceBetweenCars);
    serializer.SerializeFloat("Traffic speed (mps)", minSpeed);
    serializer.Hint("filename", "");
    serializer.SerializeString("spline file name", splineFileName);
    serializer.SerializeBool("is route closed", closed);
    serializer.SerializeString("traffic script", trafficScript);
    serializer.SerializeFloat("trackspace zone start", zoneStart);
    serializer.SerializeFloat("trackspace zone end", zoneEnd);
    serializer.SerializeFloat("routespace wait point", waitPoint);
    serializer.EndSection();
    if (!serializer.IsReading())
        return;
    maxSpeed = minSpeed;
    LoadSpline();
    // The editor's dialog changed the route: the traffic is built again.
    if (!dynamic_cast<AsciiSerializer*>(&serializer))
        MessageServer::Instance()->SendMessageTo(TrafficManager::Instance(), messages::kRecreateTraffic.Id(),
                                                 this);
}

// Clears the old path first, so a load that fails leaves no stale spline or samples behind.
bool TrafficRoute::LoadSpline() {
    spline.reset();
    samples.clear();
    length = 0.0f;
    crossesStartLine = false;
    auto loaded = std::make_unique<Spline>();
    if (splineFileName.empty() || !loaded->Load(splineFileName.c_str())) {
        DebugWarning("TrafficRoute %s: the path \"%s\" does not load; the route gets no traffic.\n",
                     GetName().c_str(), splineFileName.c_str());
        return false;
    }
    loaded->ProjectOntoGround(&GroundHit);
    // Measured after the projection, so climbs count, and before resampling; SetSpline keeps this
    // value as the route's length.
    const float loadedLength = loaded->GetLength();
    std::unique_ptr<Spline> resampled(loaded->Resample(kResampleSpacing, closed));
    if (!resampled) {
        DebugWarning("TrafficRoute %s: the path \"%s\" cannot be resampled; the route gets no traffic.\n",
                     GetName().c_str(), splineFileName.c_str());
        return false;
    }
    SetSpline(std::move(resampled), loadedLength);
    return true;
}

void TrafficRoute::SetSpline(std::unique_ptr<Spline> path, float pathLength) {
    spline = std::move(path);
    length = spline ? pathLength : 0.0f;
    BuildSamples(Track::Instance()->GetTrackPath());
}

Vector3 TrafficRoute::GetPoint(float t) const { return spline ? spline->GetPoint(t) : Vector3(); }

void TrafficRoute::BuildSamples(const TrackPath* path) {
    samples.clear();
    crossesStartLine = false;
    direction = 1;
    meanTrackWidth = 0.0f;
    if (!spline || !path)
        return;
    // Parameters run k / n, so the path's very end is not sampled: a 250 m route gets int(25 + 1)
    // = 26 samples, the last at 25/26.
    const int n = std::max(1, int(length * kSamplesPerMetre + 1.0f));
    samples.resize(size_t(n));
    int growing = 0;
    float widthSum = 0.0f;
    for (int k = 0; k < n; ++k) {
        const TrackSpacePosition place = path->WorldToTrackSpace(GetPoint(float(k) / float(n)));
        RouteSample& sample = samples[size_t(k)];
        sample.lateral = place.lateral;
        sample.distance = place.distance;
        widthSum += path->GetWidth(place.distance);
        if (k > 0) {
            const float delta = place.distance - samples[size_t(k - 1)].distance;
            // Each step casts one vote on the direction. A step over the start line, such as 0.98
            // to 0.02, votes the wrong way, but only once; a tie counts as falling.
            growing += delta > 0.0f ? 1 : (delta < 0.0f ? -1 : 0);
            crossesStartLine = crossesStartLine || std::fabs(delta) > kHalfLap;
        }
    }
    for (int k = 0; k < n; ++k)
        samples[size_t(k)].bendAngle = BendAngleAt(k, n);
    direction = growing <= 0 ? -1 : 1;
    meanTrackWidth = widthSum / float(n);
}

float TrafficRoute::BendAngleAt(int k, int n) const {
    if (n < 3 && !closed)
        return 0.0f;
    // An open route's ends have one side only: they bend as their neighbour does.
    if (!closed)
        k = std::clamp(k, 1, n - 2);
    const float step = 1.0f / float(n);
    const float t = float(k) * step;
    const Vector3 here = GetPoint(t);
    // Both vectors point back along the path, so a straight road gives the angle 0 and a
    // right-angled corner about 1.57.
    const Vector3 before = UnitOrZero(GetPoint(t - step) - here);
    const Vector3 after = UnitOrZero(here - GetPoint(t + step));
    if (before.LengthSquared() == 0.0f || after.LengthSquared() == 0.0f)
        return 0.0f;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
    // hence the clamp.
    return std::acos(std::clamp(before.Dot(after), -1.0f, 1.0f));
}

TrackSpacePosition TrafficRoute::SampleAt(float t, float* bendAngle) const {
    if (samples.empty()) {
        if (bendAngle)
            *bendAngle = 0.0f;
        return {kNoSampleLateral, 0.0f};
    }
    if (!std::isfinite(t))
        t = 0.0f;
    t -= std::floor(t);
    const int n = int(samples.size());
    const float x = float(n) * t;
    const int i = std::clamp(int(x), 0, n - 1);
    const float f = std::clamp(x - float(i), 0.0f, 1.0f);
    const RouteSample& s0 = samples[size_t(i)];
    const RouteSample& s1 = i + 1 < n ? samples[size_t(i + 1)] : s0;
    if (bendAngle)
        *bendAngle = s0.bendAngle;
    // Takes the short way between the samples. From 0.98 to 0.02 the difference -0.96 becomes
    // 0.04, and halfway lies 1.0, wrapped to 0. From 0.30 to 0.28 it goes -0.02, 0.98 and back to
    // -0.02.
    float delta = s1.distance - s0.distance;
    if (delta < 0.0f)
        delta += 1.0f;
    if (delta > kHalfLap)
        delta -= 1.0f;
    return {s0.lateral + f * (s1.lateral - s0.lateral), WrapOnce(s0.distance + f * delta)};
}

bool TrafficRoute::CoversTrackDistance(float lapFraction) const {
    if (samples.empty())
        return false;
    const float first = samples.front().distance;
    const float last = samples.back().distance;
    // The order of the two ends does not matter, so a route against the lap works too. For a
    // crossing route with ends 0.9 and 0.1 the test finds the stretch it does not cover, and 0.95
    // is answered true.
    const bool inside = std::min(first, last) < lapFraction && lapFraction < std::max(first, last);
    return crossesStartLine ? !inside : inside;
}
