/*
 * Advances an animation's time by one frame, with one class for each policy, and creates the
 * policy for a mode number. The four moving policies work alike: they read the time from the
 * target, step it by dt times speed, correct it at the ends and write it back. The time lives in
 * the target, so a control can be replaced without losing it.
 */
#include "elements/AnimationControls.h"

#include <cmath>

namespace {

// How far short of the end a control that ran past it rests.
constexpr float kJustBeforeTheEnd = 0.000001f;

// t past the end (t > duration) wrapped into (0, duration].
float WrapPastTheEnd(float t, float duration) {
    // With a duration of 2, a time of 5 gives 1. A time of 4 leaves remainder 0 and gives 2, the
    // end and not the start.
    const float wrapped = std::fmod(t, duration);
    return wrapped > 0 ? wrapped : duration;
}

// t below the start (t < 0) wrapped into [0, duration).
float WrapBeforeTheStart(float t, float duration) {
    // fmod keeps the sign of t: with a duration of 2, -0.5 becomes 1.5. A whole multiple such as
    // -4 would give 2, which the next line turns into 0.
    const float wrapped = std::fmod(t, duration) + duration; // (0, duration]
    return wrapped < duration ? wrapped : 0;
}

} // namespace

void AnimationControlStopped::Update(float) {
    if (target) {
        target->SetTime(target->GetTime());
    }
}

void AnimationControlForward::Update(float dt) {
    finished = false;
    if (!target || target->GetDuration() <= 0) {
        return;
    }
    const float duration = target->GetDuration();
    float t = target->GetTime() + dt * speed;
    // Landing exactly on the end does not count as finished. While the step is larger than the
    // resting margin, each later frame runs past the end again and reports finished again.
    if (t > duration) {
        finished = true;
        t = duration - kJustBeforeTheEnd;
    }
    target->SetTime(t);
}

void AnimationControlBackward::Update(float dt) {
    finished = false;
    if (!target || target->GetDuration() <= 0) {
        return;
    }
    float t = target->GetTime() - dt * speed;
    if (t < 0) {
        finished = true;
        t = 0;
    }
    target->SetTime(t);
}

void AnimationControlLooping::Update(float dt) {
    finished = false;
    if (!target || target->GetDuration() <= 0) {
        return;
    }
    const float duration = target->GetDuration();
    float t = target->GetTime() + dt * speed;
    if (t > duration) {
        finished = true;
        t = WrapPastTheEnd(t, duration);
    } else if (t < 0) {
        finished = true;
        t = WrapBeforeTheStart(t, duration);
    }
    target->SetTime(t);
}

void AnimationControlPingPong::Update(float dt) {
    finished = false;
    if (!target || target->GetDuration() <= 0) {
        return;
    }
    const float duration = target->GetDuration();
    float t = target->GetTime();
    // The part of a step beyond an end is dropped: with a duration of 2, a step of 0.3 from 1.9
    // rests just short of 2, and the next frame moves back from there.
    if (direction >= 0) {
        t += dt * speed;
        if (t > duration) {
            finished = true;
            direction = kBackward;
            t = duration - kJustBeforeTheEnd;
        }
    } else {
        t -= dt * speed;
        if (t < 0) {
            finished = true;
            direction = kForward;
            t = 0;
        }
    }
    target->SetTime(t);
}

AnimationControl* MakeAnimationControl(int mode, float speed) {
    switch (mode) {
    case kAnimationStopped:
        return new AnimationControlStopped(speed);
    case kAnimationForward:
        return new AnimationControlForward(speed);
    case kAnimationBackward:
        return new AnimationControlBackward(speed);
    case kAnimationLoop:
        return new AnimationControlLooping(speed);
    case kAnimationPingPong:
        return new AnimationControlPingPong(speed);
    default:
        return nullptr;
    }
}
