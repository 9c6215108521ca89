// Where the save game lives: the configuration's SavePath, else the player's data folder
// by XDG_DATA_HOME and HOME, else the project folder with a warning; and the save folder
// as the file system's second write root.
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/SettingsManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets or unsets a variable for the test's length.
class ScopedVariable {
public:
    // A null value unsets the variable. The old value is copied into a string, because setenv may
    // invalidate the pointer that getenv returned.
    ScopedVariable(const char* name, const char* value) : name(name) {
        if (const char* was = std::getenv(name)) {
            before = was;
        }
        Set(value);
    }
    // Tells a variable that was unset from one that was empty, and restores each as it was.
    ~ScopedVariable() { Set(before ? before->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name;
    std::optional<std::string> before;
};

class SavePath : public ::testing::Test {
protected:
    // The file system, the settings and projectPath are shared by the whole process, so whatever a
    // test sets must be undone here or later tests would resolve paths through it.
    void TearDown() override {
        FileSystem::Instance()->RemovePath("<SP>");
        FileSystem::Instance()->SetSaveRoot("");
        SettingsManager::Instance()->Clear();
        projectPath.clear();
    }
};

TEST_F(SavePath, TheConfigurationThenTheDataFolderThenTheProjectFolder) {
    struct Row {
        const char* name;
        const char* configLine; // besides the project's keys
        const char* dataHome;   // null: unset
        const char* home;
        const char* saveFile; // "<SP>\savegame.txt" resolved
        bool warns;
    };
    // Each row takes away or spoils one more source, in order of precedence. A relative or empty
    // XDG_DATA_HOME counts as not set, a slash at the end of HOME is not doubled, and a relative
    // HOME is refused, which leaves the project folder.
    const Row rows[] = {
        {"SavePath", "SavePath portable\\saves\\\n", "/x/data", "/x/home", "portable\\saves\\savegame.txt", false},
        {"XDG_DATA_HOME", "", "/x/data", "/x/home", "\\x\\data\\vostek\\savegame.txt", false},
        {"XDG_DATA_HOME relative", "", "x/data", "/x/home", "\\x\\home\\.local\\share\\vostek\\savegame.txt", false},
        {"XDG_DATA_HOME empty", "", "", "/x/home", "\\x\\home\\.local\\share\\vostek\\savegame.txt", false},
        {"XDG_DATA_HOME unset", "", nullptr, "/x/home/", "\\x\\home\\.local\\share\\vostek\\savegame.txt", false},
        {"no HOME", "", nullptr, nullptr, "data\\pc\\savegame.txt", true},
        {"HOME relative", "", "x/data", "home", "data\\pc\\savegame.txt", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::WriteFile(testsupport::TestFolder() + "/data/pc/config.txt",
                               std::string("ProjectPath data\\pc\\\n") + row.configLine);
        // Without this a SavePath from an earlier row could remain and win over the variables.
        SettingsManager::Instance()->Clear();
        ASSERT_TRUE(SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt"));
        projectPath = "data\\pc\\";
        ScopedVariable dataHome("XDG_DATA_HOME", row.dataHome);
        ScopedVariable home("HOME", row.home);
        // The log keeps growing from row to row, so the search for the warning starts at the
        // length it had before the call.
        const size_t logged = testsupport::ReadLog().size();
        MainProgram::SetSavePath();
        EXPECT_EQ(FileSystem::Instance()->ResolvePath("<SP>\\savegame.txt"), row.saveFile);
        const bool warned = testsupport::ReadLog().find("the save game goes to data\\pc\\", logged) != std::string::npos;
        EXPECT_EQ(warned, row.warns);
    }
}

TEST_F(SavePath, TheSaveFolderTakesWritesAndLosesItsStaleTemporaries) {
    FileSystem& files = *FileSystem::Instance();
    const std::string save = testsupport::TestFolder() + "/home/.local/share/vostek";
    fs::create_directories(save);
    // Gives a process id that belonged to a real process which has ended by the time waitpid
    // returns. The temporary file below carries that id in its name, so it counts as left over.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    const std::string stale = save + "/.savegame.txt.tmp" + std::to_string(child) + "-0";
    testsupport::WriteFile(stale, "half a save");

    EXPECT_EQ(files.Open((save + "/savegame.txt").c_str(), "w"), nullptr) << "absolute: refused without the root";
    files.SetSaveRoot(save + "/");
    EXPECT_FALSE(fs::exists(stale)) << "swept when the root is set";
    files.SetPath("<SP>", (save + "/").c_str());
    File* file = files.Open("<SP>\\savegame.txt", "w");
    ASSERT_NE(file, nullptr);
    file->Printf("saved");
    EXPECT_TRUE(files.Close(file));
    EXPECT_EQ(testsupport::ReadFile(save + "/savegame.txt"), "saved");
    // Three ways out of the save folder: climbing with "..", an absolute path in the folder above,
    // and one somewhere else entirely. Setting the root must open none of them for writing.
    for (const std::string& outside : {std::string("<SP>\\..\\x.txt"), testsupport::TestFolder() + "/x.txt",
                                       std::string("/tmp/x.txt")}) {
        EXPECT_EQ(files.Open(outside.c_str(), "w"), nullptr) << outside;
    }
    EXPECT_TRUE(files.RenameFile("<SP>\\savegame.txt", "<SP>\\savegame.previous.txt"));
    EXPECT_TRUE(fs::exists(save + "/savegame.previous.txt"));
}

} // namespace
