// Archives: the same lines from every kind of file, entry lookup, hostile archives,
// archives removed while their files are open, and the packer.
#include "core/FileSystem.h"
#include "tests/support/TestSupport.h"
#include "tools/packer/packer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// With store true the entries are kept as they are; with false the packer compresses those that
// get smaller. A failure is reported here, and the caller goes on with whatever the archive then
// holds.
std::vector<uint8_t> Pack(std::vector<packer::Entry> entries, bool store) {
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_TRUE(packer::PackEntries(std::move(entries), store, archive, error)) << error;
    return archive;
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Writes the lowest byte first, whatever the machine's own order: 3 becomes 03 00 00 00 and -8
// becomes f8 ff ff ff. The four bytes must already exist, as the vector is not grown.
void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

// This and LinesByBuffer read through the two forms of ReadLine, so that a test can hold both to
// the same lines.
std::vector<std::string> LinesByString(File& file) {
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> LinesByBuffer(File& file) {
    std::vector<std::string> lines;
    // Large enough for the longest line expected here, of 5000 characters; a line that did not fit
    // could not compare equal.
    std::vector<char> buffer(8000);
    while (file.ReadLine(buffer.data(), static_cast<int>(buffer.size()))) {
        lines.emplace_back(buffer.data());
    }
    return lines;
}

// Takes the file over and closes it, so the caller must not use the pointer afterwards. A file
// that did not open gives "<null>", which makes a failed comparison readable, and a failed read
// counts as no bytes.
std::string ReadWhole(File* file) {
    if (!file) {
        return "<null>";
    }
    std::string bytes(static_cast<size_t>(file->Length()), '\0');
    bytes.resize(static_cast<size_t>(std::max(file->Read(bytes.data(), static_cast<int>(bytes.size())), 0)));
    FileSystem::Instance()->Close(file);
    return bytes;
}

// The file system is one object for the whole process, so an archive left in it would answer the
// next test's lookups. The fixture therefore notes which archives were really added and checks at
// the end that the count is back where it began.
class ArchiveTest : public ::testing::Test {
protected:
    FileSystem& files = *FileSystem::Instance();
    // Read through files, which is declared above it and so is initialised first.
    size_t archivesAtStart = files.GetDataFileCount();
    std::vector<std::string> added;

    // Notes the archive only when the count went up, so a refused one is not removed again in
    // TearDown. A test that removes an archive itself must also take its name off the list.
    void Add(const std::string& name, bool cached) {
        size_t before = files.GetDataFileCount();
        files.AddDataFile(name.c_str(), cached);
        if (files.GetDataFileCount() > before) {
            added.push_back(name);
        }
    }
    void TearDown() override {
        // Newest first, the reverse of the order in which they were added.
        for (auto it = added.rbegin(); it != added.rend(); ++it) {
            files.RemoveDataFile(it->c_str());
        }
        files.ClearPaths();
        EXPECT_EQ(files.GetDataFileCount(), archivesAtStart);
    }
};

} // namespace

TEST_F(ArchiveTest, EveryKindOfFileReadsTheSameLines) {
    const std::string text = testsupport::ReadFile(testsupport::FixturesFolder() + "/files/lines.txt");
    // The fifth line is far longer than usual text. The sixth shows that a carriage return inside
    // a line, a leading tab and a trailing blank all survive, while the line ends are dropped.
    const std::vector<std::string> expected = {"lf",      "crlf", "", "", std::string(5000, 'q'),
                                               "\tx\ry ", "last"};
    files.SetPath("<PP>", "data\\pc");
    testsupport::WriteFile("data/pc/lines.txt", text);
    Save("data/stored.dat", Pack({{"data\\pc\\stored\\lines.txt", Bytes(text)}}, true));
    Save("data/packed.dat", Pack({{"data\\pc\\packed\\lines.txt", Bytes(text)}}, false));
    Save("data/cstored.dat", Pack({{"data\\pc\\cstored\\lines.txt", Bytes(text)}}, true));
    Save("data/cpacked.dat", Pack({{"data\\pc\\cpacked\\lines.txt", Bytes(text)}}, false));
    Add("data\\stored.dat", false);
    Add("data\\packed.dat", false);
    Add("data\\cstored.dat", true);
    Add("data\\cpacked.dat", true);
    Add(VOSTEK_FILES_ARCHIVE, true);
    File* scrambled = files.OpenCryptedWrite("data\\scrambled.txt");
    ASSERT_NE(scrambled, nullptr);
    for (const std::string& line : expected) {
        scrambled->Printf("%s\n", line.c_str());
    }
    // Closed before it is read back, so that all that was printed is in the file.
    ASSERT_TRUE(files.Close(scrambled));

    // Each source is a function and not an open file, because it is opened twice, once for each
    // form of ReadLine. The changed case and the forward slashes in some paths must still find the
    // entries.
    const std::vector<std::pair<const char*, std::function<File*()>>> sources = {
        {"disk", [&] { return files.OpenRead("<PP>\\lines.txt"); }},
        {"disk archive, stored", [&] { return files.OpenRead("<PP>\\Stored\\lines.txt"); }},
        {"disk archive, compressed", [&] { return files.OpenRead("<PP>\\packed\\LINES.txt"); }},
        {"cached archive, stored", [&] { return files.OpenRead("<PP>/cstored/lines.txt"); }},
        {"cached archive, compressed", [&] { return files.OpenRead("<PP>\\cpacked\\lines.txt"); }},
        {"archive built with the project", [&] { return files.OpenRead("<PP>\\lines.txt", true); }},
        {"scrambled", [&] { return files.OpenCryptedRead("data\\scrambled.txt"); }},
    };
    for (const auto& [kind, open] : sources) {
        File* file = open();
        ASSERT_NE(file, nullptr) << kind;
        EXPECT_EQ(LinesByString(*file), expected) << kind;
        EXPECT_TRUE(file->Eof()) << kind;
        files.Close(file);
        file = open();
        EXPECT_EQ(LinesByBuffer(*file), expected) << kind;
        files.Close(file);
    }
    // The build's archive shadows the loose file; disk only gives the loose one.
    EXPECT_EQ(ReadWhole(files.Open("<PP>\\lines.txt", "rb", false)), text);
}

TEST_F(ArchiveTest, EntriesAreReadFromTheNewestArchive) {
    // Only a.txt is in both archives. It must come from new.dat, added last, while b.txt falls
    // through to the older one; false as the second argument passes the archives by and gives the
    // loose file.
    Save("data/old.dat", Pack({{"data\\a.txt", Bytes("old")}, {"data\\b.txt", Bytes("only old")}}, true));
    Save("data/new.dat", Pack({{"data\\a.txt", Bytes("new")}}, false));
    testsupport::WriteFile("data/a.txt", "loose");
    Add("data\\old.dat", true);
    Add("data\\new.dat", false);
    EXPECT_EQ(ReadWhole(files.OpenReadBinary("DATA\\A.TXT")), "new");
    EXPECT_EQ(ReadWhole(files.OpenReadBinary("data\\b.txt")), "only old");
    EXPECT_EQ(ReadWhole(files.OpenReadBinary("data\\a.txt", false)), "loose");
    EXPECT_EQ(files.FileLength("data\\b.txt"), 8);
    EXPECT_TRUE(files.FileExists("data\\b.txt"));
    files.RemoveDataFile("data\\new.dat");
    // Taken off by hand, since the archive was removed here and TearDown would remove it a second
    // time.
    added.pop_back();
    EXPECT_EQ(ReadWhole(files.OpenReadBinary("data\\a.txt")), "old");
    files.RemoveDataFile("data\\never.dat");
    EXPECT_NE(
        testsupport::ReadLog().find("***WARNING: FileSystem::RemoveDataFile <data\\never.dat> not found\n"),
        std::string::npos);
    // Writing never touches the archives.
    File* out = files.OpenWrite("data\\b.txt");
    ASSERT_NE(out, nullptr);
    out->Printf("disk");
    files.Close(out);
    EXPECT_EQ(testsupport::ReadFile("data/b.txt"), "disk");
    EXPECT_EQ(ReadWhole(files.OpenReadBinary("data\\b.txt")), "only old");
}

TEST_F(ArchiveTest, AnEntryStoredInUpperCaseIsNeverFound) {
    std::vector<uint8_t> archive = Pack({{"data\\up.txt", Bytes("inside")}}, true);
    // The first record's name begins at byte 64, behind the header. The 11 characters replace the
    // same number, so the terminating zero stays. The requested name is put into lower case before
    // the search but the stored one is not, so even the exact spelling misses the entry and the
    // loose file answers.
    std::memcpy(archive.data() + 64, "data\\UP.txt", 11);
    Save("data/upper.dat", archive);
    testsupport::WriteFile("data/up.txt", "loose");
    Add("data\\upper.dat", true);
    EXPECT_EQ(ReadWhole(files.OpenReadBinary("data\\UP.txt")), "loose");
}

TEST_F(ArchiveTest, HostileArchivesAreRefusedAndTheGameGoesOn) {
    const std::vector<uint8_t> good = Pack({{"data\\a.txt", Bytes(std::string(300, 'a'))}}, false);
    // Offsets used by the cases: the count is at 32 in the header, and the records of 128 bytes
    // follow from 64. In a record the name fills 104 bytes, then come the data's offset at 104,
    // the stored size at 108, the compressed mark at 112 and the unpacked size at 120.
    const size_t record = 64;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* logged;
    };
    // Three records would need 64 + 3 * 128 = 448 bytes, more than this small archive has. The
    // size 0x7ffffff0 also tests the arithmetic: added to an offset of 192 or more it passes 2^31
    // - 1, so a sum in 32 signed bits would turn negative and seem to fit.
    const Case cases[] = {
        {"short header", [](auto& b) { b.resize(10); }, "cannot hold the 64-byte header"},
        {"count -1", [](auto& b) { PutInt32(b, 32, -1); }, "entry count -1 does not fit"},
        {"count 2^31-1", [](auto& b) { PutInt32(b, 32, 0x7fffffff); }, "entry count 2147483647 does not fit"},
        {"count beyond the file", [](auto& b) { PutInt32(b, 32, 3); }, "entry count 3 does not fit"},
        {"offset past the end", [&](auto& b) { PutInt32(b, record + 104, static_cast<int32_t>(b.size())); },
         "stored bytes past the end"},
        {"negative offset", [&](auto& b) { PutInt32(b, record + 104, -8); }, "negative offset or size"},
        {"size past the end", [&](auto& b) { PutInt32(b, record + 108, 0x7ffffff0); },
         "stored bytes past the end"},
        {"unterminated name", [&](auto& b) { std::memset(b.data() + record, 'n', 104); },
         "name not terminated"},
        {"huge unpacked size", [&](auto& b) { PutInt32(b, record + 120, 0x7fffffff); },
         "unpacked size over 256 MiB"},
    };
    for (bool cached : {false, true}) {
        for (const Case& c : cases) {
            // Each case damages a fresh copy, so one damage does not carry over into the next.
            std::vector<uint8_t> bytes = good;
            c.damage(bytes);
            Save("data/bad.dat", bytes);
            size_t before = files.GetDataFileCount();
            Add("data\\bad.dat", cached);
            EXPECT_EQ(files.GetDataFileCount(), before) << c.what;
            std::string log = testsupport::ReadLog();
            EXPECT_NE(log.find(std::string("FileSystem::AddDataFile: archive data\\bad.dat refused")),
                      std::string::npos)
                << c.what;
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
            // Its removal, which the caller makes as usual, adds nothing to the refusal.
            files.RemoveDataFile("data\\bad.dat");
            EXPECT_EQ(testsupport::ReadLog().find("RemoveDataFile"), std::string::npos) << c.what;
        }
    }
    files.RemoveDataFile("data\\bad.dat"); // never added, not refused any more
    EXPECT_NE(testsupport::ReadLog().find("RemoveDataFile <data\\bad.dat> not found"), std::string::npos);
}

TEST_F(ArchiveTest, DamagedCompressedEntriesFailToOpen) {
    const std::vector<uint8_t> good = Pack({{"data\\a.txt", Bytes(std::string(300, 'a'))}}, false);
    // The cases need an entry that really is compressed, which the mark shows; for a stored one
    // the damage would mean something else.
    ASSERT_EQ(good[64 + 112], 1);
    // The two lower bytes of the offset, low byte first: 0xc0 and 0x00 give 192. That is enough
    // for an archive far below 64 KiB.
    int32_t offset = good[64 + 104] | good[64 + 105] << 8;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Here the records stay plausible, so the archive is accepted and the fault appears only on
    // opening. The first damage leaves zlib's two header bytes alone and flips the byte behind
    // them; the other two claim 301 and 299 bytes for data that unpacks to 300.
    const Case cases[] = {
        {"bad zlib", [&](auto& b) { b[static_cast<size_t>(offset) + 2] ^= 0xff; }},
        {"unpacked size too large", [&](auto& b) { PutInt32(b, 64 + 120, 301); }},
        {"unpacked size too small", [&](auto& b) { PutInt32(b, 64 + 120, 299); }},
    };
    // The loose file must not step in for the damaged entry: the open has to give null.
    testsupport::WriteFile("data/a.txt", "loose");
    int serial = 0;
    for (bool cached : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> bytes = good;
            c.damage(bytes);
            // A name of its own for each case, so the log search cannot be met by the line of an
            // earlier case. The number has already moved on when the file is saved, hence the
            // serial - 1 below.
            std::string name = "data\\bad" + std::to_string(serial++) + ".dat";
            Save("data/bad" + std::to_string(serial - 1) + ".dat", bytes);
            Add(name, cached);
            EXPECT_EQ(files.OpenReadBinary("data\\a.txt"), nullptr) << c.what;
            EXPECT_NE(testsupport::ReadLog().find("FileSystem::Open: entry data\\a.txt of archive " + name),
                      std::string::npos)
                << c.what;
            files.RemoveDataFile(name.c_str());
            added.pop_back();
        }
    }
}

TEST_F(ArchiveTest, AFileOutlivesItsRemovedArchive) {
    Save("data/a.dat", Pack({{"data\\s.txt", Bytes("stored bytes")}}, true));
    for (bool cached : {true, false}) {
        Add("data\\a.dat", cached);
        File* file = files.OpenReadBinary("data\\s.txt");
        ASSERT_NE(file, nullptr);
        // The archive goes while the file is still unread, so the file must keep hold of its
        // bytes, whether they come from memory or from disk.
        files.RemoveDataFile("data\\a.dat");
        added.pop_back();
        EXPECT_EQ(ReadWhole(file), "stored bytes");
    }
}

TEST_F(ArchiveTest, ArchiveEntryFilesKeepToTheirEntry) {
    // The first entry is followed by the second; its reads stop at its own end.
    Save("data/two.dat",
         Pack({{"data\\1.txt", Bytes("one\r\ntwo")}, {"data\\2.txt", Bytes("NEXT\n")}}, true));
    for (bool cached : {false, true}) {
        Add("data\\two.dat", cached);
        File* file = files.OpenRead("data\\1.txt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(LinesByString(*file), (std::vector<std::string>{"one", "two"}));
        // The entry has 8 bytes. From disk, -4 from the end leads to 4; in memory the distance is
        // subtracted, so -4 would mean 12, past the end, and +4 leads to 4.
        EXPECT_EQ(file->seek(-4, 2), cached ? -1 : 0) << "origin 2 counts backwards in memory";
        EXPECT_EQ(file->seek(cached ? 4 : -4, 2), 0);
        EXPECT_EQ(file->Tell(), 4);
        EXPECT_EQ(file->seek(-1, 0), -1);
        // One past the entry's 8 bytes. A refused seek leaves the position alone, as the Tell that
        // follows checks.
        EXPECT_EQ(file->seek(9, 0), -1);
        EXPECT_EQ(file->Tell(), 4);
        char buffer[16] = {};
        // Asks for 16 bytes and gets the 4 that are left, without running on into the second
        // entry. The buffer starts as zeros, which ends the text for the comparison.
        EXPECT_EQ(file->Read(buffer, 16), 4);
        EXPECT_STREQ(buffer, "\ntwo");
        EXPECT_TRUE(file->Eof());
        file->seek(0, 0);
        // Entries cannot be written: Write reports 0 bytes, and the entry is opened again below to
        // show that Printf changed nothing either.
        EXPECT_EQ(file->Write("x", 1), 0);
        file->Printf("y");
        files.Close(file);
        EXPECT_EQ(ReadWhole(files.OpenRead("data\\1.txt")), "one\r\ntwo");
        files.RemoveDataFile("data\\two.dat");
        added.pop_back();
    }
}

// The same two entries are given in both orders and must make equal bytes, so the packer puts them
// in order of their lower-cased names. That is why a.txt is in the first record and b.txt in the
// one 128 bytes on.
TEST(Packer, NamesAreLowerCasedAndCheckedAndOutputIsDeterministic) {
    std::vector<uint8_t> first, second;
    std::string error;
    ASSERT_TRUE(packer::PackEntries(
        {{"Data\\B.TXT", Bytes("b")}, {"data\\a.txt", Bytes(std::string(500, 'x'))}}, false, first, error));
    ASSERT_TRUE(packer::PackEntries(
        {{"data\\a.txt", Bytes(std::string(500, 'x'))}, {"Data\\B.TXT", Bytes("b")}}, false, second, error));
    EXPECT_EQ(first, second);
    EXPECT_STREQ(reinterpret_cast<const char*>(first.data() + 64), "data\\a.txt");
    EXPECT_STREQ(reinterpret_cast<const char*>(first.data() + 64 + 128), "data\\b.txt");
    EXPECT_EQ(first[64 + 112], 1) << "500 x compress";
    EXPECT_EQ(first[64 + 128 + 112], 0) << "one byte does not";
    EXPECT_EQ(first[64 + 128 + 120], 1) << "the unpacked size is filled for stored entries";
    EXPECT_EQ(packer::EntryName("data/PC/", "Sfx/Boom.TXT"), "data\\pc\\sfx\\boom.txt");

    // The name field has 104 bytes including the terminating zero, so 103 characters are the most
    // that fit. Names that differ only in case become one name and are refused as a clash.
    EXPECT_TRUE(packer::PackEntries({{std::string(103, 'n'), {}}}, true, first, error));
    EXPECT_FALSE(packer::PackEntries({{std::string(104, 'n'), {}}}, true, first, error));
    EXPECT_NE(error.find("longer than 103"), std::string::npos);
    EXPECT_FALSE(packer::PackEntries({{"a\\X", {}}, {"a\\x", {}}}, true, first, error));
    EXPECT_NE(error.find("a\\x"), std::string::npos);
}

TEST(Packer, PacksAFolder) {
    testsupport::WriteFile("in/Sub/One.txt", "1");
    testsupport::WriteFile("in/two.bin", "22");
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(packer::PackFolder("in", "data/pc", true, archive, error)) << error;
    // The lowest byte of the entry count. The folder's files are named under the given prefix, and
    // "sub" sorts before "two.bin".
    EXPECT_EQ(archive[32], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(archive.data() + 64), "data\\pc\\sub\\one.txt");
    EXPECT_STREQ(reinterpret_cast<const char*>(archive.data() + 64 + 128), "data\\pc\\two.bin");
    EXPECT_FALSE(packer::PackFolder("missing", "x", true, archive, error));
}

// The expected values agree with turning the hash left by 7 bits and then XORing in the next
// character as a signed value. For "ab", 0x61 becomes 0x3080 and XOR 0x62 gives 0x30e2. Without
// the sign, "\xff" would give 0xff.
TEST(FileSystemHash, BytesAbove127AreSignExtended) {
    EXPECT_EQ(FileSystem::HashName(""), 0u);
    EXPECT_EQ(FileSystem::HashName("ab"), 0x30e2u);
    EXPECT_EQ(FileSystem::HashName("\xff"), 0xffffffffu);
    // Two literals, because "a" is a hexadecimal digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(FileSystem::HashName("\x80"
                                   "a"),
              0xffffc01eu);
}

// Runs in a child process, since the program is expected to end there. The outer archive is
// cached, so the inner entry can still be looked for after the folder is deleted; deleting comes
// first because nothing after the last call would run.
TEST(ArchiveDeathTest, AnArchiveThatExistsButWillNotOpenEndsTheGame) {
    // The inner archive is a damaged compressed entry of the outer one: it exists, but
    // no open of it succeeds. (A death test's child has no test folder: it makes one.)
    EXPECT_EXIT(
        {
            char folder[] = "/tmp/vostek-death-XXXXXX";
            std::filesystem::current_path(mkdtemp(folder));
            std::vector<uint8_t> outer = Pack({{"data\\inner.dat", std::vector<uint8_t>(400, 7)}}, false);
            int32_t offset = outer[64 + 104] | outer[64 + 105] << 8;
            outer[static_cast<size_t>(offset) + 3] ^= 0x55;
            Save("data/outer.dat", outer);
            FileSystem& files = *FileSystem::Instance();
            files.AddDataFile("data\\outer.dat", true);
            bool exists = files.FileExists("data\\inner.dat");
            std::filesystem::remove_all(folder);
            if (!exists) {
                // A code other than the expected 1, so an inner archive that was not found at all
                // cannot pass for one that would not open.
                std::exit(2);
            }
            files.AddDataFile("data\\inner.dat", true);
        },
        ::testing::ExitedWithCode(1), "");
}

// Runs the built tool through the shell in the test's folder and compares its file with what the
// library packs from the same input. The 300 equal characters make an entry worth compressing, so
// the 0 at its mark shows that --store took effect.
TEST(Packer, TheToolFailsOnBadNamesAndWritesWhatTheLibraryPacks) {
    testsupport::WriteFile("in/Sub/One.txt", std::string(300, '1'));
    testsupport::WriteFile("in/two.bin", "22");
    const std::string tool = VOSTEK_PACKER;
    ASSERT_EQ(std::system((tool + " in data/pc out.dat 2>/dev/null").c_str()), 0);
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(packer::PackFolder("in", "data/pc", false, archive, error));
    EXPECT_EQ(testsupport::ReadFile("out.dat"), std::string(archive.begin(), archive.end()));
    ASSERT_EQ(std::system((tool + " --store in data/pc stored.dat 2>/dev/null").c_str()), 0);
    EXPECT_EQ(testsupport::ReadFile("stored.dat")[64 + 112], 0);

    // Differs from in/Sub/One.txt in case only: two files where the file system tells case apart,
    // but one name in the archive. The tool must fail and leave no output file.
    testsupport::WriteFile("in/sub/one.TXT", "clash");
    EXPECT_NE(std::system((tool + " in data/pc bad.dat 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists("bad.dat"));
    EXPECT_NE(std::system((tool + " 2>/dev/null").c_str()), 0);
}
