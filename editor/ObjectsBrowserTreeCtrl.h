#pragma once
// The objects browser's tree. A moved object is renamed to its new path (the labels from
// its top-level folder down, joined by "|"), so the folders are the parts of the names;
// a move whose new names would clash within a cast (case ignored, as settings files are
// read) or could not be stored is refused with the "name not unique" box before anything
// changes. A finished label edit of an object sends "rename object"; a folder simply takes
// the new label. The context menu sends the settings commands for the selected item.
#include "editor/CTreeCtrlX.h"

class GameState;

class ObjectsBrowserTreeCtrl : public CTreeCtrlX {
public:
    enum class MenuCommand { kCopySettings, kPasteSettings, kClone, kDelete };
    struct MenuEntry {
        const char* label;
        MenuCommand command;
        bool enabled;
    };
    // The context menu in order; a separator goes before "Clone".
    static const MenuEntry kMenu[];
    static const int kMenuCount;
    static const char* CommandText(MenuCommand command);

    // Sends the command with the selected item's object (null for a folder) and text;
    // a disabled entry sends nothing. True when something was sent.
    bool RunMenuCommand(MenuCommand command);
    // A right-click selects the item first, so the commands act on what was clicked.
    void OnRightClick(TreeItem* item);
    // The state the commands go to (not owned); null: the main program's current state.
    void SetCommandTarget(GameState* state) { commandTarget = state; }
    // Sends a command to that state, or to the main program's current one for null.
    static int SendTo(GameState* state, const char* command, void* first, void* second);

protected:
    void OnItemCopied(TreeItem* source, TreeItem* copy) override;
    bool CanMove(TreeItem* dragged, TreeItem* newParent) override;
    bool OnEndLabelEdit(TreeItem& record) override;

private:
    int Send(const char* command, void* first, void* second) const {
        return SendTo(commandTarget, command, first, second);
    }

    GameState* commandTarget = nullptr;
};
