#pragma once
// A placed sound source (a crowd, birds, a hum): it plays one named sound event at its
// place, once when its settings are read ("event type" 0) or again and again with a
// pause between the plays drawn from "min delay" .. "max delay" (1, counted only while
// the voice is silent; drawn from the sound's own generator, AudioVoiceRandom, so a
// level's sounds never move the race's or the scenery's random sequence). Its voice fades in over the first second after a read. A
// parented source sounds where its parent carries it; with "doDoppler" its voice also
// carries the velocity of that place from frame to frame.
//
// An event the sound does not know gives no voice: the element then does nothing. The
// voice is made at each settings read and destroyed before the next read and at the
// element's end. There is no display-range test.
#include "core/AudioVoice.h"
#include "elements/GameElement.h"

#include <string>

class SfxElement : public GameElement {
public:
    // "event type".
    enum EventType { kOnce = 0, kRandom = 1 };

    SfxElement() = default;
    ~SfxElement() override;
    SfxElement(const SfxElement&) = delete;
    SfxElement& operator=(const SfxElement&) = delete;

    const char* GetClassName() const override { return "SfxElement"; }
    // Section "SfxElement": the GameElement part, "position", "eventName", "event type",
    // "min delay", "max delay", "doDoppler".
    void Serialize(Serializer& serializer, const char* name) override;
    void SetPosition(const Vector3& newPosition) override;
    void Render() override {}
    void Update(float dt) override;
    // The next replay waits for nothing; the status bits are not copied.
    void ResetStatus() override { delayTimer = 0.0f; }

    AudioVoiceHandle GetVoice() const { return voice; }
    // Where the voice sounds: the parented place, else the element's own.
    Vector3 GetSoundPosition();

    std::string eventName;
    int eventType = kOnce;
    float delayTimer = 0.0f;
    float minDelay = 0.0f;
    float maxDelay = 0.0f;
    float fadeVolume = 0.0f;
    bool doDoppler = false;

private:
    // Step 1 of Update: a silent random voice counts down and plays again.
    void ReplayWhenDue(float dt);
    void FadeIn(float dt);
    // The velocity of the voice's world place since the last frame.
    void SendVelocity(const Vector3& at, float dt);
    float NextDelay() const;
    void DestroyVoice();
    void MakeVoice();

    AudioVoiceHandle voice;
    Vector3 lastPosition;
    bool hasLastPosition = false;
};
