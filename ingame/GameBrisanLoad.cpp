// GameBrisan's set-up: Init loads one level in a fixed order of steps (world, track,
// physics, casts and their settings files, particle systems, lights, riders and bikes)
// under a loading bar. Each step is a member below, in the order Init calls it; the
// pieces they build are in GameBrisanLevel.cpp and GameBrisanScenery.cpp.
//
// Index
//   [SECTION] Init
//   [SECTION] Init's steps
#include "ingame/GameBrisan.h"

#include "core/BannerAdManager.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/Factory.h"
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/InputMapperGameBrisan.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/StartupConfig.h"
#include "core/StringUtil.h"
#include "core/TimeInfo.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/RemoteEditor.h"
#include "elements/ProjectileElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/RoadFireExplosion.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/TutorialMessage.h"
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "frontend/LoadingScreen.h"
#include "frontend/menu/MenuClump.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/TrackSettings.h"
#include "ingame/detail/GameBrisanShared.h"
#include "kit/os/os.h"
#include "physics/PhysicsEngine.h"
#include "render/EffectsCamera.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Hud.h"
#include "render/Immediate3DCache.h"
#include "render/RenderContext.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/TextureManager.h"
#include "render/WorldUtil.h"
#include "riders/Weapon.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiObstacleManager.h"

#include <new>

using namespace game_brisan;

namespace {

GameBrisan::LoadCounter loadCounter = nullptr;

uint64_t LoadTimerNow() { return loadCounter ? loadCounter() : kit::os::PerformanceCounter(); }

float LoadSeconds(uint64_t start) {
    const uint64_t now = LoadTimerNow();
    return static_cast<float>(static_cast<double>(now - start) /
                              static_cast<double>(kit::os::PerformanceFrequency()));
}

} // namespace

void GameBrisan::SetLoadCounter(LoadCounter counter) { loadCounter = counter; }

// [SECTION] Init

void GameBrisan::Init() {
    loaded = true;
    StartLoading();
    LoadGlobalSettings();
    PrepareLevel();
    LoadTextsAndLoadingScreen();
    const std::string levelArchive = StringUtil::Format("<LP>\\level%02d.dat", levelNumber);
    const bool fastLoading = GetStartupBool(StartupKeys::kFastLoading);
    OpenLevelArchive(levelArchive.c_str(), fastLoading);
    SetUpCastsAndEditor();
    LoadSounds();
    BuildWorldAndTrack();
    DressLevel(fastLoading);
    PlaceRacersAndCameras();
    CreateHudAndManagers();
    LoadLevelSettingsFiles(levelArchive.c_str());
    PrepareRace();
    AddLevelWatches();
    OpenStartScreen();
}

// [SECTION] Init's steps

// Clocks, graphics, audio, the loading screen and the message server.
void GameBrisan::StartLoading() {
    TimeInfo::Instance()->Reset();
    GameParameters::Instance()->BackupSaveData();
    loadTimerStart = LoadTimerNow();
    DebugTrace("Registered Game Elements\n");
    GameElementRegistry().Dump();
    RwGraphics::Instance()->Initialise();
    RwGraphics::Instance()->CreateCamera();
    RwAudio::Instance()->Startup();
    LoadingScreen::Instance()->Begin(15.0f, false);
    Progress(1);
    SetAllSoundGroups(0.0f);
    MessageServer::Instance()->Init();
}

// The global settings and the missions.
void GameBrisan::LoadGlobalSettings() {
    FileSystem* files = FileSystem::Instance();
    CastManager::Instance()->CreateCast("global");
    CastManager::Instance()->CreateCast("tracks");
    AddToCast("global", GameSettings::Instance(), "Game Settings");
    AddToCast("global", GameSettings2::Instance(), "Game Settings 2");
    AddToCast("tracks", GameMissions::Instance(), "Game Missions");
    AddToCast("tracks", TrackSettings::Instance(), "track Settings");
    files->AddDataFile("<PP>\\settings\\settings.dat", true);
    LoadSettings(GetCast("global"), "<CP>\\settings\\global\\", "global.txt", false);
    LoadSettings(GetCast("tracks"), "<CP>\\settings\\global\\", "tracks.txt", false);
    files->RemoveDataFile("<PP>\\settings\\settings.dat");
}

// The level, the players, the key bindings and the level's folders.
void GameBrisan::PrepareLevel() {
    GameParameters* parameters = GameParameters::Instance();
    FileSystem* files = FileSystem::Instance();
    SetUpLevelAndPlayers();
    ApplyVideoOptions();
    InitKeyBindings();
    parameters->UpdateRaceType();
    parameters->ResetLapTimes();
    Progress(2);
    clearColour = kColorBlack;
    SetLevelPaths();
    FullscreenEffectsParams::Instance()->SetLevelTextures(files->FileExists("<LP>\\textures.dict") &&
                                                          files->FileExists("<LP>\\items.dict"));
}

// Texts, fonts, the immediate-mode cache and the level's loading screen.
void GameBrisan::LoadTextsAndLoadingScreen() {
    LoadFonts();
    Immediate3DCache::Instance()->Init();
    Progress(4);
    if (GameParameters::Instance()->player_count == 1) {
        ShowLevelLoadingScreen();
    }
}

// The level archive, its textures with fast loading, the path planner's nodes.
void GameBrisan::OpenLevelArchive(const char* levelArchive, bool fastLoading) {
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile(levelArchive, true);
    Progress(5);
    if (fastLoading) {
        DebugTrace("Texture Dictionary: Read %s\\textures.dict\n", files->ResolvePath("<LP>").c_str());
        SetAnisotropicFiltering(TextureManager::Instance()->ReadDictionary("<LP>\\textures.dict", false));
    }
    Progress(6);
    AStar::InitNodePool();
    WeaponSettings::Instance()->UpdateDerivedValues();
    ScreenFlash::Instance()->Reset();
}

// The level's casts, the remote editor, the input mapper, the objects browser and the
// settings objects.
void GameBrisan::SetUpCastsAndEditor() {
    CreateCasts();
    AddToCast("misc", RemoteEditor::Instance(), "Remote Editor");
    Register();
    inputMapper = new (std::nothrow) InputMapperGameBrisan();
    if (inputMapper) {
        InputController::Instance()->RegisterInputMapper(inputMapper);
    }
    objectsBrowser = new (std::nothrow) CObjectSettingsDialog();
    if (objectsBrowser) {
        objectsBrowser->Create();
        objectsBrowser->SetCommandTarget(this);
    }
    AddSettingsObjects();
}

// The track path, the effects, the world, physics and the track.
void GameBrisan::BuildWorldAndTrack() {
    LoadTrackPath();
    Progress(8);
    CreateEffects();
    LoadSettings(GetCast("display"), "<LP>\\settings\\display\\", "display.txt", false);
    Progress(9);
    LoadWorld();
    if (effectsCamera) {
        effectsCamera->JoinWorld(world); // the scene is drawn through it
    }
    Progress(10);
    RwGraphics::Instance()->SetWorld(world);
    PhysicsEngine::Instance()->Init();
    CreateTrack();
}

// The level's settings, weather, particle systems, lights, fog and sky.
void GameBrisan::DressLevel(bool fastLoading) {
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile("<PP>\\settings\\settings.dat", true);
    LoadSettings(GetCast("level"), "<CLP>\\settings\\level\\", "level.txt", false);
    LoadSettings(GetCast("levelai"), "<CLP>\\settings\\level\\", "levelai.txt", false);
    LoadSettings(GetCast("anims"), "<CP>\\settings\\global\\", "anims.txt", false);
    CreateWeather();
    CreateParticleSystems();
    if (fastLoading) {
        DebugTrace("Texture Dictionary: Read %s\\items.dict\n", files->ResolvePath("<LP>").c_str());
        if (!TextureManager::Instance()->ReadDictionary("<LP>\\items.dict", false)) {
            TextureManager::Instance()->CreateDictionary();
        }
    }
    Progress(11);
    LoadSettings(GetCast("particles"), "<PP>\\settings\\global\\", "particles.txt", false);
    CreateLights();
    CreateFogAndSky();
    CastManager::Instance()->Dump();
}

// The render context, the race's participants, the cameras, the split screen and the
// audio listeners.
void GameBrisan::PlaceRacersAndCameras() {
    GameParameters* parameters = GameParameters::Instance();
    if (PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera()) {
        RwGraphics::Instance()->SetCamera(primary, false);
    }
    RenderContext& context = GetRenderContext();
    context.playerCount = parameters->player_count;
    context.gameMode = parameters->game_mode;
    context.playerCameras[0] = RwGraphics::Instance()->GetPrimaryCamera();
    context.playerCameras[1] = nullptr;
    racers.humanPlayers = parameters->player_count;
    GameMissions::Instance()->SetRacerFactory(&racers);
    GameMissions::Instance()->SetupParticipants();
    Progress(12);
    CreateCameras();
    CreateSplitScreen();
    RwAudio::Instance()->SetListenerCount(parameters->player_count == 2 ? 2 : 1);
}

// The item, traffic, weapon and HUD archives stay open for the settings files after
// this; the HUD, the element managers and the weapons' models.
void GameBrisan::CreateHudAndManagers() {
    GameParameters* parameters = GameParameters::Instance();
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile("<PP>\\items\\items.dat", true);
    files->AddDataFile("<PP>\\traffic\\traffic.dat", true);
    files->AddDataFile("<PP>\\weapons\\weapons.dat", true);
    files->AddDataFile("<PP>\\hud\\hud.dat", true);
    Hud* hud = Hud::Instance();
    hud->Init(parameters->player_count);
    hud->gameMode = parameters->game_mode;
    hud->speedUnit = parameters->units;
    hud->raceType = parameters->raceType;
    hud->track = parameters->track;
    hud->recoveryBarFlashMultiplier = GameSettings::Instance()->recoveryBarFlashMultiplier;
    AddToCast("hud", hud, "Hud");
    RigidBodyElement::Init();
    ProjectileElement::Init();
    AiObstacleManager::Instance()->Init();
    TrafficManager::Instance()->Init();
    AddToCast("traffic", TrafficManager::Instance(), "Traffic Manager");
    Weapon::LoadModels();
    RoadFireExplosion::ClearAll();
    Progress(13);
}

// The rest of the settings files, the bikes' files among them; then every archive the
// load opened closes.
void GameBrisan::LoadLevelSettingsFiles(const char* levelArchive) {
    FileSystem* files = FileSystem::Instance();
    FillBrowser();
    const char* global = "<CP>\\settings\\global\\";
    LoadSettings(GetCast("misc"), global, "misc.txt", false);
    LoadSettings(GetCast("global"), global, "global.txt", false);
    LoadSettings(GetCast("hud"), global, "hud.txt", false);
    LoadSettings(GetCast("sfx"), global, "sfx.txt", false);
    LoadSettings(GetCast("aiglobal"), global, "aiglobal.txt", false);
    LoadSettings(GetCast("weapons"), global, "weapons.txt", false);
    LoadSettings(GetCast("bikes"), global, "bikes.txt", false);
    Progress(14);
    ReadBikeFiles(-1);
    Progress(15);
    LoadSettings(GetCast("forceFeedback"), "<PP>\\settings\\global\\", "forceFeedback.txt", false);
    LoadSettings(GetCast("display"), "<LP>\\settings\\display\\", "display.txt", false);
    LoadSettings(GetCast("levelsfx"), "<CLP>\\settings\\level\\", "levelsfx.txt", false);
    LoadSettings(GetCast("tutorials"), "<CLP>\\settings\\level\\", "tutorials.txt", false);
    LoadSettings(GetCast("traffic"), "<CLP>\\settings\\level\\", "traffic.txt", false);
    MessageServer::Instance()->SendMessageTo(TrafficManager::Instance(), messages::kRecreateTraffic.Id(),
                                             this);
    Progress(16);
    // The lens flares' sprites are in misc.dat: open while the objects read them.
    files->AddDataFile("<PP>\\misc\\misc.dat", true);
    LoadSettings(GetCast("objects"), "<CLP>\\settings\\objects\\", "objects.txt", false);
    LoadSettings(GetCast("levelparticles"), "<LP>\\settings\\objects\\", "levelparticles.txt", false);
    LoadSettings(GetCast("banner"), "<LP>\\settings\\objects\\", "banner.txt", false);
    Progress(17);
    LoadSettings(GetCast("platform"), "<PP>\\settings\\", "platform.txt", false);
    if (world) {
        WorldUtil::Instance()->ModifyVertexColors(world, prelighting.contrast, prelighting.brightness);
    }
    files->RemoveDataFile("<PP>\\misc\\misc.dat");
    files->RemoveDataFile("<PP>\\hud\\hud.dat");
    files->RemoveDataFile("<PP>\\settings\\settings.dat");
    files->RemoveDataFile("<PP>\\weapons\\weapons.dat");
    files->RemoveDataFile("<PP>\\traffic\\traffic.dat");
    files->RemoveDataFile("<PP>\\items\\items.dat");
    files->RemoveDataFile(levelArchive);
    Progress(18);
}

// Laps, ground particles, the grid, sound, music and the race state.
void GameBrisan::PrepareRace() {
    GameParameters* parameters = GameParameters::Instance();
    parameters->laps = TrackSettings::Instance()->GetTrack(parameters->activeTrack).raceNumLaps;
    if (parameters->game_mode == kGameModeTwoPlayerRace) {
        parameters->laps = 3;
    }
    HandGroundParticlesToTrack();
    SeedRandom(static_cast<uint32_t>(static_cast<int>(LoadSeconds(loadTimerStart)) * 1000));
    SeedSceneryRandom(kScenerySeed);
    SendInitBike();
    AiObstacleManager::Instance()->RequestCratePositions();
    Progress(19);
    SetSoundVolumes();
    RwAudio::Instance()->RestartVoices();
    StartMusic();
    ChooseRaceState();
    TutorialMessage::ResetShownMessages();
}

// The menus, the grid state running, and the start screen unless a soak test runs.
void GameBrisan::OpenStartScreen() {
    FileSystem::Instance()->AddDataFile("<PP>\\Menu\\ingame_menu.dat", true);
    StartStateStack("GridState");
    running = true;
    SeedRandom(static_cast<uint32_t>(LoadSeconds(loadTimerStart)));
    // A soak test would switch force feedback off here; the pads have no switch yet.
    MenuClump::StaticInit(true); // the in-race menus draw their models through their own camera
    BrisanMenu::Instance()->Init();
    BrisanMenu::Instance()->SetMenu("ingame_preload");
    Progress(20);
    BannerAdManager::Instance()->InitLevel(levelNumber);
    LoadingScreen::Instance()->End();
    if (!GameParameters::Instance()->soakTest && ShowStartRaceMenu()) {
        Pause(false, kPauseStartScreen); // never behind a start screen that did not load
        startScreen = true;
    }
    onScreenMessages = GetStartupBool(StartupKeys::kOnScreenMessages);
}
