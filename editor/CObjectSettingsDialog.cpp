#include "editor/CObjectSettingsDialog.h"

#include "core/Cast.h"
#include "core/Debug.h"
#include "core/Object.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using TreeItem = CObjectSettingsDialog::TreeItem;

constexpr char kPathSeparator = '|';
constexpr const char* kLoadSettings = "load settings";
constexpr const char* kSaveSettings = "save settings";
constexpr const char* kImportSettings = "import settings";
constexpr const char* kExportSettings = "export settings";
constexpr const char* kFile = "&File";
constexpr const char* kEdit = "&Edit";

std::vector<CObjectSettingsDialog*>& Live() {
    static std::vector<CObjectSettingsDialog*> browsers;
    return browsers;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> pieces;
    size_t at = 0;
    for (size_t bar = path.find(kPathSeparator); bar != std::string::npos;
         bar = path.find(kPathSeparator, at)) {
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

using Dialog = CObjectSettingsDialog;
const Dialog::MenuItem Dialog::kMenu[] = {
    {kFile, "Load", kLoad, true},
    {kFile, "&Save", kSave, true},
    {kFile, "", kSeparator, true},
    {kFile, "Import", kImport, true},
    {kFile, "Export", kExport, true},
    {kFile, "", kSeparator, true},
    {kFile, "Save HUD", kSaveHud, false},
    {kFile, "", kSeparator, true},
    {kFile, "&Close", kClose, true},
    {kEdit, "Create Folder", kCreateFolderItem, true},
    {kEdit, "", kSeparator, true},
    {kEdit, "Create Game Element", kCreateGameElement, true},
    {kEdit, "Create Hud Element", kCreateHudElement, false},
};
const int Dialog::kMenuCount = static_cast<int>(std::size(kMenu));

const std::vector<CObjectSettingsDialog*>& CObjectSettingsDialog::LiveBrowsers() { return Live(); }

CObjectSettingsDialog::CObjectSettingsDialog() : position(kTitle) {}

CObjectSettingsDialog::~CObjectSettingsDialog() { Destroy(); }

void CObjectSettingsDialog::Create() {
    created = true;
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) {
        Live().push_back(this);
    }
}

void CObjectSettingsDialog::SetCommandTarget(GameState* state) {
    commandTarget = state;
    tree.SetCommandTarget(state);
    createDialog.SetCommandTarget(state);
}

void CObjectSettingsDialog::RunMenu(MenuId id) {
    switch (id) {
    case kLoad:
        ObjectsBrowserTreeCtrl::SendTo(commandTarget, kLoadSettings, nullptr, nullptr);
        break;
    case kSave:
        ObjectsBrowserTreeCtrl::SendTo(commandTarget, kSaveSettings, nullptr, nullptr);
        break;
    case kImport:
        SendForSelection(kImportSettings);
        break;
    case kExport:
        SendForSelection(kExportSettings);
        break;
    case kClose:
        Hide();
        break;
    case kCreateFolderItem:
        CreateFolder();
        break;
    case kCreateGameElement:
        createDialog.Show();
        break;
    case kSeparator:
    case kSaveHud:
    case kCreateHudElement:
        break; // nothing to do
    }
}

void CObjectSettingsDialog::SendForSelection(const char* command) {
    const TreeItem* item = tree.GetSelectedItem();
    if (!item) {
        DebugMessageBox("%s", kNothingSelected);
        return;
    }
    std::string text = item->text;
    ObjectsBrowserTreeCtrl::SendTo(commandTarget, command, item->object, text.data());
}

void CObjectSettingsDialog::OpenSettingsDialog(Object* /*object*/, const std::string& /*title*/) {}

void CObjectSettingsDialog::Destroy() {
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
    createDialog.Hide();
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
    const std::string prefix = display + kPathSeparator;
    FindOrCreateFolder(display);
    if (!cast) {
        return;
    }
    for (const auto& member : cast->GetMembers()) {
        const std::string& name = member->GetName();
        const std::string path = display.empty() || name.rfind(prefix, 0) == 0 ? name : prefix + name;
        const size_t bar = path.rfind(kPathSeparator);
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
