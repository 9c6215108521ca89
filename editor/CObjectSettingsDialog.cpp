#include "editor/CObjectSettingsDialog.h"

#include "core/Cast.h"

#include <cstring>

namespace {

using TreeItem = CObjectSettingsDialog::TreeItem;

// The child folder of that text, made when missing.
TreeItem* Folder(TreeItem* parent, const std::string& text) {
    for (const auto& child : parent->children) {
        if (!child->object && child->text == text) {
            return child.get();
        }
    }
    parent->children.push_back(std::make_unique<TreeItem>());
    parent->children.back()->text = text;
    return parent->children.back().get();
}

TreeItem* FindIn(const std::vector<std::unique_ptr<TreeItem>>& items, Object* object) {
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

void CObjectSettingsDialog::Destroy() {
    created = false;
    shown = false;
    roots.clear();
    selected = nullptr;
}

void CObjectSettingsDialog::AddCast(Cast* cast, const char* displayName) {
    roots.push_back(std::make_unique<TreeItem>());
    TreeItem* root = roots.back().get();
    root->text = displayName ? displayName : "";
    if (!cast) {
        return;
    }
    for (const auto& member : cast->GetMembers()) {
        // "Cameras|Driver Camera 1": folder "Cameras", leaf "Driver Camera 1".
        const std::string& name = member->GetName();
        TreeItem* parent = root;
        size_t at = 0;
        for (size_t bar = name.find('|'); bar != std::string::npos; bar = name.find('|', at)) {
            parent = Folder(parent, name.substr(at, bar - at));
            at = bar + 1;
        }
        parent->children.push_back(std::make_unique<TreeItem>());
        parent->children.back()->text = name.substr(at);
        parent->children.back()->object = member->object;
    }
}

bool CObjectSettingsDialog::SelectObject(Object* object) {
    if (!FindItem(object)) {
        return false;
    }
    selected = object;
    return true;
}

void CObjectSettingsDialog::DropUnlistedSelection() {
    if (!FindItem(selected)) {
        selected = nullptr;
    }
}

CObjectSettingsDialog::TreeItem* CObjectSettingsDialog::FindItem(Object* object) const {
    return object ? FindIn(roots, object) : nullptr;
}

void CObjectSettingsDialog::ForgetObject(Object* object) {
    if (object && selected == object) {
        selected = nullptr;
    }
}

void CObjectSettingsDialog::Show() {
    shown = true;
    minimised = false;
    topMost = true;
}
