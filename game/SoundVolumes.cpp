/*
 * Multiplies each sound group's default percentage by the player's matching percentage and hands
 * the products to the audio system as volumes from 0 to 1.
 */
#include "game/SoundVolumes.h"

#include "core/RwAudio.h"
#include "game/GameParameters.h"

namespace {
// Two percentages make a volume of 0 to 1.
constexpr float kPercentOfPercent = 0.01f * 0.01f;
} // namespace

void ApplySoundVolumes() {
    const GameParameters* p = GameParameters::Instance();
    const float music = float(p->audio_music_volume), effects = float(p->audio_sfx_volume),
                bikes = float(p->audio_bikes_volume);
    // The position in this list is the group number, so the order must match RwAudio's groups. A
    // default of 80 with a player volume of 50 gives 4000, scaled below to 0.4.
    const float volumes[RwAudio::kSoundGroups] = {
        p->musicVolumeDefault * music,      p->sfxVolumeDefault * effects,
        p->voiceVolumeDefault * effects,    p->sfxVolumeDefault * effects,
        p->bikesVolumeDefault * bikes,      p->aiBikesVolumeDefault * bikes,
        p->levelSfxVolumeDefault * effects, p->synthSfxVolumeDefault * effects};
    RwAudio* audio = RwAudio::Instance();
    for (int group = 0; group < RwAudio::kSoundGroups; ++group) {
        audio->SetSoundGroupVolume(group, volumes[group] * kPercentOfPercent);
    }
    audio->RefreshVolumes();
}
