/*
 * Turns a folder into one archive held in memory. PackFolder reads the files and names them
 * through EntryName, then hands them to PackEntries, which checks the names, sorts them and lays
 * out the header, the record table and the data. Nothing is written to disk here, and after a
 * failure the archive's content must not be used.
 */
#include "tools/packer/packer.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;

namespace packer {
namespace {

constexpr size_t kHeaderSize = 64;
constexpr size_t kRecordSize = 128;
constexpr size_t kCountOffset = 32;

// Stores the lowest byte first whatever the machine's own order: 300 becomes 44, 1, 0, 0. The four
// bytes must already exist in the vector.
void PutInt32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Changes only A to Z, independent of the locale; bytes above 127 pass through untouched.
std::string Lower(std::string text) {
    for (char& c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') {
            c = static_cast<char>(u - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

// The prefix "Data/Common/" with "Bikes/a.TXT" gives "data\common\bikes\a.txt". An empty prefix,
// or one of slashes alone, adds no leading backslash.
std::string EntryName(const std::string& prefix, const std::string& relativePath) {
    std::string name = prefix;
    std::replace(name.begin(), name.end(), '/', '\\');
    while (!name.empty() && name.back() == '\\') {
        name.pop_back();
    }
    std::string path = relativePath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return Lower(name.empty() ? path : name + "\\" + path);
}

bool PackEntries(std::vector<Entry> entries, bool store, std::vector<uint8_t>& archive, std::string& error) {
    for (Entry& entry : entries) {
        entry.name = Lower(entry.name);
        if (entry.name.size() > kMaxNameLength) {
            error = "entry name longer than 103 bytes: " + entry.name;
            return false;
        }
    }
    // Sorting makes the result independent of the order in which the folder was listed, and it
    // puts equal names side by side for the check below.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].name == entries[i - 1].name) {
            error = "two files give the entry name " + entries[i].name;
            return false;
        }
    }
    // The table is reserved, zero-filled, before any data is added. Two entries give 64 + 2 * 128
    // = 320, which is where the first entry's bytes begin.
    size_t tableEnd = kHeaderSize + entries.size() * kRecordSize;
    archive.assign(tableEnd, 0);
    PutInt32(archive, kCountOffset, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<uint8_t>& bytes = entries[i].bytes;
        std::vector<uint8_t> packed;
        bool compressed = false;
        if (!store && !bytes.empty()) {
            uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
            packed.resize(packedSize);
            // The compressed form is kept only when it is strictly smaller; otherwise the plain
            // bytes are stored and the flag in the record is 0.
            if (compress2(packed.data(), &packedSize, bytes.data(), static_cast<uLong>(bytes.size()),
                          Z_BEST_COMPRESSION) == Z_OK &&
                packedSize < bytes.size()) {
                packed.resize(packedSize);
                compressed = true;
            }
        }
        const std::vector<uint8_t>& stored = compressed ? packed : bytes;
        size_t offset = archive.size();
        // Offsets and sizes must fit a signed 32-bit integer, so both the end of the stored data
        // and the unpacked size are checked.
        if (offset + stored.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
            bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            error = "the archive would be larger than 2 GiB";
            return false;
        }
        size_t record = kHeaderSize + i * kRecordSize;
        // At most 103 bytes are copied, so byte 103 of the record stays zero and ends the name
        // before the offset field at 104.
        std::copy(entries[i].name.begin(), entries[i].name.end(),
                  archive.begin() + static_cast<long>(record));
        PutInt32(archive, record + 104, static_cast<uint32_t>(offset));
        PutInt32(archive, record + 108, static_cast<uint32_t>(stored.size()));
        PutInt32(archive, record + 112, compressed ? 1u : 0u);
        PutInt32(archive, record + 120, static_cast<uint32_t>(bytes.size()));
        archive.insert(archive.end(), stored.begin(), stored.end());
    }
    return true;
}

bool PackFolder(const std::string& folder, const std::string& prefix, bool store,
                std::vector<uint8_t>& archive, std::string& error) {
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        error = "not a folder: " + folder;
        return false;
    }
    std::vector<Entry> entries;
    // Errors while listing go into the code instead of being thrown. They end the loop and are
    // reported after it, so a partial listing is never packed.
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        // Folders get no entry of their own, so an empty one leaves no trace in the archive.
        if (!it->is_regular_file()) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        Entry entry;
        entry.name = EntryName(prefix, fs::relative(it->path(), folder).generic_string());
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            error = "cannot read " + it->path().string();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    if (failure) {
        error = "cannot list " + folder + ": " + failure.message();
        return false;
    }
    return PackEntries(std::move(entries), store, archive, error);
}

} // namespace packer
