#pragma once
// The save game: the live save record (GameParameters) to and from the save file
// "savegame.txt" in the save folder "<SP>", whatever game state runs. The file is the
// settings file of the cast "savedata" with this object as "Save Data" (keys below),
// scrambled line by line (CryptedStdFile). Prompts tell the player what happened
// (SaveGameMenu): "pc_read_failed", "pc_read_restored", "pc_write_ok", "pc_write_failed".
//
// Nothing is lost. Beside the file lie "savegame.previous.txt", the last good copy,
// and "savegame.damaged.txt", the last damaged file, set aside. Every file is written
// through the safe save (a temporary file, flushed to disk, renamed over the target), so
// a kill or a full disk leaves the old file whole.
// - Write: the record's text is read back in memory first and must give the record byte
//   for byte, or nothing is written. A current file that reads as valid becomes the
//   previous copy (a damaged one never does; when the copy cannot be made nothing more
//   is written); the file is written, read back and
//   compared; a mismatch puts the previous copy back. The live and backup records are
//   never touched. Quiet shows nothing on success; a failure always shows
//   "pc_write_failed".
// - Read: a valid file becomes the live record. No file and no previous copy: a new
//   player (a fresh record), no prompt. Any other failure (unreadable, no block, a
//   section missing, cut short, a line that is not stored hex, no or a wrong
//   "CrcCheck") sets the file aside and takes the previous copy, which is written back
//   ("pc_read_restored"); when that fails too the record stays as it was
//   ("pc_read_failed"). A record read gets its range checks; the current profile is 0.
//
// The file's keys: section "Save Data" with "CrcCheck", "CurrentProfile", the high-score
// tables (section "Highscore Data", "Highscore Track 0" to 29, each with "CountPlayed" and
// "Time 0" to 4) and the profiles (section "Profile Data", "Profile 1" to 3 for the
// record's 0 to 2). "Unlocked Extras" carries 16 bits, the popup counters 8; the five float
// statistics ("HighestJump", ...) are written as the int of their bit pattern; names are
// cut to 15 characters when read.
#include "core/Object.h"
#include "core/Singleton.h"

#include <string>

class SaveData;

class SaveGamePC : public Object, public Singleton<SaveGamePC> {
public:
    static constexpr const char* kCastName = "savedata";
    static constexpr const char* kObjectName = "Save Data";
    static constexpr const char* kClassName = "SaveGamePC";
    static constexpr const char* kFileName = "<SP>\\savegame.txt";
    static constexpr const char* kPreviousFileName = "<SP>\\savegame.previous.txt";
    static constexpr const char* kDamagedFileName = "<SP>\\savegame.damaged.txt";
    static constexpr const char* kReadFailedPrompt = "pc_read_failed";
    static constexpr const char* kReadRestoredPrompt = "pc_read_restored";
    static constexpr const char* kWriteOkPrompt = "pc_write_ok";
    static constexpr const char* kWriteFailedPrompt = "pc_write_failed";
    static constexpr float kPromptDelay = 0.5f;
    static constexpr unsigned kFolderMode = 0700;
    // Far above a save's size (some 120 kB): a larger file is refused unread.
    static constexpr int kMaxFileBytes = 4 * 1024 * 1024;

    enum class ReadOutcome { kLoaded, kFresh, kRestored, kFailed };

    // The live record, as the cast "savedata" holds it.
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return kClassName; }

    ReadOutcome Read();
    // True when the file holds the live record afterwards.
    bool Write(bool quiet);
    // Opens the prompt (SaveGameMenu::ShowMenu, no fade); a positive answer closes it
    // once it is fully shown and `delay` seconds have passed since (prompt state 0).
    void SetMenu(const char* name, int promptState, float delay);
    // The prompt's frame, with this update's answer.
    void Update(float dt, int returnCode);
    bool IsWaiting() const { return waiting; }

    // The file's text of a record (before scrambling).
    static std::string FormatRecord(const SaveData& record);
    // A text into a record (reset first): false, with the reason, unless the text holds
    // one whole record whose checksum is valid. No range checks.
    static bool ParseRecord(const std::string& text, SaveData& record, std::string& reason);
    // The range checks of a record read from a file: a field outside what the game can
    // use gets its default, with a warning naming its key; the checksum is updated when
    // any did. Gives how many were set back.
    static int CheckRanges(SaveData& record);

private:
    friend class Singleton<SaveGamePC>;
    SaveGamePC() = default;

    int promptState = 0;
    bool waiting = false;
    float delay = 0.0f;
};
