// Writes the fuzz targets' seeds from the text fixture: archives from the packer
// (stored and compressed), the fixture's lines scrambled, and the text itself.
#include "core/CryptedStdFile.h"
#include "tools/packer/packer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::path out = argv[2];
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (bool store : {true, false}) {
        std::vector<uint8_t> archive;
        std::string error;
        if (!packer::PackEntries({{"data\\pc\\lines.txt", bytes}, {"data\\pc\\short.txt", {'a', '\r', '\n', 'b'}},
                                  {"data\\empty.txt", {}}},
                                 store, archive, error)) {
            return 1;
        }
        Write(out / "fuzz_archive" / (store ? "stored.dat" : "compressed.dat"), {archive.begin(), archive.end()});
    }
    std::istringstream lines(text);
    std::string line, scrambled;
    while (std::getline(lines, line)) {
        scrambled += CryptedStdFile::Scramble(line) + "\n";
    }
    Write(out / "fuzz_crypted" / "lines.txt", scrambled);
    Write(out / "fuzz_crypted" / "short.txt", CryptedStdFile::Scramble("Key 1") + "\n\nzz\n");
    Write(out / "fuzz_readline" / "lines.txt", text);
    Write(out / "fuzz_readline" / "short.txt", "a\r\nb\n\n\rc");
    return 0;
}
