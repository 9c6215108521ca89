#pragma once
// What a sound output does for kit::audio's front end (device.cpp): play waves on a
// fixed set of sources and feed streams. The front end decides which voice owns which
// source; a backend only carries the sound out (OpenAL Soft) or not at all.
#include "kit/audio/audio.h"

#include <memory>

namespace kit::audio::detail {

struct SourceSettings {
    float gain = 1;
    float pitch = 1; // playback rate / the wave's sample rate
    float minDistance = 1, maxDistance = 20;
    Vec3 position, velocity; // game listener space
    bool looping = false;
};

// One stream's queue of buffers on the output.
class StreamOutput {
public:
    virtual ~StreamOutput() = default;
    // Buffers that may be filled now (unused or already played).
    virtual int FreeBuffers() = 0;
    virtual void Queue(const int16_t* samples, int frames) = 0;
    // Starts or keeps the source playing (after an underrun too).
    virtual void Play() = 0;
    virtual void Stop() = 0; // and drops what is queued
    virtual void SetPitch(float pitch) = 0;
    virtual void SetGain(float gain) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual int SourceCount() const = 0;
    virtual void Defer(bool deferring) { (void)deferring; }
    virtual void Start(int source, const std::shared_ptr<const Wave>& wave, const SourceSettings& settings,
                       double offsetFrame) = 0;
    virtual void Apply(int source, const SourceSettings& settings) = 0;
    virtual void Halt(int source) = 0;
    // Null: the stream is silent on this output (it still keeps its state).
    virtual std::unique_ptr<StreamOutput> CreateStreamOutput(int channels, int sampleRate) {
        (void)channels, (void)sampleRate;
        return nullptr;
    }
    virtual bool Render(float* out, int frames) {
        (void)out, (void)frames;
        return false;
    }
    // A clock of the output's own (seconds), or negative to use the device's.
    virtual double Now() const { return -1; }
};

// The OpenAL Soft output: null with the reason when it does not open.
std::unique_ptr<Backend> OpenOpenAl(const std::string& name, bool loopback, std::string* failure);
// No output; with a recording, source changes are recorded too.
std::unique_ptr<Backend> OpenSilent(std::shared_ptr<Recording> recording);

} // namespace kit::audio::detail
