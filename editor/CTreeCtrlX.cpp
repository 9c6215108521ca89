/*
 * Keeps a tree whose items are heap-allocated and owned by their parent's vector, so an item's
 * address stays valid while its siblings come and go. Four raw pointers (selected, dragged, drop
 * target, edited) look into that tree, and deletion also nulls those that would dangle. A move
 * runs from BeginDrag through DragOver to Drop, which copies the branch and deletes the original,
 * so a moved item has a new address afterwards.
 */
#include "editor/CTreeCtrlX.h"

#include <algorithm>

namespace {

using TreeItem = CTreeCtrlX::TreeItem;

constexpr int kScrollStepPixels = 20;
constexpr int kSlowestInterval = 6;
constexpr int kFastestInterval = 1;

TreeItem* FindIn(const std::vector<std::unique_ptr<TreeItem>>& items, const Object* object) {
    for (const auto& item : items) {
        if (item->object == object) {
            return item.get();
        }
        if (TreeItem* found = FindIn(item->children, object)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// A distance of 45 gives k = 2 and an interval of 4; a negative distance counts as 0 and gives 6.
int CTreeCtrlX::ScrollInterval(int distance) {
    const int k = std::max(distance, 0) / kScrollStepPixels;
    return k < kSlowestInterval ? std::max(kSlowestInterval - k, kFastestInterval) : kFastestInterval;
}

// The first call after a stop only starts the clock. Later calls measure from that start, so
// fractions of a tick are not lost between frames. Half a second in, 500 / 75 makes 6 ticks due:
// interval 6 yields one line, interval 1 yields six.
int CTreeCtrlX::TakeScrollLines(double now, int distance) {
    constexpr double kMsPerSecond = 1000.0;
    if (!scrollClockRunning) {
        scrollClockRunning = true;
        scrollClockStart = now;
        scrollTicks = 0;
        return 0;
    }
    const long due = static_cast<long>((now - scrollClockStart) * kMsPerSecond / kScrollTickMs);
    const int interval = ScrollInterval(distance);
    int lines = 0;
    for (; scrollTicks < due; ++scrollTicks) {
        if ((scrollTicks + 1) % interval == 0) {
            ++lines;
        }
    }
    return lines;
}

void CTreeCtrlX::DeleteAllItems() {
    roots.clear();
    selectedItem = dragged = dropTarget = editedItem = nullptr;
    editText.clear();
}

TreeItem* CTreeCtrlX::InsertItem(TreeItem* parent, const std::string& text, Object* object) {
    auto& siblings = parent ? parent->children : roots;
    siblings.push_back(std::make_unique<TreeItem>());
    TreeItem* item = siblings.back().get();
    item->text = text;
    item->object = object;
    item->parent = parent;
    return item;
}

TreeItem* CTreeCtrlX::FindItem(const Object* object) const {
    // Folders hold a null object, so a null search would match the first of them; DeleteItemsOf
    // relies on this guard too.
    return object ? FindIn(roots, object) : nullptr;
}

bool CTreeCtrlX::IsAncestorOrSelf(const TreeItem* ancestor, const TreeItem* item) const {
    for (const TreeItem* at = item; at; at = at->parent) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

std::string CTreeCtrlX::PathOf(const TreeItem* item) {
    std::string path;
    for (const TreeItem* at = item; at; at = at->parent) {
        path = at == item ? at->text : at->text + "|" + path;
    }
    return path;
}

void CTreeCtrlX::SelectItem(TreeItem* item) {
    selectedItem = item;
    for (TreeItem* above = item ? item->parent : nullptr; above; above = above->parent) {
        above->open = true;
    }
    scrollToSelection = item != nullptr;
}

void CTreeCtrlX::BeginDrag(TreeItem* item) {
    dragged = item;
    scrollClockRunning = false;
    dropTarget = nullptr;
}

bool CTreeCtrlX::Drop() {
    // Read before CancelDrag clears both members; a refusal further down therefore still ends the
    // drag.
    TreeItem* source = dragged;
    TreeItem* target = dropTarget;
    CancelDrag();
    if (!source || (target && IsAncestorOrSelf(source, target))) {
        return false;
    }
    if (target && target->object) {
        target = target->parent; // an object holds no children: its folder takes the drop
    }
    if (!CanMove(source, target)) {
        return false;
    }
    if (target) {
        target->open = true;
    }
    TreeItem* copy = CopyBranch(source, target);
    // Only now, since CopyBranch reads from the source. Selecting comes last because DeleteItem
    // may null the selection.
    DeleteItem(source);
    SelectItem(copy);
    return true;
}

TreeItem* CTreeCtrlX::CopyBranch(TreeItem* source, TreeItem* newParent) {
    TreeItem* copy = InsertItem(newParent, source->text, source->object);
    copy->cast = source->cast;
    copy->icon = source->icon;
    copy->open = source->open;
    OnItemCopied(source, copy);
    // Index walk: the copy may land beside the source's own children only when it is
    // not one of them, which Drop has ruled out.
    for (size_t i = 0; i < source->children.size(); ++i) {
        CopyBranch(source->children[i].get(), copy);
    }
    return copy;
}

void CTreeCtrlX::ForgetPointersInto(const TreeItem* item) {
    for (TreeItem** pointer : {&selectedItem, &dragged, &dropTarget, &editedItem}) {
        if (*pointer && IsAncestorOrSelf(item, *pointer)) {
            *pointer = nullptr;
        }
    }
}

void CTreeCtrlX::DeleteItemsOf(const Object* object) {
    // Searches from the roots each time: deleting one item also frees any others of the object
    // nested in its branch.
    while (TreeItem* item = FindItem(object)) {
        DeleteItem(item);
    }
}

void CTreeCtrlX::DeleteItem(TreeItem* item) {
    // Must precede the erase: the check climbs parent links through items that are about to be
    // freed.
    ForgetPointersInto(item);
    auto& siblings = item->parent ? item->parent->children : roots;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                [item](const auto& sibling) { return sibling.get() == item; }));
}

void CTreeCtrlX::BeginLabelEdit(TreeItem* item) {
    editedItem = item;
    editText = item ? item->text.substr(0, kLabelLimit) : std::string();
}

void CTreeCtrlX::EndLabelEdit(bool accept) {
    TreeItem* item = editedItem;
    editedItem = nullptr;
    if (!item || !accept) {
        return; // cancelled: the old label stays
    }
    // The hook sees a detached record, without parent or children, and may rewrite its text; only
    // that text comes back, and only on true. The item is written after the hook returns, so the
    // hook must leave it in the tree.
    TreeItem record;
    record.text = editText.substr(0, kLabelLimit);
    record.object = item->object;
    record.cast = item->cast;
    if (OnEndLabelEdit(record)) {
        item->text = record.text;
    }
}
