// The OpenAL Soft output: a context on the system's device or on a loopback device
// (44100 Hz stereo float, rendered on request), 15 sources for voices, one more per
// stream. Sources are relative to the listener, which stays at the origin; the game's
// listener space (+x left, +z ahead) becomes OpenAL's (+x right, -z ahead) here.
#include "kit/audio/detail/backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <map>
#include <vector>

namespace kit::audio::detail {
namespace {

// Carries the front end's voices and streams to OpenAL. A voice's wave is uploaded once into a
// cached buffer, bound to a numbered source by Start, adjusted by Apply and released by Halt;
// per-source tables remember which wave is bound and which settings were last sent. Streams go
// round the cache: each has its own source and a small ring of buffers that are reclaimed,
// refilled and queued again. Everything works on the current context, so Open must succeed first
// and stream outputs must be gone before the backend is destroyed.
constexpr int kStreamBuffers = 4;

// Turns half a circle about the y axis: (2, 0, 5), which is 2 to the left and 5 ahead, becomes
// (-2, 0, -5). Velocities need the same turn, or the Doppler shift would not match the movement.
void ToAl(ALuint source, ALenum param, Vec3 v) { alSource3f(source, param, -v.x, v.y, -v.z); }
bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class AlStreamOutput : public StreamOutput {
public:
    // The source sits on the listener with no rolloff, so distance never attenuates a stream. All
    // buffers begin in the unused list.
    AlStreamOutput(int channelCount, int rate) : channels(channelCount), sampleRate(rate) {
        alGenSources(1, &source);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0);
        alGenBuffers(kStreamBuffers, buffers);
        unused.assign(buffers, buffers + kStreamBuffers);
    }
    // The source must let go of its buffers before they are deleted, since OpenAL refuses to
    // delete a buffer that is still attached.
    ~AlStreamOutput() override {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        alDeleteBuffers(kStreamBuffers, buffers);
    }
    // Also takes the played buffers back from the source: with none unused and 2 of 4 played, it
    // returns 2. Queue draws only on that list, so this has to be called before refilling.
    int FreeBuffers() override {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            unused.push_back(buffer);
        }
        return int(unused.size());
    }
    // Samples that come when no buffer is unused are dropped, so callers queue no more often than
    // FreeBuffers allows. The size is in bytes: 8192 stereo frames are 32768.
    void Queue(const int16_t* samples, int frames) override {
        if (unused.empty()) {
            return;
        }
        ALuint buffer = unused.back();
        unused.pop_back();
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                     ALsizei(frames * channels * sizeof(int16_t)), sampleRate);
        alSourceQueueBuffers(source, 1, &buffer);
    }
    void Play() override {
        ALint state = 0, queued = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        // Playing a source that already plays would rewind it to the start of its queue. After an
        // underrun it has stopped by itself and is started again here, provided something is
        // queued.
        if (state != AL_PLAYING && queued > 0) {
            alSourcePlay(source);
        }
    }
    void Stop() override {
        alSourceStop(source);
        // Detaching empties the whole queue, played or not, so every buffer is unused again and
        // the list is rebuilt rather than added to.
        alSourcei(source, AL_BUFFER, 0);
        unused.assign(buffers, buffers + kStreamBuffers);
    }
    void SetPitch(float pitch) override { alSourcef(source, AL_PITCH, pitch); }
    void SetGain(float gain) override { alSourcef(source, AL_GAIN, gain); }

private:
    int channels, sampleRate;
    ALuint source = 0;
    ALuint buffers[kStreamBuffers] = {};
    std::vector<ALuint> unused;
};

class OpenAl : public Backend {
public:
    // Sources go before the buffers they may hold, both while the context is still current; the
    // device closes last. The checks cover an Open that failed halfway.
    ~OpenAl() override {
        if (context) {
            alDeleteSources(ALsizei(sources.size()), sources.data());
            for (auto& [wave, entry] : buffers) {
                alDeleteBuffers(1, &entry.buffer);
            }
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) {
            alcCloseDevice(device);
        }
    }

    // On failure the reason is written, so failure must not be null here, and what was already
    // opened is left to the destructor.
    bool Open(const std::string& name, bool loopback, std::string* failure) {
        std::vector<ALCint> attributes;
        if (loopback) {
            auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (!openLoopback || !render) {
                *failure = "no loopback rendering";
                return false;
            }
            device = openLoopback(nullptr);
            // Pairs of key and value, ended by 0. A loopback device has to be told its sample
            // format, channels and rate; Now divides by the same rate.
            attributes = {ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,      ALC_FREQUENCY,  kLoopbackRate,
                          ALC_HRTF_SOFT,        ALC_FALSE,      0};
        } else {
            device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
            attributes = {ALC_HRTF_SOFT, ALC_FALSE, 0};
        }
        if (!device) {
            *failure = name.empty() ? "no default device" : "device \"" + name + "\" did not open";
            return false;
        }
        context = alcCreateContext(device, attributes.data());
        if (!context || !alcMakeContextCurrent(context)) {
            *failure = "no context on the device";
            return false;
        }
        // Deferring is optional. Without the extension both pointers stay null and changes take
        // effect one by one.
        if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
            deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
            processUpdates =
                reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
        }
        // Gain falls in a straight line between the two distances: with 1 and 20, a source at 10.5
        // plays at half. Voice::Loudness computes the same curve, so ranking follows what is
        // heard.
        alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
        alListener3f(AL_POSITION, 0, 0, 0);
        alListener3f(AL_VELOCITY, 0, 0, 0);
        ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
        alListenerfv(AL_ORIENTATION, orientation);
        sources.resize(kRealVoices);
        // Clears any earlier error, so that the check below sees only the outcome of creating the
        // sources.
        alGetError();
        alGenSources(kRealVoices, sources.data());
        if (alGetError() != AL_NO_ERROR) {
            *failure = "no sources on the device";
            // No source names were created, so the destructor must not find any to delete.
            sources.clear();
            return false;
        }
        for (ALuint source : sources) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        }
        bound.assign(sources.size(), nullptr);
        applied.assign(sources.size(), Applied{});
        return true;
    }

    int SourceCount() const override { return int(sources.size()); }

    // Ending the batch first applies the held changes, then drops cached buffers, because a source
    // halted in the batch may have released the last use of one.
    void Defer(bool deferring) override {
        if (deferring && deferUpdates) {
            deferUpdates();
        } else if (!deferring) {
            if (processUpdates) {
                processUpdates();
            }
            DropUnusedBuffers();
        }
    }

    // The order matters: a playing source does not accept another buffer, and the offset applies
    // to the buffer that is attached. Apply comes before playing so that the first samples already
    // have the right gain and place.
    void Start(int index, const std::shared_ptr<const Wave>& wave, const SourceSettings& settings,
               double offsetFrame) override {
        ALuint source = sources[size_t(index)];
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, ALint(BufferOf(wave)));
        bound[size_t(index)] = wave.get();
        Apply(index, settings);
        alSourcef(source, AL_SAMPLE_OFFSET, float(offsetFrame));
        alSourcePlay(source);
    }

    // Only what differs from the source's last settings reaches OpenAL: a voice's
    // setters each apply all of them, several times a frame for every engine voice.
    void Apply(int index, const SourceSettings& settings) override {
        ALuint source = sources[size_t(index)];
        Applied& last = applied[size_t(index)];
        // Nothing has been sent to this source yet, so the defaults in last.settings say nothing
        // about its state and everything goes out.
        const bool all = !last.valid;
        const SourceSettings& was = last.settings;
        if (all || settings.gain != was.gain)
            alSourcef(source, AL_GAIN, settings.gain);
        // OpenAL takes only a pitch above zero, so a voice at frequency 0 arrives as 0 and is sent
        // as 0.001.
        if (all || settings.pitch != was.pitch)
            alSourcef(source, AL_PITCH, std::clamp(settings.pitch, 0.001f, 100.0f));
        if (all || settings.minDistance != was.minDistance || settings.maxDistance != was.maxDistance) {
            float minimum = settings.minDistance;
            // A range of zero width: full inside, silent beyond.
            float maximum = std::max(settings.maxDistance, minimum * 1.0001f + 0.0001f);
            // The maximum always ends up above the minimum, which keeps the linear model from
            // dividing by zero: 20 and 20 become 20 and about 20.0021.
            alSourcef(source, AL_REFERENCE_DISTANCE, minimum);
            alSourcef(source, AL_MAX_DISTANCE, maximum);
        }
        if (all)
            alSourcef(source, AL_ROLLOFF_FACTOR, 1);
        if (all || !Same(settings.position, was.position))
            ToAl(source, AL_POSITION, settings.position);
        if (all || !Same(settings.velocity, was.velocity))
            ToAl(source, AL_VELOCITY, settings.velocity);
        if (all || settings.looping != was.looping)
            alSourcei(source, AL_LOOPING, settings.looping ? AL_TRUE : AL_FALSE);
        // Must come after the comparisons, since was refers to this same object.
        last.settings = settings;
        last.valid = true;
    }

    // Detaching the buffer and clearing bound lets DropUnusedBuffers delete it later. The applied
    // settings stay valid, as a stopped source keeps its properties.
    void Halt(int index) override {
        ALuint source = sources[size_t(index)];
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        bound[size_t(index)] = nullptr;
    }

    std::unique_ptr<StreamOutput> CreateStreamOutput(int channels, int sampleRate) override {
        return std::make_unique<AlStreamOutput>(channels, sampleRate);
    }

    bool Render(float* out, int frames) override {
        if (!render || frames <= 0) {
            return false;
        }
        render(device, out, frames);
        rendered += uint64_t(frames);
        return true;
    }

    // Time moves only as frames are rendered, so voice positions follow the rendered sound
    // exactly: at 44100 Hz, 22050 frames are 0.5 s.
    double Now() const override { return render ? double(rendered) / kLoopbackRate : -1.0; }

private:
    struct Entry {
        // Shared ownership keeps the wave alive while it is cached, so its address, the map's key,
        // cannot pass to another wave.
        std::shared_ptr<const Wave> wave;
        ALuint buffer = 0;
    };

    // Uploads a wave at its first use and returns the same buffer afterwards, so voices playing
    // one wave share it. Any channel count other than 2 is uploaded as mono.
    ALuint BufferOf(const std::shared_ptr<const Wave>& wave) {
        auto it = buffers.find(wave.get());
        if (it != buffers.end() && it->second.wave == wave) {
            return it->second.buffer;
        }
        Entry entry{wave, 0};
        alGenBuffers(1, &entry.buffer);
        alBufferData(entry.buffer, wave->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     wave->samples.data(), ALsizei(wave->samples.size() * sizeof(int16_t)), wave->sampleRate);
        if (it != buffers.end()) {
            alDeleteBuffers(1, &it->second.buffer);
            it->second = entry;
        } else {
            buffers.emplace(wave.get(), entry);
        }
        return entry.buffer;
    }

    // Waves that only this cache still holds are gone from the game.
    void DropUnusedBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            // A wave still bound to a source keeps its buffer even if nothing else holds it,
            // because OpenAL would refuse the deletion.
            bool inUse = std::find(bound.begin(), bound.end(), it->first) != bound.end();
            if (!inUse && it->second.wave.use_count() == 1) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set only for a loopback device; Render and Now use it to tell the two modes apart.
    LPALCRENDERSAMPLESSOFT render = nullptr;
    LPALDEFERUPDATESSOFT deferUpdates = nullptr;
    LPALPROCESSUPDATESSOFT processUpdates = nullptr;
    std::vector<ALuint> sources;
    std::vector<const Wave*> bound;
    // The settings each source last had from Apply (none yet: all are sent).
    struct Applied {
        SourceSettings settings;
        bool valid = false;
    };
    std::vector<Applied> applied;
    std::map<const Wave*, Entry> buffers;
    uint64_t rendered = 0;
};

} // namespace

std::unique_ptr<Backend> OpenOpenAl(const std::string& name, bool loopback, std::string* failure) {
    auto backend = std::make_unique<OpenAl>();
    // A reason of its own lets the caller pass null for failure. A backend that did not open is
    // destroyed on return.
    std::string reason;
    if (!backend->Open(name, loopback, &reason)) {
        if (failure) {
            *failure = reason;
        }
        return nullptr;
    }
    return backend;
}

} // namespace kit::audio::detail
