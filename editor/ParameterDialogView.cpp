/*
 * Draws a parameter dialog with Dear ImGui, anew each frame, and passes what the user does on to
 * CInputDialog. DrawInputDialog places and begins the window, stores where its content starts,
 * then draws the rows, the bottom buttons and an open colour or file chooser. DrawRow picks the
 * drawer for a row's kind; the drawers let ImGui write straight into the widget's fields and then
 * tell the dialog that an edit ended or a button was clicked. The content start is shared by the
 * whole file, so it must be set before anything is placed.
 */
#include "editor/ParameterDialogView.h"

#include "editor/CInputDialog.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

namespace {

using Rect = ParameterInput::Rect;

// NoSavedSettings keeps ImGui from restoring a stored position, which leaves the first place to
// PlaceFirstTime.
constexpr ImGuiWindowFlags kDialogFlags =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar;
constexpr const char* kSmallButton = ">";
constexpr const char* kOkText = "OK";
constexpr const char* kApplyText = "Apply";
constexpr const char* kCancelText = "Cancel";
constexpr const char* kAutoUpdateText = "Auto Update";
constexpr const char* kAlphaText = "Alpha";
constexpr const char* kColourPopup = "Colour";
constexpr const char* kFilePopup = "Choose a file";
constexpr float kByteScale = 255.0f;
constexpr float kFileListHeight = 200.0f;
// OK and Apply are 50 x 14 dialog units wide, about 75 pixels.
constexpr float kBottomButtonWidth = 75.0f;
constexpr float kWindowMargin = 8.0f;
// Every row's controls lie within this width of its corner.
constexpr int kRowWidth = 240;
constexpr float kButtonGap = 5.0f;
constexpr float kFileListWidth = 300.0f;
// A group's frame starts half a caption below its top; its caption is indented.
constexpr float kCaptionHalf = 6.0f;
constexpr float kCaptionIndent = 8.0f;
constexpr float kSpacerTextTop = 2.0f;
const ImU32 kFrameColour = IM_COL32(160, 160, 160, 255);
const ImU32 kSpacerColour = IM_COL32(255, 255, 255, 255);

// Where the dialog's content starts in the window (below the title bar, inside the
// padding): the layout's pixels count from there.
ImVec2 contentStart;

// The result is local to the window and takes no account of scrolling, which is the form
// SetCursorPos expects. Drawing through the draw list needs OnScreen on top of it.
ImVec2 At(const ParameterInput& widget, const Rect& rect) {
    return ImVec2(contentStart.x + static_cast<float>(widget.x + rect.left),
                  contentStart.y + static_cast<float>(widget.y + rect.top));
}

// A window-local position in screen pixels, for the draw list.
ImVec2 OnScreen(const ImVec2& local) {
    // SetCursorPos subtracts the scroll by itself, but the draw list does not. With the window at
    // x 100 and scrolled by 5, local x 20 becomes 115.
    const ImVec2 window = ImGui::GetWindowPos();
    return ImVec2(window.x + local.x - ImGui::GetScrollX(), window.y + local.y - ImGui::GetScrollY());
}

float Width(const Rect& rect) { return static_cast<float>(rect.right - rect.left); }

void Place(const ParameterInput& widget, const Rect& rect) { ImGui::SetCursorPos(At(widget, rect)); }

void Label(const ParameterInput& widget, const Rect& rect, const char* text) {
    Place(widget, rect);
    ImGui::TextUnformatted(text);
}

// A group box: its frame and its caption over the frame's top edge.
void Group(const ParameterInput& widget, const Rect& rect) {
    const ImVec2 corner = OnScreen(At(widget, rect));
    const ImVec2 topLeft(corner.x, corner.y + kCaptionHalf);
    const ImVec2 bottomRight(corner.x + Width(rect), corner.y + static_cast<float>(rect.bottom - rect.top));
    ImGui::GetWindowDrawList()->AddRect(topLeft, bottomRight, kFrameColour);
    ImGui::SetCursorPos(ImVec2(At(widget, rect).x + kCaptionIndent, At(widget, rect).y));
    ImGui::TextUnformatted(widget.Label().c_str());
}

// A number or text edit; Enter applies, leaving an edited field finishes the row.
void Edit(CInputDialog& dialog, const ParameterInput& widget, const Rect& rect, const char* id, std::string& text) {
    Place(widget, rect);
    ImGui::SetNextItemWidth(Width(rect));
    // The string changes while the user types, but with this flag the call returns true only on
    // Enter. The else keeps an Enter, which also ends the edit, from being reported a second time
    // as a finished edit.
    if (ImGui::InputText(id, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
        dialog.PressEnter();
    } else if (ImGui::IsItemDeactivatedAfterEdit()) {
        dialog.EditFinished();
    }
}

// The dialog recognises the button by the number passed to Click, the row's firstId plus the
// offset. A disabled button is still drawn but cannot be clicked.
void SmallButton(CInputDialog& dialog, const ParameterInput& widget, const Rect& rect, int offset, bool enabled) {
    Place(widget, rect);
    ImGui::BeginDisabled(!enabled);
    if (ImGui::Button(kSmallButton, ImVec2(Width(rect), 0.0f))) {
        dialog.Click(widget.firstId + offset);
    }
    ImGui::EndDisabled();
}

void DrawFloat(CInputDialog& dialog, ParameterInputFloat& widget) {
    Label(widget, ParameterInputFloat::kLabel, widget.Label().c_str());
    Edit(dialog, widget, ParameterInputFloat::kEdit, "##value", widget.edit.text);
}

void DrawInt(CInputDialog& dialog, ParameterInputInt& widget) {
    Label(widget, ParameterInputInt::kLabel, widget.Label().c_str());
    Edit(dialog, widget, ParameterInputInt::kEdit, "##value", widget.edit.text);
}

void DrawBool(CInputDialog& dialog, ParameterInputBool& widget) {
    const Rect& box = ParameterInputBool::kBox;
    Label(widget, box, widget.Label().c_str());
    // A checkbox's square is as wide as a frame is high, so subtracting that from the right edge
    // aligns it to the right of the label's box.
    const float side = ImGui::GetFrameHeight();
    ImGui::SetCursorPos(ImVec2(At(widget, box).x + Width(box) - side, At(widget, box).y));
    // A click is a complete edit, so the row is finished at once, with no wait for the focus to
    // leave.
    if (ImGui::Checkbox("##value", &widget.checked)) {
        dialog.EditFinished();
    }
}

void DrawString(CInputDialog& dialog, ParameterInputString& widget) {
    Label(widget, ParameterInputString::kLabel, widget.Label().c_str());
    Edit(dialog, widget, ParameterInputString::kEdit, "##value", widget.text);
}

void DrawCombo(CInputDialog& dialog, ParameterInputComboBox& widget) {
    Label(widget, ParameterInputComboBox::kLabel, widget.Label().c_str());
    Place(widget, ParameterInputComboBox::kList);
    ImGui::SetNextItemWidth(Width(ParameterInputComboBox::kList));
    const auto& items = widget.Items();
    // A negative selection shows an empty text. Any other value must be a valid index into the
    // items, since it is used unchecked.
    const char* shown = widget.selected >= 0 ? items[static_cast<size_t>(widget.selected)].c_str() : "";
    // EndCombo may be called only when BeginCombo returned true, so a closed list leaves here.
    if (!ImGui::BeginCombo("##value", shown)) {
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // Picking the entry that is already selected also counts as a finished edit.
        if (ImGui::Selectable(items[i].c_str(), static_cast<int>(i) == widget.selected)) {
            widget.selected = static_cast<int>(i);
            dialog.EditFinished();
        }
    }
    ImGui::EndCombo();
}

void DrawThreeEdits(CInputDialog& dialog, const ParameterInput& widget, NumberField (&edits)[3],
                    const Rect (&rects)[3]) {
    // The three ids differ within a row, and the id pushed by DrawRow keeps them apart from those
    // of other rows.
    static const char* const kIds[3] = {"##first", "##second", "##third"};
    for (int i = 0; i < 3; ++i) {
        Edit(dialog, widget, rects[i], kIds[i], edits[i].text);
    }
}

void DrawColour(CInputDialog& dialog, ParameterInputColor& widget) {
    Group(widget, widget.HasAlpha() ? ParameterInputColor::kGroup : ParameterInputColor::kGroupWithoutAlpha);
    DrawThreeEdits(dialog, widget, widget.edits, ParameterInputColor::kEdits);
    SmallButton(dialog, widget, ParameterInputColor::kButton, CInputDialog::kColourButton, true);
    if (!widget.HasAlpha()) {
        return;
    }
    Label(widget, ParameterInputColor::kAlphaLabel, kAlphaText);
    Place(widget, ParameterInputColor::kSlider);
    ImGui::SetNextItemWidth(Width(ParameterInputColor::kSlider));
    // The empty format hides the number on the slider. The value follows the drag at once, but the
    // dialog hears of it only when the slider is let go, so one drag makes one finished edit.
    ImGui::SliderInt("##alpha", &widget.slider, 0, ParameterInputColor::kAlphaRange, "");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        dialog.EditFinished();
    }
}

void DrawVector(CInputDialog& dialog, ParameterInputVector& widget) {
    Group(widget, ParameterInputVector::kGroup);
    // The edits use the colour row's rectangles, so a change to those moves the fields of both
    // kinds of row.
    DrawThreeEdits(dialog, widget, widget.edits, ParameterInputColor::kEdits);
    // The button is drawn disabled, so this row never sends a click for it.
    SmallButton(dialog, widget, ParameterInputVector::kButton, CInputDialog::kVectorButton, false);
}

// The picture's colours already have the byte order of ImGui's default packing, so no channels are
// swapped.
ImU32 ToImGui(uint32_t colour) { return static_cast<ImU32>(colour); }

void DrawOrientation(ParameterInputQuaternion& widget) {
    const Rect& rect = ParameterInputQuaternion::kOrientation;
    Place(widget, rect);
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The invisible button claims the area, so a drag begun here turns the picture instead of
    // moving the window, and it stays active when the pointer leaves the area.
    ImGui::InvisibleButton("##orientation", ImVec2(static_cast<float>(width), static_cast<float>(height)));
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Moves are passed on while merely hovering too, because MouseMove measures from the last
    // recorded position. Without that, a press would turn the rotation by the whole way from where
    // the previous drag ended. The button counts as held only if the press began on this item.
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
        widget.orientation.MouseMove(static_cast<int>(mouse.x - corner.x), static_cast<int>(mouse.y - corner.y),
                                     ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left));
    }
    // The picture is fetched after the move, so that a turn made in this frame can already show.
    const OrientationPicture& picture = widget.Picture(width, height);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Lines and letters may reach past the area, so they are cut at its edges; the last argument
    // also keeps them inside the window's own clipping. The matching PopClipRect must follow on
    // every path.
    draw->PushClipRect(corner, ImVec2(corner.x + static_cast<float>(width), corner.y + static_cast<float>(height)), true);
    for (const OrientationPicture::Row& row : picture.gradient) {
        const float y = corner.y + static_cast<float>(row.y);
        draw->AddRectFilled(ImVec2(corner.x, y), ImVec2(corner.x + static_cast<float>(width), y + 1.0f),
                            IM_COL32(0, 0, row.blue, 255));
    }
    auto point = [&corner](int x, int y) { return ImVec2(corner.x + static_cast<float>(x), corner.y + static_cast<float>(y)); };
    // Drawing order decides what covers what: the gradient lies at the bottom, then come the axes,
    // the circles and finally the letters.
    for (const auto* lines : {&picture.axes, &picture.circles}) {
        for (const OrientationPicture::Line& line : *lines) {
            draw->AddLine(point(line.x0, line.y0), point(line.x1, line.y1), ToImGui(line.colour),
                          static_cast<float>(line.thickness));
        }
    }
    for (const OrientationPicture::Letter& letter : picture.letters) {
        // AddText takes a terminated string, so the single character gets its own ending.
        const char text[2] = {letter.text, '\0'};
        draw->AddText(point(letter.x, letter.y), ToImGui(letter.colour), text);
    }
    draw->PopClipRect();
}

void DrawQuaternion(CInputDialog& dialog, ParameterInputQuaternion& widget) {
    Group(widget, ParameterInputQuaternion::kGroup);
    DrawOrientation(widget);
    DrawThreeEdits(dialog, widget, widget.edits, ParameterInputQuaternion::kEdits);
    SmallButton(dialog, widget, ParameterInputQuaternion::kButton, CInputDialog::kOrientationButton, true);
}

void DrawFilename(CInputDialog& dialog, ParameterInputFilename& widget) {
    Group(widget, ParameterInputFilename::kGroup);
    Edit(dialog, widget, ParameterInputFilename::kEdit, "##value", widget.text);
    SmallButton(dialog, widget, ParameterInputFilename::kButton, CInputDialog::kFilenameButton, true);
}

void DrawButton(CInputDialog& dialog, ParameterInputButton& widget) {
    Label(widget, ParameterInputButton::kLabel, widget.Label().c_str());
    Place(widget, ParameterInputButton::kButton);
    if (ImGui::Button(widget.Caption().c_str(), ImVec2(Width(ParameterInputButton::kButton), 0.0f))) {
        dialog.Click(widget.firstId + CInputDialog::kSettingsButton);
    }
}

void DrawSpacer(ParameterInputSpacer& widget) {
    const Rect& frame = ParameterInputSpacer::kFrame;
    const ImVec2 at = At(widget, frame);
    const ImVec2 topLeft = OnScreen(at);
    ImGui::GetWindowDrawList()->AddRect(
        topLeft, ImVec2(topLeft.x + Width(frame), topLeft.y + static_cast<float>(frame.bottom - frame.top)),
        kSpacerColour);
    // Half of the space left over goes on each side: a text 60 wide in a frame of 200 starts 70
    // in. A text wider than the frame starts left of it.
    const float textWidth = ImGui::CalcTextSize(widget.Label().c_str()).x;
    ImGui::SetCursorPos(ImVec2(at.x + (Width(frame) - textWidth) * 0.5f, at.y + kSpacerTextTop));
    ImGui::TextUnformatted(widget.Label().c_str());
}

// Whether any of the row lies in the window's visible part (rows out of sight are not
// drawn at all).
bool InSight(const ParameterInput& widget) {
    const Rect row{0, 0, kRowWidth, widget.height};
    // IsRectVisible with a size tests from the cursor, so the cursor must first be put at the
    // row's corner.
    Place(widget, row);
    return ImGui::IsRectVisible(ImVec2(Width(row), static_cast<float>(widget.height)));
}

void DrawRow(CInputDialog& dialog, ParameterInput& widget) {
    using Kind = ParameterInput::Kind;
    if (!InSight(widget)) {
        return;
    }
    // The drawers reuse ids such as "##value", so each row needs a scope of its own, and firstId
    // must differ between rows. Leaving for a hidden row happens before the push, which keeps push
    // and pop paired.
    ImGui::PushID(widget.firstId);
    // The casts are unchecked, so the kind a widget reports must match its real class. A new kind
    // needs a case here, or its row stays empty.
    switch (widget.GetKind()) {
    case Kind::Float: DrawFloat(dialog, static_cast<ParameterInputFloat&>(widget)); break;
    case Kind::Int: DrawInt(dialog, static_cast<ParameterInputInt&>(widget)); break;
    case Kind::Bool: DrawBool(dialog, static_cast<ParameterInputBool&>(widget)); break;
    case Kind::String: DrawString(dialog, static_cast<ParameterInputString&>(widget)); break;
    case Kind::ComboBox: DrawCombo(dialog, static_cast<ParameterInputComboBox&>(widget)); break;
    case Kind::Color: DrawColour(dialog, static_cast<ParameterInputColor&>(widget)); break;
    case Kind::Vector: DrawVector(dialog, static_cast<ParameterInputVector&>(widget)); break;
    case Kind::Quaternion: DrawQuaternion(dialog, static_cast<ParameterInputQuaternion&>(widget)); break;
    case Kind::Filename: DrawFilename(dialog, static_cast<ParameterInputFilename&>(widget)); break;
    case Kind::Button: DrawButton(dialog, static_cast<ParameterInputButton&>(widget)); break;
    case Kind::Spacer: DrawSpacer(static_cast<ParameterInputSpacer&>(widget)); break;
    }
    ImGui::PopID();
}

// The layout's places, except that Apply and OK move right of a box label wider than
// the space the layout leaves it.
void DrawBottomRow(CInputDialog& dialog) {
    const ParamDialogLayout& layout = dialog.Layout();
    auto local = [](ParamDialogLayout::Point point) {
        return ImVec2(contentStart.x + static_cast<float>(point.x), contentStart.y + static_cast<float>(point.y));
    };
    ImGui::SetCursorPos(local(layout.AutoUpdateAt()));
    ImGui::Checkbox(kAutoUpdateText, &dialog.AutoUpdateBox());
    // The item's edge comes back in screen pixels, so this undoes OnScreen to compare it with the
    // layout's places.
    const float boxEnd = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetScrollX();
    // If the box ends at 120 and Apply belongs at 110, the shift is 120 + 5 - 110 = 15. Both
    // buttons move by it, so their spacing stays the same; a label that fits gives 0.
    const float shift = std::max(0.0f, boxEnd + kButtonGap - local(layout.ApplyAt()).x);
    const ImVec2 buttonSize(kBottomButtonWidth, 0.0f);
    ImGui::SetCursorPos(ImVec2(local(layout.ApplyAt()).x + shift, local(layout.ApplyAt()).y));
    if (ImGui::Button(kApplyText, buttonSize)) {
        dialog.Apply();
    }
    ImGui::SetCursorPos(ImVec2(local(layout.OkAt()).x + shift, local(layout.OkAt()).y));
    if (ImGui::Button(kOkText, buttonSize)) {
        dialog.PressOk();
    }
}

void DrawColourChooser(CInputDialog& dialog) {
    if (!dialog.OpenColour()) {
        return;
    }
    // The colour being picked has to outlive the frame, and this one copy serves all dialogs. It
    // is loaded from the preset only while the popup is not yet open, since reloading it each
    // frame would undo the user's picking.
    static float picked[3];
    if (!ImGui::IsPopupOpen(kColourPopup)) {
        for (int i = 0; i < 3; ++i) {
            picked[i] = static_cast<float>(dialog.ColourPreset()[static_cast<size_t>(i)]) / kByteScale;
        }
        ImGui::OpenPopup(kColourPopup);
    }
    // EndPopup must not be called when BeginPopup returned false, so this path returns early.
    if (!ImGui::BeginPopup(kColourPopup)) {
        dialog.CloseChoosers();
        return;
    }
    ImGui::ColorPicker3("##picker", picked);
    if (ImGui::Button(kOkText)) {
        // The picker works from 0 to 1 and the dialog takes 0 to 255. The cast cuts the fraction
        // off: 0.5 gives 127.5 and so 127.
        dialog.ChooseColour(static_cast<int>(picked[0] * kByteScale), static_cast<int>(picked[1] * kByteScale),
                            static_cast<int>(picked[2] * kByteScale));
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button(kCancelText)) {
        dialog.CloseChoosers();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void DrawFileList(CInputDialog& dialog, FileChooser& chooser) {
    ImGui::BeginChild("##files", ImVec2(kFileListWidth, kFileListHeight), true);
    // A click is only remembered during the loops and acted on after them, because entering a
    // folder or choosing a file could change the lists being walked.
    std::string enter, choose;
    for (const std::string& folder : chooser.SubFolders()) {
        // The backslash only marks folders on screen; the name kept for EnterFolder is without it.
        if (ImGui::Selectable((folder + "\\").c_str())) {
            enter = folder;
        }
    }
    for (const std::string& file : chooser.Files()) {
        if (ImGui::Selectable(file.c_str())) {
            choose = file;
        }
    }
    // EndChild is due whatever BeginChild returned. It also comes before CloseCurrentPopup, so
    // that call is made from the popup itself and not from the child window.
    ImGui::EndChild();
    if (!enter.empty()) {
        chooser.EnterFolder(enter);
    } else if (!choose.empty()) {
        dialog.ChooseFile(choose);
        ImGui::CloseCurrentPopup();
    }
}

void DrawFileChooser(CInputDialog& dialog) {
    FileChooser* chooser = dialog.GetFileChooser();
    if (!chooser) {
        return;
    }
    if (!ImGui::IsPopupOpen(kFilePopup)) {
        ImGui::OpenPopup(kFilePopup);
    }
    if (!ImGui::BeginPopup(kFilePopup)) {
        dialog.CloseChoosers();
        return;
    }
    ImGui::TextUnformatted(chooser->Folder().c_str());
    const auto& filters = chooser->Filters();
    // The filter index is used unchecked, so the chooser must have at least one filter and a valid
    // index.
    if (ImGui::BeginCombo("##filter", filters[chooser->FilterIndex()].description.c_str())) {
        for (size_t i = 0; i < filters.size(); ++i) {
            if (ImGui::Selectable(filters[i].description.c_str(), i == chooser->FilterIndex())) {
                chooser->SelectFilter(i);
            }
        }
        ImGui::EndCombo();
    }
    DrawFileList(dialog, *chooser);
    // Choosing a file in the list may have ended the chooser, so the dialog is asked again and the
    // earlier pointer is not used any more.
    if (dialog.GetFileChooser() && ImGui::Button(kCancelText)) {
        dialog.CloseChoosers();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// A dialog first shows where the dialog it replaced was (moveTo), else under the menu
// bar, moved up as far as it must to fit the game window; then where the user leaves it.
void PlaceFirstTime(CInputDialog& dialog, const ImVec2& size) {
    if (dialog.view.placed) {
        return;
    }
    // Set before either way of placing, so a position is forced only once and the window can be
    // dragged afterwards.
    dialog.view.placed = true;
    if (dialog.view.moveTo) {
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(dialog.view.x), static_cast<float>(dialog.view.y)));
        return;
    }
    const ImVec2 area = ImGui::GetIO().DisplaySize;
    const float below = ImGui::GetFrameHeight() + kWindowMargin;
    // With the menu bar and margin taking 27, a window 590 high in an area of 600 goes to min(27,
    // 10) = 10. One taller than the area gets 0, which keeps its title bar in view.
    const float y = std::max(0.0f, std::min(below, area.y - size.y));
    ImGui::SetNextWindowPos(ImVec2(kWindowMargin, y));
}

void FollowFocus(CInputDialog& dialog) {
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // GainFocus is called only on the change from unfocused to focused, not in every frame the
    // window has the focus.
    if (focused && !dialog.view.focused) {
        dialog.GainFocus();
    }
    dialog.view.focused = focused;
    // The false turns key repeat off, so holding Escape counts as one press.
    if (focused && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        dialog.PressEscape();
    }
}

} // namespace

void DrawInputDialog(CInputDialog& dialog) {
    if (!dialog.IsShown()) {
        // Forgetting the focus while hidden makes the dialog report GainFocus again when it is
        // next shown with the focus.
        dialog.view.focused = false;
        return;
    }
    const ParamDialogLayout& layout = dialog.Layout();
    const ImVec2 size(static_cast<float>(layout.WindowWidth()), static_cast<float>(layout.WindowHeight()));
    PlaceFirstTime(dialog, size);
    // The size is applied only when the window appears, so a size the user drags it to lasts until
    // it is hidden.
    ImGui::SetNextWindowSize(size, ImGuiCond_Appearing);
    // Rows out of sight are not drawn, so ImGui could not work out the full height from the items.
    // Stating the content size keeps the scroll range right.
    ImGui::SetNextWindowContentSize(
        ImVec2(static_cast<float>(layout.Width()), static_cast<float>(layout.ContentHeight())));
    bool open = true;
    if (ImGui::Begin(dialog.ViewId().c_str(), &open, kDialogFlags)) {
        const ImVec2 start = ImGui::GetCursorStartPos(); // scrolled with the content
        // The start position shrinks as the content scrolls, and adding the scroll makes it
        // constant again: scrolled by 30 with a padding of 8, it is -22 + 30 = 8.
        contentStart = ImVec2(start.x + ImGui::GetScrollX(), start.y + ImGui::GetScrollY());
        FollowFocus(dialog);
        // The position is recorded in every frame the window is drawn, in the same fields
        // PlaceFirstTime reads when moveTo is set.
        dialog.view.x = static_cast<int>(ImGui::GetWindowPos().x);
        dialog.view.y = static_cast<int>(ImGui::GetWindowPos().y);
        for (const auto& widget : dialog.Widgets()) {
            DrawRow(dialog, *widget);
        }
        DrawBottomRow(dialog);
        // The choosers come after the rows, so a row button clicked in this frame can already open
        // its popup. Both are drawn outside any row's id scope, which keeps the popup names the
        // same from frame to frame.
        DrawColourChooser(dialog);
        DrawFileChooser(dialog);
    }
    // End must be called even when Begin returned false, so it stands outside the branch.
    ImGui::End();
    // ImGui clears this flag when the title bar's close button is clicked. The dialog is hidden
    // only after End, once the window has been completed.
    if (!open) {
        dialog.Hide();
    }
}
