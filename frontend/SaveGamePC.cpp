/*
 * Moves the save record between memory and the scrambled files on disk, and accepts a file only
 * when its structure and checksum hold. RecordKeys walks the fields in one order for both
 * directions, and FormatRecord and ParseRecord wrap it in a temporary cast so that the settings
 * code handles the text. Read loads into local records, chooses between the current file, the
 * previous copy and a fresh record, and only then changes the live one. Write proves its text in
 * memory, keeps the old file as the previous copy, then writes and reads back. SetMenu and Update
 * share the prompt's state and its delay.
 */
#include "frontend/SaveGamePC.h"

#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/CryptedStdFile.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/InputParameters.h"
#include "core/Serializer.h"
#include "core/StringUtil.h"
#include "frontend/SaveGameMenu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "game/SettingsFiles.h"
#include "kit/os/disk.h"

#include <cmath>
#include <cstring>
#include <vector>

// [SECTION] Index
//   Keys          the record's fields in the file's order, both ways
//   Range checks  what a read record may hold
//   Files         reading, writing, copying and setting aside the save's files
//   Read, Write   the two operations
//   Prompts       SetMenu and Update

namespace {

constexpr const char* kSectionType = "Unknown";
// These counts decide which keys exist and how far the record's arrays are indexed, so they must
// agree with the array sizes in SaveData. kTracks is also the highest track number, not just a
// count: trackPlayed is indexed up to 24 and so needs 25 elements.
constexpr int kTracks = 24;
constexpr int kBikes = 18;
constexpr int kWeapons = 20;
constexpr int kPopupCounters = 64;
constexpr int kVibrations = 4;
constexpr int kPlayers = 2;

// [SECTION] Keys

// What reading found besides the values.
struct ReadFindings {
    bool block = false;          // the "Save Data" section was there
    bool sectionMissing = false; // a section inside it was not
    bool checksum = false;       // "CrcCheck" was there
    bool truncated = false;      // the text ended inside the block
};

// One walk serves reading and writing, so the two cannot drift apart in key names or order. A
// field added to SaveData needs a key here: ParseRecord starts from a reset record, so a field
// without one comes back at its reset value, and Write refuses to save once the live value
// differs.
class RecordKeys {
public:
    RecordKeys(Serializer& s, SaveData& record, ReadFindings& found) : s(s), record(record), found(found) {}

    // Only the section's type comes from the caller; its name is fixed. Without the outer section
    // nothing else is visited and `block` stays false, which ParseRecord tests first.
    void All(const char* type) {
        if (!Begin(type, SaveGamePC::kObjectName)) {
            return;
        }
        found.block = true;
        found.checksum = Int("CrcCheck", record.checksum);
        Int("CurrentProfile", record.currentProfile);
        if (Begin(kSectionType, "Highscore Data")) {
            for (int track = 0; track < SaveData::kHighscoreTracks; ++track) {
                Highscores(track, record.highscores[track]);
            }
            s.EndSection();
        }
        if (Begin(kSectionType, "Profile Data")) {
            for (int profile = 0; profile < SaveData::kProfiles; ++profile) {
                Profile(profile, record.profiles[profile]);
            }
            s.EndSection();
        }
        s.EndSection();
        // Only the text serializer can tell that its input ended early; with another kind
        // `truncated` stays false. It is asked last, after the whole walk has had its chance to
        // run into the end.
        if (auto* ascii = dynamic_cast<AsciiSerializer*>(&s)) {
            found.truncated = ascii->IsTruncated();
        }
    }

private:
    // A missing section is noted here and not treated as fatal, so the walk goes on and
    // ParseRecord refuses the record afterwards. EndSection may follow only when this gave true,
    // which is why callers return or continue on false.
    bool Begin(const char* type, const std::string& name) {
        if (s.BeginSection(type, name.c_str())) {
            return true;
        }
        found.sectionMissing = true;
        return false;
    }
    // The current value goes in as the starting value, so a read that leaves `number` alone also
    // leaves the field alone. The result matters only for "CrcCheck", whose absence must be told
    // apart from a wrong value.
    bool Int(const std::string& key, int32_t& value) {
        int number = value;
        const bool there = s.SerializeInt(key.c_str(), number);
        value = number;
        return there;
    }
    // The serializer takes signed ints, so a mask with its top bit set is written as a negative
    // number: 0xFFFFFFFF becomes -1 and turns back into 0xFFFFFFFF on reading.
    void Bits(const char* key, uint32_t& value) {
        int32_t number = static_cast<int32_t>(value);
        Int(key, number);
        value = static_cast<uint32_t>(number);
    }
    // Any nonzero byte collapses to 1, when writing too. A live flag of 2 would therefore read
    // back as 1 and fail the byte comparison in Write, so flags in the record must be 0 or 1.
    void Bool(const char* key, uint8_t& value) {
        bool flag = value != 0;
        s.SerializeBool(key, flag);
        value = flag ? 1 : 0;
    }
    // For fields narrower than an int. The caller passes the largest value of Small as `high`
    // (65535 for 16 bits, 255 for 8), so a number within the range survives the narrowing cast.
    template <typename Small> void Ranged(const std::string& key, Small& value, int high) {
        int number = value;
        s.SerializeIntInRange(key.c_str(), number, 0, high);
        value = static_cast<Small>(number);
    }
    // A float stored as the signed int of its bit pattern.
    void FloatBits(const char* key, float& value) {
        // Copying the bits keeps the value exact, with no rounding through decimal text: 1.0f is
        // 0x3F800000 and is stored as 1065353216. memcpy is the well-defined way to do this; a
        // pointer cast would break the aliasing rules.
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Int(key, bits);
        std::memcpy(&value, &bits, sizeof value);
    }
    void Float(const char* key, float& value) { s.SerializeFloat(key, value); }
    void Name(const char* key, char (&name)[SaveProfile::kNameSize]) {
        // strnlen stops at the array's end, so a name that fills it without a terminator is still
        // read within bounds.
        std::string text(name, strnlen(name, sizeof name));
        s.SerializeString(key, text);
        if (s.IsReading()) {
            // std::string::copy adds no terminator, so the cleared array supplies it, and at most
            // size - 1 characters are copied to keep the last byte zero. Clearing the tail also
            // matters to SameBytes: a live name with leftover bytes behind its terminator would
            // not match its own text.
            std::memset(name, 0, sizeof name);
            text.copy(name, sizeof name - 1);
        }
    }

    void Highscores(int track, HighscoreTrack& table) {
        if (!Begin(kSectionType, StringUtil::Format("Highscore Track %d", track))) {
            return;
        }
        Int("CountPlayed", table.countPlayed);
        for (int entry = 0; entry < HighscoreTrack::kEntries; ++entry) {
            if (!Begin(kSectionType, StringUtil::Format("Time %d", entry))) {
                // Skipping one entry does not let a partial table through: Begin has already set
                // `sectionMissing`, so the whole record is refused later.
                continue;
            }
            Float("Time", table.time[entry]);
            Name("Name", table.name[entry]);
            Int("BikeId", table.bikeId[entry]);
            Int("CharacterId", table.characterId[entry]);
            Int("Date Day", table.date[entry].day);
            Int("Date Month", table.date[entry].month);
            Int("Date Year", table.date[entry].year);
            s.EndSection();
        }
        s.EndSection();
    }

    void Profile(int index, SaveProfile& p) {
        // Profiles are numbered from 1 in the file but from 0 in the record, so "Profile 1" is
        // profiles[0]. Tracks in the high-score section keep their index unchanged.
        if (!Begin(kSectionType, StringUtil::Format("Profile %d", index + 1))) {
            return;
        }
        Bool("Empty", p.empty);
        Name("Name", p.name);
        Int("Character", p.character);
        Int("Points", p.points);
        Bits("Unlocked Tracks", p.unlockedTracks);
        Bits("Completed Tracks", p.completedTracks);
        Bits("Tried Tracks", p.triedTracks);
        Bits("Gold Tracks", p.goldTracks);
        Bits("Unlocked Bikes", p.unlockedBikes);
        Ranged("Unlocked Extras", p.unlockedExtras, UINT16_MAX);
        Bool("FTA Silver", p.ftaSilver);
        Bool("FTA Gold", p.ftaGold);
        Int("Best Unlocked Track", p.bestUnlockedTrack);
        Int("Last Started Menu Track", p.lastStartedMenuTrack);
        Int("AudioOut", p.audioOut);
        Int("MusicVol", p.musicVol);
        Int("SfxVol", p.sfxVol);
        Int("BikesVol", p.bikesVol);
        Int("Units", p.units);
        Int("Resolution", p.resolution);
        Int("Quality", p.quality);
        for (int c = 0; c < kVibrations; ++c) {
            Int(StringUtil::Format("Vibration C%d", c + 1), p.vibration[c]);
        }
        for (int player = 0; player < kPlayers; ++player) {
            Int(StringUtil::Format("Layout P%d", player + 1), p.layout[player]);
            Int(StringUtil::Format("JoypadMode P%d", player + 1), p.joypadMode[player]);
        }
        Bool("Autosave", p.autosave);
        Float("PlayTime", p.playTime);
        // Tracks count from 1 here, so trackPlayed[0] has no key and reads back with its reset
        // value. It must hold that value in the live record as well, or Write finds a difference.
        for (int track = 1; track <= kTracks; ++track) {
            Int(StringUtil::Format("Track %d Played", track), p.trackPlayed[track]);
        }
        FloatBits("HighestJump", p.highestJump);
        Int("HighestJumpTrack", p.highestJumpTrack);
        FloatBits("LongestJump", p.longestJump);
        Int("LongestJumpTrack", p.longestJumpTrack);
        FloatBits("HighestSpeed", p.highestSpeed);
        Int("HighestSpeedTrack", p.highestSpeedTrack);
        FloatBits("HighestBoostSpeed", p.highestBoostSpeed);
        Int("HighestBoostSpeedTrack", p.highestBoostSpeedTrack);
        FloatBits("LongestBoost", p.longestBoost);
        Int("LongestBoostTrack", p.longestBoostTrack);
        for (int bike = 0; bike < kBikes; ++bike) {
            Int(StringUtil::Format("Bike %d Used", bike), p.bikeUsed[bike]);
        }
        Int("Jacks Succeded", p.jacksSucceeded);
        Int("Jacks Cancelled", p.jacksCancelled);
        Int("Jacks Crashed", p.jacksCrashed);
        Int("Finish Success", p.finishSuccess);
        Int("Woozy Count", p.woozyCount);
        Int("KO Count", p.koCount);
        for (int weapon = 0; weapon < kWeapons; ++weapon) {
            Int(StringUtil::Format("Weapon %d Used", weapon), p.weaponUsed[weapon]);
        }
        Bool("OutroPlayed", p.outroPlayed);
        for (int counter = 0; counter < kPopupCounters; ++counter) {
            Ranged(StringUtil::Format("PopupCounter %d", counter), p.popupCounter[counter], UINT8_MAX);
        }
        for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
            for (int action = 0; action < InputParameters::kKeyActions; ++action) {
                Int(StringUtil::Format("KeyMap_%d_%d", layout, action), p.keyMap[layout][action]);
            }
        }
        for (int pad = 0; pad < InputParameters::kPads; ++pad) {
            for (int slot = 0; slot < InputParameters::kPadSlots; ++slot) {
                Int(StringUtil::Format("ButtonMap_%d_%d", pad, slot), p.buttonMap[pad][slot]);
            }
        }
        s.EndSection();
    }

    // References only: the serializer, record and findings belong to the caller and must outlive
    // the walk.
    Serializer& s;
    SaveData& record;
    ReadFindings& found;
};

// A record as a cast member: what the settings files write and read.
class RecordObject : public Object {
public:
    explicit RecordObject(SaveData& record) : record(record) {}
    void Serialize(Serializer& serializer, const char* name) override {
        // `found` stays in the object after the settings code has finished, which is how
        // ParseRecord learns what the walk met.
        RecordKeys(serializer, record, found).All(name);
    }
    const char* GetClassName() const override { return SaveGamePC::kClassName; }

    SaveData& record;
    ReadFindings found;
};

// [SECTION] Range checks

struct Checker {
    // Borrowed, not copied: CheckRanges keeps the string it points into alive for as long as the
    // checker is used.
    const char* where; // "profile 2", "high-score track 7"
    int reset = 0;

    // Both ends are allowed values. The fallback is taken as given and not checked itself, so it
    // must lie in the range. `reset` counts the replacements, and CheckRanges uses the sum to
    // decide whether the checksum needs renewing.
    void Int(const std::string& key, int32_t& value, int low, int high, int32_t fallback) {
        if (value >= low && value <= high) {
            return;
        }
        DebugWarning("SaveGamePC: \"%s\" of %s is %d, not %d to %d; %d is used\n", key.c_str(), where, value,
                     low, high, fallback);
        value = fallback;
        ++reset;
    }
    void Time(const std::string& key, float& value, float fallback) {
        // isfinite is needed besides the comparison because positive infinity passes ">= 0".
        // Values restored from a bit pattern can be infinity or NaN, since any int is accepted
        // there.
        if (std::isfinite(value) && value >= 0.0f) {
            return;
        }
        DebugWarning("SaveGamePC: \"%s\" of %s is %g, not a time of 0 or more; %g is used\n", key.c_str(),
                     where, double(value), double(fallback));
        value = fallback;
        ++reset;
    }
};

constexpr int kLastCharacter = 5;
constexpr int kLastResolution = 2;
constexpr int kMaxVolume = 100;
constexpr int kLastLayout = 1;
constexpr int kLastKey = 255;
constexpr int kNoKey = -1;
constexpr int kLastButton = 31;
constexpr int kLastBike = kBikes - 1;
constexpr int kNoEntry = -1; // a high-score entry's bike or rider: none

// Only fields listed here are judged; the others pass as read. Keys are spelled as in RecordKeys
// so that a warning can be matched to the file's text.
void CheckProfile(SaveProfile& p, const SaveProfile& defaults, Checker& check) {
    check.Int("Character", p.character, 0, kLastCharacter, defaults.character);
    check.Int("Resolution", p.resolution, 0, kLastResolution, defaults.resolution);
    struct TrackField {
        const char* key;
        int32_t SaveProfile::*field;
    };
    // Pointers to members let one loop read the same field from both the profile and the defaults.
    // Tracks run from 1 to 24, so 0 and 25 are both replaced.
    static const TrackField kTrackFields[] = {
        {"Best Unlocked Track", &SaveProfile::bestUnlockedTrack},
        {"Last Started Menu Track", &SaveProfile::lastStartedMenuTrack},
        {"HighestJumpTrack", &SaveProfile::highestJumpTrack},
        {"LongestJumpTrack", &SaveProfile::longestJumpTrack},
        {"HighestSpeedTrack", &SaveProfile::highestSpeedTrack},
        {"HighestBoostSpeedTrack", &SaveProfile::highestBoostSpeedTrack},
        {"LongestBoostTrack", &SaveProfile::longestBoostTrack},
    };
    for (const TrackField& row : kTrackFields) {
        check.Int(row.key, p.*row.field, 1, kTracks, defaults.*row.field);
    }
    check.Int("MusicVol", p.musicVol, 0, kMaxVolume, defaults.musicVol);
    check.Int("SfxVol", p.sfxVol, 0, kMaxVolume, defaults.sfxVol);
    check.Int("BikesVol", p.bikesVol, 0, kMaxVolume, defaults.bikesVol);
    for (int player = 0; player < kPlayers; ++player) {
        check.Int(StringUtil::Format("Layout P%d", player + 1), p.layout[player], 0, kLastLayout,
                  defaults.layout[player]);
        check.Int(StringUtil::Format("JoypadMode P%d", player + 1), p.joypadMode[player], 0, kLastLayout,
                  defaults.joypadMode[player]);
    }
    for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
        for (int action = 0; action < InputParameters::kKeyActions; ++action) {
            check.Int(StringUtil::Format("KeyMap_%d_%d", layout, action), p.keyMap[layout][action], kNoKey,
                      kLastKey, defaults.keyMap[layout][action]);
        }
    }
    for (int pad = 0; pad < InputParameters::kPads; ++pad) {
        for (int slot = 0; slot < InputParameters::kPadSlots; ++slot) {
            check.Int(StringUtil::Format("ButtonMap_%d_%d", pad, slot), p.buttonMap[pad][slot], 0,
                      kLastButton, defaults.buttonMap[pad][slot]);
        }
    }
    check.Time("PlayTime", p.playTime, defaults.playTime);
    check.Time("HighestJump", p.highestJump, defaults.highestJump);
    check.Time("LongestJump", p.longestJump, defaults.longestJump);
    check.Time("HighestSpeed", p.highestSpeed, defaults.highestSpeed);
    check.Time("HighestBoostSpeed", p.highestBoostSpeed, defaults.highestBoostSpeed);
    check.Time("LongestBoost", p.longestBoost, defaults.longestBoost);
}

void CheckHighscores(HighscoreTrack& table, const HighscoreTrack& defaults, Checker& check) {
    // An unused entry is legal: -1 passes for bike and rider. Bikes therefore run from -1 to 17
    // and riders from -1 to 5.
    for (int entry = 0; entry < HighscoreTrack::kEntries; ++entry) {
        check.Int("BikeId", table.bikeId[entry], kNoEntry, kLastBike, defaults.bikeId[entry]);
        check.Int("CharacterId", table.characterId[entry], kNoEntry, kLastCharacter,
                  defaults.characterId[entry]);
        check.Time("Time", table.time[entry], defaults.time[entry]);
    }
}

// [SECTION] Files

enum class FileState { kMissing, kValid, kDamaged };

std::string Resolved(const char* name) { return FileSystem::Instance()->ResolvePath(name); }

// The file's record: missing, valid, or damaged with the reason.
FileState ReadSaveFile(const char* name, SaveData& record, std::string& reason) {
    // `record` may be used only when the result is kValid: the early returns leave it untouched,
    // while a failed parse leaves it reset and partly filled.
    FileSystem* files = FileSystem::Instance();
    const std::string path = Resolved(name);
    if (!kit::os::FileExistsOnDisk(path)) {
        // A file that is there but cannot be read must not count as missing, because Read starts a
        // new player when both files are missing.
        if (kit::os::ExistsButUnreadable(path, reason)) {
            return FileState::kDamaged;
        }
        return FileState::kMissing;
    }
    // The length is taken from the raw file first, so an oversized one is refused before any line
    // of it is decoded and gathered in memory. If this open fails, the length counts as 0 and the
    // open below decides.
    File* plain = files->OpenReadBinary(name, false);
    const int length = plain ? plain->Length() : 0;
    files->Close(plain);
    if (length > SaveGamePC::kMaxFileBytes) {
        reason = StringUtil::Format("it is %d bytes long, more than a save holds", length);
        return FileState::kDamaged;
    }
    File* file = files->OpenCryptedRead(name);
    if (!file) {
        reason = "it cannot be opened";
        return FileState::kDamaged;
    }
    const auto* stored = static_cast<CryptedStdFile*>(file);
    std::string text, line;
    // The bad-line test stands before ReadLine, so reading stops right after the first bad line; 0
    // means none so far. ReadLine's result is joined with '\n' again to rebuild the text that
    // ParseRecord expects.
    while (stored->GetFirstBadLine() == 0 && file->ReadLine(line)) {
        text += line;
        text += '\n';
    }
    const int badLine = stored->GetFirstBadLine(); // the rest is not read: one line says enough
    files->Close(file);
    if (badLine != 0) {
        reason = StringUtil::Format("line %d is not a stored line", badLine);
        return FileState::kDamaged;
    }
    return SaveGamePC::ParseRecord(text, record, reason) ? FileState::kValid : FileState::kDamaged;
}

bool WriteScrambled(const char* name, const std::string& text) {
    File* file = FileSystem::Instance()->OpenCryptedWrite(name);
    if (!file) {
        return false;
    }
    size_t start = 0;
    // Each Printf gets one line with its newline, matching the line-by-line scrambling: "a\nb"
    // goes out as "a\n" and then "b". The text is passed through "%s" because a player's name may
    // contain a percent sign.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        file->Printf("%s", text.substr(start, end - start).c_str());
        start = end;
    }
    // Success is Close's verdict, as the file replaces the old one only at the end of the safe
    // save.
    return FileSystem::Instance()->Close(file);
}

// A byte-for-byte copy through the safe save.
bool CopySaveFile(const char* from, const char* to) {
    FileSystem* files = FileSystem::Instance();
    File* source = files->OpenReadBinary(from, false);
    if (!source) {
        return false;
    }
    // A negative length would turn into a huge size_t, hence the floor of 0. An empty file skips
    // Read and Write, and its copy is empty too.
    std::vector<char> bytes(static_cast<size_t>(std::max(source->Length(), 0)));
    const int read = bytes.empty() ? 0 : source->Read(bytes.data(), static_cast<int>(bytes.size()));
    files->Close(source);
    if (read != static_cast<int>(bytes.size())) {
        return false;
    }
    File* target = files->OpenWriteBinary(to, false);
    if (!target) {
        return false;
    }
    const int written = read > 0 ? target->Write(bytes.data(), read) : 0;
    // Close stands first so that the target is closed even when the write fell short; the other
    // order would skip it.
    return files->Close(target) && written == read;
}

// The damaged file out of the way, kept for a look; an older damaged file goes.
void SetAside(const char* name) {
    // Recover also comes here when the save is simply lost, and then there is nothing to rename.
    if (!kit::os::FileExistsOnDisk(Resolved(name))) {
        return;
    }
    if (FileSystem::Instance()->RenameFile(name, SaveGamePC::kDamagedFileName)) {
        DebugWarning("SaveGamePC: %s is kept as %s\n", Resolved(name).c_str(),
                     Resolved(SaveGamePC::kDamagedFileName).c_str());
    } else {
        DebugError("SaveGamePC: could not set %s aside as %s\n", Resolved(name).c_str(),
                   Resolved(SaveGamePC::kDamagedFileName).c_str());
    }
}

bool MakeSaveFolder() {
    std::string folder = kit::os::DiskPath(Resolved(SaveGamePC::kFileName));
    // "a/b/savegame.txt" gives "a/b/". Without a slash rfind gives npos, adding 1 wraps to 0, and
    // the empty folder counts as done because there is nothing to make.
    folder = folder.substr(0, folder.rfind('/') + 1);
    return folder.empty() || kit::os::MakeFolders(folder, SaveGamePC::kFolderMode);
}

// Stricter than comparing values: padding, bytes behind a name's terminator and the sign of a zero
// all count. It also finds differences in fields that have no key.
bool SameBytes(const SaveData& a, const SaveData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The record read from a file into the live one, with its checks.
void TakeRecord(SaveData& live, const SaveData& read) {
    // Callers pass a record whose checksum has already been verified. The range checks come after
    // the copy because they may alter values, and CheckRanges then renews the checksum in the live
    // record.
    std::memcpy(static_cast<void*>(&live), &read, sizeof live);
    SaveGamePC::CheckRanges(live);
}

void FailWrite(const std::string& reason) {
    DebugError("SaveGamePC: could not save to %s: %s\n", Resolved(SaveGamePC::kFileName).c_str(),
               reason.c_str());
    // Shown for quiet saves as well, since Write calls this without looking at `quiet`.
    SaveGamePC::Instance()->SetMenu(SaveGamePC::kWriteFailedPrompt, 0, SaveGamePC::kPromptDelay);
}

} // namespace

void SaveGamePC::Serialize(Serializer& serializer, const char* name) {
    ReadFindings found;
    // Works straight on the live record, and the findings are dropped: no checksum or range check
    // happens on this path, unlike in Read.
    RecordKeys(serializer, *GameParameters::Instance()->GetSaveData(true), found).All(name);
}

std::string SaveGamePC::FormatRecord(const SaveData& record) {
    // Serializing needs a record it can change, and Bool writes its normalized flag back even when
    // saving, so the caller's const record is copied first.
    SaveData copy;
    std::memcpy(static_cast<void*>(&copy), &record, sizeof copy);
    RecordObject object(copy);
    Cast cast;
    cast.Add(&object, kObjectName);
    return SettingsText(&cast);
}

bool SaveGamePC::ParseRecord(const std::string& text, SaveData& record, std::string& reason) {
    // Starting from a reset record keeps old contents of `record` from filling in for keys the
    // text lacks.
    record.Reset();
    RecordObject object(record);
    Cast cast;
    cast.Add(&object, kObjectName);
    const bool anyBlock = LoadSettingsText(&cast, text, kFileName);
    const ReadFindings& found = object.found;
    // The order picks the most telling reason. A text that was cut short usually lacks sections
    // too, so truncation is tested before `sectionMissing`, and the checksum is compared only once
    // it is known to have been read.
    if (!anyBlock || !found.block) {
        reason = anyBlock ? "it holds no \"Save Data\" section" : "it holds no settings block";
    } else if (found.truncated) {
        reason = "it is cut short";
    } else if (found.sectionMissing) {
        reason = "a section of it is missing";
    } else if (!found.checksum) {
        reason = "it has no \"CrcCheck\"";
    } else if (!record.IsChecksumValid()) {
        reason = StringUtil::Format("its \"CrcCheck\" %d is not its values' %d", record.checksum,
                                    record.ComputeChecksum());
    } else {
        return true;
    }
    return false;
}

int SaveGamePC::CheckRanges(SaveData& record) {
    SaveProfile profileDefaults;
    // Reset alone is not relied on for the controls: the key and pad maps are filled too, because
    // CheckProfile takes its fallbacks for "KeyMap" and "ButtonMap" from them.
    profileDefaults.Reset(GameParameters::Instance()->language);
    profileDefaults.SetDefaultKeyMap();
    profileDefaults.SetDefaultPadMap();
    HighscoreTrack tableDefaults;
    tableDefaults.Reset();
    Checker whole{"the record"};
    whole.Int("CurrentProfile", record.currentProfile, 0, SaveData::kProfiles - 1, 0);
    int reset = whole.reset;
    for (int i = 0; i < SaveData::kProfiles; ++i) {
        const std::string where = StringUtil::Format("profile %d", i + 1);
        Checker check{where.c_str()};
        CheckProfile(record.profiles[i], profileDefaults, check);
        reset += check.reset;
    }
    for (int track = 0; track < SaveData::kHighscoreTracks; ++track) {
        const std::string where = StringUtil::Format("high-score track %d", track);
        Checker check{where.c_str()};
        CheckHighscores(record.highscores[track], tableDefaults, check);
        reset += check.reset;
    }
    // A replaced value no longer fits the checksum read from the file, so it is computed anew; an
    // unchanged record keeps the one it came with.
    if (reset > 0) {
        record.UpdateChecksum();
    }
    return reset;
}

// [SECTION] Read, Write

namespace {

// A new player: no save and no previous copy.
SaveGamePC::ReadOutcome StartFresh(SaveData& live) {
    DebugPrint("SaveGamePC: no %s, a new player\n", Resolved(SaveGamePC::kFileName).c_str());
    live.Reset();
    live.UpdateChecksum();
    return SaveGamePC::ReadOutcome::kFresh;
}

// The save is damaged or lost: it goes aside, the previous copy comes in (and is written
// back) or, without a good one, the record stays as it was.
SaveGamePC::ReadOutcome Recover(SaveData& live, const SaveData& previous, FileState kept,
                                const std::string& previousReason) {
    SaveGamePC* save = SaveGamePC::Instance();
    // This must come before the copy below, which would otherwise overwrite the damaged file and
    // leave nothing to look at.
    SetAside(SaveGamePC::kFileName);
    const std::string previousPath = Resolved(SaveGamePC::kPreviousFileName);
    if (kept != FileState::kValid) {
        // The string built in the argument lives until the call ends, so its c_str() stays usable
        // for the whole message.
        DebugError(
            "SaveGamePC: the previous copy %s %s; the profiles stay as they were\n", previousPath.c_str(),
            kept == FileState::kMissing ? "is missing" : ("is damaged too: " + previousReason).c_str());
        GameParameters::Instance()->RestoreSaveData();
        save->SetMenu(SaveGamePC::kReadFailedPrompt, 0, SaveGamePC::kPromptDelay);
        return SaveGamePC::ReadOutcome::kFailed;
    }
    TakeRecord(live, previous);
    // A failed copy does not change the outcome: the live record already holds the previous save,
    // and a later Write can create the file again.
    if (!CopySaveFile(SaveGamePC::kPreviousFileName, SaveGamePC::kFileName)) {
        DebugError("SaveGamePC: could not write the previous copy back to %s\n",
                   Resolved(SaveGamePC::kFileName).c_str());
    }
    DebugWarning("SaveGamePC: the previous copy %s is loaded\n", previousPath.c_str());
    save->SetMenu(SaveGamePC::kReadRestoredPrompt, 0, SaveGamePC::kPromptDelay);
    return SaveGamePC::ReadOutcome::kRestored;
}

} // namespace

SaveGamePC::ReadOutcome SaveGamePC::Read() {
    GameParameters* parameters = GameParameters::Instance();
    // Must come before anything changes the live record, because Recover goes back to this backup
    // when neither file is usable.
    parameters->BackupSaveData();
    SaveData& live = *parameters->GetSaveData(true);
    SaveData current, previous;
    std::string reason, previousReason;
    const FileState state = ReadSaveFile(kFileName, current, reason);
    ReadOutcome outcome = ReadOutcome::kLoaded;
    if (state == FileState::kValid) {
        TakeRecord(live, current);
        DebugPrint("SaveGamePC: read %s\n", Resolved(kFileName).c_str());
    } else {
        // The previous copy is read only when the current file is no good. Missing with missing
        // gives a new player, missing or damaged with a valid copy gives kRestored, and damaged
        // with missing gives kFailed.
        const FileState kept = ReadSaveFile(kPreviousFileName, previous, previousReason);
        if (state == FileState::kMissing && kept == FileState::kMissing) {
            outcome = StartFresh(live);
        } else {
            DebugError("SaveGamePC: %s %s\n", Resolved(kFileName).c_str(),
                       state == FileState::kMissing ? "is missing" : ("is damaged: " + reason).c_str());
            outcome = Recover(live, previous, kept, previousReason);
        }
    }
    // Applies to every outcome, kFailed included, and comes last because TakeRecord brings in the
    // profile number stored in the file.
    live.currentProfile = 0;
    return outcome;
}

bool SaveGamePC::Write(bool quiet) {
    SaveData* live = GameParameters::Instance()->GetSaveData(true);
    // ParseRecord compares the stored checksum with the values, so a stale one would make the
    // check below fail.
    live->UpdateChecksum();
    // 1. The text must give the record back before anything touches the disk.
    const std::string text = FormatRecord(*live);
    SaveData scratch;
    std::string reason;
    // The checksum shows that the text is consistent in itself; the byte comparison shows that it
    // is this record, catching fields that lose something on the way through text.
    if (!ParseRecord(text, scratch, reason) || !SameBytes(scratch, *live)) {
        FailWrite("the record does not read back from its own text" + (reason.empty() ? "" : ": " + reason));
        return false;
    }
    if (!MakeSaveFolder()) {
        FailWrite("the folder cannot be made");
        return false;
    }
    // 2. A good current file becomes the previous copy; a damaged one never does.
    if (ReadSaveFile(kFileName, scratch, reason) == FileState::kValid &&
        !CopySaveFile(kFileName, kPreviousFileName)) {
        FailWrite("the last save cannot be kept as " + Resolved(kPreviousFileName) +
                  " (the disk may be full)");
        return false;
    }
    // 3. The file itself, through the safe save.
    if (!WriteScrambled(kFileName, text)) {
        FailWrite("the file cannot be written (the old one is kept)");
        return false;
    }
    // 4. What is on disk must be the record.
    reason.clear();
    // The reason is cleared first because the check of the old file may have filled it, and that
    // text would end up in this message. A file that is valid but differs from the record fails
    // here with an empty reason.
    if (ReadSaveFile(kFileName, scratch, reason) != FileState::kValid || !SameBytes(scratch, *live)) {
        // If the old file was valid, the previous copy is the one made a moment ago, so the player
        // is back at the last save. Without a usable copy the unreadable file is moved away
        // instead.
        const bool restored = kit::os::FileExistsOnDisk(Resolved(kPreviousFileName)) &&
                              CopySaveFile(kPreviousFileName, kFileName);
        if (!restored) {
            SetAside(kFileName);
        }
        FailWrite("the written file does not read back" + (reason.empty() ? "" : ": " + reason) +
                  (restored ? "; the previous copy is put back" : ""));
        return false;
    }
    DebugPrint("SaveGamePC: saved to %s\n", Resolved(kFileName).c_str());
    if (!quiet) {
        SetMenu(kWriteOkPrompt, 0, kPromptDelay);
    }
    return true;
}

// [SECTION] Prompts

void SaveGamePC::SetMenu(const char* name, int state, float seconds) {
    // A null name is passed on as an empty one, since ShowMenu is given a string.
    SaveGameMenu::Instance()->ShowMenu(name ? name : "", false);
    promptState = state;
    delay = seconds;
    // Every prompt restarts the wait, so an answer arriving together with a new prompt does not
    // count for it.
    waiting = true;
}

void SaveGamePC::Update(float dt, int returnCode) {
    // Answers are ignored during the wait. With a delay of 0.5 and steps of 0.25, the second step
    // after the prompt is shown reaches 0, and the answer passed in that same call is already
    // used.
    if (waiting) {
        if (!SaveGameMenu::Instance()->IsShown()) {
            return; // the delay runs once the prompt is fully shown
        }
        delay -= dt;
        if (delay > 0.0f) {
            return;
        }
        waiting = false;
    }
    if (promptState == 0 && returnCode > 0) {
        // Closing goes through SetMenu as well, so IsWaiting is true again and the same positive
        // answer in the next frame does not act at once.
        SetMenu(SaveGameMenu::kCloseName, 0, kPromptDelay);
    }
}
