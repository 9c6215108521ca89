// The kits' file bridges: custom streams over a File and the kits' file system.
#include "core/TalvernFileSystem.h"
#include "core/FileSystem.h"
#include "kit/io/stream.h"
#include "tests/support/TestSupport.h"
#include "tools/packer/packer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One counter for the class, kept outside the file object so that it can still be read once the
// stream and its file are gone. A test that uses it sets it to zero first.
int closes = 0;

class CountingFile : public MemFile {
public:
    bool Close() override {
        ++closes;
        return MemFile::Close();
    }
};

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class TalvernFileSystemTest : public ::testing::Test {
protected:
    FileSystem& files = *FileSystem::Instance();
    void SetUp() override {
        files.SetPath("<PP>", "data\\pc");
        std::vector<uint8_t> archive;
        std::string error;
        // Both names go into the archive with the text arc, and song.rws also goes to disk with
        // the text disk, so the text a stream returns tells which source answered.
        ASSERT_TRUE(packer::PackEntries(
            {{"data\\pc\\tex\\a.txd", {'a', 'r', 'c'}}, {"data\\pc\\sfx\\song.rws", {'a', 'r', 'c'}}}, false,
            archive, error));
        testsupport::WriteFile("data/pc.dat", AsText(archive));
        // The capitals differ from the sfx\song.rws that a test asks for, so the disk lookup has
        // to match names whatever their case.
        testsupport::WriteFile("data/pc/SFX/Song.rws", "disk");
        files.AddDataFile("data\\pc.dat", true);
        RwInstallFileSystem();
    }
    void TearDown() override {
        RwUninstallFileSystem();
        files.RemoveDataFile("data\\pc.dat");
        files.ClearPaths();
    }
};

} // namespace

TEST_F(TalvernFileSystemTest, ClosingAStreamClosesItsFileOnce) {
    closes = 0;
    auto* file = new CountingFile;
    file->SetBuffer(new unsigned char[6]{'a', 'b', 'c', 'd', 'e', 'f'}, 6, true);
    std::unique_ptr<kit::io::Stream> stream = CreateFileStreamCustom(file);
    // The zero fill leaves buffer[3] as the terminator that the string comparison needs after
    // three bytes are read.
    char buffer[4] = {};
    // Skipping 2 and reading 3 leaves the position at 5 of 6 bytes: the first Write puts x over f,
    // and the second finds no room.
    EXPECT_TRUE(stream->Skip(2));
    EXPECT_EQ(stream->Read(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "cde");
    EXPECT_TRUE(stream->Write("x", 1));
    EXPECT_FALSE(stream->Write("y", 1)) << "the block never grows";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file->GetData()), 6), "abcdex");
    EXPECT_TRUE(stream->Close());
    // If destroying the stream closed the file again after the explicit Close, the count would be
    // 2.
    stream.reset();
    EXPECT_EQ(closes, 1);
}

TEST_F(TalvernFileSystemTest, KitNamesGoThroughTheGamesFileSystem) {
    int error = -1;
    auto stream = kit::io::OpenFileStream("<PP>\\TEX\\a.txd", kit::io::kOpenRead, &error);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(error, kit::io::kErrorNone);
    EXPECT_EQ(AsText(kit::io::ReadRest(*stream)), "arc");
    EXPECT_TRUE(kit::io::FileExists("<PP>\\tex\\a.txd"));
    EXPECT_TRUE(kit::io::FileExists("TLV:<PP>\\tex\\a.txd"));

    // "RW:" reads the disk although the archive holds the name.
    stream = kit::io::OpenFileStream("RW:<PP>\\sfx\\song.rws", kit::io::kOpenRead, &error);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(AsText(kit::io::ReadRest(*stream)), "disk");
    EXPECT_FALSE(kit::io::FileExists("RW:<PP>\\tex\\a.txd"));

    stream = kit::io::OpenFileStream("<PP>\\missing.txd", kit::io::kOpenRead, &error);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(error, kit::io::kErrorOpenFailed);
    // Read and write together are refused although the name exists. The caller gets the same error
    // as for a missing file, and the log tells the two apart: its 3 is both flags ORed.
    stream = kit::io::OpenFileStream("<PP>\\tex\\a.txd", kit::io::kOpenRead | kit::io::kOpenWrite, &error);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(error, kit::io::kErrorOpenFailed);
    EXPECT_NE(testsupport::ReadLog().find("TalvernFileSystem::Open: open flags 3 are not one of read"),
              std::string::npos);
}

TEST_F(TalvernFileSystemTest, KitWritesAndSeeks) {
    auto stream = kit::io::OpenFileStream("<PP>\\out.bin", kit::io::kOpenWrite);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->Write("0123456789", 10));
    stream.reset();
    EXPECT_EQ(testsupport::ReadFile("data/pc/out.bin"), "0123456789");

    int error = 0;
    void* file = TalvernFileSystem::Open(nullptr, "<PP>\\out.bin", kit::io::kOpenRead, &error);
    ASSERT_NE(file, nullptr);
    // SetPosition answers with the new position. In the ten bytes, 4 from the start is 4, 2
    // further is 6, and 1 back from the end is 9.
    EXPECT_EQ(TalvernFileSystem::SetPosition(nullptr, file, 4, kit::io::kSeekStart), 4);
    EXPECT_EQ(TalvernFileSystem::SetPosition(nullptr, file, 2, kit::io::kSeekCurrent), 6);
    EXPECT_EQ(TalvernFileSystem::SetPosition(nullptr, file, -1, kit::io::kSeekEnd), 9);
    // 7 is not a seek mode: the call answers -1, logs the mode and leaves the position at 9, which
    // Tell confirms.
    EXPECT_EQ(TalvernFileSystem::SetPosition(nullptr, file, 0, 7), -1);
    EXPECT_EQ(static_cast<File*>(file)->Tell(), 9);
    EXPECT_NE(
        testsupport::ReadLog().find("***ERROR: TalvernFileSystem::SetPosition: Illegal Seek mode (7)\n"),
        std::string::npos);
    EXPECT_FALSE(TalvernFileSystem::IsEOF(nullptr, file));
    TalvernFileSystem::Close(nullptr, file);
}
