#include "frontend/BrisanMenu.h"

#include "core/Debug.h"
#include "core/InputController.h"
#include "core/InputParameters.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"

namespace {
constexpr const char* kUnboundKey = "---";
constexpr int kOnePlayerLayout = 2;
} // namespace

void BrisanMenu::Shutdown() {
    menu.clear();
    textVariables.clear();
    queuedAnswers.clear();
}

void BrisanMenu::SetMenu(const char* name) {
    menu = name ? name : "";
    Debug::Instance()->WriteLog(StringUtil::Format("BrisanMenu: %s\n", menu.c_str()).c_str());
    selectHeld = backHeld = true;
}

bool BrisanMenu::AnswersSelect() const {
    return menu == "ingame_start_race" || menu == "ingame_menu" || menu == "tutorial" ||
           menu.compare(0, 6, "start_") == 0 || IsResultsScreen();
}

bool BrisanMenu::IsResultsScreen() const {
    return menu == "ingame_mission_summary" || menu == "ingame_mission_failed_summary" ||
           menu == "ingame_mp_summary_gangwar" || menu == "ingame_mp_summary_race";
}

int BrisanMenu::Update(float) {
    if (!queuedAnswers.empty()) {
        int answer = queuedAnswers.front();
        queuedAnswers.pop_front();
        return answer;
    }
    InputController* input = InputController::Instance();
    bool select = input->GetValue(kActionSelect, 0) != 0.0f;
    bool back = input->GetValue(kActionBack, 0) != 0.0f;
    bool selectPressed = select && !selectHeld;
    bool backPressed = back && !backHeld;
    selectHeld = select;
    backHeld = back;
    if (selectPressed && AnswersSelect()) {
        return 1;
    }
    if (backPressed && menu == "ingame_menu") {
        return 1;
    }
    return 0;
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
