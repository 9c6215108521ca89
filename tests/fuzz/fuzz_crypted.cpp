// Reads the input as a scrambled text file, whole lines and in pieces.
#include "core/FileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    fuzz::WriteInput("data/s.txt", data, size);
    FileSystem& files = *FileSystem::Instance();
    File* file = files.OpenCryptedRead("data\\s.txt");
    fuzz::Check(file != nullptr);
    std::vector<std::string> lines;
    std::string line;
    bool zeroByte = false;
    while (file->ReadLine(line)) {
        zeroByte = zeroByte || line.find('\0') != std::string::npos;
        lines.push_back(line);
    }
    files.Close(file);
    if (zeroByte) {
        return 0; // a text with a zero byte cannot come back through a char buffer whole
    }

    // In pieces of n - 1 bytes: joined again they give the same lines.
    int n = size > 0 ? 2 + data[0] % 40 : 2;
    file = files.OpenCryptedRead("data\\s.txt");
    std::vector<char> buffer(static_cast<size_t>(n));
    std::vector<std::string> joinedLines;
    std::string joined;
    while (file->ReadLine(buffer.data(), n)) {
        std::string piece = buffer.data();
        joined += piece;
        if (piece.size() < static_cast<size_t>(n - 1)) {
            joinedLines.push_back(joined);
            joined.clear();
        }
    }
    fuzz::Check(joined.empty() && joinedLines == lines);
    files.Close(file);
    return 0;
}
