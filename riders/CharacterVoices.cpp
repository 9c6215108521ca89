// The rider's voice and loops. A voice line is the rider type's recording of a named
// line ("Kur_laugh"), played at once or after a delay through one small queue that
// all riders share; a rider plays only its own queued lines, in its own Update, so a
// rider that is not updated keeps its lines waiting. The loops (nitro, scraping,
// woosy, aim lock-on, burning) are persistent voices owned by the rider: each exists
// at most once, follows the rider and is destroyed when it stops.
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/RwAudio.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"

#include <cstdio>
#include <string>

namespace {

constexpr float kWoosyPitch = 0.5f;
constexpr float kNormalPitch = 1.0f;
constexpr float kLoopVolume = 1.0f;

const char* const kNitroStart = "nitro boost start";
const char* const kNitroLoop = "nitro boost loop";
const char* const kScrapeLoop = "scraping bike loop";
const char* const kPlayerWoosyLoop = "player woosy loop";
const char* const kFightWoosyLoop = "fight woosy loop";

// One line waiting to be spoken; a time of 0 or below is a free slot.
struct DelayedVoice {
    float time = 0.0f;
    int owner = 0;
    char name[Character::kVoiceNameSize] = {};
};

DelayedVoice delayedVoices[Character::kDelayedVoiceSlots];

bool IsOnePlayerGame() { return GameParameters::Instance()->player_count != 2; }

// Slot 0 first, then the first free one of the others; -1 when all are taken.
int FreeVoiceSlot() {
    for (int slot = 0; slot < Character::kDelayedVoiceSlots; ++slot) {
        if (delayedVoices[slot].time <= 0.0f) {
            return slot;
        }
    }
    return -1;
}

// A persistent voice of the event at the point, playing.
AudioVoiceHandle StartLoop(const char* event, const Vector3& at) {
    AudioVoiceHandle voice = RwAudio::Instance()->CreateVoiceByName(event, false);
    if (voice) {
        voice->SetPosition(at);
        voice->SetVolume(kLoopVolume);
        voice->Play();
    }
    return voice;
}

void SetWorldPitch(float pitch) {
    RwAudio* audio = RwAudio::Instance();
    audio->pitchScale = pitch;
    audio->RefreshPitches();
}

} // namespace

// [SECTION] voice lines

void Character::ClearDelayedVoices() {
    for (DelayedVoice& slot : delayedVoices) {
        slot = DelayedVoice();
    }
}

int Character::GetPendingVoiceCount() {
    int pending = 0;
    for (const DelayedVoice& slot : delayedVoices) {
        pending += slot.time > 0.0f ? 1 : 0;
    }
    return pending;
}

void Character::PlayVoice(const char* line, float delay) {
    if (!line) {
        return;
    }
    if (riderType < 0 || riderType >= kRiderTypes) {
        static bool warned = false;
        if (!warned) {
            DebugWarning("Character::PlayVoice - rider type %d has no voice\n", riderType);
            warned = true;
        }
        return;
    }
    if (!IsHuman() && RwAudio::Instance()->ToListenerSpace(position).Length() > maxWalkieTalkieDistance) {
        return;
    }
    const std::string event = std::string(VoiceCode(riderType)) + "_" + line;
    if (delay <= 0.0f) {
        PlaySound(event.c_str(), nullptr, 1.0f);
        return;
    }
    const int slot = FreeVoiceSlot();
    if (slot < 0) {
        return;
    }
    DelayedVoice& voice = delayedVoices[slot];
    voice.time = delay;
    voice.owner = id;
    std::snprintf(voice.name, sizeof voice.name, "%s", event.c_str());
}

void Character::UpdateDelayedVoices(float dt) {
    for (DelayedVoice& voice : delayedVoices) {
        if (voice.time <= 0.0f || voice.owner != id) {
            continue;
        }
        voice.time -= dt;
        if (voice.time <= 0.0f) {
            voice.time = 0.0f;
            PlaySound(voice.name, nullptr, 1.0f);
        }
    }
}

// [SECTION] the rider's voices

void Character::StopVoice(AudioVoiceHandle& voice) {
    if (voice) {
        voice->Stop();
        RwAudio::Instance()->DestroyVoice(voice);
    }
    voice = nullptr;
}

void Character::StopAllVoices() {
    if (voices[kVoiceWoosy]) {
        StopWoosyLoop(); // gives the world its pitch back
    }
    for (AudioVoiceHandle& voice : voices) {
        StopVoice(voice);
    }
}

void Character::UpdateSoundPositions() {
    if (inactive || !bike) {
        return;
    }
    for (int which = 0; which < kFollowingVoices; ++which) {
        if (voices[which]) {
            voices[which]->SetPosition(position);
        }
    }
    UpdateProjectileWarnings();
}

// [SECTION] the loops

void Character::StartNitro() {
    if (!IsHuman()) {
        return;
    }
    if (puppet && !(bike && bike->handling.noNitro)) {
        puppet->PlayAction(ANM_USE_NITRO);
    }
    PlaySound(kNitroStart, &position, 1.0f);
    if (!voices[kVoiceNitro]) {
        voices[kVoiceNitro] = StartLoop(kNitroLoop, position);
    }
}

void Character::StopNitro() {
    StopVoice(voices[kVoiceNitro]);
    if (puppet &&
        (puppet->GetCurrentAnimation() == ANM_USE_NITRO || puppet->GetCurrentAnimation() == ANM_RIDE_FAST)) {
        puppet->StopAction(false);
    }
}

void Character::StartScrapeSound(float dt) {
    EmitParticlesAlongBike(kScrapeParticles, dt);
    if (!voices[kVoiceScrape]) {
        voices[kVoiceScrape] = StartLoop(kScrapeLoop, position);
    }
}

void Character::StopScrapeSound() { StopVoice(voices[kVoiceScrape]); }

void Character::StartLoopVoice(RiderVoice which, const char* event) {
    if (!voices[which]) {
        voices[which] = StartLoop(event, position);
    }
}

void Character::StartWoosyLoop() {
    if (voices[kVoiceWoosy]) {
        return;
    }
    if (!IsHuman()) {
        voices[kVoiceWoosy] = StartLoop(kFightWoosyLoop, position);
        return;
    }
    voices[kVoiceWoosy] = StartLoop(kPlayerWoosyLoop, position);
    if (IsOnePlayerGame()) {
        SetWorldPitch(kWoosyPitch);
    }
}

void Character::StopWoosyLoop() {
    StopVoice(voices[kVoiceWoosy]);
    if (IsHuman() && IsOnePlayerGame()) {
        SetWorldPitch(kNormalPitch);
    }
}
