/*
 * Draws the objects browser, its create dialog and its parameter dialogs with ImGui, once per
 * frame. While the tree is drawn, clicks, drops and menu choices are only noted in a Gestures
 * record; Apply carries them out after the window is closed, because a command may rebuild the
 * tree that the drawing loops are walking. Drag tracking, folder open states and the text being
 * edited are the exception and go into the tree at once. DrawObjectsBrowsers is the entry point
 * and must run inside an ImGui frame.
 */
#include "editor/ObjectsBrowserView.h"

#include "editor/CObjectSettingsDialog.h"
#include "editor/ParameterDialogView.h"
#include "kit/ui/ui.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

using TreeItem = CObjectSettingsDialog::TreeItem;
using MenuCommand = ObjectsBrowserTreeCtrl::MenuCommand;

// NoSavedSettings keeps ImGui's own settings file out of it: the place comes from WindowPosition,
// and two stores would compete.
constexpr ImGuiWindowFlags kBrowserFlags =
    ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
constexpr ImGuiWindowFlags kCreateFlags =
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
const ImVec2 kBrowserFirstSize(320.0f, 400.0f);
// The dialog's measured size at ImGui's font, so a first appearance is centred.
const ImVec2 kCreateGuessSize(216.0f, 77.0f);
constexpr const char* kPayload = "OBJECTS_BROWSER_ITEM";
constexpr const char* kContextMenu = "##tree context";
constexpr float kComboWidth = 200.0f;
constexpr int kLabelEditKey = 2; // F2
constexpr const char* kDynamicMark = " *";

// What the user did this frame; applied once the tree is drawn.
struct Gestures {
    // These pointers go into the tree, so they hold only for the frame that set them and only
    // until a command rebuilds the tree.
    TreeItem* select = nullptr;
    TreeItem* rightClicked = nullptr;
    TreeItem* beginEdit = nullptr;
    TreeItem* doubleClicked = nullptr;
    bool drop = false;
    // Enter sets both endEdit and acceptEdit; Escape sets endEdit alone, which drops the typed
    // text.
    bool endEdit = false;
    bool acceptEdit = false;
    bool menuChosen = false;
    MenuCommand menuCommand = MenuCommand::kCopySettings;
    // The separator id stands for "nothing chosen", since a separator row cannot be clicked.
    int browserMenu = CObjectSettingsDialog::kSeparator;
};

// The menu text without its access-key marks.
std::string Label(const char* text) {
    // Each "&" is dropped wherever it stands: "&File" becomes "File".
    std::string label;
    for (const char* at = text; *at; ++at) {
        if (*at != '&') {
            label += *at;
        }
    }
    return label;
}

// The false turns off key repeat, so a key held down counts once.
bool KeyPressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

WindowPosition::Rect CurrentRect() {
    const ImVec2 at = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // The casts cut fractions off, so positions are compared and stored in whole pixels.
    return {static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), static_cast<int32_t>(size.x),
            static_cast<int32_t>(size.y)};
}

// Stores a move once the window has been placed.
void NoteMoves(WindowPosition& position) {
    const WindowPosition::Rect now = CurrentRect();
    const WindowPosition::Rect& stored = position.Stored();
    // Moved is called only on a real difference in place or size, not on every frame the window is
    // drawn.
    if (now.x != stored.x || now.y != stored.y || now.width != stored.width || now.height != stored.height) {
        position.Moved(now);
    }
}

// The first appearance: the stored place, else centred. Moves are noted only from the
// next frame on, so the placing never overwrites the store.
void PlaceOnAppearing(WindowPosition& position, const ImVec2& size) {
    const ImVec2 area = ImGui::GetIO().DisplaySize;
    const WindowPosition::Rect place = position.Restore(static_cast<int>(size.x), static_cast<int>(size.y),
                                                        static_cast<int>(area.x), static_cast<int>(area.y));
    // The condition makes ImGui use this position only in the frame the window appears; in later
    // frames it is ignored and the user's dragging stands.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(place.x), static_cast<float>(place.y)),
                            ImGuiCond_Appearing);
}

// The menu table is flat: neighbouring rows with the same popup text form one menu. Rows with
// popups A, A, B open A at the first row, and close A and open B at the third. Rows of one popup
// must therefore stay together in the table.
void DrawMenuBar(Gestures& gestures) {
    if (!ImGui::BeginMenuBar()) {
        return;
    }
    const char* open = nullptr; // the popup being drawn
    bool drawing = false;
    for (int i = 0; i < CObjectSettingsDialog::kMenuCount; ++i) {
        const CObjectSettingsDialog::MenuItem& item = CObjectSettingsDialog::kMenu[i];
        if (!open || std::strcmp(open, item.popup) != 0) {
            // EndMenu may be called only after a BeginMenu that returned true, which is what the
            // drawing flag remembers.
            if (drawing) {
                ImGui::EndMenu();
            }
            open = item.popup;
            drawing = ImGui::BeginMenu(Label(item.popup).c_str());
        }
        // The popup is closed, so its rows are passed over until the popup text changes.
        if (!drawing) {
            continue;
        }
        if (item.id == CObjectSettingsDialog::kSeparator) {
            ImGui::Separator();
        } else if (ImGui::MenuItem(Label(item.text).c_str(), nullptr, false, item.enabled)) {
            gestures.browserMenu = item.id;
        }
    }
    // The last popup has no following row to close it.
    if (drawing) {
        ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
}

void DrawLabelField(ObjectsBrowserTreeCtrl& tree, Gestures& gestures) {
    // One character more than the limit leaves room for the terminating zero; string::copy writes
    // none, so the buffer has to start zeroed. A longer label is cut at the limit.
    std::array<char, CTreeCtrlX::kLabelLimit + 1> buffer{};
    tree.editText.copy(buffer.data(), CTreeCtrlX::kLabelLimit);
    // Focus is requested before the field is submitted because the call applies to the next item.
    // Once some item is active the request stops, so typing is not disturbed by a new focus every
    // frame.
    if (ImGui::IsWindowAppearing() || !ImGui::IsAnyItemActive()) {
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(-1.0f);
    // With EnterReturnsTrue the call returns true on Enter, not on each changed character, so the
    // text is copied back every frame below.
    if (ImGui::InputText("##label", buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
        gestures.endEdit = gestures.acceptEdit = true;
    }
    tree.editText = buffer.data();
    // Tested after the field, so Escape wins over an Enter in the same frame.
    if (KeyPressed(ImGuiKey_Escape)) {
        gestures.endEdit = true;
        gestures.acceptEdit = false;
    }
}

// The icon of an item and, for a dynamic member, the overlay drawn over it.
void DrawIcon(const CObjectSettingsDialog& browser, const TreeItem& item) {
    const float side = static_cast<float>(CObjectSettingsDialog::kIconPixels);
    void* texture = kit::ui::ImageTexture(browser.GetIconImage(item.icon));
    if (texture) {
        ImGui::Image(texture, ImVec2(side, side));
    } else {
        // An empty space of the icon's size keeps the labels in line when an image is missing.
        ImGui::Dummy(ImVec2(side, side));
    }
    void* overlay = kit::ui::ImageTexture(browser.GetIconImage(browser.GetOverlayIcon()));
    if (item.overlay && overlay) {
        // The rectangle is that of the last item, so nothing may be submitted between the icon or
        // its placeholder and this call.
        ImGui::GetWindowDrawList()->AddImage(overlay, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
}

// The row's label: the text, and a mark for a dynamic member when no overlay image shows.
std::string RowLabel(const CObjectSettingsDialog& browser, const TreeItem& item) {
    const bool overlayShown = browser.GetIconImage(browser.GetOverlayIcon()) != 0;
    return item.overlay && !overlayShown ? item.text + kDynamicMark : item.text;
}

// Draws one row and, below an open folder, its children by recursion. An edited item shows a text
// field instead of a tree node and returns early, so that branch needs its own drawing of the
// children and its own PopID.
void DrawItem(CObjectSettingsDialog& browser, TreeItem& item, Gestures& gestures) {
    ObjectsBrowserTreeCtrl& tree = browser.GetTree();
    // Every row uses the same "##item" id and labels may repeat, so the item's address is what
    // keeps the rows apart for ImGui.
    ImGui::PushID(&item);
    const bool folder = item.object == nullptr;
    const bool icons = !browser.GetIconNames().empty();
    if (tree.GetEditedItem() == &item) {
        DrawLabelField(tree, gestures);
        if (folder && item.open) {
            // No tree node was pushed for the text field, so the children are indented by hand.
            ImGui::Indent();
            for (const auto& child : item.children) {
                DrawItem(browser, *child, gestures);
            }
            ImGui::Unindent();
        }
        ImGui::PopID();
        return;
    }
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (icons) {
        flags |= ImGuiTreeNodeFlags_FramePadding; // a row as tall as an icon
    }
    if (!folder || item.children.empty()) {
        // A leaf counts as open for ImGui, so without NoTreePushOnOpen each leaf would need a
        // TreePop. The test before the child loop relies on this flag.
        flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    }
    // During a drag the item under the pointer is highlighted as well as the selected one.
    const bool highlighted =
        tree.GetSelectedItem() == &item || (tree.IsDragging() && tree.GetDropTarget() == &item);
    if (highlighted) {
        flags |= ImGuiTreeNodeFlags_Selected;
    }
    if (folder && !item.children.empty()) {
        // The item's own flag overrides the state ImGui remembers, so a folder opened or closed by
        // other code shows correctly. A click on the arrow comes back through the return value and
        // is stored below.
        ImGui::SetNextItemOpen(item.open, ImGuiCond_Always);
    }
    const std::string label = RowLabel(browser, item);
    // With icons the node draws no text: the icon and the label follow it on its row,
    // and the node (under them) takes the clicks and the drags.
    const bool open = ImGui::TreeNodeEx("##item", flags, "%s", icons ? "" : label.c_str());
    if (folder && !item.children.empty()) {
        item.open = open;
    }
    // A click that only opened or closed the folder neither selects it nor starts an edit.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen()) {
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            gestures.doubleClicked = &item;
        } else if (tree.GetSelectedItem() == &item) {
            // A single click on an already selected item starts the label edit; the first click on
            // another item only selects it.
            gestures.beginEdit = &item;
        }
        gestures.select = &item;
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        gestures.rightClicked = &item;
    }
    if (ImGui::BeginDragDropSource()) {
        // BeginDrag runs once at the start; in the following frames only the payload and the text
        // beside the pointer are renewed.
        if (!tree.IsDragging()) {
            tree.BeginDrag(&item);
        }
        TreeItem* dragged = tree.GetDraggedItem();
        // ImGui copies the pointer's bytes. The targets here test only whether a payload of this
        // type arrived; the tree itself keeps the dragged item.
        ImGui::SetDragDropPayload(kPayload, &dragged, sizeof(dragged));
        ImGui::TextUnformatted(dragged ? dragged->text.c_str() : "");
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
        // Called in every frame the drag hovers here, so the drop target is up to date before the
        // mouse button is released. The accept call below gives a payload only on release.
        tree.DragOver(&item);
        if (ImGui::AcceptDragDropPayload(kPayload)) {
            gestures.drop = true;
        }
        ImGui::EndDragDropTarget();
    }
    // Icon and text have to come after the click and drag checks, because those checks refer to
    // the last submitted item, which must still be the tree node.
    if (icons) {
        ImGui::SameLine();
        DrawIcon(browser, item);
        ImGui::SameLine();
        ImGui::TextUnformatted(label.c_str());
    }
    // Only a node that pushed onto ImGui's stack is popped; a leaf returns open but pushed
    // nothing.
    if (open && !(flags & ImGuiTreeNodeFlags_NoTreePushOnOpen)) {
        for (const auto& child : item.children) {
            DrawItem(browser, *child, gestures);
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// The empty area under the items: a drop there goes to the top level.
void DrawTopLevelTarget(ObjectsBrowserTreeCtrl& tree, Gestures& gestures) {
    const ImVec2 rest = ImGui::GetContentRegionAvail();
    // An invisible button must not have a zero size, and no room may be left when the rows fill
    // the window, hence at least one pixel each way.
    ImGui::InvisibleButton("##top level", ImVec2(std::max(rest.x, 1.0f), std::max(rest.y, 1.0f)));
    if (ImGui::BeginDragDropTarget()) {
        // Null stands for the top level, as it does for the new parent in CanMove.
        tree.DragOver(nullptr);
        if (ImGui::AcceptDragDropPayload(kPayload)) {
            gestures.drop = true;
        }
        ImGui::EndDragDropTarget();
    }
}

// While a drag rests near the top or bottom edge, the tree scrolls by the drag timer.
void AutoScroll(ObjectsBrowserTreeCtrl& tree) {
    // The scroll clock is stopped whenever no drag is running, so time spent outside a drag does
    // not count towards scrolling.
    if (!tree.IsDragging() || !ImGui::GetDragDropPayload()) {
        tree.StopScrollClock();
        return;
    }
    const float y = ImGui::GetIO().MousePos.y;
    const float top = ImGui::GetWindowPos().y;
    const float bottom = top + ImGui::GetWindowHeight();
    const float zone = static_cast<float>(CTreeCtrlX::kScrollZonePixels);
    int direction = 0;
    float distance = 0.0f;
    // The distance tells how deep the pointer is in the edge zone, and it keeps growing beyond the
    // window. With a zone of 20 pixels and a window top at 100, a pointer at 105 gives direction
    // -1 and distance 15.
    if (y < top + zone) {
        direction = -1;
        distance = top + zone - y;
    } else if (y > bottom - zone) {
        direction = 1;
        distance = y - (bottom - zone);
    }
    if (direction == 0) {
        tree.StopScrollClock();
        return;
    }
    const int lines = tree.TakeScrollLines(ImGui::GetTime(), static_cast<int>(distance));
    // Zero lines means no step is due in this frame. Otherwise the sign of the direction turns the
    // line count into a move up or down.
    if (lines > 0) {
        ImGui::SetScrollY(ImGui::GetScrollY() + direction * lines * ImGui::GetTextLineHeightWithSpacing());
    }
}

void DrawContextMenu(Gestures& gestures) {
    if (!ImGui::BeginPopup(kContextMenu)) {
        return;
    }
    for (int i = 0; i < ObjectsBrowserTreeCtrl::kMenuCount; ++i) {
        const ObjectsBrowserTreeCtrl::MenuEntry& entry = ObjectsBrowserTreeCtrl::kMenu[i];
        // The separator is tied to the command, not to a row number, so it stays before Clone if
        // entries are added above it.
        if (entry.command == MenuCommand::kClone) {
            ImGui::Separator();
        }
        if (ImGui::MenuItem(entry.label, nullptr, false, entry.enabled)) {
            gestures.menuChosen = true;
            gestures.menuCommand = entry.command;
        }
    }
    ImGui::EndPopup();
}

void DrawTree(CObjectSettingsDialog& browser, Gestures& gestures) {
    ObjectsBrowserTreeCtrl& tree = browser.GetTree();
    if (!ImGui::BeginChild("##tree", ImVec2(0.0f, 0.0f), true)) {
        // Unlike BeginMenu or BeginPopup, BeginChild needs its end call even when it returns
        // false.
        ImGui::EndChild();
        return;
    }
    if (!browser.GetIconNames().empty()) {
        // The padding that makes a row as tall as an icon.
        const float padding =
            std::max((CObjectSettingsDialog::kIconPixels - ImGui::GetFontSize()) * 0.5f, 0.0f);
        // A framed row is the font height plus the padding twice: for an icon of 32 pixels and a
        // font of 13, the padding is 9.5 and the row 13 + 19 = 32. A font taller than the icon
        // gives no padding.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, padding));
    }
    for (const auto& item : tree.GetRoots()) {
        DrawItem(browser, *item, gestures);
    }
    if (!browser.GetIconNames().empty()) {
        ImGui::PopStyleVar();
    }
    if (tree.scrollToSelection && tree.GetSelectedItem()) {
        tree.scrollToSelection = false;
        ImGui::SetScrollHereY(0.5f);
    }
    DrawTopLevelTarget(tree, gestures);
    AutoScroll(tree);
    if (gestures.rightClicked) {
        // The popup is opened here and not in DrawItem because ImGui derives its id from the
        // current id stack: inside a row's PushID it would differ from the one DrawContextMenu
        // looks for.
        ImGui::OpenPopup(kContextMenu);
    }
    DrawContextMenu(gestures);
    // F2 edits the selected label, but only while the tree has the focus and no other edit is
    // running.
    if (!tree.IsEditingLabel() && ImGui::IsWindowFocused() && tree.GetSelectedItem() &&
        ImGui::IsKeyPressed(kit::ui::FunctionKeyIndex(kLabelEditKey), false)) {
        gestures.beginEdit = tree.GetSelectedItem();
    }
    ImGui::EndChild();
}

// The gestures, in an order that never uses an item a command may have freed.
void Apply(CObjectSettingsDialog& browser, Gestures& gestures) {
    ObjectsBrowserTreeCtrl& tree = browser.GetTree();
    // A finished edit is settled first, before a drop or a new selection changes the tree's state.
    if (gestures.endEdit) {
        tree.EndLabelEdit(gestures.acceptEdit);
    }
    if (gestures.drop) {
        // A drag that was released over no target leaves no payload and no pressed button; the
        // tree is then told to forget it.
        tree.Drop();
    } else if (tree.IsDragging() && !ImGui::GetDragDropPayload() &&
               !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        tree.CancelDrag();
    }
    if (gestures.rightClicked) {
        tree.OnRightClick(gestures.rightClicked);
    }
    // In a frame with a drop the selection is left to the tree. Clicking another item while a
    // label is being edited accepts that edit before the selection moves.
    if (gestures.select && !gestures.drop) {
        if (tree.IsEditingLabel() && tree.GetEditedItem() != gestures.select) {
            tree.EndLabelEdit(true);
        }
        tree.SelectItem(gestures.select);
        // The clicked row is already in view, so the list must not jump to it.
        tree.scrollToSelection = false;
    }
    if (gestures.beginEdit && !gestures.doubleClicked) {
        tree.BeginLabelEdit(gestures.beginEdit);
    }
    browser.SyncSelection();
    // A folder has no object, so a double-click on it opens no dialog.
    if (gestures.doubleClicked && gestures.doubleClicked->object) {
        browser.OpenSettingsDialog(gestures.doubleClicked->object, gestures.doubleClicked->text);
    }
    if (gestures.menuChosen) {
        tree.RunMenuCommand(gestures.menuCommand); // may rebuild the tree
        browser.SyncSelection();
    }
    // The browser's own menu runs last; after it no item pointer from the gestures is used.
    if (gestures.browserMenu != CObjectSettingsDialog::kSeparator) {
        browser.RunMenu(static_cast<CObjectSettingsDialog::MenuId>(gestures.browserMenu));
    }
}

void DrawCreateDialog(CCreateGameElementDialog& dialog) {
    if (!dialog.IsShown()) {
        return;
    }
    PlaceOnAppearing(dialog.Position(), kCreateGuessSize);
    bool open = true;
    bool create = false;
    if (ImGui::Begin(CCreateGameElementDialog::kTitle, &open, kCreateFlags)) {
        const std::vector<std::string>& names = dialog.Names();
        // A reference into the dialog: a choice in the combo box is stored there at once, and
        // PressCreate needs no argument.
        int& selected = dialog.Selected();
        // An index outside the list, as with an empty list, shows an empty text instead of reading
        // past the names.
        const char* shown = selected >= 0 && selected < static_cast<int>(names.size())
                                ? names[static_cast<size_t>(selected)].c_str()
                                : "";
        ImGui::SetNextItemWidth(kComboWidth);
        if (ImGui::BeginCombo("##class", shown)) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (ImGui::Selectable(names[i].c_str(), static_cast<int>(i) == selected)) {
                    selected = static_cast<int>(i);
                }
            }
            ImGui::EndCombo();
        }
        create = ImGui::Button(CCreateGameElementDialog::kCreateText);
        ImGui::SameLine();
        if (ImGui::Button(CCreateGameElementDialog::kOkText)) {
            // OK closes the dialog the same way as the window's close button: both end in PressOk.
            // Create leaves it open, so several elements can be made in a row.
            open = false;
        }
        if (!ImGui::IsWindowAppearing()) {
            NoteMoves(dialog.Position());
        }
    }
    // End belongs to every Begin, even one that returned false, so it stands outside the block.
    ImGui::End();
    // The buttons take effect only after End, when the name list is no longer being drawn.
    if (create) {
        dialog.PressCreate();
    }
    if (!open) {
        dialog.PressOk();
    }
    dialog.Position().SaveWhenDue(ImGui::GetTime(), ImGui::IsMouseDragging(ImGuiMouseButton_Left));
}

// The parameter dialogs, shown or not with the browser; what they asked for once all are
// drawn (an Apply may ask for its own dialog to be built again).
void DrawSettingsDialogs(CObjectSettingsDialog& browser) {
    for (const auto& record : browser.SettingsDialogs()) {
        DrawInputDialog(*record->dialog);
    }
    browser.RunDialogRequests();
}

} // namespace

// A hidden browser skips its own window, but the create dialog and the parameter dialogs are still
// drawn.
void DrawObjectsBrowser(CObjectSettingsDialog& browser) {
    if (browser.shown) {
        PlaceOnAppearing(browser.Position(), kBrowserFirstSize);
        ImGui::SetNextWindowSize(kBrowserFirstSize, ImGuiCond_Appearing);
        bool open = true;
        Gestures gestures;
        if (ImGui::Begin(CObjectSettingsDialog::kTitle, &open, kBrowserFlags)) {
            DrawMenuBar(gestures);
            DrawTree(browser, gestures);
            // Escape hides the browser unless a label is being edited; Enter does nothing.
            if (!browser.GetTree().IsEditingLabel() && !gestures.endEdit &&
                ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) && KeyPressed(ImGuiKey_Escape)) {
                // The Escape that cancels a label edit does not reach this line: the edit is
                // closed only in Apply, later in the frame, so the tree still counts as editing
                // here.
                open = false;
            }
            if (!ImGui::IsWindowAppearing()) {
                NoteMoves(browser.Position());
            }
        }
        ImGui::End();
        // Runs even when Begin returned false and no gesture was noted, so a drag that has ended
        // is still cancelled.
        Apply(browser, gestures);
        if (!open) {
            browser.Hide();
        }
        browser.Position().SaveWhenDue(ImGui::GetTime(), ImGui::IsMouseDragging(ImGuiMouseButton_Left));
    }
    DrawCreateDialog(browser.CreateDialog());
    DrawSettingsDialogs(browser);
}

void DrawObjectsBrowsers() {
    // A copy: a command may end a state and its browser.
    const std::vector<CObjectSettingsDialog*> browsers = CObjectSettingsDialog::LiveBrowsers();
    for (CObjectSettingsDialog* browser : browsers) {
        // The live list is fetched again for every browser, since commands of an earlier one may
        // have changed it. Pointers from the copy are only compared until they are found here. A
        // browser created during the loop is not in the copy and is first drawn in the next frame.
        const auto& live = CObjectSettingsDialog::LiveBrowsers();
        if (std::find(live.begin(), live.end(), browser) != live.end()) {
            DrawObjectsBrowser(*browser);
        }
    }
}
