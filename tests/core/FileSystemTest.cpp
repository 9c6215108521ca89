// FileSystem on plain disk names: aliases, case-insensitive disk names, writes kept
// inside the game folder, safe saves.
#include "core/FileSystem.h"
#include "core/Debug.h"
#include "kit/os/disk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The helpers go through the same shared FileSystem that the tests set aliases on, so a name given
// to them is resolved with whatever aliases the running test has set.
class FileSystemTest : public ::testing::Test {
protected:
    FileSystem& files = *FileSystem::Instance();
    // The instance outlives each test, so aliases left behind would change how names resolve in
    // the next one.
    void TearDown() override { files.ClearPaths(); }

    // Gives the text "<null>" when the open fails, which keeps a missing file apart from an empty
    // one, whose result is an empty string.
    std::string ReadAll(const char* name, bool useArchives = true) {
        File* file = files.Open(name, "rb", useArchives);
        if (!file) {
            return "<null>";
        }
        std::string bytes(static_cast<size_t>(file->Length()), '\0');
        file->Read(bytes.data(), static_cast<int>(bytes.size()));
        files.Close(file);
        return bytes;
    }
    bool Write(const char* name, const char* mode, const std::string& bytes) {
        File* file = files.Open(name, mode);
        if (!file) {
            return false;
        }
        file->Write(bytes.data(), static_cast<int>(bytes.size()));
        // The result is that of Close, not of Write, because a save can still fail while it is
        // being closed.
        return files.Close(file);
    }
    // Looks at one level only and skips subfolders. Names that begin with a dot are counted, so a
    // temporary file left by a save shows up as one more.
    static size_t FilesIn(const std::string& folder) {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            count += entry.is_regular_file() ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST_F(FileSystemTest, AliasesResolveOnceEachInTableOrder) {
    files.SetPath("<PP>", "data/pc");
    files.SetPath("<LP>", "<PP>\\levels\\l01");
    files.SetPath("<TP>", "hi");
    // The value of <LP> itself holds <PP>. Because <PP> stands earlier in the table, its turn is
    // over when <LP> is replaced, and the inner <PP> stays as text.
    EXPECT_EQ(files.ResolvePath("<LP>\\a.txt"), "<PP>\\levels\\l01\\a.txt");
    // An alias matches in any case, forward slashes become backslashes and a doubled slash becomes
    // one.
    EXPECT_EQ(files.ResolvePath("<pp>/sfx//a.txt"), "data\\pc\\sfx\\a.txt");
    // Just the first occurrence of an alias in a name is replaced.
    EXPECT_EQ(files.ResolvePath("x\\<TP>\\<TP>"), "x\\hi\\<TP>");
    files.SetPath("<PP>", "B");
    // Setting an alias that already has a value does not change what it resolves to. After one
    // RemovePath neither value is left, and the name comes back as it went in.
    EXPECT_EQ(files.ResolvePath("<PP>\\f"), "data\\pc\\f");
    files.RemovePath("<PP>");
    EXPECT_EQ(files.ResolvePath("<PP>\\f"), "<PP>\\f");
    // The way back from a value to its alias also ignores case: HI matches the value "hi" of <TP>,
    // and the doubled backslash is reduced to one.
    EXPECT_EQ(files.MakeRelativePath("x\\HI\\\\y"), "x\\<TP>\\y");
}

TEST_F(FileSystemTest, GameNamesFindFilesWhateverTheirCase) {
    files.SetPath("<PP>", "data\\pc");
    testsupport::WriteFile("data/pc/sfx/a.txt", "sound");
    EXPECT_EQ(ReadAll("<PP>\\SFX\\a.TXT"), "sound");
    // Made behind the cache, which has already listed data/pc/sfx.
    testsupport::WriteFile("data/pc/sfx/b.txt", "late");
    EXPECT_EQ(ReadAll("<pp>/Sfx/B.txt"), "late");
    // An exact match wins over a case variant; otherwise the first variant in byte order.
    testsupport::WriteFile("data/pc/sfx/C.txt", "upper");
    testsupport::WriteFile("data/pc/sfx/c.txt", "lower");
    EXPECT_EQ(ReadAll("data\\pc\\sfx\\c.txt"), "lower");
    EXPECT_EQ(ReadAll("data\\pc\\sfx\\C.txt"), "upper");
    // No file is spelled exactly c.TXT, so both C.txt and c.txt are candidates. 'C' is byte 67 and
    // 'c' is byte 99, so C.txt is taken.
    EXPECT_EQ(kit::os::DiskPath("DATA\\PC\\SFX\\c.TXT"), "data/pc/sfx/C.txt");
    // "X:" at the start is dropped.
    EXPECT_EQ(ReadAll(("X:" + testsupport::TestFolder() + "/data/pc/sfx/a.txt").c_str()), "sound");
    EXPECT_EQ(ReadAll("data\\pc\\sfx\\none.txt"), "<null>");
}

TEST_F(FileSystemTest, WritingUnderAnotherCaseOverwritesTheFile) {
    testsupport::WriteFile("data/x.txt", "old");
    // The name has to be mapped to the existing data/x.txt before the open. Taken literally on a
    // case-sensitive disk, it would never reach that file.
    EXPECT_TRUE(Write("DATA\\X.txt", "w", "new"));
    EXPECT_EQ(testsupport::ReadFile("data/x.txt"), "new");
    EXPECT_EQ(FilesIn("data"), 2u); // x.txt and the log
    // With no variant on disk, the file is created with the spelling the caller used. The append
    // below then has to find it under yet another spelling.
    EXPECT_TRUE(Write("data\\New.TXT", "wb", "made"));
    EXPECT_EQ(testsupport::ReadFile("data/New.TXT"), "made");
    EXPECT_TRUE(Write("Data\\new.txt", "a", "+more"));
    EXPECT_EQ(testsupport::ReadFile("data/New.TXT"), "made+more");
}

TEST_F(FileSystemTest, WritesOutsideTheGameFolderAreRefused) {
    // The names climb out directly, climb out after first going down (a\..\..\x ends one level
    // up), start at the root with either slash, or carry a drive letter. "X:" is accepted when
    // reading but gives no way to write outside.
    const char* names[] = {"..\\x", "a\\..\\..\\x", "\\abs\\x", "/abs/x", "C:\\x", "X:\\x"};
    for (const char* mode : {"w", "wb", "a"}) {
        for (const char* name : names) {
            EXPECT_EQ(files.Open(name, mode), nullptr) << name << " " << mode;
            // The message quotes the name exactly as the caller gave it, with its slashes
            // unchanged.
            EXPECT_NE(
                testsupport::ReadLog().find(std::string("***ERROR: FileSystem::Open: write outside the game "
                                                        "folder refused: ") +
                                            name + "\n"),
                std::string::npos)
                << name;
        }
    }
    // The source lies inside the game folder and only the target lies outside, so the target has
    // to be checked as well.
    EXPECT_FALSE(files.RenameFile("data\\log.txt", "..\\log.txt"));
    EXPECT_FALSE(files.RemoveFile("/abs/x"));
    EXPECT_FALSE(fs::exists(fs::path(testsupport::TestFolder()).parent_path() / "x"));
    fs::create_directories("a");
    // What counts is where the name ends up, not whether it contains "..": a\..\b is b in the game
    // folder.
    EXPECT_TRUE(Write("a\\..\\b", "w", "inside"));
    EXPECT_EQ(testsupport::ReadFile("b"), "inside");
    EXPECT_TRUE(files.RenameFile("B", "data\\c.txt"));
    EXPECT_EQ(testsupport::ReadFile("data/c.txt"), "inside");
    EXPECT_TRUE(files.RemoveFile("DATA\\C.TXT"));
    EXPECT_FALSE(fs::exists("data/c.txt"));

    // The root stays where it was when the working directory moves.
    fs::create_directories("sub");
    ASSERT_TRUE(kit::os::SetCurrentDirectory("sub"));
    // Seen from sub, one step up is still the game folder and is allowed, while two steps up leave
    // it.
    EXPECT_TRUE(Write("..\\up.txt", "w", "up"));
    EXPECT_EQ(files.Open("..\\..\\up.txt", "w"), nullptr);
    ASSERT_TRUE(kit::os::SetCurrentDirectory(".."));
    EXPECT_EQ(testsupport::ReadFile("up.txt"), "up");
    ASSERT_TRUE(kit::os::SetCurrentDirectory(".."));
    // The working directory is now the parent of the game folder, so even a plain name without
    // ".." lands outside and is refused.
    EXPECT_EQ(files.Open("x.txt", "w"), nullptr);
    ASSERT_TRUE(kit::os::SetCurrentDirectory(testsupport::TestFolder()));
}

TEST_F(FileSystemTest, AFailedSaveKeepsTheOldFile) {
    // The safe save and the scratch save (no wait for the disk) fail alike.
    const bool scratchSaves[] = {false, true};
    for (bool scratch : scratchSaves) {
        SCOPED_TRACE(scratch ? "scratch save" : "save");
        // Each value breaks a different stage of a save: writing the bytes, flushing them, and
        // renaming the temporary file over the real name. Whichever stage breaks, the old text
        // must survive and no extra file may remain.
        for (kit::os::WriteFailure failure :
             {kit::os::WriteFailure::Write, kit::os::WriteFailure::Flush, kit::os::WriteFailure::Rename}) {
            testsupport::WriteFile("data/save.txt", "old save");
            size_t before = FilesIn("data");
            File* file = scratch ? files.OpenWriteScratch("data\\save.txt") : files.OpenWrite("data\\save.txt");
            ASSERT_NE(file, nullptr);
            // Set after the open has succeeded, so the failure has to be reported by Close. The
            // result of Printf is not looked at.
            kit::os::InjectWriteFailure(failure);
            file->Printf("new save, %d bytes\n", 20);
            EXPECT_FALSE(files.Close(file));
            // Switched off before the next round, which writes its own files and needs its open to
            // work.
            kit::os::InjectWriteFailure(kit::os::WriteFailure::None);
            EXPECT_EQ(testsupport::ReadFile("data/save.txt"), "old save");
            EXPECT_EQ(FilesIn("data"), before) << "a temporary file remains";
        }
        const size_t before = FilesIn("data");
        File* file = scratch ? files.OpenWriteScratch("data\\save.txt") : files.OpenWrite("data\\save.txt");
        ASSERT_NE(file, nullptr);
        file->Printf("new save");
        EXPECT_TRUE(files.Close(file));
        EXPECT_EQ(testsupport::ReadFile("data/save.txt"), "new save");
        EXPECT_EQ(FilesIn("data"), before) << "the temporary became the file";
    }
    EXPECT_NE(testsupport::ReadLog().find("***ERROR: StdFile::Close: could not save data/save.txt"),
              std::string::npos);
}

TEST_F(FileSystemTest, MissingFilesAndFallbacks) {
    files.SetPath("<PP>", "data\\pc");
    files.SetPath("<CP>", "data\\common");
    testsupport::WriteFile("data/common/only.txt", "c");
    EXPECT_FALSE(files.FileExists("<PP>\\nothing.txt"));
    // A missing file has length 0, just like an empty one; the warning in the log is what tells
    // them apart.
    EXPECT_EQ(files.FileLength("<PP>\\nothing.txt"), 0);
    EXPECT_NE(
        testsupport::ReadLog().find("***WARNING: FileUtil::FileLength: file not found: <PP>\\nothing.txt\n"),
        std::string::npos);
    EXPECT_EQ(files.FileLength("<CP>\\only.txt"), 1);
    // When the file is not under <PP>, the same rest of the name is tried under <CP>, and the
    // result still carries the alias instead of a resolved path.
    EXPECT_EQ(files.FindFileWithFallback("<PP>\\only.txt"), "<CP>\\only.txt");
    EXPECT_EQ(files.FindFileWithFallback("<CP>\\only.txt"), "<CP>\\only.txt");
    // An empty result means not found: here neither folder has the file. The next name has no
    // alias to swap, and "ab" is even shorter than an alias.
    EXPECT_EQ(files.FindFileWithFallback("<PP>\\none.txt"), "");
    EXPECT_EQ(files.FindFileWithFallback("data\\none.txt"), "");
    EXPECT_EQ(files.FindFileWithFallback("ab"), "");
}

TEST_F(FileSystemTest, TheLogGoesThroughTheFileSystem) {
    // A log that cannot be written (its folder is gone) is dropped without recursion.
    fs::remove_all("data");
    DebugError("lost %d", 1);
    fs::create_directories("data");
    DebugError("kept %d", 2);
    // The comparison is exact, so it also shows that the lost message is not kept for later and
    // that no line about the failed log write slipped in.
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: kept 2\n");
}

TEST_F(FileSystemTest, AFailedLogWriteIsNotLoggedAgain) {
    DebugError("first");
    // Reporting this failure would mean writing to the very log that is failing. The message is
    // dropped instead, and the log must work again for the next one.
    kit::os::InjectWriteFailure(kit::os::WriteFailure::Write);
    DebugError("lost");
    kit::os::InjectWriteFailure(kit::os::WriteFailure::None);
    DebugError("after");
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: first\n***ERROR: after\n");
}

// Something there that cannot be read is not "missing": it exists, with a line saying
// why it does not read.
TEST_F(FileSystemTest, AnUnreadableFileIsToldApartFromAMissingOne) {
    fs::create_directories("data/folder.txt");
    // Following this link never ends, so the system reports an error whose text is expected in the
    // log line below.
    fs::create_symlink("loop.txt", "data/loop.txt"); // a link to itself
    EXPECT_FALSE(files.FileExists("data\\missing.txt"));
    // A file that is simply not there is an ordinary answer and leaves no line in the log.
    EXPECT_EQ(testsupport::ReadLog().find("missing.txt"), std::string::npos);
    EXPECT_TRUE(files.FileExists("data\\folder.txt"));
    EXPECT_TRUE(files.FileExists("data\\loop.txt"));
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("FileSystem: data\\folder.txt exists but cannot be read: it is a folder"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("FileSystem: data\\loop.txt exists but cannot be read: Too many levels of symbolic links"),
        std::string::npos)
        << log;
}

// A save cut short by a kill leaves its temporary file; the next start removes those
// of processes that are gone, anywhere in the game folder, and nothing else.
TEST_F(FileSystemTest, StaleTemporaryFilesOfDeadRunsAreRemoved) {
    // The child exits at once and is waited for, which yields an id that no running process has.
    // Without waitpid it would stay a zombie, and its id would still count as in use.
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips the exit handlers and the flushing of output buffers that the child copied
        // from the test process.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(getpid());
    fs::create_directories("data/pc/settings");
    // A temporary name is a dot, the file's name, ".tmp", the process id, a dash and a number. The
    // second one lies deeper in the tree, so subfolders must be searched too.
    const std::vector<std::string> stale = {"data/.save.txt.tmp" + dead + "-0",
                                            "data/pc/settings/.global.txt.tmp" + dead + "-12"};
    // Each of these misses one condition: the first belongs to this running process, the second
    // has no file name between the dot and ".tmp", the third does not start with a dot, and the
    // last is an ordinary file.
    const std::vector<std::string> kept = {"data/.save.txt.tmp" + alive + "-1", "data/pc/.tmp" + dead + "-3",
                                           "data/pc/notes.tmp" + dead + "-3", "data/pc/settings/global.txt"};
    for (const std::string& name : stale) {
        testsupport::WriteFile(name, "half a save");
    }
    for (const std::string& name : kept) {
        testsupport::WriteFile(name, "keep");
    }
    files.RemoveStaleTemporaryFiles();
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(name)) << name;
        // Each removal is logged with the path of the file, so a lost save can be traced.
        EXPECT_NE(testsupport::ReadLog().find(name + ", left by a save that did not finish"),
                  std::string::npos)
            << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(name)) << name;
    }
}
