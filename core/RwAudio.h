#pragma once
// The game's sound: the one object through which everything plays. It opens the sound
// device (the silent one when none opens, so the game runs the same without sound),
// loads wave dictionaries, keeps the lists of named sound events, creates voices and
// streams, applies the volumes of the eight sound groups and the global pitch scale,
// and places 3-D sounds relative to the nearer of one or two listeners.
//
// The frame step calls Update before the game update and PostUpdate after it; the two
// bracket one frame's changes so that they are heard together. Game states start audio
// in their Init and Clear it in their Exit.
//
// Sound groups: 0 Music, 1 SFX, 2 Voice, 3 Menu, 4 Bikes, 5 AI Bikes, 6 Level SFX,
// 7 Synth SFX. After Clear every group reads volume 0 until it is set again.
#include "core/AudioVoice.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Singleton.h"
#include "core/Vector.h"
#include "kit/audio/audio.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioEvent;
class AudioEventList;
class AudioStream;

class RwAudio : public Singleton<RwAudio>, public Object {
public:
    static constexpr int kSoundGroups = 8;
    static constexpr int kListeners = 2;

    ~RwAudio() override;
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "RwAudio"; }

    bool Startup();
    bool Shutdown();
    void Exit();
    void Clear();
    // The shell clears the flag when it makes the window, so that the next Startup runs.
    void ClearStartedFlag() { started = false; }
    bool IsStarted() const { return started; }

    bool ReadDictionary(const char* name);

    void AddEventList(AudioEventList* list);
    AudioEvent* GetAudioEvent(const char* name);

    AudioVoiceHandle CreateVoice(AudioEvent* event, bool temporary);
    AudioVoiceHandle CreateVoiceByName(const char* name, bool temporary);
    // A persistent voice of the named event, playing; none for an unknown name.
    // No flag changes anything.
    AudioVoiceHandle PlayEventByName(const char* name, int flags = 0);
    void DestroyVoice(AudioVoiceHandle voice);

    AudioStream* CreateStream(const char* fileName);
    void DestroyStream(AudioStream* stream);

    void SetSoundGroupVolume(int group, float volume);
    // The group's volume; 0 for a group that was not set.
    float GetSoundGroupVolume(int group) const;
    void RefreshVolumes();
    void RefreshPitches();
    void RestartVoices();
    float pitchScale = 1.0f;

    void Update(float dt);
    void PostUpdate();

    void SetListenerPosition(int index, const Vector3& position);
    Vector3 GetListenerPosition(int index) const;
    void SetListenerOrientation(int index, const Quaternion& orientation);
    void SetListenerVelocity(int index, const Vector3& velocity);
    Vector3 GetListenerVelocity(int index) const;
    Quaternion GetListenerOrientation(int index) const;
    void SetListenerCount(int count);
    int GetListenerCount() const { return listenerCount; }
    Vector3 ToListenerSpace(const Vector3& position) const;

    int GetWaveCount();
    const kit::audio::Wave* GetWave(int index);
    // The catalogue's wave, shared with the voices that play it.
    std::shared_ptr<const kit::audio::Wave> GetSharedWave(int index);
    const std::string& GetWaveComboText() const { return waveComboText; }

    // The device Startup opens: the system's default unless set (tests choose the
    // loopback or recording device, or a device name that does not exist). With
    // `refillThread` false the stream refill runs only through RefillStreams.
    void SetDeviceConfig(const kit::audio::DeviceConfig& config, bool refillThread = true);
    kit::audio::Device* GetDevice() const { return device.get(); }
    void RefillStreams();

    int GetVoiceCount() const { return int(voices.size()); }
    int GetTemporaryVoiceCount() const { return int(temporaryVoices.size()); }
    int GetInvalidVoiceCount() const { return int(invalidVoices.size()); }
    int GetStreamCount() const { return int(streams.size()); }
    int GetEventListCount() const { return int(eventLists.size()); }
    AudioEventList* GetEventList(int index) const { return eventLists[size_t(index)]; }

    // Resolves a handle (AudioVoiceHandle::Get).
    AudioVoice* Resolve(const AudioVoiceHandle& handle) const;

private:
    friend class Singleton<RwAudio>;
    RwAudio();

    struct Listener {
        Vector3 position;
        Quaternion orientation = kQuaternionIdentity;
        Vector3 velocity;
    };
    struct Slot {
        std::unique_ptr<AudioVoice> voice;
        uint32_t generation = 1;
    };

    AudioVoiceHandle NewVoice(std::vector<AudioVoiceHandle>& list);
    void FreeSlot(const AudioVoiceHandle& handle);
    void BuildCatalogue();
    void Flush();

    bool started = false;
    bool enabled = true;
    kit::audio::DeviceConfig deviceConfig;
    bool useRefillThread = true;
    std::unique_ptr<kit::audio::Device> device;

    std::vector<kit::audio::WaveDictionary> dictionaries;
    std::vector<AudioEventList*> eventLists;
    std::vector<AudioVoiceHandle> voices, temporaryVoices, invalidVoices;
    std::vector<Slot> slots; // slot 0 is never used
    std::vector<uint32_t> freeSlots;
    std::vector<AudioStream*> streams;
    std::map<int, float> soundGroupVolumes;

    bool catalogueBuilt = false;
    int waveCount = 0;
    std::vector<std::shared_ptr<const kit::audio::Wave>> waves;
    std::string waveComboText;

    Listener listeners[kListeners];
    int listenerCount = 1;
};

// A temporary voice of the event at listener 0, played; 0 when nothing plays.
int PlaySoundEvent(const char* name);
// A temporary voice of the event at the position with the volume, played.
int PlaySoundEventAt(const char* name, float x, float y, float z, float volume);
