// The menu manager's part of the save game: its commands and the prompt's frame.
#include "frontend/BrisanMenu.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/SaveGamePC.h"

namespace {
constexpr intptr_t kGoOn = 0;
constexpr bool kQuiet = true;
} // namespace

intptr_t BrisanMenu::CommandSaveGameRead(const MenuCommand&) {
    SaveGamePC::Instance()->Read();
    return kGoOn;
}

intptr_t BrisanMenu::CommandSaveGameWrite(const MenuCommand&) {
    SaveGamePC::Instance()->Write(!kQuiet);
    return kGoOn;
}

intptr_t BrisanMenu::CommandSaveGameAutoSave(const MenuCommand&) {
    SaveGamePC::Instance()->Write(kQuiet);
    return kGoOn;
}

bool BrisanMenu::UpdateSavePrompt(float dt) {
    SaveGameMenu* prompt = SaveGameMenu::Instance();
    if (!prompt->HasScreen()) {
        return false;
    }
    if (!pendingMenuName.empty() && forceSwitch) {
        ChangeScreen(0.0f);
    }
    prompt->Update(dt);
    return true;
}

bool BrisanMenu::RenderSavePrompt() {
    SaveGameMenu* prompt = SaveGameMenu::Instance();
    if (!prompt->HasScreen()) {
        return false;
    }
    prompt->Render();
    return true;
}
