#pragma once
// The five time policies of an animated model, by the mode of its settings
// ("animation mode", the combobox [Stopped][Forward][Backward][Loop][PingPong]). A
// control is owned by the AnimatedClump it is attached to, which calls its update once
// in each of its own updates; t is the animation's time, D its duration, s the speed.
//   Stopped   sets the time to itself; the finished flag stays as it was.
// The others clear the finished flag and leave the time alone while D is 0:
//   Forward   t + dt s; past D it rests just short of D (D - 0.000001), finished.
//   Backward  t - dt s; below 0 it rests at 0, finished.
//   Loop      t + dt s wrapped into the animation however far it ran, finished on a
//             wrap: past D it ends in (0, D], below 0 (a negative speed) in [0, D).
//   PingPong  forward as Forward, then backward as Backward, turning at either end;
//             finished on each turning frame only. It starts moving forward.
#include "render/AnimatedClump.h"

// Speed, target and finished flag, shared by the five.
class TimedAnimationControl : public AnimationControl {
public:
    explicit TimedAnimationControl(float speed) : speed(speed) {}
    void SetAnimated(Animated* newTarget) override { target = newTarget; }
    bool IsFinished() override { return finished; }
    float GetSpeed() const { return speed; }

protected:
    Animated* target = nullptr; // not owned
    bool finished = false;
    float speed;
};

class AnimationControlStopped : public TimedAnimationControl {
public:
    using TimedAnimationControl::TimedAnimationControl;
    void Update(float dt) override;
};

class AnimationControlForward : public TimedAnimationControl {
public:
    using TimedAnimationControl::TimedAnimationControl;
    void Update(float dt) override;
};

class AnimationControlBackward : public TimedAnimationControl {
public:
    using TimedAnimationControl::TimedAnimationControl;
    void Update(float dt) override;
};

class AnimationControlLooping : public TimedAnimationControl {
public:
    using TimedAnimationControl::TimedAnimationControl;
    void Update(float dt) override;
};

class AnimationControlPingPong : public TimedAnimationControl {
public:
    static constexpr int kForward = 1;
    static constexpr int kBackward = -1;

    using TimedAnimationControl::TimedAnimationControl;
    void Update(float dt) override;
    int GetDirection() const { return direction; }

private:
    int direction = kForward;
};

// The modes of the settings.
enum AnimationMode {
    kAnimationStopped = 0,
    kAnimationForward = 1,
    kAnimationBackward = 2,
    kAnimationLoop = 3,
    kAnimationPingPong = 4,
};

// The control of a mode with the speed, owned by the caller; null for a mode outside
// 0-4.
AnimationControl* MakeAnimationControl(int mode, float speed);
