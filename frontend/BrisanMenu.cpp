#include "frontend/BrisanMenu.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/InputController.h"
#include "core/InputParameters.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"
#include "kit/gfx/engine.h"
#include "frontend/menu/XmlParser.h"
#include "render/Camera.h"
#include "render/Hud.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace {
constexpr const char* kUnboundKey = "---";
constinit const MessageName kReturnCommand{"Return"};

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

void BrisanMenu::Shutdown() {
    menu.clear();
    screen.reset();
    textVariables.clear();
    queuedAnswers.clear();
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
    auto loaded = std::make_unique<Menu>();
    loaded->textVariables = textVariables;
    loaded->SetOwner(this);
    if (loaded->Load(XmlParser::ParseGameFile(kScreenFolder + menu + ".xml", true))) {
        loaded->StartTransition(Menu::kTransitionFadingIn);
        screen = std::move(loaded);
        HideWhatTheResultsLeaveOut();
    }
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
    if (screen) {
        screen->Update(dt);
    }
    if (!queuedAnswers.empty()) {
        int answer = queuedAnswers.front();
        queuedAnswers.pop_front();
        return answer;
    }
    const Presses presses = ReadPresses();
    if (!screen) {
        return AnswerByKeys(presses);
    }
    SendToScreen(presses);
    return returned;
}

intptr_t BrisanMenu::OnMessage(int messageId, void* data) {
    const MenuCommand* command = static_cast<const MenuCommand*>(data);
    if (!kReturnCommand.Is(messageId) || !command) {
        return 0;
    }
    int answer = 0;
    const char* end = command->argument + std::strlen(command->argument);
    const auto [last, fault] = std::from_chars(command->argument, end, answer);
    if (fault != std::errc() || last != end || last == command->argument) {
        DebugWarning("BrisanMenu: %s: \"Return %s\" answers no number; nothing is chosen\n", menu.c_str(),
                     command->argument);
        return 0;
    }
    returned = answer;
    return 0;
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
        if (!presses.input[i]) {
            continue;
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

void BrisanMenu::DrawScreen() {
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (!screen || !camera) {
        return;
    }
    const float scaleX = camera->GetWidth() * Menu::kScalePerWidth;
    const float scaleY = camera->GetHeight() * Menu::kScalePerHeight;
    screen->SetScale(scaleX, scaleY);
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
    screen->Render();
    display->SetBatchMode(batched);
    display->globalScaleX = globalX;
    display->globalScaleY = globalY;
    display->PopStyle();
}

void BrisanMenu::Render() {
    DrawScreen();
    if (screen) {
        return; // the panels stand in for screens that did not load
    }
    const std::vector<std::string> lines = PanelLines();
    if (!lines.empty()) {
        DrawPanel(lines);
    }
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
