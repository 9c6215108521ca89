// Draws the log's "Messages" and "Watches" windows with Dear ImGui: resizable tool
// windows whose close boxes hide them; the message list draws only the lines in sight.
#include "core/Debug.h"
#include "editor/CMessageWindow.h"
#include "editor/CWatchesWindow.h"
#include "editor/DebugWindows.h"

#include <imgui.h>

#include <algorithm>

namespace {

constexpr ImGuiWindowFlags kDebugWindowFlags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
// First sizes in pixels, at most (the user resizes them); a small window gets windows
// that fit under the menu bar, kMargin from its edges.
const ImVec2 kMessagesFirstSize(520.0f, 360.0f);
const ImVec2 kWatchesFirstSize(360.0f, 300.0f);
constexpr float kMargin = 8.0f;
constexpr float kFilterWidth = 120.0f;
// The list leaves room for the row of buttons under it.
constexpr float kButtonRows = 1.0f;

// Places a window the first time it shows: under the bar, as large as it may be.
void PlaceFirstTime(const ImVec2& largest) {
    const ImVec2 area = ImGui::GetIO().DisplaySize;
    const ImVec2 at(kMargin, ImGui::GetFrameHeight() + kMargin);
    const ImVec2 size(std::min(largest.x, area.x - at.x - kMargin), std::min(largest.y, area.y - at.y - kMargin));
    ImGui::SetNextWindowPos(at, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
}

float ListHeight() {
    return -(ImGui::GetFrameHeightWithSpacing() * kButtonRows);
}

// The lines in sight of the message list; scrolls to the newest when lines came.
void DrawMessageList(const CMessageWindow& window, unsigned long long& linesSeen) {
    if (!ImGui::BeginChild("##messages", ImVec2(0.0f, ListHeight()), true, ImGuiWindowFlags_HorizontalScrollbar)) {
        ImGui::EndChild();
        return;
    }
    const size_t selected = window.Selected();
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(window.LineCount()));
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const size_t index = static_cast<size_t>(row);
            ImGui::PushID(row);
            ImGui::Selectable(window.Line(index).c_str(), index == selected);
            ImGui::PopID();
        }
    }
    clipper.End();
    if (linesSeen != window.Added()) {
        linesSeen = window.Added();
        ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
}

void DrawMessageWindow(CMessageWindow& window) {
    static unsigned long long linesSeen = 0;
    Debug& debug = *Debug::Instance();
    if (!debug.IsMessageWindowShown()) {
        return;
    }
    bool open = true;
    PlaceFirstTime(kMessagesFirstSize);
    if (ImGui::Begin(CMessageWindow::kTitle, &open, kDebugWindowFlags)) {
        DrawMessageList(window, linesSeen);
        if (ImGui::Button(CMessageWindow::kClearText)) {
            window.Clear();
        }
    }
    ImGui::End();
    if (!open) {
        debug.HideMessageWindow();
    }
}

void DrawFilter(CWatchesWindow& window) {
    ImGui::SetNextItemWidth(kFilterWidth);
    if (!ImGui::BeginCombo("##filter", CWatchesWindow::kAllText)) {
        return;
    }
    if (ImGui::Selectable(CWatchesWindow::kAllText, window.Filter() == CWatchesWindow::kAllFilter)) {
        window.SelectFilter(CWatchesWindow::kAllFilter);
    }
    ImGui::EndCombo();
}

void DrawWatchList(const CWatchesWindow& window) {
    if (ImGui::BeginChild("##watches", ImVec2(0.0f, ListHeight()), true)) {
        for (const CWatchesWindow::Line& line : window.Lines()) {
            ImGui::TextUnformatted(line.text.c_str());
        }
    }
    ImGui::EndChild();
}

void DrawWatchButtons(CWatchesWindow& window) {
    if (ImGui::Button(CWatchesWindow::kUpdateText)) {
        window.PressUpdate();
    }
    ImGui::SameLine();
    if (ImGui::Button(window.LockButtonText())) {
        window.PressLock();
    }
    ImGui::SameLine();
    ImGui::Checkbox(CWatchesWindow::kHudText, &window.HudBox());
}

void DrawWatchesWindow(CWatchesWindow& window) {
    Debug& debug = *Debug::Instance();
    if (!debug.IsWatchesWindowShown()) {
        return;
    }
    bool open = true;
    PlaceFirstTime(kWatchesFirstSize);
    if (ImGui::Begin(CWatchesWindow::kTitle, &open, kDebugWindowFlags)) {
        DrawFilter(window);
        DrawWatchList(window);
        DrawWatchButtons(window);
    }
    ImGui::End();
    if (!open) {
        debug.HideWatchesWindow();
    }
}

} // namespace

void DrawDebugWindows() {
    if (CMessageWindow* messages = GetMessageWindow()) {
        DrawMessageWindow(*messages);
    }
    if (CWatchesWindow* watches = GetWatchesWindow()) {
        DrawWatchesWindow(*watches);
    }
}
