/*
 * Keeps a bounded queue of text lines, trimming each on entry, and maps a shown index to a stored
 * line, shifted by one once lines have been dropped.
 */
#include "editor/CMessageWindow.h"

#include <string>

void CMessageWindow::AddMessage(const char* text) {
    std::string line(text ? text : "");
    if (line.size() > kMaxMessageLength) {
        line.resize(kMaxMessageLength);
    }
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    lines.push_back(std::move(line));
    if (lines.size() > kMaxLines) {
        lines.pop_front();
        ++dropped;
    }
    ++added;
}

void CMessageWindow::Clear() {
    lines.clear();
    dropped = 0;
}

const std::string& CMessageWindow::Line(size_t index) const {
    if (dropped == 0) {
        return lines.at(index);
    }
    if (index == 0) {
        droppedLine = std::to_string(dropped) + " earlier lines dropped";
        return droppedLine;
    }
    // With the count line shown, index 5 is lines[4].
    return lines.at(index - 1);
}
