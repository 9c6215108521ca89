#pragma once
// The serializer that turns an object's description of its values into a parameter
// dialog (CInputDialog) and later copies the edited values back into the object. Two
// passes over the same Serialize calls:
//   build (SetWriting(true)): each value is copied into an entry and, unless hidden, a
//     widget bound to the entry (never to the object) is added to the dialog;
//   read-back (SetWriting(false), Rewind): each value is looked up by its key within its
//     section and copied from the entry into the object; a value not found keeps its own.
//
// Hints steer the dialog: a word ("hide", "popup", "angle", "filename", "combobox",
// "notitle", "changed") after an optional scope ("once", "section", "children",
// "child"), and for some words a bracketed argument. A plain or "once" hint covers the
// next value (and a section title before it); "section" the values at the depth it was
// given; "children" every deeper value, and the first one back at its depth; "child"
// the values one section deeper. "changed" marks the dialog for rebuilding.
//
// Sections are entries "*SECTION*" + name and "*SECTIONEND*", matched exactly, and a
// search skips whole nested sections: a value is looked for only among its own
// section's values, so two sibling sections with one key each keep their own value. A
// section is read back into the following one of its name (else the next one: the
// object's own section is read back under another name).
// An entry its widget left untouched writes back the value read in the build pass, bit
// for bit (an angle shown in degrees does not drift by the round trip).
#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "core/Vector.h"

#include <memory>
#include <string>
#include <vector>

class CInputDialog;

class InputDialogSerializer : public Serializer {
public:
    static constexpr const char* kSectionMarker = "*SECTION*";
    static constexpr const char* kSectionEndMarker = "*SECTIONEND*";
    static constexpr const char* kDefaultFilter = "All|*.*||";
    // Degrees per radian, and back, as the dialog shows an "angle".
    static constexpr double kDegreesPerRadian = 57.29578226691561;
    static constexpr float kPi = 3.1415925f;
    static constexpr double kPerHalfTurn = 0.005555555555555556;

    enum class Kind { Float, Int, Bool, Colour, Vector, Text, Quaternion, Object };
    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        float number = 0.0f;
        int integer = 0;
        bool flag = false;
        Color colour = Color::FromRGB(0.0f, 0.0f, 0.0f);
        Vector3 vector{0.0f, 0.0f, 0.0f};
        std::string text;
        Quaternion quaternion;
        // A float as the object had it and as the entry first held it (degrees for an
        // angle): an entry still holding that writes the object's value back unchanged.
        float objectNumber = 0.0f;
        float shownNumber = 0.0f;
    };

    // The dialog the build pass adds its rows to (not owned; null: entries only).
    explicit InputDialogSerializer(CInputDialog* dialog);

    void SetWriting(bool value) { writing = value; }
    bool IsChanged() const { return changed; }
    // Before a read-back pass: the cursor to the first entry, the hints and the changed
    // flag cleared.
    void Rewind();

    bool IsWriting() override { return writing; }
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
    void Hint(const char* descriptor, const char* extra) override;

    // The queued hint with that word whose scope admits the current depth: its text, or
    // null.
    const std::string* FindAttribute(const char* word) const;
    // Read-back: true when the entry at the cursor, or one of the cursor's section, has
    // the key; the cursor is then on it. Else the cursor stays.
    bool FindEntry(const std::string& key);

    // "filename [Geometry|*.dff]" gives "Geometry|*.dff||"; without a bracket the default.
    static std::string FilterOf(const std::string& hint);
    // "combobox [Low][Med][High]" gives Low, Med and High.
    static std::vector<std::string> ComboItemsOf(const std::string& hint);
    // "name", or "type - name".
    static std::string SectionTitle(const char* type, const char* name);

    const std::vector<std::unique_ptr<Entry>>& Entries() const { return entries; }
    size_t Cursor() const { return cursor; }
    size_t QueuedHints() const { return hints.size(); }
    int Depth() const { return depth; }

private:
    struct QueuedHint {
        std::string text;
        int depth;
    };

    // Build pass: a new entry of that key and kind.
    Entry& Record(const std::string& key, Kind kind);
    // Read-back: the entry of the key and kind (the cursor then steps past it), or null.
    Entry* Take(const std::string& key, Kind kind);
    bool Hidden() const { return FindAttribute("hide") != nullptr; }
    // After every value slot.
    void Prune();

    CInputDialog* dialog;
    bool writing = false;
    std::vector<std::unique_ptr<Entry>> entries;
    size_t cursor = 0;
    std::vector<QueuedHint> hints;
    bool changed = false;
    int depth = 0;
};
