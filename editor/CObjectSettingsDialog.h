#pragma once
// The editor's objects browser: a tree of the casts and their members, with one
// selected item. It keeps the tree (ObjectsBrowserTreeCtrl: one folder per cast under its
// display name, member names split into folders at "|", one item per member holding its
// object and its class's icon, the dynamic mark on members made at run time), the icon
// names, the window's shown, minimised and top-most flags and a count of repaints.
// Objects are only asked for their names and class names; ForgetObject drops an object
// that is about to be freed.
#include "editor/ObjectsBrowserTreeCtrl.h"

#include <string>
#include <vector>

class Cast;
class Object;

class CObjectSettingsDialog {
public:
    using TreeItem = CTreeCtrlX::TreeItem;

    static constexpr const char* kNewFolder = "New Folder";
    static constexpr const char* kDefaultIconName = "default";
    static constexpr const char* kFolderIconName = "folder";
    static constexpr const char* kDynamicIconName = "dynamic";
    // The overlay image when no icon is named "dynamic".
    static constexpr int kFallbackOverlayIcon = 16;

    void Create() { created = true; }
    void Destroy();
    // Empties the tree; the selected object stays (see DropUnlistedSelection).
    void ClearTree() { tree.DeleteAllItems(); }
    // Adds the cast's members, in cast order, after the items already there: a member
    // goes under display name + "|" + its name (unless the name already begins with
    // display name + "|"), split into folders at "|". A null cast adds its folder only.
    void AddCast(Cast* cast, const char* displayName);
    // The folder of that "|"-separated path, matched by exact text from the top level
    // down; the missing parts are appended.
    TreeItem* FindOrCreateFolder(const std::string& path);
    // Edit > Create Folder: the top-level "New Folder", made once.
    TreeItem* CreateFolder() { return FindOrCreateFolder(kNewFolder); }
    // Selects the first item of the object, depth first, opening the folders above it;
    // false (selection unchanged) when no item holds it.
    bool SelectObject(Object* object);
    Object* GetSelectedObject() const { return selected; }
    // The first item holding the object, depth first, or null.
    TreeItem* FindItem(Object* object) const { return tree.FindItem(object); }
    // After a rebuild: a selected object no cast lists any more is dropped; a listed one
    // is selected again.
    void DropUnlistedSelection();
    // Drops every trace of the object: the selection (and the parameter dialogs open
    // on it, once there are any). Its items go with the next rebuild.
    void ForgetObject(Object* object);
    // Shown and restored when minimised, brought to the top; its place and size stay.
    void Show();
    void Repaint() { ++repaintCount; }

    // Icons, in list order (the loader sorts the files): names in lower case without
    // ".bmp". "default" and "folder" are remembered; the overlay is "dynamic".
    void SetIconNames(std::vector<std::string> names);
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
    ObjectsBrowserTreeCtrl tree;
    Object* selected = nullptr; // not owned
    std::vector<std::string> iconNames;
    int defaultIcon = 0;
    int folderIcon = 0;
    int overlayIcon = kFallbackOverlayIcon;
};
