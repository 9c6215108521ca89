#pragma once
// GameBrisan: the in-level game state, made by MainProgram under the name "GameBrisan"
// when a race, a gang war or a mission is played. Init loads one level in a fixed
// order of steps (world, track, physics, casts and their settings files, particle
// systems, lights, riders and bikes) with a progress bar; Update and Render run its
// frames; Exit unloads all of it and Restart replays the level without unloading it.
//
// Sources, one phase each:
//   GameBrisan.cpp          construction and registration, pausing, the sound volumes
//   GameBrisanLoad.cpp      Init and its steps, in their order
//   GameBrisanLevel.cpp     the level's pieces those steps build (players, folders, texts,
//                           fonts, sounds, world, track, the grid, the loading screen)
//   GameBrisanScenery.cpp   effects, weather, particle systems and lights: made, emptied
//                           and deleted in one place
//   GameBrisanFrame.cpp     Update and its steps, the in-game menu
//   GameBrisanRender.cpp    Render and its steps
//   GameBrisanExit.cpp      Exit and Restart, and their steps
//   GameBrisanRace.cpp      the state stack, the race views, the cameras, the split screen
//   GameBrisanSettings.cpp  settings files, dynamic objects, element creation
//   GameBrisanEditor.cpp    the editor's commands, messages, element deletion and rename
// What they share and nothing else includes: ingame/detail/GameBrisanShared.h.
#include "core/Color.h"
#include "core/GameState.h"
#include "editor/PositionEditorProxy.h"
#include "game/SettingsFiles.h"
#include "ingame/BrisanRaceContext.h"
#include "ingame/IngameFrame.h"
#include "ingame/LevelRacers.h"
#include "ingame/TutorialRiders.h"
#include "render/WorldPrelightingSettings.h"
#include "riders/RiderViews.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::gfx {
class TexDictionary;
}

class AmbientLight;
class AudioStream;
class Bike;
class CameraControl;
class Cast;
class Character;
class CObjectSettingsDialog;
class DirectionalLight;
class Font;
class Fog;
class FullscreenEffects;
class GameElement;
class GeFastParticleSystem;
class InputMapperGameBrisan;
class LevelBikeTrack;
class Object;
class PrimaryCamera;
class Rain;
class RenderObject;
class Skydome;
class SubCamera;
class TrackPath;
class World;
class WorldTransparencyPipeline;

class GameBrisan : public GameState, private DynamicObjectMaker {
public:
    // One settings file of a level and the cast it holds.
    struct SettingsFile {
        const char* folder;
        const char* file;
        const char* cast;
    };
    // One particle system of the level, made by Init into cast "particles".
    struct ParticleSystemRow {
        const char* name; // "%d" replaced by the number
        const char* className;
        int first, last; // 0, 0: no number
        bool twoPlayersOnly;
    };
    struct CastName {
        const char* cast;
        const char* displayName;
    };
    static const SettingsFile kSettingsFiles[];
    static const int kSettingsFileCount;
    static const ParticleSystemRow kParticleSystems[];
    static const int kParticleSystemCount;
    static const CastName kBrowserCasts[];
    static const int kBrowserCastCount;
    static const char* const kBikeFiles[];
    static constexpr int kBikeFileCount = 18;

    GameBrisan();
    ~GameBrisan() override;
    static GameState* CreateInstance();

    void Init() override;
    void Exit() override;
    void Update(float dt) override;
    void Render() override;
    intptr_t OnMessage(int messageId, void* data) override;
    // The editor's and the window's text commands (GameBrisanEditor.cpp); 0 but for
    // "rename object", 1 when the element was renamed.
    int SystemMessage(const char* command, void* first, void* second) override;
    void Restart();

    void AddRenderObject(RenderObject* object);
    void LoadWorld();
    void ShowLevelLoadingScreen();
    void Pause(bool keepSounds, int kind);
    void Unpause();
    // The frame (GameBrisanFrame.cpp) and the pause overlay Render draws.
    void FadeVolumes(float factor);
    bool UpdateIngameMenu(float dt);
    void ReturnToMenu();
    void DrawPauseOverlay();
    // Every texture of the dictionary gets half the device's largest anisotropy, but
    // those "<LP>\\<TP>\\anisotropic.txt" names; without that file none does.
    void SetAnisotropicFiltering(kit::gfx::TexDictionary* dictionary);

    // Settings files (GameBrisanSettings.cpp).
    void LoadSettings(Cast* cast, const char* folder, const char* file, bool scrambled);
    void SaveSettings(Cast* cast, const char* folder, const char* file, bool scrambled);
    void SaveBikeSettings(Cast* cast, const char* folder, const char* file, bool scrambled);
    bool CreateDynamicObject(const std::string& storedType, const std::string& name) override;
    void CopySettings(const char* file, Object* object, const char* name);
    void PasteSettings(const char* file, Object* object, void* unused);
    GameElement* CreateGameElement(const char* className, const char* name);
    // The cast an element of the class joins ("objects" for most).
    static const char* CastOfClass(const char* className);
    // Whether a member of the cast but `except` has the name, letter case ignored (as
    // the settings files match names).
    static bool CastHoldsName(const Cast* cast, const std::string& name, const Object* except);

    // Element management (GameBrisanEditor.cpp). An element of the level (one of
    // `elements`) leaves its lists, casts and managers, every reference the level holds
    // to it is cleared and it is freed; any other pointer is left alone with a log line.
    // Always false.
    bool DeleteGameElement(GameElement* element);
    // The element's member in its own cast takes its folder ("Crates|") and the new text;
    // false, with one "name not unique" box per clashing member (letter case ignored),
    // when the name is taken, and false for an unchanged or unstorable name.
    bool RenameGameElement(GameElement* element, const char* text);
    CObjectSettingsDialog* GetObjectsBrowser() const { return objectsBrowser; }
    const std::vector<GameElement*>& GetDeleteQueue() const { return deleteQueue; }
    // The particle system of the cast name, null when there is none.
    GameElement* GetParticleSystem(const std::string& name) const;
    const std::vector<GameElement*>& GetElements() const { return elements; }
    World* GetWorld() const { return world; }
    TrackPath* GetTrackPath() const { return trackPath; }
    class EffectsCamera* GetEffectsCamera() const {
        return effectsCamera;
    }
    FullscreenEffects* GetFullscreenEffects() const { return fullscreenEffects; }
    Rain* GetRain(int index) const { return index == 0 ? rain : rain2; }
    // Whether a level of `players` at `videoQuality` draws through an effects camera,
    // and its size for a window of width x height: the next powers of two, or with
    // `exact` the window's own.
    static bool EffectsCameraSize(int players, int videoQuality, int width, int height, bool exact,
                                  int& cameraWidth, int& cameraHeight);
    int GetLevelNumber() const { return levelNumber; }
    const std::string& GetSavedFilesText() const { return savedFilesText; }
    bool IsPaused() const { return paused; }
    int GetPauseKind() const { return pauseKind; }
    bool IsOnStartScreen() const { return startScreen; }
    const char* GetRaceStateName() const { return raceStateName; }
    // The game mode chosen for a start from the configuration file (level and players).
    static int ConfigGameMode(int levelNumber, int playerCount);
    // The load timer's counter, in performance-counter ticks: the whole seconds a load
    // takes seed the random generator twice on its way, and what the load draws after
    // that (the riders' start poses on the grid) follows them. Tests and harnesses that
    // must draw the same numbers on every load, however long it takes, pin it; null
    // restores the performance counter.
    using LoadCounter = uint64_t (*)();
    static void SetLoadCounter(LoadCounter counter);

private:
    // DynamicObjectMaker (GameBrisanSettings.cpp)
    int GetPriorityThreshold() override;
    int ProbePriority(File* block) override;

    // Init's steps, in their order (GameBrisanLoad.cpp).
    void StartLoading();
    void LoadGlobalSettings();
    void PrepareLevel();
    void LoadTextsAndLoadingScreen();
    void OpenLevelArchive(const char* levelArchive, bool fastLoading);
    void SetUpCastsAndEditor();
    void BuildWorldAndTrack();
    void DressLevel(bool fastLoading);
    void PlaceRacersAndCameras();
    void CreateHudAndManagers();
    // The level's figures in the editor's watches window: player 1's speed, lap and
    // position, the counts of elements and riders; removed at exit.
    void AddLevelWatches();
    void RemoveLevelWatches();
    void LoadLevelSettingsFiles(const char* levelArchive);
    void PrepareRace();
    void OpenStartScreen();

    // The level's pieces those steps build (GameBrisanLevel.cpp).
    void SetUpLevelAndPlayers();
    // The video options the race draws with: the bikes' projected shadows.
    void ApplyVideoOptions();
    void SetLevelPaths();
    void LoadFonts();
    // The text tables of the "locale" start-up key; English, with a warning, when it has none.
    bool LoadLocaleTexts();
    void CreateCasts();
    void AddSettingsObjects();
    void LoadSounds();
    void StartMusic();
    void LoadTrackPath();
    void CreateTrack();
    void HandGroundParticlesToTrack();
    void SendInitBike();
    void ChooseRaceState();
    // False (nothing shown) when its screen did not load.
    bool ShowStartRaceMenu();

    // The scenery (GameBrisanScenery.cpp): effects, weather, particle systems, lights.
    void CreateEffects();
    void CreateEffectsCamera();
    // The scene is drawn into the window's camera again (Exit's step).
    void DeleteEffectsCamera();
    void CreateWeather();
    void CreateFogAndSky();
    void CreateParticleSystems();
    // The boost, wheelie, power-slide, heat-haze and spark systems to the bikes.
    void PublishParticleSystems();
    // The thrown weapons' bursts, fires and trails (ThrowEffects.h).
    void PublishThrowParticles();
    // The order is taken once the particle systems are made (CreateParticleSystems).
    std::vector<GameElement*> ParticleSystemsInDrawOrder(bool withHeatHaze) const;
    void UpdateParticleSystems(float dt);
    // The sparks and the riders' heat haze of an aborted race do not fly on into the next.
    void EmptyRaceParticles();
    void DeleteParticleSystems();
    void CreateLights();
    void DeleteLights();

    // The sound groups at the volumes of the settings (GameBrisan.cpp).
    void SetSoundVolumes();

    // Update's steps, in their order (GameBrisanFrame.cpp). The frame time the world runs
    // at; whether the frame goes on past the race's end, the in-game menu and the
    // race-end fade.
    float ChooseFrameEffects(float dt, int players);
    void UpdateBoostEffects(float dt, int players);
    bool LeaveOnRaceEnd();
    bool RunIngameMenu(float dt, int players);
    void ScrollFlyByGates();
    void UpdateRain(float dt);
    bool FadeOutRaceEnd(float dt);
    void UpdateSimulation(float dt);
    void UpdateCameras(float dt, int players);
    void UpdateScenery(float dt);

    // The frame's helpers.
    // Quitting from the pause: to the menus; while there are none, the game window
    // closes (the game ends in order), and without a window the race starts again.
    void QuitFromPause();
    class Camera* PlayerCamera(int player) const;
    void UpdateAudioListeners(int players);

    // Render's steps, in their order (GameBrisanRender.cpp); a player's view is false when
    // its paint failed.
    void BeginFrame(PrimaryCamera* primary, int players);
    void ApplySpeedDistortion(PrimaryCamera* primary, int players);
    bool RenderPlayerView(int player, int players);
    void PlacePlayerCamera(int player, class Camera* camera, CameraControl* control, Bike* bike);
    void DrawOpaqueScene(int players, class Camera* camera, bool worldShown);
    void DrawRiders(int player, CameraControl* control, Character* rider, bool worldShown);
    void DrawTransparentScene(int player, class Camera* camera, class Camera* scene, bool worldShown);
    void DrawRaceEndFade(PrimaryCamera* primary);

    // Render's helpers.
    void PlaceFlyByCamera(int player, class Camera* camera);
    float CameraLapFraction(const class Camera& camera, const Bike& bike) const;
    // The effects camera sees what the current camera sees (view window and offset,
    // frame matrix, clip planes).
    void SyncEffectsCamera(class EffectsCamera* camera);
    // The scene drawn into the effects camera goes to the window's camera through the
    // motion blur.
    void DrawEffectsCameraToScreen();

    // Exit's steps, in their order (GameBrisanExit.cpp; those of the scenery and the race
    // are with them).
    void StopRace();
    void RemoveRacers();
    void ClearCastsAndLevelFolders();
    void StopMusic();
    void DeleteElementsAndWorld();
    void DestroyTrack();
    void DeleteOwnedObjects();
    void ReleaseInputAndBrowser();
    void ShutDownLevelServices();
    void FreeLevelLists();
    void ReleaseSoundAndGraphics();
    void ReleaseMenusAndEditor();

    // Restart's steps, in their order (GameBrisanExit.cpp).
    void ResetClocksAndSound();
    void StopMusicForReplay();
    void ClearAbortedRace();
    void ResetRaceResults();
    void SettlePhysics();
    void BeginReplayLoading();
    void RecreateTraffic();
    void SetUpParticipants();
    void ReloadBikeSettings();
    void PlaceRacersOnGrid();
    void RestartSoundAndMusic();
    void RestartRaceState();

    // The race (GameBrisanRace.cpp): the state stack, the race views and the cameras.
    void StartStateStack(const char* name);
    void ClearStateStack();
    void CreateCameras();
    void DeactivateCameraControls();
    // Split screen: with two players, the players' halves of the window (PlayerInfo's
    // cameras), made at load and deleted at exit. Matching the window rebuilds a half
    // whose size no longer fits the window and gives both the primary camera's view.
    void CreateSplitScreen();
    void DeleteSplitScreen();
    void MatchSplitScreenToWindow();
    void ResetDriverCameras();

    // The bikes' settings files (GameBrisanSettings.cpp).
    void ReadBikeFiles(int firstProgress);

    // The editor (GameBrisanEditor.cpp).
    void SaveAllSettings();
    void LoadAllSettings();
    void SwitchToCamera(int index);
    void PauseOnLostFocus();
    void ShowTutorialMessage(int number);
    // OnMessage's answers, one a message; each ignores a message without its data.
    intptr_t QueueElementDeletion(void* data);
    intptr_t FindElementByName(void* data);
    intptr_t DisplayTutorialMessage(void* data);
    // Whether the pointer is one of `elements`; and "the state" or "the track" when one
    // of them owns it outside that list. Pointers are compared, never followed.
    bool IsLevelElement(const Object* object) const;
    const char* OwnerOutsideLevel(const Object* object) const;
    void ClearReferencesTo(GameElement* element);
    // The end of a complete frame: the queued elements still in the level are deleted.
    void DeleteQueuedElements();
    // A rider or bike selected in the browser is dropped before the racers are deleted.
    void ForgetRacersInBrowser();
    void FillBrowser();
    CObjectSettingsDialog* objectsBrowser = nullptr;
    // The editing proxy of the browser's selection (a curve guide's points).
    PositionEditorProxyDriver editorProxies;
    std::vector<RenderObject*> ownedObjects;
    std::vector<GameElement*> elements;
    std::vector<int> levelWatches;
    int levelNumber = 1;
    Color clearColour;
    std::vector<Font*> fonts;
    Fog* fog = nullptr;            // in ownedObjects
    Fog* fogMultiplayer = nullptr; // in ownedObjects
    InputMapperGameBrisan* inputMapper = nullptr;
    Skydome* skydome = nullptr; // in ownedObjects
    World* world = nullptr;
    WorldTransparencyPipeline* worldTransparency = nullptr;
    TrackPath* trackPath = nullptr; // in ownedObjects
    std::vector<GameElement*> deleteQueue;
    AmbientLight* ambientLight = nullptr;
    AmbientLight* ambientLightBikes = nullptr;
    DirectionalLight* directionalLight = nullptr;
    Rain* rain = nullptr;                      // in ownedObjects
    Rain* rain2 = nullptr;                     // in ownedObjects
    std::vector<GameElement*> particleSystems; // owned, in table order
    // Each player's spark trail, sparks and glow; player 2's sparks and glow are clones.
    GameElement* sparks[2][3] = {};
    std::vector<GameElement*> sparkClones; // owned
    // The particle systems in the order they are updated (heat haze included) and drawn.
    std::vector<GameElement*> particleUpdateOrder, particleDrawOrder;
    FullscreenEffects* fullscreenEffects = nullptr;
    class EffectsCamera* effectsCamera = nullptr; // one player and video quality 1 only
    float effectsBlendFactor = 1.0f;              // 1 - strength / 256, kept after each frame
    int effectsMode = 0;                          // 1 boost, 2 jacking, 3 woozy
    bool paused = false;
    bool pausedByPlayer = false;
    int pauseKind = 0;
    float savedGroupVolumes[8] = {};
    float levelTime = 0.0f;
    // Seconds of frames since the level loaded or restarted: the screen fades in over
    // the first one.
    float fadeInTime = 0.0f;
    float raceEndTime = 0.0f;
    bool startScreen = false;
    float flyByPosition = 0.0f;
    float flyByYaw = -9999.0f;
    float flyByBank = -9999.0f;
    float flyByCentre[3] = {};
    float savedPitch = 1.0f;
    bool onScreenMessages = false;
    float twoPlayerIdleTime = 0.0f;
    WorldPrelightingSettings prelighting;
    AudioStream* music = nullptr;

    LevelRacers racers;
    std::unique_ptr<LevelBikeTrack> bikeTrack;
    std::unique_ptr<Object> motionBlur;
    std::string savedFilesText;
    const char* raceStateName = "RaceState";
    uint64_t loadTimerStart = 0;
    bool loaded = false;

    // The race's views of the riders, installed while the level runs.
    BrisanRaceContext raceContext;
    RiderChaseSubjects chaseSubjects;
    RiderRaceView raceView;
    RiderHudView hudView;
    RiderTutorialView tutorialView;
    SpeedDistortion speedDistortion;
    // The split screen's halves, top for player 1 (null with one player).
    std::unique_ptr<SubCamera> splitScreen[2];
};

// Registers "GameBrisan" with the game states.
void RegisterIngameClasses();
