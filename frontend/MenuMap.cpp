#include "frontend/MenuMap.h"

#include <algorithm>
#include <cmath>

namespace menumap {
namespace {

constexpr float kFullTurnDegrees = 360.0f;
constexpr float kReticleTurnRate = 40.0f;  // degrees per second per unit of turning speed
constexpr float kReticleLift = 0.1f;       // the reticle floats above its markers
constexpr float kOpaque = 255.0f;
constexpr float kPulseMiddle = 155.0f;
constexpr float kPulseSwing = 100.0f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kMoveStart = 0.5f;
constexpr float kMoveEnd = 1.0f;
constexpr int kOpenEdge = 0;

bool IsLocation(int location) { return location >= 1 && location <= kLocations; }

Vector3 Span(const TrackSelectionDisplayInfo& info) { return info.cameraBasicOffset - info.cameraEndOffset; }

Vector3 AxisByAxis(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

Vector3 Clamped(const Vector3& v, const Vector3& low, const Vector3& high) {
    return {std::clamp(v.x, low.x, std::max(low.x, high.x)), std::clamp(v.y, low.y, std::max(low.y, high.y)),
            std::clamp(v.z, low.z, std::max(low.z, high.z))};
}

// Step 1: the camera jumps to its target at first, when the map is placed at once and
// when it is close; otherwise it glides there without passing it.
void MoveCamera(MapMotion& motion, const TrackSelectionDisplayInfo& info, const MapInput& input) {
    const int location = LocationOfTrack(input.currentTrack);
    if (!IsLocation(location)) {
        return;
    }
    const Vector3 target = CameraTarget(info, location);
    const Vector3 toTarget = target - motion.offset;
    const float distance = std::sqrt(toTarget.Dot(toTarget));
    const bool jumping = motion.jumpsLeft > 0;
    if (jumping) {
        --motion.jumpsLeft;
    }
    if (!input.draw || jumping || distance <= info.minimumStepsize * input.dt) {
        motion.offset = target;
        return;
    }
    const float step = std::min(StepSpeed(info, distance) * input.dt, distance);
    motion.offset += toTarget * (step / distance);
}

// The move timer runs towards the end the route is travelled to. A move along no route
// of the table runs forwards, so that it ends as any other does.
void AdvanceMoveTimer(MapMove& move, bool forwards, float speed, float dt) {
    if (!move.moving) {
        return;
    }
    if (forwards && move.timer < kMoveEnd) {
        move.timer += speed * dt;
    } else if (!forwards && move.timer > 0.0f) {
        move.timer -= speed * dt;
    }
}

// Step 2: every route's dashes rest; the route being travelled scrolls with the timer.
// A route shows when each end is the open edge or a location with an unlocked entry.
void PlaceRoutes(MapFrame& frame, MapMove& move, const TrackSelectionDisplayInfo& info, const MapInput& input) {
    frame.routeOffsets.fill(kRouteRestOffset);
    const int from = LocationOfTrack(input.lastStartedTrack);
    const int to = LocationOfTrack(input.currentTrack);
    bool forwards = true;
    const int travelled = from != to ? RouteBetween(info, from, to, forwards) : -1;
    AdvanceMoveTimer(move, forwards, info.swappingSpeed, input.dt);
    if (travelled >= 0) {
        frame.routeOffsets[travelled] = move.timer;
    }
    const auto endShows = [&](int end) {
        return end == kOpenEdge || (IsLocation(end) && input.locationUnlocked[end - 1]);
    };
    for (int r = 0; r < kRoutes; ++r) {
        frame.routeShown[r] = endShows(info.routeOrigin[r]) && endShows(info.routeDestination[r]);
    }
}

// Step 3: a locked location shows its city marker, an unlocked one its unlocked marker,
// the current one pulsing; the reticle sits over the current location.
void PlaceMarkers(MapFrame& frame, const TrackSelectionDisplayInfo& info, const MapInput& input) {
    const int current = LocationOfTrack(input.currentTrack);
    for (int l = 1; l <= kLocations; ++l) {
        LocationMarker& marker = frame.markers[l - 1];
        marker.position = MarkerPosition(info, l);
        const bool unlocked = input.locationUnlocked[l - 1];
        marker.kind = unlocked ? MarkerKind::kUnlocked : MarkerKind::kCity;
        marker.pulse = unlocked && l == current;
    }
    frame.pulseAlpha = PulseAlpha(input.clock);
    frame.reticle.shown = IsLocation(current);
    if (frame.reticle.shown) {
        frame.reticle.position = MarkerPosition(info, current) + Vector3{0.0f, 0.0f, kReticleLift};
    }
    frame.reticle.alpha = static_cast<int>((1.0f - frame.weight) * kOpaque);
    frame.reticle.scale = info.scalationBasicSize + info.scalationSizeAddition * frame.weight;
}

// Step 4: the reticle turns faster while the map moves.
void TurnReticle(MapMotion& motion, MapFrame& frame, const TrackSelectionDisplayInfo& info, float dt) {
    const float speed = info.rotationBasicSpeed + info.rotationSpeedAddition * frame.weight;
    motion.reticleAngle = std::fmod(motion.reticleAngle + kReticleTurnRate * dt * speed, kFullTurnDegrees);
    if (motion.reticleAngle < 0.0f) {
        motion.reticleAngle += kFullTurnDegrees;
    }
    frame.reticle.angle = motion.reticleAngle;
}

} // namespace

int LocationOfTrack(int track) {
    const int lastTrack = kLocations * kEntriesPerLocation;
    return track >= 1 && track <= lastTrack ? (track - 1) / kEntriesPerLocation + 1 : 0;
}

Vector3 CameraTarget(const TrackSelectionDisplayInfo& info, int location) {
    if (!IsLocation(location)) {
        return {};
    }
    const Vector3 held = Clamped(info.trackPositions[location - 1], info.minimumThreshold, info.maximumThreshold);
    return AxisByAxis(Span(info), held);
}

float StepSpeed(const TrackSelectionDisplayInfo& info, float distance) {
    if (distance <= info.minimumStepsizeDistance) {
        return info.minimumStepsize;
    }
    if (distance >= info.maximumStepsizeDistance) {
        return info.maximumStepsize;
    }
    const float along = (distance - info.minimumStepsizeDistance) /
                        (info.maximumStepsizeDistance - info.minimumStepsizeDistance);
    return info.minimumStepsize + along * (info.maximumStepsize - info.minimumStepsize);
}

Vector3 MarkerPosition(const TrackSelectionDisplayInfo& info, int location) {
    if (!IsLocation(location)) {
        return info.cameraBasicOffset;
    }
    return AxisByAxis(Span(info), info.trackPositions[location - 1]) + info.cameraBasicOffset;
}

int RouteBetween(const TrackSelectionDisplayInfo& info, int from, int to, bool& forwards) {
    for (int r = 0; r < kRoutes; ++r) {
        if (info.routeOrigin[r] == from && info.routeDestination[r] == to) {
            forwards = true;
            return r;
        }
        if (info.routeOrigin[r] == to && info.routeDestination[r] == from) {
            forwards = false;
            return r;
        }
    }
    forwards = true;
    return -1;
}

float MoveWeight(MapMove& move) {
    if (!move.moving) {
        return 0.0f;
    }
    if (move.timer < 0.0f || move.timer > kMoveEnd) {
        move.moving = false;
        return 1.0f;
    }
    return 1.0f - 2.0f * std::fabs(move.timer - kMoveStart);
}

int PulseAlpha(float clock) { return static_cast<int>(kPulseMiddle + kPulseSwing * std::sin(kTwoPi * clock)); }

MapFrame UpdateMapMotion(MapMotion& motion, MapMove& move, const TrackSelectionDisplayInfo& info,
                         const MapInput& input) {
    MapFrame frame;
    MoveCamera(motion, info, input);
    frame.cameraPosition = info.cameraBasicOffset + motion.offset;
    PlaceRoutes(frame, move, info, input);
    frame.weight = MoveWeight(move);
    PlaceMarkers(frame, info, input);
    TurnReticle(motion, frame, info, input.dt);
    return frame;
}

} // namespace menumap
