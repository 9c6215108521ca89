#pragma once
// The game reads and writes every byte through File. FileSystem::Open picks the kind
// (a loose file on disk, a block of memory, an entry inside an archive, a scrambled
// text file) and FileSystem::Close closes and deletes it; callers never construct the
// kinds themselves for reading.
//
// One contract for every kind:
// - Read and Write return the count actually moved; Eof is true once a read came up
//   short (stdio's rule), and a successful seek clears it again.
// - A text line ends at "\n"; one "\r" just before it is dropped; the text never
//   holds the line end. ReadLine fails (null or false) only when nothing was left; a
//   last line without "\n" comes back like any other. The char* form gives a line
//   longer than its buffer in pieces of size - 1 bytes and refuses a size below 2.
// - Printf formats any length of text.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class File {
public:
    virtual ~File() = default;

    virtual bool Open(const char* name, const char* mode) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() = 0;
    virtual int Read(void* buffer, int size) = 0;
    virtual int Write(const void* buffer, int size) = 0;
    virtual bool Eof() = 0;
    virtual int Tell() = 0;
    // Origin 0 from the start, 1 from the current position, 2 from the end; 0 when
    // the position moved.
    virtual int seek(int offset, int origin) = 0;
    virtual int Length() = 0;
    virtual char* ReadLine(char* buffer, int size);
    virtual bool ReadLine(std::string& line);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

protected:
    // Reads at most `room` bytes, stopping just after the first "\n"; 0 when nothing
    // was left.
    virtual int ReadLineBytes(char* buffer, int room) = 0;
    // The text that Printf formatted.
    virtual void WriteText(const char* text, size_t length) = 0;
};

// A loose file on disk. Open takes a game name (backslashes, any case) and finds it
// on disk through kit::os. "w" and "wb" never write the target in place: the bytes go
// to a temporary file beside it, and Close flushes it to disk and renames it over the
// target, so a failed save leaves the old file as it was (Close is false then). A
// scratch save (SetSyncToDisk(false): files fetched again when lost, such as
// downloads) renames without waiting for the disk first.
class StdFile : public File {
public:
    StdFile() = default;
    ~StdFile() override;
    StdFile(const StdFile&) = delete;
    StdFile& operator=(const StdFile&) = delete;

    bool Open(const char* name, const char* mode) override;
    bool Close() override;
    bool IsOpen() override { return stream != nullptr; }
    int Read(void* buffer, int size) override;
    int Write(const void* buffer, int size) override;
    bool Eof() override;
    int Tell() override;
    int seek(int offset, int origin) override;
    int Length() override;
    void SetSyncToDisk(bool sync) { syncToDisk = sync; }

protected:
    int ReadLineBytes(char* buffer, int room) override;
    void WriteText(const char* text, size_t length) override;

    std::FILE* stream = nullptr;

private:
    std::string targetPath; // disk path of a safe save's target, empty otherwise
    std::string tempPath;
    std::string diskName;
    bool readOnly = true;
    bool writeFailed = false;
    bool syncToDisk = true;
};

// A block of memory: a whole cached archive or an unpacked archive entry. The block
// is owned (freed with delete[] on Close), borrowed, or shared with the archive it
// came from, which then stays alive while the file is open.
class MemFile : public File {
public:
    MemFile() = default;
    ~MemFile() override;
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    // For fresh MemFile objects: owns = true hands over a block made with new[].
    bool SetBuffer(void* data, int size, bool owns);
    // Reads `size` bytes at `data` inside a block that others share (read-only).
    bool SetSharedBuffer(std::shared_ptr<unsigned char[]> block, unsigned char* data, int size);
    const std::shared_ptr<unsigned char[]>& GetSharedBlock() const { return shared; }
    unsigned char* GetData() const { return data; }

    bool Open(const char* name, const char* mode) override;
    bool Close() override;
    bool IsOpen() override { return data != nullptr; }
    int Read(void* buffer, int size) override;
    int Write(const void* buffer, int size) override;
    bool Eof() override { return overrun; }
    int Tell() override { return position; }
    // Origin 2 counts backwards from the end (offset 4 on 10 bytes gives 6). A
    // position outside 0..size is refused (-1) and the position kept.
    int seek(int offset, int origin) override;
    int Length() override { return size; }

protected:
    int ReadLineBytes(char* buffer, int room) override;
    void WriteText(const char* text, size_t length) override;

private:
    unsigned char* data = nullptr;
    int size = 0;
    bool owns = true;
    int position = 0;
    bool overrun = false;
    std::shared_ptr<unsigned char[]> shared;
};

// A read-only window onto one entry of an archive that stays on disk. It never reads
// a byte outside its entry; the archive file is shared, so removing the archive while
// the entry is open is harmless.
class DataFile : public File {
public:
    DataFile(std::shared_ptr<File> archive, int offset, int size);

    bool Open(const char*, const char*) override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    int Read(void* buffer, int size) override;
    int Write(const void*, int) override { return 0; }
    bool Eof() override { return overrun; }
    int Tell() override { return position; }
    // Origin 2 adds the offset to the entry size (offset -4 on 10 bytes gives 6). A
    // position outside 0..size is refused (-1) and the position kept.
    int seek(int offset, int origin) override;
    int Length() override { return entrySize; }

protected:
    int ReadLineBytes(char* buffer, int room) override;
    void WriteText(const char*, size_t) override {}

private:
    std::shared_ptr<File> archive;
    int base;
    int entrySize;
    int position = 0;
    bool overrun = false;
};
