/*
 * Plays one kit stream from a disk file. Create resolves the path and opens the stream on the
 * given device; if either is lacking, the other calls still work but only record their values.
 * Pitch reaches the stream at once, while volume waits: SetVolume and Play raise dirty, and the
 * next Update during playback sets the gain.
 */
#include "core/AudioStream.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "kit/audio/audio.h"
#include "kit/os/disk.h"

#include <cstring>

namespace {

// Streams read from disk: a kit device prefix ("RW:") names no folder.
const char* WithoutDevice(const char* name) { return std::strncmp(name, "RW:", 3) == 0 ? name + 3 : name; }

} // namespace

AudioStream::~AudioStream() {
    // The stream goes back to the device that made it, so that device must outlive this object.
    if (device && kitStream) {
        device->DestroyStream(kitStream);
    }
}

void AudioStream::Serialize(Serializer&, const char*) {}

void AudioStream::Create(const char* fileName, kit::audio::Device* output) {
    DebugTrace("AudioStream::Create\n");
    resolvedName = FileSystem::Instance()->ResolvePath(WithoutDevice(fileName ? fileName : ""));
    DebugTrace("AudioStream::Create filename=%s\n", resolvedName.c_str());
    device = output;
    if (!device) {
        return;
    }
    std::string error;
    kitStream = device->CreateStream(kit::os::DiskPath(resolvedName), &error);
    if (!kitStream) {
        DebugWarning("AudioStream::Create %s: %s\n", resolvedName.c_str(), error.c_str());
        return;
    }
    // A pitch set before Create had no stream to act on, so it is applied now.
    SetPitch(pitch);
    DebugTrace("AudioStream::Create ok\n");
}

void AudioStream::Play() {
    DebugTrace("AudioStream::Play\n");
    if (kitStream) {
        kitStream->Play();
    }
    dirty = true;
}

void AudioStream::Stop() {
    if (kitStream) {
        kitStream->Stop();
    }
}

bool AudioStream::IsPlaying() const {
    return kitStream && kitStream->GetState() == kit::audio::StreamState::kPlaying;
}

void AudioStream::SetVolume(float newVolume) {
    volume = newVolume;
    dirty = true;
}

void AudioStream::SetPitch(float newPitch) {
    pitch = newPitch;
    if (kitStream) {
        kitStream->SetFrequencyScale(pitch * RwAudio::Instance()->pitchScale);
    }
}

void AudioStream::Update(float) {
    // A change made while stopped keeps dirty raised until playback. A group volume of 0.5 and an
    // own volume of 0.8 then give a gain of 0.4.
    if (!IsPlaying() || !dirty) {
        return;
    }
    dirty = false;
    kitStream->SetGain(RwAudio::Instance()->GetSoundGroupVolume(soundGroup) * volume);
}
