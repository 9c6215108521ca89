#pragma once
// kit::io: the streams every kit reads and writes its files through, and the 12-byte
// chunk header of the kits' binary files.
//
// A Stream is a handful of callbacks (read, write, skip, close) and their user data:
// a stream over a game file, over memory, or over a file opened by name. Names are
// opened through a file-system hook table that the game installs (then aliases and
// archives work for kit files too); a name that begins with an installed device
// prefix ("RW:") goes to that device's hooks instead. With no hooks installed a name
// is read from the disk as it is.
//
// A chunk header is three little-endian 32-bit words: type, body size, version.
// Readers check every size against the bytes they have.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kit::io {

// [SECTION] Streams
struct StreamCallbacks {
    size_t (*read)(void* user, void* buffer, size_t size) = nullptr;      // bytes read
    bool (*write)(void* user, const void* buffer, size_t size) = nullptr; // true when all were written
    bool (*skip)(void* user, size_t count) = nullptr;
    bool (*close)(void* user) = nullptr; // called once, by Close or the destructor
    void* user = nullptr;
};

class Stream {
public:
    explicit Stream(const StreamCallbacks& callbacks) : callbacks(callbacks) {}
    ~Stream() { Close(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    size_t Read(void* buffer, size_t size);
    bool Write(const void* buffer, size_t size);
    bool Skip(size_t count);
    bool Close();
    bool IsOpen() const { return open; }

private:
    StreamCallbacks callbacks;
    bool open = true;
};

std::unique_ptr<Stream> OpenCallbackStream(const StreamCallbacks& callbacks);
// Reads borrowed bytes, which must outlive the stream.
std::unique_ptr<Stream> OpenMemoryStream(std::span<const uint8_t> bytes);
// Everything left in a stream.
std::vector<uint8_t> ReadRest(Stream& stream);

// [SECTION] Files by name
enum OpenFlags : unsigned { kOpenRead = 1, kOpenWrite = 2, kOpenAppend = 8 };
enum SeekMode : int { kSeekStart = 1, kSeekCurrent = 2, kSeekEnd = 3 };
constexpr int kErrorNone = 0;
constexpr int kErrorOpenFailed = 3;

struct FileSystemHooks {
    // A handle for the open file, or null with *error set.
    void* (*open)(void* context, const char* name, unsigned flags, int* error) = nullptr;
    void (*close)(void* context, void* file) = nullptr;
    size_t (*read)(void* context, void* file, void* buffer, size_t size) = nullptr;
    size_t (*write)(void* context, void* file, const void* buffer, size_t size) = nullptr;
    // The new position, or -1 when the seek was refused.
    int64_t (*setPosition)(void* context, void* file, int64_t offset, int mode) = nullptr;
    bool (*isEof)(void* context, void* file) = nullptr;
    bool (*exists)(void* context, const char* name) = nullptr;
    void* context = nullptr;
};

// The hooks for names without an installed device prefix.
void InstallFileSystem(const FileSystemHooks& hooks);
// The hooks for names that begin with `prefix` (for example "RW:").
void InstallDevice(const std::string& prefix, const FileSystemHooks& hooks);
// Removes the default hooks and every device.
void UninstallFileSystem();
bool IsFileSystemInstalled();

std::unique_ptr<Stream> OpenFileStream(const char* name, unsigned flags, int* error = nullptr);
bool FileExists(const char* name);

// [SECTION] Chunk headers
constexpr size_t kChunkHeaderSize = 12;

struct ChunkHeader {
    uint32_t type = 0;
    uint32_t size = 0; // of the body, which follows the header
    uint32_t version = 0;
};

// The header at the start of `bytes`; false when fewer than 12 bytes are there.
bool ReadChunkHeader(std::span<const uint8_t> bytes, ChunkHeader& header);
void AppendChunkHeader(std::vector<uint8_t>& out, const ChunkHeader& header);
// The first chunk of `type` among the chunks that follow each other in `bytes`;
// `body` is its body. False when there is none or a header or body is cut short.
bool FindChunk(std::span<const uint8_t> bytes, uint32_t type, ChunkHeader& header,
               std::span<const uint8_t>& body);
// Drops the chunk at the start of `bytes`; false when it is cut short.
bool SkipChunk(std::span<const uint8_t>& bytes);

// The same over a stream.
bool ReadChunkHeader(Stream& stream, ChunkHeader& header);
bool WriteChunkHeader(Stream& stream, const ChunkHeader& header);
// Skips chunks of other types; on success the stream stands at the found body.
bool FindChunk(Stream& stream, uint32_t type, ChunkHeader& header);

} // namespace kit::io
