#pragma once
// The menu manager: the one owner of the menu screens of both game states (the front
// end, and the race's start screen, pause menu, tutorial box, briefings and results).
//
// Screen changes. SetMenu loads a screen at once. FadeTo names the next screen and starts
// the current one's fade-out; the first update that finds the screen faded out loads the
// next one, which fades in at once. SwitchTo does the same without waiting for the
// fade-out. Without a current screen both load at once. A next screen whose "OnLoad"
// switches on is loaded in the same update, at most kMaxForcedLoads screens an update (then
// an error names the two last and the last loaded one stays); one whose "OnLoad" fades
// on starts fading out at once. A screen named for a change that cannot be loaded (or
// whose name holds anything but letters, digits, "_" and "-") is logged and the current
// one stays, fading in again. While a change waits, no input is sent.
//
// Exit fade. StartExitFade (1 s) stops the input; while it runs Render darkens the whole
// screen with alpha 1 - the time left; the first update that finds it run out answers its
// result, or requests the in-game state "GameBrisan" for a result of 0.
//
// Save prompts (SaveGameMenu): while one is open it has the update and the drawing; the
// update answers 0 meanwhile, its "Return n" stays the prompt's own, the exit fade waits,
// and only a forced switch (SwitchTo) loads its screen behind the prompt. The commands
// "SaveGameRead" and "SaveGameStartup" read the save game, "SaveGameWrite" writes it
// with the success prompt and "SaveGameAutoSave" writes it quietly.
//
// Update order: the exit fade, the screen's update (its commands run in it), the screen
// change, then the input (unless the exit fade runs): the typed characters on the name
// entry and debriefing screens (one "key press" and one "menu select" to the selected
// item per character typed this frame, in order, until one changes the screen; a held key
// types once; a pad's select is Enter), then the menu actions below.
// Commands: "Return n" answers n in this update, "SetMenu name" fades to the screen,
// "SwitchMenu name" switches to it, "FinalFadeReturn n" starts the exit fade with result
// n; a malformed argument warns (naming command and screen) and does nothing. "SetMenu
// main" from "start" ends the title at once. "StoreMenu name" keeps a name that
// "RestoreMenu" fades to (ending the chain; "gangwar_return" answers 6 and goes on).
// "Platform a,b" and "GetLapNumber 2Laps" end the chain unless a word is "pc" or names the
// lap count. "LoadMainMenu" clears the track choice and sets one player; "StartGame" marks
// the active track tried and starts the exit fade to the race.
//
// SetMenu shows the screen "<CP>\Menu\Screens\<name>.xml" at once (the archives the
// game state added are searched), faded in, with the manager's text variables, and says
// whether it loaded; the race goes on past a screen that did not (nothing waits on it,
// nothing is drawn for it). The screen is updated and drawn by Render in the 800 x 600
// virtual screen scaled to the current camera, in the "heading" font, batched.
//
// A loaded screen takes player 0's menu input, each press once (a key held when the
// screen opens is no press): "menu up" (input action 21), "menu down" (22), "menu
// select" (25), "menu left" (23) and "menu right" (24) go to its selected item in this
// order, "menu back" (26) to the screen (its "OnBack"). "Return n" makes n the answer
// of this update. The in-game screens answer: start screen, tutorial and briefings 1;
// pause menu 1 resume, 2 restart, 3 quit; results screens 1 continue (to the
// debriefing), 3 restart, 4 the main menu.
//
// The results screens' commands ("LoadSummary" ...) and the debriefing's are in
// frontend/BrisanMenuResults.cpp; the text variables the screens show (the lap times,
// places and gang scores of a race among them) are refilled every frame
// (frontend/BrisanMenuVariables.cpp), a missing text logged once per screen.
#include "core/AudioVoice.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "core/MessageListener.h"
#include "core/Singleton.h"
#include "frontend/menu/Menu.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Clump;
class MenuScene;
class SubCamera;
class Texture;

class BrisanMenu : public Singleton<BrisanMenu>, public MessageListener {
public:
    BrisanMenu();
    ~BrisanMenu() override;

    static constexpr int kActionUp = 21;
    static constexpr int kActionDown = 22;
    static constexpr int kActionLeft = 23;
    static constexpr int kActionRight = 24;
    static constexpr int kActionSelect = 25;
    static constexpr int kActionBack = 26;
    static constexpr int kActionShiftLeft = 70, kActionShiftRight = 71, kActionShiftUp = 72, kActionShiftDown = 73;

    static constexpr const char* kScreenFolder = "<CP>\\Menu\\Screens\\";
    static constexpr const char* kScreenFont = "heading";
    static constexpr const char* kInGameState = "GameBrisan";
    static constexpr float kExitFadeSeconds = 1.0f;
    static constexpr int kMaxForcedLoads = 8;
    static constexpr float kMapMoveSeconds = 0.5f;
    static constexpr int kAnyPlayer = -1;

    // Draws a screen over the whole camera: its 800 x 600 scaled to the camera's size, in
    // the screen font, with no z test, z write or fog; the text display's scale, batching
    // and style are put back after. The manager's screens and the save prompts draw so.
    static void DrawScreenOverCamera(Menu& shown);
    // The bar font's characters (MakeBarText).
    static constexpr char kBarEmpty = '1', kBarAlternate = '2', kBarFilled = '3';

    // Shuts down first when initialised. The 3-D scene and its display settings come with
    // the menu state; withoutScene leaves them out (the in-game state).
    void Init(bool withoutScene = true);
    void Shutdown();
    bool IsInitialised() const { return initialised; }
    // Screen changes (above); the name is the screen's file name without folder and ".xml".
    void FadeTo(const std::string& name);
    void SwitchTo(const std::string& name);
    void RequestMenu(const std::string& name) { FadeTo(name); }
    const std::string& GetPendingMenu() const { return pendingMenuName; }
    // The exit fade (above); a result of 0 requests the in-game state.
    void StartExitFade(int result);
    bool IsExitFading() const { return exitFading; }
    float GetExitTimer() const { return exitTimer; }
    // The first item of the name on the current screen; nothing without one.
    void ShowItem(const std::string& name);
    void HideItem(const std::string& name);
    void EnableItem(const std::string& name);
    void DisableItem(const std::string& name);
    void SelectItemByName(const std::string& name); // the others keep their selection
    void SetItemAlter(const std::string& name, bool alter);
    void SetTextHighlight(const std::string& name, bool highlight); // static texts only
    // length characters of a bar font: the first `filled` (held to 0 .. length) kBarAlternate
    // with the flag, kBarFilled without; the rest kBarEmpty.
    static std::string MakeBarText(int filled, int length, bool alternate);
    // Logs the screen name and builds the screen; false (nothing shown) when it did not load.
    bool SetMenu(const char* name);
    void SetTextVariable(const char* name, const std::string& text);
    // The screen shown; null when none is or it did not load.
    Menu* GetScreen() const { return screen.get(); }
    // The menu's answer for the frame; 0 while nothing is chosen.
    int Update(float dt);
    // The screen's commands: "Return n" answers n (a malformed n warns and answers nothing).
    intptr_t OnMessage(int messageId, void* data) override;
    // Whether the manager answers the command of that name.
    static bool IsCommand(const std::string& name);
    void Render();
    // The cheat inputs (Shift with an arrow, read for any player after the menu input):
    // the code 0 Up, 1 Down, 2 Left, 3 Right joins the ring of the last six, and every
    // record of the cheat table whose six codes the ring ends with runs its cheat. A
    // "menu select" empties the ring.
    static constexpr int kCheatInputs = 6;
    static constexpr int kNoCheatInput = -1;
    void CheckCheatCodes(int code);
    // Control names (frontend/ControlNames.cpp). A virtual key's name: "---" unbound (-1),
    // "-" for 0, a digit or letter as itself, the keys that have one by their text as a
    // "%id%" placeholder (the screens expand it), any other by the character it types on
    // the keyboard's layout, "?" when it types none (or is no key code).
    static std::string GetKeyName(int virtualKey);
    // The control that serves the key action (0-16) for the player (0 or 1), its text
    // expanded: with a pad attached the pad's (a fixed control's text, or the button
    // the player's pad map binds to the slot); otherwise the key of the player's
    // layout with two players, else of layout 2.
    static std::string GetKeyText(int player, int action);
    // A lap time as minutes, seconds and hundredths with their unit texts; "---" for a
    // time below 0 or not finite.
    static std::string FormatRaceTime(float seconds);
    // A pad button's name: "---" for none (-1), the no-button text above button 30 (31
    // marks a slot without one), else "Button n" from 1.
    static std::string FormatButtonName(int button);

    std::string menu; // the current screen's name
    std::map<std::string, std::string> textVariables;
    std::string storedMenuName;
    // Front-end selections.
    int trackSelected = 0;
    int submission = 1;
    int unlockedTrackSelected = 0;
    float mapMoveTimer = 0.0f;
    bool mapMoving = false;
    int backPlayer = kAnyPlayer; // the player of the last "menu back"
    bool creationMode = false;   // a profile is being made over an existing one
    // The profile screens: the slot shown when the screen opened (or last stepped to) and
    // the one remembered to go back to.
    int profileOnEntry = 0;
    int rememberedProfile = 0;
    // The options: whether a command changed the profile's options since the last save,
    // and the row the options screen opens on.
    bool bindingsChanged = false;
    int lastSubOption = 0;
    // The control screens' captures (frontend/BrisanMenuBindings.h): the key binding or
    // pad slot waiting for its key or button, -1 while none is, and the value it had.
    int keyCaptureLayout = -1, keyCaptureAction = -1;
    int padCapturePad = -1, padCaptureSlot = -1;
    int keyBeforeCapture = 0, buttonBeforeCapture = 0;
    AudioVoiceHandle voiceOver;  // the location's voice-over of the track selection

    // The credits (frontend/BrisanMenuCredits.cpp): the screen with the item kCreditsItem
    // scrolls them; its "InitCredits" starts them, its "CreditsBack" leaves them as their
    // end does. The logo plates come with the menu state.
    static constexpr const char* kCreditsItem = "creditsText";
    static constexpr int kLogoCount = 6;
    static constexpr int kCreditsOptionsRow = 9; // the options' CREDITS row ("suboption9")
    float creditsScroll = 0.0f;
    void InitCredits();
    void LeaveCredits();

    // Binds the edit values into a screen before its file is read (the per-player ones
    // are the elements of the turn's player at that time).
    void RegisterVariables(Menu& target);
    // Refills the text variables of the current screen (nothing before the texts load).
    void UpdateTextVariables();
    // The 3-D scene (frontend/BrisanMenuScene.cpp); null without it.
    MenuScene* GetScene() const { return scene.get(); }
    // The showroom with the bike player slot 1 or 2 chose (its place empty while the bike
    // is locked), drawn into the menu camera; the picture goes onto every textured
    // material of the screen's "biketarget" model. Nothing without the bike or the camera.
    void DrawBikeShowroom(int player);
    // A viewport over an item's rectangle of the 800 x 600 screen (held inside it) with the
    // view window (width, height x the rectangle's height / width), its frame turned by
    // the rotation and moved to the position, depth cleared, current and begun; the main
    // camera's update is ended meanwhile. None (the main camera current and begun again)
    // for a rectangle at most 0.015 of the screen thin, a view window of 0 or less, or a
    // camera that cannot be made or begun. EndItemViewport ends and deletes it and begins
    // the main camera again.
    static std::unique_ptr<SubCamera> BeginItemViewport(const MenuRect& rect, float viewWidth,
                                                        float viewHeight, const Vector3& position,
                                                        const Quaternion& rotation);
    static void EndItemViewport(std::unique_ptr<SubCamera> viewport);
    // Every material of the model gets the alpha (0 to 255).
    static void SetClumpAlpha(Clump* clump, int alpha);
    // The track selection's map update: the camera, the routes' scrolling and the reticle
    // move on by dt (menumap::UpdateMapMotion); with the draw flag clear the map is placed
    // at once (TrackSelectionLoad). Render draws what it gave while "overlandmap" shows.
    void UpdateMap(float dt, bool draw);

    // The current profile's settings into GameParameters, applied (sound, resolution).
    static void ApplyProfileSettings();
    // The current profile's options (audio, units, vibration, layouts, resolution, pad modes)
    // into GameParameters; the resolution as TakeChosenResolution takes it.
    static void ApplyProfileOptions();
    // The chosen resolution (video_output) becomes the one in effect when the screen takes
    // it; when it does not, video_output goes back to the one in effect (logged), so the
    // options never show a resolution the game does not have.
    static void TakeChosenResolution();

private:
    // The menu actions pressed since the last update, by kMenuInputs' order.
    struct Presses;
    Presses ReadPresses();
    void SendToScreen(const Presses& presses);

    void DrawScreen();
    void ReleaseScreens();
    void LoadLogos();
    void FreeLogos();
    void UpdateCredits(float dt);
    void DrawCredits();
    void DrawLogo(int k, float top, float centreX);
    void DrawExitFade() const;
    void RunExitFade(float dt);
    // The screen change of this update; false while it waits for the fade-out.
    bool ChangeScreen(float dt);
    // Loads the screen for a change; false (logged, the current screen stays) when it cannot.
    bool LoadNextScreen(const std::string& name);
    void SendTypedCharacters();
    bool TakesTypedCharacters() const;
    void ReadCheatInputs();
    void ClearCheatInputs();

    // The screens' commands (frontend/BrisanMenuCommands.cpp) and the edit values and text
    // variables (frontend/BrisanMenuVariables.cpp).
    struct Commands;
    friend struct Commands;
    struct Variables;
    friend struct Variables;
    // The race summary's and the debriefing's commands (frontend/BrisanMenuResults.cpp).
    struct Results;
    friend struct Results;
    // A text of the refill: a missing one is logged once for the screen shown.
    std::string RefillText(int id);
    // A warning of the refill, once for the screen shown.
    void WarnOnce(const std::string& warning);
public:
    struct Bindings; // the control screens' commands and captures
private:
    // The save prompt's frame (BrisanMenuSaveGame.cpp). While a save prompt is open it has the frame: true then.
    bool UpdateSavePrompt(float dt);
    bool RenderSavePrompt();

    // The 3-D scene (BrisanMenuScene.cpp).
    void InitScene();
    void LoadMenuObjects();
    void ShutdownScene();
    void UpdateScene(float dt);
    void UpdateRider(float dt);
    // The pictures the screen's target models show, drawn before the screen.
    void DrawSceneTargets();
    // The standing rider in each visible "3dcharacter" item, drawn over the screen.
    void DrawRiders();
    void DrawShowroom(Clump& bike, bool unlocked);
    void DrawReflection(Clump& bike, bool unlocked);
    void DrawCaustics();
    void DrawMap();
    void DrawRoutes(const Quaternion& turned);
    void DrawMarkers(const Quaternion& turned);

    std::unique_ptr<Menu> screen;
    std::unique_ptr<MenuScene> scene;
    bool bikeScreenShown = false; // the last update's screen had "3dbike"
    static constexpr int kMenuActions = 6;
    // A key held when a screen opens is not a press.
    bool held[kMenuActions] = {true, true, true, true, true, true};
    int returned = 0; // the screen's "Return" of this update
    std::string pendingMenuName;
    bool forceSwitch = false;
    bool exitFading = false;
    float exitTimer = 0.0f;
    int exitResult = 0;
    bool initialised = false;
    bool loading = false; // a screen's "OnLoad" runs
    bool frontEnd = false; // the menu state's manager (not the race's)
    int justUnlockedFinishingMoves = 0; // its flag as an edit value
    int inputRing[kCheatInputs] = {kNoCheatInput, kNoCheatInput, kNoCheatInput,
                                   kNoCheatInput, kNoCheatInput, kNoCheatInput};
    int inputRingIndex = 0; // the slot the next cheat input goes to
    Texture* logos[kLogoCount] = {};
    bool creditsEnded = false; // the credits' drawing found them over; the next update leaves them
    // What the refill reported for the screen shown (emptied by each screen's load).
    std::set<int> reportedMissingTexts;
    std::set<std::string> reportedWarnings;
};
