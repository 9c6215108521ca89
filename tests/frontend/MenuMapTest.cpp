// The track-selection map's motion: when the camera jumps and how it glides, the move's
// weight and the reticle it drives, which routes and markers show, and the scrolling of
// the route being travelled.
#include "frontend/MenuMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

using namespace menumap;

// Tolerance for comparing floats that went through several sums and products.
constexpr float kNear = 1e-4f;

// Locations on a row 0.25 apart; routes 1-2 (route index 0) and 2-3 (index 1).
TrackSelectionDisplayInfo RowOfLocations() {
    TrackSelectionDisplayInfo info;
    for (int l = 0; l < kLocations; ++l) {
        // Eight locations fill two rows of four. The index is the location number less one, so
        // location 4 is at 0.75, 0 and location 5 starts the second row at 0, 0.5.
        info.trackPositions[l] = {0.25f * static_cast<float>(l % 4), 0.5f * static_cast<float>(l / 4), 0.0f};
    }
    info.routeOrigin[0] = 1;
    info.routeDestination[0] = 2;
    info.routeOrigin[1] = 2;
    info.routeDestination[1] = 3;
    return info;
}

// Locations count from 1 and have three entries each, so location 1 starts at track 1 and location
// 4 at 3 * 4 - 2 = 10.
constexpr int FirstTrackOf(int location) { return kEntriesPerLocation * location - 2; }

MapInput At(int location, float dt, bool draw) {
    MapInput input;
    input.currentTrack = FirstTrackOf(location);
    // The same track in both fields means that nothing is being travelled. A test of a move
    // overwrites this one with a track of the location it comes from.
    input.lastStartedTrack = input.currentTrack;
    input.dt = dt;
    input.draw = draw;
    input.locationUnlocked.fill(true);
    return input;
}

void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kNear) << what;
    EXPECT_NEAR(got.y, want.y, kNear) << what;
    EXPECT_NEAR(got.z, want.z, kNear) << what;
}

TEST(MenuMap, TheFirstThreeUpdatesAndThoseWithoutDrawingJump) {
    const TrackSelectionDisplayInfo info = RowOfLocations();
    MapMotion motion;
    MapMove move;
    for (int location : {4, 1, 4}) { // far apart, yet each lands at once
        UpdateMapMotion(motion, move, info, At(location, 0.01f, true));
        ExpectNear(motion.offset, CameraTarget(info, location), "first updates");
    }
    // An update without drawing jumps whatever the distance, and a drawn one arrives only if its
    // step covers the way left. Twenty seconds are enough for that to location 2, while a drawn
    // update of no time leaves the map where it is.
    struct Case {
        const char* name;
        int location;
        float dt;
        bool draw;
        bool jumps;
    } cases[] = {
        {"placed at once", 4, 0.01f, false, true},
        {"far, drawn", 4, 0.01f, true, false},
        {"close enough for this step", 2, 20.0f, true, true},
        {"no time passes", 4, 0.0f, true, false},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so all start with the first jumps used up.
        MapMotion settled = motion; // at location 4, jumps used up
        settled.offset = CameraTarget(info, 1);
        const MapFrame frame = UpdateMapMotion(settled, move, info, At(c.location, c.dt, c.draw));
        // Compares squared distances, which saves the root; the tolerance is squared to match.
        const bool landed = (settled.offset - CameraTarget(info, c.location)).Dot(settled.offset -
                                                                                CameraTarget(info, c.location)) <
                            kNear * kNear;
        EXPECT_EQ(landed, c.jumps) << c.name;
        // The motion's offset is relative to the camera's basic position, and the frame carries
        // the sum of both.
        ExpectNear(frame.cameraPosition, info.cameraBasicOffset + settled.offset, c.name);
    }
}

TEST(MenuMap, TheStepGrowsWithTheDistanceAndNeverPassesTheTarget) {
    TrackSelectionDisplayInfo info = RowOfLocations();
    // The speed is 0.03 up to a distance of 0.1 and 1 from 0.7 on, with a straight line between.
    // At 0.25 that gives 0.03 + 0.97 * 0.15 / 0.6 = 0.2725.
    struct Case {
        float distance;
        float speed;
    } cases[] = {{0.0f, 0.03f}, {0.1f, 0.03f}, {0.25f, 0.2725f}, {0.4f, 0.515f}, {0.7f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(StepSpeed(info, c.distance), c.speed, kNear) << c.distance;
    }

    MapMotion motion;
    // Without this the first update would jump to the target and there would be no step to
    // measure.
    motion.jumpsLeft = 0;
    motion.offset = CameraTarget(info, 1);
    const Vector3 target = CameraTarget(info, 4);
    const float distance = std::sqrt((target - motion.offset).Dot(target - motion.offset));
    MapMove move;
    UpdateMapMotion(motion, move, info, At(4, 0.1f, true));
    const Vector3 left = target - motion.offset;
    // Expects a step at full speed, time times the maximum step size, which holds because
    // locations 1 and 4 are far enough apart for the speed to be 1.
    EXPECT_NEAR(std::sqrt(left.Dot(left)), distance - 0.1f * info.maximumStepsize, kNear);

    info.maximumStepsize = 100.0f; // a step far longer than the way left
    UpdateMapMotion(motion, move, info, At(4, 0.1f, true));
    ExpectNear(motion.offset, target, "a long step stops on the target");
}

TEST(MenuMap, TheTargetIsHeldInsideTheThresholdsButTheMarkersAreNot) {
    TrackSelectionDisplayInfo info;
    // The x lies above 1 and the y below 0. The camera target holds them at 1 and 0, while the
    // marker keeps 2 and -1; z is inside the limits and passes through both.
    info.trackPositions[0] = {2.0f, -1.0f, 0.5f};
    const Vector3 span = info.cameraBasicOffset - info.cameraEndOffset;
    ExpectNear(CameraTarget(info, 1), {span.x * 1.0f, 0.0f, span.z * 0.5f}, "held");
    ExpectNear(MarkerPosition(info, 1),
               {span.x * 2.0f + info.cameraBasicOffset.x, -span.y + info.cameraBasicOffset.y,
                span.z * 0.5f + info.cameraBasicOffset.z},
               "marker");
}

TEST(MenuMap, TheMoveWeighsMostInItsMiddleAndEndsOutsideZeroToOne) {
    // The weight is 1 - |2 * timer - 1|, so 0.75 gives 0.5. Timers of exactly 0 and 1 still belong
    // to the move. The call that finds the timer outside that range ends the move and returns 1,
    // and once the move is over the weight is 0.
    struct Case {
        bool moving;
        float timer;
        float weight;
        bool stillMoving;
    } cases[] = {
        {false, 0.5f, 0.0f, false}, {true, 0.5f, 1.0f, true},  {true, 0.0f, 0.0f, true},  {true, 1.0f, 0.0f, true},
        {true, 0.75f, 0.5f, true},  {true, 1.02f, 1.0f, false}, {true, -0.01f, 1.0f, false},
    };
    for (const Case& c : cases) {
        MapMove move{c.timer, c.moving};
        // MoveWeight changes the move it is given, so the flag is read after the call.
        EXPECT_NEAR(MoveWeight(move), c.weight, kNear) << c.moving << " " << c.timer;
        EXPECT_EQ(move.moving, c.stillMoving) << c.timer;
    }
}

TEST(MenuMap, TheReticleTurnsFasterInAMoveWrapsAtAFullTurnAndFades) {
    TrackSelectionDisplayInfo info = RowOfLocations();
    info.swappingSpeed = 0.0f; // the move holds still in its middle
    // The weight of the move drives all three values: the turn is 40 * (0.5 + 5 * weight) degrees
    // a second, the alpha falls from 255 to 0 and the scale grows from 1.3 by 10. In the last case
    // 300 + 40 * 20 = 1100 degrees, which is 20 after three full turns are taken off.
    struct Case {
        float angle;
        float dt;
        MapMove move;
        float turnedTo;
        int alpha;
        float scale;
    } cases[] = {
        {0.0f, 1.0f, {0.5f, false}, 20.0f, 255, 1.3f},   // 40 x 0.5 degrees a second at rest
        {350.0f, 1.0f, {0.5f, false}, 10.0f, 255, 1.3f}, // wraps
        {0.0f, 0.1f, {0.5f, true}, 22.0f, 0, 11.3f},     // the middle of a move: 40 x 5.5 x 0.1
        {300.0f, 40.0f, {0.5f, false}, 20.0f, 255, 1.3f}, // a long frame wraps more than once
    };
    for (const Case& c : cases) {
        MapMotion motion;
        motion.reticleAngle = c.angle;
        MapMove move = c.move;
        const MapFrame frame = UpdateMapMotion(motion, move, info, At(2, c.dt, true));
        EXPECT_NEAR(frame.reticle.angle, c.turnedTo, kNear) << c.angle << " " << c.dt;
        EXPECT_EQ(frame.reticle.alpha, c.alpha) << c.angle;
        EXPECT_NEAR(frame.reticle.scale, c.scale, kNear) << c.angle;
        ASSERT_TRUE(frame.reticle.shown);
        // The reticle sits 0.1 along z from the marker of its location.
        ExpectNear(frame.reticle.position, MarkerPosition(info, 2) + Vector3{0.0f, 0.0f, 0.1f}, "reticle");
    }
}

TEST(MenuMap, ARouteShowsWhenEachEndIsTheEdgeOrUnlocked) {
    TrackSelectionDisplayInfo info;
    // Here 0 stands for the edge of the map, and locations 1, 2 and 5 are unlocked. One locked end
    // hides the route, even if the other is the edge, and so does a number that is no location,
    // such as 9 or -1.
    struct Route {
        int origin;
        int destination;
        bool shown;
    } routes[] = {
        {0, 0, true}, {1, 2, true}, {1, 3, false}, {0, 5, true}, {3, 0, false}, {9, 1, false}, {-1, 1, false},
    };
    for (int r = 0; r < static_cast<int>(std::size(routes)); ++r) {
        info.routeOrigin[r] = routes[r].origin;
        info.routeDestination[r] = routes[r].destination;
    }
    MapMotion motion;
    MapMove move;
    MapInput input = At(1, 0.0f, false);
    input.locationUnlocked.fill(false);
    for (int l : {1, 2, 5}) {
        input.locationUnlocked[l - 1] = true;
    }
    const MapFrame frame = UpdateMapMotion(motion, move, info, input);
    for (int r = 0; r < static_cast<int>(std::size(routes)); ++r) {
        EXPECT_EQ(frame.routeShown[r], routes[r].shown) << routes[r].origin << "-" << routes[r].destination;
    }
}

TEST(MenuMap, TheTravelledRouteScrollsWithTheTimerTheOthersRest) {
    TrackSelectionDisplayInfo info = RowOfLocations();
    info.swappingSpeed = 1.0f;
    // The timer moves by speed times time, here 0.1, upwards along a route's direction and
    // downwards against it, and it is held at 0 and 1. A move between locations that no route
    // joins still advances the timer, and its -1 matches no index, so every route is expected at
    // rest.
    struct Case {
        const char* name;
        int from;
        int to;
        float timer;
        float timerAfter;
        int route;
    } cases[] = {
        {"forwards", 2, 3, 0.5f, 0.6f, 1},
        {"backwards", 3, 2, 0.5f, 0.4f, 1},
        {"forwards, at the end", 1, 2, 1.0f, 1.0f, 0},
        {"backwards, at the end", 2, 1, 0.0f, 0.0f, 0},
        {"along no route of the table", 1, 8, 0.5f, 0.6f, -1},
    };
    for (const Case& c : cases) {
        MapMotion motion;
        MapMove move{c.timer, true};
        MapInput input = At(c.to, 0.1f, true);
        // The third entry of the location, to show that the route is found by location and not by
        // track number.
        input.lastStartedTrack = FirstTrackOf(c.from) + 2; // any entry of the location
        const MapFrame frame = UpdateMapMotion(motion, move, info, input);
        EXPECT_NEAR(move.timer, c.timerAfter, kNear) << c.name;
        for (int r = 0; r < kRoutes; ++r) {
            EXPECT_NEAR(frame.routeOffsets[r], r == c.route ? c.timerAfter : kRouteRestOffset, kNear)
                << c.name << " route " << r;
        }
    }
}

TEST(MenuMap, UnlockedLocationsShowTheirMarkerAndTheCurrentOnePulses) {
    const TrackSelectionDisplayInfo info = RowOfLocations();
    MapMotion motion;
    MapMove move;
    MapInput input = At(3, 0.0f, true);
    input.locationUnlocked = {true, false, true, true, false, false, false, false};
    // Taken from the clock and not from the frame time, which is 0 here. The pulse has a period of
    // one second, so 2.25 gives the same 255 as 0.25.
    struct Clock {
        float seconds;
        int alpha;
    } clocks[] = {{0.0f, 155}, {0.25f, 255}, {0.75f, 55}, {2.25f, 255}};
    for (const Clock& clock : clocks) {
        input.clock = clock.seconds;
        const MapFrame frame = UpdateMapMotion(motion, move, info, input);
        EXPECT_NEAR(frame.pulseAlpha, clock.alpha, 1) << clock.seconds;
        for (int l = 1; l <= kLocations; ++l) {
            const LocationMarker& marker = frame.markers[l - 1];
            // Location numbers start at 1 and the arrays at 0. A locked location still has a
            // marker, of the city kind.
            EXPECT_EQ(marker.kind, input.locationUnlocked[l - 1] ? MarkerKind::kUnlocked : MarkerKind::kCity) << l;
            EXPECT_EQ(marker.pulse, l == 3) << l;
            ExpectNear(marker.position, MarkerPosition(info, l), "marker");
        }
    }
}

TEST(MenuMap, LoadingPlacesTheMapAtOnceAndALaterMoveScrollsThere) {
    const TrackSelectionDisplayInfo info = RowOfLocations();
    MapMotion motion;
    motion.jumpsLeft = 0; // the manager has shown the map before
    MapMove move{0.0f, false};
    // Nothing is drawn in this update, so it jumps although no jumps are left and no time passes.
    UpdateMapMotion(motion, move, info, At(4, 0.0f, false)); // the load, with time 0
    ExpectNear(motion.offset, CameraTarget(info, 4), "placed");

    move = {0.5f, true}; // the player moves to location 3
    MapInput step = At(3, 0.02f, true);
    step.lastStartedTrack = FirstTrackOf(4);
    UpdateMapMotion(motion, move, info, step);
    const Vector3 left = CameraTarget(info, 3) - motion.offset;
    EXPECT_GT(std::sqrt(left.Dot(left)), kNear) << "one frame does not get there";
    // The glide slows down as the target gets near, so arriving takes many frames; 500 of 0.02
    // seconds are 10 seconds.
    for (int frame = 0; frame < 500; ++frame) {
        UpdateMapMotion(motion, move, info, step);
    }
    ExpectNear(motion.offset, CameraTarget(info, 3), "arrived");
}

TEST(MenuMap, TracksOutsideTheMapHaveNoLocation) {
    // Tracks 1 to 24 belong to locations 1 to 8, three to each, so 3 is still location 1 and 4 is
    // already location 2. Numbers on either side give 0, which means no location.
    struct Case {
        int track;
        int location;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {24, 8}, {25, 0}, {-2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(LocationOfTrack(c.track), c.location) << c.track;
    }
    const TrackSelectionDisplayInfo info = RowOfLocations();
    MapMotion motion;
    MapMove move;
    MapInput input = At(1, 0.1f, true);
    input.currentTrack = 99;
    const MapFrame frame = UpdateMapMotion(motion, move, info, input);
    EXPECT_FALSE(frame.reticle.shown);
    // A first update would normally jump to its target. Without a location there is none, so the
    // offset stays at zero.
    EXPECT_EQ(motion.offset, Vector3{});
}

} // namespace
