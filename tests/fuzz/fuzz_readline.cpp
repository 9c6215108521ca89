// The input as text: memory, a loose file and archive entries (stored and compressed,
// cached and on disk) all give the same lines.
#include "core/FileSystem.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/packer/packer.h"

#include <cstring>
#include <vector>

namespace {

// Reads the file to its end and closes it, so the caller must not use the pointer afterwards; a
// null file gives an empty list.
std::vector<std::string> Lines(File* file) {
    std::vector<std::string> lines;
    std::string line;
    while (file && file->ReadLine(line)) {
        lines.push_back(line);
    }
    fuzz::Check(!file || file->Eof());
    FileSystem::Instance()->Close(file);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    FileSystem& files = *FileSystem::Instance();
    auto* block = new unsigned char[size + 1];
    // With size 0 the data pointer may be null, which memcpy does not accept even for zero bytes.
    if (size > 0) {
        std::memcpy(block, data, size);
    }
    const std::vector<std::string> expected = Lines(files.OpenMemory(block, static_cast<int>(size)));

    // Pieces from a small buffer never hold a line end and never run past the block.
    auto* again = new unsigned char[size + 1];
    if (size > 0) {
        std::memcpy(again, data, size);
    }
    File* memory = files.OpenMemory(again, static_cast<int>(size));
    // The first byte sets the buffer size, 2 to 17: a byte of 35 gives 35 % 16 = 3, so n is 5 and
    // a piece holds at most 4 characters before its terminator.
    int n = size > 0 ? 2 + data[0] % 16 : 2;
    std::vector<char> buffer(static_cast<size_t>(n));
    while (memory->ReadLine(buffer.data(), n)) {
        fuzz::Check(std::strlen(buffer.data()) <= static_cast<size_t>(n - 1));
        fuzz::Check(std::strchr(buffer.data(), '\n') == nullptr);
    }
    files.Close(memory);

    fuzz::WriteInput("data/text.txt", data, size);
    fuzz::Check(Lines(files.OpenRead("data\\text.txt")) == expected);

    std::vector<uint8_t> bytes(data, data + size);
    for (bool store : {true, false}) {
        std::vector<uint8_t> archive;
        std::string error;
        // The second entry starts with a line break and an 'x', so a read that runs on past the
        // end of the first entry would give extra lines and fail the comparison.
        fuzz::Check(packer::PackEntries({{"data\\entry.txt", bytes}, {"data\\next.txt", {'\n', 'x'}}}, store,
                                        archive, error));
        fuzz::WriteInput("data/lines.dat", archive.data(), archive.size());
        for (bool cached : {false, true}) {
            files.AddDataFile("data\\lines.dat", cached);
            // Asked for in other letter case than it was packed with, the entry must still be
            // found.
            fuzz::Check(Lines(files.OpenRead("DATA\\Entry.txt")) == expected);
            // Each round adds the same archive path again, so it has to be gone before the next
            // one.
            files.RemoveDataFile("data\\lines.dat");
        }
    }
    return 0;
}
