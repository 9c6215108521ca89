#include "editor/CObjectSettingsDialog.h"

#include "core/Cast.h"
#include "core/Object.h"
#include "core/StringUtil.h"

#include <utility>

namespace {

using TreeItem = CObjectSettingsDialog::TreeItem;

constexpr char kSeparator = '|';

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> pieces;
    size_t at = 0;
    for (size_t bar = path.find(kSeparator); bar != std::string::npos; bar = path.find(kSeparator, at)) {
        pieces.push_back(path.substr(at, bar - at));
        at = bar + 1;
    }
    pieces.push_back(path.substr(at));
    return pieces;
}

int IndexOf(const std::vector<std::string>& names, const std::string& name, int fallback) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return fallback;
}

} // namespace

void CObjectSettingsDialog::Destroy() {
    created = false;
    shown = false;
    tree.DeleteAllItems();
    selected = nullptr;
}

TreeItem* CObjectSettingsDialog::FindOrCreateFolder(const std::string& path) {
    TreeItem* parent = nullptr;
    bool searching = true; // once a piece is made, the rest are made too
    for (const std::string& piece : SplitPath(path)) {
        TreeItem* found = nullptr;
        if (searching) {
            for (const auto& item : tree.ChildrenOf(parent)) {
                if (item->text == piece) {
                    found = item.get();
                    break;
                }
            }
        }
        if (!found) {
            searching = false;
            found = tree.InsertItem(parent, piece);
            found->icon = folderIcon;
        }
        parent = found;
    }
    return parent;
}

void CObjectSettingsDialog::AddCast(Cast* cast, const char* displayName) {
    const std::string display = displayName ? displayName : "";
    const std::string prefix = display + kSeparator;
    FindOrCreateFolder(display);
    if (!cast) {
        return;
    }
    for (const auto& member : cast->GetMembers()) {
        const std::string& name = member->GetName();
        const std::string path = display.empty() || name.rfind(prefix, 0) == 0 ? name : prefix + name;
        const size_t bar = path.rfind(kSeparator);
        TreeItem* parent = bar == std::string::npos ? nullptr : FindOrCreateFolder(path.substr(0, bar));
        TreeItem* item =
            tree.InsertItem(parent, bar == std::string::npos ? path : path.substr(bar + 1), member->object);
        item->cast = cast;
        item->icon = GetIconIndex(member->object);
        item->overlay = member->dynamic != 0;
    }
}

bool CObjectSettingsDialog::SelectObject(Object* object) {
    TreeItem* item = FindItem(object);
    if (!item) {
        return false;
    }
    tree.SelectItem(item);
    selected = object;
    return true;
}

void CObjectSettingsDialog::SyncSelection() {
    const TreeItem* item = tree.GetSelectedItem();
    selected = item ? item->object : nullptr;
}

void CObjectSettingsDialog::DropUnlistedSelection() {
    if (!SelectObject(selected)) {
        selected = nullptr;
    }
}

void CObjectSettingsDialog::ForgetObject(Object* object) {
    if (object && selected == object) {
        selected = nullptr;
        if (tree.GetSelectedItem() && tree.GetSelectedItem()->object == object) {
            tree.SelectItem(nullptr);
        }
    }
}

void CObjectSettingsDialog::Show() {
    shown = true;
    minimised = false;
    topMost = true;
}

void CObjectSettingsDialog::SetIconNames(std::vector<std::string> names) {
    iconNames = std::move(names);
    defaultIcon = IndexOf(iconNames, kDefaultIconName, 0);
    folderIcon = IndexOf(iconNames, kFolderIconName, defaultIcon);
    overlayIcon = IndexOf(iconNames, kDynamicIconName, kFallbackOverlayIcon);
}

int CObjectSettingsDialog::GetIconIndex(const Object* object) const {
    if (!object) {
        return defaultIcon;
    }
    std::string className = object->GetClassName();
    StringUtil::ToLower(className);
    return IndexOf(iconNames, className, defaultIcon);
}
