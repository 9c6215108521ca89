/*
 * Gives byte streams one interface over memory, installed file system hooks or the disk, and reads
 * and writes chunk headers of three little-endian words. OpenFileStream lets HooksFor choose the
 * source of a name, then fills a callback table whose user pointer carries that source's state;
 * Stream only forwards to the table. Closing hands the state back to its callback, which releases
 * it. A mutex guards the table of installed hooks, but not the use of a stream.
 */
#include "kit/io/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace kit::io {
namespace {

// [SECTION] Memory streams
struct MemoryStream {
    // A view, not a copy: the caller's bytes must outlive the stream. `position` never passes
    // their size, so the subtractions below cannot wrap.
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

size_t MemoryRead(void* user, void* buffer, size_t size) {
    auto* memory = static_cast<MemoryStream*>(user);
    size_t count = std::min(size, memory->bytes.size() - memory->position);
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (count > 0) {
        std::memcpy(buffer, memory->bytes.data() + memory->position, count);
    }
    memory->position += count;
    return count;
}

bool MemorySkip(void* user, size_t count) {
    auto* memory = static_cast<MemoryStream*>(user);
    // Compares with what is left, because `position + count` could wrap. A skip that is too long
    // ends at the end, so later reads return 0.
    if (count > memory->bytes.size() - memory->position) {
        memory->position = memory->bytes.size();
        return false;
    }
    memory->position += count;
    return true;
}

bool MemoryClose(void* user) {
    delete static_cast<MemoryStream*>(user);
    return true;
}

// [SECTION] Files through the hooks
std::mutex hooksMutex;
// Speaks only for the default hooks; devices are matched whether or not it is set.
bool installed = false;
FileSystemHooks defaultHooks;
std::map<std::string, FileSystemHooks> devices;

struct HookedFile {
    // A copy, so files already open keep their hooks when others are installed or all are removed.
    // The context behind them must still live until the close.
    FileSystemHooks hooks;
    void* file;
};

size_t HookedRead(void* user, void* buffer, size_t size) {
    auto* hooked = static_cast<HookedFile*>(user);
    return hooked->hooks.read ? hooked->hooks.read(hooked->hooks.context, hooked->file, buffer, size) : 0;
}

bool HookedWrite(void* user, const void* buffer, size_t size) {
    auto* hooked = static_cast<HookedFile*>(user);
    // A short write counts as failure, though part of the data may already be written.
    return hooked->hooks.write &&
           hooked->hooks.write(hooked->hooks.context, hooked->file, buffer, size) == size;
}

bool HookedSkip(void* user, size_t count) {
    auto* hooked = static_cast<HookedFile*>(user);
    return hooked->hooks.setPosition &&
           hooked->hooks.setPosition(hooked->hooks.context, hooked->file, static_cast<int64_t>(count),
                                     kSeekCurrent) >= 0;
}

bool HookedClose(void* user) {
    auto* hooked = static_cast<HookedFile*>(user);
    if (hooked->hooks.close) {
        hooked->hooks.close(hooked->hooks.context, hooked->file);
    }
    delete hooked;
    return true;
}

// [SECTION] Files straight from the disk (no hooks installed)
size_t DiskRead(void* user, void* buffer, size_t size) {
    return std::fread(buffer, 1, size, static_cast<std::FILE*>(user));
}

bool DiskWrite(void* user, const void* buffer, size_t size) {
    return std::fwrite(buffer, 1, size, static_cast<std::FILE*>(user)) == size;
}

bool DiskSkip(void* user, size_t count) {
    // fseek can move past the end of a file without failing, so a skip that is too long may show
    // only at the next read.
    return std::fseek(static_cast<std::FILE*>(user), static_cast<long>(count), SEEK_CUR) == 0;
}

bool DiskClose(void* user) { return std::fclose(static_cast<std::FILE*>(user)) == 0; }

const char* DiskMode(unsigned flags) {
    // The flags are compared as a whole, so a combination of them has no mode and the open fails.
    switch (flags) {
    case kOpenRead:
        return "rb";
    case kOpenWrite:
        return "wb";
    case kOpenAppend:
        return "ab";
    default:
        return nullptr;
    }
}

// The hooks that handle a name; false when only the disk is there.
bool HooksFor(const char* name, FileSystemHooks& hooks) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    // Devices come before the default hooks. The map is sorted and the first matching prefix wins,
    // so "a:" is tried before "a:b".
    for (const auto& [prefix, device] : devices) {
        if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) {
            // Copied out under the lock and called after it is released, so a hook may itself use
            // these functions without a deadlock.
            hooks = device;
            return true;
        }
    }
    hooks = defaultHooks;
    return installed;
}

uint32_t Word(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutWord(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

// [SECTION] Stream
size_t Stream::Read(void* buffer, size_t size) {
    return open && callbacks.read && size > 0 ? callbacks.read(callbacks.user, buffer, size) : 0;
}

bool Stream::Write(const void* buffer, size_t size) {
    return open && callbacks.write && callbacks.write(callbacks.user, buffer, size);
}

bool Stream::Skip(size_t count) {
    if (!open) {
        return false;
    }
    if (callbacks.skip) {
        return callbacks.skip(callbacks.user, count);
    }
    // Without a skip callback the bytes are read and thrown away: 10000 go as 4096, 4096 and 1808.
    // A short read means failure, with the stream already moved by what was read.
    uint8_t scratch[4096];
    while (count > 0) {
        size_t step = std::min(count, sizeof scratch);
        if (Read(scratch, step) != step) {
            return false;
        }
        count -= step;
    }
    return true;
}

bool Stream::Close() {
    if (!open) {
        return false;
    }
    // Cleared before the callback runs, so a second Close returns false instead of releasing the
    // state twice.
    open = false;
    return callbacks.close ? callbacks.close(callbacks.user) : true;
}

std::unique_ptr<Stream> OpenCallbackStream(const StreamCallbacks& callbacks) {
    return std::make_unique<Stream>(callbacks);
}

std::unique_ptr<Stream> OpenMemoryStream(std::span<const uint8_t> bytes) {
    StreamCallbacks callbacks;
    callbacks.read = MemoryRead;
    callbacks.skip = MemorySkip;
    callbacks.close = MemoryClose;
    callbacks.user = new MemoryStream{bytes, 0};
    return std::make_unique<Stream>(callbacks);
}

// A read that does not fill the piece is taken as the end: 40000 bytes arrive as 16384, 16384 and
// 7232. Read callbacks must therefore return short counts only at the end of the data.
std::vector<uint8_t> ReadRest(Stream& stream) {
    std::vector<uint8_t> bytes;
    uint8_t piece[16384];
    while (size_t count = stream.Read(piece, sizeof piece)) {
        bytes.insert(bytes.end(), piece, piece + count);
        if (count < sizeof piece) {
            break;
        }
    }
    return bytes;
}

// [SECTION] Files by name
void InstallFileSystem(const FileSystemHooks& hooks) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    defaultHooks = hooks;
    installed = true;
}

void InstallDevice(const std::string& prefix, const FileSystemHooks& hooks) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    // Installing a prefix again replaces its hooks.
    devices[prefix] = hooks;
}

void UninstallFileSystem() {
    std::lock_guard<std::mutex> lock(hooksMutex);
    defaultHooks = {};
    installed = false;
    devices.clear();
}

bool IsFileSystemInstalled() {
    std::lock_guard<std::mutex> lock(hooksMutex);
    return installed;
}

std::unique_ptr<Stream> OpenFileStream(const char* name, unsigned flags, int* error) {
    int code = kErrorNone;
    int* errorOut = error ? error : &code;
    *errorOut = kErrorNone;
    if (!name) {
        *errorOut = kErrorOpenFailed;
        return nullptr;
    }
    FileSystemHooks hooks;
    StreamCallbacks callbacks;
    if (HooksFor(name, hooks)) {
        void* file = hooks.open ? hooks.open(hooks.context, name, flags, errorOut) : nullptr;
        if (!file) {
            // A hook's own error code is kept; the general one is used only when it failed without
            // giving any.
            if (*errorOut == kErrorNone) {
                *errorOut = kErrorOpenFailed;
            }
            return nullptr;
        }
        callbacks.read = HookedRead;
        callbacks.write = HookedWrite;
        callbacks.skip = HookedSkip;
        callbacks.close = HookedClose;
        callbacks.user = new HookedFile{hooks, file};
        return std::make_unique<Stream>(callbacks);
    }
    std::string path = name;
    // Only disk paths have their backslashes turned; hooks receive the name as the caller wrote
    // it.
    std::replace(path.begin(), path.end(), '\\', '/');
    const char* mode = DiskMode(flags);
    std::FILE* file = mode ? std::fopen(path.c_str(), mode) : nullptr;
    if (!file) {
        *errorOut = kErrorOpenFailed;
        return nullptr;
    }
    callbacks.read = DiskRead;
    callbacks.write = DiskWrite;
    callbacks.skip = DiskSkip;
    callbacks.close = DiskClose;
    callbacks.user = file;
    return std::make_unique<Stream>(callbacks);
}

bool FileExists(const char* name) {
    if (!name) {
        return false;
    }
    FileSystemHooks hooks;
    if (HooksFor(name, hooks)) {
        // Once hooks handle the name the disk is not tried, and without an `exists` hook the
        // answer is false.
        return hooks.exists && hooks.exists(hooks.context, name);
    }
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

// [SECTION] Chunk headers
bool ReadChunkHeader(std::span<const uint8_t> bytes, ChunkHeader& header) {
    if (bytes.size() < kChunkHeaderSize) {
        return false;
    }
    header.type = Word(bytes.data());
    header.size = Word(bytes.data() + 4);
    header.version = Word(bytes.data() + 8);
    return true;
}

void AppendChunkHeader(std::vector<uint8_t>& out, const ChunkHeader& header) {
    uint8_t bytes[kChunkHeaderSize];
    PutWord(bytes, header.type);
    PutWord(bytes + 4, header.size);
    PutWord(bytes + 8, header.version);
    out.insert(out.end(), bytes, bytes + kChunkHeaderSize);
}

bool SkipChunk(std::span<const uint8_t>& bytes) {
    ChunkHeader header;
    // The header check comes first, so at least a header's length is there and the subtraction
    // cannot wrap. On failure the caller's span is unchanged.
    if (!ReadChunkHeader(bytes, header) || header.size > bytes.size() - kChunkHeaderSize) {
        return false;
    }
    bytes = bytes.subspan(kChunkHeaderSize + header.size);
    return true;
}

// Walks chunks lying side by side, without looking inside their bodies. `body` is a view into the
// caller's bytes; after a failure `header` may hold the last chunk looked at.
bool FindChunk(std::span<const uint8_t> bytes, uint32_t type, ChunkHeader& header,
               std::span<const uint8_t>& body) {
    while (ReadChunkHeader(bytes, header)) {
        if (header.size > bytes.size() - kChunkHeaderSize) {
            return false;
        }
        if (header.type == type) {
            body = bytes.subspan(kChunkHeaderSize, header.size);
            return true;
        }
        bytes = bytes.subspan(kChunkHeaderSize + header.size);
    }
    return false;
}

bool ReadChunkHeader(Stream& stream, ChunkHeader& header) {
    uint8_t bytes[kChunkHeaderSize];
    // The array converts to a span here, so this calls the overload for bytes, not itself.
    return stream.Read(bytes, kChunkHeaderSize) == kChunkHeaderSize && ReadChunkHeader(bytes, header);
}

bool WriteChunkHeader(Stream& stream, const ChunkHeader& header) {
    std::vector<uint8_t> bytes;
    AppendChunkHeader(bytes, header);
    return stream.Write(bytes.data(), bytes.size());
}

// On success the stream stands at the start of the body; the caller must read or skip all of it
// before searching on, or body bytes would be taken for a header.
bool FindChunk(Stream& stream, uint32_t type, ChunkHeader& header) {
    while (ReadChunkHeader(stream, header)) {
        if (header.type == type) {
            return true;
        }
        if (!stream.Skip(header.size)) {
            return false;
        }
    }
    return false;
}

} // namespace kit::io
