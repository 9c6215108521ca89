/*
 * Turns semicolon-separated text files into a table of numbered texts and answers lookups by
 * number and line. Loading runs from file name to raw bytes to 8-bit text to lines, and each file
 * is parsed completely before it touches the shared table. Files loaded later override earlier
 * ones number by number, so load order matters. Lookups share one search that counts through the
 * entries of a number in file order.
 */
#include "render/TextManager.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kMaxLine = 9999;

// The file as 8-bit text: UTF-16 code units above 255 become "&x....;" entities whose
// ";" is written as byte 1, so that it never ends a field.
std::string Decode(const std::string& bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE) {
        return bytes;
    }
    std::string text;
    // An odd byte at the end is dropped. The bytes AC 20 give unit 0x20AC, stored as "&x20ac" plus
    // byte 1, which Field later turns into "&x20ac;".
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned unit =
            static_cast<unsigned char>(bytes[i]) | unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (unit < 256) {
            text += static_cast<char>(unit);
        } else {
            char entity[16];
            std::snprintf(entity, sizeof entity, "&x%04x", unit);
            text += entity;
            text += '\x01';
        }
    }
    return text;
}

// The text field of a line: after the first ";", quotes switching quoting on and
// off, "" giving one quote, an unquoted ";" ending it, byte 1 giving ";".
std::string Field(const std::string& line) {
    const size_t start = line.find(';');
    std::string text;
    if (start == std::string::npos) {
        return text;
    }
    bool quoted = false;
    // For 5;"a;b ""c""";rest the result is a;b "c": the first ";" is quoted and kept, each doubled
    // quote gives one, and the ";" after the closing quote ends the field.
    for (size_t i = start + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                text += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ';' && !quoted) {
            break;
        } else if (c == '\x01') {
            text += ';';
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

bool TextManager::LoadTexts(const char* language) {
    // The locale is set before loading, so it changes even when the main file fails.
    locale = language && *language ? language : "english";
    if (!LoadFile(("<CP>\\text_" + locale + ".csv").c_str())) {
        return false;
    }
    // The results are ignored because both of these files are optional.
    LoadFile(("<PP>\\text_pc_" + locale + ".csv").c_str());
    LoadFile(("<PP>\\text_extra_" + locale + ".csv").c_str());
    return true;
}

bool TextManager::LoadFile(const char* path) {
    FileSystem* files = FileSystem::Instance();
    const int length = files->FileLength(path);
    if (length <= 0) {
        return false;
    }
    File* file = files->OpenReadBinary(path);
    if (!file) {
        return false;
    }
    std::string bytes(size_t(length), '\0');
    const int read = file->Read(bytes.data(), length);
    files->Close(file);
    // Cuts off the zero filling after a short read, which would otherwise be parsed as text.
    bytes.resize(read > 0 ? size_t(read) : 0);
    LoadBytes(bytes);
    return true;
}

void TextManager::LoadBytes(const std::string& bytes) {
    const std::string text = Decode(bytes);
    // Collected apart from the table, so a number repeated within this file gains lines instead of
    // replacing its own earlier ones.
    std::multimap<int, std::string> loaded;
    std::string line;
    auto finishLine = [&] {
        if (line.size() > kMaxLine) {
            line.resize(kMaxLine); // longer lines are cut
        }
        if (!line.empty() && line[0] != '#') {
            char* end = nullptr;
            const long id = std::strtol(line.c_str(), &end, 10);
            // Lines that do not start with a number, such as column titles, are skipped.
            if (end != line.c_str()) {
                loaded.emplace(int(id), Field(line));
            }
        }
        line.clear();
    };
    // A line ends at CR, LF or CR LF (files saved anywhere); the empty lines after
    // it are skipped.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            finishLine();
            while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
                ++i;
            }
        } else {
            line += c;
        }
    }
    // The last line may lack a line end.
    finishLine();
    // A file replaces every line of each number it defines.
    for (auto it = loaded.begin(); it != loaded.end(); it = loaded.upper_bound(it->first)) {
        texts.erase(it->first);
    }
    for (auto& entry : loaded) {
        // Inserting at the end of the number's range keeps lines in file order, which Find relies
        // on.
        texts.insert(texts.upper_bound(entry.first), entry);
    }
}

bool TextManager::Clear() {
    texts.clear();
    return true;
}

const std::string* TextManager::Find(int id, int line) const {
    auto range = texts.equal_range(id);
    auto it = range.first;
    for (int step = 0; step < line && it != range.second; ++step) {
        ++it;
    }
    return it == range.second ? nullptr : &it->second;
}

std::string TextManager::GetText(int id, int line) {
    const std::string* text = Find(id, line);
    if (!text) {
        DebugError("Could not find Text #%d, line %d\n", id, line);
        return MissingTextMark(id);
    }
    return *text;
}

std::string TextManager::MissingTextMark(int id) { return StringUtil::Format("**TEXT*NOT*FOUND***(#%d)", id); }

bool TextManager::HasText(int id, int line) const { return Find(id, line) != nullptr; }
