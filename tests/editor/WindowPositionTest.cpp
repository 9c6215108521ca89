// Window positions: the record each tool window keeps in window-positions.txt, what
// a broken record gives, and that a failed save keeps the old file.
#include "editor/WindowPosition.h"
#include "kit/os/disk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Window rectangles are saved to a small text file and read back, to check what a good, a broken
// and a missing record give. Where both sides are needed, one object stores and saves, and another
// opened on the same path plays the next start of the program, so nothing but the file passes
// between them. Saving is also made to fail in three ways: a locked folder, a plain file where the
// folder should be, and a failed rename. The last tests drive the timing of saves with made-up
// clock values and the default path through environment variables.
constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr int kAreaWidth = 800;
constexpr int kAreaHeight = 600;

std::string FileInTest(const std::string& name = "positions.txt") { return testsupport::TestFolder() + "/" + name; }

WindowPosition::Rect Placed(const WindowPosition& position, bool* restored) {
    return position.Restore(kWidth, kHeight, kAreaWidth, kAreaHeight, restored);
}

} // namespace

TEST(WindowPositions, AStoredRecordIsWrittenWithItsCheckAndRestored) {
    WindowPosition position("Control Panel", FileInTest());
    position.Store({100, 50, kWidth, kHeight});
    // The check is the sum of the four numbers, 100 + 50 + 300 + 200 = 650, and it closes the
    // record.
    EXPECT_EQ(position.Check(), 650);
    ASSERT_TRUE(position.Save());
    EXPECT_EQ(testsupport::ReadFile(FileInTest()), "\"Control Panel\" 100 50 300 200 650\n");

    WindowPosition reopened("Control Panel", FileInTest());
    // Starts as the opposite of the expected answer, so the test passes only if Restore sets it.
    bool restored = false;
    WindowPosition::Rect place = Placed(reopened, &restored);
    EXPECT_TRUE(restored);
    EXPECT_EQ(place.x, 100);
    EXPECT_EQ(place.y, 50);
}

TEST(WindowPositions, ABrokenOrMissingRecordGivesACentredWindow) {
    struct Case {
        const char* what;
        const char* file; // null: no file at all
    };
    // A usable record has its window's name and exactly five numbers, the last being the right
    // sum; 651 misses it by one. A right sum under another name doesn't help.
    const Case cases[] = {
        {"check off by one", "\"Control Panel\" 100 50 300 200 651\n"},
        {"four numbers", "\"Control Panel\" 100 50 300 200\n"},
        {"six numbers", "\"Control Panel\" 100 50 300 200 650 1\n"},
        {"letters", "\"Control Panel\" a b c d e\n"},
        {"another window's record", "\"Objects Browser\" 100 50 300 200 650\n"},
        {"no file", nullptr},
    };
    for (const Case& c : cases) {
        // The case's name becomes the file name, so no case reads a text written for another one.
        std::string file = FileInTest(std::string(c.what) + ".txt");
        if (c.file) {
            testsupport::WriteFile(file, c.file);
        }
        WindowPosition position("Control Panel", file);
        // A failed Load must leave the caller's rectangle alone; a half-read record would show as
        // 100 in place of 7.
        WindowPosition::Rect untouched{7, 7, 7, 7};
        EXPECT_FALSE(position.Load(&untouched)) << c.what;
        EXPECT_EQ(untouched.x, 7) << c.what;
        bool restored = true;
        WindowPosition::Rect place = Placed(position, &restored);
        EXPECT_FALSE(restored) << c.what;
        // The centre is (800 - 300) / 2 = 250 across and (600 - 200) / 2 = 200 down.
        EXPECT_EQ(place.x, (kAreaWidth - kWidth) / 2) << c.what;
        EXPECT_EQ(place.y, (kAreaHeight - kHeight) / 2) << c.what;
    }
}

TEST(WindowPositions, NegativeAndWrappingValuesRoundTripAndRestoreKeepsTheTitleVisible) {
    WindowPosition position("Control Panel", FileInTest());
    position.Store({-2000, -40, kWidth, kHeight});
    ASSERT_TRUE(position.Save());
    WindowPosition::Rect loaded;
    ASSERT_TRUE(WindowPosition("Control Panel", FileInTest()).Load(&loaded));
    EXPECT_EQ(loaded.x, -2000);
    EXPECT_EQ(loaded.y, -40);
    bool restored = false;
    // Load returns the raw numbers, while Restore fits them to the area. Here x becomes 32 - 300 =
    // -268, so the window's right edge lies at 32, and y rises from -40 to 0.
    WindowPosition::Rect place = Placed(position, &restored);
    EXPECT_TRUE(restored);
    EXPECT_EQ(place.x, WindowPosition::kVisibleTitle - kWidth) << "moved in only as far as 32 pixels show";
    EXPECT_EQ(place.y, 0);

    WindowPosition far("Far", FileInTest());
    // The four numbers add up to 4294968000, which is 704 past the 32-bit range, so the check to
    // match is 704.
    far.Store({2147483000, 2147483000, 1000, 1000});
    ASSERT_TRUE(far.Save());
    ASSERT_TRUE(WindowPosition("Far", FileInTest()).Load(&loaded)) << "the check wraps in 32 bits";
    EXPECT_EQ(loaded.x, 2147483000);
    EXPECT_TRUE(WindowPosition("Control Panel", FileInTest()).Load(&loaded)) << "other records are kept";
}

TEST(WindowPositions, AnUnwritableFolderGivesNoError) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes everywhere";
    }
    std::string folder = FileInTest("locked");
    // Mode 0500 lets the owner enter and list the folder but not create files in it. Root isn't
    // bound by these bits, hence the skip above.
    ASSERT_EQ(mkdir(folder.c_str(), 0500), 0);
    WindowPosition position("Control Panel", folder + "/positions.txt");
    position.Store({1, 2, 3, 4});
    EXPECT_FALSE(position.Save());
    EXPECT_EQ(testsupport::ReadLog().find("ERROR"), std::string::npos);
    chmod(folder.c_str(), 0700);
}

TEST(WindowPositions, AFileInPlaceOfTheFolderGivesNoErrorAndACentredWindow) {
    std::string notAFolder = FileInTest("plain");
    testsupport::WriteFile(notAFolder, "x");
    WindowPosition position("Control Panel", notAFolder + "/positions.txt");
    position.Store({1, 2, 3, 4});
    EXPECT_FALSE(position.Save());
    // The rectangle was stored in memory but never reached the disk. Restore still answers false,
    // so it goes by the file and not by the last Store.
    bool restored = true;
    Placed(position, &restored);
    EXPECT_FALSE(restored);
}

TEST(WindowPositions, AFailedRenameKeepsTheOldFile) {
    WindowPosition position("Control Panel", FileInTest());
    position.Store({100, 50, kWidth, kHeight});
    ASSERT_TRUE(position.Save());
    position.Store({1, 1, 1, 1});
    // Armed only after the good save, so the failure strikes the second one. The old text can
    // survive because the new record takes the file's place by a rename instead of being written
    // over it.
    kit::os::InjectWriteFailure(kit::os::WriteFailure::Rename);
    EXPECT_FALSE(position.Save());
    EXPECT_EQ(testsupport::ReadFile(FileInTest()), "\"Control Panel\" 100 50 300 200 650\n");
}

TEST(WindowPositions, MovesAreSavedWhenTheDragEndsAtMostOnceASecond) {
    WindowPosition position("Control Panel", FileInTest());
    // Reads the file through a new object each time; -1 stays in place when there is no record to
    // load.
    auto savedX = [&] {
        WindowPosition::Rect loaded{-1, -1, -1, -1};
        WindowPosition("Control Panel", FileInTest()).Load(&loaded);
        return loaded.x;
    };
    position.Moved({10, 10, kWidth, kHeight});
    position.SaveWhenDue(5.0, true);
    EXPECT_EQ(savedX(), -1) << "nothing is written while the drag goes on";
    position.SaveWhenDue(5.1, false);
    EXPECT_EQ(savedX(), 10);
    position.Moved({20, 10, kWidth, kHeight});
    // Only 0.4 s have passed since the save at 5.1, so the move is held back but not forgotten:
    // the call at 6.2 writes it without another Moved.
    position.SaveWhenDue(5.5, false);
    EXPECT_EQ(savedX(), 10) << "less than a second after the last save";
    position.SaveWhenDue(6.2, false);
    EXPECT_EQ(savedX(), 20);
    position.Moved({30, 10, kWidth, kHeight});
    position.SaveNow();
    EXPECT_EQ(savedX(), 30) << "exit saves at once";
}

TEST(WindowPositions, TheFileLivesInTheUsersConfigurationFolder) {
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text getenv points to. The pointer itself is later
    // used only to tell set from unset.
    std::string kept = before ? before : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(WindowPosition::DefaultFile(), "/tmp/cfg/vostek/window-positions.txt");
    // An empty value counts as unset, so the path falls back to .config in the home folder.
    setenv("XDG_CONFIG_HOME", "", 1);
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(WindowPosition::DefaultFile(), home + "/.config/vostek/window-positions.txt");
    }
    // The environment is shared by the whole process. A variable that was unset before is removed
    // again, not left empty.
    if (before) {
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}
