// The five time policies of an animated model, as one table of single updates, and
// what they do over many updates.
#include "elements/AnimationControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An animation time and duration, nothing drawn.
class Timeline : public Animated {
public:
    Timeline(float time, float duration) : time(time), duration(duration) {}
    void SetTime(float seconds) override {
        time = seconds;
        ++sets;
    }
    float GetTime() override { return time; }
    float GetDuration() override { return duration; }
    float time, duration;
    int sets = 0;
};

constexpr float kEnd = 0.000001f; // how far short of the end a run past it rests

TEST(AnimationControls, OneUpdateOfEachPolicy) {
    struct Case {
        const char* what;
        int mode;
        bool startBackward; // a ping-pong already moving backward
        float t, duration, speed, dt;
        float expected;
        bool finished;
        int direction; // ping-pong only
    } const cases[] = {
        {"stopped stands", kAnimationStopped, false, 0.5f, 2, 1, 1, 0.5f, false, 0},
        {"forward runs", kAnimationForward, false, 0.5f, 2, 2, 0.25f, 1.0f, false, 0},
        {"forward rests short of the end", kAnimationForward, false, 1.5f, 2, 1, 1, 2 - kEnd, true, 0},
        {"forward at the end exactly", kAnimationForward, false, 1.5f, 2, 1, 0.5f, 2, false, 0},
        {"backward runs", kAnimationBackward, false, 1.5f, 2, 1, 0.5f, 1.0f, false, 0},
        {"backward rests at 0", kAnimationBackward, false, 0.5f, 2, 1, 1, 0, true, 0},
        {"loop runs", kAnimationLoop, false, 0.5f, 2, 1, 1, 1.5f, false, 0},
        {"loop wraps", kAnimationLoop, false, 1.5f, 2, 1, 1, 0.5f, true, 0},
        {"loop wraps many durations in one update", kAnimationLoop, false, 0.5f, 2, 1, 20, 0.5f, true, 0},
        {"loop past the end by whole durations ends at the end", kAnimationLoop, false, 0, 2, 1, 4, 2, true, 0},
        {"loop with a negative speed wraps below 0", kAnimationLoop, false, 0.5f, 2, -1, 1, 1.5f, true, 0},
        {"loop with a negative speed, 10 durations", kAnimationLoop, false, 0.5f, 2, -1, 20, 0.5f, true, 0},
        {"loop below 0 by whole durations ends at 0", kAnimationLoop, false, 0, 2, -1, 4, 0, true, 0},
        {"ping-pong runs forward", kAnimationPingPong, false, 0.5f, 2, 1, 1, 1.5f, false, 1},
        {"ping-pong turns at the end", kAnimationPingPong, false, 1.5f, 2, 1, 1, 2 - kEnd, true, -1},
        {"ping-pong runs backward", kAnimationPingPong, true, 1.5f, 2, 1, 1, 0.5f, false, -1},
        {"ping-pong turns at 0", kAnimationPingPong, true, 0.5f, 2, 1, 1, 0, true, 1},
        {"forward without a duration", kAnimationForward, false, 0.5f, 0, 1, 1, 0.5f, false, 0},
        {"backward without a duration", kAnimationBackward, false, 0.5f, 0, 1, 1, 0.5f, false, 0},
        {"loop without a duration", kAnimationLoop, false, 0.5f, 0, 1, 1, 0.5f, false, 0},
        {"ping-pong without a duration", kAnimationPingPong, false, 0.5f, 0, 1, 1, 0.5f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AnimationControl> control(MakeAnimationControl(c.mode, c.speed));
        ASSERT_NE(control, nullptr);
        Timeline timeline(c.startBackward ? c.duration : c.t, c.duration);
        control->SetAnimated(&timeline);
        if (c.startBackward) {
            control->Update(1); // past the end: turns
            timeline.time = c.t;
        }
        control->Update(c.dt);
        EXPECT_NEAR(timeline.time, c.expected, 1e-6f);
        EXPECT_EQ(control->IsFinished(), c.finished);
        if (c.mode == kAnimationPingPong) {
            EXPECT_EQ(static_cast<AnimationControlPingPong*>(control.get())->GetDirection(), c.direction);
        }
        if (c.duration == 0) {
            EXPECT_EQ(timeline.sets, 0) << "the time is left alone";
        }
    }
}

TEST(AnimationControls, FinishedFlagsOverManyUpdates) {
    // Forward over a 2 s animation: from the update that passed the end on.
    std::unique_ptr<AnimationControl> forward(MakeAnimationControl(kAnimationForward, 1));
    Timeline once(0, 2);
    forward->SetAnimated(&once);
    for (int frame = 1; frame <= 20; ++frame) { // 2.5 s; 2 s exactly after frame 16
        forward->Update(0.125f);
        ASSERT_EQ(forward->IsFinished(), frame >= 17) << "frame " << frame;
    }
    EXPECT_NEAR(once.time, 2 - kEnd, 1e-6f);

    // Ping-pong: finished on the two turning frames only.
    std::unique_ptr<AnimationControl> pingPong(MakeAnimationControl(kAnimationPingPong, 1));
    Timeline both(0, 1);
    pingPong->SetAnimated(&both);
    int turns = 0;
    for (int frame = 0; frame < 20; ++frame) { // 2.5 s over a 1 s animation
        pingPong->Update(0.125f);
        turns += pingPong->IsFinished() ? 1 : 0;
    }
    EXPECT_EQ(turns, 2);

    // Stopped keeps the flag it has: none set, none cleared.
    std::unique_ptr<AnimationControl> stopped(MakeAnimationControl(kAnimationStopped, 1));
    Timeline still(0.25f, 1);
    stopped->SetAnimated(&still);
    stopped->Update(10);
    EXPECT_FALSE(stopped->IsFinished());
    EXPECT_FLOAT_EQ(still.time, 0.25f);

    // No control outside the five modes.
    EXPECT_EQ(MakeAnimationControl(-1, 1), nullptr);
    EXPECT_EQ(MakeAnimationControl(5, 1), nullptr);
}

} // namespace
