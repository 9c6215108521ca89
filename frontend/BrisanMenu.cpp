#include "frontend/BrisanMenu.h"

#include "core/Debug.h"
#include "core/InputController.h"
#include "core/InputParameters.h"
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

namespace {
constexpr const char* kUnboundKey = "---";
constexpr int kOnePlayerLayout = 2;
constexpr const char* kPauseMenu = "ingame_menu";
constexpr const char* kGangWarSummary = "ingame_mp_summary_gangwar";

// What the panels say (the menus bring the texts of the locale).
constexpr const char* kPausedTitle = "Paused";
constexpr const char* kGoOnKeys = "Enter or Esc: go on";
constexpr const char* kQuitKeyLine = "Q: quit the game";
constexpr const char* kWonTitle = "You won";
constexpr const char* kOverTitle = "Race over";
constexpr const char* kRaceAgainKey = "Enter: race again";
constexpr const char* kMedalNames[] = {"none", "silver", "gold"}; // GameParameters::medal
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
    selectHeld = backHeld = quitHeld = true;
    screen.reset();
    if (menu.empty()) {
        return;
    }
    auto loaded = std::make_unique<Menu>();
    loaded->textVariables = textVariables;
    if (loaded->Load(XmlParser::ParseGameFile(kScreenFolder + menu + ".xml", true))) {
        loaded->StartTransition(Menu::kTransitionFadingIn);
        screen = std::move(loaded);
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
    return menu == "ingame_start_race" || IsPauseMenu() || menu == "tutorial" ||
           menu.compare(0, 6, "start_") == 0 || IsResultsScreen();
}

bool BrisanMenu::IsResultsScreen() const {
    return menu == "ingame_mission_summary" || menu == "ingame_mission_failed_summary" ||
           menu == "ingame_mp_summary_gangwar" || menu == "ingame_mp_summary_race";
}

bool BrisanMenu::IsPauseMenu() const { return menu == kPauseMenu; }

int BrisanMenu::Update(float dt) {
    if (screen) {
        screen->Update(dt);
    }
    if (!queuedAnswers.empty()) {
        int answer = queuedAnswers.front();
        queuedAnswers.pop_front();
        return answer;
    }
    InputController* input = InputController::Instance();
    bool select = input->GetValue(kActionSelect, 0) != 0.0f;
    bool back = input->GetValue(kActionBack, 0) != 0.0f;
    bool quit = input->GetTypedChar() == kQuitKey;
    bool selectPressed = select && !selectHeld;
    bool backPressed = back && !backHeld;
    bool quitPressed = quit && !quitHeld;
    selectHeld = select;
    backHeld = back;
    quitHeld = quit;
    if (selectPressed && AnswersSelect()) {
        return kAnswerContinue;
    }
    if (backPressed && IsPauseMenu()) {
        return kAnswerContinue;
    }
    if (quitPressed && IsPauseMenu()) {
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
    return {};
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
