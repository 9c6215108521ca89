/*
 * Remembers window rectangles in a text file with one line per window: the quoted name, four
 * numbers and their checksum. Moved records a new rectangle and marks it unsaved, SaveWhenDue or
 * SaveNow writes it, and Restore reads it back and fits it to the current area. Saving rewrites
 * the file but keeps the lines of other names.
 */
#include "editor/WindowPosition.h"

#include "core/File.h"
#include "core/QuotedText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kGameFolder = "vostek";

// The record of a line: its name and five numbers; false for anything else.
bool ParseLine(const std::string& line, std::string& name, WindowPosition::Rect& rect, int32_t& check) {
    if (!QuotedText(line, name)) {
        return false;
    }
    size_t closing = line.rfind('"');
    std::istringstream numbers(line.substr(closing + 1));
    if (!(numbers >> rect.x >> rect.y >> rect.width >> rect.height >> check)) {
        return false;
    }
    // Anything after the fifth number rejects the line. The outputs are already filled by then, so
    // callers must test the result before using them.
    std::string rest;
    return !(numbers >> rest);
}

std::string LineOf(const std::string& name, const WindowPosition::Rect& rect, int32_t check) {
    std::ostringstream line;
    line << '"' << name << "\" " << rect.x << ' ' << rect.y << ' ' << rect.width << ' ' << rect.height << ' '
         << check;
    return line.str();
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool IsRecordOf(const std::string& line, const std::string& name) {
    std::string lineName;
    // The numbers are not checked, so Save also replaces a damaged record of this name.
    return QuotedText(line, lineName) && lineName == name;
}

} // namespace

std::string WindowPosition::DefaultFile() {
    std::filesystem::path folder;
    // A variable set to empty text counts as unset.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::filesystem::path(home) / ".config";
    } else {
        folder = ".";
    }
    return (folder / kGameFolder / kFileName).string();
}

WindowPosition::WindowPosition(std::string name, std::string file) : name(std::move(name)), file(std::move(file)) {}

int32_t WindowPosition::CheckOf(const Rect& rect) {
    // Unsigned sums wrap where signed ones would overflow, which is undefined. Example: -10, 20,
    // 300 and 200 give 510.
    uint32_t sum = static_cast<uint32_t>(rect.x) + static_cast<uint32_t>(rect.y) +
                   static_cast<uint32_t>(rect.width) + static_cast<uint32_t>(rect.height);
    return static_cast<int32_t>(sum);
}

void WindowPosition::Store(const Rect& rect) {
    stored = rect;
    check = CheckOf(rect);
}

bool WindowPosition::Save() {
    // Must come before the file is opened with "w", which empties it. A missing file gives no
    // lines.
    std::vector<std::string> lines = ReadLines(file);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [this](const std::string& line) { return IsRecordOf(line, name); }),
                lines.end());
    lines.push_back(LineOf(name, stored, check));

    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), failure);
    StdFile out;
    if (!out.Open(file.c_str(), "w")) {
        return false;
    }
    for (const std::string& line : lines) {
        out.Printf("%s\n", line.c_str());
    }
    return out.Close();
}

bool WindowPosition::Load(Rect* out) const {
    for (const std::string& line : ReadLines(file)) {
        std::string lineName;
        Rect rect;
        int32_t lineCheck = 0;
        if (ParseLine(line, lineName, rect, lineCheck) && lineName == name && lineCheck == CheckOf(rect)) {
            *out = rect;
            return true;
        }
    }
    return false;
}

WindowPosition::Rect WindowPosition::Restore(int width, int height, int areaWidth, int areaHeight,
                                             bool* restored) const {
    Rect place{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
    Rect loaded;
    bool found = Load(&loaded);
    if (found) {
        // Only the position comes from the file; the size stays the caller's. The limits keep
        // kVisibleTitle pixels of the window inside the left and right edges, worked out in 64
        // bits so they cannot overflow. In a very narrow area lowestX can exceed highestX, and the
        // min below keeps the bounds in the order std::clamp requires.
        int64_t lowestX = int64_t{kVisibleTitle} - width;
        int64_t highestX = int64_t{areaWidth} - kVisibleTitle;
        int64_t highestY = int64_t{areaHeight} - kVisibleTitle;
        place.x = static_cast<int32_t>(std::clamp<int64_t>(loaded.x, std::min(lowestX, highestX), highestX));
        place.y = static_cast<int32_t>(std::clamp<int64_t>(loaded.y, 0, std::max<int64_t>(highestY, 0)));
    }
    if (restored) {
        *restored = found;
    }
    return place;
}

void WindowPosition::Moved(const Rect& rect) {
    Store(rect);
    unsaved = true;
}

void WindowPosition::SaveWhenDue(double now, bool dragging) {
    // The first save goes out at once; later ones wait until kSaveInterval has passed since the
    // last. Until then unsaved stays set, so a later call writes the newest rectangle.
    if (!unsaved || dragging || (everSaved && now - lastSave < kSaveInterval)) {
        return;
    }
    SaveNow();
    everSaved = true;
    lastSave = now;
}

void WindowPosition::SaveNow() {
    if (unsaved) {
        Save();
        unsaved = false;
    }
}
