#pragma once
// Sound synthesis for the content builder: every sound of the game is made here from
// fixed seeds, so a build always writes the same files.
#include "kit/audio/wave.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int kWaveRate = 22050;

// The classic 15-bit generator, seeded per sound.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    float Next(); // -1..1
private:
    uint32_t state;
};

uint32_t SeedOf(const std::string& name);

// A seamless engine loop: the harmonics of a firing frequency, the loop an exact
// number of periods long. `kind` is "idle", "roll", "speed 1", "speed 2", "speed 3" or
// "simple"; `model` 0..5 gives each bike its own voice.
std::vector<float> EngineLoop(int model, const std::string& kind);
std::vector<float> ShiftBlip(int model);
// Noise through a resonant low-pass with an attack-decay envelope.
std::vector<float> Hit(uint32_t seed, float seconds, float brightness, float decay);
std::vector<float> Thump(uint32_t seed, float startHz, float endHz, float seconds);
std::vector<float> Beep(float hz, float seconds, float duty = 0.5f);
std::vector<float> Arpeggio(const std::vector<float>& notes, float noteSeconds);
// A looped band of noise, seamless (periodic), with a slow swell.
std::vector<float> NoiseLoop(uint32_t seed, float seconds, float lowHz, float highHz);
std::vector<float> Buzz(float hz, float seconds);
std::vector<float> Horn(float hz1, float hz2, float seconds);
std::vector<float> RotorLoop(float bladeHz, float toneHz, float seconds);
std::vector<float> Whoosh(uint32_t seed, float seconds);
// A short voiced syllable: a pulse train through two formants with a pitch contour.
std::vector<float> VoiceBlip(uint32_t seed, float pitchHz, float seconds);
std::vector<float> Click(float hz);

// A level's surroundings. A crowd's cheer: broad noise of many voices swelling up and
// dying away over `seconds`.
std::vector<float> CrowdCheer(uint32_t seed, float seconds);
// `count` bird calls, each a quick rising and falling whistle, with pauses between.
std::vector<float> Chirps(uint32_t seed, int count);
// A seamless mains hum: `hz` and its first harmonics, the loop a whole number of periods.
std::vector<float> HumLoop(float hz, float seconds);
// Wood creaking under load: a stick-slip train of clicks through a hollow resonance,
// slowing and quickening.
std::vector<float> Creak(uint32_t seed, float seconds);

// Scales to the peak, then to 16-bit.
kit::audio::Wave ToWave(const std::string& name, const std::vector<float>& samples, float peak = 0.8f);

// A song of about `seconds`, stereo interleaved at `rate`.
std::vector<float> Song(int number, float seconds, int rate);

} // namespace content
