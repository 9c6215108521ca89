/*
 * Ties the tree's labels to object names and turns menu choices into engine commands. Before a
 * drag is allowed, CanMove works out the name every object of the branch would get and tests each
 * one; after an item is copied to its new place, OnItemCopied gives the object that path as its
 * name. Label edits and menu commands go through Send to the target state, or to the main program
 * when none is set.
 */
#include "editor/ObjectsBrowserTreeCtrl.h"

#include "core/Cast.h"
#include "core/Debug.h"
#include "core/EditorCommands.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/Object.h"
#include "core/StringUtil.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace {

using TreeItem = CTreeCtrlX::TreeItem;

using EditorCommand::kRenameObject;
constexpr const char* kNameNotUnique = "name not unique";
constexpr const char* kUnstorableCharacters = "\"\r\n";

// One object of a dragged branch and the name the move would give it.
struct Renaming {
    TreeItem* item;
    std::string name;
};

// The path grows by one label per level, so dragging a folder "Trees" that holds "Oak" onto
// "Level" yields "Level|Trees|Oak". A folder adds its label to the path but gets no entry of its
// own.
void CollectRenamings(TreeItem* item, const std::string& path, std::vector<Renaming>& out) {
    if (item->object) {
        out.push_back({item, path});
    }
    for (const auto& child : item->children) {
        CollectRenamings(child.get(), path + "|" + child->text, out);
    }
}

bool Storable(const std::string& name) {
    return !name.empty() && name.find_first_of(kUnstorableCharacters) == std::string::npos;
}

// Objects that move along give up their present names, so Clashes must not count those names as
// taken.
bool IsMoving(const std::vector<Renaming>& moving, const Object* object) {
    for (const Renaming& renaming : moving) {
        if (renaming.item->object == object) {
            return true;
        }
    }
    return false;
}

// True when the new name meets another member of the cast, a staying one or a moving one.
bool Clashes(const std::vector<Renaming>& moving, size_t index) {
    const Renaming& renaming = moving[index];
    // An item without a cast skips the member search but is still compared with the other moving
    // items below.
    if (Cast* cast = renaming.item->cast) {
        for (const auto& member : cast->GetMembers()) {
            if (member->object != renaming.item->object && !IsMoving(moving, member->object) &&
                StringUtil::EqualsNoCase(member->GetName(), renaming.name)) {
                return true;
            }
        }
    }
    // Looking only at earlier entries is enough: CanMove calls this for each index in rising
    // order, so a pair is met once, at its later entry.
    for (size_t other = 0; other < index; ++other) {
        if (moving[other].item->cast == renaming.item->cast &&
            StringUtil::EqualsNoCase(moving[other].name, renaming.name)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The enabled flag is used twice: the view greys the entry by it, and RunMenuCommand refuses the
// command by it.
const ObjectsBrowserTreeCtrl::MenuEntry ObjectsBrowserTreeCtrl::kMenu[] = {
    {"Copy Settings", MenuCommand::kCopySettings, true},
    {"Paste Settings", MenuCommand::kPasteSettings, true},
    {"Clone", MenuCommand::kClone, false},
    {"Delete", MenuCommand::kDelete, true},
};
// Must stay in this file after the table: the header declares the array without a size, so its
// length is known only here.
const int ObjectsBrowserTreeCtrl::kMenuCount = static_cast<int>(std::size(kMenu));

const char* ObjectsBrowserTreeCtrl::CommandText(MenuCommand command) {
    switch (command) {
    case MenuCommand::kCopySettings:
        return EditorCommand::kCopySettings;
    case MenuCommand::kPasteSettings:
        return EditorCommand::kPasteSettings;
    case MenuCommand::kClone:
        return "clone object";
    case MenuCommand::kDelete:
        return EditorCommand::kDeleteObject;
    }
    return "";
}

bool ObjectsBrowserTreeCtrl::RunMenuCommand(MenuCommand command) {
    for (const MenuEntry& entry : kMenu) {
        if (entry.command == command && !entry.enabled) {
            return false;
        }
    }
    TreeItem* item = GetSelectedItem();
    if (!item) {
        return false;
    }
    // The item may go with the command ("delete object" rebuilds the tree): copy first.
    std::string text = item->text;
    // The command takes a void pointer, hence the writable data() of the local copy, which lives
    // until Send returns.
    Send(CommandText(command), item->object, text.data());
    return true;
}

int ObjectsBrowserTreeCtrl::SendTo(GameState* state, const char* command, void* first, void* second) {
    return state ? state->SystemMessage(command, first, second)
                 : MainProgram::Instance()->SystemMessage(command, first, second);
}

void ObjectsBrowserTreeCtrl::OnRightClick(TreeItem* item) {
    if (item) {
        SelectItem(item);
    }
}

void ObjectsBrowserTreeCtrl::OnItemCopied(TreeItem* /*source*/, TreeItem* copy) {
    if (copy->object) {
        // The path is read from the copy, not the source, so the copy must already be linked under
        // its new parent.
        copy->object->SetName(PathOf(copy));
    }
}

bool ObjectsBrowserTreeCtrl::CanMove(TreeItem* dragged, TreeItem* newParent) {
    std::vector<Renaming> moving;
    // A null parent means the top level, where the names start with the dragged item's own label,
    // without a leading "|".
    const std::string base = newParent ? PathOf(newParent) + "|" : std::string();
    CollectRenamings(dragged, base + dragged->text, moving);
    for (size_t i = 0; i < moving.size(); ++i) {
        if (!Storable(moving[i].name) || Clashes(moving, i)) {
            DebugWarning("ObjectsBrowser: move refused, the name <%s> is taken or cannot be stored\n",
                         moving[i].name.c_str());
            DebugMessageBox("%s", kNameNotUnique);
            return false;
        }
    }
    return true;
}

bool ObjectsBrowserTreeCtrl::OnEndLabelEdit(TreeItem& record) {
    if (record.text.empty()) {
        return false; // nothing typed: the old label stays
    }
    if (!record.object) {
        return true; // a folder takes any label
    }
    // The record's text already holds the new label when the command is sent; a result of 0
    // refuses the edit.
    return Send(kRenameObject, record.object, &record) != 0;
}
