#pragma once
// The track-selection map's motion, apart from its drawing: where the map camera stands,
// how the routes' dashes scroll while the map moves to another location, which markers
// and routes show, and how the reticle turns, grows and fades. The menu's 3-D scene keeps
// a MapMotion, calls UpdateMapMotion once per map update and draws what the MapFrame says.
//
// Locations are numbered 1 to 8; a location's three entries are tracks 3l - 2 to 3l.
// Location 0 at a route's end stands for the open map edge.
#include "core/Vector.h"
#include "frontend/MenuDisplayInfo.h"

#include <array>

namespace menumap {

inline constexpr int kLocations = TrackSelectionDisplayInfo::kLocations;
inline constexpr int kRoutes = TrackSelectionDisplayInfo::kRoutes;
inline constexpr int kEntriesPerLocation = 3;
// The first map updates after the manager starts place the camera at once.
inline constexpr int kJumpingUpdates = 3;
// The dashes' texture offset of a route that is not being travelled.
inline constexpr float kRouteRestOffset = 0.5f;

// What the manager keeps between map updates.
struct MapMotion {
    Vector3 offset = {0.0f, 0.0f, 0.0f}; // the map camera's offset from the basic offset
    int jumpsLeft = kJumpingUpdates;
    float reticleAngle = 0.0f; // degrees, 0 to below 360
};

// The manager's move state: the move timer (0 to 1, 0.5 when a move starts) and whether
// a move is under way.
struct MapMove {
    float timer = 0.5f;
    bool moving = false;
};

// What one map update asks of the world.
struct MapInput {
    int currentTrack = 1;       // the track chosen now
    int lastStartedTrack = 1;   // the profile's "Last Started Menu Track"
    float dt = 0.0f;            // seconds
    bool draw = false;          // the screen shows the map; clear: place it at once
    float clock = 0.0f;         // the game clock in seconds (the pulse)
    std::array<bool, kLocations> locationUnlocked = {}; // a location with an unlocked entry
};

enum class MarkerKind { kCity, kUnlocked };

struct LocationMarker {
    Vector3 position;
    MarkerKind kind = MarkerKind::kCity;
    bool pulse = false; // the current, unlocked location pulses
};

struct ReticleState {
    bool shown = false;
    Vector3 position;
    float angle = 0.0f; // degrees about the z axis
    int alpha = 0;      // 0 to 255
    float scale = 1.0f;
};

// What the map draws this update.
struct MapFrame {
    Vector3 cameraPosition;
    std::array<float, kRoutes> routeOffsets = {};
    std::array<bool, kRoutes> routeShown = {};
    std::array<LocationMarker, kLocations> markers = {};
    int pulseAlpha = 0;
    float weight = 0.0f; // the move's weight: 0 at rest, 1 in the middle of a move
    ReticleState reticle;
};

// The location (1 to 8) of a track, 0 for a track outside the map.
int LocationOfTrack(int track);

// The camera offset the map heads for with `location` current: its position held inside
// the thresholds, times the span between the basic and the end offsets.
Vector3 CameraTarget(const TrackSelectionDisplayInfo& info, int location);

// The camera's speed (map units per second) at `distance` from its target: the minimum
// step up to the minimum distance, the maximum from the maximum distance, linear between.
float StepSpeed(const TrackSelectionDisplayInfo& info, float distance);

// Where the location's markers stand on the plate.
Vector3 MarkerPosition(const TrackSelectionDisplayInfo& info, int location);

// The route (0 to 12) that joins the two locations, or -1; `forwards` tells whether it
// runs from `from` to `to`.
int RouteBetween(const TrackSelectionDisplayInfo& info, int from, int to, bool& forwards);

// The move's weight from the timer; a timer that has left 0 to 1 ends the move.
float MoveWeight(MapMove& move);

// The pulse's alpha at the clock (55 to 255, a beat a second).
int PulseAlpha(float clock);

// One map update: moves the camera and the move timer, turns the reticle, and says what
// to draw.
MapFrame UpdateMapMotion(MapMotion& motion, MapMove& move, const TrackSelectionDisplayInfo& info,
                         const MapInput& input);

} // namespace menumap
