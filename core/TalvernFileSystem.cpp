/*
 * Adapts the game's File and FileSystem to the callback tables of kit::io. There are two routes: a
 * stream wrapped around a File that is already open, and hooks through which a kit opens files by
 * name. The hooks come in two variants that differ in how they open a name and test that it
 * exists; reading, writing, seeking and closing are shared. The void pointers handed to the kit
 * are File objects or, for streams, a small heap record holding one, and each kind must come back
 * through its own close function.
 */
#include "core/TalvernFileSystem.h"

#include "core/Debug.h"
#include "core/FileSystem.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

struct FileStreamData {
    File* file;
};

File* AsFile(void* file) { return static_cast<File*>(file); }

// File takes int sizes while the kit passes size_t. Cutting at INT_MAX keeps a huge size from
// turning negative in the cast.
int ClampSize(size_t size) { return size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size); }

kit::io::FileSystemHooks Hooks(void* (*open)(void*, const char*, unsigned, int*),
                               bool (*exists)(void*, const char*)) {
    kit::io::FileSystemHooks hooks;
    hooks.open = open;
    hooks.close = TalvernFileSystem::Close;
    hooks.read = TalvernFileSystem::Read;
    hooks.write = TalvernFileSystem::Write;
    hooks.setPosition = TalvernFileSystem::SetPosition;
    hooks.isEof = TalvernFileSystem::IsEOF;
    hooks.exists = exists;
    return hooks;
}

// Only a prefix at the very start and in the same case is removed: "TLV:a.txt" gives "a.txt",
// while "tlv:a.txt" stays whole.
std::string WithoutDevice(const char* name, const char* device) {
    size_t length = std::strlen(device);
    return std::strncmp(name, device, length) == 0 ? std::string(name + length) : std::string(name);
}

} // namespace

// [SECTION] Custom streams over a File
std::unique_ptr<kit::io::Stream> CreateFileStreamCustom(File* file) {
    if (!file) {
        return nullptr;
    }
    kit::io::StreamCallbacks callbacks;
    callbacks.read = FileStreamRead;
    callbacks.write = FileStreamWrite;
    callbacks.skip = FileStreamSkip;
    callbacks.close = FileStreamClose;
    // FileStreamClose frees this record; until then the callbacks reach the File through it.
    callbacks.user = new FileStreamData{file};
    return kit::io::OpenCallbackStream(callbacks);
}

size_t FileStreamRead(void* data, void* buffer, size_t size) {
    int count = static_cast<FileStreamData*>(data)->file->Read(buffer, ClampSize(size));
    // A negative count must not reach the cast, where -1 would become an enormous size.
    return count > 0 ? static_cast<size_t>(count) : 0;
}

bool FileStreamWrite(void* data, const void* buffer, size_t size) {
    // A partial write counts as failure.
    return static_cast<FileStreamData*>(data)->file->Write(buffer, ClampSize(size)) == ClampSize(size);
}

bool FileStreamSkip(void* data, size_t offset) {
    static_cast<FileStreamData*>(data)->file->seek(ClampSize(offset), 1);
    return true;
}

bool FileStreamClose(void* data) {
    auto* stream = static_cast<FileStreamData*>(data);
    // The File goes first, because its pointer is read from the record that is deleted next.
    FileSystem::Instance()->Close(stream->file);
    delete stream;
    return true;
}

// [SECTION] TalvernFileSystem
const char* TalvernFileSystem::ModeOf(unsigned flags) {
    // The flags are matched as one value, not bit by bit, so read and write together (3) get null.
    switch (flags) {
    case kit::io::kOpenRead:
        return "rb";
    case kit::io::kOpenWrite:
        return "wb";
    case kit::io::kOpenAppend:
        return "ab";
    default:
        return nullptr;
    }
}

void* TalvernFileSystem::Open(void*, const char* name, unsigned flags, int* error) {
    FileSystem& files = *FileSystem::Instance();
    // The device prefix comes off before aliases are resolved, so ResolvePath sees the plain game
    // name.
    std::string resolved = files.ResolvePath(WithoutDevice(name, "TLV:"));
    const char* mode = ModeOf(flags);
    if (!mode) {
        DebugError("TalvernFileSystem::Open: open flags %u are not one of read, write or append: %s\n", flags,
                   resolved.c_str());
        *error = kit::io::kErrorOpenFailed;
        return nullptr;
    }
    // The last argument is true here and false in OpenPassthrough, which keeps to the disk.
    File* file = files.Open(resolved.c_str(), mode, true);
    if (!file) {
        DebugTrace("TalvernFileSystem open failed\n");
        *error = kit::io::kErrorOpenFailed;
        return nullptr;
    }
    return file;
}

void* TalvernFileSystem::OpenPassthrough(void*, const char* name, unsigned flags, int* error) {
    FileSystem& files = *FileSystem::Instance();
    std::string resolved = files.ResolvePath(name);
    // The cut comes after alias resolution and takes everything through the first colon: a
    // resolved "RW:music\a.wav" becomes "music\a.wav".
    size_t colon = resolved.find(':');
    if (colon != std::string::npos) {
        resolved.erase(0, colon + 1);
    }
    const char* mode = ModeOf(flags);
    if (!mode) {
        DebugError("TalvernFileSystem::Open: open flags %u are not one of read, write or append: %s\n", flags,
                   resolved.c_str());
        *error = kit::io::kErrorOpenFailed;
        return nullptr;
    }
    File* file = files.Open(resolved.c_str(), mode, false);
    if (!file) {
        *error = kit::io::kErrorOpenFailed;
    }
    return file;
}

void TalvernFileSystem::Close(void*, void* file) { FileSystem::Instance()->Close(AsFile(file)); }

size_t TalvernFileSystem::Read(void*, void* file, void* buffer, size_t size) {
    int count = AsFile(file)->Read(buffer, ClampSize(size));
    return count > 0 ? static_cast<size_t>(count) : 0;
}

size_t TalvernFileSystem::Write(void*, void* file, const void* buffer, size_t size) {
    int count = AsFile(file)->Write(buffer, ClampSize(size));
    return count > 0 ? static_cast<size_t>(count) : 0;
}

int64_t TalvernFileSystem::SetPosition(void*, void* file, int64_t offset, int mode) {
    File* f = AsFile(file);
    if (mode < kit::io::kSeekStart || mode > kit::io::kSeekEnd) {
        DebugError("TalvernFileSystem::SetPosition: Illegal Seek mode (%d)\n", mode);
        return -1;
    }
    // The range test runs before the cast, so an offset that does not fit an int is refused rather
    // than altered. The kit's modes 1 to 3 become origins 0 to 2: mode 3, the end, is passed as 2.
    if (offset < INT_MIN || offset > INT_MAX || f->seek(static_cast<int>(offset), mode - 1) != 0) {
        return -1;
    }
    // The kit expects the resulting position, not the status that seek returns.
    return f->Tell();
}

bool TalvernFileSystem::IsEOF(void*, void* file) { return AsFile(file)->Eof(); }

bool TalvernFileSystem::FileExists(void*, const char* name) {
    return FileSystem::Instance()->FileExists(WithoutDevice(name, "TLV:").c_str());
}

// Tests by opening the file for reading and closing it at once. The name goes through the same
// steps as in OpenPassthrough, so both look for the same file; change them together.
bool TalvernFileSystem::PassthroughFileExists(void*, const char* name) {
    std::string resolved = FileSystem::Instance()->ResolvePath(name);
    size_t colon = resolved.find(':');
    if (colon != std::string::npos) {
        resolved.erase(0, colon + 1);
    }
    if (File* file = FileSystem::Instance()->Open(resolved.c_str(), "rb", false)) {
        FileSystem::Instance()->Close(file);
        return true;
    }
    return false;
}

// [SECTION] Installation
void RwInstallFileSystem() {
    // One set of hooks serves both as the default file system and under "TLV:", so WithoutDevice
    // has to accept names with and without the prefix.
    kit::io::FileSystemHooks talvern = Hooks(TalvernFileSystem::Open, TalvernFileSystem::FileExists);
    kit::io::InstallFileSystem(talvern);
    kit::io::InstallDevice("TLV:", talvern);
    kit::io::InstallDevice(
        "RW:", Hooks(TalvernFileSystem::OpenPassthrough, TalvernFileSystem::PassthroughFileExists));
}

void RwUninstallFileSystem() { kit::io::UninstallFileSystem(); }
