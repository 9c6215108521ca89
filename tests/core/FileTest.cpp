// The File contract over memory and disk: line ends, pieces, Eof, refused seeks.
#include "core/File.h"
#include "core/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

MemFile* MemoryOf(const std::string& bytes) {
    // The block is one byte longer than the length given to SetBuffer, and that byte is never set.
    // Reads must therefore stop at the length and cannot count on a closing zero.
    auto* block = new unsigned char[bytes.size() + 1];
    std::memcpy(block, bytes.data(), bytes.size());
    auto* file = new MemFile;
    file->SetBuffer(block, static_cast<int>(bytes.size()), true);
    return file;
}

// Uses the string form of ReadLine, which returns false once no line is left; an empty line still
// returns true.
std::vector<std::string> AllLines(File& file) {
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(File, LineEndsAreTheSameOnDiskAndInMemory) {
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    };
    // A line ends at \n, and one \r directly before it goes as well: "x\r\r\n" gives "x\r". A \r
    // elsewhere is kept. Text after the last \n is a line of its own, but a final \n does not
    // begin another, and an empty file has no lines.
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\n\nx\n", {"", "", "x"}},
        {"x\ry\n", {"x\ry"}},
        {"x\r\r\n", {"x\r"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<File> memory(MemoryOf(c.bytes));
        EXPECT_EQ(AllLines(*memory), c.lines) << "memory: " << c.bytes;
        testsupport::WriteFile("data/lines.txt", c.bytes);
        File* disk = FileSystem::Instance()->Open("DATA\\Lines.TXT", "r");
        ASSERT_NE(disk, nullptr);
        EXPECT_EQ(AllLines(*disk), c.lines) << "disk: " << c.bytes;
        EXPECT_TRUE(disk->Eof());
        FileSystem::Instance()->Close(disk);
    }
}

TEST(File, CharBufferReadsGiveLongLinesInPieces) {
    for (bool onDisk : {false, true}) {
        testsupport::WriteFile("data/pieces.txt", "abcdef\nxy");
        std::unique_ptr<File> file(onDisk ? FileSystem::Instance()->Open("data\\pieces.txt", "rb")
                                          : MemoryOf("abcdef\nxy"));
        ASSERT_NE(file, nullptr);
        // Four bytes hold three characters and the closing zero. "abcdef\n" therefore comes as
        // "abc", "def" and an empty piece for the line end that was still unread. "xy" is stopped
        // by the end of the data, which is why Eof turns true with it.
        char buffer[4];
        EXPECT_STREQ(file->ReadLine(buffer, 4), "abc");
        EXPECT_STREQ(file->ReadLine(buffer, 4), "def");
        EXPECT_STREQ(file->ReadLine(buffer, 4), "");
        EXPECT_FALSE(file->Eof());
        EXPECT_STREQ(file->ReadLine(buffer, 4), "xy");
        EXPECT_TRUE(file->Eof());
        EXPECT_EQ(file->ReadLine(buffer, 4), nullptr);
        // A size of 1 has room for the closing zero only, so the call gives null and a line in the
        // log.
        EXPECT_EQ(file->ReadLine(buffer, 1), nullptr);
    }
    EXPECT_NE(testsupport::ReadLog().find("File::ReadLine"), std::string::npos);
}

TEST(File, MemoryLinesEndAtLineFeeds) {
    std::unique_ptr<File> file(MemoryOf("a\r\nb"));
    char buffer[100];
    EXPECT_STREQ(file->ReadLine(buffer, 100), "a");
    EXPECT_FALSE(file->Eof());
    EXPECT_STREQ(file->ReadLine(buffer, 100), "b");
    EXPECT_TRUE(file->Eof());
    EXPECT_EQ(file->ReadLine(buffer, 100), nullptr);
    // The failed read also empties the buffer, so the "b" of the previous line is gone.
    EXPECT_STREQ(buffer, "");
}

TEST(File, A5000CharacterLineComesBackWhole) {
    std::string longLine(5000, 'q');
    testsupport::WriteFile("data/long.txt", "x\n" + longLine + "\r\ny");
    File* file = FileSystem::Instance()->OpenRead("data\\long.txt");
    ASSERT_NE(file, nullptr);
    // The string form returns a line of any length tried here in one piece, unlike the char buffer
    // form, which splits it.
    EXPECT_EQ(AllLines(*file), (std::vector<std::string>{"x", longLine, "y"}));
    FileSystem::Instance()->Close(file);
}

TEST(File, MemoryEofTurnsTrueOnlyAfterAShortRead) {
    std::unique_ptr<File> file(MemoryOf("0123456789"));
    char buffer[16];
    EXPECT_EQ(file->Read(buffer, 10), 10);
    // Reading exactly up to the end is not a short read, so Eof stays false, as with C streams.
    // Asking for one more byte sets it, and a successful seek clears it.
    EXPECT_FALSE(file->Eof());
    EXPECT_EQ(file->Read(buffer, 1), 0);
    EXPECT_TRUE(file->Eof());
    EXPECT_EQ(file->seek(0, 0), 0);
    EXPECT_FALSE(file->Eof());
}

TEST(File, MemorySeeksOutsideTheBlockAreRefused) {
    std::unique_ptr<File> file(MemoryOf("0123456789"));
    struct Case {
        int offset, origin, result, position;
    };
    // Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // {4, 2} lands on 10 - 4 = 6 and {-1, 2} would land on 11. The cases share one file and depend
    // on their order: {2, 1} goes from 3 to 5, and the refused seeks after it leave the position
    // at 5.
    const Case cases[] = {
        {4, 2, 0, 6},   {0, 2, 0, 10},  {3, 0, 0, 3},  {2, 1, 0, 5},  {-1, 0, -1, 5},
        {11, 0, -1, 5}, {-1, 2, -1, 5}, {6, 1, -1, 5}, {0, 7, -1, 5}, {10, 0, 0, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file->seek(c.offset, c.origin), c.result) << c.offset << "/" << c.origin;
        EXPECT_EQ(file->Tell(), c.position) << c.offset << "/" << c.origin;
    }
}

TEST(File, MemoryWritesNeverGrowTheBlock) {
    std::unique_ptr<File> file(MemoryOf("....."));
    file->seek(3, 0);
    // From position 3 of 5 only two bytes fit. The count tells the caller that the "c" was
    // dropped, and the short write sets Eof.
    EXPECT_EQ(file->Write("abc", 3), 2);
    EXPECT_TRUE(file->Eof());
    auto* memory = static_cast<MemFile*>(file.get());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetData()), 5), "...ab");
}

TEST(File, PrintfHasNoFixedBuffer) {
    std::string text(40000, 'z');
    File* file = FileSystem::Instance()->OpenWrite("data\\big.txt");
    ASSERT_NE(file, nullptr);
    file->Printf("%s|%d\n", text.c_str(), 7);
    EXPECT_TRUE(FileSystem::Instance()->Close(file));
    // The formatted text is 40003 characters long and must arrive without being cut.
    EXPECT_EQ(testsupport::ReadFile("data/big.txt"), text + "|7\n");
}

TEST(File, DiskFileOpenAndCloseRules) {
    StdFile file;
    EXPECT_FALSE(file.Open("", "rb"));
    EXPECT_FALSE(file.Open("data\\missing.txt", "rb"));
    EXPECT_FALSE(file.Open("data", "rb")); // a folder is no file
    EXPECT_FALSE(file.Open("/", "rb"));
    EXPECT_FALSE(file.IsOpen());
    // Closing a file that is not open counts as success. The failed opens above also leave the
    // object fit for the open that follows.
    EXPECT_TRUE(file.Close());
    testsupport::WriteFile("data/ten.bin", "0123456789");
    ASSERT_TRUE(file.Open("data\\ten.bin", "rb"));
    file.seek(3, 0);
    // Asking for the length must not move the read position, which is still 3 afterwards.
    EXPECT_EQ(file.Length(), 10);
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_TRUE(file.Close());
}
