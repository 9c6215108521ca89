#pragma once
// kit::os disk access: the game names files Windows-style (backslashes, any letter
// case); the disk is Linux's, where case matters. DiskPath turns a game name into the
// path of the file on disk: "\" becomes "/" and each component is matched without
// regard to ASCII case against its folder's listing. An exact match wins, then the
// first variant in byte order; a component found nowhere (a new file, a new folder)
// keeps the case asked for. Listings are cached per folder; a miss reads the folder
// again once before it is taken as a miss, so files made behind the cache are found.
// The cache is safe to use from several threads (the audio kit opens files on its
// own thread).
//
// The raw file calls the game's files write through are here too, so that tests can
// make a write, a sync or a rename fail on purpose.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kit::os {

// The disk path of a game name (relative names stay relative to the current
// directory).
std::string DiskPath(const std::string& name);
// Forgets every cached listing.
void ForgetDiskListings();

// Rename and remove take game names. RenameFile replaces an existing target.
bool RenameFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& name);
bool FileExistsOnDisk(const std::string& name);
// True when something of that name is on disk that cannot be read as a file (a
// folder, a loop of links, a file without read permission, a device): `reason` says
// why. False when nothing of that name is there, or when it reads.
bool ExistsButUnreadable(const std::string& name, std::string& reason);
// The last modification time of a file or folder, in nanoseconds since 1970; false
// (and `nanoseconds` untouched) when there is nothing of that name.
bool FileModificationTime(const std::string& name, int64_t& nanoseconds);

// The names of the files (not folders) in a folder that match a pattern with "*" and
// "?", compared without regard to ASCII case, sorted without regard to case.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern);
// The names of the folders in a folder (not "." or ".."), sorted without regard to case.
std::vector<std::string> ListSubfolders(const std::string& folder);
// True when the name matches the pattern ("*" any run, "?" one byte), ASCII case ignored.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The folder the game keeps the player's saves in, ending in "/":
// "$XDG_DATA_HOME/vostek/", or "$HOME/.local/share/vostek/" when XDG_DATA_HOME is unset,
// empty or relative. Empty when HOME is unset, empty or relative too. It need not exist.
std::string UserDataFolder();
// Makes the folder (a disk path) and each missing folder above it, new ones with the
// mode (as umask leaves it); true when it is a folder afterwards.
bool MakeFolders(const std::string& folder, unsigned mode);

std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& folder);

// A new empty file beside the disk path `target`, opened for writing in binary;
// its path comes back in tempPath. Null when it cannot be made.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& tempPath);
// Removes, in the folder and every folder below it, the temporary files that
// CreateTemporaryBeside left behind for a process that no longer runs (a save cut short
// by a kill or a crash). Files of running processes, this one included, stay. Gives the
// paths removed.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder);
// Writes through these calls can be made to fail by tests (below).
size_t WriteBytes(std::FILE* file, const void* data, size_t size);
// Flushes the stream and forces its bytes to the disk.
bool FlushToDisk(std::FILE* file);
// Flushes the stream to the system only (no wait for the disk): for files the game can
// lose in a crash. Fails where FlushToDisk would under an injected flush failure.
bool FlushToSystem(std::FILE* file);
// Renames a disk path over another (both already disk paths).
bool ReplaceDiskFile(const std::string& fromDiskPath, const std::string& toDiskPath);

// A file that one process alone writes to, such as a log: opened for appending and
// held under an advisory lock for as long as it stays open, so that a second process
// asking for the same file learns that it is held and leaves it whole. A symbolic link
// at the path is never followed (the file it names is never opened or emptied): the
// link is removed and a plain file made in its place. Only a plain file is held.
struct HeldFile {
    enum class Outcome {
        Opened,        // held and emptied
        ReplacedLink,  // a symbolic link was there: a new plain file is held
        HeldElsewhere, // another open of the file holds it (another running process)
        Failed,        // it cannot be opened (see error)
    };
    int descriptor = -1;
    Outcome outcome = Outcome::Failed;
    int error = 0; // the errno of a failure
};
// Opens or creates the disk path; once the lock is taken the file is emptied. A file
// system that takes no locks still gives the file (Opened, not held).
HeldFile OpenHeldFile(const std::string& diskPath);
// Appends all the bytes; false when the disk takes them not (a write failure that a
// test injected included).
bool AppendToHeldFile(int descriptor, const void* data, size_t size);
// True while the disk path still names the held file (it was not removed, renamed or
// replaced behind the holder's back).
bool IsStillAtPath(int descriptor, const std::string& diskPath);
// Closes the file, which gives up the lock.
void CloseHeldFile(int descriptor);

// Test hook: the next call of the chosen kind fails (once), then calls behave again.
enum class WriteFailure { None, Write, Flush, Rename };
void InjectWriteFailure(WriteFailure kind);
// Test hook: called with its kind before every WriteBytes, FlushToDisk, FlushToSystem
// and ReplaceDiskFile (a test that kills the process at the n-th step of a save); null
// removes it.
using DiskStepHook = void (*)(WriteFailure kind);
void SetDiskStepHook(DiskStepHook hook);

} // namespace kit::os
