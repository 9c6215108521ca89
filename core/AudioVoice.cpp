/*
 * Turns a sound event into a kit voice and keeps its volume, pitch, position and velocity within
 * limits. Create binds the event, takes its wave from RwAudio and rolls the random spreads once,
 * so later SetVolume and SetPitch calls scale the same rolled values. Release gives the kit voice
 * back but keeps the event, which lets Recreate build a new one. Handles resolve through RwAudio
 * and fall back to one shared inert voice, whose flag the operations test first.
 */
#include "core/AudioVoice.h"

#include "core/AudioEvent.h"
#include "core/Debug.h"
#include "core/InputParameters.h"
#include "core/RwAudio.h"
#include "kit/audio/audio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinFrequency = 100.0f;
constexpr float kMaxFrequency = 200000.0f;
constexpr float kPositionRange = 10000.0f;

uint32_t randomState = 0x12345678u;

// One bad component rejects the whole vector; the callers then use zero instead.
bool InRange(const Vector3& v) {
    for (float c : {v.x, v.y, v.z}) {
        if (!(c >= -kPositionRange && c <= kPositionRange)) { // NaN fails both
            return false;
        }
    }
    return true;
}

kit::audio::Vec3 ToKit(const Vector3& v) { return {v.x, v.y, v.z}; }

} // namespace

float AudioVoiceRandom() {
    randomState = (randomState << 1) | (randomState >> 31);
    randomState = randomState * 22695477u + 1u;
    // Upper bits of 0 give -1, 0x8000 gives 0 and 0xFFFF gives just under 1.
    return (float(randomState >> 16) / 65536.0f - 0.5f) * 2.0f;
}

void AudioVoiceRandomSeed(uint32_t state) { randomState = state; }

// [SECTION] Handles

AudioVoice* AudioVoiceHandle::Get() const {
    AudioVoice* voice = RwAudio::Instance()->Resolve(*this);
    return voice ? voice : AudioVoice::Inert();
}

AudioVoiceHandle::operator bool() const { return RwAudio::Instance()->Resolve(*this) != nullptr; }

AudioVoice* AudioVoice::Inert() {
    static AudioVoice* inertVoice = [] {
        static AudioVoice voice;
        voice.inert = true;
        return &voice;
    }();
    return inertVoice;
}

// [SECTION] Voice

AudioVoice::~AudioVoice() {
    // The inert voice is a static object, so it must not reach for RwAudio while the program shuts
    // down.
    if (!inert) {
        Release();
    }
}

void AudioVoice::Create(AudioEvent* newEvent) {
    if (inert) {
        return;
    }
    // Stored before the checks, so that Recreate can try again when no wave or device is there
    // yet.
    event = newEvent;
    if (!event || event->waveIndex < 0) {
        return;
    }
    RwAudio* audio = RwAudio::Instance();
    auto wave = audio->GetSharedWave(event->waveIndex);
    kit::audio::Device* device = audio->GetDevice();
    if (!wave || !device) {
        return;
    }
    kitVoice = device->CreateVoice();
    if (!kitVoice) {
        DebugTrace("could not create a virtual voice\n");
        return;
    }
    kitVoice->SetWave(wave);
    // Must be set before SetPitch below, which multiplies by it.
    baseFrequency = float(wave->sampleRate);
    kitVoice->SetLooping(event->isLooping);
    // A volume of 0.8 with a variation of 0.1 gives a value from 0.7 to just under 0.9.
    randomVolume = std::clamp(AudioVoiceRandom() * event->volumeVariation + event->volume, 0.0f, 1.0f);
    SetVolume(1.0f);
    randomPitch = std::max(AudioVoiceRandom() * event->pitchVariation + event->pitch, 0.0f);
    SetPitch(1.0f);
    kitVoice->SetDistances(event->minDistance, event->maxDistance);
    kitVoice->SetPriority(event->priority);
    kitVoice->SetPosition({});
    kitVoice->SetVelocity({});
}

int AudioVoice::Play() {
    if (inert) {
        return 0;
    }
    if (!kitVoice) {
        pendingPlay = 1;
        return 0;
    }
    kitVoice->Play();
    return 1;
}

void AudioVoice::Stop() {
    if (inert) {
        return;
    }
    if (!kitVoice) {
        pendingPlay = 0;
    } else if (kitVoice->IsPlaying()) {
        kitVoice->Stop();
    }
}

bool AudioVoice::IsPlaying() const { return !inert && kitVoice && kitVoice->IsPlaying(); }

void AudioVoice::SetVolume(float newVolume) {
    if (inert) {
        return;
    }
    volume = newVolume;
    if (!kitVoice || !event) {
        return;
    }
    // The group volume is read at this moment, so a later change to it is heard only after another
    // call.
    float gain = RwAudio::Instance()->GetSoundGroupVolume(event->soundGroup) * randomVolume * volume;
    if (gain > 1.0f) {
        DebugTrace("AudioVoice::SetVolume - gain %f above 1\n", double(gain));
        gain = 1.0f;
    }
    kitVoice->SetGain(gain);
}

void AudioVoice::SetPitch(float newPitch) {
    if (inert) {
        return;
    }
    pitch = newPitch;
    if (!kitVoice) {
        return;
    }
    float frequency = baseFrequency * randomPitch * pitch * RwAudio::Instance()->pitchScale;
    // NaN is tested apart because std::clamp would let it through. A 22050 wave with a combined
    // pitch of 1.1 plays at 24255.
    kitVoice->SetFrequency(std::isnan(frequency) ? kMinFrequency
                                                 : std::clamp(frequency, kMinFrequency, kMaxFrequency));
}

void AudioVoice::SetPosition(const Vector3& worldPosition) {
    if (inert) {
        return;
    }
    // Converted once, relative to the listener as it is now, so the call must be repeated as
    // either of them moves.
    position = RwAudio::Instance()->ToListenerSpace(worldPosition);
    if (!InRange(position)) {
        position = Vector3();
    }
    if (kitVoice) {
        kitVoice->SetPosition(ToKit(position));
    }
}

void AudioVoice::SetVelocity(const Vector3& worldVelocity) {
    // The velocity is measured against listener 0 alone. With two players it is left as it was,
    // which is zero after Create.
    if (inert || InputParameters::Get()->IsTwoPlayer()) {
        return;
    }
    RwAudio* audio = RwAudio::Instance();
    velocity = audio->GetListenerOrientation(0).Rotate(worldVelocity - audio->GetListenerVelocity(0));
    if (!InRange(velocity)) {
        velocity = Vector3();
    }
    if (kitVoice) {
        kitVoice->SetVelocity(ToKit(velocity));
    }
}

void AudioVoice::Release() {
    if (inert || !kitVoice) {
        return;
    }
    if (kitVoice->IsPlaying()) {
        kitVoice->Stop();
    }
    // The wave is detached after stopping and before the voice is destroyed. Clearing the pointer
    // afterwards makes a second Release do nothing.
    kitVoice->SetWave(nullptr);
    if (kit::audio::Device* device = RwAudio::Instance()->GetDevice()) {
        device->DestroyVoice(kitVoice);
    }
    kitVoice = nullptr;
}

void AudioVoice::Recreate() {
    if (inert || !event) {
        return;
    }
    // Read before Release, which clears kitVoice, and before Create, which sets volume and pitch
    // back to 1. If Create gets no kit voice again, Play below renews the pending play for the
    // next Recreate.
    bool wasPlaying = IsPlaying() || pendingPlay;
    float oldVolume = volume, oldPitch = pitch;
    Release();
    pendingPlay = 0;
    Create(event);
    if (wasPlaying) {
        Play();
        SetVolume(oldVolume);
        SetPitch(oldPitch);
    }
}
