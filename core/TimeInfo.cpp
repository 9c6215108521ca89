/*
 * Adds each frame's time to a running total and counts frames.
 */
#include "core/TimeInfo.h"

void TimeInfo::Update(float dt) {
    ++frameCount;
    deltaTime = dt;
    totalTime += dt;
}

void TimeInfo::Reset() {
    deltaTime = 0.0f;
    totalTime = 0.0;
    frameCount = 0;
}
