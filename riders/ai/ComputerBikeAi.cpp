/*
 * Turns the planner's points, or a fallback row when there are none, into a spline and answers
 * where on it the rider should aim. Update searches once enough of the spline is used up, rebuilds
 * it when the planner is idle, then lets nearby riders push the path aside; Replan searches in
 * small steps in between. pathStart and pathEnd, both lap fractions, tie the spline's 0 to 1 to
 * the track. The push, the fade and SetOffsetFromPoint all change the one offset, and offsetLength
 * must follow each change.
 */
#include "riders/ai/ComputerBikeAi.h"

#include "core/Serializer.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiRepulsion.h"

#include <algorithm>
#include <cmath>

namespace {

const TrackPath* CurrentTrackPath() { return Track::Instance()->GetTrackPath(); }

float TrackLength() {
    const TrackPath* path = CurrentTrackPath();
    return path ? path->GetLength() : 0.0f;
}

// Floor rather than truncation, so a negative fraction wraps too: -0.02 becomes 0.98.
float WrapLap(float distance) { return distance - std::floor(distance); }

} // namespace

ComputerBikeAi::ComputerBikeAi(Character* rider)
    : rider(rider), planner(std::make_unique<AStar>(rider)), repulsion(std::make_unique<AiRepulsion>(rider)),
      riderId(rider ? rider->GetId() : 0) {}

ComputerBikeAi::~ComputerBikeAi() = default;

void ComputerBikeAi::Serialize(Serializer& s, const char* name) {
    s.BeginSection("ComputerBikeAi", name);
    s.Hint("popup", "");
    s.SerializeObject("AiRepulsion", repulsion.get());
    s.SerializeFloat("repulsionAccumulateRate", repulsionAccumulateRate);
    s.SerializeFloat("repulsionFadeRate", repulsionFadeRate);
    s.EndSection();
}

void ComputerBikeAi::SetLookAhead(float lapFraction) {
    lookAhead = lapFraction;
    lookAheadMetres = lapFraction * TrackLength();
}

void ComputerBikeAi::ResetPlanner() {
    // The spline itself is kept, so path points still come from it, without the offset, until the
    // forced search rebuilds it.
    offset = Vector3();
    offsetLength = 0.0f;
    formationSteering = false;
    forceReplan = true;
    planner->Reset();
}

int ComputerBikeAi::CountGridNodes() const { return planner->CountGridNodes(); }

float ComputerBikeAi::BikeDistance() const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    return bike ? bike->trackPlace.lapFraction : 0.0f;
}

float ComputerBikeAi::PlanningDistance() const {
    float p = BikeDistance() + lookAhead;
    if (p > 1.0f)
        p -= 1.0f;
    return p;
}

// [SECTION] following the path

float ComputerBikeAi::PathParameter(float distance, float start, float end, float length, float metresAhead) {
    // Into half a lap either way: a path of 200 m on a short lap spans more than 0.2
    // laps, and across the start line it must still count forwards.
    const float span = end == start ? 0.0f : AStar::WrapDelta(end, start);
    if (span == 0.0f)
        return 0.0f;
    // From 0.95 to 0.05 the span is 0.1, so a rider at 0.98 is at 0.3; 20 m ahead on a 200 m
    // spline adds 0.1 and gives 0.4.
    float t = AStar::WrapDelta(distance, start) / span;
    if (length > 0.0f)
        t += metresAhead / length;
    // A rider before the start or past the end gets the end point on that side.
    return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

float ComputerBikeAi::GetPathParameter(float metresAhead) const {
    return PathParameter(BikeDistance(), pathStart, pathEnd, splineLength, metresAhead);
}

Vector3 ComputerBikeAi::GetPathPoint(float metresAhead) const {
    if (spline.IsEmpty()) {
        // Nothing planned yet: straight on.
        const Bike* bike = rider ? rider->GetBike() : nullptr;
        return bike ? bike->position + bike->GetForward() * metresAhead + offset : offset;
    }
    return spline.GetPoint(GetPathParameter(metresAhead)) + offset;
}

void ComputerBikeAi::SetOffsetFromPoint(const Vector3& point, float metresAhead) {
    // GetPathPoint adds the current offset, so it has to be zero while the bare path point is
    // read.
    offset = Vector3();
    offset = point - GetPathPoint(metresAhead);
    offsetLength = offset.Length();
}

// [SECTION] planning

bool ComputerBikeAi::Update(float dt) {
    if (!rider || rider->IsInactive())
        return false;
    bool planned = false;
    // The look-ahead counts as used: with 20 m on a 200 m spline the search starts when only about
    // 0.36 of it is ridden, so the point aimed at keeps away from the spline's end.
    const float used = GetPathParameter(lookAheadMetres);
    const bool hasPath = planner->GetPathLength() > 0;
    const float threshold = hasPath ? kReplanWithPath : kReplanWithoutPath;
    if (used > threshold || forceReplan) {
        forceReplan = false;
        const float p = PlanningDistance();
        if (hasPath)
            planner->Update(p, AStar::kFullBudget);
        else
            planner->StartSearch(p);
        // While the search is still pending the old spline stays in use; the frame counts as
        // planned all the same.
        if (planner->IsSearchIdle())
            Rebuild();
        planned = true;
    }
    UpdateRepulsion(dt);
    return planned;
}

bool ComputerBikeAi::Replan(float) {
    const float p = PlanningDistance();
    if (planner->GetPathLength() == 0 && planner->IsSearchIdle())
        planner->StartSearch(p);
    else
        planner->Update(p, kBackgroundBudget);
    if (!planner->IsSearchIdle())
        return false;
    Rebuild();
    return true;
}

// The push is taken only on a riding bike that steers by path, but the fade at the end runs in the
// other cases too. A push of 10 at a rate of 3 over 0.02 s adds 0.6 m, and the fade takes 0.04 m.
void ComputerBikeAi::UpdateRepulsion(float dt) {
    const Bike* bike = rider->GetBike();
    if (!formationSteering && rider->GetState() != CHAR_STATE_NONE && bike) {
        lastRepulsion = repulsion->Compute();
        if (bike->crash.crashState == kCrashRiding) {
            const Vector3 before = offset;
            offset += lastRepulsion * (repulsionAccumulateRate * dt);
            // The planner's path keeps to the road and round the boxes: the push may
            // move the rider about on it, never off it or into a box. A push that would
            // is not taken; an offset that comes to lead there (a box ahead) is dropped.
            if (!IsOffsetPathClear()) {
                // Going back may not help, as the bike has moved on since the old offset was
                // checked; hence the second check.
                offset = before;
                if (!IsOffsetPathClear())
                    offset = Vector3();
            }
            offsetLength = offset.Length();
        }
    }
    FadeOffset(offset, offsetLength, kOffsetFadeRate * dt);
}

// The path point need not lie where the metres ahead say, since the spline parameter is clamped
// and the offset may point along the road. Its horizontal distance along the road from the centre
// point corrects the lap place: 10 m further on a 2000 m track adds 0.005.
TrackSpacePosition ComputerBikeAi::PathPlace(const TrackPath& path, float distance, float metresAhead) const {
    const float length = path.GetLength();
    const float near = WrapLap(distance + metresAhead / length);
    Vector3 along;
    const Vector3 centre = path.TrackSpaceToWorld(near, 0.5f, &along);
    along.y = 0.0f;
    along.Normalize();
    const Vector3 point = GetPathPoint(metresAhead);
    TrackSpacePosition place;
    place.distance = WrapLap(near + (point - centre).Dot(along) / length);
    place.lateral = path.FindLateral(point, place.distance);
    return place;
}

bool ComputerBikeAi::IsOffsetPathClear() const {
    const TrackPath* path = CurrentTrackPath();
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    if (offset.LengthSquared() == 0.0f || !path || !bike || !(path->GetLength() > 0.0f))
        return true;
    const float distance = BikeDistance();
    const float width = bike->trackPlace.trackWidth;
    // Metres of road become lateral units: 0.75 m on a road 10 m wide is 0.075.
    const float margin = width > 0.0f ? kOffsetBoxMargin / width : 0.0f;
    TrackSpacePosition from = PathPlace(*path, distance, 0.0f);
    for (int step = 0; step <= kOffsetCheckSteps; ++step) {
        const TrackSpacePosition to =
            step == 0 ? from : PathPlace(*path, distance, float(step) * kOffsetCheckStep);
        // Written as a negated range so that a lateral that is not a number counts as off the
        // road.
        if (!(to.lateral >= kRoadLateralMin && to.lateral <= kRoadLateralMax))
            return false;
        // The segment runs forwards from `from`, across the start line too.
        TrackSpacePosition end = to;
        // From 0.99 to 0.02 the difference is -0.97, which wraps to 0.03, so the segment ends at
        // 1.02 instead of running back round the lap.
        end.distance = from.distance + WrapLap(to.distance - from.distance + 0.5f) - 0.5f;
        if (step > 0 && BandMeetsSolidBox(from, end, margin, bike->slot))
            return false;
        from = to;
    }
    return true;
}

bool ComputerBikeAi::BandMeetsSolidBox(const TrackSpacePosition& from, const TrackSpacePosition& to, float margin,
                                       int ownSlot) {
    for (const float aside : {0.0f, -margin, margin}) {
        const TrackSpacePosition a{from.lateral + aside, from.distance};
        const TrackSpacePosition b{to.lateral + aside, to.distance};
        if (AStar::SegmentMeetsSolidBox(a, b, ownSlot))
            return true;
    }
    return false;
}

void ComputerBikeAi::FadeOffset(Vector3& offset, float& length, float fade) {
    if (fade > length || !(length > 0.0f)) {
        offset = Vector3();
        length = 0.0f;
        return;
    }
    // Shortens the offset along its own direction: 3 m faded by 0.5 loses a sixth and leaves 2.5
    // m. This needs `length` to be the offset's real length.
    offset -= offset * (fade / length);
    length -= fade;
}

// [SECTION] the spline

void ComputerBikeAi::BuildFallbackPoints(float distance) {
    fallback.clear();
    const TrackPath* path = CurrentTrackPath();
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    const float length = TrackLength();
    if (!path || !bike || !(length > 0.0f))
        return;
    const float step = float(fallbackSpacing) / length;
    for (int i = 0; i < fallbackCount; ++i) {
        FallbackPoint point;
        point.distance = WrapLap(distance + float(i) * step);
        point.lateral = bike->trackPlace.lateral;
        const float ideal = path->GetIdealLateral(point.distance);
        if (std::fabs(ideal - point.lateral) > kIdealLateralTolerance)
            point.lateral = ideal;
        point.point = path->TrackSpaceToWorld(point.distance, point.lateral);
        point.left = path->TrackSpaceToWorld(point.distance, 0.0f);
        point.right = path->TrackSpaceToWorld(point.distance, 1.0f);
        fallback.push_back(point);
    }
}

void ComputerBikeAi::Rebuild() {
    const float p = PlanningDistance();
    pathStart = planner->GetOrigin();
    BuildFallbackPoints(p);
    const int planned = planner->GetPathLength();
    splinePoints.clear();
    if (planned > 0) {
        for (int i = 0; i < planned; ++i)
            splinePoints.push_back(planner->GetPathPoint(i));
    } else {
        for (const FallbackPoint& point : fallback)
            splinePoints.push_back(point.point);
    }
    // Without a usable spline the path has no span: PathParameter then returns 0 and GetPathPoint
    // aims straight ahead of the bike.
    if (splinePoints.size() < 2 || !spline.Create(splinePoints, false)) {
        spline.Destroy();
        splineLength = 0.0f;
        pathEnd = pathStart;
        return;
    }
    splineLength = spline.GetLength();
    const TrackPath* path = CurrentTrackPath();
    const Bike* bike = rider->GetBike();
    if (planned > 0 && path && bike) {
        // Read the bike's cached sample without moving it: the goal lies 200 m ahead.
        pathEnd = path->FindDistance(splinePoints.back(), bike->slot, false);
    } else {
        const float length = TrackLength();
        // May pass 1 near the lap's end; PathParameter uses only the wrapped difference.
        pathEnd = length > 0.0f ? pathStart + splineLength / length : pathStart;
    }
}
