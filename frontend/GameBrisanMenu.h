#pragma once
// The front end's game state: graphics and audio, the menus' archives, texts, fonts,
// sounds and settings, then the first screen through the menu manager; each frame the
// menus, each frame drawn over the clear colour. Created by name ("GameBrisanMenu",
// RegisterFrontendClasses).
//
// Messages: "read game data" reads the save game (SaveGamePC::Read; 1 unless the prompt
// says it failed), "write game data" writes it quietly (SaveGamePC::Write; 1 when the
// file holds the live record), "delete game element" queues the element (once) for the
// frame's end, "play intro video" plays the intro (below); any other message answers 0.
//
// The first screen is the one the race asked to come back to (GameParameters
// nextMenu, then cleared), else "language_selection" on the program's first start and
// "profile_startup" after it. The menus' own archives: "<LP>" is "<PP>Menu\" while the
// state runs; "<LP>\menuxml.dat" holds the screens.
//
// The intro (GameBrisanMenuIntro.cpp). The program's first start (GameParameters
// firstStart, without the soak test) shows the start-up picture and plays the videos
// logo 1, logo 2, the sound logo and the intro, one after the other (intro states 0 to
// 3); "menu select" of either player stops the one playing and a video that cannot be
// played passes at once. Then the menus start (state 7) with their music; nothing is
// drawn while a video plays or before the intro has ended. Any other start (back from a
// race) shows the loading bar and starts in state 7 with the music. Sixty seconds
// without menu input on "start" or "main" (no save prompt open) play the attract video
// (state 6), as "play intro video" plays the intro in state 7; the menus and a fresh
// music come back when it ends. The video player is the core seam; its default plays
// nothing.
//
// The editor (GameBrisanMenuEditor.cpp) sends its text commands through SystemMessage,
// as it does to the race: the seven settings files load and save (a save keeps the old
// file as its time-stamped copy), elements are made by class name 10 units in front of
// the camera, renamed under the naming rules of the race and deleted at the frame's end.
// Refusals go through the shell's message box.
#include "core/GameState.h"
#include "game/SettingsFiles.h"

#include <memory>
#include <string>
#include <vector>

class AudioStream;
class Cast;
class Font;
class InputMapperGameBrisan;
class ObjectsBrowser;
class RenderObject;

class GameBrisanMenu : public GameState, public DynamicObjectMaker {
public:
    static constexpr const char* kStateName = "GameBrisanMenu";
    static constexpr const char* kFirstScreen = "profile_startup";
    static constexpr const char* kLanguageScreen = "language_selection";
    static constexpr const char* kPreloadScreen = "preload";

    // The intro's states; 4 and 5 are not used.
    enum IntroState {
        kIntroLogo1 = 0,
        kIntroLogo2 = 1,
        kIntroSoundLogo = 2,
        kIntroMovie = 3,
        kIntroAttract = 6,
        kIntroMenus = 7,
    };
    static constexpr float kIdleSecondsToAttract = 60.0f;
    static constexpr float kCreateDistance = 10.0f; // units in front of the camera

    // The menus' settings files: Init reads the first kInitSettingsFiles, the editor's
    // "load settings" and "save settings" all of them. Never scrambled.
    struct SettingsFile {
        const char* cast;
        const char* folder;
        const char* file;
    };
    static const SettingsFile kSettingsFiles[7];
    static constexpr int kInitSettingsFiles = 6;
    // The casts the objects browser lists, with their shown names.
    struct BrowserCast {
        const char* cast;
        const char* shownName;
    };
    static const BrowserCast kBrowserCasts[8];

    GameBrisanMenu();
    ~GameBrisanMenu() override;
    static GameState* CreateInstance();

    void Init() override;
    void Exit() override;
    void Update(float dt) override;
    void Render() override;
    intptr_t OnMessage(int messageId, void* data) override;
    // The editor's commands; 1 for a "rename object" that renamed, else 0.
    int SystemMessage(const char* command, void* first, void* second) override;

    // The menu music ("RW:<PP>\SFX\songmenu.rws"), started afresh or stopped.
    void StartMusic();
    void StopMusic();
    // Three frames cleared to black and shown.
    void PresentBlackFrames();

    // Settings files: a missing file is skipped; dynamic blocks make their elements. A
    // save keeps the old file as its time-stamped copy and a failed one keeps the old
    // file (logged "Could not save settings to").
    void LoadSettings(Cast* cast, const char* folder, const char* file, bool scrambled);
    bool SaveSettings(Cast* cast, const char* folder, const char* file, bool scrambled);
    // An element of the class, in the created elements and the current world, placed
    // kCreateDistance in front of the camera. Unless quiet it joins the menu scene's cast
    // "level" (saved with its file, read back as a dynamic block) under the name (or "<class>_<n>", a number no member has), the browser selects it;
    // a name the cast holds already (letter case ignored) or one a settings file cannot
    // hold is refused with a box. Null when none is made.
    RenderObject* CreateObject(const char* className, const char* name, bool quiet);
    // A created element leaves the world, the created elements and the cast, and is
    // freed; any other object is left alone (false).
    bool DeleteObject(RenderObject* element);
    // The part of the name up to its last "|" and the new text; refused ("name not
    // unique" box) when another member of its cast has it, letter case ignored, and
    // for an empty name or one holding a quote or a line end.
    bool RenameObject(RenderObject* element, const char* text);

    int GetIntroState() const { return introState; }
    // Seconds without menu input on the title screens ("start", "main") while the menus
    // run and no save prompt is open; on other screens and during a video it stands still,
    // and any player's menu action sets it back to 0.
    float GetIdleTime() const { return idleTime; }
    float GetElapsedTime() const { return elapsedTime; }
    ObjectsBrowser* GetObjectsBrowser() const { return objectsBrowser.get(); }
    const std::vector<RenderObject*>& GetCreatedElements() const { return createdElements; }
    const std::vector<RenderObject*>& GetDeleteQueue() const { return deleteQueue; }
    const AudioStream* GetMusic() const { return music; }

    // DynamicObjectMaker: every dynamic block of the menus' files is made.
    int GetPriorityThreshold() override { return 0; }
    int ProbePriority(File*) override { return 0; }
    bool CreateDynamicObject(const std::string& storedType, const std::string& name) override;

private:
    void CountIdleTime(float dt);
    void StartGraphicsAndAudio();
    void OpenMenuArchives();
    void LoadTextsAndFonts();
    void CreateCastsAndSounds();
    void StartMenus();
    void RegisterSettingsObjects();
    void LoadSettingsFiles();
    void OpenFirstScreen();
    // The intro's parts (GameBrisanMenuIntro.cpp).
    void BeginStartupPicture();
    void ShowStartupPicture();
    void StartIntroOrMusic();
    // Update step 4: the intro table, or the menus; false while the menus do not run.
    bool UpdateIntro(float dt);
    // Past kIdleSecondsToAttract of idle time: the attract video.
    void StartAttractWhenIdle();
    // Black frames, no music, the video, intro state `next`; state 7 with music when the
    // video cannot be played.
    void PlayVideo(const char* path, int next);
    bool SelectPressed();
    bool DrawsNothing() const;
    intptr_t PlayIntroVideo(void* data);
    intptr_t QueueElementDeletion(void* data);
    void DeleteQueuedElements();

    // The editor's parts (GameBrisanMenuEditor.cpp).
    // Init step 11's editor part: the remote editor's settings in "misc", the browser.
    void StartEditorTools();
    // Made, listed in the cast (a dynamic member), drawn with the world and placed.
    RenderObject* MakeElement(const char* className, const std::string& name, Cast* cast);
    std::string NumberedName(const char* className, const Cast* cast);
    void FillBrowser();
    void LoadAllSettings();
    void SaveAllSettings();
    bool IsCreatedElement(const RenderObject* object) const;
    void DeleteCreatedElements();

    intptr_t ReadGameData(void* data);
    intptr_t WriteGameData(void* data);

    void ClearCasts();
    void DeleteFonts();
    void ShutDownServices();

    std::vector<Font*> fonts;
    InputMapperGameBrisan* inputMapper = nullptr;
    std::unique_ptr<ObjectsBrowser> objectsBrowser;
    std::vector<RenderObject*> createdElements; // owned
    std::vector<RenderObject*> deleteQueue;     // compared, followed only when created here
    AudioStream* music = nullptr;               // the audio layer's stream
    int introState = kIntroMenus;
    int createdCount = 0; // names "<class>_<n>"
    float elapsedTime = 0.0f;
    float idleTime = 0.0f;
    bool selectHeld = true;      // a select held when a video starts does not stop it
    Cast* loadingCast = nullptr; // the cast a settings file is read into
    bool loaded = false;
};
