// kit::audio front end: voices, their clock-driven play positions, the giving out of
// sources by priority, and streams. The outputs live in detail/.
#include "kit/audio/audio.h"
#include "kit/audio/detail/backend.h"
#include "kit/audio/detail/decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit::audio {

namespace detail {

// A stream's state; guarded by the device's stream lock, shared with the refill thread.
struct StreamImpl {
    std::unique_ptr<Decoder> decoder;
    // Null on an output without streams; the state still changes, but RefillStreams passes the
    // stream over.
    std::unique_ptr<StreamOutput> output;
    StreamState state = StreamState::kStopped;
    // Points to the lock in the device's Refill, so a stream must not be used after its device is
    // gone.
    std::mutex* lock = nullptr;
};

} // namespace detail

// The refill thread and the lock it shares with the main thread.
struct Device::Refill {
    std::mutex lock;
    std::condition_variable passDone;
    std::thread thread;
    bool running = false;
    // Completed refill passes, counted under the lock; WaitForRefillPass waits on it.
    uint64_t passes = 0;
};

namespace {

// At 44100 Hz one buffer lasts about 0.19 s, far longer than the refill thread's 10 ms sleep, so a
// late pass does not at once leave a gap.
constexpr int kStreamBufferFrames = 8192;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// [SECTION] Recording

const RecordedCall* Recording::Last(int voice, const std::string& op) const {
    // Searches from the newest call back. The result points into calls itself; null when there is
    // no match.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->voice == voice && it->op == op) {
            return &*it;
        }
    }
    return nullptr;
}

int Recording::Count(int voice, const std::string& op) const {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const RecordedCall& c) { return c.voice == voice && c.op == op; }));
}

// [SECTION] Voice

void Voice::Record(const char* op, float a, float b, float c) const {
    if (device->recording) {
        RecordedCall call;
        call.voice = id;
        call.op = op;
        call.values[0] = a;
        call.values[1] = b;
        call.values[2] = c;
        call.time = device->Now();
        device->recording->calls.push_back(call);
    }
}

// The position is computed from the clock, not asked of the output, so voices without a source
// advance too. From frame 1000 at 2.0 s and 22050 Hz, it is 12025 at 2.5 s. It neither wraps nor
// stops at the wave's end; callers see to that.
double Voice::FramePosition(double now) const {
    if (!playing) {
        return 0;
    }
    return anchorFrame + std::max(0.0, now - anchorTime) * frequency;
}

// A voice can have ended while its playing flag is still set; AssignSources clears the flag. A
// looping voice with a non-empty wave never ends.
bool Voice::HasEnded(double now) const {
    if (!playing) {
        return true;
    }
    if (!wave || wave->FrameCount() == 0) {
        return true;
    }
    return !looping && FramePosition(now) >= double(wave->FrameCount());
}

// In seconds of the wave at its own rate, whatever the frequency. With 44100 frames at 44100 Hz,
// frame 66150 gives 0.5 when looping and 1.0, the end, when not.
double Voice::PlayPosition() const {
    if (!wave || wave->sampleRate <= 0) {
        return 0;
    }
    double frame = FramePosition(device->Now());
    double frames = wave->FrameCount();
    if (looping && frames > 0) {
        frame = std::fmod(frame, frames);
    }
    return std::min(frame, frames) / wave->sampleRate;
}

// Used for ranking only. With distances 1 and 20, a gain of 0.8 at 10.5 away gives 0.4. Equal
// distances never reach the division: the first branch catches everything from the maximum on.
float Voice::Loudness() const {
    float distance = std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
    float attenuation = 1;
    if (distance >= maxDistance) {
        attenuation = distance > minDistance ? 0.0f : 1.0f;
    } else if (distance > minDistance) {
        attenuation = 1 - (distance - minDistance) / (maxDistance - minDistance);
    }
    return gain * attenuation;
}

// Without a source nothing is sent; the fields are kept, and AssignSources passes them all on when
// the voice gets one. Pitch is relative to the wave: 33075 Hz on a 22050 Hz wave is 1.5.
void Voice::Changed() {
    if (source >= 0) {
        detail::SourceSettings settings;
        settings.gain = gain;
        settings.pitch = wave && wave->sampleRate > 0 ? frequency / float(wave->sampleRate) : 1.0f;
        settings.minDistance = minDistance;
        settings.maxDistance = maxDistance;
        settings.position = position;
        settings.velocity = velocity;
        settings.looping = looping;
        device->backend->Apply(source, settings);
    }
}

// Stops first, because the source still holds the old wave and the position counts its frames. A
// new wave resets the frequency to its own rate, so SetFrequency has to follow this call.
void Voice::SetWave(std::shared_ptr<const Wave> newWave) {
    Stop();
    wave = std::move(newWave);
    Record("wave", wave ? float(wave->sampleRate) : 0.0f, wave ? float(wave->FrameCount()) : 0.0f);
    if (wave) {
        frequency = float(wave->sampleRate);
    }
}

void Voice::SetLooping(bool loop) {
    double now = device->Now();
    // The position counts every round: in a loop of 1000 frames it may be 2300. Reduced to 300,
    // the voice plays out the current round; left alone, it would count as ended at once.
    if (playing && looping && !loop && wave && wave->FrameCount() > 0) {
        // Carry on from the place in the current round.
        anchorFrame = std::fmod(FramePosition(now), double(wave->FrameCount()));
        anchorTime = now;
    }
    looping = loop;
    Record("loop", loop ? 1.0f : 0.0f);
    Changed();
}

void Voice::SetGain(float value) {
    // A value that is not finite becomes silence; clamping alone would let NaN through.
    gain = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    Record("gain", gain);
    Changed();
}

void Voice::SetFrequency(float hz) {
    if (!std::isfinite(hz) || hz < 0) {
        hz = 0;
    }
    double now = device->Now();
    // Fixes the position reached at the old frequency before changing it. Otherwise the new rate
    // would apply to the time already played: after 1 s at 22050 Hz, a change to 44100 would jump
    // from frame 22050 to 44100.
    if (playing) {
        anchorFrame = FramePosition(now);
        anchorTime = now;
    }
    frequency = hz;
    Record("frequency", hz);
    Changed();
}

// Keeps 0 <= minDistance <= maxDistance, on which Loudness relies. A maximum that is too small or
// not finite becomes the minimum.
void Voice::SetDistances(float minimum, float maximum) {
    minDistance = std::isfinite(minimum) ? std::max(minimum, 0.0f) : 0.0f;
    maxDistance = std::isfinite(maximum) ? std::max(maximum, minDistance) : minDistance;
    Record("distance", minDistance, maxDistance);
    Changed();
}

void Voice::SetPriority(float value) {
    // The sort in AssignSources needs comparable values, and NaN has no order. The output knows no
    // priorities, so the change counts from the next assignment.
    priority = std::isfinite(value) ? value : 0.0f;
    Record("priority", priority);
}

void Voice::SetPosition(Vec3 value) {
    // A position that is not finite becomes the origin, which is where the listener is.
    position = Finite(value) ? value : Vec3{};
    Record("position", position.x, position.y, position.z);
    Changed();
}

void Voice::SetVelocity(Vec3 value) {
    velocity = Finite(value) ? value : Vec3{};
    Record("velocity", velocity.x, velocity.y, velocity.z);
    Changed();
}

// Starts from the beginning even when already playing. Without a wave or frames the call is
// recorded but changes nothing, so a playing voice has frames to play.
void Voice::Play() {
    Record("play");
    if (!wave || wave->FrameCount() == 0) {
        return;
    }
    // Gives the source back first, since AssignSources leaves a voice that holds one untouched and
    // would not start it again from frame 0.
    if (source >= 0) {
        device->backend->Halt(source);
        device->freeSources.push_back(source);
        source = -1;
    }
    playing = true;
    anchorTime = device->Now();
    anchorFrame = 0;
    // The newest count makes the voice the youngest, so it loses a tie in priority and loudness.
    started = ++device->playCounter;
    // Between BeginUpdate and EndUpdate the assignment waits, so many starts and stops cost one
    // pass.
    if (!device->inUpdate) {
        device->AssignSources();
    }
}

// The freed source can go at once to a voice that was running silently, unless an update is open.
void Voice::Stop() {
    if (!playing) {
        return;
    }
    Record("stop");
    playing = false;
    if (source >= 0) {
        device->backend->Halt(source);
        device->freeSources.push_back(source);
        source = -1;
        Record("virtual");
    }
    if (!device->inUpdate) {
        device->AssignSources();
    }
}

// Asks the clock as well, since the flag stays set after the end until the next assignment.
bool Voice::IsPlaying() const { return playing && !HasEnded(device->Now()); }

// [SECTION] Device

Device::Device(DeviceKind deviceKind, std::unique_ptr<detail::Backend> deviceBackend, Clock deviceClock)
    : kind(deviceKind), backend(std::move(deviceBackend)), clock(std::move(deviceClock)),
      refill(std::make_unique<Refill>()) {
    // Filled from the highest down because sources are taken from the back: source 0 goes out
    // first.
    for (int i = backend->SourceCount() - 1; i >= 0; --i) {
        freeSources.push_back(i);
    }
}

Device::~Device() {
    // The thread must end before the streams it walks are destroyed, and the streams' outputs go
    // while the backend still exists.
    StopRefillThread();
    streams.clear();
    for (auto& voice : voices) {
        if (voice->source >= 0) {
            backend->Halt(voice->source);
        }
    }
    voices.clear();
}

std::unique_ptr<Device> Device::Open(const DeviceConfig& config, std::string* failure) {
    Clock clock = config.clock;
    if (!clock) {
        // The default clock counts seconds from the opening of the device.
        auto start = std::chrono::steady_clock::now();
        clock = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
    std::shared_ptr<Recording> record;
    if (config.kind == DeviceKind::kRecording) {
        record = config.recording ? config.recording : std::make_shared<Recording>();
    }
    std::unique_ptr<detail::Backend> backend;
    switch (config.kind) {
    case DeviceKind::kDefault:
        backend = detail::OpenOpenAl(config.name, false, failure);
        break;
    case DeviceKind::kLoopback:
        backend = detail::OpenOpenAl("", true, failure);
        break;
    case DeviceKind::kSilent:
        backend = detail::OpenSilent(nullptr);
        break;
    case DeviceKind::kRecording:
        backend = detail::OpenSilent(record);
        break;
    }
    if (!backend) {
        return nullptr;
    }
    std::unique_ptr<Device> device(new Device(config.kind, std::move(backend), std::move(clock)));
    device->recording = record;
    return device;
}

void Device::PreloadStreamDecoder() { detail::PreloadDecoder(); }

double Device::Now() const {
    // A loopback output supplies its own time; the others return a negative value and leave it to
    // the device's clock.
    double own = backend->Now();
    return own >= 0 ? own : clock();
}

void Device::Record(const RecordedCall& call) const {
    if (recording) {
        recording->calls.push_back(call);
    }
}

Voice* Device::CreateVoice() {
    voices.push_back(std::unique_ptr<Voice>(new Voice(this, nextVoiceId++)));
    voices.back()->Record("create");
    return voices.back().get();
}

void Device::DestroyVoice(Voice* voice) {
    // Looks the pointer up without following it, so null or an unknown voice is ignored.
    auto it = std::find_if(voices.begin(), voices.end(), [&](const auto& v) { return v.get() == voice; });
    if (it == voices.end()) {
        return;
    }
    // Read now, as the voice no longer exists once it is erased.
    bool wasPlaying = voice->playing;
    if (voice->source >= 0) {
        backend->Halt(voice->source);
        freeSources.push_back(voice->source);
    }
    voice->Record("destroy");
    voices.erase(it);
    if (wasPlaying && !inUpdate) {
        AssignSources();
    }
}

int Device::RealVoiceCount() const { return backend->SourceCount(); }

// Updates do not nest: a second BeginUpdate does nothing, and the first EndUpdate closes the
// batch.
void Device::BeginUpdate() {
    if (!inUpdate) {
        inUpdate = true;
        backend->Defer(true);
    }
}

void Device::EndUpdate() {
    if (inUpdate) {
        inUpdate = false;
        // Runs before the deferral ends, so that its halts and starts take effect together with
        // the other changes.
        AssignSources();
        backend->Defer(false);
    }
}

// Gives the sources to the playing voices of highest priority, then the loudest, then
// the oldest; a voice that loses its source runs on silently.
void Device::AssignSources() {
    // One time for the whole pass, so a voice found not ended here still lies within its wave when
    // its start frame is computed below.
    double now = Now();
    std::vector<Voice*>& playing = playingVoices;
    playing.clear();
    for (auto& voice : voices) {
        // Clearing the flag sends an ended voice into the branch below that gives back its source.
        if (voice->playing && voice->HasEnded(now)) {
            voice->playing = false;
        }
        if (voice->playing) {
            // Stored once per pass, so the sort does not compute it again for each comparison.
            voice->rankLoudness = voice->Loudness();
            playing.push_back(voice.get());
        } else if (voice->source >= 0) {
            backend->Halt(voice->source);
            freeSources.push_back(voice->source);
            voice->source = -1;
        }
    }
    // Each playing voice started at its own count, so the order is total.
    std::sort(playing.begin(), playing.end(), [](const Voice* a, const Voice* b) {
        if (a->priority != b->priority) {
            return a->priority > b->priority;
        }
        if (a->rankLoudness != b->rankLoudness) {
            return a->rankLoudness > b->rankLoudness;
        }
        return a->started < b->started;
    });
    size_t real = std::min(playing.size(), size_t(backend->SourceCount()));
    // The losers give up their sources before the winners take any, or the free list could be
    // empty. With 20 playing voices and 15 sources, the last 5 run on silently.
    for (size_t i = real; i < playing.size(); ++i) {
        Voice* voice = playing[i];
        if (voice->source >= 0) {
            backend->Halt(voice->source);
            freeSources.push_back(voice->source);
            voice->source = -1;
            voice->Record("virtual");
        }
    }
    for (size_t i = 0; i < real; ++i) {
        Voice* voice = playing[i];
        // A winner that already has a source keeps it and plays on without a break.
        if (voice->source >= 0 || freeSources.empty()) {
            continue;
        }
        voice->source = freeSources.back();
        freeSources.pop_back();
        // Enters the wave where the clock says the voice is, not at its start. A looping voice at
        // frame 2300 of a 1000-frame wave begins at 300.
        double frame = voice->FramePosition(now);
        double frames = voice->wave->FrameCount();
        if (voice->looping) {
            frame = std::fmod(frame, frames);
        }
        detail::SourceSettings settings;
        settings.gain = voice->gain;
        settings.pitch =
            voice->wave->sampleRate > 0 ? voice->frequency / float(voice->wave->sampleRate) : 1.0f;
        settings.minDistance = voice->minDistance;
        settings.maxDistance = voice->maxDistance;
        settings.position = voice->position;
        settings.velocity = voice->velocity;
        settings.looping = voice->looping;
        backend->Start(voice->source, voice->wave, settings, frame);
        voice->Record("real", float(frame));
    }
}

bool Device::Render(float* out, int frames) { return backend->Render(out, frames); }

// [SECTION] Streams

Stream* Device::CreateStream(const std::string& diskPath, std::string* error) {
    // Opened before the lock is taken, so a slow file or a decoder module still loading does not
    // hold up the refill thread.
    auto decoder = detail::Decoder::Open(diskPath, error);
    if (!decoder) {
        return nullptr;
    }
    auto stream = std::unique_ptr<Stream>(new Stream());
    stream->impl = std::make_unique<detail::StreamImpl>();
    stream->impl->output = backend->CreateStreamOutput(decoder->Channels(), decoder->SampleRate());
    stream->impl->decoder = std::move(decoder);
    stream->impl->lock = &refill->lock;
    std::lock_guard<std::mutex> guard(refill->lock);
    streams.push_back(std::move(stream));
    return streams.back().get();
}

void Device::DestroyStream(Stream* stream) {
    // Waits for a running refill pass, so the stream is not destroyed while it is being filled.
    std::lock_guard<std::mutex> guard(refill->lock);
    auto it = std::find_if(streams.begin(), streams.end(), [&](const auto& s) { return s.get() == stream; });
    if (it != streams.end()) {
        if ((*it)->impl->output) {
            (*it)->impl->output->Stop();
        }
        streams.erase(it);
    }
}

void Device::RefillStreams() {
    std::vector<int16_t> buffer;
    // Held for the whole pass, decoding included, so calls on a stream may wait until it is over.
    std::lock_guard<std::mutex> guard(refill->lock);
    for (auto& stream : streams) {
        detail::StreamImpl& s = *stream->impl;
        if (s.state != StreamState::kPlaying || !s.output) {
            continue;
        }
        int channels = s.decoder->Channels();
        buffer.resize(size_t(kStreamBufferFrames) * channels);
        for (int free = s.output->FreeBuffers(); free > 0; --free) {
            // Reads with looping on, so a stream repeats until it is stopped. If nothing comes
            // back, the state stays playing and the next pass tries again.
            int frames = s.decoder->Read(buffer.data(), kStreamBufferFrames, true);
            if (frames <= 0) {
                break;
            }
            s.output->Queue(buffer.data(), frames);
        }
        // Comes after queuing, since an output with an empty queue does not start; this also
        // resumes one that ran dry.
        s.output->Play();
    }
}

void Device::StartRefillThread() {
    std::lock_guard<std::mutex> guard(refill->lock);
    if (refill->running) {
        return;
    }
    // Set before the thread exists, so its first check does not end it at once.
    refill->running = true;
    refill->thread = std::thread([this] {
        for (;;) {
            {
                // Held only for the check: RefillStreams takes the same lock, which one thread
                // cannot take twice.
                std::lock_guard<std::mutex> guard(refill->lock);
                if (!refill->running) {
                    break;
                }
            }
            RefillStreams();
            {
                std::lock_guard<std::mutex> guard(refill->lock);
                ++refill->passes;
            }
            refill->passDone.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

void Device::StopRefillThread() {
    {
        std::lock_guard<std::mutex> guard(refill->lock);
        if (!refill->running) {
            return;
        }
        refill->running = false;
    }
    // Joined without the lock, because the thread needs it to see that running is false. This can
    // take the rest of a pass and its sleep.
    refill->thread.join();
    refill->passDone.notify_all();
}

uint64_t Device::RefillPasses() const {
    std::lock_guard<std::mutex> guard(refill->lock);
    return refill->passes;
}

void Device::WaitForRefillPass(uint64_t pass) {
    std::unique_lock<std::mutex> guard(refill->lock);
    // A pass may be halfway when the caller reads the count, so the next one to finish may have
    // missed the caller's change. After reading 5, it waits for 7, whose pass began after the
    // reading. It returns at once when no thread runs.
    refill->passDone.wait(guard, [&] { return !refill->running || refill->passes > pass + 1; });
}

// Only marks the stream; sound begins when the next RefillStreams fills and starts its output.
void Stream::Play() {
    std::lock_guard<std::mutex> guard(*impl->lock);
    impl->state = StreamState::kPlaying;
}

// Drops the queued sound but does not rewind the decoder, so a later Play goes on from where
// decoding had got to.
void Stream::Stop() {
    std::lock_guard<std::mutex> guard(*impl->lock);
    impl->state = StreamState::kStopped;
    if (impl->output) {
        impl->output->Stop();
    }
}

StreamState Stream::GetState() const {
    std::lock_guard<std::mutex> guard(*impl->lock);
    return impl->state;
}

void Stream::SetFrequencyScale(float scale) {
    std::lock_guard<std::mutex> guard(*impl->lock);
    if (impl->output) {
        // A factor on the file's own rate, with 1 as normal speed and as the fallback for a value
        // that is not finite.
        impl->output->SetPitch(std::isfinite(scale) ? std::clamp(scale, 0.01f, 10.0f) : 1.0f);
    }
}

void Stream::SetGain(float gain) {
    std::lock_guard<std::mutex> guard(*impl->lock);
    if (impl->output) {
        impl->output->SetGain(std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f);
    }
}

int Stream::Channels() const { return impl->decoder->Channels(); }
int Stream::SampleRate() const { return impl->decoder->SampleRate(); }

} // namespace kit::audio
