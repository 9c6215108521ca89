/*
 * Runs the game's menus as one current screen, loaded by name from an XML file, and moves between
 * screens. FadeTo and SwitchTo store the next name; Update then carries the change out through
 * ChangeScreen, LoadNextScreen and SetMenu, once the old screen has faded out or at once when
 * forced. In a frame with no change pending, input becomes messages for the screen or its selected
 * item, and Shift with an arrow feeds a ring that is matched against the cheat table. Render draws
 * in layers with the exit fade on top. An open save prompt takes over both Update and Render.
 */
#include "frontend/BrisanMenu.h"
#include "frontend/BrisanMenuBindings.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/InputController.h"
#include "core/InputParameters.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"
#include "kit/gfx/engine.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/menu/MenuStaticText.h"
#include "frontend/menu/XmlParser.h"
#include "game/SaveData.h"
#include "render/Camera.h"
#include "render/Hud.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {
constexpr const char* kTrackSelection = "track_selection";
// The screens that read the typed character (and take no "menu select" from the action).
constexpr const char* kTypingScreens[] = {"profile_enter_name", "debriefing_mp", "debriefing"};
constexpr Color kExitFadeColour = Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f);

// A screen name becomes a path: letters, digits, "_" and "-" only.
bool IsScreenName(const std::string& name) {
    // The empty test is needed because all_of accepts an empty range. "track_selection" passes,
    // while "../menu" fails at its first dot, so a name cannot lead out of the screen folder.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Player 0's menu actions and what each sends, in the order they are sent; the last
// goes to the screen, the others to its selected item.
struct MenuInput {
    int action;
    const MessageName& message;
};
// The position in this table is also the index into held and Presses::input, so a reordering must
// be matched by kSelectInput and kBackInput below.
const MenuInput kMenuInputs[] = {
    {BrisanMenu::kActionUp, messages::kMenuUp},       {BrisanMenu::kActionDown, messages::kMenuDown},
    {BrisanMenu::kActionSelect, messages::kMenuSelect}, {BrisanMenu::kActionLeft, messages::kMenuLeft},
    {BrisanMenu::kActionRight, messages::kMenuRight},   {BrisanMenu::kActionBack, messages::kMenuBack},
};
constexpr int kSelectInput = 2, kBackInput = 5; // in kMenuInputs

// The cheat inputs, Shift with an arrow, in the order they are read, and their codes.
enum CheatCode { kCheatUp = 0, kCheatDown = 1, kCheatLeft = 2, kCheatRight = 3 };
struct CheatInput {
    int action;
    CheatCode code;
};
constexpr CheatInput kCheatKeys[] = {{BrisanMenu::kActionShiftUp, kCheatUp},
                                     {BrisanMenu::kActionShiftDown, kCheatDown},
                                     {BrisanMenu::kActionShiftLeft, kCheatLeft},
                                     {BrisanMenu::kActionShiftRight, kCheatRight}};
// The cheat table: six codes in the order they are entered, and the cheat they run.
struct CheatRecord {
    CheatCode codes[BrisanMenu::kCheatInputs];
    void (*cheat)();
};
constexpr int kLowerMedal = 1, kHigherMedal = 2;
constexpr int kSoakCount = 3; // the soak test's count
// Codes are listed oldest first: the first record runs after left, right, down, down, up, left.
// The whole table is searched on each input, so two records with equal codes would both run.
const CheatRecord kCheatTable[] = {
    {{kCheatLeft, kCheatRight, kCheatDown, kCheatDown, kCheatUp, kCheatLeft}, [] { CheatUnlockAllBikes(); }},
    {{kCheatRight, kCheatDown, kCheatLeft, kCheatLeft, kCheatUp, kCheatDown}, [] { CheatUnlockAllTracks(); }},
    {{kCheatDown, kCheatRight, kCheatRight, kCheatLeft, kCheatUp, kCheatUp}, [] { CheatUnlockSelectedBike(); }},
    {{kCheatRight, kCheatRight, kCheatLeft, kCheatDown, kCheatDown, kCheatUp}, [] {}}, // does nothing
    {{kCheatLeft, kCheatLeft, kCheatRight, kCheatUp, kCheatRight, kCheatDown}, [] { CheatWin(kLowerMedal); }},
    {{kCheatDown, kCheatLeft, kCheatDown, kCheatDown, kCheatLeft, kCheatLeft}, [] { CheatWin(kHigherMedal); }},
    {{kCheatUp, kCheatDown, kCheatDown, kCheatRight, kCheatDown, kCheatUp}, [] { CheatLose(); }},
    {{kCheatLeft, kCheatUp, kCheatUp, kCheatRight, kCheatRight, kCheatUp}, [] { CheatStartSoaking(kSoakCount); }},
};
constexpr int kMenuPlayer = 0;
constexpr int kPadSelectButton = 0; // a pad's select on the typing screens is Enter
constexpr char kEnterKey = 13;

} // namespace

// May be called again without a Shutdown in between: the screens of the earlier use are released
// first. With withoutScene set, an existing scene is still taken down but no new one is built.
void BrisanMenu::Init(bool withoutScene) {
    if (initialised) {
        ReleaseScreens(); // the race's text variables stay
    }
    frontEnd = !withoutScene; // the 3-D scene and its display settings come with the menu state
    ShutdownScene();
    if (frontEnd) {
        InitScene();
        LoadLogos();
    }
    mapMoveTimer = kMapMoveSeconds;
    mapMoving = false;
    backPlayer = kAnyPlayer;
    initialised = true;
}

// Unlike ReleaseScreens alone, this also forgets the text variables, so the next Init starts
// without any.
void BrisanMenu::Shutdown() {
    if (voiceOver) {
        RwAudio::Instance()->DestroyVoice(voiceOver);
    }
    voiceOver = nullptr;
    FreeLogos();
    ReleaseScreens();
    ShutdownScene();
    SaveGameMenu::Instance()->Close(); // a prompt's screen uses the ending state's fonts and pictures
    textVariables.clear();
}

// Drops the current screen together with each outstanding request, including a half-run exit fade,
// so that none of it carries over into the next use.
void BrisanMenu::ReleaseScreens() {
    menu.clear();
    screen.reset();
    pendingMenuName.clear();
    storedMenuName.clear();
    forceSwitch = false;
    exitFading = false;
    exitTimer = 0.0f;
    exitResult = 0;
    initialised = false;
}

// Only asks for the change; ChangeScreen loads the screen once the fade-out has ended. A second
// request before then replaces the first name.
void BrisanMenu::FadeTo(const std::string& name) {
    pendingMenuName = name;
    if (loading) {
        return; // the change after the load starts the fade-out
    }
    if (screen) {
        screen->StartTransition(Menu::kTransitionFadingOut);
    } else {
        forceSwitch = true; // nothing to fade out
    }
}

// With forceSwitch set, ChangeScreen does not wait for a fade-out. Called from a screen's
// "OnLoad", it makes ChangeScreen load the next screen within the same frame.
void BrisanMenu::SwitchTo(const std::string& name) {
    pendingMenuName = name;
    forceSwitch = true;
}

// A result other than 0 is handed to the caller of Update when the fade ends; 0 requests the
// in-game state instead.
void BrisanMenu::StartExitFade(int result) {
    exitResult = result;
    exitTimer = kExitFadeSeconds;
    exitFading = true;
}

// The frame that brings the timer to 0 returns without acting, so the fully black picture can be
// drawn once before the next call leaves the menu.
void BrisanMenu::RunExitFade(float dt) {
    if (!exitFading) {
        return;
    }
    if (exitTimer > 0.0f) {
        exitTimer = std::max(0.0f, exitTimer - dt);
        return;
    }
    if (exitResult != 0) {
        // The exchange clears the stored result, and Update resets returned at its start, so the
        // caller gets the result from a single Update.
        returned = std::exchange(exitResult, 0);
    } else {
        MainProgram::Instance()->RequestGame(kInGameState);
    }
    exitFading = false;
}

// Returns false while the old screen is still fading out. Otherwise it loads the pending screen,
// and goes on loading as long as each new one forces another switch from its "OnLoad".
bool BrisanMenu::ChangeScreen(float dt) {
    if (screen && screen->GetTransitionState() != Menu::kTransitionFadedOut && !forceSwitch) {
        return false;
    }
    std::string previous = menu;
    for (int loads = 0; !pendingMenuName.empty(); ++loads) {
        // Two screens that force a switch to each other would loop here forever. After
        // kMaxForcedLoads loads the request is dropped and the screen loaded last stays.
        if (loads == kMaxForcedLoads) {
            DebugError("BrisanMenu: \"%s\" and \"%s\" keep switching to each other; \"%s\" stays\n",
                       previous.c_str(), pendingMenuName.c_str(), menu.c_str());
            pendingMenuName.clear();
            break;
        }
        // Cleared before the load, so that a true value afterwards can only come from the new
        // screen's own "OnLoad".
        forceSwitch = false;
        const std::string next = std::exchange(pendingMenuName, std::string());
        // Sent before the screen loads, and again on each later change to this screen until a
        // track has been completed.
        if (next == kTrackSelection && GameParameters::Instance()->GetSaveData(true)->CountCompletedTracks() == 0) {
            MessageServer::Instance()->SendMessage(0, messages::kPlayIntroVideo.Id(), nullptr);
        }
        previous = menu;
        if (!LoadNextScreen(next) || !forceSwitch) {
            break;
        }
    }
    forceSwitch = false;
    if (screen) {
        // A fade its "OnLoad" asked for goes on; otherwise the screen fades in.
        screen->StartTransition(pendingMenuName.empty() ? Menu::kTransitionFadingIn : Menu::kTransitionFadingOut);
        // Update has already updated the old screen in this frame; the new one gets its first
        // update here, before it is drawn.
        screen->Update(dt);
    }
    return true;
}

bool BrisanMenu::LoadNextScreen(const std::string& name) {
    if (!IsScreenName(name)) {
        DebugWarning("BrisanMenu: \"%s\" is no screen name (letters, digits, _ and - only); \"%s\" stays\n",
                     name.c_str(), menu.c_str());
        return false;
    }
    // SetMenu destroys whatever screen holds, so the current one is moved aside first. If the load
    // fails, it is put back with its name and the player still has a screen.
    std::unique_ptr<Menu> current = std::move(screen);
    const std::string currentName = menu;
    SetMenu(name.c_str());
    if (!screen) {
        DebugError("BrisanMenu::SetMenu could not find menu <%s>; \"%s\" stays\n", name.c_str(),
                   currentName.c_str());
        menu = currentName;
        screen = std::move(current);
        return false;
    }
    return true;
}

// A null or empty name just removes the current screen and returns false. After a failed load menu
// still holds the new name; LoadNextScreen puts the old one back.
bool BrisanMenu::SetMenu(const char* name) {
    menu = name ? name : "";
    Debug::Instance()->WriteLog(StringUtil::Format("BrisanMenu: %s\n", menu.c_str()).c_str());
    // Marks each action as already down, so a key still held from the previous screen counts as a
    // press only after it has been released and pushed again.
    std::fill(std::begin(held), std::end(held), true);
    screen.reset();
    if (menu.empty()) {
        return false;
    }
    reportedMissingTexts.clear();
    reportedWarnings.clear();
    // The screen is current while it loads: its "OnLoad" commands act on its items.
    screen = std::make_unique<Menu>();
    // The copy, the owner and the registered variables must be in place before Load, because
    // "OnLoad" commands already run during it.
    screen->textVariables = textVariables;
    screen->SetOwner(this);
    RegisterVariables(*screen);
    loading = true; // its "OnLoad" may ask for the next screen
    const bool read = screen->Load(XmlParser::ParseGameFile(kScreenFolder + menu + ".xml", true));
    loading = false;
    if (!read) {
        screen.reset();
        return false;
    }
    screen->StartTransition(Menu::kTransitionFadingIn);
    // Update refreshed the text variables before this screen existed, so they are refreshed again
    // ahead of its first drawing.
    UpdateTextVariables();
    return true;
}

// Stored twice: the menu's own map outlives the screens and is copied into each new one, while the
// current screen reads its own copy. A null name counts as the empty key.
void BrisanMenu::SetTextVariable(const char* name, const std::string& text) {
    const std::string key = name ? name : "";
    textVariables[key] = text;
    if (screen) {
        screen->textVariables[key] = text;
    }
}

// One flag for each entry of kMenuInputs, true only in the frame in which the action goes down.
struct BrisanMenu::Presses {
    bool input[kMenuActions] = {};
};

// Returns 0 except in the frame in which an exit fade with a result ends. The screen is updated
// before the pending name is tested, so a change it asks for starts in this frame; one asked for
// by the input below waits for the next.
int BrisanMenu::Update(float dt) {
    returned = 0;
    if (UpdateSavePrompt(dt)) {
        return 0; // the prompt has the frame; its answer is its own
    }
    RunExitFade(dt);
    if (screen) {
        UpdateTextVariables();
        screen->Update(dt);
    }
    if (!pendingMenuName.empty()) {
        ChangeScreen(dt);
        return returned; // no input while the screen changes
    }
    // Read even during an exit fade or a key capture, so that held stays current and no old press
    // turns up afterwards.
    const Presses presses = ReadPresses();
    if (screen && !exitFading && !Bindings::UpdateCapture(*this, presses.input[kBackInput])) {
        SendTypedCharacters();
        SendToScreen(presses);
        ReadCheatInputs();
    }
    UpdateScene(dt);
    UpdateCredits(dt);
    return returned;
}

void BrisanMenu::ReadCheatInputs() {
    InputController* input = InputController::Instance();
    for (const CheatInput& cheat : kCheatKeys) {
        if (input->GetValue(cheat.action, kAnyPlayer) != 0.0f) {
            CheckCheatCodes(cheat.code);
        }
    }
}

// The write position can stay where it is, since CheckCheatCodes compares backwards from the
// newest entry wherever that lies.
void BrisanMenu::ClearCheatInputs() { std::fill(std::begin(inputRing), std::end(inputRing), kNoCheatInput); }

// Stores the code in the ring, then compares the last kCheatInputs entries with each record,
// newest first. The index moves on only after the comparison, as it must point at the newest entry
// until then.
void BrisanMenu::CheckCheatCodes(int code) {
    inputRing[inputRingIndex] = code;
    for (const CheatRecord& record : kCheatTable) {
        bool matches = true;
        for (int back = 0; back < kCheatInputs && matches; ++back) {
            // Adding kCheatInputs keeps the remainder from going negative. With six slots, index 2
            // and back 3 give (2 - 3 + 6) % 6 = 5, which is compared with codes[2].
            const int slot = (inputRingIndex - back + kCheatInputs) % kCheatInputs;
            matches = inputRing[slot] == record.codes[kCheatInputs - 1 - back];
        }
        if (matches) {
            record.cheat();
        }
    }
    inputRingIndex = (inputRingIndex + 1) % kCheatInputs;
}

bool BrisanMenu::TakesTypedCharacters() const {
    return std::find(std::begin(kTypingScreens), std::end(kTypingScreens), menu) != std::end(kTypingScreens);
}

// Sends each character as a key press followed by a select to the selected item. The selection is
// looked up anew for each character, because the one before may have moved it or asked for another
// screen.
void BrisanMenu::SendTypedCharacters() {
    if (!TakesTypedCharacters()) {
        return;
    }
    InputController* input = InputController::Instance();
    std::string typed = input->GetTypedText();
    if (input->IsButtonPressed(kPadSelectButton, kMenuPlayer)) {
        typed += kEnterKey;
    }
    for (char character : typed) {
        MenuItem* selected = screen ? screen->GetSelectedItem() : nullptr;
        if (!selected || !pendingMenuName.empty() || exitFading) {
            return; // the rest would go to a screen that is leaving
        }
        selected->OnMessage(messages::kKeyPress.Id(), &character);
        // The key press may have removed the screen or changed the selection, so the old pointer
        // is only compared here and used again if it is still the selected item.
        if (screen && screen->GetSelectedItem() == selected) {
            selected->OnMessage(messages::kMenuSelect.Id(), nullptr);
        }
    }
}

// Turns held state into presses: an action that is down for three frames gives true in the first
// and false in the next two.
BrisanMenu::Presses BrisanMenu::ReadPresses() {
    InputController* input = InputController::Instance();
    static_assert(std::size(kMenuInputs) == kMenuActions);
    Presses presses;
    for (int i = 0; i < kMenuActions; ++i) {
        const bool down = input->GetValue(kMenuInputs[i].action, kMenuPlayer) != 0.0f;
        presses.input[i] = down && !held[i];
        held[i] = down;
    }
    return presses;
}

void BrisanMenu::SendToScreen(const Presses& presses) {
    // The screen is tested on each pass because a message may remove it. The selected item is also
    // fetched anew, so with up and select in one frame, the select goes to the item that up moved
    // to.
    for (int i = 0; i < kMenuActions && screen; ++i) {
        if (!presses.input[i] || (i == kSelectInput && TakesTypedCharacters())) {
            continue; // the typed Enter selects there
        }
        if (i == kSelectInput) {
            ClearCheatInputs(); // a sequence is entered without selecting in between
        }
        const int message = kMenuInputs[i].message.Id();
        if (i == kBackInput) {
            screen->OnMessage(message, nullptr);
        } else if (MenuItem* selected = screen->GetSelectedItem()) {
            selected->OnMessage(message, nullptr);
        }
    }
}

// Fits the screen to the camera's size and draws it without depth test or fog, so later items
// cover earlier ones. The font style, global scale and batch mode are put back afterwards for
// other users of the shared TextDisplay.
void BrisanMenu::DrawScreenOverCamera(Menu& shown) {
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (!camera) {
        return;
    }
    const float scaleX = camera->GetWidth() * Menu::kScalePerWidth;
    const float scaleY = camera->GetHeight() * Menu::kScalePerHeight;
    shown.SetScale(scaleX, scaleY);
    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    display->SetFont(kScreenFont);
    const float globalX = display->globalScaleX, globalY = display->globalScaleY;
    display->globalScaleX = scaleX;
    display->globalScaleY = scaleY;
    const bool batched = display->GetBatchMode();
    display->SetBatchMode(true);
    RenderStateSaver states;
    states.Set(kit::gfx::kStateZTest, 0);
    states.Set(kit::gfx::kStateZWrite, 0);
    states.Set(kit::gfx::kStateFog, 0);
    shown.Render();
    display->SetBatchMode(batched);
    display->globalScaleX = globalX;
    display->globalScaleY = globalY;
    display->PopStyle();
}

void BrisanMenu::DrawScreen() {
    if (screen) {
        DrawScreenOverCamera(*screen);
    }
}

// The order decides what covers what: the riders are drawn over the screen, and the exit fade
// comes last so that it darkens everything before it.
void BrisanMenu::Render() {
    if (RenderSavePrompt()) {
        return;
    }
    DrawSceneTargets();
    DrawScreen();
    DrawRiders();
    if (screen && screen->HasItem(kCreditsItem)) {
        DrawCredits();
    }
    DrawExitFade();
}

void BrisanMenu::DrawExitFade() const {
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (!exitFading || !camera) {
        return;
    }
    const float whole[4] = {0.0f, 0.0f, float(camera->GetWidth()), float(camera->GetHeight())};
    Color colour = kExitFadeColour;
    // The opacity rises as the timer runs down: 0 at the start, 0.75 with a quarter of the time
    // left, and 1 at the end.
    colour.a = 1.0f - exitTimer / kExitFadeSeconds;
    RenderStateSaver states;
    states.Set(kit::gfx::kStateZTest, 0);
    states.Set(kit::gfx::kStateZWrite, 0);
    states.Set(kit::gfx::kStateFog, 0);
    RenderUtil::DrawBlendedRect(whole, colour);
}

// This and the similar calls below do nothing without a screen or when it has no such item, so
// callers can name items that only some screens have.
void BrisanMenu::ShowItem(const std::string& name) {
    if (screen && screen->HasItem(name)) {
        screen->GetItem(name)->Show();
    }
}

void BrisanMenu::HideItem(const std::string& name) {
    if (screen && screen->HasItem(name)) {
        screen->GetItem(name)->Hide();
    }
}

void BrisanMenu::EnableItem(const std::string& name) {
    if (screen && screen->HasItem(name)) {
        screen->GetItem(name)->Enable();
    }
}

void BrisanMenu::DisableItem(const std::string& name) {
    if (screen && screen->HasItem(name)) {
        screen->GetItem(name)->Disable();
    }
}

void BrisanMenu::SelectItemByName(const std::string& name) {
    if (screen && screen->HasItem(name)) {
        screen->GetItem(name)->Select();
    }
}

void BrisanMenu::SetItemAlter(const std::string& name, bool alter) {
    if (screen && screen->HasItem(name)) {
        screen->GetItem(name)->SetAlter(alter);
    }
}

void BrisanMenu::SetTextHighlight(const std::string& name, bool highlight) {
    if (!screen || !screen->HasItem(name)) {
        return;
    }
    // An item of another kind gives a null pointer here and is left unchanged.
    if (auto* text = dynamic_cast<MenuStaticText*>(screen->GetItem(name))) {
        text->SetHighlight(highlight);
    }
}

std::string BrisanMenu::MakeBarText(int filled, int length, bool alternate) {
    // The length is raised to 0 first because std::clamp needs its lower limit not to exceed the
    // upper. For length 5, filled 3 gives three filled and two empty characters, and filled 7
    // gives five filled; a negative length gives an empty text.
    length = std::max(0, length);
    filled = std::clamp(filled, 0, length);
    return std::string(size_t(filled), alternate ? kBarAlternate : kBarFilled) + std::string(size_t(length - filled), kBarEmpty);
}
