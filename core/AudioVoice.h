#pragma once
// One playing instance of a sound event. Voices belong to RwAudio, which hands them out
// as AudioVoiceHandle: a slot number and a generation, used with "->" like a pointer
// and testable like one. A handle whose voice was destroyed (a temporary voice reaped
// when it ended, or a voice destroyed twice) reaches an inert voice on which every
// operation does nothing and IsPlaying is false, so a stale handle can never touch a
// newer voice.
#include "core/Vector.h"

#include <cstdint>

class AudioEvent;
namespace kit::audio {
class Voice;
}

class AudioVoice {
public:
    AudioVoice() = default;
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;
    ~AudioVoice();

    void Create(AudioEvent* event);
    // Returns what the kit's play gives: 1 with a kit voice, else 0 (the play is
    // remembered for Recreate).
    int Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float volume);
    void SetPitch(float pitch);
    void SetPosition(const Vector3& worldPosition);
    void SetVelocity(const Vector3& worldVelocity);
    void Release();
    void Recreate();

    AudioEvent* GetEvent() const { return event; }
    kit::audio::Voice* GetKitVoice() const { return kitVoice; }
    float GetVolume() const { return volume; }
    float GetPitch() const { return pitch; }

    static AudioVoice* Inert();

private:
    AudioEvent* event = nullptr;
    kit::audio::Voice* kitVoice = nullptr;
    float randomVolume = 1.0f;
    float randomPitch = 1.0f;
    float volume = 1.0f;
    float pitch = 1.0f;
    float baseFrequency = 0.0f;
    Vector3 position;
    Vector3 velocity;
    uint8_t pendingPlay = 0;
    bool inert = false;
};

class AudioVoiceHandle {
public:
    AudioVoiceHandle() = default;
    AudioVoiceHandle(std::nullptr_t) {}
    AudioVoiceHandle(uint32_t voiceSlot, uint32_t voiceGeneration)
        : slot(voiceSlot), generation(voiceGeneration) {}

    // The live voice, or the inert one.
    AudioVoice* operator->() const { return Get(); }
    AudioVoice* Get() const;
    // True while the voice lives.
    explicit operator bool() const;
    bool operator==(const AudioVoiceHandle&) const = default;

    uint32_t slot = 0; // 0: no voice
    uint32_t generation = 0;
};

// The voice module's own generator: a 32-bit state from 0x12345678; each call rotates
// it left by one bit, multiplies by 22695477 and adds 1, and gives the upper 16 bits
// scaled to [-1, 1).
float AudioVoiceRandom();
void AudioVoiceRandomSeed(uint32_t state);
