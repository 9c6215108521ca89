#pragma once
// The game clock: the last frame time, the total time since the first update and the
// frame count. The frame step calls Update once per frame before any game update. The
// total is summed in double so that long sessions do not lose small frame times.
#include "core/Singleton.h"

class TimeInfo : public Singleton<TimeInfo> {
public:
    void Update(float dt);
    // Back to the state before the first update.
    void Reset();

    float GetDeltaTime() const { return deltaTime; }
    float GetTotalTime() const { return static_cast<float>(totalTime); }
    int GetFrameCount() const { return frameCount; }

private:
    friend class Singleton<TimeInfo>;
    TimeInfo() = default;

    float deltaTime = 0.0f;
    double totalTime = 0.0;
    int frameCount = 0;
};
