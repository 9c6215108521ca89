#pragma once
// The log's two tool windows, "Messages" and "Watches" (editor/CMessageWindow.h,
// editor/CWatchesWindow.h). app/ makes them, hidden, at start-up (RegisterDebugWindows):
// the message window starts with the log's recent lines and gets every report after
// them; the log's idle refresh updates the watches window while it is shown. The frame's Debug menu shows
// them in windowed mode; full screen has no frame, so they stay hidden there.
// UnregisterDebugWindows takes the hooks out and drops both (tests; the end of the run).
class CMessageWindow;
class CWatchesWindow;

void RegisterDebugWindows();
void UnregisterDebugWindows();

// The windows while registered; null otherwise.
CMessageWindow* GetMessageWindow();
CWatchesWindow* GetWatchesWindow();

// The Debug menu's Messages and Watches (a shown watches window is refilled).
void ShowMessageWindow();
void ShowWatchesWindow();

// Draws the shown windows (in editor/DebugWindowsView.cpp, called by the frame's view).
void DrawDebugWindows();
