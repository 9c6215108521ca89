// GameBrisan: the state's front door. Construction and registration, the game mode of a
// start from the configuration file, pausing and the sound groups' volumes; GameBrisan.h
// lists the sources of the level's phases.
//
// Index
//   [SECTION] Construction and registration
//   [SECTION] Pause and sound
#include "ingame/GameBrisan.h"

#include "core/Debug.h"
#include "core/Factory.h"
#include "core/ForceFeedback.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/SoundVolumes.h"
#include "ingame/LevelBikeTrack.h"
#include "ingame/RaceStates.h"
#include "render/EffectsCamera.h"
#include "riders/BikerManager.h"

#include <new>

namespace {

constexpr int kSoundGroups = RwAudio::kSoundGroups;
enum SoundGroup { kMusic, kSfx, kVoice, kMenu, kBikes, kAiBikes, kLevelSfx, kSynthSfx };

} // namespace

// [SECTION] Construction and registration

GameBrisan::GameBrisan() { GameParameters::Instance()->cameFromLevel = true; }

GameBrisan::~GameBrisan() {
    if (loaded) {
        Exit();
    }
}

GameState* GameBrisan::CreateInstance() { return new (std::nothrow) GameBrisan(); }

void RegisterIngameClasses() {
    GameStateRegistry().Register("GameBrisan", &GameBrisan::CreateInstance);
    RegisterRaceStates();
}

int GameBrisan::ConfigGameMode(int level, int playerCount) {
    GameMissions* missions = GameMissions::Instance();
    if (playerCount == 2) {
        // The multiplayer table holds tracks 1 to 8; the three blocks of eight levels
        // share them.
        int track = level;
        if (track < 1 || track > 8) {
            track = ((level - 1) % 8 + 8) % 8 + 1;
            DebugWarning("GameBrisan::Init - level %d has no multiplayer track, track %d used\n", level,
                         track);
        }
        return missions->mpTrackType[track] + kTwoPlayerModeOffset;
    }
    if (level < 0 || level >= GameMissions::kMissions) {
        DebugWarning("GameBrisan::Init - level %d has no mission\n", level);
        return kGameModeNone;
    }
    return missions->missionType[level];
}

void GameBrisan::AddRenderObject(RenderObject* object) {
    if (object) {
        ownedObjects.push_back(object);
    }
}

// [SECTION] Pause and sound

void GameBrisan::Pause(bool keepSounds, int kind) {
    if (paused) {
        return;
    }
    RwAudio* audio = RwAudio::Instance();
    pauseKind = kind;
    savedPitch = audio->pitchScale;
    audio->pitchScale = 1.0f;
    audio->RefreshPitches();
    for (int group = 0; group < kSoundGroups; ++group) {
        savedGroupVolumes[group] = audio->GetSoundGroupVolume(group);
    }
    if (!keepSounds) {
        for (int group : {kSfx, kVoice, kBikes, kAiBikes, kLevelSfx, kSynthSfx}) {
            audio->SetSoundGroupVolume(group, 0.0f);
        }
        audio->RestartVoices();
    }
    audio->PlayEventByName(kind == kPauseTutorial ? "tutorial message" : "ingame menu");
    paused = true;
    // A last update at no time: the riders stand still where they are.
    BikerManager::Instance()->Update(0.0f);
    pausedByPlayer = kind == kPauseMenu;
    ForceFeedback::Instance()->SetEnabled(false);
}

void GameBrisan::Unpause() {
    if (!paused) {
        return;
    }
    RwAudio* audio = RwAudio::Instance();
    audio->pitchScale = savedPitch;
    audio->RefreshPitches();
    SetSoundVolumes();
    audio->RestartVoices();
    paused = false;
    startScreen = false;
    ForceFeedback::Instance()->SetEnabled(true);
}

void GameBrisan::SetSoundVolumes() { ApplySoundVolumes(); }
