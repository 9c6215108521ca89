// Scrambled text files: the stored form, round trips and damaged lines.
#include "core/CryptedStdFile.h"
#include "core/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes each piece with a Printf of its own and returns the stored bytes, not the text. The "%s"
// keeps percent signs in a piece from being taken as formats.
std::string WriteScrambled(const std::vector<std::string>& pieces) {
    File* file = FileSystem::Instance()->OpenCryptedWrite("data\\s.txt");
    EXPECT_NE(file, nullptr);
    for (const std::string& piece : pieces) {
        file->Printf("%s", piece.c_str());
    }
    EXPECT_TRUE(FileSystem::Instance()->Close(file));
    return testsupport::ReadFile("data/s.txt");
}

std::vector<std::string> ReadScrambled() {
    // Opens the file in capitals although it was written in small letters: the lookup must ignore
    // case. Warnings quote the name as given here.
    File* file = FileSystem::Instance()->OpenCryptedRead("data\\S.TXT");
    EXPECT_NE(file, nullptr);
    std::vector<std::string> lines;
    std::string line;
    while (file && file->ReadLine(line)) {
        lines.push_back(line);
    }
    FileSystem::Instance()->Close(file);
    return lines;
}

} // namespace

TEST(CryptedStdFile, TheStoredDigitsArePinned) {
    // The scrambler is frozen: saved profiles must stay readable.
    EXPECT_EQ(WriteScrambled({"abc\n"}), "37cd4f\n");
    // Each character is stored as two hex digits, so these 8 characters give 16.
    EXPECT_EQ(CryptedStdFile::Scramble("Vostek 1"), "8ea5cf4587f545bf");
}

TEST(CryptedStdFile, LinesRoundTripAndRestartTheScrambler) {
    // A stored line ends at a newline, not at the end of a Printf, so two pieces give the same
    // bytes as one.
    EXPECT_EQ(WriteScrambled({"ab", "c\n"}), WriteScrambled({"abc\n"}));
    // A newline inside a piece does not end the stored line: "x\ny\n" is one line and reads back
    // with its inner newline.
    std::string stored = WriteScrambled({"same\n", "same\n", "\n", "x\ny\n"});
    size_t firstEnd = stored.find('\n');
    // Equal lines have equal digits, since the scrambler starts afresh on each line.
    EXPECT_EQ(stored.substr(0, firstEnd), stored.substr(firstEnd + 1, firstEnd));
    EXPECT_EQ(ReadScrambled(), (std::vector<std::string>{"same", "same", "", "x\ny"}));
    File* file = FileSystem::Instance()->OpenCryptedRead("data\\s.txt");
    EXPECT_EQ(file->Length(), static_cast<int>(stored.size())) << "the stored size, not the text size";
    FileSystem::Instance()->Close(file);

    std::string longLine(2000, 'L');
    // A control byte and a byte above 127 check that the text is not limited to printable
    // characters.
    longLine[1000] = '\x01';
    longLine[1999] = '\xff';
    WriteScrambled({longLine + "\n", "next\n"});
    EXPECT_EQ(ReadScrambled(), (std::vector<std::string>{longLine, "next"}));

    // A small buffer gets the text in pieces.
    file = FileSystem::Instance()->OpenCryptedRead("data\\s.txt");
    char buffer[1000];
    // A buffer of 1000 holds 999 characters and the terminator, so the 2000 characters arrive as
    // 999, 999 and 2. The next line starts only after the last piece.
    EXPECT_EQ(std::string(file->ReadLine(buffer, 1000)), longLine.substr(0, 999));
    EXPECT_EQ(std::string(file->ReadLine(buffer, 1000)), longLine.substr(999, 999));
    EXPECT_EQ(std::string(file->ReadLine(buffer, 1000)), longLine.substr(1998));
    EXPECT_STREQ(file->ReadLine(buffer, 1000), "next");
    EXPECT_EQ(file->ReadLine(buffer, 1000), nullptr);
    EXPECT_TRUE(file->Eof());
    FileSystem::Instance()->Close(file);
}

TEST(CryptedStdFile, DamagedLinesReadAsEmptyWithAWarning) {
    std::string good = CryptedStdFile::Scramble("ok");
    testsupport::WriteFile("data/s.txt", good + "\r\n" + "abc\n" + "zz\n" + good);
    EXPECT_EQ(ReadScrambled(), (std::vector<std::string>{"ok", "", "", "ok"}));
    std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("***WARNING: CryptedStdFile::ReadLine: data\\S.TXT line 2 is not a stored line"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("line 3 is not a stored line"), std::string::npos);
}

TEST(CryptedStdFile, RawReadsAndWritesEndTheProcess) {
    // EXPECT_EXIT runs the block in a child process, so the exit with code 1 does not end the test
    // program. The empty pattern accepts any output.
    EXPECT_EXIT(
        {
            CryptedStdFile file;
            char byte;
            file.Read(&byte, 1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            CryptedStdFile file;
            file.Write("x", 1);
        },
        ::testing::ExitedWithCode(1), "");
}
