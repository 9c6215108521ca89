#pragma once
// What the sources of GameBrisan share (ingame/GameBrisan*.cpp, nothing else): the
// casts and the loading bar that the load, the replay and the editor reach, and the
// boost time that the frame counts and the drawing reads.
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/RwAudio.h"
#include "frontend/LoadingScreen.h"

namespace game_brisan {

// The length of the race-end fade, in seconds.
constexpr float kRaceEndFadeTime = 4.0f;

// Seconds each player has held the boost button; kept from one level to the next.
extern float boostHeldTime[2];

inline Cast* GetCast(const char* name) { return CastManager::Instance()->GetCast(name); }

// The object joins the cast under the name; nothing happens without either.
inline void AddToCast(const char* cast, Object* object, const char* name) {
    if (Cast* target = GetCast(cast); target && object) {
        target->Add(object, name);
    }
}

// The loading bar shows that many segments.
inline void Progress(int segments) { LoadingScreen::Instance()->ShowProgress(segments, true); }

inline void SetAllSoundGroups(float volume) {
    for (int group = 0; group < RwAudio::kSoundGroups; ++group) {
        RwAudio::Instance()->SetSoundGroupVolume(group, volume);
    }
}

} // namespace game_brisan
