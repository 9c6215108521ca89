#pragma once
// Shared angle constants, angle helpers and the game's one random generator.
//
// The generator keeps the classic 15-bit contract the game's tuning was made with:
// state = state x 214013 + 2531011 (mod 2^32), value = (state >> 16) & 0x7FFF, seed 1
// until SeedRandom. Everything that wants a random number calls Rand(), never the C
// library's rand().
#include <cstdint>

inline constexpr float kPi = 3.14159265358979323846f; // 4 atan(1) in float
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = kPi / 2.0f;
inline constexpr float kInvTwoPi = 1.0f / kTwoPi;
inline constexpr float kDegToRad = kPi * 0.0055555557f;
inline constexpr float kRadToDeg = 1.0f / kDegToRad;

// Speeds: the game shows and tunes km/h, the physics works in metres per second.
inline constexpr float kKmhPerMetrePerSecond = 3.6f;
inline constexpr float kMetresPerSecondPerKmh = 0.2777778f;

// The full turn and half turn AngleDifference works with: slightly below 2 PI and PI.
inline constexpr float kAngleFullTurn = 6.2831850f;
inline constexpr float kAngleHalfTurn = 3.1415925f;
inline constexpr int kRandMax = 32767;

// Both angles brought into [0, 2 PI], then the signed difference to - from in
// (-PI, PI]. Any finite input returns; a non-finite one gives 0.
float AngleDifference(float from, float to);
// The normalised from + t x AngleDifference(from, to).
float LerpAngle(float from, float to, float t);
// The smallest power of two >= n (1 for n <= 1; 0 when it does not fit).
uint32_t NextPowerOfTwo(uint32_t n);

// The integer part of a number as an int, saturated at the int range; NaN gives 0.
// For counts and indices worked out from floats that data may have made huge.
int TruncateToInt(double value);

void SeedRandom(uint32_t seed);
// 0 .. 32767.
int Rand();
// 0 .. 1 (Rand() / 32767).
float Random01();
// -1 .. 1.
float RandomSigned();
// 0 .. n - 1; 0 when n <= 0 (the generator still advances).
int RandomInt(int n);

// The scenery's generator: the same contract from a state of its own, so that what the
// scenery draws (chimney smoke) never moves the race's sequence, its lap times or its
// pictures. While a SceneryRandomScope lives, Rand() and
// everything built on it draw from the scenery's state; scopes nest. The state starts
// at kScenerySeed, and each level load puts it back there.
inline constexpr uint32_t kScenerySeed = 0x5CE4E5u;
void SeedSceneryRandom(uint32_t seed);

class SceneryRandomScope {
public:
    SceneryRandomScope();
    ~SceneryRandomScope();
    SceneryRandomScope(const SceneryRandomScope&) = delete;
    SceneryRandomScope& operator=(const SceneryRandomScope&) = delete;
};
