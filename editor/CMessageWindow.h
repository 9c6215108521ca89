#pragma once
// The editor's "Messages" tool window as a model: every line the log reports, in a
// bounded store, the newest selected. The view (editor/DebugWindowsView.cpp) draws only
// the lines in sight and scrolls to the selected one when it changes.
//
// - AddMessage keeps the first kMaxMessageLength characters of a text and removes one
//   final line feed ("a\n" gives "a", "a\n\n" gives "a\n"); the new line is selected.
// - The store holds at most kMaxLines lines. The oldest go first; the first line then
//   counts them: "N earlier lines dropped" (it is not one of the kMaxLines).
// - Clear empties the store and the count; Seed starts a store with the log's recent
//   lines (reports made before the window existed).
// - "Clear" and the close box are the view's; the close box hides the window through
//   Debug::HideMessageWindow.
#include <cstddef>
#include <deque>
#include <string>

class CMessageWindow {
public:
    static constexpr const char* kTitle = "Messages";
    static constexpr const char* kClearText = "Clear";
    static constexpr size_t kMaxMessageLength = 4095;
    static constexpr size_t kMaxLines = 20000;
    static constexpr size_t kNoSelection = static_cast<size_t>(-1);

    void AddMessage(const char* text);
    template <typename Lines> void Seed(const Lines& lines) {
        for (const std::string& line : lines) {
            AddMessage(line.c_str());
        }
    }
    void Clear();

    // The lines shown, the count line first when lines were dropped.
    size_t LineCount() const { return lines.size() + (dropped > 0 ? 1 : 0); }
    const std::string& Line(size_t index) const;
    size_t Selected() const { return lines.empty() ? kNoSelection : LineCount() - 1; }
    size_t Dropped() const { return dropped; }
    // Counts every line added; the view scrolls when it changes.
    unsigned long long Added() const { return added; }

private:
    std::deque<std::string> lines;
    size_t dropped = 0;
    mutable std::string droppedLine;
    unsigned long long added = 0;
};
