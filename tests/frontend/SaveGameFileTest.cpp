// The save game file: a record through its text and the disk byte for byte, damaged and
// cut files, failed writes, a save killed at every step, and where the file lives.
#include "core/CryptedStdFile.h"
#include "core/FileSystem.h"
#include "core/InputParameters.h"
#include "core/MainProgram.h"
#include "core/SettingsManager.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/SaveGamePC.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/os/disk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tests look at the disk here directly, while the game reaches the same folder through the
// "<SP>" path that SetUp sets.
constexpr const char* kSaveFolder = "save";
const std::string kCurrent = std::string(kSaveFolder) + "/savegame.txt";
const std::string kPrevious = std::string(kSaveFolder) + "/savegame.previous.txt";
const std::string kDamaged = std::string(kSaveFolder) + "/savegame.damaged.txt";

// Both are references into the one GameParameters, so a change through them is what the next Write
// or Read works with. True picks the live record, false the backup.
SaveData& Live() { return *GameParameters::Instance()->GetSaveData(true); }
SaveData& Backup() { return *GameParameters::Instance()->GetSaveData(false); }
// Comparing bytes covers each field without naming it, and padding too. Records are therefore
// copied with memcpy, because an assignment need not carry padding over.
bool Same(const SaveData& a, const SaveData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// The cast to void* marks the overwriting of the object's bytes as meant; GCC warns about a memcpy
// onto a class type that is not trivial.
void Copy(SaveData& to, const SaveData& from) { std::memcpy(static_cast<void*>(&to), &from, sizeof to); }

// A 15-character name with 8-bit letters and a quote, different per index.
std::string OddName(int index) {
    // Index 9 is the "M", so index 0 gives a name ending in "A\xFCller" and index 1 one in
    // "B\xFCller". The literal has 16 characters, and the cut to 15 drops the space at its end.
    std::string name = "\xC4\xE9 \"Dog\" M\xFCller ";
    name[9] = char('A' + index);
    return name.substr(0, 15);
}

// Every field away from its default, each within what a read accepts.
void FillOffDefaults(SaveData& record) {
    // currentProfile and the checksum are left to the caller, who has to call UpdateChecksum last,
    // as it sums up the values written here.
    for (int i = 0; i < SaveData::kProfiles; ++i) {
        SaveProfile& p = record.profiles[i];
        p.empty = 0;
        // string::copy writes no terminator. The zeros end the name and also clear what a longer
        // old name would leave behind it, which a byte compare would see.
        std::memset(p.name, 0, sizeof p.name);
        OddName(i).copy(p.name, 15);
        p.character = 5 - i;
        p.points = 123456 + i;
        p.unlockedTracks = 0xfffffffeu;
        // The top bit is set, so the value, 2147483649, does not fit a signed 32-bit number and
        // the text has to carry it as unsigned.
        p.completedTracks = 0x80000001u;
        p.triedTracks = 0x12345678u;
        p.goldTracks = 0x00ff00ffu;
        p.unlockedBikes = 0x3ffffu;
        p.unlockedExtras = 65535;
        p.ftaSilver = p.ftaGold = 1;
        p.bestUnlockedTrack = 24;
        p.lastStartedMenuTrack = 17;
        p.audioOut = 1;
        p.musicVol = 37;
        p.sfxVol = 0;
        p.bikesVol = 99;
        // Turns 0 into 1 and 1 into 0, so the value differs from the default whichever of the two
        // that is.
        p.units = 1 - p.units;
        p.resolution = 2;
        p.quality = 0;
        for (int& mode : p.joypadMode)
            mode = 1;
        // Every fourth action gets -1 and the others 201 to 217. An action with a key has a
        // different one in each of the three rows, so rows that changed places would show.
        for (int l = 0; l < 3; ++l)
            for (int a = 0; a < 17; ++a)
                p.keyMap[l][a] = (a % 4 == 0) ? -1 : 200 + a + l;
        for (int pad = 0; pad < 2; ++pad)
            for (int slot = 0; slot < 8; ++slot)
                p.buttonMap[pad][slot] = 30 - slot - pad;
        for (int& flag : p.vibration)
            flag = 0;
        for (int& layout : p.layout)
            layout = 1;
        p.autosave = 0;
        // Neither 0.1 nor 3.3333 has an exact binary form, so a text with too few digits would
        // read back as another float and fail the byte compare.
        p.playTime = i == 0 ? 0.1f : 3.3333f;
        // Any other value at index 0 would be lost on the way through the text, so it has to keep
        // its 0 for the records to match.
        for (int t = 0; t <= 24; ++t)
            p.trackPlayed[t] = t == 0 ? 0 : 1000 + t; // track 0 is not in the file
        p.highestJump = 10.0f;
        // A very small number here and one close to the largest float two lines down: both have to
        // come back to the last bit.
        p.longestJump = 1.0e-7f;
        p.highestSpeed = 88.125f;
        p.highestBoostSpeed = 3.4e38f;
        p.longestBoost = 2.5f;
        p.highestJumpTrack = 2;
        p.longestJumpTrack = 3;
        p.highestSpeedTrack = 4;
        p.highestBoostSpeedTrack = 5;
        p.longestBoostTrack = 24;
        for (int b = 0; b < 18; ++b)
            p.bikeUsed[b] = 7 * b + 1;
        p.jacksSucceeded = 11;
        p.jacksCancelled = 12;
        p.jacksCrashed = 13;
        p.finishSuccess = 14;
        p.woozyCount = 15;
        // Negative, so that the sign has to survive the text too.
        p.koCount = -16;
        for (int w = 0; w < 20; ++w)
            p.weaponUsed[w] = 2 * w + 1;
        p.outroPlayed = 1;
        for (int c = 0; c < 64; ++c)
            p.popupCounter[c] = c % 3 == 0 ? 0 : (c % 3 == 1 ? 7 : 255);
    }
    for (int t = 0; t < SaveData::kHighscoreTracks; ++t) {
        HighscoreTrack& table = record.highscores[t];
        table.countPlayed = t + 1;
        for (int e = 0; e < HighscoreTrack::kEntries; ++e) {
            // The times rise from 61.25 to about 62.58 s, so each table is in order with the best
            // lap first.
            table.time[e] = 61.25f + float(e) / 3.0f;
            std::memset(table.name[e], 0, sizeof table.name[e]);
            OddName(e + t).copy(table.name[e], 15);
            table.bikeId[e] = 17 - e;
            table.characterId[e] = 5 - e;
            table.date[e] = {31 - e, 12 - e, 2026 + t};
        }
    }
}

// The text of the file on disk, unscrambled; and a text stored scrambled.
std::string StoredText(const std::string& plain) {
    // Each line is scrambled by itself and the line ends stay plain, so a line has the same number
    // in the text and in the file; the damage rows rely on that to find one. A last line without
    // an end gets one, and an empty text gives an empty file.
    std::string stored;
    size_t start = 0;
    while (start < plain.size()) {
        size_t end = plain.find('\n', start);
        end = end == std::string::npos ? plain.size() : end;
        stored += CryptedStdFile::Scramble(plain.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return stored;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns a
    // string. Only the first match is replaced, so a key that each profile has is changed in the
    // first profile alone.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Written just as the file has it, so that it serves both as the pattern to look for and as its
// replacement when an edited text needs a new sum.
std::string CrcLine(int32_t value) { return "\"CrcCheck\" " + std::to_string(value); }

class SaveGameFile : public ::testing::Test {
protected:
    void SetUp() override {
        FileSystem::Instance()->SetPath("<SP>", "save\\");
        GameParameters::Instance()->current_profile = 0;
        Live().Reset();
        Backup().Reset();
        // A prompt still open from before would otherwise be what Prompt() reports.
        SaveGameMenu::Instance()->Close();
    }
    void TearDown() override {
        // The injected failure and the step hook belong to the whole process. Taking them back
        // here keeps them from the next test even when an ASSERT ended this one early.
        kit::os::InjectWriteFailure(kit::os::WriteFailure::None);
        kit::os::SetDiskStepHook(nullptr);
        SaveGameMenu::Instance()->Close();
        FileSystem::Instance()->RemovePath("<SP>");
    }
    // A save of `record` on disk, as the game writes it.
    static void Save(const SaveData& record) {
        // The record goes out through Live() and overwrites what was there, so a test has to set
        // its own live record after its saves.
        Copy(Live(), record);
        ASSERT_TRUE(SaveGamePC::Instance()->Write(true));
        SaveGameMenu::Instance()->Close();
    }
    static std::string Prompt() { return SaveGameMenu::Instance()->GetCurrentName(); }
    static SaveData Profile(const char* name) {
        SaveData record;
        // The index comes first because ResetCurrentProfile works on the profile it picks. The
        // checksum comes last because the name is part of what it sums up.
        record.currentProfile = 0;
        record.ResetCurrentProfile();
        record.SetProfileName(name);
        record.UpdateChecksum();
        return record;
    }
};

TEST_F(SaveGameFile, ARecordOffEveryDefaultComesBackByteForByte) {
    SaveData record;
    FillOffDefaults(record);
    record.currentProfile = 2;
    record.UpdateChecksum();
    SaveData read;
    std::string reason;
    // Through the text alone first, where currentProfile has to come back as the 2 it was.
    ASSERT_TRUE(SaveGamePC::ParseRecord(SaveGamePC::FormatRecord(record), read, reason)) << reason;
    EXPECT_TRUE(Same(read, record)) << "all 8468 bytes";

    // Through the disk: the current profile comes back as 0, everything else as it was.
    record.currentProfile = 0;
    record.UpdateChecksum();
    Save(record);
    // Emptied, so that the match below can only come from the file.
    Live().Reset();
    EXPECT_EQ(SaveGamePC::Instance()->Read(), SaveGamePC::ReadOutcome::kLoaded);
    EXPECT_TRUE(Same(Live(), record));
    EXPECT_EQ(Prompt(), "") << "a good read shows nothing";
    const std::string stored = testsupport::ReadFile(kCurrent);
    EXPECT_EQ(stored.find("Default"), std::string::npos) << "the text is scrambled";
}

TEST_F(SaveGameFile, TheFloatStatisticsAreBitPatternsAndLongNamesAreCut) {
    SaveData fresh;
    fresh.UpdateChecksum();
    std::string text = SaveGamePC::FormatRecord(fresh);
    // 1092616192 is 0x41200000, the bits of the float 10.0.
    text = Replaced(text, "\"HighestJump\" 0", "\"HighestJump\" 1092616192");
    text = Replaced(text, "\"Name\" \"Default\"", "\"Name\" \"Twenty characters ab\"");
    SaveData read;
    std::string reason;
    // Although the text is refused, its values are already in the record, so ComputeChecksum on it
    // gives the sum that the edited text needs. With that sum put in, the second parse goes
    // through.
    EXPECT_FALSE(SaveGamePC::ParseRecord(text, read, reason)) << "the sum no longer fits";
    text = Replaced(text, CrcLine(fresh.checksum), CrcLine(read.ComputeChecksum()));
    ASSERT_TRUE(SaveGamePC::ParseRecord(text, read, reason)) << reason;
    EXPECT_EQ(read.profiles[0].highestJump, 10.0f);
    // The name has 20 characters and the first 15 are kept.
    EXPECT_EQ(std::string(read.profiles[0].name), "Twenty characte");
    EXPECT_NE(SaveGamePC::FormatRecord(read).find("\"HighestJump\" 1092616192"), std::string::npos);
}

// What a damaged save gives: the previous copy with "pc_read_restored", or without one
// the record as it was with "pc_read_failed"; the file is set aside either way.
struct DamageRow {
    const char* name;
    std::string (*damage)(const std::string& plain); // the bytes on disk from the good text
    // A piece of the log line. The outcome and the prompt are the same for all kinds of damage, so
    // only the log tells which one was noticed.
    const char* logged;
};
// The percentage is taken of the scrambled bytes, so the cut may fall inside a line or between the
// two digits of a character.
std::string Cut(const std::string& plain, int percent) {
    const std::string stored = StoredText(plain);
    return stored.substr(0, stored.size() * size_t(percent) / 100);
}
const DamageRow kDamageRows[] = {
    {"empty", [](const std::string&) { return std::string(); }, "holds no settings block"},
    {"first line only", [](const std::string& p) { return StoredText(p.substr(0, p.find('\n') + 1)); },
     "holds no settings block"},
    {"cut at 10 %", [](const std::string& p) { return Cut(p, 10); }, "is damaged"},
    {"cut at 50 %", [](const std::string& p) { return Cut(p, 50); }, "is damaged"},
    {"cut at the line end before 99 %",
     [](const std::string& p) {
         // Going back to the last line end leaves whole lines only, so no broken line gives the
         // damage away and just the missing end can be noticed.
         const std::string cut = Cut(p, 99);
         return cut.substr(0, cut.rfind('\n') + 1);
     },
     "is cut short"},
    {"one hex digit changed", // in the first profile's name
     [](const std::string& p) {
         // The name is found in the plain text, the line ends before its line are counted, and the
         // stored text is then stepped through by the same number of lines.
         const size_t name = p.find("\"NEWER\"");
         const size_t lineStart = p.rfind('\n', name) + 1;
         std::string stored = StoredText(p);
         size_t storedLine = 0;
         for (size_t at = 0; at < lineStart; ++at) {
             storedLine += p[at] == '\n' ? 1 : 0;
         }
         size_t at = 0;
         for (size_t line = 0; line < storedLine; ++line) {
             at = stored.find('\n', at) + 1;
         }
         // A character is stored as two hex digits, and the 1 added to name steps over the quote.
         // An "N" at column 8 of its line has its digits at 16 and 17, and 17 is changed.
         char& digit = stored[at + 2 * (name + 1 - lineStart) + 1]; // the low digit of the "N"
         // The new character is a hex digit as well, so the line can still be unscrambled and only
         // the sum gives the change away.
         digit = digit == '0' ? '1' : '0';
         return stored;
     },
     "is not its values'"},
    {"odd digit count",
     [](const std::string& p) {
         std::string stored = StoredText(p);
         // Takes the last digit off the line that holds the byte a third of the way in, which
         // leaves half a character at its end.
         stored.erase(stored.find('\n', stored.size() / 3) - 1, 1);
         return stored;
     },
     "is not a stored line"},
    {"CrcCheck wrong",
     [](const std::string& p) {
         // 11 is the length of the key with its quotes and the space, so the extra digit goes in
         // front of the number: 52 would become 152.
         const size_t at = p.find("\"CrcCheck\" ") + 11;
         return StoredText(p.substr(0, at) + "1" + p.substr(at));
     },
     "is not its values'"},
    {"CrcCheck missing",
     [](const std::string& p) {
         // Cuts from the key up to and including its line end, so that what follows the line stays
         // in the text.
         const size_t at = p.find("\"CrcCheck\"");
         return StoredText(p.substr(0, at) + p.substr(p.find('\n', at) + 1));
     },
     "has no \"CrcCheck\""},
    {"a profile section missing",
     [](const std::string& p) { return StoredText(Replaced(p, "\"Profile 2\"", "\"Profile 9\"")); },
     "a section of it is missing"},
};

TEST_F(SaveGameFile, ADamagedFileGivesThePreviousCopyOrKeepsTheRecord) {
    const SaveData older = Profile("OLDER");
    const SaveData newer = Profile("NEWER");
    const std::string goodText = SaveGamePC::FormatRecord(newer);
    const SaveData playing = Profile("PLAYING");
    for (const DamageRow& row : kDamageRows) {
        for (bool withPrevious : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (withPrevious ? ", previous copy" : ", no previous copy"));
            // A previous or damaged copy left by the round before would otherwise answer for this
            // one.
            fs::remove_all(kSaveFolder);
            if (withPrevious) {
                Save(older);
                Save(newer); // "OLDER" becomes the previous copy
            } else {
                fs::create_directories(kSaveFolder);
            }
            testsupport::WriteFile(kCurrent, row.damage(goodText));
            // Taken before the game reads, since its Read moves the file away.
            const std::string damagedBytes = testsupport::ReadFile(kCurrent);
            // Set only now, because the two saves above go through Live(). "PLAYING" was never on
            // disk, so finding it afterwards means that memory was left alone.
            Copy(Live(), playing);
            const SaveGamePC::ReadOutcome outcome = SaveGamePC::Instance()->Read();
            const std::string log = testsupport::ReadLog();
            EXPECT_NE(log.find(row.logged), std::string::npos)
                << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
            // Comparing inside EXPECT_TRUE keeps two whole files of hex digits out of the output
            // of a failure, where EXPECT_EQ would print them.
            EXPECT_TRUE(testsupport::ReadFile(kDamaged) == damagedBytes) << "the damaged file is set aside";
            if (withPrevious) {
                EXPECT_EQ(outcome, SaveGamePC::ReadOutcome::kRestored);
                EXPECT_EQ(Prompt(), "pc_read_restored");
                EXPECT_STREQ(Live().profiles[0].name, "OLDER");
                EXPECT_TRUE(testsupport::ReadFile(kCurrent) == testsupport::ReadFile(kPrevious))
                    << "written back";
            } else {
                EXPECT_EQ(outcome, SaveGamePC::ReadOutcome::kFailed);
                EXPECT_EQ(Prompt(), "pc_read_failed");
                SaveData expected;
                Copy(expected, playing);
                expected.currentProfile = 0;
                EXPECT_TRUE(Same(Live(), expected)) << "the record stays as it was";
                // The damaged file was moved away, and without a previous copy there is nothing to
                // write in its place.
                EXPECT_FALSE(fs::exists(kCurrent));
            }
            SaveGameMenu::Instance()->Close();
        }
    }
}

TEST_F(SaveGameFile, NoFileIsANewPlayerAndEditedValuesGetTheirDefaults) {
    // A named record is live beforehand, so the fresh one below has to come from the read.
    Copy(Live(), Profile("PLAYING"));
    EXPECT_EQ(SaveGamePC::Instance()->Read(), SaveGamePC::ReadOutcome::kFresh);
    SaveData fresh;
    fresh.UpdateChecksum();
    EXPECT_TRUE(Same(Live(), fresh));
    EXPECT_EQ(Prompt(), "");

    // An edited file with its sum fixed loads, its unusable values put back with a warning.
    SaveData edited = Profile("EDITED");
    edited.profiles[0].character = 9;
    edited.profiles[0].keyMap[1][3] = 4000;
    edited.highscores[2].bikeId[1] = 40;
    // Updated after the edits, so that the file passes as a whole and the read gets as far as
    // judging the single values.
    edited.UpdateChecksum();
    fs::create_directories(kSaveFolder);
    testsupport::WriteFile(kCurrent, StoredText(SaveGamePC::FormatRecord(edited)));
    EXPECT_EQ(SaveGamePC::Instance()->Read(), SaveGamePC::ReadOutcome::kLoaded);
    // The default depends on the field: 0 for the character, that action's own default key for the
    // key, and -1 for the bike.
    EXPECT_EQ(Live().profiles[0].character, 0);
    EXPECT_EQ(Live().profiles[0].keyMap[1][3], GetDefaultKey(1, 3));
    EXPECT_EQ(Live().highscores[2].bikeId[1], -1);
    EXPECT_STREQ(Live().profiles[0].name, "EDITED");
    // Putting defaults in changed what the sum covers, so the read has to work it out again.
    EXPECT_TRUE(Live().IsChecksumValid());
    const std::string log = testsupport::ReadLog();
    // The log counts profiles from 1, so profiles[0] is profile 1 there, while high-score tracks
    // keep their index.
    for (const char* key : {"\"Character\" of profile 1 is 9", "\"KeyMap_1_3\" of profile 1 is 4000",
                            "\"BikeId\" of high-score track 2 is 40"}) {
        EXPECT_NE(log.find(key), std::string::npos) << key;
    }
    // A few unusable values do not make the file a damaged one.
    EXPECT_FALSE(fs::exists(kDamaged));
}

TEST_F(SaveGameFile, AFailedWriteKeepsTheOldFileAndBothRecords) {
    const SaveData older = Profile("OLDER");
    const SaveData backup = Profile("BACKUP");
    for (kit::os::WriteFailure failure :
         {kit::os::WriteFailure::Write, kit::os::WriteFailure::Flush, kit::os::WriteFailure::Rename}) {
        SCOPED_TRACE(int(failure));
        fs::remove_all(kSaveFolder);
        Save(older);
        const std::string oldBytes = testsupport::ReadFile(kCurrent);
        Copy(Live(), Profile("NEWER"));
        // Both records get names of their own after the save, so a write that copied one over the
        // other before it had succeeded would show.
        Copy(Backup(), backup);
        SaveData live;
        Copy(live, Live());
        kit::os::InjectWriteFailure(failure);
        EXPECT_FALSE(SaveGamePC::Instance()->Write(true));
        EXPECT_EQ(Prompt(), "pc_write_failed") << "a quiet write that fails says so";
        EXPECT_TRUE(testsupport::ReadFile(kCurrent) == oldBytes);
        EXPECT_TRUE(Same(Live(), live));
        EXPECT_TRUE(Same(Backup(), backup));
        SaveGameMenu::Instance()->Close();
        // The injection is not taken back first, so it may hold for one failure only. Called with
        // false, the write reports its success as well.
        EXPECT_TRUE(SaveGamePC::Instance()->Write(false)) << "the next write goes through";
        EXPECT_EQ(Prompt(), "pc_write_ok");
        SaveGameMenu::Instance()->Close();
    }
    EXPECT_NE(testsupport::ReadLog().find("SaveGamePC: could not save to"), std::string::npos);
}

// A save killed at its n-th write, flush or rename, n over the whole save: every flush
// and rename with the steps either side, the first and last writes and every 50th.
int stepsLeft = 0;
std::vector<kit::os::WriteFailure> stepsTaken;
void KillAtStep(kit::os::WriteFailure kind) {
    stepsTaken.push_back(kind);
    // Starting from -1 the count moves away from 0, so the hook only records. SIGKILL cannot be
    // caught, so no destructor or exit handler runs and no buffer is written out.
    if (--stepsLeft == 0) {
        raise(SIGKILL);
    }
}
std::vector<int> StepsToKillAt(const std::vector<kit::os::WriteFailure>& kinds) {
    std::vector<int> chosen;
    const int count = int(kinds.size());
    chosen.push_back(count + 1); // not killed: the whole save
    for (int n = 1; n <= count; ++n) {
        // Steps count from 1, so step n is kinds[n - 1]. The places before the first step and
        // after the last pass as writes, which keeps the index in range.
        const auto isWrite = [&](int step) {
            return step < 1 || step > count || kinds[size_t(step - 1)] == kit::os::WriteFailure::Write;
        };
        // With 60 writes, a flush and a rename, 62 steps in all, this picks 1, 50, 60, 61 and 62,
        // after the 63 that went in first.
        if (!isWrite(n) || !isWrite(n - 1) || !isWrite(n + 1) || n == 1 || n == count || n % 50 == 0) {
            chosen.push_back(n);
        }
    }
    return chosen;
}

TEST_F(SaveGameFile, ASaveKilledAtAnyStepLeavesTheOldOrTheNewRecord) {
    const SaveData older = Profile("OLDER");
    const SaveData newer = Profile("NEWER");
    // The steps of one save.
    Save(older);
    // The counted save replaces an existing "OLDER", just as the killed ones do, so that a step
    // number means the same in both.
    stepsLeft = -1;
    stepsTaken.clear();
    kit::os::SetDiskStepHook(KillAtStep);
    Copy(Live(), newer);
    ASSERT_TRUE(SaveGamePC::Instance()->Write(true));
    // Taken off again, so that from here on the hook runs in the children only.
    kit::os::SetDiskStepHook(nullptr);
    const int steps = int(stepsTaken.size());
    // Without this, a hook that is never called would leave a loop that tests nothing but the save
    // that is not killed.
    ASSERT_GT(steps, 5);
    int sawNewer = 0;
    for (int n : StepsToKillAt(stepsTaken)) {
        SCOPED_TRACE("killed at step " + std::to_string(n) + " of " + std::to_string(steps));
        fs::remove_all(kSaveFolder);
        Save(older);
        // The child gets a copy of the memory, so its count, hook and live record never reach the
        // parent. Only the disk shows what it did.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            stepsLeft = n;
            kit::os::SetDiskStepHook(KillAtStep);
            Copy(Live(), newer);
            SaveGamePC::Instance()->Write(true);
            // _exit skips the exit handlers and the buffers inherited from the parent, and keeps
            // the child from going on with the tests.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Only the run one past the last step may end by itself. The others must have died of the
        // signal, which proves that their step was reached.
        EXPECT_TRUE(n > steps ? WIFEXITED(status) : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        FileSystem::Instance()->RemoveStaleTemporaryFiles(); // what the next start does
        for (const auto& entry : fs::directory_iterator(kSaveFolder)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
        Live().Reset();
        // Neither kRestored nor kFresh will do: after a kill at any step tried, the current file
        // has to be there and whole.
        EXPECT_EQ(SaveGamePC::Instance()->Read(), SaveGamePC::ReadOutcome::kLoaded);
        SaveData expectedOld, expectedNew;
        Copy(expectedOld, older);
        Copy(expectedNew, newer);
        const bool isOld = Same(Live(), expectedOld), isNew = Same(Live(), expectedNew);
        EXPECT_TRUE(isOld || isNew) << Live().profiles[0].name;
        sawNewer += isNew ? 1 : 0;
    }
    // The old record is a valid answer for a killed save, so a save that never wrote anything
    // would pass the loop. The run that is not killed rules that out.
    EXPECT_GE(sawNewer, 1) << "a save that ends keeps the new record";
}

TEST_F(SaveGameFile, TheSaveFolderIsMadeForThePlayerAloneAndAFolderThatCannotBeMadeSaysSo) {
    SettingsManager::Instance()->Clear();
    const std::string data = testsupport::TestFolder() + "/xdg";
    const char* kept = std::getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate what getenv returned. After that, kept only tells
    // whether the variable was set.
    const std::string before = kept ? kept : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    FileSystem::Instance()->RemovePath("<SP>");
    // SetSavePath works out the folder from the variable at the time of the call, so each change
    // of the variable needs another call.
    MainProgram::SetSavePath();
    Copy(Live(), Profile("HOME"));
    EXPECT_TRUE(SaveGamePC::Instance()->Write(true));
    struct stat info {};
    ASSERT_EQ(stat((data + "/vostek").c_str(), &info), 0);
    // st_mode also carries the file type, which the mask takes off. 0700 gives group and others no
    // access.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(data + "/vostek/savegame.txt"));

    // A folder below a plain file cannot be made; a folder the player may not write to
    // (unless the tests run as root, who may) takes no save.
    testsupport::WriteFile(testsupport::TestFolder() + "/plain", "x");
    setenv("XDG_DATA_HOME", (testsupport::TestFolder() + "/plain/below").c_str(), 1);
    MainProgram::SetSavePath();
    EXPECT_FALSE(SaveGamePC::Instance()->Write(true));
    EXPECT_EQ(Prompt(), "pc_write_failed");
    SaveGameMenu::Instance()->Close();
    if (geteuid() != 0) {
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        MainProgram::SetSavePath();
        // 0500 lets the folder be entered and listed, but no file can be made in it.
        chmod((data + "/vostek").c_str(), 0500);
        EXPECT_FALSE(SaveGamePC::Instance()->Write(true));
        EXPECT_EQ(Prompt(), "pc_write_failed");
        // Given back, so that the folder can be emptied and removed afterwards.
        chmod((data + "/vostek").c_str(), 0700);
    }
    // A variable that is set but empty is not the same as one that is not set, so each case is put
    // back in its own way.
    if (kept) {
        setenv("XDG_DATA_HOME", before.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    FileSystem::Instance()->SetSaveRoot("");
}

} // namespace
