/*
 * Keeps a settings text as a plain list of lines and answers every question by scanning that list
 * from the top; nothing is parsed ahead or cached. Load, Read or SetLines replaces the lines.
 * FindLine then finds a key's line, GetTokens splits it, and the typed getters take the second
 * word as the value. GetSectionLine instead walks a section by position. Keys and section names
 * match whatever their ASCII case.
 */
#include "core/Settings.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/NumberText.h"

namespace {

bool SameNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') {
            x = static_cast<unsigned char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<unsigned char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    // Both must end together, so "Gear" does not match "GEARS".
    return i == a.size() && b[i] == 0;
}

// Only a # in the very first column makes a remark; after a blank it is ordinary text.
bool IsRemark(const std::string& line) { return !line.empty() && line[0] == '#'; }

} // namespace

// Splits at runs of spaces and tabs, with no quoting: "Speed  12 fast" gives Speed, 12 and fast. A
// blank line gives no tokens.
std::vector<std::string> Settings::Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // Blanks at the end of a line leave nothing between start and i; without this test they
        // would add an empty token.
        if (i > start) {
            tokens.emplace_back(line, start, i - start);
        }
    }
    return tokens;
}

bool Settings::Load(const char* name) {
    std::string wanted = name ? name : "";
    File* file = FileSystem::Instance()->OpenRead(wanted.c_str(), true);
    if (!file) {
        // A failed load also drops the old lines, so values of the file loaded before can't be
        // taken for this one's.
        fileName = wanted;
        lines.clear();
        DebugError("Settings::Load could not open file <%s>\n", wanted.c_str());
        return false;
    }
    Read(wanted.c_str(), *file);
    FileSystem::Instance()->Close(file);
    return true;
}

void Settings::Read(const char* name, File& file) {
    fileName = name ? name : "";
    lines.clear();
    std::string line;
    while (file.ReadLine(line)) {
        // A CRLF file cut between "\r" and "\n" leaves the "\r" on its last line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The list is empty only before the first line is stored, the one place a byte order mark
        // can stand.
        if (lines.empty()) {
            StripByteOrderMark(line);
        }
        lines.push_back(line);
    }
    ReportUnnamedSections();
}

void Settings::SetLines(const char* name, std::vector<std::string> newLines) {
    fileName = name ? name : "";
    lines = std::move(newLines);
    ReportUnnamedSections();
}

// Only reports; the lines stay as they are.
void Settings::ReportUnnamedSections() const {
    for (const std::string& line : lines) {
        if (IsRemark(line)) {
            continue;
        }
        std::vector<std::string> tokens = Tokens(line);
        if (tokens.size() == 1 && SameNoCase(tokens[0], "SECTION")) {
            DebugError("Section defined without name\n");
        }
    }
}

bool Settings::FindLine(std::string& line, const char* key, const char* section) const {
    // The first match wins, and line is left untouched when there is none. Without a section the
    // whole text is searched, inside sections as well. With one, a section that appears twice is
    // searched in both places.
    bool inSection = false;
    for (const std::string& candidate : lines) {
        if (IsRemark(candidate)) {
            continue;
        }
        std::vector<std::string> tokens = Tokens(candidate);
        if (tokens.empty()) {
            continue;
        }
        if (section) {
            if (SameNoCase(tokens[0], "SECTION")) {
                if (tokens.size() >= 2 && SameNoCase(tokens[1], section)) {
                    inSection = true;
                }
                continue;
            }
            if (SameNoCase(tokens[0], "ENDSECTION")) {
                inSection = false;
                continue;
            }
            if (!inSection) {
                continue;
            }
        }
        if (SameNoCase(tokens[0], key)) {
            line = candidate;
            return true;
        }
    }
    return false;
}

// Index -1 gives the SECTION line itself; from 0 up it counts the lines after it, skipping remarks
// and blanks. With "Size 3", a remark and "Grip 5" in the section, index 1 gives "Grip 5" and
// index 2 meets ENDSECTION and gives false. Callers can thus count up until false.
bool Settings::GetSectionLine(std::string& line, const char* section, int index) const {
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        if (IsRemark(lines[i])) {
            continue;
        }
        std::vector<std::string> tokens = Tokens(lines[i]);
        if (tokens.size() >= 2 && SameNoCase(tokens[0], "SECTION") && SameNoCase(tokens[1], section)) {
            break;
        }
    }
    if (i == lines.size()) {
        return false;
    }
    if (index == -1) {
        line = lines[i];
        return true;
    }
    int counted = 0;
    for (++i; i < lines.size(); ++i) {
        if (IsRemark(lines[i])) {
            continue;
        }
        std::vector<std::string> tokens = Tokens(lines[i]);
        if (tokens.empty()) {
            continue;
        }
        if (SameNoCase(tokens[0], "ENDSECTION")) {
            return false;
        }
        if (counted == index) {
            line = lines[i];
            return true;
        }
        ++counted;
    }
    return false;
}

bool Settings::Exists(const char* key, const char* section) const {
    std::string line;
    return FindLine(line, key, section);
}

// The key itself is token 0. An empty result means no such line, as a found line has at least one
// token; the getters below use this to tell a missing key from a key without a value.
std::vector<std::string> Settings::GetTokens(const char* key, const char* section) const {
    std::string line;
    if (!FindLine(line, key, section)) {
        return {};
    }
    return Tokens(line);
}

// Gives one word only: the rest of a value with spaces is left out. A missing key and a missing
// value both give an empty string.
std::string Settings::GetString(const char* key, const char* section) const {
    std::vector<std::string> tokens = GetTokens(key, section);
    return tokens.size() >= 2 ? tokens[1] : std::string();
}

float Settings::GetFloat(const char* key, const char* section) const {
    std::vector<std::string> tokens = GetTokens(key, section);
    // A missing key gives 0 without a warning; only a line that is there but has a bad value is
    // reported.
    if (tokens.empty()) {
        return 0.0f;
    }
    float value = 0.0f;
    // The size is tested first because tokens[1] does not exist for a key standing alone, which
    // counts as not a number.
    NumberError error = tokens.size() < 2 ? NumberError::kNotANumber : ReadFiniteFloatToken(tokens[1], value);
    if (error != NumberError::kNone) {
        DebugWarning("Settings: value <%s> of <%s> in <%s> is %s, 0 used\n",
                     tokens.size() < 2 ? "" : tokens[1].c_str(), key, fileName.c_str(),
                     NumberErrorText(error));
    }
    return value;
}

bool Settings::GetBool(const char* key, const char* section) const {
    std::vector<std::string> tokens = GetTokens(key, section);
    if (tokens.empty()) {
        return false;
    }
    int value = 0;
    NumberError error = tokens.size() < 2 ? NumberError::kNotANumber : ReadIntToken(tokens[1], value);
    if (error != NumberError::kNone) {
        DebugWarning("Settings: value <%s> of <%s> in <%s> is %s, 0 used\n",
                     tokens.size() < 2 ? "" : tokens[1].c_str(), key, fileName.c_str(),
                     NumberErrorText(error));
    }
    // The value is read as a whole number, so 1, 2 and -1 all give true and 0 gives false.
    return value != 0;
}
