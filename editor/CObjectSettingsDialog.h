#pragma once
// The editor's objects browser: a tree of the casts and their members, with one
// selected item. It keeps the tree (ObjectsBrowserTreeCtrl: one folder per cast under its
// display name, member names split into folders at "|", one item per member holding its
// object and its class's icon, the dynamic mark on members made at run time), the icon
// names, the window's shown, minimised and top-most flags and a count of repaints.
// Objects are only asked for their names and class names; ForgetObject drops an object
// that is about to be freed.
#include "core/ObjectsBrowser.h"
#include "editor/CCreateGameElementDialog.h"
#include "editor/CInputDialog.h"
#include "editor/InputDialogSerializer.h"
#include "editor/ObjectsBrowserTreeCtrl.h"
#include "editor/WindowPosition.h"

#include <string>
#include <vector>

class Cast;
class GameState;
class Object;

class CObjectSettingsDialog : public ObjectsBrowser {
public:
    using TreeItem = CTreeCtrlX::TreeItem;

    static constexpr const char* kTitle = "Objects Browser";
    static constexpr const char* kNothingSelected = "Nothing selected";
    // The window's own menu: File and Edit. A separator has id kSeparator; Save HUD and
    // Create Hud Element have no handler and are shown disabled.
    enum MenuId {
        kSeparator = 0,
        kLoad = 167,
        kSave = 57603,
        kImport = 170,
        kExport = 171,
        kSaveHud = 32780,
        kClose = 57602,
        kCreateFolderItem = 175,
        kCreateGameElement = 32779,
        kCreateHudElement = 32778,
    };
    struct MenuItem {
        const char* popup;
        const char* text; // "&" marks the access key
        MenuId id;
        bool enabled;
    };
    static const MenuItem kMenu[];
    static const int kMenuCount;

    // Every created browser, oldest first: the editor's view draws the shown ones.
    static const std::vector<CObjectSettingsDialog*>& LiveBrowsers();
    // The maker the editor installs (ObjectsBrowserMaker): a created, hidden browser
    // whose commands go to the given state.
    static ObjectsBrowserMaker* Maker();

    CObjectSettingsDialog();
    ~CObjectSettingsDialog() override;
    CObjectSettingsDialog(const CObjectSettingsDialog&) = delete;
    CObjectSettingsDialog& operator=(const CObjectSettingsDialog&) = delete;

    // Runs a menu item: sends its command or does its work; disabled items do nothing.
    void RunMenu(MenuId id);
    // The commands of the browser, its tree and its create dialog go to this state.
    void SetCommandTarget(GameState* state);
    // One open parameter dialog: its serializer, the object and the title it was opened
    // with. The dialog goes before its serializer (its widgets are bound to the entries).
    struct SettingsDialog {
        CObjectSettingsDialog* browser = nullptr;
        std::unique_ptr<InputDialogSerializer> serializer;
        std::unique_ptr<CInputDialog> dialog;
        Object* object = nullptr; // null once the object is gone
        std::string title;
        bool rebuild = false; // its last Apply asked for a fresh dialog ("changed")
    };
    // The instance name of the read-back pass.
    static constexpr const char* kReadBackName = "Unknown";

    // Double-click on an object (or a dialog's "Settings" button): the object's parameter
    // dialog, titled. Its last open dialog is replaced in place (same place on screen, the
    // old dialog and serializer gone); else a new one is added. Shown on top.
    void OpenSettingsDialog(Object* object, const std::string& title);
    const std::vector<std::unique_ptr<SettingsDialog>>& SettingsDialogs() const { return settingsDialogs; }
    // What the dialogs asked for while they were drawn, done once they are: a dialog
    // whose Apply said "changed" is built again in place, a "Settings" button's object
    // opened, the dialogs of destroyed objects dropped.
    void RunDialogRequests();
    void Hide() { shown = false; }
    WindowPosition& Position() { return position; }
    CCreateGameElementDialog& CreateDialog() { return createDialog; }

    static constexpr const char* kNewFolder = "New Folder";
    static constexpr const char* kDefaultIconName = "default";
    static constexpr const char* kFolderIconName = "folder";
    static constexpr const char* kDynamicIconName = "dynamic";
    // The overlay image when no icon is named "dynamic".
    static constexpr int kFallbackOverlayIcon = 16;

    void Create();
    void Destroy() override;
    // The tree item's text (the item is one of this browser's, sent with "rename object").
    const char* EditedLabel(const void* treeItem) const override;
    // Empties the tree; the selected object stays (see DropUnlistedSelection).
    void ClearTree() override { tree.DeleteAllItems(); }
    // Adds the cast's members, in cast order, after the items already there: a member
    // goes under display name + "|" + its name (unless the name already begins with
    // display name + "|"), split into folders at "|". A null cast adds its folder only.
    void AddCast(Cast* cast, const char* displayName) override;
    // The folder of that "|"-separated path, matched by exact text from the top level
    // down; the missing parts are appended.
    TreeItem* FindOrCreateFolder(const std::string& path);
    // Edit > Create Folder: the top-level "New Folder", made once.
    TreeItem* CreateFolder() { return FindOrCreateFolder(kNewFolder); }
    // Selects the first item of the object, depth first, opening the folders above it;
    // false (selection unchanged) when no item holds it.
    bool SelectObject(Object* object) override;
    Object* GetSelectedObject() const override { return selected; }
    // The first item holding the object, depth first, or null.
    TreeItem* FindItem(Object* object) const { return tree.FindItem(object); }
    // After a rebuild: a selected object no cast lists any more is dropped; a listed one
    // is selected again.
    void DropUnlistedSelection();
    // Drops every trace of the object: the selection and its items, and its parameter
    // dialogs close (the next RunDialogRequests frees them). The browser does this
    // itself for every destroyed object.
    void ForgetObject(Object* object) override;
    // Shown and restored when minimised, brought to the top; its place and size stay.
    void Show() override;
    void Repaint() override { ++repaintCount; }

    // The icon files, and their size in pixels.
    static constexpr const char* kIconPattern = "<CP>\\icons\\*.bmp";
    static constexpr int kIconPixels = 20;
    // Loads the icons of kIconPattern (its path aliases resolved), as Create does.
    void LoadIcons();
    // Loads the icons of the files matching the pattern, in the listing's order (sorted):
    // each must read as a 20 x 20 bitmap, the first that does not ends the loading (with
    // a log line). Pure green becomes transparent; each icon becomes a UI image. The
    // icons loaded before are dropped first. Gives the number loaded.
    int LoadIconsFrom(const std::string& pattern);
    // Icons, in list order (the loader sorts the files): names in lower case without
    // ".bmp". "default" and "folder" are remembered; the overlay is "dynamic".
    void SetIconNames(std::vector<std::string> names);
    // The UI image (kit::ui) of an icon, 0 when it has none.
    int GetIconImage(int icon) const;
    const std::vector<std::string>& GetIconNames() const { return iconNames; }
    // The icon named like the object's class (case ignored), else the default icon.
    int GetIconIndex(const Object* object) const;
    int GetDefaultIcon() const { return defaultIcon; }
    int GetFolderIcon() const { return folderIcon; }
    int GetOverlayIcon() const { return overlayIcon; }

    const std::vector<std::unique_ptr<TreeItem>>& GetRoots() const { return tree.GetRoots(); }
    ObjectsBrowserTreeCtrl& GetTree() { return tree; }
    // The object of the tree's selected item follows it (null for a folder).
    void SyncSelection();

    bool created = false;
    bool shown = false;
    bool minimised = false;
    bool topMost = false;
    int repaintCount = 0;

private:
    // The dialog's Apply: the values read back into the object, "object updated" sent.
    static int ApplySettings(void* record);
    static void ObjectDestroyed(Object* object, void* browser);
    // A new dialog of the object, built.
    std::unique_ptr<SettingsDialog> BuildSettingsDialog(Object* object, const std::string& title);

    // Import and Export: the selected item's object (null for a folder) and text.
    void SendForSelection(const char* command);

    ObjectsBrowserTreeCtrl tree;
    CCreateGameElementDialog createDialog;
    WindowPosition position;
    GameState* commandTarget = nullptr;
    Object* selected = nullptr; // not owned
    // Drops the icons' UI images and names.
    void ReleaseIcons();

    std::vector<std::string> iconNames;
    std::vector<int> iconImages; // kit::ui images, parallel to the names
    int defaultIcon = 0;
    int folderIcon = 0;
    int overlayIcon = kFallbackOverlayIcon;
    std::vector<std::unique_ptr<SettingsDialog>> settingsDialogs;
    struct OpenRequest {
        Object* object;
        std::string title;
    };
    std::vector<OpenRequest> openRequests;
};
