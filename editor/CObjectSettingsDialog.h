#pragma once
// The editor's objects browser: a tree of the casts and their members, with one
// selected object. A model without a window for now: it keeps the tree (one folder per
// cast under its display name, member names split into folders at "|", one leaf per
// member holding its object), the selection, the window's shown, minimised and
// top-most flags and a count of repaints. Objects are never dereferenced: the tree
// keeps pointers only, and ForgetObject drops an object that is about to be freed.
#include <memory>
#include <string>
#include <vector>

class Cast;
class Object;

class CObjectSettingsDialog {
public:
    // One entry of the tree: a folder (object null) or a member's leaf.
    struct TreeItem {
        std::string text;
        Object* object = nullptr; // not owned
        std::vector<std::unique_ptr<TreeItem>> children;
    };

    void Create() { created = true; }
    void Destroy();
    // Empties the tree; the selection stays (see DropUnlistedSelection).
    void ClearTree() { roots.clear(); }
    // Appends a folder for the cast with its members; a null cast adds an empty folder.
    void AddCast(Cast* cast, const char* displayName);
    // Selects the first leaf of the object, depth first; false (selection unchanged)
    // when no leaf holds it.
    bool SelectObject(Object* object);
    Object* GetSelectedObject() const { return selected; }
    // The first leaf holding the object, depth first, or null.
    TreeItem* FindItem(Object* object) const;
    // After a rebuild: a selected object no cast lists any more is dropped.
    void DropUnlistedSelection();
    // Drops every trace of the object: the selection (and the parameter dialogs open
    // on it, once there are any). Its leaves go with the next rebuild.
    void ForgetObject(Object* object);
    // Shown and restored when minimised, brought to the top; its place and size stay.
    void Show();
    void Repaint() { ++repaintCount; }

    const std::vector<std::unique_ptr<TreeItem>>& GetRoots() const { return roots; }

    bool created = false;
    bool shown = false;
    bool minimised = false;
    bool topMost = false;
    int repaintCount = 0;

private:
    std::vector<std::unique_ptr<TreeItem>> roots;
    Object* selected = nullptr; // not owned
};
