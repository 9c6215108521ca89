#pragma once
// The archive packer: a folder of loose files in, one archive out, in the format
// FileSystem reads (64-byte header with the entry count at offset 32, 128-byte entry
// records, then the entries' bytes). Entry names are the in-game paths the game asks
// for once its aliases are resolved: the prefix, "\", the path inside the folder with
// backslashes, all lower-cased. Entries are zlib streams when that saves space, unless
// storing is forced. The same input always gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace packer {

constexpr size_t kMaxNameLength = 103;

struct Entry {
    std::string name; // in-game path, as given
    std::vector<uint8_t> bytes;
};

// The archive of the entries (names lower-cased, sorted); false with `error` for a name
// over 103 bytes, a duplicate name after lower-casing, or an archive over 2 GiB.
bool PackEntries(std::vector<Entry> entries, bool store, std::vector<uint8_t>& archive, std::string& error);

// Every file under `folder`, named `prefix` + "\" + its relative path.
bool PackFolder(const std::string& folder, const std::string& prefix, bool store,
                std::vector<uint8_t>& archive, std::string& error);

std::string EntryName(const std::string& prefix, const std::string& relativePath);

} // namespace packer
