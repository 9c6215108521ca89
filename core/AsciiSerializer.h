#pragma once
// The text settings format, both ways. A written object looks like
//
//     class type: "class Hud"
//     [Hud Settings] "Hud"
//     {
//         "Scale" 0.5
//         "Title" "Ted "Mad Dog" Smith"
//         [Colours] "Hud"
//         {
//             "Back" 0 0 0.25 1
//         }
//
//     }
//
// Values are found by key, not by position, so hand-edited files with keys in any
// order still read; a missing key keeps the object's value. A reader reads exactly one
// outermost section (the settings loader hands it one object block at a time) and
// leaves the file just past its closing brace. Strings and object names are the text
// between the first and the last double quote, so quotes inside them survive; line
// breaks cannot be stored and are written as blanks with a warning.
//
// Damaged input never crashes the reader and never leaves a value undefined: a
// number is its whole first token or it is refused ("1x", "1.5e3" for an int, "nan",
// "inf" or beyond the float range for a float), and a refused or malformed value
// keeps the variable's value and logs a warning naming the key, the text and, when
// known, the file. A UTF-8 byte-order mark before the first line is skipped.
#include "core/NumberText.h"
#include "core/Serializer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class File;

// One meaningful line of the input.
struct SerializerEntry {
    enum Kind { kValue = 0, kSectionHeader = 1, kSectionEnd = 2 };

    int kind = kValue;
    std::string key;   // a value's key, or a header's object name
    std::string value; // a value line after the key's closing quote, or a header's title
    int depth = 0;     // nesting level of the line
    uint32_t keyHash = 0;
};

class AsciiSerializer : public Serializer {
public:
    // The object name that matches a section header whatever its name (pasting one
    // object's settings into another of the same class).
    static constexpr const char* kAnyName = "***BADHACK***";

    // Reading parses the whole object block at once; writing writes nothing yet. The
    // file stays the caller's. `fileName` only goes into log lines.
    AsciiSerializer(File* file, bool writing, const char* fileName = nullptr);

    bool IsWriting() override { return writing; }
    std::string SourceName() const override { return fileName; }
    bool SerializeQuaternion(const char* key, Quaternion& value) override;
    bool SerializeColor(const char* key, Color& value) override;
    bool SerializeVector3(const char* key, Vector3& value) override;
    bool SerializeString(const char* key, std::string& value) override;
    bool SerializeBool(const char* key, bool& value) override;
    bool SerializeFloat(const char* key, float& value) override;
    bool SerializeInt(const char* key, int& value) override;
    bool SerializeObject(const char* name, Object* object) override;
    bool BeginSection(const char* title, const char* name) override;
    bool EndSection() override;

    // Reading: moves the cursor to the value entry of the key within the current
    // block (nested sections included); false, cursor unchanged, when there is none.
    bool FindEntry(const char* key);
    // Reading: the section header of the title and object name.
    bool FindSection(const char* title, const char* name);
    // Whether any BeginSection of this serializer failed to find its section.
    bool IsSectionMissing() const { return sectionMissing; }
    // Forgets a missing section, so that the next lookups can be told apart.
    void ClearSectionMissing() { sectionMissing = false; }
    // Reading: the input ended before its outermost section closed (a file cut short).
    bool IsTruncated() const { return truncated; }

    const std::vector<SerializerEntry>& GetEntries() const { return entries; }
    int GetCursor() const { return cursor; }

private:
    void Parse();
    // The first and the one-past-last entry of the block that holds the entry at
    // `at`, nested sections included.
    void BlockAround(int at, int& first, int& last) const;
    // The value text of the key's entry, cursor moved past it; null when missing.
    const std::string* TakeValue(const char* key);
    void WriteLine(const std::string& text);
    std::string Storable(const char* text, const char* what);
    void WarnMalformed(const char* key, const char* expected);
    // A number refused whole (the old value `kept`), naming key, text and file.
    void WarnRefused(const char* key, std::string_view text, NumberError error, const std::string& kept);
    // Writes the key and `count` (3 or 4) numbers, or reads them into `values`; `read`
    // tells whether they were read (a value with too few numbers keeps what it had).
    // False when reading and the key is missing.
    bool SerializeNumbers(const char* key, float* values, int count, bool& read);

    File* file;
    bool writing;
    std::string fileName;
    int indent = 0;

    std::vector<SerializerEntry> entries;
    int cursor = 0;
    int sectionDepth = 0;
    bool sectionMissing = false;
    bool truncated = false;
};
