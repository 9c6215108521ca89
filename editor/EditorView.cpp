/*
 * Draws the frame's models with Dear ImGui and passes the user's input back to them.
 * DrawEditorFrame goes through the bar and the windows in turn, and holds a menu click back until
 * all of them are drawn. The models keep the lasting state, such as whether a window is open,
 * while panelWasShown carries over from one UI frame to the next whether the panel was already on
 * screen.
 */
#include "editor/EditorView.h"

#include "editor/DebugWindows.h"
#include "editor/EditorFrame.h"
#include "editor/ObjectsBrowserView.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

namespace {

// ImGui stores no settings for these windows; the control panel's place is kept by its
// WindowPosition instead.
constexpr ImGuiWindowFlags kToolWindowFlags =
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
constexpr float kSpeedFieldWidth = 60.0f;
// The panel's size before its first draw measured it.
constexpr int kPanelGuessWidth = 320;
constexpr int kPanelGuessHeight = 80;
constexpr float kHelpWidth = 420.0f;
constexpr float kHelpHeight = 260.0f;
// What the dialog's frame, title and OK button take around the text.
constexpr float kHelpMarginWidth = 40.0f;
constexpr float kHelpMarginHeight = 80.0f;

ImVec4 ColourOf(const CHyperLink::Colour& colour) {
    constexpr float kScale = 1.0f / 255.0f;
    return ImVec4(colour.red * kScale, colour.green * kScale, colour.blue * kScale, 1.0f);
}

std::string WithoutCarriageReturns(const char* text) {
    std::string plain;
    // ImGui breaks lines at the line feed alone, so "a\r\nb" is passed on as "a\nb".
    for (const char* at = text; *at; ++at) {
        if (*at != '\r') {
            plain += *at;
        }
    }
    return plain;
}

bool EscapePressedIn() {
    // Asks about the window being drawn, so call it between that window's Begin and End. The false
    // turns key repeat off: a held key counts once.
    return ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

// The bar; gives the id of the clicked item, 0 for none.
int DrawMenuBar(const EditorMenu& menu) {
    int clicked = 0;
    if (!ImGui::BeginMainMenuBar()) {
        return clicked;
    }
    for (const EditorMenu::Popup& popup : menu.Popups()) {
        if (!ImGui::BeginMenu(EditorMenu::Label(popup.text).c_str())) {
            // EndMenu may be called only after a BeginMenu that returned true, so a closed popup
            // is skipped whole.
            continue;
        }
        for (const EditorMenu::Item& item : popup.items) {
            if (item.IsSeparator()) {
                ImGui::Separator();
            } else if (ImGui::MenuItem(EditorMenu::Label(item.text).c_str())) {
                // Only noted here; running the handler now could change the popups this loop is
                // walking.
                clicked = item.id;
            }
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
    return clicked;
}

void PlacePanel(EditorControlPanel& panel, bool appearing) {
    // Placing the panel in later frames as well would pull it back while the user drags it.
    if (!appearing) {
        return;
    }
    const ImVec2 area = ImGui::GetIO().DisplaySize;
    WindowPosition::Rect place = panel.Position().Restore(kPanelGuessWidth, kPanelGuessHeight,
                                                          static_cast<int>(area.x), static_cast<int>(area.y));
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(place.x), static_cast<float>(place.y)));
}

void NotePanelMoves(EditorControlPanel& panel) {
    const ImVec2 at = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    WindowPosition::Rect now{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), static_cast<int32_t>(size.x),
                             static_cast<int32_t>(size.y)};
    const WindowPosition::Rect& stored = panel.Position().Stored();
    // Moved is told only of a real change, so a panel at rest does not report the same place again
    // and again.
    if (now.x != stored.x || now.y != stored.y || now.width != stored.width || now.height != stored.height) {
        panel.Position().Moved(now);
    }
}

void DrawControlPanel(EditorControlPanel& panel, bool& wasShown) {
    // Must be worked out before wasShown is updated; it is true just for the first frame of a
    // showing.
    const bool appearing = panel.IsShown() && !wasShown;
    wasShown = panel.IsShown();
    if (!panel.IsShown()) {
        return;
    }
    PlacePanel(panel, appearing);
    bool open = true;
    if (ImGui::Begin(EditorControlPanel::kTitle, &open, kToolWindowFlags)) {
        if (ImGui::Button(panel.PauseButtonText())) {
            panel.PressPause();
        }
        ImGui::SameLine();
        ImGui::BeginDisabled(!panel.IsStepEnabled());
        if (ImGui::Button(EditorControlPanel::kStepText)) {
            panel.PressStep();
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::TextUnformatted(EditorControlPanel::kSpeedLabel);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(kSpeedFieldWidth);
        // The "##" keeps the label out of sight but still gives the field its id. The text is
        // edited in place in the panel's own string.
        ImGui::InputText("##speed", &panel.SpeedText());
        ImGui::Checkbox(EditorControlPanel::kPhysicsText, &panel.PhysicsBox());
        // An auto-sized window has not settled its size in its first frame, so that rectangle is
        // not reported over the stored one.
        if (!appearing) {
            NotePanelMoves(panel);
        }
        if (EscapePressedIn()) {
            open = false;
        }
    }
    // End is due whatever Begin returned, so it stands outside the block.
    ImGui::End();
    // The title's close box and Escape both arrive here as open being false.
    if (!open) {
        panel.Hide();
    }
    panel.Position().SaveWhenDue(ImGui::GetTime(), ImGui::IsMouseDragging(ImGuiMouseButton_Left));
}

void DrawHelp(CHelpDialog& help) {
    // OpenPopup is a one-time request, so it is made only while the model is open and the popup is
    // not yet.
    if (help.IsOpen() && !ImGui::IsPopupOpen(CHelpDialog::kTitle)) {
        ImGui::OpenPopup(CHelpDialog::kTitle);
    }
    // Centred, and no larger than leaves the bar and a margin around it in view.
    const ImVec2 area = ImGui::GetIO().DisplaySize;
    const float top = ImGui::GetFrameHeight();
    // The pivot of one half puts the dialog's middle on the point: with a height of 600 and a bar
    // of 20 that is 20 + 580 / 2 = 310. Setting it in every frame keeps the dialog centred when
    // the window changes size.
    ImGui::SetNextWindowPos(ImVec2(area.x * 0.5f, top + (area.y - top) * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(CHelpDialog::kTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        return;
    }
    // On an 800 by 600 area with a bar of 20 the text gets its full 420 by 260; on 320 by 240 it
    // shrinks to 280 by 140.
    const ImVec2 box(std::min(kHelpWidth, area.x - kHelpMarginWidth),
                     std::min(kHelpHeight, area.y - top - kHelpMarginHeight));
    // Converted once and kept, since the field takes a string it could write to even when it is
    // read-only.
    static std::string text = WithoutCarriageReturns(CHelpDialog::kText);
    ImGui::InputTextMultiline("##help", &text, box, ImGuiInputTextFlags_ReadOnly);
    if (ImGui::Button("OK") || EscapePressedIn()) {
        // Both calls are needed: if the model stayed open, the next frame would open the popup
        // again.
        help.Close();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void DrawLink(CHyperLink& link) {
    link.Update();
    ImGui::TextColored(ColourOf(link.TextColour()), "%s", link.Text().c_str());
    // The rectangle is that of the last item drawn, so it has to be read right after the text.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    if (link.IsUnderlined()) {
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max,
                                            ImGui::ColorConvertFloat4ToU32(ColourOf(link.TextColour())));
    }
    const bool hovered = ImGui::IsItemHovered();
    link.PointerOver(hovered);
    if (hovered) {
        if (link.UsesHandCursor()) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
        ImGui::SetTooltip("%s", link.Address().c_str());
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        // ImGui reports the click on the press, and the link gets both halves of it at once
        // without waiting for the release.
        link.ButtonDown();
        link.ButtonUp();
    }
    if (link.IsActive() && ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space))) {
        link.SpacePressed();
    }
}

void DrawAbout(EditorFrame::AboutBox& about) {
    if (!about.open) {
        // Repeated in each frame while the box is closed, so the link does not keep the focus
        // until the next opening.
        about.link.FocusLost();
        return;
    }
    if (ImGui::Begin(about.title.c_str(), &about.open, kToolWindowFlags)) {
        for (const std::string& line : about.lines) {
            ImGui::TextUnformatted(line.c_str());
        }
        DrawLink(about.link);
        if (ImGui::Button("OK") || EscapePressedIn()) {
            about.open = false;
        }
    }
    ImGui::End();
}

} // namespace

void DrawEditorFrame(void* user) {
    auto* frame = static_cast<EditorFrame*>(user);
    int clicked = DrawMenuBar(frame->Menu());
    DrawControlPanel(frame->Panel(), frame->panelWasShown);
    DrawDebugWindows();
    DrawObjectsBrowsers();
    DrawHelp(frame->Help());
    DrawAbout(frame->About());
    // Left to the end because a handler may do anything from opening a dialog to closing the game
    // window.
    if (clicked != 0) {
        frame->Menu().Click(clicked);
    }
}
