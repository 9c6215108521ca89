// GameBrisan: construction, the level load (Init), the loading screen, the unload
// (Exit) and the replay (Restart).
//
// Index
//   [SECTION] Tables
//   [SECTION] Construction and registration
//   [SECTION] Init
//   [SECTION] Init's steps
//   [SECTION] Loading screen
//   [SECTION] Exit
//   [SECTION] Restart
//   [SECTION] Pause and frame
#include "ingame/GameBrisan.h"

#include "core/AudioEvent.h"
#include "core/AudioEventNames.h"
#include "core/AudioStream.h"
#include "core/BannerAdManager.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/Factory.h"
#include "core/FileSystem.h"
#include "core/ForceFeedback.h"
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
#include "elements/GameElement.h"
#include "elements/GeFastHeatHazeParticleSystem.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/GeFastParticleTrailSystem.h"
#include "elements/ParticleElement.h"
#include "elements/ProjectileElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/RoadFireExplosion.h"
#include "elements/ThrowEffects.h"
#include "elements/TrafficManager.h"
#include "elements/TutorialMessage.h"
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "frontend/LoadingScreen.h"
#include "frontend/MenuClump.h"
#include "game/DifficultySettings.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/TrackSettings.h"
#include "ingame/LevelBikeTrack.h"
#include "ingame/PuppetFire.h"
#include "ingame/RaceStates.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/texture.h"
#include "kit/os/os.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/DisplaySettings.h"
#include "render/EffectsCamera.h"
#include "render/FastParticleSystem.h"
#include "render/Fog.h"
#include "render/Font.h"
#include "render/FullscreenEffects.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Hud.h"
#include "render/Immediate3DCache.h"
#include "render/Light.h"
#include "render/MotionBlur.h"
#include "render/Rain.h"
#include "render/RenderContext.h"
#include "render/RwGraphics.h"
#include "render/RwGraphicsSettings.h"
#include "render/RwTextureUtil.h"
#include "render/ScreenFlash.h"
#include "render/Skydome.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "render/WorldTransparencyPipeline.h"
#include "render/WorldUtil.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/Weapon.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiBendTable.h"
#include "riders/ai/AiObstacleManager.h"
#include "riders/ai/AiRaceStrategyParameters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// [SECTION] Tables

namespace {

constexpr int kSoundGroups = RwAudio::kSoundGroups;
// The track element the skid particles are drawn as.
constexpr int kSkidParticlesElement = 20;
enum SoundGroup { kMusic, kSfx, kVoice, kMenu, kBikes, kAiBikes, kLevelSfx, kSynthSfx };

// The fonts of the level: image, then the names it is registered under.
struct FontRow {
    const char* image;
    const char* names[10];
};
const FontRow kFonts[] = {
    {"normal_ingame.tga",
     {"HUDwhite", "HUDblack", "selected", "deselected", "default", "text", "normal", "heading", "title",
      "debug"}},
    {"pc_buttons.tga", {"button", "buttons"}},
    {"hud_1.tga", {"hud"}},
    {"hud_lcd.tga", {"hud_lcd"}},
    {"bar.tga", {"bar"}},
};

// The casts made after the level archive is added, in their order.
const char* const kLevelCasts[] = {"hud",      "particles",      "forceFeedback", "sfx",     "anims",
                                   "aiglobal", "weapons",        "misc",          "bikes",   "display",
                                   "objects",  "levelparticles", "level",         "levelai", "levelsfx",
                                   "traffic",  "tutorials",      "platform",      "banner"};

// The music number of the level loads of one run: 3, 4, ... 8, 1, 2, 3 ...
int musicCounter = 1;

Cast* GetCast(const char* name) { return CastManager::Instance()->GetCast(name); }

void AddToCast(const char* cast, Object* object, const char* name) {
    if (Cast* target = GetCast(cast); target && object) {
        target->Add(object, name);
    }
}

void Progress(int segments) { LoadingScreen::Instance()->ShowProgress(segments, true); }

void SetAllSoundGroups(float volume) {
    for (int group = 0; group < kSoundGroups; ++group) {
        RwAudio::Instance()->SetSoundGroupVolume(group, volume);
    }
}

GameBrisan::LoadCounter loadCounter = nullptr;

uint64_t LoadTimerNow() { return loadCounter ? loadCounter() : kit::os::PerformanceCounter(); }

float LoadSeconds(uint64_t start) {
    const uint64_t now = LoadTimerNow();
    return static_cast<float>(static_cast<double>(now - start) /
                              static_cast<double>(kit::os::PerformanceFrequency()));
}

template <class T> GameElement* MakeParticles() { return new (std::nothrow) T(); }

// The fast system an element wraps (null for any other element).
FastParticlePool* FastSystemOf(GameElement* element) {
    auto* particles = dynamic_cast<ParticleElement*>(element);
    return particles ? dynamic_cast<FastParticlePool*>(particles->GetSystem()) : nullptr;
}

// Every particle back to the pool, and no bike followed any more.
void EmptyParticles(GameElement* element) {
    if (FastParticlePool* system = FastSystemOf(element)) {
        system->Clear();
        system->SetFollowedObject(nullptr);
    }
}

} // namespace

const GameBrisan::ParticleSystemRow GameBrisan::kParticleSystems[] = {
    {"Boost Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Wheelie Particles", "GeFastParticleSystem", 0, 0, false},
    {"Power Slide Particles %d", "GeFastParticleSystem", 1, 2, false},
    {"Skid Particles", "GeFastParticleSystem", 0, 0, false},
    {"Hit Particles %d", "GeFastParticleSystem", 1, 7, false},
    {"Road fire Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Character fire Particles %d", "GeFastParticleSystem", 1, 1, false},
    {"Character Heat Haze Particles %d", "GeFastHeatHazeParticleSystem", 1, 1, false},
    {"Explosion Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Projectile Particles %d", "GeFastParticleSystem", 1, 3, false},
    {"Heat Haze Particles %d", "GeFastHeatHazeParticleSystem", 1, 1, false},
    {"Spark Particles %d", "GeFastParticleTrailSystem", 1, 1, false},
    {"Spark Particles %d", "GeFastParticleSystem", 2, 2, false},
    {"Spark Glow Particles %d", "GeFastParticleSystem", 3, 3, false},
    {"Spark Particles %d P2", "GeFastParticleTrailSystem", 1, 1, true},
};
const int GameBrisan::kParticleSystemCount = static_cast<int>(std::size(kParticleSystems));

const GameBrisan::CastName GameBrisan::kBrowserCasts[] = {
    {"global", "Global"},
    {"hud", "Hud"},
    {"particles", "Particles"},
    {"forceFeedback", "Force Feedback"},
    {"sfx", "SFX"},
    {"anims", "Animations"},
    {"aiglobal", "AI_Global"},
    {"tracks", "Tracks"},
    {"weapons", "Weapons"},
    {"misc", "Misc"},
    {"bikes", "Bikes"},
    {"display", "Display"},
    {"objects", "Objects"},
    {"levelparticles", "Level Particles"},
    {"level", "Level"},
    {"levelai", "Level AI"},
    {"levelsfx", "Level SFX"},
    {"traffic", "Traffic"},
    {"tutorials", "Tutorials"},
    {"platform", "Platform"},
    {"banner", "Banner Ad Objects"},
};
const int GameBrisan::kBrowserCastCount = static_cast<int>(std::size(kBrowserCasts));

const char* const GameBrisan::kBikeFiles[kBikeFileCount] = {
    "Veloka v1.txt",  "Veloka v2.txt",  "Veloka v3.txt", "Kestov v1.txt",     "Kestov v2.txt",
    "Kestov v3.txt",      "Soltara v1.txt",  "Soltara v2.txt", "Soltara v3.txt", "Tarsk 950 v1.txt",
    "Tarsk 950 v2.txt", "Tarsk 950 v3.txt", "Vortan v1.txt",     "Vortan v2.txt",     "Vortan v3.txt",
    "Orvan v1.txt",   "Orvan v2.txt",   "Orvan v3.txt"};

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

void GameBrisan::SetLoadCounter(LoadCounter counter) { loadCounter = counter; }

void GameBrisan::AddRenderObject(RenderObject* object) {
    if (object) {
        ownedObjects.push_back(object);
    }
}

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
    remoteEditor = std::make_unique<RemoteEditor>();
    AddToCast("misc", remoteEditor.get(), "Remote Editor");
    Register();
    inputMapper = new (std::nothrow) InputMapperGameBrisan();
    if (inputMapper) {
        InputController::Instance()->RegisterInputMapper(inputMapper);
    }
    objectsBrowser = new (std::nothrow) CObjectSettingsDialog();
    if (objectsBrowser) {
        objectsBrowser->Create();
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

void GameBrisan::CreateFogAndSky() {
    fog = new (std::nothrow) Fog();
    fogMultiplayer = new (std::nothrow) Fog();
    skydome = new (std::nothrow) Skydome();
    AddRenderObject(fog);
    AddRenderObject(fogMultiplayer);
    AddRenderObject(skydome);
    AddToCast("display", fog, "Fog");
    AddToCast("display", fogMultiplayer, "Fog Multiplayer");
    AddToCast("display", skydome, "Skydome");
    FullscreenEffectsParams::Instance()->SetSkydomeAndWorld(skydome, world);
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
    LoadSettings(GetCast("objects"), "<CLP>\\settings\\objects\\", "objects.txt", false);
    LoadSettings(GetCast("levelparticles"), "<LP>\\settings\\objects\\", "levelparticles.txt", false);
    LoadSettings(GetCast("banner"), "<LP>\\settings\\objects\\", "banner.txt", false);
    Progress(17);
    LoadSettings(GetCast("platform"), "<PP>\\settings\\", "platform.txt", false);
    if (world) {
        WorldUtil::Instance()->ModifyVertexColors(world, prelighting.contrast, prelighting.brightness);
    }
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
    MenuClump::StaticInit();
    BrisanMenu::Instance()->Init();
    BrisanMenu::Instance()->SetMenu("ingame_preload");
    Progress(20);
    BannerAdManager::Instance()->InitLevel(levelNumber);
    LoadingScreen::Instance()->End();
    if (!GameParameters::Instance()->soakTest) {
        ShowStartRaceMenu();
        Pause(false, kPauseStartScreen);
        startScreen = true;
    }
    onScreenMessages = GetStartupBool(StartupKeys::kOnScreenMessages);
}

// The start menu names the level: the two-player texts go by track, the others by level.
void GameBrisan::ShowStartRaceMenu() {
    BrisanMenu* menu = BrisanMenu::Instance();
    TextManager* texts = TextManager::Instance();
    menu->SetMenu("ingame_start_race");
    menu->SetTextVariable("%start_button_text%", texts->GetText(12400));
    if (GameParameters::Instance()->player_count == 2) {
        const int k = ((levelNumber - 1) % 8 + 8) % 8;
        menu->SetTextVariable("%start_level_description1%", texts->GetText(12600 + k));
        menu->SetTextVariable("%start_level_description2%", texts->GetText(12650 + k));
    } else {
        menu->SetTextVariable("%start_level_description1%", texts->GetText(12499 + levelNumber));
        menu->SetTextVariable("%start_level_description2%", texts->GetText(12549 + levelNumber));
    }
}

void GameBrisan::SetUpLevelAndPlayers() {
    GameParameters* parameters = GameParameters::Instance();
    if (!parameters->startFromConfig) {
        levelNumber = parameters->activeTrack;
    } else {
        levelNumber = GetStartupInt(StartupKeys::kLevel);
        parameters->activeTrack = levelNumber;
        parameters->player_count =
            HasStartupKey(StartupKeys::kPlayerCount) ? GetStartupInt(StartupKeys::kPlayerCount) : 1;
        parameters->game_mode = ConfigGameMode(levelNumber, parameters->player_count);
        // The race reads player 1's slot; a refused value keeps the one it has.
        if (HasStartupKey(StartupKeys::kPlayerCharacter)) {
            ReadStartupInt(StartupKeys::kPlayerCharacter,
                           parameters->player_character[GameParameters::kFirstPlayerSlot]);
        }
        if (HasStartupKey(StartupKeys::kPlayerBike)) {
            ReadStartupInt(StartupKeys::kPlayerBike, parameters->bike[GameParameters::kFirstPlayerSlot]);
        }
    }
    DebugTrace("Active track %d, Level number %d, Game mode %d \n", parameters->activeTrack, levelNumber,
               parameters->game_mode);
    DebugPrint("This is track %d\n", levelNumber);
}

void GameBrisan::ApplyVideoOptions() {
    GameParameters* parameters = GameParameters::Instance();
    // A race started from the configuration takes its "shadows" key (a refused value
    // keeps the option as it is); the menus' choice otherwise.
    if (parameters->startFromConfig && HasStartupKey(StartupKeys::kShadows)) {
        ReadStartupInt(StartupKeys::kShadows, parameters->shadows);
    }
    Bike::shadowsOn = parameters->shadows != 0;
    DebugTrace("Projected shadows %s\n", Bike::shadowsOn ? "on" : "off");
}

void GameBrisan::SetLevelPaths() {
    FileSystem* files = FileSystem::Instance();
    char folder[512];
    std::snprintf(folder, sizeof folder, "%slevel%02d\\", files->ResolvePath("<PP>").c_str(), levelNumber);
    DebugTrace("Setting level path to: %s\n", folder);
    files->SetPath("<LP>", folder);
    std::snprintf(folder, sizeof folder, "<PP>level%02d", levelNumber);
    files->SetPath("<LP>", folder);
    Progress(3);
    std::snprintf(folder, sizeof folder, "%s\\level%02d", files->ResolvePath("<CP>").c_str(), levelNumber);
    files->SetPath("<CLP>", folder);
    std::snprintf(folder, sizeof folder, "<CP>\\level%02d", levelNumber);
    files->SetPath("<CLP>", folder);
}

void GameBrisan::LoadFonts() {
    FileSystem* files = FileSystem::Instance();
    GameParameters* parameters = GameParameters::Instance();
    parameters->textsLoaded = LoadLocaleTexts();
    TextDisplay::Instance()->Init();
    TextureManager* textures = TextureManager::Instance();
    textures->Init();
    DebugTrace("Texture Dictionary: Read %s\\gamefonts.dict\n", files->ResolvePath("<LP>").c_str());
    if (!textures->ReadDictionary("<PP>\\Misc\\gamefonts.dict", true)) {
        textures->CreateDictionary();
    }
    files->AddDataFile("<PP>\\misc\\misc.dat", true);
    for (const FontRow& row : kFonts) {
        Font* font = new (std::nothrow) Font();
        if (!font) {
            continue;
        }
        // A missing image is logged; the font stays empty and draws nothing.
        font->Load(std::string("<CP>\\misc\\fonts\\<TP>\\") + row.image, Font::kDefaultCharset);
        fonts.push_back(font);
        for (const char* name : row.names) {
            if (name) {
                TextDisplay::Instance()->AddFont(font, name);
            }
        }
    }
    files->RemoveDataFile("<PP>\\misc\\misc.dat");
}

bool GameBrisan::LoadLocaleTexts() {
    GameParameters* parameters = GameParameters::Instance();
    const std::string locale = GetStartupString(StartupKeys::kLocale);
    if (parameters->SetLanguageByName(locale) &&
        TextManager::Instance()->LoadTexts(parameters->GetLanguageName())) {
        return true;
    }
    DebugWarning("GameBrisan: no text table for locale <%s>, english used\n", locale.c_str());
    parameters->language = 0;
    return TextManager::Instance()->LoadTexts(parameters->GetLanguageName());
}

void GameBrisan::CreateCasts() {
    for (const char* name : kLevelCasts) {
        CastManager::Instance()->CreateCast(name);
    }
}

void GameBrisan::AddSettingsObjects() {
    AddToCast("display", &rwGraphicsSettings, "RenderWare");
    AddToCast("anims", CharacterAnims::Instance(), "Game Animations");
    AddToCast("weapons", WeaponSettings::Instance(), "Weapons");
    AddToCast("levelai", AiRaceStrategyParameters::Instance(), "AI Race Strategy Parameters");
    AddToCast("display", &prelighting, "World Prelighting");
    AddToCast("aiglobal", DifficultySettings::Instance(), "AI Game Settings");
    AddToCast("level", LevelSettings::Instance(), "Level Settings");
    AddToCast("display", DisplaySettings::Instance(), "Display Settings");
    AddToCast("levelai", &DifficultySettings::Instance()->track, "AI Track Settings");
    AddToCast("forceFeedback", ForceFeedback::Instance(), "ForceFeedback");
    motionBlur = std::make_unique<MotionBlur>();
    AddToCast("platform", motionBlur.get(), "MotionBlur");
}

void GameBrisan::LoadSounds() {
    FileSystem* files = FileSystem::Instance();
    RwAudio* audio = RwAudio::Instance();
    files->AddDataFile("<PP>\\sfx\\sfx.dat", false);
    AddToCast("misc", audio, "RenderWare Audio");
    audio->ReadDictionary("<PP>\\SFX\\globalsfx.rws");
    audio->ReadDictionary("<LP>\\SFX\\levelsfx.rws");
    const std::string vox = std::string("<PP>\\SFX\\") + GameParameters::Instance()->GetLanguageName() +
                            "\\vox" + std::to_string(RandomInt(3) + 1) + ".rws";
    audio->ReadDictionary(vox.c_str());
    files->RemoveDataFile("<PP>\\sfx\\sfx.dat");
    Progress(7);

    CreateAudioEventLists();
    auto* menuSounds = new (std::nothrow) AudioEventList();
    if (menuSounds) {
        for (const char* name : audio_events::kMenuEvents) {
            menuSounds->AddEvent(name, nullptr);
        }
        audio->AddEventList(menuSounds); // the audio layer owns its lists
        AddToCast("sfx", menuSounds, "Menu Sound Effects");
    }
}

void GameBrisan::LoadTrackPath() {
    auto* path = new (std::nothrow) TrackPath();
    if (path && path->Init("<CLP>\\objects\\", 5)) {
        trackPath = path;
        AddRenderObject(path);
        AddToCast("level", path, "Track Path");
    } else {
        delete path;
        trackPath = nullptr;
        DebugError("GameBrisan::Init - level %d has no track path\n", levelNumber);
    }
}

void GameBrisan::CreateEffects() {
    CreateEffectsCamera();
    fullscreenEffects = new (std::nothrow) FullscreenEffects();
    if (fullscreenEffects) {
        fullscreenEffects->Init(effectsCamera ? static_cast<Camera*>(effectsCamera)
                                              : RwGraphics::Instance()->GetPrimaryCamera());
    }
    FullscreenEffectsParams::Instance()->SetEffects(fullscreenEffects);
    AddToCast("display", FullscreenEffectsParams::Instance(), "Fullscreen Effects");
}

bool GameBrisan::EffectsCameraSize(int players, int videoQuality, int width, int height, bool exact,
                                   int& cameraWidth, int& cameraHeight) {
    if (players != 1 || videoQuality != 1 || width <= 0 || height <= 0) {
        return false;
    }
    cameraWidth = exact ? width : int(NextPowerOfTwo(uint32_t(width)));
    cameraHeight = exact ? height : int(NextPowerOfTwo(uint32_t(height)));
    return true;
}

void GameBrisan::CreateEffectsCamera() {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    GameParameters* parameters = GameParameters::Instance();
    int width = 0, height = 0;
    if (!primary || !EffectsCameraSize(parameters->player_count, parameters->video_quality,
                                       int(primary->GetWidth()), int(primary->GetHeight()),
                                       HasStartupKey(StartupKeys::kEffectsCameraExactSize) &&
                                           GetStartupBool(StartupKeys::kEffectsCameraExactSize),
                                       width, height)) {
        return;
    }
    DebugTrace("Creating Effects camera: %dx%d\n", width, height);
    effectsCamera = new (std::nothrow) EffectsCamera(primary);
    if (!effectsCamera || !effectsCamera->Create(width, height, true, true, 32, 0)) {
        DebugError("GameBrisan::Init - no effects camera of %d x %d; the scene is drawn into the window\n",
                   width, height);
        delete effectsCamera;
        effectsCamera = nullptr;
        return;
    }
    graphics->BeginPaint();
    effectsCamera->Clear(clearColour, kit::gfx::kClearImage | kit::gfx::kClearZ | kit::gfx::kClearStencil);
    graphics->EndPaint(false);
}

void GameBrisan::LoadWorld() {
    world = new (std::nothrow) World();
    if (!world) {
        return;
    }
    if (!RenderWare::LoadWorld(world, "<LP>\\objects\\level.bsp", "<LP>\\<TP>")) {
        DebugWarning("GameBrisan::LoadWorld - the world of level %d did not load whole\n", levelNumber);
    }
    AddToCast("level", world, "World");
    DebugTrace("Finished loading world.\n");
    if (world->GetRpWorld()) {
        WorldPVS::SetupVisData(world);
        world->ApplyTextureModging();
        worldTransparency = new (std::nothrow) WorldTransparencyPipeline();
        if (worldTransparency) {
            worldTransparency->Create(world);
        }
    }
}

void GameBrisan::CreateTrack() {
    Track* track = Track::Instance();
    track->SetTrackPath(trackPath);
    if (!track->Create("<CLP>\\objects\\level_collision.bsp")) {
        DebugError("GameBrisan::Init - level %d has no track collision\n", levelNumber);
    }
    track->CreateCollision();
    AddToCast("level", track, "Track");
    if (trackPath) {
        bikeTrack = std::make_unique<LevelBikeTrack>(trackPath);
        BikeTrack::Install(bikeTrack.get());
        // The computer riders' bend table, built at load rather than in the first race frame.
        AiBendTable::Current();
    }
    Hud::Instance()->trackLength = trackPath ? trackPath->GetLength() : 0.0f;
    // The riders' track distances (and the computer riders' pace round the players).
    BikerManager::Instance()->trackLength = Hud::Instance()->trackLength;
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

void GameBrisan::CreateWeather() {
    if (LevelSettings::Instance()->raining) {
        rain = new (std::nothrow) Rain();
        rain2 = new (std::nothrow) Rain();
    }
    if (fullscreenEffects) {
        fullscreenEffects->BuildChains(LevelSettings::Instance()->raining);
    }
    AddRenderObject(rain);
    AddRenderObject(rain2);
    AddToCast("display", rain, "Rain");
    AddToCast("display", rain2, "Rain 2");
}

void GameBrisan::CreateParticleSystems() {
    const bool twoPlayers = GameParameters::Instance()->player_count == 2;
    for (const ParticleSystemRow& row : kParticleSystems) {
        if (row.twoPlayersOnly && !twoPlayers) {
            continue;
        }
        const int first = row.first > 0 ? row.first : 0;
        const int last = row.first > 0 ? row.last : 0;
        for (int number = first; number <= last; ++number) {
            GameElement* system = nullptr;
            if (std::strcmp(row.className, "GeFastParticleTrailSystem") == 0) {
                system = MakeParticles<GeFastParticleTrailSystem>();
            } else if (std::strcmp(row.className, "GeFastHeatHazeParticleSystem") == 0) {
                system = MakeParticles<GeFastHeatHazeParticleSystem>();
            } else {
                system = MakeParticles<GeFastParticleSystem>();
            }
            if (!system) {
                continue;
            }
            char name[64];
            std::snprintf(name, sizeof name, row.name, number);
            particleSystems.push_back(system);
            AddToCast("particles", system, name);
        }
    }
    sparks[0][0] = GetParticleSystem("Spark Particles 1");
    sparks[0][1] = GetParticleSystem("Spark Particles 2");
    sparks[0][2] = GetParticleSystem("Spark Glow Particles 3");
    if (twoPlayers) {
        sparks[1][0] = GetParticleSystem("Spark Particles 1 P2");
        for (int k = 1; k <= 2; ++k) {
            auto* original = dynamic_cast<GeFastParticleSystem*>(sparks[0][k]);
            GeFastParticleSystem* clone = original ? original->Clone() : nullptr;
            if (clone) {
                sparkClones.push_back(clone);
            }
            sparks[1][k] = clone;
        }
    }
    if (GameElement* skid = GetParticleSystem("Skid Particles")) {
        Track::Instance()->AddElement(kSkidParticlesElement, skid);
    }
    particleUpdateOrder = ParticleSystemsInDrawOrder(true);
    particleDrawOrder = ParticleSystemsInDrawOrder(false);
    PublishParticleSystems();
}

void GameBrisan::PublishParticleSystems() {
    Bike::SharedParticles shared;
    for (int n = 0; n < 3; ++n) {
        shared.boost[n] = FastSystemOf(GetParticleSystem(StringUtil::Format("Boost Particles %d", n + 1)));
    }
    shared.wheelie = FastSystemOf(GetParticleSystem("Wheelie Particles"));
    for (int p = 0; p < 2; ++p) {
        shared.powerSlide[p] =
            FastSystemOf(GetParticleSystem(StringUtil::Format("Power Slide Particles %d", p + 1)));
    }
    shared.heatHaze = FastSystemOf(GetParticleSystem("Heat Haze Particles 1"));
    Bike::SetSharedParticles(shared);
    for (int k = 0; k < Character::kHitParticleSystems; ++k) {
        Character::SetHitParticles(
            k, FastSystemOf(GetParticleSystem(StringUtil::Format("Hit Particles %d", k + 1))));
    }
    PuppetFire::Install(dynamic_cast<GeFastParticleSystem*>(GetParticleSystem("Character fire Particles 1")),
                        GetParticleSystem("Character Heat Haze Particles 1"));
    for (int p = 0; p < 2; ++p) {
        Bike::SetSparkParticles(p, FastSystemOf(sparks[p][0]), FastSystemOf(sparks[p][1]),
                                FastSystemOf(sparks[p][2]));
    }
    PublishThrowParticles();
}

void GameBrisan::PublishThrowParticles() {
    struct Sources {
        throw_effects::Source source;
        const char* pattern;
    };
    constexpr Sources kSources[] = {{throw_effects::kExplosionParticles, "Explosion Particles %d"},
                                    {throw_effects::kRoadFireParticles, "Road fire Particles %d"},
                                    {throw_effects::kTrailParticles, "Projectile Particles %d"}};
    for (const Sources& row : kSources) {
        for (int n = 0; n < throw_effects::kSourceSystems; ++n) {
            throw_effects::SetParticles(
                row.source, n, FastSystemOf(GetParticleSystem(StringUtil::Format(row.pattern, n + 1))));
        }
    }
}

GameElement* GameBrisan::GetParticleSystem(const std::string& name) const {
    for (GameElement* system : particleSystems) {
        if (system->GetName() == name) {
            return system;
        }
    }
    return nullptr;
}

void GameBrisan::CreateLights() {
    ambientLight = new (std::nothrow) AmbientLight();
    directionalLight = new (std::nothrow) DirectionalLight();
    ambientLightBikes = new (std::nothrow) AmbientLight();
    for (AmbientLight* light : {ambientLight, ambientLightBikes}) {
        if (light) {
            light->Create();
        }
    }
    if (directionalLight) {
        directionalLight->Create();
    }
    struct Row {
        Light* light;
        int flags;
        const char* name;
    } rows[] = {{ambientLight, 0x103, "Ambient Light"},
                {directionalLight, 0x103, "Directional Light"},
                {ambientLightBikes, 0x101, "Ambient Light Bikes"}};
    for (const Row& row : rows) {
        if (!row.light) {
            continue;
        }
        row.light->SetFlags(row.flags);
        if (world) {
            world->AddLight(row.light, true);
        }
        AddToCast("display", row.light, row.name);
    }
    TrafficManager::Instance()->SetDirectionalLight(directionalLight);
    BikerManager::Instance()->SetLights(ambientLightBikes, directionalLight);
}

void GameBrisan::FillBrowser() {
    if (!objectsBrowser) {
        return;
    }
    objectsBrowser->ClearTree();
    for (const CastName& row : kBrowserCasts) {
        objectsBrowser->AddCast(GetCast(row.cast), row.displayName);
    }
    objectsBrowser->DropUnlistedSelection();
}

void GameBrisan::ReadBikeFiles(int firstProgress) {
    for (int i = 0; i < kBikeFileCount; ++i) {
        LoadSettings(GetCast("bikes"), "<CP>\\settings\\global\\", kBikeFiles[i], false);
        if (firstProgress >= 0 && i % 2 == 1 && firstProgress + i / 2 <= 13) {
            Progress(firstProgress + i / 2);
        }
    }
}

void GameBrisan::HandGroundParticlesToTrack() {
    // Each "groundparticles_<id>" element goes to the track as element <id>, which
    // then owns and draws it. One without a number, or with the number of an element
    // the track holds already, stays in the element list.
    Track* track = Track::Instance();
    for (auto it = elements.begin(); it != elements.end();) {
        GameElement* element = *it;
        const std::string& name = element->GetName();
        if (name.rfind("groundparticles", 0) != 0) {
            ++it;
            continue;
        }
        const size_t underscore = name.find('_');
        char* end = nullptr;
        const char* digits = underscore == std::string::npos ? "" : name.c_str() + underscore + 1;
        const long id = std::strtol(digits, &end, 10);
        if (end == digits || id < 0 || id > 1000000) {
            DebugWarning("GameBrisan::Init - %s has no track element number; it stays a level element\n",
                         name.c_str());
            ++it;
            continue;
        }
        if (track->GetElement(static_cast<int>(id))) {
            DebugWarning("GameBrisan::Init - track element %ld is taken; %s stays a level element\n", id,
                         name.c_str());
            ++it;
            continue;
        }
        track->AddElement(static_cast<int>(id), element);
        if (world) {
            world->RemoveRenderObject(element);
        }
        it = elements.erase(it);
    }
}

void GameBrisan::SendInitBike() {
    if (!trackPath) {
        return;
    }
    // "init bike" goes to each rider's bike, which takes its grid place from it.
    float distance = trackPath->GetStartDistance(LevelSettings::Instance()->startLineBehindDistance);
    MessageServer* server = MessageServer::Instance();
    const int initBike = messages::kInitBike.Id();
    BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* rider = manager->GetCharacter(i);
        if (rider && rider->GetBike()) {
            server->SendMessageTo(rider->GetBike(), initBike, &distance);
        }
    }
}

void GameBrisan::SetSoundVolumes() {
    const GameParameters* p = GameParameters::Instance();
    const float music = p->audio_music_volume, effects = p->audio_sfx_volume, bikes = p->audio_bikes_volume;
    const float volumes[kSoundGroups] = {
        p->musicVolumeDefault * music,      p->sfxVolumeDefault * effects,
        p->voiceVolumeDefault * effects,    p->sfxVolumeDefault * effects,
        p->bikesVolumeDefault * bikes,      p->aiBikesVolumeDefault * bikes,
        p->levelSfxVolumeDefault * effects, p->synthSfxVolumeDefault * effects};
    for (int group = 0; group < kSoundGroups; ++group) {
        RwAudio::Instance()->SetSoundGroupVolume(group, volumes[group] * 0.01f * 0.01f);
    }
}

void GameBrisan::StartMusic() {
    ++musicCounter;
    char name[64];
    std::snprintf(name, sizeof name, "RW:<PP>\\SFX\\song%02d.rws", musicCounter % 8 + 1);
    music = RwAudio::Instance()->CreateStream(name);
    if (music) {
        music->Play();
    }
}

void GameBrisan::ChooseRaceState() {
    const int mode = GameParameters::Instance()->game_mode;
    if (mode == kGameModeGangWar || mode == kGameModeTwoPlayerGangWar) {
        raceStateName = "GangRaceState";
    } else if ((mode >= kGameModeRace && mode <= kGameModeSurvival) || mode == kGameModeTwoPlayerRace) {
        raceStateName = "RaceState";
    }
}

// [SECTION] Loading screen

void GameBrisan::ShowLevelLoadingScreen() {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    LoadingScreen* screen = LoadingScreen::Instance();
    screen->SetBusy(true);
    kit::os::SleepMs(60);
    TextManager* texts = TextManager::Instance();
    const std::string title = "<scale 0.8><color 167 182 225>" + texts->GetText(80000) + "</color></scale>";
    const int layout = GameParameters::Instance()->controller_layout;
    const std::string description =
        "<scale 0.5><color 200 200 200>" +
        ReplaceKeyPlaceholders(texts->GetText(80000 + levelNumber + 1000 * layout)) + "</color></scale>";
    for (int buffer = 0; buffer < 3 && camera; ++buffer) {
        graphics->SetCamera(camera, false);
        const float w = static_cast<float>(graphics->GetScreenWidth());
        const float h = static_cast<float>(graphics->GetScreenHeight());
        graphics->BeginPaint();
        TextDisplay* display = TextDisplay::Instance();
        display->SetViewport(0, 0, w, h);
        display->Print(w * 0.125f, h * 0.641667f, title);
        display->SetViewport(w * 100 / 800, h * 440 / 600, w * 600 / 800, h * 160 / 600);
        display->Print(0, 0, description);
        graphics->EndPaint(true);
    }
    kit::os::SleepMs(60);
    screen->SetBusy(false);
}

void GameBrisan::SetAnisotropicFiltering(kit::gfx::TexDictionary* dictionary) {
    DebugTrace("GameBrisan::SetAnisotropicFiltering\n");
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead("<LP>\\<TP>\\anisotropic.txt");
    if (!file) {
        DebugTrace("File anisotropic.txt not found!\n");
        return;
    }
    std::vector<std::string> skipped;
    for (std::string line; file->ReadLine(line);) {
        if (line.size() > 256) {
            line.resize(256);
        }
        if (line.size() < 3 || line[0] == '#') {
            continue;
        }
        DebugTrace("  found in file: %s\n", line.c_str());
        StringUtil::ToLower(line);
        skipped.push_back(line);
    }
    files->Close(file);
    if (!dictionary) {
        return;
    }
    const int anisotropy = kit::gfx::TextureGetMaxAnisotropy() / 2;
    RwTextureUtil::ForAllTextures(dictionary, [&](kit::gfx::Texture* texture) {
        std::string name = texture->name;
        StringUtil::ToLower(name);
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) {
            DebugTrace("  skipped %s\n", texture->name.c_str());
            return;
        }
        kit::gfx::TextureSetAnisotropy(texture, anisotropy);
    });
}

// [SECTION] Exit

void GameBrisan::Exit() {
    if (!loaded) {
        return;
    }
    loaded = false;
    GameParameters* parameters = GameParameters::Instance();
    FileSystem* files = FileSystem::Instance();
    MessageServer* server = MessageServer::Instance();
    RwAudio* audio = RwAudio::Instance();

    RwGraphics* graphics = RwGraphics::Instance();

    // 1 to 4: the race, the menus, the racers.
    running = false;
    server->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
    if (paused || parameters->raceMenuOpen) {
        parameters->raceMenuOpen = false;
        Unpause();
    }
    BrisanMenu::Instance()->Shutdown();
    Hud::Instance()->Release();
    files->RemoveDataFile("<PP>\\Menu\\ingame_menu.dat");
    audio->pitchScale = 1.0f;
    savedPitch = 1.0f;
    ClearStateStack();
    GameMissions::Instance()->RemoveRacers();
    Character::DestroyRagdollPool(); // after the riders, whose models the ragdolls lay on
    PuppetFire::Remove();
    GameMissions::Instance()->SetRacerFactory(nullptr);
    Bike::ReleaseCollisionShapes();
    TrafficManager::Instance()->Exit();

    // 5: the casts, the level folders.
    CastManager* casts = CastManager::Instance();
    for (int i = 0; i < casts->GetCount(); ++i) {
        if (Cast* cast = casts->GetCastByIndex(i)) {
            cast->Clear();
        }
    }
    casts->Clear();
    files->RemovePath("<LP>");
    files->RemovePath("<CLP>");

    // 6, 7: the effects camera, particle systems, music.
    if (effectsCamera) {
        effectsCamera->LeaveWorld();
    }
    if (graphics->GetCamera() == effectsCamera) {
        graphics->SetCamera(graphics->GetPrimaryCamera(), false);
    }
    delete effectsCamera;
    effectsCamera = nullptr;
    DeleteParticleSystems();
    if (music) {
        music->Stop();
        audio->DestroyStream(music);
        music = nullptr;
    }

    // 8 to 11: cameras, the HUD, lights, elements, the world.
    DeleteSplitScreen();
    DeactivateCameraControls();
    DeleteLights();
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

    // 12, 13: the track, physics, fonts, owned render objects.
    DestroyTrack();
    PhysicsEngine::Instance()->Shutdown();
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

    // 14, 15: input, the browser, camera controls, the listener.
    if (inputMapper) {
        InputController::Instance()->UnregisterInputMapper(inputMapper);
        delete inputMapper;
        inputMapper = nullptr;
    }
    if (objectsBrowser) {
        objectsBrowser->Destroy();
        delete objectsBrowser;
        objectsBrowser = nullptr;
    }
    CameraManager::Instance()->DeleteCameraControls();
    server->UnregisterListener(this);
    listenerId = 0;

    // 16 to 20: the services of the level.
    TextureManager::Instance()->Clear();
    AiObstacleManager::Instance()->Exit();
    Immediate3DCache::Instance()->Exit();
    TextManager::Instance()->Clear();
    TextDisplay::Instance()->Exit();
    CharacterAnims::Instance()->Unload();
    server->Shutdown();
    std::vector<GameElement*>().swap(elements);
    std::vector<Font*>().swap(fonts);
    std::vector<GameElement*>().swap(deleteQueue);
    std::vector<RenderObject*>().swap(ownedObjects);
    audio->Clear();
    GetRenderContext() = RenderContext();
    RwGraphics::Instance()->DestroyCamera();
    FullscreenEffectsParams::Instance()->ReleaseEffects();
    if (fullscreenEffects) {
        fullscreenEffects->Release();
        delete fullscreenEffects;
        fullscreenEffects = nullptr;
    }
    TutorialMessage::ClearShownMessages();
    MenuClump::StaticShutdown();
    BannerAdManager::Instance()->ExitLevel();
    remoteEditor.reset();
    motionBlur.reset();
    DebugTrace("RwFreeListPurgeAllFreeLists: %d\n", 0);
}

void GameBrisan::DeleteParticleSystems() {
    // The skid particles are drawn by the track but are the state's: out of the track
    // first, so that the track's end deletes only its ground particles.
    Track* track = Track::Instance();
    if (GameElement* skid = GetParticleSystem("Skid Particles");
        skid && track->GetElement(kSkidParticlesElement) == skid) {
        track->AddElement(kSkidParticlesElement, nullptr);
    }
    std::vector<GameElement*>().swap(particleUpdateOrder);
    std::vector<GameElement*>().swap(particleDrawOrder);
    Bike::SetSharedParticles({});
    Character::ClearHitParticles();
    throw_effects::ClearParticles();
    Bike::SetSparkParticles(0, nullptr, nullptr, nullptr);
    Bike::SetSparkParticles(1, nullptr, nullptr, nullptr);
    // The clones leave their sources' lists before the sources go.
    for (GameElement* clone : sparkClones) {
        delete clone;
    }
    std::vector<GameElement*>().swap(sparkClones);
    for (GameElement* system : particleSystems) {
        delete system;
    }
    std::vector<GameElement*>().swap(particleSystems);
    for (auto& player : sparks) {
        std::fill(std::begin(player), std::end(player), nullptr);
    }
}

void GameBrisan::DeleteLights() {
    for (Light* light : {static_cast<Light*>(ambientLight), static_cast<Light*>(directionalLight),
                         static_cast<Light*>(ambientLightBikes)}) {
        if (!light) {
            continue;
        }
        if (world) {
            const auto& lights = world->GetLights();
            if (std::find(lights.begin(), lights.end(), light) != lights.end()) {
                world->RemoveLight(light);
            }
        }
        delete light;
    }
    ambientLight = nullptr;
    directionalLight = nullptr;
    ambientLightBikes = nullptr;
    TrafficManager::Instance()->SetDirectionalLight(nullptr);
    BikerManager::Instance()->SetLights(nullptr, nullptr);
}

// [SECTION] Restart

void GameBrisan::Restart() {
    GameParameters* parameters = GameParameters::Instance();
    RwAudio* audio = RwAudio::Instance();
    FileSystem* files = FileSystem::Instance();
    MessageServer* server = MessageServer::Instance();

    // 1 to 9: clocks, sound, music, the racers, the race results.
    levelTime = 0.0f;
    raceEndTime = 0.0f;
    audio->pitchScale = 1.0f;
    savedPitch = 1.0f;
    SetAllSoundGroups(0.0f);
    audio->RestartVoices();
    if (music) {
        music->Stop();
        for (int wait = 0; wait < 50 && music->IsPlaying(); ++wait) {
            kit::os::SleepMs(20);
            audio->Update(1.0f / 60.0f);
            audio->PostUpdate();
        }
    }
    TimeInfo::Instance()->Reset();
    ClearStateStack();
    Hud::Instance()->Reset();
    // The sparks of the aborted race do not fly on into the next.
    for (auto& player : sparks) {
        for (GameElement* system : player) {
            EmptyParticles(system);
        }
    }
    EmptyParticles(GetParticleSystem("Character Heat Haze Particles 1"));
    ForgetRacersInBrowser();
    GameMissions::Instance()->RemoveRacers();
    TextureManager::Instance()->DestroyTemporaryDictionaries();
    flyByPosition = 0.0f;
    startScreen = false;
    flyByYaw = flyByBank = -9999.0f;
    std::fill(std::begin(flyByCentre), std::end(flyByCentre), 0.0f);
    RoadFireExplosion::DestroyAll();
    server->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
    TutorialMessage::ResetShownMessages();
    parameters->RestoreSaveData();
    parameters->raceOver = false;
    parameters->raceWon = false;
    parameters->medal = 0;
    ScreenFlash::Instance()->Reset();
    for (int step = 0; step < 5; ++step) {
        PhysicsEngine::Instance()->Update(1.0f / 60.0f);
    }

    // 10 to 16: traffic, participants, bike settings, the grid, sound, the race state.
    LoadingScreen::Instance()->Begin(5.0f, false);
    parameters->ResetLapTimes();
    Progress(1);
    server->SendMessage(0, messages::kResetAllTutorials.Id(), nullptr);
    files->AddDataFile("<PP>\\traffic\\traffic.dat", true);
    Progress(2);
    server->SendMessageTo(TrafficManager::Instance(), messages::kRecreateTraffic.Id(), this);
    Progress(3);
    files->RemoveDataFile("<PP>\\traffic\\traffic.dat");
    Progress(4);
    GameMissions::Instance()->SetupParticipants();
    Progress(5);
    files->AddDataFile("<PP>\\settings\\settings.dat", true);
    LoadSettings(GetCast("bikes"), "<CP>\\settings\\global\\", "bikes.txt", false);
    ReadBikeFiles(6);
    files->RemoveDataFile("<PP>\\settings\\settings.dat");
    Progress(14);
    SendInitBike();
    Progress(15);
    Progress(16);
    ResetDriverCameras();
    Progress(17);
    SetSoundVolumes();
    audio->RestartVoices();
    Progress(18);
    if (music) {
        music->Play();
    }
    ChooseRaceState();
    Progress(19);
    StartStateStack("GridState");
    Progress(20);
    LoadingScreen::Instance()->End();
    // The browser lists the new racers; a selection the old ones held is gone.
    FillBrowser();
}

// [SECTION] Pause and frame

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
    // The riders stand still for the frame once they are there.
    pausedByPlayer = kind == kPauseMenu;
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
}
