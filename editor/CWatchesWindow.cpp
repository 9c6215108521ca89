/*
 * Turns the log's watches into lines of text tied to watch ids. UpdateWatches compares the
 * generation seen at the last fill with the log's current one to choose between a rebuild and an
 * in-place refresh.
 */
#include "editor/CWatchesWindow.h"

#include "core/Debug.h"

void CWatchesWindow::UpdateWatches(bool refill) {
    const Debug& debug = *Debug::Instance();
    if (refill || !filled || filledGeneration != debug.WatchesGeneration()) {
        Refill();
    } else {
        RefreshInPlace();
    }
    if (hud) {
        for (const Line& line : lines) {
            DebugPrint("%s\n", line.text.c_str());
        }
    }
}

void CWatchesWindow::Refill() {
    const Debug& debug = *Debug::Instance();
    lines.clear();
    // Recorded before the filter test, so a list left empty by the filter also counts as filled.
    filled = true;
    filledGeneration = debug.WatchesGeneration();
    if (filter != kAllFilter) {
        return;
    }
    for (const Debug::Watch& watch : debug.GetWatches()) {
        lines.push_back(Line{watch.id, watch.Line()});
    }
}

void CWatchesWindow::RefreshInPlace() {
    const Debug& debug = *Debug::Instance();
    for (Line& line : lines) {
        if (const Debug::Watch* watch = debug.FindWatch(line.watchId)) {
            line.text = watch->Line();
        }
    }
}

void CWatchesWindow::PressLock() {
    Debug& debug = *Debug::Instance();
    debug.watchesLocked = !debug.watchesLocked;
}

const char* CWatchesWindow::LockButtonText() const { return Debug::Instance()->watchesLocked ? kUnlockText : kLockText; }

// Forces the refill because a new filter does not change the generation.
void CWatchesWindow::SelectFilter(int data) {
    filter = data;
    UpdateWatches(true);
}
