#pragma once
// FileSystem names and opens every file of the game.
// - Names: path aliases ("<PP>", "<TP>", "<CP>", "<LP>", "<CLP>") are replaced by
//   their folders, "/" becomes "\" and doubled "\" collapse. kit::os finds the result
//   on the Linux disk whatever its letter case.
// - Archives: reads look into the archives first, newest first, then at loose files.
//   An archive is checked whole against its length when it is added; one that fails a
//   check is refused with a log line and the game goes on with loose files.
// - Writes ("w", "wb", "a", rename, remove) stay inside the game's folder (the write
//   root) or the save folder (the save root, "<SP>"): any other absolute name, and one
//   whose ".." climbs out of them, is refused. "w" and "wb" are safe saves (see StdFile).
// - The log: the file system is the log's place (Debug.h's LogPlace), installed when it
//   starts: the log's name resolves like every other, and a log outside the game folder
//   is refused.
#include "core/Debug.h"
#include "core/File.h"
#include "core/Singleton.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One record of an archive's entry table, exactly as stored (little-endian), except
// `hash`, which holds FileSystem::HashName of the name once the archive is added.
struct DataFileEntry {
    char name[104];
    int32_t offset;
    int32_t storedSize;
    int32_t compressed;
    int32_t reserved;
    int32_t unpackedSize;
    uint32_t hash;
};
static_assert(sizeof(DataFileEntry) == 128, "an archive entry record is 128 bytes");

// One open archive.
class DataFileInfo {
public:
    static constexpr int kHeaderSize = 64;
    static constexpr int kCountOffset = 32;

    std::string name;                       // resolved path
    std::shared_ptr<File> file;             // the whole archive; shared with the DataFiles opened from it
    std::shared_ptr<unsigned char[]> block; // the archive's bytes when memory cached
    unsigned char header[kHeaderSize] = {};
    std::vector<DataFileEntry> entries;
    int64_t length = 0;
};

class FileSystem : public Singleton<FileSystem>, private LogPlace {
public:
    // The largest unpacked size a compressed entry may claim.
    static constexpr int64_t kMaxUnpackedSize = 256LL * 1024 * 1024;

    ~FileSystem() override;

    // Aliases: an alias set twice keeps both pairs, and the older one wins.
    void SetPath(const char* alias, const char* folder);
    void RemovePath(const char* alias);
    bool ClearPaths();
    std::string ResolvePath(const std::string& name) const;
    std::string MakeRelativePath(const std::string& path) const;

    // Mode "rb", "r", "wb", "w" or "a"; null when the file cannot be opened. The
    // caller gives the file back with Close.
    File* Open(const char* name, const char* mode, bool useArchives = true);
    File* OpenReadBinary(const char* name, bool useArchives = true) { return Open(name, "rb", useArchives); }
    File* OpenWriteBinary(const char* name, bool useArchives = true) { return Open(name, "wb", useArchives); }
    File* OpenRead(const char* name, bool useArchives = true) { return Open(name, "r", useArchives); }
    File* OpenWrite(const char* name, bool useArchives = true) { return Open(name, "w", useArchives); }
    // A safe save of a file the game fetches again when it is lost (a download): the
    // bytes are not forced to the disk before the rename, so Close does not wait for it.
    File* OpenWriteScratch(const char* name);
    // Scrambled text files, always on disk.
    File* OpenCryptedRead(const char* name);
    File* OpenCryptedWrite(const char* name);
    // A MemFile that owns `data` (made with new[]).
    File* OpenMemory(void* data, int size);
    bool Close(File* file);

    bool FileExists(const char* name);
    int FileLength(const char* name);
    std::string FindFileWithFallback(const char* name);

    // Disk helpers for saved files; bounded to the game's folder like writes.
    bool RenameFile(const char* from, const char* to);
    bool RemoveFile(const char* name);
    // The folder that writes stay inside: the working directory when the file system
    // was first used (the run folder); tests set their own.
    void SetWriteRoot(const std::string& folder);
    const std::string& GetWriteRoot() const { return writeRoot; }
    // The second folder writes may go into: the player's save folder (absolute, or
    // relative to the working directory); empty: none. Its stale temporaries are swept
    // when it is set.
    void SetSaveRoot(const std::string& folder);
    const std::string& GetSaveRoot() const { return saveRoot; }
    // Removes the temporary files of saves that a killed or crashed run left in the
    // game folder and the save folder (logged one line each); start-up calls it once.
    void RemoveStaleTemporaryFiles();
    // True when a resolved name may be written: inside the write root from the working
    // directory ("a\..\b" is fine, "..\x" is not), or inside the save root.
    bool IsInsideGameFolder(const std::string& resolved) const;
    // Makes the folders a file of that name is written into, inside the game folder
    // only (an editor save into a folder the shipped files keep in an archive); false
    // when they are not there afterwards.
    bool CreateFolderFor(const char* name);

    void AddDataFile(const char* name, bool memoryCached);
    void RemoveDataFile(const char* name);
    const DataFileEntry* FindEntry(const char* name, DataFileInfo** archive = nullptr);
    static const DataFileEntry* FindEntryInDataFile(const DataFileInfo* archive, const char* name);
    static uint32_t HashName(const char* text);
    size_t GetDataFileCount() const { return dataFiles.size(); }

private:
    friend class Singleton<FileSystem>;
    FileSystem();

    std::string ResolveForOpen(const char* name) const;
    void SweepStaleTemporaries(const std::string& folder);
    // The log's place.
    std::string DiskPathOf(const std::string& name) const override;
    bool MayWrite(const std::string& name) const override;
    bool ReadEntryTable(DataFileInfo& info);
    File* OpenEntry(const DataFileInfo& info, const DataFileEntry& entry);

    std::list<std::unique_ptr<DataFileInfo>> dataFiles; // oldest first
    std::vector<std::string> refusedDataFiles;          // added, refused, not yet removed
    std::vector<std::pair<std::string, std::string>> aliases;
    std::string writeRoot;
    std::string saveRoot; // absolute, without a "/" at the end; empty: none
};
