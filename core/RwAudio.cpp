// RwAudio: device start-up and shut-down, dictionaries and the wave catalogue, voice
// lists and handles, streams, volumes and pitches, the frame bracket and listeners.
#include "core/RwAudio.h"

#include "core/AudioEvent.h"
#include "core/AudioStream.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Serializer.h"
#include "core/TalvernFileSystem.h"

#include <algorithm>

namespace {

// One sixtieth of a second: the time each of Flush's three passes gives the streams, 0.05 s
// together.
constexpr float kFlushStep = 0.016666668f;

} // namespace

// Slot 0 is made here and never handed out, so Resolve can treat a handle with slot 0 as no voice.
RwAudio::RwAudio() : slots(1) {}

RwAudio::~RwAudio() = default;

void RwAudio::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("RwAudio", name);
    serializer.BeginSection("SoundGroup", name);
    serializer.EndSection();
    serializer.EndSection();
}

// Both values are only stored. Startup reads them when it opens a device, so a change made while
// one is open has no effect until Shutdown has let that device go.
void RwAudio::SetDeviceConfig(const kit::audio::DeviceConfig& config, bool refillThread) {
    deviceConfig = config;
    useRefillThread = refillThread;
}

// [SECTION] Start-up and shut-down

bool RwAudio::Startup() {
    if (started) {
        return false;
    }
    DebugTrace("RwAudio::Startup\n");
    // Clear empties the volume map and a missing group reads 0, so each start puts all eight
    // groups back to full.
    for (int group = 0; group < kSoundGroups; ++group) {
        soundGroupVolumes[group] = 1.0f;
    }
    // A device is still here when only the started flag was cleared (ClearStartedFlag). It is then
    // kept, with its refill thread, instead of a second one being opened.
    if (!device) {
        std::string failure;
        device = kit::audio::Device::Open(deviceConfig, &failure);
        if (!device) {
            // A machine without sound plays the game the same, silently.
            DebugWarning("RwAudio::Startup: no audio device (%s), sound is off\n", failure.c_str());
            kit::audio::DeviceConfig silent;
            silent.kind = kit::audio::DeviceKind::kSilent;
            // The clock is carried over, so the silent device runs on the same time source as the
            // one asked for.
            silent.clock = deviceConfig.clock;
            device = kit::audio::Device::Open(silent, nullptr);
        }
        if (useRefillThread) {
            device->StartRefillThread();
        }
        // The songs' decoder loads beside the level's loading, after the threads above.
        kit::audio::Device::PreloadStreamDecoder();
    }
    // The kits (splines, worlds, streams) open their files by name through the game's
    // file system from here on.
    RwInstallFileSystem();
    DebugTrace("RwAudio::Init Create OsVoices\n");
    DebugTrace("RwAudio::Init Create RwaVoiceManagerRegister\n");
    listeners[0] = Listener();
    listeners[1] = Listener();
    DebugTrace("RwAudio::Startup done\n");
    started = true;
    return true;
}

// Ends in the reverse order of use: the frame bracket, then voices, streams and dictionaries, then
// the device, then the file system. The flag goes down first, so a second call returns false and
// the Flush calls inside Clear do nothing.
bool RwAudio::Shutdown() {
    if (!started) {
        return false;
    }
    started = false;
    DebugTrace("RwAudio::Shutdown\n");
    // An open bracket has to be closed by hand: with the started flag down, PostUpdate no longer
    // does it.
    if (device && device->InUpdate()) {
        device->EndUpdate();
    }
    // Must come before device.reset(): CreateStream gave the streams a raw pointer to the device.
    Clear();
    DebugTrace("RwAudio::Shutdown RwaVoiceManagerUnregister\n");
    DebugTrace("RwAudio::Shutdown destroy os voices\n");
    DebugTrace("RwAudio::Shutdown RwaListenerDestroy\n");
    DebugTrace("RwAudio::Shutdown RwaOsOutputDestroy\n");
    device.reset();
    DebugTrace("RwAudio::Shutdown RwaOsObjectsUnregister\n");
    DebugTrace("RwAudio::Shutdown RwaCoreUnregisterDefaultObjects\n");
    DebugTrace("RwAudio::Shutdown RwaCoreClose\n");
    DebugTrace("Close file system\n");
    RwUninstallFileSystem();
    DebugTrace("RwAudio::Shutdown done\n");
    return true;
}

void RwAudio::Exit() {
    Shutdown();
    started = false;
}

// Runs three complete Update and PostUpdate pairs, so temporary voices that have stopped are freed
// and the streams move on. When sound is disabled or not started both calls return at once.
void RwAudio::Flush() {
    for (int i = 0; i < 3; ++i) {
        Update(kFlushStep);
        PostUpdate();
    }
}

// Drops everything loaded or created but keeps the device and the started flag, so new
// dictionaries and events can be loaded without another Startup. The users go before what they
// use: voices and streams first, then the event lists, then the waves.
void RwAudio::Clear() {
    DebugTrace("RwAudio::Clear()\n");
    Flush();
    DebugTrace("voices\n");
    // DestroyVoice takes the handle out of its list, which is what brings this loop and the two
    // below to an end.
    while (!voices.empty()) {
        DestroyVoice(voices.front());
    }
    DebugTrace("temporaryVoices\n");
    while (!temporaryVoices.empty()) {
        DestroyVoice(temporaryVoices.front());
    }
    DebugTrace("invalidVoices\n");
    while (!invalidVoices.empty()) {
        DestroyVoice(invalidVoices.front());
    }
    while (!streams.empty()) {
        DestroyStream(streams.front());
    }
    // AddEventList handed these lists over, so they are deleted here. Event pointers got from
    // GetAudioEvent must not be used after this.
    for (AudioEventList* list : eventLists) {
        delete list;
    }
    eventLists.clear();
    // The catalogue and the dictionaries share the same waves, so both must let go before a wave's
    // memory can be freed.
    waves.clear();
    DebugTrace("RwAudio::Clear RwaWaveDictDestroy\n");
    while (!dictionaries.empty()) {
        dictionaries.pop_back();
    }
    waveComboText.clear();
    soundGroupVolumes.clear();
    catalogueBuilt = false;
    Flush();
}

// [SECTION] Dictionaries and the wave catalogue

bool RwAudio::ReadDictionary(const char* name) {
    // A missing file gives false without an error line, while a file that exists but can't be
    // opened or read is reported.
    FileSystem* files = FileSystem::Instance();
    if (!enabled || !files->FileExists(name)) {
        return false;
    }
    DebugTrace("RwAudio::ReadDictionary loading %s\n", name);
    File* file = files->Open(name, "rb", true);
    if (!file) {
        DebugError("RwAudio::ReadDictionary RwStreamOpen failed\n");
        return false;
    }
    // Closing the stream closes the file.
    std::unique_ptr<kit::io::Stream> stream = CreateFileStreamCustom(file);
    if (!stream) {
        DebugError("RwAudio::ReadDictionary RwStreamOpen failed\n");
        return false;
    }
    // Read into a local first, so a failed read leaves the loaded dictionaries and the catalogue
    // as they were.
    kit::audio::WaveDictionary dictionary;
    std::string error;
    if (!kit::audio::ReadWaveDictionary(*stream, dictionary, &error)) {
        DebugError("RwAudio::ReadDictionary dictionary loading failed\n");
        DebugError("RwAudio::ReadDictionary %s: %s\n", name, error.c_str());
        return false;
    }
    dictionaries.push_back(std::move(dictionary));
    // The next wave lookup rebuilds the catalogue. The new dictionary stands last, so the indexes
    // of waves loaded earlier stay the same.
    catalogueBuilt = false;
    return true;
}

// Joins the waves of all dictionaries into one numbered list, in loading order. With dictionaries
// of 3 and 2 waves, the second one's first wave has index 3. The combo text starts with [NONE], so
// in it that wave is entry 4: an entry's position is the wave index plus one.
void RwAudio::BuildCatalogue() {
    if (catalogueBuilt) {
        return;
    }
    waves.clear();
    waveComboText = "combobox [NONE]";
    for (const auto& dictionary : dictionaries) {
        for (const auto& wave : dictionary.waves) {
            waves.push_back(wave);
            waveComboText += "[" + wave->name + "]";
        }
    }
    waveCount = int(waves.size());
    catalogueBuilt = true;
}

int RwAudio::GetWaveCount() {
    BuildCatalogue();
    return waveCount;
}

// The pointer shares no ownership. It holds while the catalogue, a dictionary or a voice keeps the
// wave, so it should not be stored across Clear; GetSharedWave is for that.
const kit::audio::Wave* RwAudio::GetWave(int index) { return GetSharedWave(index).get(); }

std::shared_ptr<const kit::audio::Wave> RwAudio::GetSharedWave(int index) {
    BuildCatalogue();
    if (index < 0 || index >= waveCount) {
        return nullptr;
    }
    return waves[size_t(index)];
}

// [SECTION] Events

void RwAudio::AddEventList(AudioEventList* list) {
    // From here the list belongs to RwAudio and Clear deletes it, so it must come from new and be
    // added only once.
    if (list) {
        eventLists.push_back(list);
    }
}

// Lists are searched in the order they were added and the first match wins, so a name in an
// earlier list hides the same name in a later one.
AudioEvent* RwAudio::GetAudioEvent(const char* name) {
    for (AudioEventList* list : eventLists) {
        if (AudioEvent* event = list->GetEvent(name)) {
            return event;
        }
    }
    DebugError("RwAudio::GetAudioEvent could not find event <%s>\n", name ? name : "");
    return nullptr;
}

// [SECTION] Voices

AudioVoice* RwAudio::Resolve(const AudioVoiceHandle& handle) const {
    // A handle is good only while its generation equals the slot's. Handle (slot 3, generation 1)
    // finds its voice until FreeSlot raises slot 3 to generation 2; after that it gives null, even
    // when a new voice has moved into slot 3.
    if (handle.slot == 0 || handle.slot >= slots.size()) {
        return nullptr;
    }
    const Slot& slot = slots[handle.slot];
    return slot.generation == handle.generation ? slot.voice.get() : nullptr;
}

// Takes the slot freed last, or adds one at the end. Growing the vector moves the Slot objects, so
// no Slot reference may be kept across this call; the voices themselves stay at their addresses
// because each is held by pointer.
AudioVoiceHandle RwAudio::NewVoice(std::vector<AudioVoiceHandle>& list) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
    }
    slots[index].voice = std::make_unique<AudioVoice>();
    AudioVoiceHandle handle(index, slots[index].generation);
    list.push_back(handle);
    return handle;
}

// The caller takes the handle out of its list first. The voice is moved out and the generation
// raised before Release, so by then every handle to it already resolves to null; the voice is
// deleted when the function returns.
void RwAudio::FreeSlot(const AudioVoiceHandle& handle) {
    Slot& slot = slots[handle.slot];
    std::unique_ptr<AudioVoice> voice = std::move(slot.voice);
    ++slot.generation;
    freeSlots.push_back(handle.slot);
    if (voice) {
        voice->Release();
    }
}

// With sound disabled or not started, a temporary request gets an empty handle, but a persistent
// one still gets a voice, made without an event and kept in invalidVoices. Callers that hold on to
// a voice can therefore use the handle without asking whether sound is on.
AudioVoiceHandle RwAudio::CreateVoice(AudioEvent* event, bool temporary) {
    if (!enabled || !started) {
        if (temporary) {
            return nullptr;
        }
        AudioVoiceHandle handle = NewVoice(invalidVoices);
        Resolve(handle)->Create(nullptr);
        return handle;
    }
    // Without an event the voice goes to invalidVoices whatever was asked for, which keeps it out
    // of Update's sweep and of the refresh calls.
    if (!event) {
        return NewVoice(invalidVoices);
    }
    AudioVoiceHandle handle = NewVoice(temporary ? temporaryVoices : voices);
    Resolve(handle)->Create(event);
    return handle;
}

AudioVoiceHandle RwAudio::CreateVoiceByName(const char* name, bool temporary) {
    AudioEvent* event = GetAudioEvent(name);
    if (!event) {
        return NewVoice(invalidVoices);
    }
    return CreateVoice(event, temporary);
}

AudioVoiceHandle RwAudio::PlayEventByName(const char* name, int flags) {
    (void)flags;
    AudioEvent* event = GetAudioEvent(name);
    if (!event) {
        return nullptr;
    }
    // A persistent request always returns a handle that resolves, even with sound off, so Play can
    // be called on it unchecked. Update does not sweep this voice: it lasts until DestroyVoice or
    // Clear.
    AudioVoiceHandle voice = CreateVoice(event, false);
    voice->Play();
    return voice;
}

// The handle is taken by value because callers pass a list's own front element, which the erase
// below would otherwise destroy before FreeSlot reads it.
void RwAudio::DestroyVoice(AudioVoiceHandle voice) {
    for (auto* list : {&voices, &temporaryVoices, &invalidVoices}) {
        auto it = std::find(list->begin(), list->end(), voice);
        if (it != list->end() && Resolve(voice)) {
            list->erase(it);
            FreeSlot(voice);
            return;
        }
    }
    DebugTrace("RwAudio::DestroyVoice - voice was not found in any list. Not deleting.\n");
}

// [SECTION] Streams

AudioStream* RwAudio::CreateStream(const char* fileName) {
    auto* stream = new AudioStream();
    // Before Startup the stream is created with no device, yet it is listed and destroyed like the
    // others.
    stream->Create(fileName, started ? device.get() : nullptr);
    streams.push_back(stream);
    return stream;
}

// Deletes only what CreateStream listed; an unknown pointer is traced and left alone.
void RwAudio::DestroyStream(AudioStream* stream) {
    auto it = std::find(streams.begin(), streams.end(), stream);
    if (it == streams.end()) {
        DebugTrace("RwAudio::DestroyStream - stream was not found. Not deleting.\n");
        return;
    }
    streams.erase(it);
    delete stream;
}

void RwAudio::RefillStreams() {
    if (device) {
        device->RefillStreams();
    }
}

// [SECTION] Volumes and pitches

void RwAudio::SetSoundGroupVolume(int group, float volume) { soundGroupVolumes[group] = volume; }

float RwAudio::GetSoundGroupVolume(int group) const {
    auto it = soundGroupVolumes.find(group);
    return it != soundGroupVolumes.end() ? it->second : 0.0f;
}

// SetSoundGroupVolume only stores a number. This runs the volume setter of each listed voice and
// stream again with the value it already has; invalidVoices are left out.
void RwAudio::RefreshVolumes() {
    if (!enabled) {
        return;
    }
    for (auto* list : {&temporaryVoices, &voices}) {
        for (const auto& handle : *list) {
            handle->SetVolume(handle->GetVolume());
        }
    }
    for (AudioStream* stream : streams) {
        stream->SetVolume(stream->GetVolume());
    }
}

// The same pass for pitch, to be called after pitchScale changes, as that is a plain field with no
// setter.
void RwAudio::RefreshPitches() {
    if (!enabled) {
        return;
    }
    for (auto* list : {&temporaryVoices, &voices}) {
        for (const auto& handle : *list) {
            handle->SetPitch(handle->GetPitch());
        }
    }
    for (AudioStream* stream : streams) {
        stream->SetPitch(stream->GetPitch());
    }
}

// Temporary voices are dropped, but persistent ones are recreated in place: slot and generation
// stay, so handles held elsewhere remain good. Volumes and pitches are set last so that they reach
// the recreated voices.
void RwAudio::RestartVoices() {
    if (!enabled) {
        return;
    }
    while (!temporaryVoices.empty()) {
        DestroyVoice(temporaryVoices.front());
    }
    for (const auto& handle : voices) {
        handle->Recreate();
    }
    for (AudioStream* stream : streams) {
        stream->dirty = true;
    }
    RefreshVolumes();
    RefreshPitches();
}

// [SECTION] Frame bracket

void RwAudio::Update(float dt) {
    if (!enabled || !started) {
        return;
    }
    // The bracket stays open when Update returns, so changes made during the game update fall
    // inside it; PostUpdate closes it.
    device->BeginUpdate();
    // The index moves on only when nothing was erased. With three voices and the second finished,
    // the third slides into index 1 and is looked at next instead of being skipped.
    for (size_t i = 0; i < temporaryVoices.size();) {
        // A copy, because FreeSlot still needs the handle after the erase.
        AudioVoiceHandle handle = temporaryVoices[i];
        if (!handle->IsPlaying()) {
            temporaryVoices.erase(temporaryVoices.begin() + long(i));
            FreeSlot(handle);
        } else {
            ++i;
        }
    }
    for (AudioStream* stream : streams) {
        stream->Update(dt);
    }
}

void RwAudio::PostUpdate() {
    // The InUpdate test makes a call without a matching Update do nothing.
    if (enabled && started && device->InUpdate()) {
        device->EndUpdate();
    }
}

// [SECTION] Listeners

void RwAudio::SetListenerPosition(int index, const Vector3& position) {
    if (index >= 0 && index < kListeners) {
        listeners[index].position = position;
    }
}

Vector3 RwAudio::GetListenerPosition(int index) const {
    return index >= 0 && index < kListeners ? listeners[index].position : Vector3();
}

void RwAudio::SetListenerOrientation(int index, const Quaternion& orientation) {
    if (index >= 0 && index < kListeners) {
        listeners[index].orientation = orientation;
    }
}

Quaternion RwAudio::GetListenerOrientation(int index) const {
    return index >= 0 && index < kListeners ? listeners[index].orientation : kQuaternionIdentity;
}

void RwAudio::SetListenerVelocity(int index, const Vector3& velocity) {
    if (index >= 0 && index < kListeners) {
        listeners[index].velocity = velocity;
    }
}

Vector3 RwAudio::GetListenerVelocity(int index) const {
    return index >= 0 && index < kListeners ? listeners[index].velocity : Vector3();
}

// With a count of 0 ToListenerSpace has nobody to measure from and returns a default vector.
void RwAudio::SetListenerCount(int count) { listenerCount = std::clamp(count, 0, kListeners); }

// Gives the offset from the nearest listener, turned by that listener's orientation. For a sound
// at (10,0,0) and unturned listeners at (0,0,0) and (7,0,0), the squared distances are 100 and 9,
// so the result is (3,0,0). On a tie the lower index wins.
Vector3 RwAudio::ToListenerSpace(const Vector3& position) const {
    Vector3 nearest;
    float best = 0;
    for (int i = 0; i < listenerCount; ++i) {
        Vector3 d = listeners[i].orientation.Rotate(position - listeners[i].position);
        float lengthSquared = d.LengthSquared();
        // The first listener is taken unconditionally, since best starts at 0 and no squared
        // length is below that.
        if (i == 0 || lengthSquared < best) {
            nearest = d;
            best = lengthSquared;
        }
    }
    return nearest;
}

// [SECTION] One-shots

int PlaySoundEvent(const char* name) {
    RwAudio* audio = RwAudio::Instance();
    AudioEvent* event = audio->GetAudioEvent(name);
    AudioVoiceHandle voice = audio->CreateVoice(event, true);
    // Empty only when sound is disabled or not started. An unknown name still gets a voice, one
    // without an event, and goes on to Play.
    if (!voice) {
        return 0;
    }
    voice->SetPosition(audio->GetListenerPosition(0));
    return voice->Play();
}

int PlaySoundEventAt(const char* name, float x, float y, float z, float volume) {
    RwAudio* audio = RwAudio::Instance();
    AudioEvent* event = audio->GetAudioEvent(name);
    AudioVoiceHandle voice = audio->CreateVoice(event, true);
    if (!voice) {
        return 0;
    }
    // Position and volume are set before Play, so the sound starts with them. The caller gets no
    // handle: Update frees the voice once it stops playing.
    voice->SetPosition(Vector3(x, y, z));
    voice->SetVolume(volume);
    return voice->Play();
}
