/*
 * Runs one prompt screen at a time through a frame update that advances the screen, passes on
 * player 0's key presses and returns the answer. Changes go through a pending name: a request for
 * a shown screen only stores the name and starts its exit, and the screen is replaced once it has
 * faded out. Input can close the prompt, so the update checks for a screen again afterwards.
 */
#include "frontend/SaveGameMenu.h"

#include "core/Debug.h"
#include "core/InputController.h"
#include "core/MessageNames.h"
#include "frontend/BrisanMenu.h"
#include "frontend/MenuCommandArguments.h"
#include "frontend/SaveGamePC.h"
#include "frontend/menu/XmlParser.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constinit const MessageName kSetMenuCommand{"SetMenu"};
constinit const MessageName kReturnCommand{"Return"};
constexpr int kPromptPlayer = 0;

// Player 0's menu actions and what each sends, in the order they are sent; "menu back"
// goes to the screen, the others to its selected item.
struct PromptInput {
    int action;
    const MessageName& message;
};
// The index here is also the index into `held`, so the two sizes must match.
const PromptInput kPromptInputs[] = {
    {BrisanMenu::kActionUp, messages::kMenuUp},         {BrisanMenu::kActionDown, messages::kMenuDown},
    {BrisanMenu::kActionSelect, messages::kMenuSelect}, {BrisanMenu::kActionLeft, messages::kMenuLeft},
    {BrisanMenu::kActionRight, messages::kMenuRight},   {BrisanMenu::kActionBack, messages::kMenuBack},
};

std::string Limited(const std::string& name) { return name.substr(0, SaveGameMenu::kMaxNameLength); }

} // namespace

void SaveGameMenu::SetMenu(const std::string& name) {
    // Dropped before loading, and set again only after a successful load, so a failure leaves no
    // screen, though currentName already holds the new name.
    menu.reset();
    currentName = Limited(name);
    // Counts every key as down, so one still pressed from before must be released before it acts
    // on this screen.
    std::fill(std::begin(held), std::end(held), true);
    auto loaded = std::make_unique<Menu>();
    loaded->SetOwner(this);
    std::unique_ptr<XmlNode> root = XmlParser::ParseGameFile(kScreenFolder + currentName + ".xml", true);
    if (!root || !loaded->Load(std::move(root))) {
        DebugError("SaveGameMenu::SetMenu could not find menu <%s>\n", currentName.c_str());
        return;
    }
    loaded->StartTransition(Menu::kTransitionFadingIn);
    menu = std::move(loaded);
}

void SaveGameMenu::ShowMenu(const std::string& name, bool withFade) {
    if (!menu) {
        SetMenu(name);
        return;
    }
    fade = withFade;
    pendingName = Limited(name);
    // A later request replaces a pending one. Without a fade the state is faded out at once, which
    // lets TakePendingChange act without waiting.
    menu->StartTransition(withFade ? Menu::kTransitionFadingOut : Menu::kTransitionFadedOut);
}

bool SaveGameMenu::IsShown() const { return menu && menu->GetTransitionState() == Menu::kTransitionShown; }

intptr_t SaveGameMenu::OnMessage(int messageId, void* data) {
    const MenuCommand* command = static_cast<const MenuCommand*>(data);
    if (!command || !command->argument) {
        return 0;
    }
    if (kSetMenuCommand.Is(messageId)) {
        std::string name;
        if (MenuCommandArguments::ReadWord({kSetMenuCommand.Text(), currentName.c_str()}, command->argument,
                                           name) &&
            menu) {
            pendingName = Limited(name);
            // The exit always fades here; `fade` keeps its value from ShowMenu and still decides
            // how the next screen appears.
            menu->StartTransition(Menu::kTransitionFadingOut);
        }
    } else if (kReturnCommand.Is(messageId)) {
        MenuCommandArguments::ReadInt({kReturnCommand.Text(), currentName.c_str()}, command->argument,
                                      returnCode);
    }
    return 0;
}

bool SaveGameMenu::TakePendingChange() {
    if (pendingName.empty() || !menu || menu->GetTransitionState() != Menu::kTransitionFadedOut) {
        return false;
    }
    // Cleared before loading, so the change is tried once even if the next screen fails to load.
    const std::string next = std::exchange(pendingName, std::string());
    if (next == kCloseName) {
        menu.reset();
        return true;
    }
    SetMenu(next);
    if (menu && !fade) {
        // Overrides the fade-in that SetMenu has just started.
        menu->StartTransition(Menu::kTransitionShown);
        menu->Update(0.0f);
    }
    return true;
}

void SaveGameMenu::ReadInput() {
    InputController* input = InputController::Instance();
    static_assert(std::size(kPromptInputs) == kMenuActions);
    for (int i = 0; i < kMenuActions && menu; ++i) {
        const bool down = input->GetValue(kPromptInputs[i].action, kPromptPlayer) != 0.0f;
        const bool pressed = down && !held[i];
        // Stored for the next update, so a key held over three updates sends one message.
        held[i] = down;
        if (!pressed) {
            continue;
        }
        const int message = kPromptInputs[i].message.Id();
        if (kPromptInputs[i].action == BrisanMenu::kActionBack) {
            menu->OnMessage(message, nullptr);
        } else if (MenuItem* selected = menu->GetSelectedItem()) {
            selected->OnMessage(message, nullptr);
        }
    }
}

int SaveGameMenu::Update(float dt) {
    // Reset first, so only a "Return" received during this update is handed back.
    returnCode = 0;
    if (!menu) {
        return 0;
    }
    // Runs before the pending check because it moves the fade-out on; input stays unread until the
    // change is done.
    menu->Update(dt);
    if (!pendingName.empty()) {
        TakePendingChange();
        return returnCode; // nothing else while the screen changes
    }
    ReadInput();
    if (menu) {
        SaveGamePC::Instance()->Update(dt, returnCode);
    }
    // A change asked for in this update without a fade happens at once.
    if (!fade) {
        TakePendingChange();
    }
    return returnCode;
}

void SaveGameMenu::Render() {
    if (menu) {
        BrisanMenu::DrawScreenOverCamera(*menu);
    }
}

void SaveGameMenu::Close() {
    menu.reset();
    pendingName.clear();
    currentName.clear();
    returnCode = 0;
}
