#include "frontend/BrisanMenu.h"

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
constexpr const char* kUnboundKey = "---";
constinit const MessageName kPlayIntroVideo{"play intro video"};
constexpr const char* kTrackSelection = "track_selection";
// The screens that read the typed character (and take no "menu select" from the action).
constexpr const char* kTypingScreens[] = {"profile_enter_name", "debriefing_mp", "debriefing"};
constexpr Color kExitFadeColour = Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f);

// A screen name becomes a path: letters, digits, "_" and "-" only.
bool IsScreenName(const std::string& name) {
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
const MenuInput kMenuInputs[] = {
    {BrisanMenu::kActionUp, messages::kMenuUp},       {BrisanMenu::kActionDown, messages::kMenuDown},
    {BrisanMenu::kActionSelect, messages::kMenuSelect}, {BrisanMenu::kActionLeft, messages::kMenuLeft},
    {BrisanMenu::kActionRight, messages::kMenuRight},   {BrisanMenu::kActionBack, messages::kMenuBack},
};
constexpr int kSelectInput = 2, kBackInput = 5; // in kMenuInputs
constexpr int kMenuPlayer = 0;
constexpr int kPadSelectButton = 0; // a pad's select on the typing screens is Enter
constexpr char kEnterKey = 13;
constexpr int kOnePlayerLayout = 2;
constexpr const char* kPauseMenu = "ingame_menu";
constexpr const char* kGangWarSummary = "ingame_mp_summary_gangwar";
constexpr const char* kTutorialMenu = "tutorial";
constexpr const char* kTutorialTextVariable = "%tutorial_text%";

// What the panels say (the menus bring the texts of the locale).
constexpr const char* kPausedTitle = "Paused";
constexpr const char* kGoOnKeys = "Enter or Esc: go on";
constexpr const char* kQuitKeyLine = "Q: quit the game";
constexpr const char* kWonTitle = "You won";
constexpr const char* kOverTitle = "Race over";
constexpr const char* kRaceAgainKey = "Enter: race again";
constexpr const char* kTutorialTitle = "Tip";
// A tutorial's text is broken at spaces into lines of at most this many characters.
constexpr size_t kTutorialLineLength = 44;
constexpr const char* kMedalNames[] = {"none", "silver", "gold"}; // GameParameters::medal
// The results screens' lap rows and their variables.
constexpr int kResultLaps = 5;
constexpr const char* kLapTimeVariables[2] = {"%%eg_laptime%d%%", "%%eg_player2_laptime%d%%"};
constexpr const char* kNoLapTime = "--:--:--";
constexpr int kMedals = 3;

// The panel as laid out on a 640 x 480 screen, scaled to the screen's height.
constexpr float kLayoutHeight = 480.0f;
constexpr float kLineHeight = 32.0f;
constexpr float kPanelWidthShare = 0.6f; // of the screen's width
constexpr Color kPanelColour = Color::FromRGBA(0.0f, 0.0f, 0.0f, 0.7f);
constexpr Color kTitleColour = Color::FromRGBA(1.0f, 0.85f, 0.3f, 1.0f);
constexpr Color kLineColour = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);

// "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th", "21st"; "-" before a place is known.
std::string Ordinal(int position) {
    if (position < 1) {
        return "-";
    }
    const int lastTwo = position % 100, last = position % 10;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    }
    return StringUtil::Format("%d%s", position, suffix);
}

// The words of the text in lines of at most `length` characters (a longer word stands
// alone on its line).
std::vector<std::string> WrapWords(const std::string& text, size_t length) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const size_t end = space == std::string::npos ? text.size() : space;
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (!line.empty() && line.size() + 1 + word.size() > length) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

const char* MedalName(int medal) { return medal >= 0 && medal < kMedals ? kMedalNames[medal] : "none"; }

// The lines centred in a dark box in the middle of the screen, the first as the title.
void DrawPanel(const std::vector<std::string>& lines) {
    RwGraphics* graphics = RwGraphics::Instance();
    const float width = float(graphics->GetScreenWidth()), height = float(graphics->GetScreenHeight());
    const float scale = height / kLayoutHeight;
    const float lineHeight = kLineHeight * scale;
    const float panel[4] = {width * (1.0f - kPanelWidthShare) * 0.5f,
                            (height - lineHeight * float(lines.size() + 1)) * 0.5f, width * kPanelWidthShare,
                            lineHeight * float(lines.size() + 1)};
    RenderStateSaver states;
    states.Set(kit::gfx::kStateZTest, 0);
    states.Set(kit::gfx::kStateZWrite, 0);
    states.Set(kit::gfx::kStateFog, 0);
    RenderUtil::DrawBlendedRect(panel, kPanelColour);
    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    display->SetFont("normal");
    display->SetStyleScale(scale, scale);
    const int horizontal = display->defaultHorizontalAlignment, vertical = display->defaultVerticalAlignment;
    display->defaultHorizontalAlignment = TextDisplay::kAlignCenter;
    display->defaultVerticalAlignment = TextDisplay::kAlignCenter;
    for (size_t i = 0; i < lines.size(); ++i) {
        display->SetStyleColour(i == 0 ? kTitleColour : kLineColour);
        const float row[4] = {panel[0], panel[1] + lineHeight * (float(i) + 0.5f), panel[2], lineHeight};
        display->PrintInRect(lines[i], row);
    }
    display->defaultHorizontalAlignment = horizontal;
    display->defaultVerticalAlignment = vertical;
    display->PopStyle();
}
} // namespace

void BrisanMenu::Init(bool withoutScene) {
    if (initialised) {
        ReleaseScreens(); // what tests queued and the race's text variables stay
    }
    frontEnd = !withoutScene; // the 3-D scene and its display settings come with the menu state
    mapMoveTimer = kMapMoveSeconds;
    mapMoving = false;
    backPlayer = kAnyPlayer;
    initialised = true;
}

void BrisanMenu::Shutdown() {
    if (voiceOver) {
        RwAudio::Instance()->DestroyVoice(voiceOver);
    }
    voiceOver = nullptr;
    ReleaseScreens();
    SaveGameMenu::Instance()->Close(); // a prompt's screen uses the ending state's fonts and pictures
    textVariables.clear();
    queuedAnswers.clear();
}

void BrisanMenu::ReleaseScreens() {
    menu.clear();
    screen.reset();
    pendingMenuName.clear();
    storedMenuName.clear();
    forceSwitch = false;
    exitFading = false;
    exitTimer = 0.0f;
    exitResult = 0;
    lastTyped = 0;
    initialised = false;
}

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

void BrisanMenu::SwitchTo(const std::string& name) {
    pendingMenuName = name;
    forceSwitch = true;
}

void BrisanMenu::StartExitFade(int result) {
    exitResult = result;
    exitTimer = kExitFadeSeconds;
    exitFading = true;
}

void BrisanMenu::RunExitFade(float dt) {
    if (!exitFading) {
        return;
    }
    if (exitTimer > 0.0f) {
        exitTimer = std::max(0.0f, exitTimer - dt);
        return;
    }
    if (exitResult != 0) {
        returned = std::exchange(exitResult, 0);
    } else {
        MainProgram::Instance()->RequestGame(kInGameState);
    }
    exitFading = false;
}

bool BrisanMenu::ChangeScreen(float dt) {
    if (screen && screen->GetTransitionState() != Menu::kTransitionFadedOut && !forceSwitch) {
        return false;
    }
    std::string previous = menu;
    for (int loads = 0; !pendingMenuName.empty(); ++loads) {
        if (loads == kMaxForcedLoads) {
            DebugError("BrisanMenu: \"%s\" and \"%s\" keep switching to each other; \"%s\" stays\n",
                       previous.c_str(), pendingMenuName.c_str(), menu.c_str());
            pendingMenuName.clear();
            break;
        }
        forceSwitch = false;
        const std::string next = std::exchange(pendingMenuName, std::string());
        if (next == kTrackSelection && GameParameters::Instance()->GetSaveData(true)->CountCompletedTracks() == 0) {
            MessageServer::Instance()->SendMessage(0, kPlayIntroVideo.Id(), nullptr);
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

void BrisanMenu::SetMenu(const char* name) {
    menu = name ? name : "";
    Debug::Instance()->WriteLog(StringUtil::Format("BrisanMenu: %s\n", menu.c_str()).c_str());
    std::fill(std::begin(held), std::end(held), true);
    quitHeld = true;
    screen.reset();
    if (menu.empty()) {
        return;
    }
    FillResults();
    // The screen is current while it loads: its "OnLoad" commands act on its items.
    screen = std::make_unique<Menu>();
    screen->textVariables = textVariables;
    screen->SetOwner(this);
    RegisterVariables(*screen);
    loading = true; // its "OnLoad" may ask for the next screen
    const bool read = screen->Load(XmlParser::ParseGameFile(kScreenFolder + menu + ".xml", true));
    loading = false;
    if (!read) {
        screen.reset();
        return;
    }
    screen->StartTransition(Menu::kTransitionFadingIn);
    UpdateTextVariables();
    HideWhatTheResultsLeaveOut();
}

void BrisanMenu::FillResults() {
    if (!IsResultsScreen()) {
        return;
    }
    const GameParameters* parameters = GameParameters::Instance();
    for (int lap = 1; lap <= kResultLaps; ++lap) {
        for (int player = 0; player < 2; ++player) {
            const float time = parameters->lapTimes[lap - 1][player];
            SetTextVariable(StringUtil::Format(kLapTimeVariables[player], lap).c_str(),
                            time > 0.0f ? Hud::FormatTime(time, true) : kNoLapTime);
        }
    }
    SetTextVariable("%eg_position%", Ordinal(parameters->racePosition[0]));
    SetTextVariable("%eg_player2_position%", Ordinal(parameters->racePosition[1]));
    SetTextVariable("%eg_goodpoints%", std::to_string(parameters->scores[0]));
    SetTextVariable("%eg_badpoints%", std::to_string(parameters->scores[1]));
    for (const char* reason : {"%failure_text1%", "%failure_text2%"}) {
        textVariables.emplace(reason, ""); // the race may have said why
    }
}

void BrisanMenu::HideWhatTheResultsLeaveOut() {
    if (!IsResultsScreen()) {
        return;
    }
    const GameParameters* parameters = GameParameters::Instance();
    std::vector<std::string> hidden;
    const auto hideLaps = [&](const char* row, int ridden) {
        for (int lap = 0; lap <= kResultLaps; ++lap) {
            if (lap == 0 || lap > ridden) {
                hidden.push_back(StringUtil::Format(row, lap, "head"));
                hidden.push_back(StringUtil::Format(row, lap, "time"));
            }
        }
    };
    if (parameters->player_count == 2) {
        hideLaps("lap%d_%s", parameters->laps);
        hideLaps("lap%d_p2_%s", parameters->laps);
        const bool firstWins = parameters->game_mode == kGameModeTwoPlayerGangWar
                                   ? parameters->scores[0] >= parameters->scores[1]
                                   : parameters->racePosition[0] <= parameters->racePosition[1];
        const bool tie = parameters->game_mode != kGameModeTwoPlayerGangWar &&
                         parameters->racePosition[0] == parameters->racePosition[1];
        hidden.insert(hidden.end(), {firstWins ? "p1_looser" : "p1_winner",
                                     tie ? "p2_looser" : firstWins ? "p2_winner" : "p2_looser"});
    } else {
        const bool gangWar = parameters->game_mode == kGameModeGangWar;
        hideLaps("lap%d_%s", gangWar ? 0 : parameters->laps);
        hidden.push_back(gangWar && parameters->medal != 0 ? "ganglost" : "gangwon");
        if (!gangWar) {
            hidden.push_back("ganglost");
        }
        static const std::vector<std::string> kMedalHides[kMedals] = {
            {"silver_img", "gold_img", "silver_txt", "gold_txt"},
            {"gold_txt", "gold_img", "failed_txt"},
            {"silver_txt", "silver_img"},
        };
        const std::vector<std::string>& medalHides = kMedalHides[std::clamp(parameters->medal, 0, kMedals - 1)];
        hidden.insert(hidden.end(), medalHides.begin(), medalHides.end());
    }
    for (const std::string& name : hidden) {
        if (screen->HasItem(name)) {
            screen->GetItem(name)->Hide();
        }
    }
}

void BrisanMenu::SetTextVariable(const char* name, const std::string& text) {
    const std::string key = name ? name : "";
    textVariables[key] = text;
    if (screen) {
        screen->textVariables[key] = text;
    }
}

bool BrisanMenu::AnswersSelect() const {
    return menu == "ingame_start_race" || IsPauseMenu() || menu == kTutorialMenu ||
           menu.compare(0, 6, "start_") == 0 || IsResultsScreen();
}

bool BrisanMenu::IsResultsScreen() const {
    return menu == "ingame_mission_summary" || menu == "ingame_mission_failed_summary" ||
           menu == "ingame_mp_summary_gangwar" || menu == "ingame_mp_summary_race";
}

bool BrisanMenu::IsPauseMenu() const { return menu == kPauseMenu; }

struct BrisanMenu::Presses {
    bool input[kMenuActions] = {};
    bool quit = false;
};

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
    if (!queuedAnswers.empty()) {
        int answer = queuedAnswers.front();
        queuedAnswers.pop_front();
        return answer;
    }
    if (!pendingMenuName.empty()) {
        ChangeScreen(dt);
        return returned; // no input while the screen changes
    }
    const Presses presses = ReadPresses();
    if (!screen) {
        return returned != 0 ? returned : AnswerByKeys(presses);
    }
    if (!exitFading) {
        SendTypedCharacter();
        SendToScreen(presses);
    }
    return returned;
}

bool BrisanMenu::TakesTypedCharacters() const {
    return std::find(std::begin(kTypingScreens), std::end(kTypingScreens), menu) != std::end(kTypingScreens);
}

void BrisanMenu::SendTypedCharacter() {
    if (!TakesTypedCharacters()) {
        return;
    }
    InputController* input = InputController::Instance();
    char typed = input->IsButtonPressed(kPadSelectButton, kMenuPlayer) ? kEnterKey : input->GetTypedChar();
    const char seen = std::exchange(lastTyped, typed);
    if (typed == 0 || typed == seen) {
        return;
    }
    if (MenuItem* selected = screen->GetSelectedItem()) {
        selected->OnMessage(messages::kKeyPress.Id(), &typed);
        if (screen && screen->GetSelectedItem() == selected) {
            selected->OnMessage(messages::kMenuSelect.Id(), nullptr);
        }
    }
}

BrisanMenu::Presses BrisanMenu::ReadPresses() {
    InputController* input = InputController::Instance();
    static_assert(std::size(kMenuInputs) == kMenuActions);
    Presses presses;
    for (int i = 0; i < kMenuActions; ++i) {
        const bool down = input->GetValue(kMenuInputs[i].action, kMenuPlayer) != 0.0f;
        presses.input[i] = down && !held[i];
        held[i] = down;
    }
    const bool quit = input->GetTypedChar() == kQuitKey;
    presses.quit = quit && !quitHeld;
    quitHeld = quit;
    return presses;
}

void BrisanMenu::SendToScreen(const Presses& presses) {
    for (int i = 0; i < kMenuActions && screen; ++i) {
        if (!presses.input[i] || (i == kSelectInput && TakesTypedCharacters())) {
            continue; // the typed Enter selects there
        }
        const int message = kMenuInputs[i].message.Id();
        if (i == kBackInput) {
            screen->OnMessage(message, nullptr);
        } else if (MenuItem* selected = screen->GetSelectedItem()) {
            selected->OnMessage(message, nullptr);
        }
    }
}

int BrisanMenu::AnswerByKeys(const Presses& presses) const {
    if (presses.input[kSelectInput] && AnswersSelect()) {
        return kAnswerContinue;
    }
    if (presses.input[kBackInput] && IsPauseMenu()) {
        return kAnswerContinue;
    }
    if (presses.quit && IsPauseMenu()) {
        return kAnswerQuit;
    }
    return 0;
}

std::vector<std::string> BrisanMenu::PanelLines() const {
    if (IsPauseMenu()) {
        return {kPausedTitle, kGoOnKeys, kQuitKeyLine};
    }
    if (IsResultsScreen()) {
        return ResultsLines();
    }
    if (menu == kTutorialMenu) {
        return TutorialLines();
    }
    return {};
}

std::vector<std::string> BrisanMenu::TutorialLines() const {
    const auto text = textVariables.find(kTutorialTextVariable);
    if (text == textVariables.end() || text->second.empty())
        return {};
    std::vector<std::string> lines = {kTutorialTitle};
    for (std::string& line : WrapWords(text->second, kTutorialLineLength))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> BrisanMenu::ResultsLines() const {
    const GameParameters* parameters = GameParameters::Instance();
    std::vector<std::string> lines = {parameters->raceWon ? kWonTitle : kOverTitle};
    if (parameters->player_count == 2) {
        for (int player = 0; player < 2; ++player) {
            lines.push_back(StringUtil::Format("Player %d: %s, best lap %s", player + 1,
                                               Ordinal(parameters->racePosition[player]).c_str(),
                                               Hud::FormatTime(parameters->bestLapTime[player], true).c_str()));
        }
        if (menu == kGangWarSummary) {
            lines.push_back(StringUtil::Format("Score: %d - %d", parameters->scores[0], parameters->scores[1]));
        }
    } else {
        lines.push_back("Position: " + Ordinal(parameters->racePosition[0]));
        lines.push_back("Race time: " + Hud::FormatTime(parameters->raceTime, true));
        lines.push_back("Best lap: " + Hud::FormatTime(parameters->bestLapTime[0], true));
        lines.push_back(std::string("Medal: ") + MedalName(parameters->medal));
    }
    lines.push_back(kRaceAgainKey);
    return lines;
}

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

void BrisanMenu::Render() {
    if (RenderSavePrompt()) {
        return;
    }
    DrawScreen();
    if (!screen) { // the panels stand in for screens that did not load
        const std::vector<std::string> lines = PanelLines();
        if (!lines.empty()) {
            DrawPanel(lines);
        }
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
    colour.a = 1.0f - exitTimer / kExitFadeSeconds;
    RenderStateSaver states;
    states.Set(kit::gfx::kStateZTest, 0);
    states.Set(kit::gfx::kStateZWrite, 0);
    states.Set(kit::gfx::kStateFog, 0);
    RenderUtil::DrawBlendedRect(whole, colour);
}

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
    if (auto* text = dynamic_cast<MenuStaticText*>(screen->GetItem(name))) {
        text->SetHighlight(highlight);
    }
}

std::string BrisanMenu::MakeBarText(int filled, int length, bool alternate) {
    length = std::max(0, length);
    filled = std::clamp(filled, 0, length);
    return std::string(size_t(filled), alternate ? kBarAlternate : kBarFilled) + std::string(size_t(length - filled), kBarEmpty);
}

std::string BrisanMenu::GetKeyText(int player, int action) {
    GameParameters* parameters = GameParameters::Instance();
    if (action < 0 || action >= GameParameters::kKeyActions)
        return kUnboundKey;
    const int layout =
        parameters->player_count == 2 && (player == 0 || player == 1) ? player : kOnePlayerLayout;
    const int key = GetBoundKey(layout, action);
    if (key < 0)
        return kUnboundKey;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, static_cast<char>(key));
    return StringUtil::Format("Key %d", key);
}
