// Adds an archive made of the input bytes, cached and from disk, and reads every entry
// it names: a hostile archive is refused or its entries fail to open, never more.
#include "core/FileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    fuzz::WriteInput("data/fuzz.dat", data, size);
    FileSystem& files = *FileSystem::Instance();
    // The names the table holds, read as bytes (the fuzzer does not trust the reader).
    std::vector<std::string> names;
    if (size >= 64) {
        int32_t count;
        std::memcpy(&count, data + 32, 4);
        for (size_t i = 0;
             count > 0 && i < static_cast<size_t>(count) && 64 + (i + 1) * 128 <= size && i < 64; ++i) {
            const char* record = reinterpret_cast<const char*>(data + 64 + i * 128);
            names.emplace_back(record, strnlen(record, 104));
        }
    }
    for (bool cached : {false, true}) {
        size_t before = files.GetDataFileCount();
        files.AddDataFile("data\\fuzz.dat", cached);
        if (files.GetDataFileCount() == before) {
            continue;
        }
        for (const std::string& name : names) {
            File* file = files.OpenReadBinary(name.c_str());
            if (!file) {
                continue;
            }
            int length = file->Length();
            fuzz::Check(length >= 0 && length == files.FileLength(name.c_str()));
            std::vector<char> bytes(static_cast<size_t>(length) + 1);
            fuzz::Check(file->Read(bytes.data(), length) == length);
            file->seek(0, 0);
            std::string line;
            while (file->ReadLine(line)) {
            }
            files.Close(file);
        }
        files.RemoveDataFile("data\\fuzz.dat");
        fuzz::Check(files.GetDataFileCount() == before);
    }
    return 0;
}
