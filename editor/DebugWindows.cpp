/*
 * Owns the two log windows and connects them to the log through two plain function hooks. Whether
 * a window is shown is kept by Debug, not here, so showing and hiding go through it. Between
 * registration and unregistration both pointers are set; outside that span the hooks and Show
 * functions do nothing.
 */
#include "editor/DebugWindows.h"

#include "core/Debug.h"
#include "editor/CMessageWindow.h"
#include "editor/CWatchesWindow.h"

#include <memory>

namespace {

std::unique_ptr<CMessageWindow> messageWindow;
std::unique_ptr<CWatchesWindow> watchesWindow;

void AddToMessageWindow(const char* line) {
    if (messageWindow) {
        messageWindow->AddMessage(line);
    }
}

void RefreshWatchesWindow() {
    if (watchesWindow && Debug::Instance()->IsWatchesWindowShown()) {
        watchesWindow->UpdateWatches(false);
    }
}

} // namespace

void RegisterDebugWindows() {
    messageWindow = std::make_unique<CMessageWindow>();
    // Seeded before the hook is set, so the recent lines come first and later reports follow them.
    messageWindow->Seed(Debug::Instance()->GetRecentLines());
    watchesWindow = std::make_unique<CWatchesWindow>();
    Debug::Instance()->HideMessageWindow();
    Debug::Instance()->HideWatchesWindow();
    Debug::SetMessageHook(AddToMessageWindow);
    Debug::SetWatchesHook(RefreshWatchesWindow);
}

void UnregisterDebugWindows() {
    // Hooks go first, so the log no longer calls in while the windows are being dropped.
    Debug::SetMessageHook(nullptr);
    Debug::SetWatchesHook(nullptr);
    Debug::Instance()->HideMessageWindow();
    Debug::Instance()->HideWatchesWindow();
    messageWindow.reset();
    watchesWindow.reset();
}

CMessageWindow* GetMessageWindow() { return messageWindow.get(); }

CWatchesWindow* GetWatchesWindow() { return watchesWindow.get(); }

void ShowMessageWindow() {
    if (messageWindow) {
        Debug::Instance()->ShowMessageWindow();
    }
}

void ShowWatchesWindow() {
    if (!watchesWindow) {
        return;
    }
    Debug::Instance()->ShowWatchesWindow();
    watchesWindow->UpdateWatches(true);
}
