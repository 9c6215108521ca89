/*
 * Carries an object's values through a dialog in two passes. When writing, the calls record
 * entries and give the dialog fields that point into them; when reading, after Rewind, the same
 * calls find those entries by key and copy the edited values back. The entries form one flat list,
 * in which marker entries stand for the begin and end of a section and the cursor tells where
 * reading goes on. Hints queue up with the depth they were given at, FindAttribute answers from
 * that queue, and Prune drops the spent ones after a value.
 */
#include "editor/InputDialogSerializer.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "editor/CInputDialog.h"

#include <algorithm>
#include <cstring>

namespace {

using Entry = InputDialogSerializer::Entry;
using Kind = InputDialogSerializer::Kind;

constexpr const char* kHide = "hide";
constexpr const char* kPopup = "popup";
constexpr const char* kAngle = "angle";
constexpr const char* kFilename = "filename";
constexpr const char* kComboBox = "combobox";
constexpr const char* kNoTitle = "notitle";
constexpr const char* kChanged = "changed";
constexpr const char* kFloatFormat = "%f";
constexpr const char* kIntFormat = "%d";
constexpr const char* kSettingsCaption = "Settings";
constexpr const char* kBlanks = " \t";

// Says which depths a hint applies to (Admits) and how long it stays queued (Stays). None, a hint
// without a scope word, is treated just as Once.
enum class Scope { None, Once, Section, Children, Child };

// A hint split into its scope and its attribute word. One without any words keeps empty set, which
// FindAttribute skips.
struct ParsedHint {
    bool empty = true;
    Scope scope = Scope::None;
    std::string word;
};

// Splits at runs of blanks, so leading, trailing and doubled ones give no empty tokens.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t at = text.find_first_not_of(kBlanks);
    while (at != std::string::npos) {
        const size_t end = text.find_first_of(kBlanks, at);
        tokens.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return tokens;
}

// "child hide" gives the scope Child and the word "hide"; "angle" gives None and "angle". A scope
// word standing alone leaves the attribute word empty, so it matches no attribute.
ParsedHint Parse(const std::string& text) {
    struct ScopeWord {
        const char* word;
        Scope scope;
    };
    static const ScopeWord kScopes[] = {{"once", Scope::Once},
                                        {"section", Scope::Section},
                                        {"children", Scope::Children},
                                        {"child", Scope::Child}};
    ParsedHint parsed;
    const std::vector<std::string> tokens = Tokens(text);
    if (tokens.empty()) {
        return parsed;
    }
    parsed.empty = false;
    parsed.word = tokens[0];
    for (const ScopeWord& scope : kScopes) {
        if (tokens[0] == scope.word) {
            parsed.scope = scope.scope;
            parsed.word = tokens.size() > 1 ? tokens[1] : std::string();
        }
    }
    return parsed;
}

// For a hint given at depth 1, Section admits depth 1, Children admits 1 and deeper, and Child
// admits 2 only.
bool Admits(Scope scope, int hintDepth, int depth) {
    switch (scope) {
    case Scope::None:
    case Scope::Once:
        return true;
    case Scope::Section:
        return depth == hintDepth;
    case Scope::Children:
        return depth >= hintDepth;
    case Scope::Child:
        return depth == hintDepth + 1;
    }
    return false;
}

// Whether the hint stays queued after a value at that depth.
bool Stays(const ParsedHint& hint, int hintDepth, int depth) {
    if (hint.empty) {
        // Hints without words are not used up by values; they stay until Rewind clears the queue.
        return true;
    }
    switch (hint.scope) {
    case Scope::None:
    case Scope::Once:
        return false;
    case Scope::Section:
    case Scope::Child:
        // A hint from depth 2 outlives values at depth 2 and below it, and goes with the first
        // value back at depth 1.
        return depth >= hintDepth;
    case Scope::Children:
        // Unlike Section, a value at the hint's own depth uses it up; only values deeper down
        // leave it queued.
        return hintDepth < depth;
    }
    return false;
}

bool IsSectionEnd(const Entry& entry) { return entry.key == InputDialogSerializer::kSectionEndMarker; }

bool IsSectionBegin(const Entry& entry) {
    // The end marker is ruled out first, so the prefix test stays right even if both markers begin
    // alike.
    return !IsSectionEnd(entry) && entry.key.rfind(InputDialogSerializer::kSectionMarker, 0) == 0;
}

// Same bits: an untouched entry.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

} // namespace

InputDialogSerializer::InputDialogSerializer(CInputDialog* dialog) : dialog(dialog) {}

// Puts the pass state back to the start but keeps the entries, which hold what the dialog edited
// and which its fields point into.
void InputDialogSerializer::Rewind() {
    cursor = 0;
    hints.clear();
    changed = false;
    depth = 0;
}

// The first queued hint that matches wins. The result points into the queue, so it must be used
// before the next Hint or Prune; it is the whole hint, because FilterOf and ComboItemsOf read the
// brackets after the word.
const std::string* InputDialogSerializer::FindAttribute(const char* word) const {
    for (const QueuedHint& hint : hints) {
        const ParsedHint parsed = Parse(hint.text);
        if (!parsed.empty && parsed.word == word && Admits(parsed.scope, hint.depth, depth)) {
            return &hint.text;
        }
    }
    return nullptr;
}

// Belongs at the end of each value, in both passes. Without it an "angle" meant for one float
// would reach the next one, and a queue that differed between the passes would treat the same
// value in two ways.
void InputDialogSerializer::Prune() {
    std::vector<QueuedHint> kept;
    for (QueuedHint& hint : hints) {
        if (Stays(Parse(hint.text), hint.depth, depth)) {
            kept.push_back(std::move(hint));
        }
    }
    hints = std::move(kept);
}

// When the calls come in recorded order, the entry at the cursor matches at once. Otherwise the
// cursor's whole section is searched from its start, so values may be read in another order;
// entries of nested sections do not count. A failed search leaves the cursor where it was.
bool InputDialogSerializer::FindEntry(const std::string& key) {
    if (cursor < entries.size() && entries[cursor]->key == key) {
        return true;
    }
    // Back to the start of the cursor's section, over whole nested sections.
    size_t start = 0;
    int nesting = 0;
    for (size_t at = std::min(cursor, entries.size()); at > 0; --at) {
        const Entry& entry = *entries[at - 1];
        if (IsSectionEnd(entry)) {
            ++nesting;
        } else if (IsSectionBegin(entry)) {
            if (nesting == 0) {
                // The index at is one past the marker, so the search starts with the section's
                // first entry. With begin, x, begin, y, end, z and the cursor on z, the walk back
                // passes over the inner section and stops with start at 1, which is x.
                start = at;
                break;
            }
            --nesting;
        }
    }
    // Forward to its end, over whole nested sections.
    nesting = 0;
    for (size_t at = start; at < entries.size(); ++at) {
        const Entry& entry = *entries[at];
        if (IsSectionBegin(entry)) {
            ++nesting;
        } else if (IsSectionEnd(entry)) {
            if (nesting == 0) {
                break;
            }
            --nesting;
        } else if (nesting == 0 && entry.key == key) {
            cursor = at;
            return true;
        }
    }
    DebugTrace("InputDialogSerializer: FindEntry <%s> not found\n", key.c_str());
    return false;
}

// Entries are allocated one by one, so the pointers handed to the dialog stay good while the
// vector of entries grows.
Entry& InputDialogSerializer::Record(const std::string& key, Kind kind) {
    entries.push_back(std::make_unique<Entry>());
    Entry& entry = *entries.back();
    entry.key = key;
    entry.kind = kind;
    return entry;
}

Entry* InputDialogSerializer::Take(const std::string& key, Kind kind) {
    const size_t before = cursor;
    if (!FindEntry(key)) {
        return nullptr;
    }
    if (entries[cursor]->kind != kind) {
        cursor = before; // a value of another kind under that key
        return nullptr;
    }
    // Steps past the entry, so that the next value in recorded order is found without a search.
    return entries[cursor++].get();
}

// Sets the pattern of the value methods: the entry is recorded even when it is hidden or there is
// no dialog, so the reading pass still finds it. The dialog edits the entry's copy, and the object
// changes only on reading. If the entry is missing or of another kind, the value is left alone and
// the result is false.
bool InputDialogSerializer::SerializeQuaternion(const char* key, Quaternion& value) {
    bool done = true;
    if (writing) {
        Entry& entry = Record(key, Kind::Quaternion);
        entry.quaternion = value;
        if (dialog && !Hidden()) {
            dialog->AddQuaternion(key, &entry.quaternion);
        }
    } else if (Entry* entry = Take(key, Kind::Quaternion)) {
        value = entry->quaternion;
    } else {
        done = false;
    }
    Prune();
    return done;
}

bool InputDialogSerializer::SerializeColor(const char* key, Color& value) {
    bool done = true;
    if (writing) {
        Entry& entry = Record(key, Kind::Colour);
        entry.colour = value;
        if (dialog && !Hidden()) {
            dialog->AddColor(key, &entry.colour);
        }
    } else if (Entry* entry = Take(key, Kind::Colour)) {
        const Color& read = entry->colour;
        // A colour that is already set takes all four components; for one that is not, only red,
        // green and blue are handed over.
        if (value.IsSet()) {
            value.Set(read.r, read.g, read.b, read.a);
        } else {
            value.SetRGB(read.r, read.g, read.b);
        }
    } else {
        done = false;
    }
    Prune();
    return done;
}

bool InputDialogSerializer::SerializeVector3(const char* key, Vector3& value) {
    bool done = true;
    if (writing) {
        Entry& entry = Record(key, Kind::Vector);
        entry.vector = value;
        if (dialog && !Hidden()) {
            dialog->AddVector(key, &entry.vector);
        }
    } else if (Entry* entry = Take(key, Kind::Vector)) {
        value.x = entry->vector.x;
        value.y = entry->vector.y;
        value.z = entry->vector.z;
    } else {
        done = false;
    }
    Prune();
    return done;
}

bool InputDialogSerializer::SerializeString(const char* key, std::string& value) {
    bool done = true;
    // Looked up in both passes, since the path is made relative on the way into the entry and
    // again on the way back, after the user may have changed it. The pointer is good until Prune.
    const std::string* filename = FindAttribute(kFilename);
    if (writing) {
        Entry& entry = Record(key, Kind::Text);
        entry.text = filename ? FileSystem::Instance()->MakeRelativePath(value) : value;
        if (dialog && !Hidden()) {
            if (filename) {
                dialog->AddFilename(key, &entry.text, FilterOf(*filename));
            } else {
                dialog->AddString(key, &entry.text);
            }
        }
    } else if (Entry* entry = Take(key, Kind::Text)) {
        value = filename ? FileSystem::Instance()->MakeRelativePath(entry->text) : entry->text;
    } else {
        done = false;
    }
    Prune();
    return done;
}

bool InputDialogSerializer::SerializeBool(const char* key, bool& value) {
    bool done = true;
    if (writing) {
        Entry& entry = Record(key, Kind::Bool);
        entry.flag = value;
        if (dialog && !Hidden()) {
            dialog->AddBool(key, &entry.flag);
        }
    } else if (Entry* entry = Take(key, Kind::Bool)) {
        value = entry->flag;
    } else {
        done = false;
    }
    Prune();
    return done;
}

bool InputDialogSerializer::SerializeFloat(const char* key, float& value) {
    bool done = true;
    const bool angle = FindAttribute(kAngle) != nullptr;
    if (writing) {
        Entry& entry = Record(key, Kind::Float);
        // Three numbers are kept: the object's own, the one the dialog edits and a copy of what
        // was first shown. Comparing the last two on reading tells whether the user changed the
        // field.
        entry.objectNumber = value;
        entry.number = angle ? static_cast<float>(value * kDegreesPerRadian) : value;
        entry.shownNumber = entry.number;
        if (dialog && !Hidden()) {
            dialog->AddFloat(key, &entry.number, kFloatFormat);
        }
    } else if (Entry* entry = Take(key, Kind::Float)) {
        // Compares bits, not values: an untouched NaN would differ from itself under ==. Taking
        // the object's own number spares an angle the rounding of two conversions.
        if (SameBits(entry->number, entry->shownNumber)) {
            value = entry->objectNumber; // untouched: as it was, no round trip
        } else {
            // The product is worked out in double and rounded to float once.
            value = angle ? static_cast<float>(entry->number * static_cast<double>(kPi) * kPerHalfTurn)
                          : entry->number;
        }
    } else {
        done = false;
    }
    Prune();
    return done;
}

bool InputDialogSerializer::SerializeInt(const char* key, int& value) {
    bool done = true;
    if (writing) {
        Entry& entry = Record(key, Kind::Int);
        entry.integer = value;
        // Needed only for writing: the hint decides which field the dialog shows, while the entry
        // holds a plain integer either way.
        const std::string* combo = FindAttribute(kComboBox);
        if (dialog && !Hidden()) {
            if (combo) {
                dialog->AddComboBox(key, &entry.integer, ComboItemsOf(*combo));
            } else {
                dialog->AddInt(key, &entry.integer, kIntFormat);
            }
        }
    } else if (Entry* entry = Take(key, Kind::Int)) {
        value = entry->integer;
    } else {
        done = false;
    }
    Prune();
    return done;
}

// A popup object gets a button and its values are not gone through here; any other object is
// serialized in place, between the entries around it. A null object still gets its entry, so the
// order of entries stays the same.
bool InputDialogSerializer::SerializeObject(const char* name, Object* object) {
    // Read before the object runs, because its own values prune the queue and could drop the hint.
    const bool popup = FindAttribute(kPopup) != nullptr;
    const bool hidden = Hidden();
    if (writing) {
        Record(name, Kind::Object);
        if (popup && !hidden && dialog && object) {
            dialog->AddButton(name, kSettingsCaption, object, name);
        }
    } else if (cursor < entries.size() && entries[cursor]->kind == Kind::Object) {
        // An object entry at the cursor is accepted whatever its name; the search by name is only
        // for when something else stands there.
        ++cursor;
    } else if (Take(name, Kind::Object) == nullptr) {
        // Only logged: an inline object is still read, and its values look for their entries
        // themselves.
        DebugTrace("InputDialogSerializer: no entry for the object <%s>\n", name);
    }
    // Inline, the hints still queued reach the object's own title and first value.
    if (!popup && object) {
        object->Serialize(*this, name);
    }
    Prune();
    return true;
}

bool InputDialogSerializer::BeginSection(const char* title, const char* name) {
    const std::string sectionName = name ? name : "";
    if (writing) {
        // The marker is recorded even when no title is shown, since the reading pass counts
        // nesting by it.
        Record(kSectionMarker + sectionName, Kind::Int);
        if (dialog && !Hidden() && !FindAttribute(kNoTitle)) {
            dialog->AddSpacer(SectionTitle(title, name));
        }
    } else {
        // Among the sections that follow in the cursor's section: the one of that name,
        // else the first (the object's own section is read back under another name).
        const std::string marker = kSectionMarker + sectionName;
        size_t first = entries.size(), named = entries.size();
        int nesting = 0;
        // The scan ends at the first section of the right name; first keeps the earliest of any
        // name as the fallback.
        for (size_t at = cursor; at < entries.size() && named == entries.size(); ++at) {
            const Entry& entry = *entries[at];
            if (IsSectionBegin(entry)) {
                // Only sections directly inside the current one are candidates; one nested deeper
                // could belong to another object.
                if (nesting == 0) {
                    first = std::min(first, at);
                    named = entry.key == marker ? at : named;
                }
                ++nesting;
            } else if (IsSectionEnd(entry) && nesting-- == 0) {
                break;
            }
        }
        const size_t chosen = named < entries.size() ? named : first;
        // Without any section to enter, the cursor stays put, but the depth below still rises so
        // that EndSection balances it.
        if (chosen < entries.size()) {
            cursor = chosen + 1;
        }
    }
    // Raised only after the title is dealt with, so the title's hints are judged at the outer
    // depth and the section's values at the inner one. It happens in both passes, which keeps the
    // depths of hints alike.
    ++depth;
    return true;
}

bool InputDialogSerializer::EndSection() {
    if (writing) {
        Record(kSectionEndMarker, Kind::Int);
    } else {
        // Looks for the end marker that belongs to this section, stepping over nested pairs, and
        // goes on behind it. Entries that the object did not read back are skipped that way and
        // cannot be mistaken for those that follow.
        int nesting = 0;
        for (size_t at = cursor; at < entries.size(); ++at) {
            const Entry& entry = *entries[at];
            if (IsSectionBegin(entry)) {
                ++nesting;
            } else if (IsSectionEnd(entry) && nesting-- == 0) {
                cursor = at + 1;
                break;
            }
        }
    }
    --depth;
    return true;
}

// Stores the current depth with the text, since the scope is judged against it later. A null
// descriptor counts as an empty hint. "changed" as the first word sets the flag and is queued like
// the others.
void InputDialogSerializer::Hint(const char* descriptor, const char* /*extra*/) {
    const std::string text = descriptor ? descriptor : "";
    const std::vector<std::string> tokens = Tokens(text);
    if (!tokens.empty() && tokens[0] == kChanged) {
        changed = true;
    }
    hints.push_back({text, depth});
}

// "filename [Models|*.dff]" gives "Models|*.dff||". Without an opening bracket the default filter
// is used, and without a closing one the text runs to the end of the hint.
std::string InputDialogSerializer::FilterOf(const std::string& hint) {
    const size_t open = hint.find('[');
    if (open == std::string::npos) {
        return kDefaultFilter;
    }
    // Takes the last closing bracket, so one inside a pattern stays part of it.
    const size_t close = hint.rfind(']');
    const size_t end = close == std::string::npos || close < open ? hint.size() : close;
    return hint.substr(open + 1, end - open - 1) + "||";
}

// "combobox [Off] [Very slow]" gives "Off" and "Very slow": blanks inside an item are kept and
// those around it cut. An empty pair of brackets gives no item, so the later ones move up a place.
std::vector<std::string> InputDialogSerializer::ComboItemsOf(const std::string& hint) {
    std::vector<std::string> items;
    const size_t open = hint.find('[');
    if (open == std::string::npos) {
        return items;
    }
    std::string piece;
    // Runs one step past the last character, so that an item without its closing bracket is still
    // taken.
    for (size_t at = open + 1; at <= hint.size(); ++at) {
        const bool split = at == hint.size() || hint[at] == '[' || hint[at] == ']';
        if (!split) {
            piece += hint[at];
            continue;
        }
        // The blanks between "] [" are no item.
        std::string item = Trimmed(piece);
        if (!item.empty()) {
            items.push_back(std::move(item));
        }
        piece.clear();
    }
    return items;
}

// "Light" and "lamp" give "Light - lamp". Without a type the name stands alone; a null name counts
// as empty, which leaves "Light - ".
std::string InputDialogSerializer::SectionTitle(const char* type, const char* name) {
    const std::string sectionName = name ? name : "";
    if (!type || !*type) {
        return sectionName;
    }
    return std::string(type) + " - " + sectionName;
}
