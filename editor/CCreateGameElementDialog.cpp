/*
 * Takes a fresh copy of the registered names on each Show and sends the selected one as a command.
 * The index is checked in both places because callers can write it through Selected().
 */
#include "editor/CCreateGameElementDialog.h"

#include "core/EditorCommands.h"
#include "core/Registries.h"
#include "editor/ObjectsBrowserTreeCtrl.h"

namespace {

using EditorCommand::kCreateGameElement;

} // namespace

CCreateGameElementDialog::CCreateGameElementDialog() : position(kTitle) {}

void CCreateGameElementDialog::Show() {
    names = GameElementRegistry().GetNames();
    if (selected < 0 || selected >= static_cast<int>(names.size())) {
        selected = 0;
    }
    shown = true;
}

bool CCreateGameElementDialog::PressCreate() {
    if (selected < 0 || selected >= static_cast<int>(names.size())) {
        return false;
    }
    // A copy: the state's rebuild may show this dialog again, which reads the names anew.
    std::string name = names[static_cast<size_t>(selected)];
    // The pointer into name is good only until PressCreate returns.
    ObjectsBrowserTreeCtrl::SendTo(commandTarget, kCreateGameElement, name.data(), nullptr);
    return true;
}
