// GameBrisan's exit and restart. Exit unloads everything Init loaded, each piece before
// what it rests on: the race and its menus first, then the racers, the casts, the
// scenery, the world and the track, the state's own objects, and last the services of
// the level. Restart replays the level without unloading it: the aborted race is
// cleared, then the racers are placed on the grid again under the loading bar.
//
// Index
//   [SECTION] Exit
//   [SECTION] Exit's steps
//   [SECTION] Restart
//   [SECTION] Restart's steps
#include "ingame/GameBrisan.h"

#include "core/AudioStream.h"
#include "core/BannerAdManager.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/InputMapperGameBrisan.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/TimeInfo.h"
#include "editor/CObjectSettingsDialog.h"
#include "elements/GameElement.h"
#include "elements/ProjectileElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/RoadFireExplosion.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/TutorialMessage.h"
#include "frontend/BrisanMenu.h"
#include "frontend/LoadingScreen.h"
#include "frontend/menu/MenuClump.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "ingame/LevelBikeTrack.h"
#include "ingame/PuppetFire.h"
#include "ingame/detail/GameBrisanShared.h"
#include "kit/os/os.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/Track.h"
#include "render/CameraManager.h"
#include "render/Font.h"
#include "render/FullscreenEffects.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Hud.h"
#include "render/Immediate3DCache.h"
#include "render/RenderContext.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "render/WorldTransparencyPipeline.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/Weapon.h"
#include "riders/ai/AiObstacleManager.h"

#include <algorithm>

using namespace game_brisan;

namespace {

// The replay's frame of audio and physics, and how long it waits for the song to stop.
constexpr float kReplayFrameTime = 1.0f / 60.0f;
constexpr int kMusicStopWaits = 50;
constexpr int kMusicStopWaitMs = 20;
// The physics steps that let the old race come to rest.
constexpr int kSettleSteps = 5;
// How long the replay's loading bar expects to take.
constexpr float kReplayLoadingSeconds = 5.0f;

} // namespace

// [SECTION] Exit

void GameBrisan::Exit() {
    if (!loaded) {
        return;
    }
    loaded = false;
    RemoveLevelWatches();
    StopRace();
    RemoveRacers();
    ClearCastsAndLevelFolders();
    DeleteEffectsCamera();
    DeleteParticleSystems();
    StopMusic();
    DeleteSplitScreen();
    DeactivateCameraControls();
    DeleteLights();
    DeleteElementsAndWorld();
    DestroyTrack();
    PhysicsEngine::Instance()->Shutdown();
    DeleteOwnedObjects();
    ReleaseInputAndBrowser();
    ShutDownLevelServices();
    FreeLevelLists();
    ReleaseSoundAndGraphics();
    ReleaseMenusAndEditor();
}

// [SECTION] Exit's steps

// The race stops, the menus close and the HUD lets go of the level.
void GameBrisan::StopRace() {
    GameParameters* parameters = GameParameters::Instance();
    running = false;
    MessageServer::Instance()->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
    if (paused || parameters->raceMenuOpen) {
        parameters->raceMenuOpen = false;
        Unpause();
    }
    BrisanMenu::Instance()->Shutdown();
    Hud::Instance()->Release();
    FileSystem::Instance()->RemoveDataFile("<PP>\\Menu\\ingame_menu.dat");
    RwAudio::Instance()->pitchScale = 1.0f;
    savedPitch = 1.0f;
    ClearStateStack();
}

// The riders and bikes, and what they shared: ragdolls, fire, collision shapes, traffic.
void GameBrisan::RemoveRacers() {
    GameMissions::Instance()->RemoveRacers();
    Character::DestroyRagdollPool(); // after the riders, whose models the ragdolls lay on
    PuppetFire::Remove();
    GameMissions::Instance()->SetRacerFactory(nullptr);
    Bike::ReleaseCollisionShapes();
    TrafficManager::Instance()->Exit();
}

void GameBrisan::ClearCastsAndLevelFolders() {
    CastManager* casts = CastManager::Instance();
    for (int i = 0; i < casts->GetCount(); ++i) {
        if (Cast* cast = casts->GetCastByIndex(i)) {
            cast->Clear();
        }
    }
    casts->Clear();
    FileSystem::Instance()->RemovePath("<LP>");
    FileSystem::Instance()->RemovePath("<CLP>");
}

void GameBrisan::StopMusic() {
    if (music) {
        music->Stop();
        RwAudio::Instance()->DestroyStream(music);
        music = nullptr;
    }
}

// The road fires, the level's elements and the managers of their kinds, the weapons'
// models, then the world they were drawn in.
void GameBrisan::DeleteElementsAndWorld() {
    RoadFireExplosion::DestroyAll();
    for (GameElement* element : elements) {
        delete element;
    }
    elements.clear();
    RigidBodyElement::Shutdown();
    ProjectileElement::Shutdown();
    Weapon::UnloadModels();
    RwGraphics::Instance()->SetWorld(nullptr);
    if (worldTransparency) {
        worldTransparency->Destroy();
        delete worldTransparency;
        worldTransparency = nullptr;
    }
    delete world;
    world = nullptr;
    WorldPVS::Reset(); // the track path and the world's materials go with the level
}

// The fonts and the render objects the state owns (track path, fog, sky, rain).
void GameBrisan::DeleteOwnedObjects() {
    for (Font* font : fonts) {
        delete font;
    }
    fonts.clear();
    for (RenderObject* object : ownedObjects) {
        delete object;
    }
    ownedObjects.clear();
    trackPath = nullptr;
    fog = fogMultiplayer = nullptr;
    skydome = nullptr;
    rain = rain2 = nullptr;
}

// The input mapper, the objects browser, the camera controls and the state as a listener.
void GameBrisan::ReleaseInputAndBrowser() {
    if (inputMapper) {
        InputController::Instance()->UnregisterInputMapper(inputMapper);
        delete inputMapper;
        inputMapper = nullptr;
    }
    editorProxies.Clear();
    if (objectsBrowser) {
        objectsBrowser->Destroy();
        delete objectsBrowser;
        objectsBrowser = nullptr;
    }
    CameraManager::Instance()->DeleteCameraControls();
    MessageServer::Instance()->UnregisterListener(this);
    listenerId = 0;
}

void GameBrisan::ShutDownLevelServices() {
    TextureManager::Instance()->Clear();
    AiObstacleManager::Instance()->Exit();
    Immediate3DCache::Instance()->Exit();
    TextManager::Instance()->Clear();
    TextDisplay::Instance()->Exit();
    CharacterAnims::Instance()->Unload();
    MessageServer::Instance()->Shutdown();
}

// The lists give their memory back, not only their entries.
void GameBrisan::FreeLevelLists() {
    std::vector<GameElement*>().swap(elements);
    std::vector<Font*>().swap(fonts);
    std::vector<GameElement*>().swap(deleteQueue);
    std::vector<RenderObject*>().swap(ownedObjects);
}

void GameBrisan::ReleaseSoundAndGraphics() {
    RwAudio::Instance()->Clear();
    GetRenderContext() = RenderContext();
    RwGraphics::Instance()->DestroyCamera();
    FullscreenEffectsParams::Instance()->ReleaseEffects();
    if (fullscreenEffects) {
        fullscreenEffects->Release();
        delete fullscreenEffects;
        fullscreenEffects = nullptr;
    }
}

void GameBrisan::ReleaseMenusAndEditor() {
    TutorialMessage::ClearShownMessages();
    MenuClump::StaticShutdown();
    BannerAdManager::Instance()->ExitLevel();
    motionBlur.reset();
    DebugTrace("RwFreeListPurgeAllFreeLists: %d\n", 0);
}

void GameBrisan::DestroyTrack() {
    Track* track = Track::Instance();
    track->DestroyCollision();
    track->Destroy();
    track->SetTrackPath(nullptr);
    if (BikeTrack::Get() == bikeTrack.get()) {
        BikeTrack::Install(nullptr);
    }
    bikeTrack.reset();
}

// [SECTION] Restart

void GameBrisan::Restart() {
    ResetClocksAndSound();
    StopMusicForReplay();
    ClearAbortedRace();
    ResetRaceResults();
    SettlePhysics();
    BeginReplayLoading();
    RecreateTraffic();
    SetUpParticipants();
    ReloadBikeSettings();
    PlaceRacersOnGrid();
    RestartSoundAndMusic();
    RestartRaceState();
    LoadingScreen::Instance()->End();
    // The browser lists the new racers; a selection the old ones held is gone.
    FillBrowser();
}

// [SECTION] Restart's steps

void GameBrisan::ResetClocksAndSound() {
    RwAudio* audio = RwAudio::Instance();
    levelTime = 0.0f;
    fadeInTime = 0.0f;
    raceEndTime = 0.0f;
    audio->pitchScale = 1.0f;
    savedPitch = 1.0f;
    SetAllSoundGroups(0.0f);
    audio->RestartVoices();
}

// The song stops, and the audio runs until it is silent (a second at most).
void GameBrisan::StopMusicForReplay() {
    if (!music) {
        return;
    }
    RwAudio* audio = RwAudio::Instance();
    music->Stop();
    for (int wait = 0; wait < kMusicStopWaits && music->IsPlaying(); ++wait) {
        kit::os::SleepMs(kMusicStopWaitMs);
        audio->Update(kReplayFrameTime);
        audio->PostUpdate();
    }
}

// The state stack, the HUD, the particles, the racers, the fly-by, the fires and the
// projectiles of the race that was left.
void GameBrisan::ClearAbortedRace() {
    TimeInfo::Instance()->Reset();
    ClearStateStack();
    Hud::Instance()->Reset();
    EmptyRaceParticles();
    ForgetRacersInBrowser();
    GameMissions::Instance()->RemoveRacers();
    TextureManager::Instance()->DestroyTemporaryDictionaries();
    flyByPosition = 0.0f;
    startScreen = false;
    flyByYaw = flyByBank = -9999.0f;
    std::fill(std::begin(flyByCentre), std::end(flyByCentre), 0.0f);
    RoadFireExplosion::DestroyAll();
    MessageServer::Instance()->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
}

// The tutorials, the save data and the result as they were before the race.
void GameBrisan::ResetRaceResults() {
    GameParameters* parameters = GameParameters::Instance();
    TutorialMessage::ResetShownMessages();
    parameters->RestoreSaveData();
    parameters->raceOver = false;
    parameters->raceWon = false;
    parameters->medal = 0;
    ScreenFlash::Instance()->Reset();
}

// A few steps of the physics world without racers, so that nothing of the old race
// is still moving.
void GameBrisan::SettlePhysics() {
    for (int step = 0; step < kSettleSteps; ++step) {
        PhysicsEngine::Instance()->Update(kReplayFrameTime);
    }
}

// The loading bar of the replay, and no lap timed yet.
void GameBrisan::BeginReplayLoading() {
    LoadingScreen::Instance()->Begin(kReplayLoadingSeconds, false);
    GameParameters::Instance()->ResetLapTimes();
    Progress(1);
}

// The tutorials start over and the traffic is made anew from its archive.
void GameBrisan::RecreateTraffic() {
    FileSystem* files = FileSystem::Instance();
    MessageServer::Instance()->SendMessage(0, messages::kResetAllTutorials.Id(), nullptr);
    files->AddDataFile("<PP>\\traffic\\traffic.dat", true);
    Progress(2);
    MessageServer::Instance()->SendMessageTo(TrafficManager::Instance(), messages::kRecreateTraffic.Id(),
                                             this);
    Progress(3);
    files->RemoveDataFile("<PP>\\traffic\\traffic.dat");
    Progress(4);
}

// The mission's riders and bikes, made anew.
void GameBrisan::SetUpParticipants() {
    GameMissions::Instance()->SetupParticipants();
    Progress(5);
}

// The new racers' bikes read their settings files again.
void GameBrisan::ReloadBikeSettings() {
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile("<PP>\\settings\\settings.dat", true);
    LoadSettings(GetCast("bikes"), "<CP>\\settings\\global\\", "bikes.txt", false);
    ReadBikeFiles(6);
    files->RemoveDataFile("<PP>\\settings\\settings.dat");
    Progress(14);
}

void GameBrisan::PlaceRacersOnGrid() {
    SendInitBike();
    Progress(15);
    Progress(16);
    ResetDriverCameras();
    Progress(17);
}

void GameBrisan::RestartSoundAndMusic() {
    SetSoundVolumes();
    RwAudio::Instance()->RestartVoices();
    Progress(18);
    if (music) {
        music->Play();
    }
}

void GameBrisan::RestartRaceState() {
    ChooseRaceState();
    Progress(19);
    StartStateStack("GridState");
    Progress(20);
}
