/*
 * Implements line reading and formatted writing once in the base class and gives three kinds of
 * file the byte access beneath them. ReadLine strips the line ends from what ReadLineBytes
 * delivers, and Printf hands finished text to WriteText, so for text a kind supplies just those
 * two. StdFile works on a stdio stream and remembers a failed write until Close, which then keeps
 * the old target of a safe save. MemFile and DataFile track their own position and set overrun
 * when a request comes up short.
 */
#include "core/File.h"

#include "core/Debug.h"
#include "kit/os/disk.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>

// [SECTION] File: the shared line reading and formatting
char* File::ReadLine(char* buffer, int size) {
    if (!buffer || size < 2) {
        DebugError("File::ReadLine: a line buffer needs at least 2 bytes, not %d\n", size);
        return nullptr;
    }
    int count = ReadLineBytes(buffer, size - 1);
    if (count <= 0) {
        buffer[0] = '\0';
        return nullptr;
    }
    // The terminator goes where the line end began: "ab\r\n" has count 4 and becomes "ab", while a
    // lone "\n" gives an empty string, not null.
    if (buffer[count - 1] == '\n') {
        --count;
        if (count > 0 && buffer[count - 1] == '\r') {
            --count;
        }
    }
    buffer[count] = '\0';
    return buffer;
}

bool File::ReadLine(std::string& line) {
    line.clear();
    char piece[4096];
    // Tells an empty line from the end of the file, since both leave line empty.
    bool gotAny = false;
    for (;;) {
        int count = ReadLineBytes(piece, sizeof piece);
        if (count <= 0) {
            break;
        }
        gotAny = true;
        line.append(piece, static_cast<size_t>(count));
        if (piece[count - 1] == '\n') {
            break;
        }
    }
    // Stripped only after the pieces are joined, because a "\r" and its "\n" can fall into two
    // different pieces.
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return gotAny;
}

void File::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass needs its own copy; each way out ends
    // both lists.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    // vsnprintf returns the full length without the terminator, so 511 characters still fit here
    // and 512 take the second pass.
    if (static_cast<size_t>(length) < sizeof small) {
        va_end(copy);
        WriteText(small, static_cast<size_t>(length));
        return;
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    WriteText(text.data(), static_cast<size_t>(length));
}

// [SECTION] StdFile
StdFile::~StdFile() {
    // A file deleted without Close is still committed here. Inside a destructor this runs
    // StdFile's own Close, not an override in a derived class.
    if (stream) {
        Close();
    }
}

bool StdFile::Open(const char* name, const char* mode) {
    if (stream) {
        Close();
    }
    if (!name || !*name || !mode) {
        return false;
    }
    std::string disk = kit::os::DiskPath(name);
    writeFailed = false;
    diskName = disk;
    readOnly = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    bool safeSave = mode[0] == 'w' && std::strchr(mode, '+') == nullptr;
    if (safeSave) {
        stream = kit::os::CreateTemporaryBeside(disk, tempPath);
        if (stream) {
            // Set only once the temporary exists, because Close takes a non-empty targetPath as
            // the sign of a safe save.
            targetPath = disk;
        }
    } else {
        stream = std::fopen(disk.c_str(), mode);
        // Linux opens a folder for reading; the game only ever means a file.
        struct stat info;
        if (stream && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
            std::fclose(stream);
            stream = nullptr;
        }
    }
    return stream != nullptr;
}

bool StdFile::Close() {
    if (!stream) {
        return true;
    }
    bool ok = !writeFailed;
    if (!targetPath.empty()) {
        // The order matters: the bytes are flushed and the stream closed before the rename, so a
        // failed write is known before the target is replaced. fclose stands left of && to run
        // even after a failure, which skips the flush and the rename.
        ok = ok && (syncToDisk ? kit::os::FlushToDisk(stream) : kit::os::FlushToSystem(stream));
        ok = (std::fclose(stream) == 0) && ok;
        stream = nullptr;
        ok = ok && kit::os::ReplaceDiskFile(tempPath, targetPath);
        if (!ok) {
            std::remove(tempPath.c_str());
            DebugError("StdFile::Close: could not save %s, the old file is kept\n", targetPath.c_str());
        }
        targetPath.clear();
        tempPath.clear();
    } else {
        bool writing = writeFailed || !readOnly;
        ok = (std::fclose(stream) == 0) && ok;
        stream = nullptr;
        if (!ok && writing) {
            DebugError("StdFile::Close: could not write %s\n", diskName.c_str());
        }
    }
    writeFailed = false;
    return ok;
}

int StdFile::Read(void* buffer, int size) {
    if (!stream || size <= 0) {
        return 0;
    }
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), stream));
}

int StdFile::Write(const void* buffer, int size) {
    if (!stream || size <= 0) {
        return 0;
    }
    size_t written = kit::os::WriteBytes(stream, buffer, static_cast<size_t>(size));
    // Kept until Close, since Printf returns nothing and a caller may ignore the short count.
    if (written != static_cast<size_t>(size)) {
        writeFailed = true;
    }
    return static_cast<int>(written);
}

bool StdFile::Eof() { return stream ? std::feof(stream) != 0 : true; }

int StdFile::Tell() { return stream ? static_cast<int>(std::ftell(stream)) : 0; }

int StdFile::seek(int offset, int origin) {
    if (!stream) {
        return -1;
    }
    // stdio adds the offset for origin 2, so -4 on a 10-byte file gives 6.
    return std::fseek(stream, offset, origin);
}

int StdFile::Length() {
    if (!stream) {
        return 0;
    }
    long here = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long length = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return static_cast<int>(length);
}

int StdFile::ReadLineBytes(char* buffer, int room) {
    if (!stream) {
        return 0;
    }
    int count = 0;
    while (count < room) {
        int c = std::getc(stream);
        if (c == EOF) {
            break;
        }
        // The "\n" stays in the buffer so that ReadLine can tell a finished line from a full
        // buffer.
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    return count;
}

void StdFile::WriteText(const char* text, size_t length) {
    if (stream && length > 0 && kit::os::WriteBytes(stream, text, length) != length) {
        writeFailed = true;
    }
}

// [SECTION] MemFile
MemFile::~MemFile() {
    if (data) {
        Close();
    }
}

bool MemFile::SetBuffer(void* block, int blockSize, bool ownsBlock) {
    data = static_cast<unsigned char*>(block);
    size = std::max(blockSize, 0);
    owns = ownsBlock;
    return true;
}

bool MemFile::SetSharedBuffer(std::shared_ptr<unsigned char[]> block, unsigned char* start, int blockSize) {
    shared = std::move(block);
    data = start;
    size = std::max(blockSize, 0);
    // The shared pointer frees the block; start may lie in its middle, where delete[] would be
    // invalid.
    owns = false;
    return true;
}

bool MemFile::Open(const char*, const char*) { return false; }

bool MemFile::Close() {
    if (owns) {
        delete[] data;
    }
    shared.reset();
    data = nullptr;
    size = 0;
    return true;
}

int MemFile::Read(void* buffer, int count) {
    // With size 10, position 7 and count 5 this moves 3 bytes and sets overrun; a negative count
    // moves none.
    int moved = std::clamp(std::min(count, size - position), 0, size);
    if (moved > 0) {
        std::memcpy(buffer, data + position, static_cast<size_t>(moved));
    }
    position += moved;
    if (moved != count) {
        overrun = true;
    }
    return moved;
}

int MemFile::Write(const void* buffer, int count) {
    if (shared) {
        overrun = true; // an archive's block is read-only
        return 0;
    }
    int moved = std::clamp(std::min(count, size - position), 0, size);
    if (moved > 0) {
        std::memcpy(data + position, buffer, static_cast<size_t>(moved));
    }
    position += moved;
    if (moved != count) {
        overrun = true;
    }
    return moved;
}

int MemFile::seek(int offset, int origin) {
    // Wider than int, so that position plus offset cannot overflow before the range check.
    long long target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<long long>(position) + offset;
        break;
    case 2:
        target = static_cast<long long>(size) - offset;
        break;
    default:
        return -1;
    }
    // A target equal to size is allowed and means the end; Eof turns true only with the next
    // request that comes up short.
    if (target < 0 || target > size) {
        return -1;
    }
    position = static_cast<int>(target);
    overrun = false;
    return 0;
}

int MemFile::ReadLineBytes(char* buffer, int room) {
    int left = size - position;
    if (left <= 0 || room <= 0) {
        overrun = true;
        return 0;
    }
    // With room for 8 and 3 bytes left without a "\n", the result is 3 and overrun is set; a full
    // buffer leaves it alone, as the line may go on.
    int window = std::min(room, left);
    const void* newline = std::memchr(data + position, '\n', static_cast<size_t>(window));
    int count = newline ? static_cast<int>(static_cast<const unsigned char*>(newline) - (data + position)) + 1
                        : window;
    std::memcpy(buffer, data + position, static_cast<size_t>(count));
    position += count;
    if (!newline && count < room) {
        overrun = true; // the block ended inside the line
    }
    return count;
}

void MemFile::WriteText(const char* text, size_t length) {
    Write(text, static_cast<int>(std::min(length, static_cast<size_t>(0x7fffffff))));
}

// [SECTION] DataFile
DataFile::DataFile(std::shared_ptr<File> archiveFile, int offset, int size)
    : archive(std::move(archiveFile)), base(offset), entrySize(std::max(size, 0)) {}

int DataFile::Read(void* buffer, int count) {
    int want = std::max(0, std::min(count, entrySize - position));
    int got = 0;
    // The archive's own position is shared with its other users, so each read first seeks to this
    // entry's place.
    if (want > 0 && archive && archive->seek(base + position, 0) == 0) {
        got = std::max(0, archive->Read(buffer, want));
    }
    position += got;
    if (got != count) {
        overrun = true;
    }
    return got;
}

int DataFile::seek(int offset, int origin) {
    long long target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<long long>(position) + offset;
        break;
    case 2:
        target = static_cast<long long>(entrySize) + offset;
        break;
    default:
        DebugMessageBox("DataFile::seek unknown mode(%d)\n", origin);
        return -1;
    }
    if (target < 0 || target > entrySize) {
        return -1;
    }
    position = static_cast<int>(target);
    overrun = false;
    return 0;
}

int DataFile::ReadLineBytes(char* buffer, int room) {
    int window = std::min(room, entrySize - position);
    if (window <= 0 || !archive || archive->seek(base + position, 0) != 0) {
        overrun = true;
        return 0;
    }
    // Reads the whole window but keeps only the part up to the "\n": from "ab\ncd" 3 bytes count,
    // position advances by 3, and the next read seeks back to "cd". Bytes after the count are
    // leftovers for the caller to ignore.
    int got = std::max(0, archive->Read(buffer, window));
    if (got <= 0) {
        overrun = true;
        return 0;
    }
    const void* newline = std::memchr(buffer, '\n', static_cast<size_t>(got));
    int count = newline ? static_cast<int>(static_cast<const char*>(newline) - buffer) + 1 : got;
    position += count;
    if (!newline && count < room) {
        overrun = true;
    }
    return count;
}
