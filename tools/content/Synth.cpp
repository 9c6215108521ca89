// Sound synthesis: oscillators, filtered noise and envelopes, all from fixed seeds.
#include "tools/content/Synth.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace content {
namespace {

constexpr double kTau = 6.283185307179586;

// Truncates to whole samples but never returns zero, so callers can divide by the count or take a
// remainder with it. At 22050 Hz, 0.25 s is 5512.5 and gives 5512.
int Frames(float seconds, int rate = kWaveRate) { return std::max(1, int(seconds * float(rate))); }

// A two-pole resonant low-pass (state-variable form).
class Filter {
public:
    // Capping the cutoff at a sixth of the rate keeps f at or below 2 * sin(pi / 6) = 1; at 22050
    // Hz that limit is 3675 Hz. More resonance means less damping q.
    Filter(float cutoffHz, float resonance, int rate = kWaveRate)
        : f(float(2 * std::sin(M_PI * std::min(cutoffHz, rate / 6.0f) / rate))), q(1 - resonance) {}
    // Advances both state variables by one sample, and BandPass runs through here too. Calling
    // both methods on one instance for the same sample would step it twice.
    float LowPass(float in) {
        low += f * band;
        float high = in - low - q * band;
        band += f * high;
        return low;
    }
    float BandPass(float in) {
        LowPass(in);
        return band;
    }

private:
    float f, q, low = 0, band = 0;
};

// Linear rise, times an exponential fall that already runs during the attack. `decay` is a time
// constant in seconds and must not be zero: at t = decay the factor is 1/e, about 0.37.
void Envelope(std::vector<float>& s, float attack, float decay) {
    int attackFrames = Frames(attack);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kWaveRate;
        float a = i < size_t(attackFrames) ? float(i) / float(attackFrames) : 1.0f;
        s[i] *= a * std::exp(-t / decay);
    }
}

// Takes the first and last samples to exactly zero, so a sound starts and stops without a click.
// Halving the size keeps the two ramps from overlapping.
void FadeEdges(std::vector<float>& s, float seconds = 0.005f) {
    size_t n = std::min(s.size() / 2, size_t(Frames(seconds)));
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

} // namespace

float Noise::Next() {
    // Unsigned arithmetic wraps at 32 bits by definition. Bits 16 to 30 are used: 0 maps to -1 and
    // 32767 to +1, both ends included.
    state = state * 214013u + 2531011u;
    return float((state >> 16) & 0x7FFF) / 16383.5f - 1.0f;
}

uint32_t SeedOf(const std::string& name) {
    uint32_t hash = 2166136261u;
    // Reading the characters as unsigned gives the same seed whether or not plain char is signed.
    // The XOR-then-multiply order is FNV-1a; changing it would change the sounds seeded by name.
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

std::vector<float> EngineLoop(int model, const std::string& kind) {
    float baseHz = kind == "idle"      ? 28
                   : kind == "roll"    ? 40
                   : kind == "speed 1" ? 55
                   : kind == "speed 2" ? 75
                   : kind == "speed 3" ? 98
                                       : 45;
    baseHz *= 1.0f + 0.07f * float(model);
    // One second long, the firing frequency a whole number of cycles in it.
    const int frames = kWaveRate;
    // A whole number makes each partial end the loop at the phase it began with. The throb below
    // divides it as an integer for the same reason: 55 cycles give 27 throbs, not 27.5.
    const int cycles = std::max(1, int(std::lround(baseHz)));
    Noise noise(SeedOf("engine" + std::to_string(model) + kind));
    struct Partial {
        int harmonic;
        float amplitude, phase;
    };
    std::vector<Partial> partials;
    for (int h = 1; h <= 12; ++h) {
        float amplitude = 1.0f / float(h) * (model % 2 == 0 && h % 2 == 0 ? 0.5f : 1.0f);
        partials.push_back({h * cycles, amplitude, noise.Next() * float(M_PI)});
    }
    // Rough combustion: random partials between the harmonics, still periodic.
    for (int r = 0; r < 40; ++r) {
        // Spans half the firing frequency to about 8.5 times it: 14 to 238 for 28 cycles. An extra
        // draw here would alter the partials that follow.
        int harmonic = cycles / 2 + int((noise.Next() + 1) * 0.5f * float(cycles * 8));
        partials.push_back({std::max(1, harmonic), 0.04f, noise.Next() * float(M_PI)});
    }
    bool simple = kind == "simple";
    std::vector<float> s(static_cast<size_t>(frames), 0.0f);
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / frames;
        double v = 0;
        for (const auto& p : partials) {
            // The threshold removes the rough partials, set at 0.04, and also whatever harmonic
            // falls below it, such as the twelfth of an even model at 0.5 / 12 = 0.042.
            if (simple && p.amplitude < 0.05f) {
                continue;
            }
            v += p.amplitude * std::sin(kTau * p.harmonic * t + p.phase);
        }
        // A firing-rate throb, periodic in the loop.
        v *= 0.8 + 0.2 * std::sin(kTau * (cycles / 2) * t);
        s[size_t(i)] = float(v);
    }
    return s;
}

std::vector<float> ShiftBlip(int model) {
    int frames = Frames(0.25f);
    std::vector<float> s(static_cast<size_t>(frames));
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        float t = float(i) / float(frames);
        float hz = (110 + 10 * float(model)) * (1.0f - 0.5f * t);
        // The pitch slides, so phase is summed step by step; the sine of hz * time would sink to
        // zero pitch by the end. Model 0 falls from 110 to 55 Hz.
        phase += kTau * hz / kWaveRate;
        s[size_t(i)] = float(std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase));
    }
    Envelope(s, 0.01f, 0.12f);
    return s;
}

std::vector<float> Hit(uint32_t seed, float seconds, float brightness, float decay) {
    Noise noise(seed);
    // Brightness 0 gives 300 Hz. The filter's cap of 3675 Hz is reached at (3675 - 300) / 4000 =
    // 0.84, so higher values sound the same.
    Filter filter(300 + 4000 * brightness, 0.3f);
    std::vector<float> s(static_cast<size_t>(Frames(seconds)));
    for (auto& v : s) {
        v = filter.LowPass(noise.Next());
    }
    Envelope(s, 0.002f, decay);
    FadeEdges(s);
    return s;
}

std::vector<float> Thump(uint32_t seed, float startHz, float endHz, float seconds) {
    Noise noise(seed);
    Filter filter(1500, 0.2f);
    int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        float t = float(i) / float(frames);
        phase += kTau * (startHz + (endHz - startHz) * t) / kWaveRate;
        s[size_t(i)] = float(std::sin(phase)) + 0.5f * filter.LowPass(noise.Next()) * (1 - t);
    }
    Envelope(s, 0.002f, seconds / 3);
    FadeEdges(s);
    return s;
}

std::vector<float> Beep(float hz, float seconds, float duty) {
    int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double cycle = std::fmod(double(hz) * i / kWaveRate, 1.0);
        s[size_t(i)] = float(0.6 * std::sin(kTau * cycle) + 0.4 * (cycle < duty ? 1 : -1));
    }
    FadeEdges(s);
    return s;
}

std::vector<float> Arpeggio(const std::vector<float>& notes, float noteSeconds) {
    std::vector<float> s;
    for (float hz : notes) {
        auto note = Beep(hz, noteSeconds, 0.25f);
        Envelope(note, 0.003f, noteSeconds);
        s.insert(s.end(), note.begin(), note.end());
    }
    return s;
}

std::vector<float> NoiseLoop(uint32_t seed, float seconds, float lowHz, float highHz) {
    // A sum of random partials over the band with periods that divide the loop.
    int frames = Frames(seconds);
    Noise noise(seed);
    std::vector<float> s(static_cast<size_t>(frames), 0.0f);
    // Counts are cycles per loop, not Hz: 400 Hz over 2 s is 800. Whole counts make the loop
    // seamless, and the upper one is forced past the lower.
    int lowCycle = std::max(1, int(lowHz * seconds)),
        highCycle = std::max(lowCycle + 1, int(highHz * seconds));
    const int partials = 160;
    std::vector<float> table(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        table[size_t(i)] = float(std::sin(kTau * i / frames));
    }
    for (int p = 0; p < partials; ++p) {
        int cycle = lowCycle + int((noise.Next() + 1) * 0.5f * float(highCycle - lowCycle));
        int offset = int((noise.Next() + 1) * 0.5f * float(frames - 1));
        float amplitude = 1.0f / std::sqrt(float(cycle));
        for (int i = 0; i < frames; ++i) {
            // The table holds one sine cycle over the whole loop, so stepping it by `cycle` with a
            // remainder repeats exactly after `frames`. The product needs 64 bits: 220500 frames
            // times 30000 cycles is about 6.6 billion.
            s[size_t(i)] += amplitude * table[size_t((int64_t(i) * cycle + offset) % frames)];
        }
    }
    for (int i = 0; i < frames; ++i) {
        s[size_t(i)] *= float(0.75 + 0.25 * std::sin(kTau * 2 * i / frames));
    }
    return s;
}

std::vector<float> Buzz(float hz, float seconds) {
    int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double cycle = std::fmod(double(hz) * i / kWaveRate, 1.0);
        s[size_t(i)] = float(2 * cycle - 1) * float(0.7 + 0.3 * std::sin(kTau * 9 * i / kWaveRate));
    }
    Envelope(s, 0.005f, seconds);
    FadeEdges(s);
    return s;
}

std::vector<float> Horn(float hz1, float hz2, float seconds) {
    int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / kWaveRate;
        double a = std::fmod(hz1 * t, 1.0), b = std::fmod(hz2 * t, 1.0);
        s[size_t(i)] = float((a < 0.5 ? 1 : -1) + (b < 0.5 ? 1 : -1)) * 0.5f;
    }
    Filter filter(2500, 0.4f);
    for (auto& v : s) {
        v = filter.LowPass(v);
    }
    FadeEdges(s, 0.02f);
    return s;
}

std::vector<float> RotorLoop(float bladeHz, float toneHz, float seconds) {
    int frames = Frames(seconds);
    // Whole numbers of blade and tone cycles in the loop.
    int blades = std::max(1, int(std::lround(bladeHz * seconds)));
    // Rounding bends the pitch and keeps the length: 14.3 cycles become 14. HumLoop does the
    // opposite and fits the length to the pitch.
    int tones = std::max(1, int(std::lround(toneHz * seconds)));
    auto hiss = NoiseLoop(SeedOf("rotor"), seconds, 400, 3000);
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / frames;
        // The sixth power narrows the raised cosine into short pulses: 0.5 becomes 0.016. hiss can
        // be indexed with i because it has the same Frames(seconds) length as s.
        double chop = std::pow(0.5 + 0.5 * std::cos(kTau * blades * t), 6);
        s[size_t(i)] = float(0.5 * std::sin(kTau * tones * t) + 0.3 * std::sin(kTau * 2 * tones * t) +
                             chop * 0.04 * hiss[size_t(i)]);
    }
    return s;
}

std::vector<float> Whoosh(uint32_t seed, float seconds) {
    Noise noise(seed);
    int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        float t = float(i) / float(frames);
        s[size_t(i)] = noise.Next() * std::sin(float(M_PI) * t);
    }
    Filter filter(1200, 0.6f);
    for (auto& v : s) {
        v = filter.BandPass(v);
    }
    FadeEdges(s);
    return s;
}

std::vector<float> VoiceBlip(uint32_t seed, float pitchHz, float seconds) {
    Noise noise(seed);
    // The seed fixes the voice: the first formant lands in 500 to 1100 Hz, the second in 1200 to
    // 2400 Hz. The draws run left to right, so swapping the declarations changes the blips.
    float formant1 = 500 + 300 * (noise.Next() + 1), formant2 = 1200 + 600 * (noise.Next() + 1);
    float bend = 0.3f * noise.Next();
    Filter f1(formant1, 0.9f), f2(formant2, 0.9f);
    int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        float t = float(i) / float(frames);
        // Phase counts cycles here, not radians, so its fraction is the place within the period.
        // `bend` moves the pitch by up to 30 % either way by the end.
        phase += double(pitchHz) * (1 + bend * t) / kWaveRate;
        float pulse = std::fmod(phase, 1.0) < 0.08 ? 1.0f : 0.0f;
        s[size_t(i)] = f1.BandPass(pulse) + 0.6f * f2.BandPass(pulse);
    }
    Envelope(s, 0.02f, seconds / 2);
    FadeEdges(s, 0.01f);
    return s;
}

std::vector<float> Click(float hz) {
    auto s = Beep(hz, 0.04f, 0.5f);
    Envelope(s, 0.001f, 0.01f);
    return s;
}

std::vector<float> CrowdCheer(uint32_t seed, float seconds) {
    // Three bands of noise (the low roar, the voices, the whistles) under one swell.
    Noise noise(seed);
    const int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    Filter roar(300, 0.3f), voices(900, 0.5f), whistles(2600, 0.7f);
    for (int i = 0; i < frames; ++i) {
        const float t = float(i) / float(frames);
        // The square root puts the peak a quarter of the way in, at sqrt(t) = 0.5.
        const float swell = std::sin(float(M_PI) * std::sqrt(t)); // quick to rise, slow to die
        const float flutter = 0.8f + 0.2f * float(std::sin(kTau * 5.3 * i / kWaveRate));
        const float n = noise.Next();
        s[size_t(i)] =
            swell * (0.5f * roar.LowPass(n) + voices.BandPass(n) + 0.3f * flutter * whistles.BandPass(n));
    }
    FadeEdges(s);
    return s;
}

std::vector<float> Chirps(uint32_t seed, int count) {
    constexpr float kCall = 0.12f, kPause = 0.18f;
    Noise noise(seed);
    std::vector<float> s(static_cast<size_t>(Frames(float(count) * (kCall + kPause))), 0.0f);
    const int callFrames = Frames(kCall);
    for (int call = 0; call < count; ++call) {
        const float baseHz = 2800.0f + 900.0f * noise.Next();
        // Frames never returns zero, so the first call starts at sample 1. The bound in the loop
        // below guards against the separate roundings of start and total length.
        const size_t start = size_t(Frames(float(call) * (kCall + kPause)));
        double phase = 0.0;
        for (int i = 0; i < callFrames && start + size_t(i) < s.size(); ++i) {
            const float t = float(i) / float(callFrames);
            const float hz = baseHz * (1.0f + 0.6f * std::sin(float(M_PI) * t)); // up and down again
            phase += kTau * hz / kWaveRate;
            s[start + size_t(i)] = float(std::sin(phase)) * std::sin(float(M_PI) * t);
        }
    }
    return s;
}

std::vector<float> HumLoop(float hz, float seconds) {
    const int periods = std::max(1, int(std::lround(hz * seconds)));
    // 60 Hz for 0.99 s is 59.4 periods, rounded to 59, which need 21682.5 frames and get 21682.
    // The sines below use periods and frames, not hz, so the lost half frame shifts the pitch
    // slightly and the seam stays closed.
    const int frames = Frames(float(periods) / hz);
    const float harmonics[] = {1.0f, 0.5f, 0.3f, 0.15f};
    std::vector<float> s(static_cast<size_t>(frames), 0.0f);
    for (int i = 0; i < frames; ++i) {
        for (int h = 0; h < int(std::size(harmonics)); ++h)
            s[size_t(i)] += harmonics[h] * float(std::sin(kTau * double(periods) * (h + 1) * i / frames));
    }
    return s;
}

std::vector<float> Creak(uint32_t seed, float seconds) {
    Noise noise(seed);
    const int frames = Frames(seconds);
    std::vector<float> s(static_cast<size_t>(frames), 0.0f);
    Filter body(420, 0.85f), grain(1300, 0.6f);
    double clickPhase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const float t = float(i) / float(frames);
        const float clicksPerSecond = 35.0f + 25.0f * std::sin(float(kTau) * 1.5f * t); // slows, quickens
        clickPhase += clicksPerSecond / kWaveRate;
        float impulse = 0.0f;
        // Subtracting 1 keeps the remainder, so the click rate does not drift. The rate stays
        // between 10 and 60 per second, far below one click per frame, so a single test is enough.
        if (clickPhase >= 1.0) {
            clickPhase -= 1.0;
            impulse = 1.0f + 0.3f * noise.Next();
        }
        const float swell = std::sin(float(M_PI) * t);
        s[size_t(i)] = swell * (body.BandPass(impulse) + 0.3f * grain.BandPass(impulse));
    }
    FadeEdges(s);
    return s;
}

kit::audio::Wave ToWave(const std::string& name, const std::vector<float>& samples, float peak) {
    float top = 0;
    for (float v : samples) {
        top = std::max(top, std::fabs(v));
    }
    // Silence gets a scale of 0 instead of a division by zero. Otherwise the loudest sample lands
    // on `peak`: 0.8 becomes round(0.8 * 32767) = 26214.
    float scale = top > 0 ? peak / top : 0;
    kit::audio::Wave wave;
    wave.name = name;
    wave.sampleRate = kWaveRate;
    wave.channels = 1;
    wave.samples.reserve(samples.size());
    for (float v : samples) {
        wave.samples.push_back(int16_t(std::lround(std::clamp(v * scale, -1.0f, 1.0f) * 32767)));
    }
    return wave;
}

std::vector<float> Song(int number, float seconds, int rate) {
    // Four chords per bar group, a bass line, an arpeggio and a hi-hat of filtered noise.
    static const int progressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 4}, {5, 3, 0, 4}, {0, 4, 5, 3}};
    static const int scale[7] = {0, 2, 3, 5, 7, 8, 10}; // natural minor
    const auto& progression = progressions[number % 4];
    float root = 55.0f * std::pow(2.0f, float((number * 5) % 12) / 12.0f);
    float bpm = 110 + 8 * float(number);
    float beat = 60.0f / bpm;
    int frames = int(seconds * float(rate));
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    Noise noise(SeedOf("song" + std::to_string(number)));
    Filter hatFilter(8000, 0.1f, rate);
    auto note = [&](int degree) {
        // Degrees count scale steps, seven to an octave: 26 is three octaves plus step 5, which is
        // 8 semitones. Those used below run from 0 to 26.
        int octave = degree / 7, step = ((degree % 7) + 7) % 7;
        return root * std::pow(2.0f, float(octave) + float(scale[step]) / 12.0f);
    };
    for (int i = 0; i < frames; ++i) {
        float t = float(i) / float(rate);
        int beatIndex = int(t / beat);
        float inBeat = t / beat - float(beatIndex);
        int chord = progression[(beatIndex / 4) % 4];
        float bassHz = note(chord);
        float bass = float(std::sin(kTau * bassHz * t)) * std::exp(-inBeat * 2.0f);
        // Steps are half a beat long, so the four-step pattern takes two beats and runs twice per
        // chord.
        int arpStep = int(t / (beat / 2)) % 4;
        static const int arpDegrees[4] = {0, 2, 4, 7};
        float arpHz = note(chord + arpDegrees[arpStep] + 14);
        float inArp = t / (beat / 2) - std::floor(t / (beat / 2));
        double arpCycle = std::fmod(double(arpHz) * t, 1.0);
        float arp = float(arpCycle < 0.3 ? 1 : -1) * 0.25f * std::exp(-inArp * 4.0f);
        float pad = 0;
        for (int k : {0, 2, 4}) {
            pad += 0.12f * float(std::sin(kTau * note(chord + k + 7) * t));
        }
        float hat =
            hatFilter.BandPass(noise.Next()) * std::exp(-std::fmod(t / (beat / 2), 1.0f) * 30.0f) * 0.6f;
        // The factor (1 - inBeat) makes the pitch fall from 50 to 25 Hz over the quarter beat, and
        // the gain reaches zero where the branch ends, so the cut makes no click.
        float kick = inBeat < 0.25f
                         ? float(std::sin(kTau * 50 * inBeat * beat * (1 - inBeat))) * (1 - inBeat * 4) * 0.8f
                         : 0.0f;
        // One second in, two seconds out; the smallest wins, so in a song under three seconds the
        // ramps cross below full level.
        float fade = std::min({1.0f, t / 1.0f, (seconds - t) / 2.0f});
        float left = 0.5f * bass + 0.7f * arp + pad + 0.5f * hat + kick;
        float right = 0.5f * bass + 0.3f * arp + pad + 0.8f * hat + kick;
        out[2 * size_t(i)] = 0.35f * left * std::max(fade, 0.0f);
        out[2 * size_t(i) + 1] = 0.35f * right * std::max(fade, 0.0f);
    }
    return out;
}

} // namespace content
