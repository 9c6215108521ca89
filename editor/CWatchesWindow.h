#pragma once
// The editor's "Watches" tool window as a model: a list of the log's watches
// (Debug::AddWatch), each line "name: value", over a filter drop-down whose one item is
// "All" (data 0).
//
// - UpdateWatches(refill): a refill rebuilds the lines from the watch list in its order;
//   without refill each line takes the current text of its watch in place (nothing
//   inserted or reordered; a line whose watch was removed keeps its last text, the watch
//   is never read again). A watch list changed since the last fill refills. With a
//   non-zero filter nothing is listed.
// - "Update" refreshes without refill. "Lock" inverts Debug::watchesLocked; the button
//   reads "Unlock" while locked, and the log's idle refresh leaves the window alone.
// - "HUD", when checked, also prints each text through the trace print, which prints
//   nothing.
// - Showing the window refills it; the close box hides it (Debug::HideWatchesWindow).
#include <string>
#include <vector>

class CWatchesWindow {
public:
    static constexpr const char* kTitle = "Watches";
    static constexpr const char* kAllText = "All";
    static constexpr int kAllFilter = 0;
    static constexpr const char* kUpdateText = "Update";
    static constexpr const char* kLockText = "Lock";
    static constexpr const char* kUnlockText = "Unlock";
    static constexpr const char* kHudText = "HUD";

    struct Line {
        int watchId = 0;
        std::string text;
    };

    void UpdateWatches(bool refill);

    void PressUpdate() { UpdateWatches(false); }
    void PressLock();
    const char* LockButtonText() const;
    void SelectFilter(int data);
    int Filter() const { return filter; }

    const std::vector<Line>& Lines() const { return lines; }
    // The "HUD" box as the view edits it.
    bool& HudBox() { return hud; }

private:
    void Refill();
    void RefreshInPlace();

    std::vector<Line> lines;
    int filter = kAllFilter;
    bool hud = false;
    unsigned filledGeneration = 0;
    bool filled = false;
};
