// The menu manager's part of the save game: the prompt's frame (its commands are rows of
// the command table).
#include "frontend/BrisanMenu.h"
#include "frontend/SaveGameMenu.h"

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
