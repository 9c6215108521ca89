/*
 * Writes values and sections as indented text straight to the file, and reads them back from a
 * flat list of entries built once, when a reader is constructed. Reading goes through one shared
 * cursor: a lookup moves it to its match, taking a value steps past it, and BeginSection and
 * EndSection move it into and out of a block. The depth stored in each entry bounds a search to
 * the block around the cursor. The same calls serve both directions, with the writing flag
 * choosing the branch. EndSection belongs only after a BeginSection that returned true.
 */
#include "core/AsciiSerializer.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/NumberText.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/QuotedText.h"
#include "core/Vector.h"

#include <algorithm>
#include <string_view>

// [SECTION] Index
//   Parsing       one entry per meaningful line, up to the first outermost "}"
//   Lookup        FindEntry, FindSection and the block search they share
//   Values        the value operations, both ways
//   Sections      BeginSection, EndSection, SerializeObject

namespace {

// Blank- and tab-separated tokens of a value text.
std::vector<std::string_view> SplitTokens(std::string_view text) {
    // The tokens are views into the caller's text and last only as long as it does.
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            ++i;
        }
        // Trailing blanks leave start at the end of the text; without this test "1 2 " would yield
        // an empty third token.
        if (i > start) {
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

// The first `count` tokens as finite floats; kNone only when every one is.
NumberError ReadFloats(std::string_view text, float* values, int count) {
    std::vector<std::string_view> tokens = SplitTokens(text);
    // Surplus tokens are ignored: "1 2 3 4" read with a count of 3 gives 1, 2 and 3.
    if (static_cast<int>(tokens.size()) < count) {
        return NumberError::kNotANumber;
    }
    // Collected here first, so that a bad third number leaves the caller's first two untouched.
    // Its size limits count to 4.
    float read[4] = {};
    for (int i = 0; i < count; ++i) {
        NumberError error = ReadFiniteFloatToken(tokens[i], read[i]);
        if (error != NumberError::kNone) {
            return error;
        }
    }
    for (int i = 0; i < count; ++i) {
        values[i] = read[i];
    }
    return NumberError::kNone;
}

} // namespace

// A null fileName becomes an empty string, which the warnings take as having no file to name. A
// reader given a null file ends up with no entries, so its lookups all fail.
AsciiSerializer::AsciiSerializer(File* file, bool writing, const char* fileName)
    : file(file), writing(writing), fileName(fileName ? fileName : "") {
    if (!writing) {
        Parse();
    }
}

// [SECTION] Parsing

void AsciiSerializer::Parse() {
    if (!file) {
        return;
    }
    int level = 0;
    std::string line;
    bool firstLine = true;
    while (file->ReadLine(line)) {
        // A CRLF file cut between "\r" and "\n" leaves the "\r" on its last line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The mark has to go before the first character is examined, or a "[" behind it would not
        // be recognised and the line would be skipped.
        if (firstLine) {
            StripByteOrderMark(line);
            firstLine = false;
        }
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) {
            continue;
        }
        std::string_view text(line);
        text.remove_prefix(start);
        SerializerEntry entry;
        // A header gets the depth outside its section, while the contents and the closing "}" get
        // the depth inside. In the header file's sample: Hud Settings 0, Scale 1, Title 1, Colours
        // 1, Back 2, inner "}" 2, outer "}" 1.
        entry.depth = level;
        if (text[0] == '[') {
            entry.kind = SerializerEntry::kSectionHeader;
            size_t close = text.find(']');
            // Copied, because the next read reuses line. "[Colours]" has its bracket at 8, so 7
            // characters are taken from 1; with no closing bracket the rest of the line is the
            // title.
            entry.value.assign(
                text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            if (!QuotedText(text, entry.key)) {
                DebugWarning("AsciiSerializer: section [%s] has no object name%s%s\n", entry.value.c_str(),
                             fileName.empty() ? "" : " in ", fileName.c_str());
            }
            ++level;
        } else if (text[0] == '}') {
            // Closing braces are kept as entries so that a cursor past a block's last value, or in
            // an empty section, still rests on an entry of that block.
            entry.kind = SerializerEntry::kSectionEnd;
            entries.push_back(std::move(entry));
            if (level == 1) {
                return; // the outermost section is complete
            }
            --level;
            continue;
        } else if (text[0] == '"') {
            entry.kind = SerializerEntry::kValue;
            // The key ends at the very next quote, so a key cannot contain one. The value keeps
            // its leading blank and any quotes: "Scale" 0.5 gives the key Scale and the value "
            // 0.5".
            size_t close = text.find('"', 1);
            if (close == std::string_view::npos) {
                entry.key.assign(text.substr(1));
            } else {
                entry.key.assign(text.substr(1, close - 1));
                entry.value.assign(text.substr(close + 1));
            }
        } else {
            continue; // "{", the class type line, remarks
        }
        entry.keyHash = FileSystem::HashName(entry.key.c_str());
        entries.push_back(std::move(entry));
    }
    // The input ended inside its outermost section: the file was cut short.
    truncated = level > 0;
}

// [SECTION] Lookup

void AsciiSerializer::BlockAround(int at, int& first, int& last) const {
    // Needs a valid index. The block grows both ways until a shallower entry stops it. In the
    // sample, Back is entry 4 between entries 3 and 6 of depth 1, so first is 4 and last is 6,
    // which takes in the inner "}" at 5.
    const int count = static_cast<int>(entries.size());
    const int depth = entries[at].depth;
    first = at;
    while (first > 0 && entries[first - 1].depth >= depth) {
        --first;
    }
    last = at;
    while (last < count && entries[last].depth >= depth) {
        ++last;
    }
}

bool AsciiSerializer::FindEntry(const char* key) {
    const int count = static_cast<int>(entries.size());
    if (count == 0) {
        return false;
    }
    // Keys asked for in file order match here without a search. A repeated key under the cursor is
    // also taken here, where the search below would return the block's first one.
    if (cursor < count && entries[cursor].kind == SerializerEntry::kValue && entries[cursor].key == key) {
        return true;
    }
    // A cursor past the last entry (a block cut before its "}") searches the block
    // of the last entry.
    int first = 0;
    int last = 0;
    BlockAround(cursor < count ? cursor : count - 1, first, last);
    const uint32_t hash = FileSystem::HashName(key);
    for (int i = first; i < last; ++i) {
        const SerializerEntry& entry = entries[i];
        // The kind is tested because a header's key is an object name, which may equal a value's
        // key. The hash only rules out most mismatches cheaply; the string comparison decides.
        if (entry.kind == SerializerEntry::kValue && entry.keyHash == hash && entry.key == key) {
            cursor = i;
            return true;
        }
    }
    return false;
}

bool AsciiSerializer::FindSection(const char* title, const char* name) {
    const int count = static_cast<int>(entries.size());
    if (count == 0) {
        return false;
    }
    if (cursor < count) {
        const SerializerEntry& entry = entries[cursor];
        // kAnyName is honoured only for the header under the cursor; the search below compares
        // names exactly.
        if (entry.kind == SerializerEntry::kSectionHeader && entry.value == title &&
            (entry.key == name || std::string_view(name) == kAnyName)) {
            return true;
        }
    }
    int first = 0;
    int last = 0;
    BlockAround(cursor < count ? cursor : count - 1, first, last);
    // Headers at or after the cursor first, so that two sections of the same title
    // are read in their order; then the whole block.
    const int from = cursor > first && cursor < last ? cursor : first;
    // With a block of 1 to 6 and the cursor at 4, the first pass covers 4 to 6 and the second 1 to
    // 3. When from equals first, the second pass is empty.
    for (int pass = 0; pass < 2; ++pass) {
        const int start = pass == 0 ? from : first;
        const int end = pass == 0 ? last : from;
        for (int i = start; i < end; ++i) {
            const SerializerEntry& entry = entries[i];
            if (entry.kind == SerializerEntry::kSectionHeader && entry.value == title && entry.key == name) {
                cursor = i;
                return true;
            }
        }
    }
    return false;
}

// [SECTION] Values

void AsciiSerializer::WriteLine(const std::string& text) {
    // A negative indent cast to size_t would ask for an enormous string, so it counts as zero.
    std::string line(static_cast<size_t>(indent > 0 ? indent : 0), ' ');
    line += text;
    line += '\n';
    file->Write(line.data(), static_cast<int>(line.size()));
}

std::string AsciiSerializer::Storable(const char* text, const char* what) {
    std::string stored(text ? text : "");
    bool changed = false;
    // Parse works line by line, so a stored break would cut the value and make its remainder a
    // line of its own. Each character is replaced singly: "\r\n" becomes two blanks.
    for (char& c : stored) {
        if (c == '\n' || c == '\r') {
            c = ' ';
            changed = true;
        }
    }
    if (changed) {
        DebugWarning("AsciiSerializer: line break in %s <%s> written as a blank%s%s\n", what, stored.c_str(),
                     fileName.empty() ? "" : " in ", fileName.c_str());
    }
    return stored;
}

void AsciiSerializer::WarnMalformed(const char* key, const char* expected) {
    DebugWarning("AsciiSerializer: value of <%s> is not %s%s%s\n", key, expected,
                 fileName.empty() ? "" : " in ", fileName.c_str());
}

void AsciiSerializer::WarnRefused(const char* key, std::string_view text, NumberError error,
                                  const std::string& kept) {
    const std::string shown(text);
    DebugWarning("AsciiSerializer: value <%s> of <%s> is %s, %s kept%s%s\n", shown.c_str(), key,
                 NumberErrorText(error), kept.c_str(), fileName.empty() ? "" : " in ", fileName.c_str());
}

const std::string* AsciiSerializer::TakeValue(const char* key) {
    if (!FindEntry(key)) {
        return nullptr;
    }
    // The pointer stays valid because the list does not change after parsing. Stepping on puts the
    // next key in file order under the cursor; in a cut file this can leave the cursor at the
    // entry count, which the lookups allow for.
    const std::string* value = &entries[cursor].value;
    ++cursor;
    return value;
}

bool AsciiSerializer::SerializeInt(const char* key, int& value) {
    if (writing) {
        WriteLine("\"" + std::string(key) + "\" " + std::to_string(value));
        return true;
    }
    const std::string* text = TakeValue(key);
    if (!text) {
        return false;
    }
    // The warning prints value after the call, so it relies on a refused token leaving value
    // alone. True is returned even then: the result tells whether the key was found, not whether
    // its text was usable.
    NumberError error = ReadIntToken(FirstToken(*text), value);
    if (error != NumberError::kNone) {
        WarnRefused(key, FirstToken(*text), error, std::to_string(value));
    }
    return true;
}

bool AsciiSerializer::SerializeBool(const char* key, bool& value) {
    // Starting from the old value means a refused number converts back to the same bool. Any
    // non-zero number reads as true.
    int number = value ? 1 : 0;
    if (!SerializeInt(key, number)) {
        return false;
    }
    value = number != 0;
    return true;
}

bool AsciiSerializer::SerializeFloat(const char* key, float& value) {
    if (writing) {
        WriteLine("\"" + std::string(key) + "\" " + FormatFloat(value));
        return true;
    }
    const std::string* text = TakeValue(key);
    if (!text) {
        return false;
    }
    NumberError error = ReadFiniteFloatToken(FirstToken(*text), value);
    if (error != NumberError::kNone) {
        WarnRefused(key, FirstToken(*text), error, FormatFloat(value));
    }
    return true;
}

bool AsciiSerializer::SerializeString(const char* key, std::string& value) {
    if (writing) {
        WriteLine("\"" + std::string(key) + "\" \"" + Storable(value.c_str(), "string") + "\"");
        return true;
    }
    const std::string* text = TakeValue(key);
    if (!text) {
        return false;
    }
    // Read into a local, so that text without proper quotes leaves value as it was.
    std::string read;
    if (!QuotedText(*text, read)) {
        WarnMalformed(key, "a quoted text, value kept");
        return true;
    }
    value = std::move(read);
    return true;
}

bool AsciiSerializer::SerializeNumbers(const char* key, float* values, int count, bool& read) {
    // Set before any return, since the callers pass an uninitialised flag. It stays false when
    // writing, so they do not assign their value back.
    read = false;
    if (writing) {
        std::string line = "\"" + std::string(key) + "\"";
        for (int i = 0; i < count; ++i) {
            line += " " + FormatFloat(values[i]);
        }
        WriteLine(line);
        return true;
    }
    const std::string* text = TakeValue(key);
    if (!text) {
        return false;
    }
    float numbers[4];
    NumberError error = ReadFloats(*text, numbers, count);
    // These two errors show the offending text. The rest, including too few tokens such as "1 2"
    // for a vector, are reported as malformed.
    if (error == NumberError::kNotFinite || error == NumberError::kOutOfRange) {
        std::string_view shown(*text);
        // The search yields npos for all-blank text, and removing more than the view's size is
        // undefined, hence the cap.
        shown.remove_prefix(std::min(shown.find_first_not_of(" \t"), shown.size()));
        WarnRefused(key, shown, error, "value");
        return true;
    }
    if (error != NumberError::kNone) {
        WarnMalformed(key, count == 3 ? "three numbers, value kept" : "four numbers, value kept");
        return true;
    }
    std::copy(numbers, numbers + count, values);
    read = true;
    return true;
}

bool AsciiSerializer::SerializeVector3(const char* key, Vector3& value) {
    // The array carries the numbers out when writing and receives them when reading, so the three
    // components change together or not at all.
    float numbers[3] = {value.x, value.y, value.z};
    bool read;
    bool found = SerializeNumbers(key, numbers, 3, read);
    if (read) {
        value = Vector3(numbers[0], numbers[1], numbers[2]);
    }
    return found;
}

bool AsciiSerializer::SerializeColor(const char* key, Color& value) {
    // The order in the text is r, g, b, a: the sample's 0 0 0.25 1 is a blue of 0.25 with an alpha
    // of 1.
    float numbers[4] = {value.r, value.g, value.b, value.a};
    bool read;
    bool found = SerializeNumbers(key, numbers, 4, read);
    if (read) {
        value.Set(numbers[0], numbers[1], numbers[2], numbers[3]);
    }
    return found;
}

bool AsciiSerializer::SerializeQuaternion(const char* key, Quaternion& value) {
    // The text holds w first. This order and the constructor call below must change together, or
    // stored rotations would read back differently.
    float numbers[4] = {value.w, value.x, value.y, value.z};
    bool read;
    bool found = SerializeNumbers(key, numbers, 4, read);
    if (read) {
        value = Quaternion(numbers[0], numbers[1], numbers[2], numbers[3]);
    }
    return found;
}

// [SECTION] Sections

bool AsciiSerializer::BeginSection(const char* title, const char* name) {
    if (writing) {
        WriteLine("[" + std::string(title) + "] \"" + Storable(name, "object name") + "\"");
        WriteLine("{");
        indent += 4;
        return true;
    }
    if (!FindSection(title, name)) {
        // Stays set until ClearSectionMissing, even if later sections are found. Cursor and indent
        // are left as they were.
        sectionMissing = true;
        return false;
    }
    sectionDepth = entries[cursor].depth;
    // The entry after the header, a value or the "}" of an empty section, has the inner depth, so
    // the lookups that follow search inside this section.
    ++cursor;
    indent += 4;
    return true;
}

bool AsciiSerializer::EndSection() {
    // Lowered before the brace is written, so that "}" lines up with its header.
    indent -= 4;
    if (writing) {
        WriteLine("}");
        // Written directly because WriteLine would put indent blanks on the empty line.
        file->Write("\n", 1);
        return true;
    }
    const int count = static_cast<int>(entries.size());
    const int start = cursor;
    int at = cursor;
    // Values left unread before the next "}" are skipped. In the sample, a cursor on the inner "}"
    // at 5 moves to 6; from 6, the last of 7 entries, it stays.
    while (at < count - 1 && entries[at].kind != SerializerEntry::kSectionEnd) {
        ++at;
    }
    // Stepping past the last entry would leave the block: stay where we were.
    cursor = at + 1 < count ? at + 1 : start;
    return true;
}

bool AsciiSerializer::SerializeObject(const char* name, Object* object) {
    if (!object) {
        return false;
    }
    if (writing) {
        // This line precedes the section header. Parse drops it, so reading does not compare the
        // stored class with the object's.
        WriteLine(std::string("class type: \"class ") + object->GetClassName() + "\"");
        object->Serialize(*this, name);
        return true;
    }
    // With nothing parsed the object is not called at all. Otherwise the result is true even when
    // sections were not found; IsSectionMissing tells that.
    if (entries.empty()) {
        return false;
    }
    object->Serialize(*this, name);
    return true;
}
