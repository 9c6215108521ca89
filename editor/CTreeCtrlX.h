#pragma once
// A retained tree that moves a branch by drag and drop and routes label edits. Items own
// their children; an item holds a text, an icon, an overlay mark, its open state and, for
// a member of a cast, the object (not owned) and its cast. The view draws it and feeds it
// the user's gestures; every decision (where a drop lands, what a finished edit keeps)
// is taken here, so it is tested without a window.
//
// A drop on the dragged item or one of its descendants does nothing; a drop on an object
// goes to that object's parent; no target means the top level. Otherwise the branch is
// copied under the target (text, icon, object and cast; not the overlay), OnItemCopied
// runs for each copy, the original goes and the copy is selected. CanMove may refuse a
// drop before anything changes.
#include <memory>
#include <string>
#include <vector>

class Cast;
class Object;

class CTreeCtrlX {
public:
    struct TreeItem {
        std::string text;
        Object* object = nullptr; // not owned; null for a folder
        Cast* cast = nullptr;     // not owned; the cast listing the object
        int icon = 0;
        bool overlay = false; // the dynamic-member mark
        bool open = false;
        TreeItem* parent = nullptr;
        std::vector<std::unique_ptr<TreeItem>> children;
    };

    // The longest label an edit keeps.
    static constexpr size_t kLabelLimit = 127;
    // The auto-scroll zone at the top and bottom edges, and the tick of the drag timer.
    static constexpr int kScrollZonePixels = 10;
    static constexpr int kScrollTickMs = 75;
    // Ticks between two scrolled lines, for a cursor that far (pixels) into or beyond the
    // edge zone: 6 just inside it, down to 1 from 100 pixels on.
    static int ScrollInterval(int distance);

    // The drag timer: called each frame while a drag rests in an edge zone (`now` in
    // seconds from the frame clock, `distance` into or beyond the zone), it counts the
    // 75 ms ticks due since the last call and gives the lines to scroll, one per tick
    // that falls on the interval. StopScrollClock when the cursor leaves the zones.
    int TakeScrollLines(double now, int distance);
    void StopScrollClock() { scrollClockRunning = false; }

    virtual ~CTreeCtrlX() = default;

    void DeleteAllItems();
    // Appends an item under the parent (the top level for null) after its children.
    TreeItem* InsertItem(TreeItem* parent, const std::string& text, Object* object = nullptr);
    const std::vector<std::unique_ptr<TreeItem>>& GetRoots() const { return roots; }
    const std::vector<std::unique_ptr<TreeItem>>& ChildrenOf(const TreeItem* parent) const {
        return parent ? parent->children : roots;
    }
    // Depth first, children before the next sibling: the first item of the object, or null.
    TreeItem* FindItem(const Object* object) const;
    bool IsAncestorOrSelf(const TreeItem* ancestor, const TreeItem* item) const;
    // Deletes every item holding the object, with its branch.
    void DeleteItemsOf(const Object* object);
    // The item's texts from its top-level ancestor down, joined by "|".
    static std::string PathOf(const TreeItem* item);

    TreeItem* GetSelectedItem() const { return selectedItem; }
    // Selects the item (null: nothing) and opens the folders above it.
    void SelectItem(TreeItem* item);
    // Set by SelectItem, taken by the view once it has scrolled to the selection.
    bool scrollToSelection = false;

    // Drag and drop.
    void BeginDrag(TreeItem* item);
    void DragOver(TreeItem* target) { dropTarget = target; }
    // Drops the dragged branch on the drop target; true when it moved.
    bool Drop();
    void CancelDrag() { dragged = dropTarget = nullptr; }
    bool IsDragging() const { return dragged != nullptr; }
    TreeItem* GetDraggedItem() const { return dragged; }
    TreeItem* GetDropTarget() const { return dropTarget; }

    // Label edit: Begin copies the label into the field, End with accept asks
    // OnEndLabelEdit with a record holding the field's text; without, the label stays.
    void BeginLabelEdit(TreeItem* item);
    void EndLabelEdit(bool accept);
    bool IsEditingLabel() const { return editedItem != nullptr; }
    TreeItem* GetEditedItem() const { return editedItem; }
    std::string editText;

protected:
    virtual void OnItemCopied(TreeItem* /*source*/, TreeItem* /*copy*/) {}
    virtual bool CanMove(TreeItem* /*dragged*/, TreeItem* /*newParent*/) { return true; }
    virtual bool OnEndLabelEdit(TreeItem& /*record*/) { return true; }

private:
    TreeItem* CopyBranch(TreeItem* source, TreeItem* newParent);
    void DeleteItem(TreeItem* item);
    void ForgetPointersInto(const TreeItem* item);

    std::vector<std::unique_ptr<TreeItem>> roots;
    TreeItem* selectedItem = nullptr;
    TreeItem* dragged = nullptr;
    TreeItem* dropTarget = nullptr;
    TreeItem* editedItem = nullptr;
    bool scrollClockRunning = false;
    double scrollClockStart = 0.0;
    long scrollTicks = 0;
};
