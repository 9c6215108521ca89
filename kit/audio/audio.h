#pragma once
// kit::audio: the sound device the game plays on, over OpenAL Soft.
//
// A Device owns voices (one playing instance of a wave each) and streams (music decoded
// from a file). Only kRealVoices voices sound at once: at the end of every update
// bracket the playing voices of highest priority (then the loudest, then the oldest)
// get the device's sources; the others are virtual, silent, and their play position
// runs on in real time, so a one-shot ends when its length has passed and a voice that
// gets a source back resumes where it is. Voice time comes from the device's clock.
//
// Kinds of device, all with the same behaviour:
//   kDefault   the system's output (OpenAL Soft); Open fails when none opens
//   kSilent    no output at all (the fallback when no device opens)
//   kLoopback  renders 44100 Hz stereo float into memory (Render), for tests and tools;
//              its clock is the number of frames rendered
//   kRecording no output; records every voice call with its values (Recording) and
//              keeps time on the injected clock
//
// Positions and velocities are in the game's listener space: +z ahead, +y up, +x to
// the listener's left. Gains are linear, distances fall off linearly (full at the
// minimum distance, silent at the maximum).
#include "kit/audio/wave.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit::audio {

constexpr int kRealVoices = 15;
constexpr int kLoopbackRate = 44100;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

using Clock = std::function<double()>; // seconds

struct RecordedCall {
    int voice = 0;  // the voice's id
    std::string op; // "create", "wave", "loop", "gain", "frequency", "distance",
                    // "priority", "position", "velocity", "play", "stop",
                    // "destroy", "real", "virtual"
    float values[3] = {0, 0, 0};
    double time = 0;
};

class Recording {
public:
    std::vector<RecordedCall> calls;
    // The newest call of that kind for the voice, or null.
    const RecordedCall* Last(int voice, const std::string& op) const;
    int Count(int voice, const std::string& op) const;
};

enum class DeviceKind { kDefault, kSilent, kLoopback, kRecording };

struct DeviceConfig {
    DeviceKind kind = DeviceKind::kDefault;
    std::string name;                     // kDefault: the device to open, empty = default
    Clock clock;                          // kSilent, kRecording: empty = the steady clock
    std::shared_ptr<Recording> recording; // kRecording
};

class Device;
namespace detail {
class Backend;
struct StreamImpl;
} // namespace detail

class Voice {
public:
    int Id() const { return id; }
    void SetWave(std::shared_ptr<const Wave> wave);
    const Wave* GetWave() const { return wave.get(); }
    void SetLooping(bool looping);
    void SetGain(float gain);                                // clamped to 0..1
    void SetFrequency(float hz);                             // playback rate; pitch = hz / sample rate
    void SetDistances(float minDistance, float maxDistance); // max below min is raised to min
    void SetPriority(float priority);
    void SetPosition(Vec3 position);
    void SetVelocity(Vec3 velocity);
    void Play(); // from the start
    void Stop();
    bool IsPlaying() const;
    bool IsReal() const { return source >= 0; }
    double PlayPosition() const; // seconds into the wave

    float GetGain() const { return gain; }
    float GetFrequency() const { return frequency; }
    float GetMinDistance() const { return minDistance; }
    float GetMaxDistance() const { return maxDistance; }
    float GetPriority() const { return priority; }
    bool IsLooping() const { return looping; }
    Vec3 GetPosition() const { return position; }
    Vec3 GetVelocity() const { return velocity; }

private:
    friend class Device;
    explicit Voice(Device* owner, int voiceId) : device(owner), id(voiceId) {}
    double FramePosition(double now) const;
    bool HasEnded(double now) const;
    float Loudness() const;
    void Record(const char* op, float a = 0, float b = 0, float c = 0) const;
    void Changed();

    Device* device;
    int id;
    std::shared_ptr<const Wave> wave;
    bool looping = false;
    float gain = 1, frequency = 22050, minDistance = 1, maxDistance = 20, priority = 0.5f;
    Vec3 position, velocity;
    bool playing = false;
    double anchorTime = 0, anchorFrame = 0;
    uint64_t started = 0;
    float rankLoudness = 0; // the loudness the device ranked the voice by at its last assignment
    int source = -1;
};

enum class StreamState { kStopped, kPlaying };

class Stream {
public:
    void Play();
    void Stop();
    StreamState GetState() const;
    void SetFrequencyScale(float scale);
    void SetGain(float gain);
    int Channels() const;
    int SampleRate() const;

private:
    friend class Device;
    Stream() = default;
    std::unique_ptr<detail::StreamImpl> impl;
};

class Device {
public:
    // The device of that kind; null (with the reason in `failure`) when a kDefault
    // device does not open.
    static std::unique_ptr<Device> Open(const DeviceConfig& config, std::string* failure);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DeviceKind Kind() const { return kind; }
    double Now() const;

    Voice* CreateVoice();
    void DestroyVoice(Voice* voice);
    int RealVoiceCount() const;

    // Starts loading the stream decoder (a module of its own, FFmpeg with it) on a thread
    // of its own, so that the first CreateStream need not wait for it; without this the
    // first CreateStream loads it. The loading holds the dynamic loader's lock for tens of
    // milliseconds, and every thread start in the process waits for that lock: call it
    // once the start has made its threads.
    static void PreloadStreamDecoder();

    // Decodes the file at that disk path (any format FFmpeg reads; mono or stereo out).
    // Null with the reason in `error` when it cannot be opened or holds no sound.
    Stream* CreateStream(const std::string& diskPath, std::string* error);
    void DestroyStream(Stream* stream);

    // One frame's changes are heard together: property changes between these calls
    // apply at EndUpdate, where the sources are also given out anew.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return inUpdate; }

    // Loopback only: renders `frames` stereo float frames (left, right); false on
    // other devices.
    bool Render(float* out, int frames);

    // The stream refill step: decodes into every playing stream's free buffers.
    // Runs on the refill thread once started; tests may run it by hand.
    void RefillStreams();
    void StartRefillThread();
    void StopRefillThread();
    uint64_t RefillPasses() const;
    // Waits until the refill thread has finished a pass that started after `pass`.
    void WaitForRefillPass(uint64_t pass);

    Recording* GetRecording() const { return recording.get(); }

private:
    friend class Voice;
    friend class Stream;
    Device(DeviceKind deviceKind, std::unique_ptr<detail::Backend> deviceBackend, Clock deviceClock);
    void AssignSources();
    void Record(const RecordedCall& call) const;
    struct Refill;

    DeviceKind kind;
    std::unique_ptr<detail::Backend> backend;
    Clock clock;
    std::shared_ptr<Recording> recording;
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<int> freeSources;
    std::vector<Voice*> playingVoices; // the assignment's list, kept to spare an allocation a frame
    std::unique_ptr<Refill> refill;
    bool inUpdate = false;
    int nextVoiceId = 1;
    uint64_t playCounter = 0;
};

} // namespace kit::audio
