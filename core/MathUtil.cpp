#include "core/MathUtil.h"

#include <climits>
#include <cmath>
#include <utility>

namespace {

uint32_t randomState = 1;

// Into [0, full turn] as adding or subtracting the turn one at a time would, with fmod
// first for angles many turns away (which would take ages or never end).
float NormaliseAngle(float angle) {
    if (angle < -kAngleFullTurn || angle > 2.0f * kAngleFullTurn) {
        angle = std::fmod(angle, kAngleFullTurn);
    }
    while (angle < 0.0f) {
        angle += kAngleFullTurn;
    }
    while (angle > kAngleFullTurn) {
        angle -= kAngleFullTurn;
    }
    return angle;
}

} // namespace

float AngleDifference(float from, float to) {
    if (!std::isfinite(from) || !std::isfinite(to)) {
        return 0.0f;
    }
    float d = NormaliseAngle(to) - NormaliseAngle(from);
    if (d < 0.0f) {
        d += kAngleFullTurn;
    }
    if (d > kAngleHalfTurn) {
        d -= kAngleFullTurn;
    }
    return d;
}

float LerpAngle(float from, float to, float t) {
    float start = std::isfinite(from) ? NormaliseAngle(from) : from;
    return start + t * AngleDifference(from, to);
}

uint32_t NextPowerOfTwo(uint32_t n) {
    if (n <= 1) {
        return 1;
    }
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

void SeedRandom(uint32_t seed) { randomState = seed; }

namespace {
// The state that is not drawing now: the scenery's outside every scope, the race's
// inside the outermost one.
uint32_t standbyState = kScenerySeed;
int sceneryDepth = 0;
} // namespace

void SeedSceneryRandom(uint32_t seed) {
    if (sceneryDepth > 0)
        randomState = seed;
    else
        standbyState = seed;
}

SceneryRandomScope::SceneryRandomScope() {
    if (sceneryDepth++ == 0)
        std::swap(randomState, standbyState);
}

SceneryRandomScope::~SceneryRandomScope() {
    if (--sceneryDepth == 0)
        std::swap(randomState, standbyState);
}

int Rand() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

float Random01() { return Rand() * 0.00003051851f; }

float RandomSigned() { return (Random01() - 0.5f) * 2.0f; }

int RandomInt(int n) {
    int value = Rand();
    return n > 0 ? value % n : 0;
}

int TruncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}
