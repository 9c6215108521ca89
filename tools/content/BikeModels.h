#pragma once
// The content builder's procedural bikes (the tests build the same clumps).
#include "kit/gfx/clump.h"

namespace content {

// Frames of bike model 0..5: 16, 8, 7, 6, 7 and 6.
int BikeFrameCount(int model);
// Model 0..5 at detail level 0 ("bikeA.dff") to 3 ("bikeD.dff").
kit::gfx::Clump* MakeBikeClump(int model, int level);
// "bi0shad.dff".
kit::gfx::Clump* MakeBikeShadowClump();

// The lamps on frame A of model 0..5 (model axes, forward +z): one or two head lamps
// and the tail lamp, each the centre of its front or back face.
struct BikeLamps {
    int heads = 1;
    kit::gfx::V3 head[2];
    kit::gfx::V3 tail;
};
BikeLamps BikeLampsOf(int model);

} // namespace content
