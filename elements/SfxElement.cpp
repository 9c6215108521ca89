/*
 * Keeps one voice for a placed sound event, remade whenever the settings are read. Update first
 * replays a silent random voice, then raises its volume and last moves it to where the source now
 * is. Without a voice Update does nothing.
 */
#include "elements/SfxElement.h"

#include "core/RwAudio.h"
#include "core/Serializer.h"

namespace {
constexpr const char* kEventTypeChoices = "[once][random]";
constexpr float kFullVolume = 1.0f;
} // namespace

SfxElement::~SfxElement() { DestroyVoice(); }

void SfxElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection(GetClassName(), name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("position", position);
    serializer.SerializeString("eventName", eventName);
    serializer.Hint("combobox", kEventTypeChoices);
    serializer.SerializeInt("event type", eventType);
    serializer.SerializeFloat("min delay", minDelay);
    serializer.SerializeFloat("max delay", maxDelay);
    serializer.SerializeBool("doDoppler", doDoppler);
    // Waits until all the fields are read, since the voice is made from the event name and the
    // position.
    if (serializer.IsReading())
        MakeVoice();
    serializer.EndSection();
}

void SfxElement::MakeVoice() {
    DestroyVoice();
    voice = RwAudio::Instance()->PlayEventByName(eventName.c_str(), 0);
    if (!voice)
        return;
    voice->SetPosition(position);
    voice->Play();
    voice->SetVolume(0.0f);
    fadeVolume = 0.0f;
    // The new voice must not get a velocity measured from a place recorded for the old one.
    hasLastPosition = false;
}

void SfxElement::DestroyVoice() {
    if (voice)
        RwAudio::Instance()->DestroyVoice(voice);
    voice = nullptr;
}

Vector3 SfxElement::GetSoundPosition() { return isParented ? ParentedPosition() : position; }

void SfxElement::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    if (voice)
        voice->SetPosition(GetSoundPosition());
}

void SfxElement::Update(float dt) {
    if (!voice)
        return;
    ReplayWhenDue(dt);
    FadeIn(dt);
    const Vector3 at = GetSoundPosition();
    voice->SetPosition(at);
    if (doDoppler)
        SendVelocity(at, dt);
}

void SfxElement::ReplayWhenDue(float dt) {
    if (eventType != kRandom || voice->IsPlaying())
        return;
    // The timer starts at 0, so the first replay follows the first silence without a pause; later
    // ones wait for the drawn delay.
    delayTimer -= dt;
    if (delayTimer > 0.0f)
        return;
    voice->Recreate();
    voice->Play();
    delayTimer = NextDelay();
}

float SfxElement::NextDelay() const {
    // A replay waits for the sound device's clock, so the pause is drawn from the sound's
    // own generator: from the race's or the scenery's, the number of draws would depend on
    // how fast the machine runs.
    const float share = 0.5f * (AudioVoiceRandom() + 1.0f); // 0 .. 1
    // Delays of 2 and 6 with a draw of -0.5 give a share of 0.25 and a pause of 3.
    return minDelay >= maxDelay ? minDelay : minDelay + share * (maxDelay - minDelay);
}

void SfxElement::FadeIn(float dt) {
    if (fadeVolume >= kFullVolume)
        return;
    // Seconds are added straight to the volume, so full volume takes one second. A replay does not
    // reset it.
    fadeVolume += dt;
    voice->SetVolume(fadeVolume);
}

void SfxElement::SendVelocity(const Vector3& at, float dt) {
    // Moving 0.5 in 0.02 seconds gives a speed of 25; a frame of no length is left out to avoid
    // dividing by zero.
    if (dt > 0.0f && hasLastPosition)
        voice->SetVelocity((at - lastPosition) * (1.0f / dt));
    lastPosition = at;
    hasLastPosition = true;
}
