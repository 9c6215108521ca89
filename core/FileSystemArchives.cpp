// FileSystem's archives: adding (every size and count checked against the archive's
// length before anything is used), finding entries, and opening them.
#include "core/Debug.h"
#include "core/FileSystem.h"

#include <algorithm>
#include <zlib.h>

#include <cstring>
#include <new>

namespace {

// Only 'A' to 'Z' change, so bytes above 127 pass through untouched and the result does not depend
// on the locale.
char LowerAscii(unsigned char c) { return static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); }

// The deleter handed to each archive's shared pointer: it runs when the last holder lets go, which
// can be later than RemoveDataFile if files opened from the archive still share it.
void DeleteArchiveFile(File* file) {
    if (file) {
        file->Close();
        delete file;
    }
}

int32_t ReadInt32(const unsigned char* bytes) {
    // Built unsigned because a top byte of 128 or more would not fit a signed shift; the bytes 40
    // 01 00 00 (hex) give 0x140, which is 320.
    uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

// Unpacks a zlib stream into a new block of exactly `unpackedSize` bytes; null when
// the stream is damaged or unpacks to another length.
unsigned char* Unpack(const unsigned char* stored, int storedSize, int unpackedSize) {
    // An entry of size 0 still gets one byte, so null is left to mean failure alone.
    auto* block = new (std::nothrow) unsigned char[unpackedSize > 0 ? unpackedSize : 1];
    if (!block) {
        return nullptr;
    }
    uLongf length = static_cast<uLongf>(unpackedSize);
    int result = uncompress(block, &length, stored, static_cast<uLong>(storedSize));
    // uncompress reports a stream that is too long as an error, but a shorter one gives Z_OK with
    // a smaller length, so the length is compared too.
    if (result != Z_OK || length != static_cast<uLongf>(unpackedSize)) {
        delete[] block;
        return nullptr;
    }
    return block;
}

} // namespace

uint32_t FileSystem::HashName(const char* text) {
    uint32_t hash = 0;
    for (const char* c = text; *c; ++c) {
        // The byte is sign-extended: 0xE4 becomes 0xFFFFFFE4 and flips the upper 24 bits as well.
        // The signed char cast gives the same hash on machines where plain char is unsigned.
        uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        // Rotates left by 7 bits, then mixes in the byte. For "ab": 0x61 rotated is 0x3080, and
        // XOR 0x62 gives 0x30E2.
        hash = ((hash << 7) | (hash >> 25)) ^ byte;
    }
    return hash;
}

// Lowers the asked name only and compares it with the stored name as it stands, so a match needs a
// lower-case stored name. The hash skips most string compares; the full compare settles two names
// that share a hash. With duplicate names the first in the table wins.
const DataFileEntry* FileSystem::FindEntryInDataFile(const DataFileInfo* archive, const char* name) {
    if (!archive || !name) {
        return nullptr;
    }
    std::string lowered = name;
    for (char& c : lowered) {
        c = LowerAscii(static_cast<unsigned char>(c));
    }
    uint32_t hash = HashName(lowered.c_str());
    for (const DataFileEntry& entry : archive->entries) {
        if (entry.hash == hash && lowered == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// Walks from the back of the list, so an archive added later overrides the same name in earlier
// ones. `archive` is written only on a hit. The entry points into the archive's own table and is
// valid until that archive is removed.
const DataFileEntry* FileSystem::FindEntry(const char* name, DataFileInfo** archive) {
    for (auto it = dataFiles.rbegin(); it != dataFiles.rend(); ++it) {
        if (const DataFileEntry* entry = FindEntryInDataFile(it->get(), name)) {
            if (archive) {
                *archive = it->get();
            }
            return entry;
        }
    }
    return nullptr;
}

// Opens the archive, from memory if asked, and lists it only after ReadEntryTable has accepted it.
// The resolved name is kept because RemoveDataFile compares resolved names.
void FileSystem::AddDataFile(const char* name, bool memoryCached) {
    DebugTrace("Calling FileSystem::AddDataFile: %s (memory cached %d)\n", name ? name : "", memoryCached);
    std::string resolved = ResolveForOpen(name);
    if (!FileExists(resolved.c_str())) {
        DebugTrace("Datafile %s not found!!\n", resolved.c_str());
        return;
    }
    auto info = std::make_unique<DataFileInfo>();
    info->name = resolved;
    if (memoryCached) {
        // Archives are searched here too, so an archive can itself be an entry of one added before
        // it.
        if (File* file = Open(resolved.c_str(), "rb", true)) {
            int length = file->Length();
            std::shared_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[length > 0 ? length : 1]);
            // The tests run in this order so that Read never gets a null block or a negative
            // length. If one fails, info->file stays empty and the code below opens the archive
            // uncached.
            if (block && length >= 0 && file->Read(block.get(), length) == length) {
                auto* cached = new MemFile;
                cached->SetSharedBuffer(block, block.get(), length);
                info->file.reset(cached, DeleteArchiveFile);
                // Kept beside the MemFile because OpenEntry takes addresses inside the block
                // directly.
                info->block = block;
            }
            Close(file);
        }
    }
    if (!info->file) {
        File* file = Open(resolved.c_str(), "rb", true);
        if (!file) {
            DebugFatalError("could not open datafile %s\n", resolved.c_str());
        }
        info->file.reset(file, DeleteArchiveFile);
    }
    if (!ReadEntryTable(*info)) {
        refusedDataFiles.push_back(resolved); // its removal is then no surprise
        return;
    }
    DebugTrace("  entries in datafile: %d info->dataFile: %p \n", static_cast<int>(info->entries.size()),
               static_cast<void*>(info->file.get()));
    // The back of the list is the newest place, which FindEntry searches first.
    dataFiles.push_back(std::move(info));
}

// Checks in order of dependence: length, header, entry count, table, then each record, so no value
// is used before the one it rests on has passed. It stops at the first failure and leaves `info`
// half filled; the caller then drops it.
bool FileSystem::ReadEntryTable(DataFileInfo& info) {
    File& file = *info.file;
    info.length = file.Length();
    const char* archive = info.name.c_str();
    if (info.length < DataFileInfo::kHeaderSize) {
        DebugError("FileSystem::AddDataFile: archive %s refused: %lld bytes cannot hold the %d-byte header\n",
                   archive, static_cast<long long>(info.length), DataFileInfo::kHeaderSize);
        return false;
    }
    if (file.seek(0, 0) != 0 ||
        file.Read(info.header, DataFileInfo::kHeaderSize) != DataFileInfo::kHeaderSize) {
        DebugError("FileSystem::AddDataFile: archive %s refused: the header cannot be read\n", archive);
        return false;
    }
    int32_t count = ReadInt32(info.header + DataFileInfo::kCountOffset);
    // Worked out in 64 bits, since a large count times 128 overflows an int. Ten entries need 64 +
    // 1280 = 1344 bytes. A count of -1 gives -64, which the length test alone would let through,
    // hence the separate test for negative counts.
    int64_t tableEnd = DataFileInfo::kHeaderSize + static_cast<int64_t>(count) * sizeof(DataFileEntry);
    if (count < 0 || tableEnd > info.length) {
        DebugError(
            "FileSystem::AddDataFile: archive %s refused: entry count %d does not fit its %lld bytes\n",
            archive, count, static_cast<long long>(info.length));
        return false;
    }
    info.entries.resize(static_cast<size_t>(count));
    int tableBytes = static_cast<int>(count * sizeof(DataFileEntry));
    // No seek is needed: reading the header left the position at byte 64, where the table starts.
    if (count > 0 && file.Read(info.entries.data(), tableBytes) != tableBytes) {
        DebugError("FileSystem::AddDataFile: archive %s refused: the entry table cannot be read\n", archive);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        DataFileEntry& entry = info.entries[static_cast<size_t>(i)];
        // `raw` views the same record that is rewritten below; each field is read from its own
        // four bytes before it is overwritten, so converting in place loses nothing.
        auto* raw = reinterpret_cast<const unsigned char*>(&entry);
        // Must come before the name is hashed, logged or compared, as all of these read up to the
        // terminator.
        if (!std::memchr(entry.name, '\0', sizeof entry.name)) {
            DebugError("FileSystem::AddDataFile: archive %s refused: entry %d: name not terminated within %d "
                       "bytes\n",
                       archive, i, static_cast<int>(sizeof entry.name));
            return false;
        }
        // The fields as stored, little-endian, whatever the machine.
        entry.offset = ReadInt32(raw + 104);
        entry.storedSize = ReadInt32(raw + 108);
        entry.compressed = ReadInt32(raw + 112);
        entry.reserved = ReadInt32(raw + 116);
        entry.unpackedSize = ReadInt32(raw + 120);
        const char* check = nullptr;
        // Signs are tested before the sum, or an offset of 100 with a size of -50 would pass as
        // ending at 50. The sum itself is made in 64 bits, so two large values cannot wrap below
        // the length.
        if (entry.offset < 0 || entry.storedSize < 0 || entry.unpackedSize < 0) {
            check = "negative offset or size";
        } else if (static_cast<int64_t>(entry.offset) + entry.storedSize > info.length) {
            check = "stored bytes past the end of the archive";
        } else if (entry.compressed && entry.unpackedSize > kMaxUnpackedSize) {
            check = "unpacked size over 256 MiB";
        }
        if (check) {
            DebugError("FileSystem::AddDataFile: archive %s refused: entry %d (%s): %s\n", archive, i,
                       entry.name, check);
            return false;
        }
        entry.hash = HashName(entry.name);
    }
    return true;
}

// An uncompressed entry is served as a window on the archive, in memory or on disk; a compressed
// one is unpacked whole into a MemFile of its own. The offsets and sizes are used unchecked
// because ReadEntryTable has already bounded them.
File* FileSystem::OpenEntry(const DataFileInfo& info, const DataFileEntry& entry) {
    if (!entry.compressed) {
        if (info.block) {
            auto* file = new MemFile;
            file->SetSharedBuffer(info.block, info.block.get() + entry.offset, entry.storedSize);
            return file;
        }
        return new DataFile(info.file, entry.offset, entry.storedSize);
    }
    unsigned char* unpacked = nullptr;
    if (info.block) {
        unpacked = Unpack(info.block.get() + entry.offset, entry.storedSize, entry.unpackedSize);
    } else {
        // This temporary window limits the read to the entry's stored bytes; they are needed only
        // until Unpack has run and are freed whether it worked or not.
        DataFile stored(info.file, entry.offset, entry.storedSize);
        auto* bytes = new (std::nothrow) unsigned char[entry.storedSize > 0 ? entry.storedSize : 1];
        if (bytes && stored.Read(bytes, entry.storedSize) == entry.storedSize) {
            unpacked = Unpack(bytes, entry.storedSize, entry.unpackedSize);
        }
        delete[] bytes;
    }
    if (!unpacked) {
        DebugError("FileSystem::Open: entry %s of archive %s cannot be unpacked to %d bytes\n", entry.name,
                   info.name.c_str(), entry.unpackedSize);
        return nullptr;
    }
    auto* file = new MemFile;
    // The MemFile takes over the unpacked block, so it is not freed here.
    file->SetBuffer(unpacked, entry.unpackedSize, true);
    return file;
}

// Looks through the open archives, then the refused ones, and warns only if neither has the name.
// One call removes one match, the oldest, so an archive added twice needs two removals.
void FileSystem::RemoveDataFile(const char* name) {
    DebugTrace("FileSystem::RemoveDataFile: %s\n", name ? name : "");
    std::string resolved = ResolveForOpen(name);
    for (auto it = dataFiles.begin(); it != dataFiles.end(); ++it) {
        if ((*it)->name == resolved) {
            // Drops only the file system's share; files still open from the archive keep its File
            // alive.
            dataFiles.erase(it);
            return;
        }
    }
    auto refused = std::find(refusedDataFiles.begin(), refusedDataFiles.end(), resolved);
    if (refused != refusedDataFiles.end()) {
        refusedDataFiles.erase(refused); // its refusal was logged when it was added
        return;
    }
    DebugWarning("FileSystem::RemoveDataFile <%s> not found\n", name ? name : "");
}
