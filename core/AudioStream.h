#pragma once
// A streamed sound (the music): decoded from a disk file while it plays, looping until
// stopped. Its gain is the volume of its sound group times its own, applied in Update
// once it was changed.
#include "core/Object.h"

#include <string>

namespace kit::audio {
class Device;
class Stream;
} // namespace kit::audio

class AudioStream : public Object {
public:
    AudioStream() = default;
    ~AudioStream() override;
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "AudioStream"; }

    void Create(const char* fileName, kit::audio::Device* output);
    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float newVolume);
    void SetPitch(float newPitch);
    void Update(float dt);

    const std::string& GetResolvedName() const { return resolvedName; }
    kit::audio::Stream* GetKitStream() const { return kitStream; }
    float GetVolume() const { return volume; }
    float GetPitch() const { return pitch; }
    int soundGroup = 0; // Music
    bool dirty = false;

private:
    kit::audio::Device* device = nullptr;
    kit::audio::Stream* kitStream = nullptr;
    std::string resolvedName;
    float volume = 1.0f;
    float pitch = 1.0f;
};
