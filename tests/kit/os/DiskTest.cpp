// kit::os disk names: case-insensitive components, the listing cache, folder lists.
#include "kit/os/disk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

TEST(Disk, ComponentsMatchWithoutRegardToCase) {
    testsupport::WriteFile("Game/PC/Sfx/a.txt", "a");
    // B.txt and b.txt can exist side by side only on a case-sensitive file system, which this test
    // relies on.
    testsupport::WriteFile("Game/PC/Sfx/B.txt", "B");
    testsupport::WriteFile("Game/PC/Sfx/b.txt", "b");
    struct Case {
        const char* name;
        const char* path;
    };
    // Each component is matched against the disk by itself. Those that match take the disk's
    // spelling, and those that do not, such as New, keep the one given. A name followed by ".."
    // cancels out even if no such folder exists, a leading ".." stays, and so does a trailing
    // separator. For "b.TXT" neither variant is exact, and B (0x42) sorts before b (0x62).
    const Case cases[] = {
        {"game\\pc\\sfx\\A.TXT", "Game/PC/Sfx/a.txt"},
        {"GAME/PC//SFX/a.txt", "Game/PC/Sfx/a.txt"},
        {"game\\pc\\sfx\\b.txt", "Game/PC/Sfx/b.txt"}, // the exact name wins
        {"game\\pc\\sfx\\b.TXT", "Game/PC/Sfx/B.txt"}, // else the first variant in byte order
        {"Game\\pc\\New\\File.Txt", "Game/PC/New/File.Txt"},
        {"x\\..\\game\\pc", "Game/PC"},
        {"..\\x", "../x"},
        {"game\\", "Game/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::os::DiskPath(c.name), c.path) << c.name;
    }
    EXPECT_EQ(kit::os::DiskPath(testsupport::TestFolder() + "/GAME/pc/SFX/A.txt"),
              testsupport::TestFolder() + "/Game/PC/Sfx/a.txt");
    // A file made behind the cache is found: the miss reads the folder again.
    testsupport::WriteFile("Game/PC/Sfx/Late.txt", "late");
    EXPECT_EQ(kit::os::DiskPath("game\\pc\\sfx\\late.TXT"), "Game/PC/Sfx/Late.txt");
}

TEST(Disk, ListingsAreSafeToShareBetweenThreads) {
    for (int i = 0; i < 20; ++i) {
        testsupport::WriteFile("shared/File" + std::to_string(i) + ".TXT", "x");
    }
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < 200; ++round) {
                // The offset t makes the threads ask for different files in the same round.
                int i = (round + t) % 20;
                if (kit::os::DiskPath("SHARED\\file" + std::to_string(i) + ".txt") !=
                    "shared/File" + std::to_string(i) + ".TXT") {
                    ++wrong[static_cast<size_t>(t)];
                }
                // Each thread drops the listings at rounds 0, 50, 100 and 150, so folders are read
                // again while other threads are looking names up.
                if (round % 50 == 0) {
                    kit::os::ForgetDiskListings();
                }
            }
        });
    }
    // All threads must have ended before wrong is read and before it goes out of scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Disk, FolderListsAreFilesOnlySortedWithoutCase) {
    testsupport::WriteFile("list/b.txt", "");
    testsupport::WriteFile("list/A.TXT", "");
    testsupport::WriteFile("list/c.dat", "");
    // Creates a folder named sub.txt. It fits the pattern "*.txt", so its absence from the results
    // shows that folders are left out.
    testsupport::WriteFile("list/sub.txt/inner.txt", "");
    EXPECT_EQ(kit::os::ListFolder("LIST", "*.txt"), (std::vector<std::string>{"A.TXT", "b.txt"}));
    // "?" stands for exactly one character, so the three files with one-letter names match. The
    // folder may be given with a trailing separator.
    EXPECT_EQ(kit::os::ListFolder("list\\", "?.*"), (std::vector<std::string>{"A.TXT", "b.txt", "c.dat"}));
    EXPECT_TRUE(kit::os::ListFolder("none", "*").empty());

    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // A pattern has to cover the whole name: "a*c" leaves the d of "abcd" over and fails. "*" may
    // also stand for nothing, as at the end of "a*c*".
    const Case cases[] = {
        {"level01.dat", "LEVEL??.DAT", true},
        {"level1.dat", "level??.dat", false},
        {"a.txt", "*", true},
        {"", "*", true},
        {"abc", "a*c*", true},
        {"abcd", "a*c", false},
        {"x.tga", "*.TGA", true},
        {"x.tga.bak", "*.tga", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::os::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    }
}

TEST(Disk, RenameRemoveAndTheCurrentFolder) {
    testsupport::WriteFile("data/Old.txt", "old");
    testsupport::WriteFile("data/Target.TXT", "target");
    // Both names are matched to files on the disk, so the rename replaces Target.TXT and keeps
    // that spelling instead of making a second file.
    EXPECT_TRUE(kit::os::RenameFile("data\\old.txt", "DATA\\target.txt"));
    EXPECT_EQ(testsupport::ReadFile("data/Target.TXT"), "old");
    EXPECT_FALSE(kit::os::FileExistsOnDisk("data\\old.txt"));
    EXPECT_TRUE(kit::os::RemoveFile("Data\\TARGET.txt"));
    EXPECT_FALSE(kit::os::FileExistsOnDisk("data\\target.txt"));
    // The file is already gone, and removing nothing counts as failure.
    EXPECT_FALSE(kit::os::RemoveFile("data\\target.txt"));

    fs::create_directories("Deep/Er");
    EXPECT_TRUE(kit::os::SetCurrentDirectory("deep\\er"));
    EXPECT_EQ(kit::os::CurrentDirectory(), testsupport::TestFolder() + "/Deep/Er");
    // The current folder belongs to the whole process, so it is set back for the relative names
    // used elsewhere.
    EXPECT_TRUE(kit::os::SetCurrentDirectory(testsupport::TestFolder()));
}

TEST(Disk, ModificationTimesFollowTheFileAndNameItAnyCase) {
    testsupport::WriteFile("data/Stamp.txt", "a");
    // Two hours back gives a wide margin: the rewrite below moves the time by about 7200 seconds,
    // and the check asks for more than 3600, in nanoseconds.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time("data/Stamp.txt", when);
    int64_t older = 0;
    ASSERT_TRUE(kit::os::FileModificationTime("DATA\\stamp.TXT", older));
    testsupport::WriteFile("data/Stamp.txt", "b");
    int64_t newer = 0;
    ASSERT_TRUE(kit::os::FileModificationTime("data\\stamp.txt", newer));
    EXPECT_GT(newer - older, 3600LL * 1000000000LL);

    // On failure the output keeps its old value, which 42 makes visible.
    int64_t untouched = 42;
    EXPECT_FALSE(kit::os::FileModificationTime("data\\missing.txt", untouched));
    EXPECT_EQ(untouched, 42);
}
