/*
 * Turns casts into a tree of folders and object items, and runs the parameter dialogs that write
 * values back into the objects. Create loads the icons before AddCast fills the tree, because each
 * item takes its icon index when it is made. Work asked for while a dialog is being drawn is only
 * recorded, as a rebuild flag or an open request, and RunDialogRequests carries it out afterwards.
 * The destroy listener set in the constructor leads to ForgetObject, which clears the raw object
 * pointers held by the selection, tree, dialogs and requests.
 */
#include "editor/CObjectSettingsDialog.h"

#include "core/Cast.h"
#include "core/Debug.h"
#include "core/DirectoryList.h"
#include "core/EditorCommands.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/StringUtil.h"
#include "kit/gfx/image.h"
#include "kit/ui/ui.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using TreeItem = CObjectSettingsDialog::TreeItem;

constexpr char kPathSeparator = '|';
using EditorCommand::kLoadSettings;
using EditorCommand::kSaveSettings;
constexpr const char* kImportSettings = "import settings";
constexpr const char* kExportSettings = "export settings";
using EditorCommand::kObjectUpdated;
constexpr const char* kFile = "&File";
constexpr const char* kEdit = "&Edit";

// Holds plain pointers, not owners: Create adds a browser and Destroy has to take it out before
// its memory goes.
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
    // The rest after the last bar is added even when empty, so the result has at least one piece:
    // "a|b" gives "a" and "b", "a|" gives "a" and "", and "" gives one empty piece.
    pieces.push_back(path.substr(at));
    return pieces;
}

constexpr size_t kIconExtensionLength = 4; // ".bmp"
constexpr size_t kRgbaBytes = 4;
constexpr uint8_t kOpaque = 255;
constexpr uint8_t kClear = 0;

// The icon's pixels as RGBA, pure green clear; false when the file does not
// read as a bitmap of the icon size.
bool ReadIcon(const std::string& path, std::vector<uint8_t>& rgba) {
    using namespace kit::gfx;
    Image* image = BMPImageRead(path.c_str());
    const int size = CObjectSettingsDialog::kIconPixels;
    // The size is settled before a pixel is read; a null image ends the test at once.
    const bool fits = image && image->width == size && image->height == size;
    if (fits) {
        rgba.assign(size_t(size) * size_t(size) * kRgbaBytes, 0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const Rgba pixel = ImageGetPixel(image, x, y);
                const bool green = pixel.r == 0 && pixel.g == kOpaque && pixel.b == 0;
                // Rows follow each other without padding: x = 3, y = 2 starts at byte (2 * 20 + 3)
                // * 4 = 172.
                uint8_t* out = &rgba[(size_t(y) * size_t(size) + size_t(x)) * kRgbaBytes];
                out[0] = pixel.r;
                out[1] = pixel.g;
                out[2] = pixel.b;
                out[3] = green ? kClear : kOpaque;
            }
        }
    }
    // Released on both paths, since a bitmap of the wrong size has been read into memory too.
    if (image) {
        ImageDestroy(image);
    }
    return fits;
}

// The pattern's folder, up to and including its last "\" or "/".
std::string FolderOf(const std::string& pattern) {
    const size_t split = pattern.find_last_of("\\/");
    return split == std::string::npos ? std::string() : pattern.substr(0, split + 1);
}

// The first exact match wins; case counts, so callers lower the name beforehand.
int IndexOf(const std::vector<std::string>& names, const std::string& name, int fallback) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return fallback;
}

class EditorBrowserMaker : public ObjectsBrowserMaker {
public:
    std::unique_ptr<ObjectsBrowser> Make(GameState* state) override {
        auto browser = std::make_unique<CObjectSettingsDialog>();
        browser->Create();
        browser->SetCommandTarget(state);
        return browser;
    }
};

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

ObjectsBrowserMaker* CObjectSettingsDialog::Maker() {
    static EditorBrowserMaker maker;
    return &maker;
}

CObjectSettingsDialog::CObjectSettingsDialog() : position(kTitle) {
    // The destructor must remove this same function and pointer pair, or a later object's
    // destruction would call into a freed browser.
    Object::AddDestroyListener(&CObjectSettingsDialog::ObjectDestroyed, this);
}

// The pointer is cast unchecked, so it must really be a TreeItem. The text returned belongs to the
// item and ends with it.
const char* CObjectSettingsDialog::EditedLabel(const void* treeItem) const {
    return treeItem ? static_cast<const TreeItem*>(treeItem)->text.c_str() : nullptr;
}

CObjectSettingsDialog::~CObjectSettingsDialog() {
    Object::RemoveDestroyListener(&CObjectSettingsDialog::ObjectDestroyed, this);
    Destroy();
}

void CObjectSettingsDialog::Create() {
    // A second Create without a Destroy between keeps the icons already loaded, and the search
    // below keeps the browser from being listed twice.
    if (!created) {
        LoadIcons();
    }
    created = true;
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) {
        Live().push_back(this);
    }
}

// The tree and the create dialog hold their own copy of the target, so a change has to go through
// here to reach all three.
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
    // Only a missing selection is refused. A folder goes through with a null object and its text.
    if (!item) {
        DebugMessageBox("%s", kNothingSelected);
        return;
    }
    // The command gets a writable copy instead of the tree item's own text; the copy lasts only
    // until this method returns.
    std::string text = item->text;
    ObjectsBrowserTreeCtrl::SendTo(commandTarget, command, item->object, text.data());
}

std::unique_ptr<CObjectSettingsDialog::SettingsDialog>
CObjectSettingsDialog::BuildSettingsDialog(Object* object, const std::string& title) {
    auto record = std::make_unique<SettingsDialog>();
    record->browser = this;
    record->object = object;
    record->title = title;
    record->dialog = std::make_unique<CInputDialog>(title);
    record->serializer = std::make_unique<InputDialogSerializer>(record->dialog.get());
    // In this pass the object's Serialize fills the dialog with its current values. ApplySettings
    // later runs the same serializer the other way.
    record->serializer->SetWriting(true);
    object->Serialize(*record->serializer, title.c_str());
    // The callback keeps a raw pointer to the record. It stays valid when the unique_ptr is moved
    // into settingsDialogs or that vector grows, because the record itself does not move.
    record->dialog->SetApplyCallback(&CObjectSettingsDialog::ApplySettings, record.get());
    // A "Settings" button is clicked while its dialog runs: opened once it is drawn.
    record->dialog->SetOpenObject(
        [this](Object* nested, const std::string& nestedTitle) { openRequests.push_back({nested, nestedTitle}); });
    record->dialog->Show();
    return record;
}

void CObjectSettingsDialog::OpenSettingsDialog(Object* object, const std::string& title) {
    if (!object) {
        return;
    }
    std::unique_ptr<SettingsDialog> record = BuildSettingsDialog(object, title);
    for (auto at = settingsDialogs.rbegin(); at != settingsDialogs.rend(); ++at) {
        if ((*at)->object == object) {
            // In place of the last one: at its place on screen.
            const CInputDialog::ViewState& was = (*at)->dialog->view;
            // The position has to be copied before the assignment below, which frees the old
            // record and the view that "was" refers to.
            record->dialog->view.x = was.x;
            record->dialog->view.y = was.y;
            record->dialog->view.moveTo = was.placed;
            *at = std::move(record);
            return;
        }
    }
    settingsDialogs.push_back(std::move(record));
}

// Runs as the dialog's callback with the record given in BuildSettingsDialog. It gives 0 without
// touching anything when the object is gone, else 1. The rebuild flag is only ever raised here, so
// a second Apply before the next RunDialogRequests cannot cancel the first one's request.
int CObjectSettingsDialog::ApplySettings(void* user) {
    auto* record = static_cast<SettingsDialog*>(user);
    if (!record->object) {
        return 0; // its object is gone
    }
    InputDialogSerializer& serializer = *record->serializer;
    serializer.SetWriting(false);
    // Serialize has already run through the entries once to build the dialog, so reading must
    // start again at the first one to pair each value with its entry.
    serializer.Rewind();
    record->object->Serialize(serializer, kReadBackName);
    // Sent after the read-back, so the receiver sees the object with its new values.
    ObjectsBrowserTreeCtrl::SendTo(record->browser->commandTarget, kObjectUpdated, record->object, nullptr);
    // The dialog is running this: it is built again once it has been drawn.
    record->rebuild = record->rebuild || serializer.IsChanged();
    return 1;
}

void CObjectSettingsDialog::RunDialogRequests() {
    // Emptied records go first, so the rebuild pass below meets only records that still have an
    // object.
    settingsDialogs.erase(std::remove_if(settingsDialogs.begin(), settingsDialogs.end(),
                                         [](const auto& record) { return record->object == nullptr; }),
                          settingsDialogs.end());
    // Object and title are copied out because OpenSettingsDialog replaces the record in
    // settingsDialogs, which would free a title still in use and change the vector during the
    // loop.
    std::vector<std::pair<Object*, std::string>> rebuilds;
    for (const auto& record : settingsDialogs) {
        if (record->rebuild) {
            record->rebuild = false;
            rebuilds.emplace_back(record->object, record->title);
        }
    }
    for (const auto& [object, title] : rebuilds) {
        OpenSettingsDialog(object, title);
    }
    std::vector<OpenRequest> opens;
    // Swapping leaves openRequests empty, so a request made while these dialogs open waits for the
    // next run and does not disturb this loop.
    opens.swap(openRequests);
    for (const OpenRequest& open : opens) {
        OpenSettingsDialog(open.object, open.title);
    }
}

void CObjectSettingsDialog::ObjectDestroyed(Object* object, void* browser) {
    static_cast<CObjectSettingsDialog*>(browser)->ForgetObject(object);
}

// The destructor calls this again after an explicit Destroy, so each step must also work on an
// emptied browser.
void CObjectSettingsDialog::Destroy() {
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
    createDialog.Hide();
    // Lets a later Create load the icons again, as ReleaseIcons below drops them.
    created = false;
    shown = false;
    tree.DeleteAllItems();
    // ClearTree keeps the selected object for a rebuild; here it goes with the tree.
    selected = nullptr;
    settingsDialogs.clear();
    openRequests.clear();
    ReleaseIcons();
}

void CObjectSettingsDialog::LoadIcons() { LoadIconsFrom(FileSystem::Instance()->ResolvePath(kIconPattern)); }

int CObjectSettingsDialog::LoadIconsFrom(const std::string& pattern) {
    ReleaseIcons();
    DirectoryList files;
    files.Read(pattern.c_str());
    const std::string folder = FolderOf(pattern);
    std::vector<std::string> names;
    for (int i = 0; i < files.GetCount(); ++i) {
        const std::string& file = files.GetName(i);
        std::vector<uint8_t> rgba;
        // A failure ends the loop but keeps what came before: if the third of five files is bad,
        // two icons stay and 2 is returned.
        if (!ReadIcon(folder + file, rgba)) {
            DebugWarning("ObjectsBrowser: the icon <%s%s> is not a %d x %d bitmap: no further icons\n",
                         folder.c_str(), file.c_str(), kIconPixels, kIconPixels);
            break;
        }
        // "Door.bmp" becomes "door". A file name of four characters or fewer gives an empty name,
        // which is still added so that names and images keep the same indexes.
        std::string name = file.size() > kIconExtensionLength
                               ? file.substr(0, file.size() - kIconExtensionLength)
                               : std::string();
        StringUtil::ToLower(name);
        names.push_back(name);
        iconImages.push_back(kit::ui::AddImage(kIconPixels, kIconPixels, rgba));
    }
    SetIconNames(std::move(names));
    return static_cast<int>(iconImages.size());
}

void CObjectSettingsDialog::ReleaseIcons() {
    for (int image : iconImages) {
        kit::ui::RemoveImage(image);
    }
    iconImages.clear();
    // An empty list also resets the remembered indexes: default and folder to 0, overlay to
    // kFallbackOverlayIcon.
    SetIconNames({});
}

// An index can lie past the loaded images: the fallback overlay 16 with only ten icons gives 0.
int CObjectSettingsDialog::GetIconImage(int icon) const {
    return icon >= 0 && icon < static_cast<int>(iconImages.size()) ? iconImages[static_cast<size_t>(icon)]
                                                                   : 0;
}

// A null parent means the top level. With only "A" present, "A|B|C" finds A, makes B under it,
// then makes C without a search, since a new folder has no children. The first child with the text
// is taken, whether or not it holds an object.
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

// With display name "Game", the member "Hero|Gun" becomes "Game|Hero|Gun": the item "Gun" in
// folder "Hero" under "Game". A member already called "Game|Hero" keeps its path.
void CObjectSettingsDialog::AddCast(Cast* cast, const char* displayName) {
    const std::string display = displayName ? displayName : "";
    // The bar is part of the prefix, so a member called "Gamepad" is not mistaken for one already
    // under "Game".
    const std::string prefix = display + kPathSeparator;
    // Made before the null test and the loop, so a null or empty cast still shows its folder.
    FindOrCreateFolder(display);
    if (!cast) {
        return;
    }
    for (const auto& member : cast->GetMembers()) {
        const std::string& name = member->GetName();
        const std::string path = display.empty() || name.rfind(prefix, 0) == 0 ? name : prefix + name;
        const size_t bar = path.rfind(kPathSeparator);
        // A path without a bar occurs only with an empty display name; the member then sits at the
        // top level.
        TreeItem* parent = bar == std::string::npos ? nullptr : FindOrCreateFolder(path.substr(0, bar));
        TreeItem* item =
            tree.InsertItem(parent, bar == std::string::npos ? path : path.substr(bar + 1), member->object);
        item->cast = cast;
        item->icon = GetIconIndex(member->object);
        item->overlay = member->dynamic != 0;
    }
}

// The object is remembered apart from the tree's own selection, which is how it outlasts ClearTree
// and can be selected again afterwards.
bool CObjectSettingsDialog::SelectObject(Object* object) {
    TreeItem* item = FindItem(object);
    if (!item) {
        return false;
    }
    tree.SelectItem(item);
    selected = object;
    return true;
}

// Works in the opposite direction to SelectObject: the tree's selection decides and the remembered
// object follows.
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
    // Null marks folder items and records whose object is gone, so it must not serve as a search
    // key below.
    if (!object) {
        return;
    }
    if (selected == object) {
        selected = nullptr;
    }
    tree.DeleteItemsOf(object);
    for (const auto& record : settingsDialogs) {
        if (record->object == object) {
            record->object = nullptr; // freed by the next RunDialogRequests
            // Only hidden here, because the dialog may itself be running the call that destroyed
            // the object; its record has to outlive that call.
            record->dialog->Hide();
        }
    }
    // A request left behind would make RunDialogRequests serialize a freed object.
    openRequests.erase(std::remove_if(openRequests.begin(), openRequests.end(),
                                      [object](const OpenRequest& open) { return open.object == object; }),
                       openRequests.end());
}

void CObjectSettingsDialog::Show() {
    shown = true;
    minimised = false;
    topMost = true;
}

void CObjectSettingsDialog::SetIconNames(std::vector<std::string> names) {
    iconNames = std::move(names);
    // Must come before the folder lookup, which falls back on it. The names "actor" and "default"
    // give default 1, folder 1 and overlay 16.
    defaultIcon = IndexOf(iconNames, kDefaultIconName, 0);
    folderIcon = IndexOf(iconNames, kFolderIconName, defaultIcon);
    overlayIcon = IndexOf(iconNames, kDynamicIconName, kFallbackOverlayIcon);
}

int CObjectSettingsDialog::GetIconIndex(const Object* object) const {
    if (!object) {
        return defaultIcon;
    }
    std::string className = object->GetClassName();
    // The loader stores icon names in lower case and IndexOf compares exactly, so a class "Door"
    // finds "door" only after this step.
    StringUtil::ToLower(className);
    return IndexOf(iconNames, className, defaultIcon);
}
