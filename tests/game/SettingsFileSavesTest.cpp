// The in-game state's side of the settings files: dynamic objects and their priority
// probe, backups, failed saves, copy and paste, and editor saves over archives.
#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Serializer.h"
#include "game/SettingsFiles.h"
#include "tests/support/TestSupport.h"
#include "tools/packer/packer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exercises saving and loading of settings files with a small serializable object and a maker that
// creates such objects on demand. A save writes the members of a cast as text blocks; a load finds
// the blocks, matches plain ones to members by name and asks the maker about dynamic ones, first
// for their priority and then for the object. The tests work on real files in the working folder
// and read the log for messages. The settings clock is shared state, which the fixture clears
// after each test.
class Thing : public Object {
public:
    explicit Thing(int v = 0) : value(v) {}
    const char* GetClassName() const override { return className; }
    // One method serves both directions: the serializer decides whether the fields are written or
    // filled. The section and key names have to agree with the text that Block builds, or
    // hand-made blocks would set nothing.
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("Thing", name);
        serializer.SerializeInt("value", value);
        serializer.SerializeInt("priority", priority);
        serializer.SerializeString("text", text);
        serializer.EndSection();
    }
    int value = 0;
    int priority = 2;
    std::string text = "plain";
    // A field instead of a fixed string, so a test can make a Thing pass as another class, such as
    // the \"Bike\" that SaveBikeSettings puts in a file of its own.
    const char* className = "Thing";
};

// Reads the priority the way the in-game state's probe does and makes Things.
class Maker : public DynamicObjectMaker {
public:
    Maker(Cast* cast, int threshold) : cast(cast), threshold(threshold) {}
    int GetPriorityThreshold() override { return threshold; }
    // Reads the block into a throwaway Thing, so the priority is known before anything is created
    // or added to the cast. The name \"XXX\" is a placeholder, and a block without a priority key
    // gives the default of 2.
    int ProbePriority(File* block) override {
        Thing probe;
        AsciiSerializer reader(block, false);
        reader.SerializeObject("XXX", &probe);
        return probe.priority;
    }
    // Each request is noted before the type is checked, so refused ones can be tested too. The
    // stored type carries the word \"class\", unlike GetClassName. The new object joins the cast
    // as dynamic under the stored name, where the load can then fill in its values.
    bool CreateDynamicObject(const std::string& storedType, const std::string& name) override {
        made.push_back(storedType + "|" + name);
        if (storedType != "class Thing") {
            return false;
        }
        owned.push_back(std::make_unique<Thing>());
        cast->Add(owned.back().get(), name.c_str(), 1);
        return true;
    }
    Cast* cast;
    int threshold;
    std::vector<std::string> made;
    // The cast is given raw pointers, so the objects are held by unique_ptr: their addresses stay
    // the same when the vector grows.
    std::vector<std::unique_ptr<Thing>> owned;
};

// Builds one block by hand, with the start line that marks it as plain or dynamic. The \"text\"
// key is left out, so a load keeps that field's value.
std::string Block(const char* type, const char* name, int value, int priority = 2, bool dynamic = false) {
    return std::string("# ---- ") + name + "\n" + (dynamic ? "DYNAMIC OBJECT START\n" : "OBJECT START\n") +
           "class type: \"" + type + "\"\n[Thing] \"" + name + "\"\n{\n    \"value\" " +
           std::to_string(value) + "\n    \"priority\" " + std::to_string(priority) + "\n}\n\n";
}

// Its single-digit minute and second, 5 and 9, show that the backup name pads them with zeros:
// 14-05-09.
kit::os::LocalTime FixedClock() { return {2005, 10, 28, 14, 5, 9, 5}; }

class InGameSettingsFiles : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a fixed clock can't leak into the next test.
    void TearDown() override { SetSettingsClock(nullptr); }
};

TEST_F(InGameSettingsFiles, RoundTripRecreatesDynamicMembersAndListsTheFile) {
    Thing fixed(5), dynamicOne(6), bike(7);
    // Priority 0 just reaches the threshold of 0 that the maker below uses, so the crate is
    // created again on loading.
    dynamicOne.priority = 0;
    bike.className = "Bike";
    Cast cast;
    cast.Add(&fixed, "Fixed");
    cast.Add(&dynamicOne, "Crate_1", 1);
    cast.Add(&bike, "Veloka v1");
    std::string saved;
    ASSERT_TRUE(SaveBikeSettings(&cast, "", "bikes.txt", false, &saved, true));
    // The list has one indented line for each file written, the shared file first and then the
    // bike's own file, named after the member.
    EXPECT_EQ(saved, "    bikes.txt\n    Veloka v1.txt\n");
    const std::string text = testsupport::ReadFile("bikes.txt");
    EXPECT_NE(text.find("# ------------------------------------------------ Crate_1\nDYNAMIC OBJECT START\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Veloka"), std::string::npos);
    EXPECT_NE(testsupport::ReadFile("Veloka v1.txt").find("\"value\" 7"), std::string::npos);

    Thing fixedAgain;
    Cast loaded;
    // The other spelling checks that names match without regard to case. Crate_1 is deliberately
    // not added: only the maker can bring it back.
    loaded.Add(&fixedAgain, "FIXED");
    Maker maker(&loaded, 0);
    ASSERT_TRUE(LoadSettings(&loaded, "", "bikes.txt", false, &maker));
    EXPECT_EQ(fixedAgain.value, 5);
    ASSERT_EQ(maker.owned.size(), 1u);
    EXPECT_EQ(maker.owned[0]->value, 6);
    // Index 1 comes after the fixed member, so the maker's object was appended and marked dynamic.
    EXPECT_EQ(loaded.GetMember(1)->dynamic, 1);
    EXPECT_EQ(loaded.GetMember(1)->GetName(), "Crate_1");
}

TEST_F(InGameSettingsFiles, DynamicBlocksNeedThePlayersPriority) {
    // A block is created when its priority is at least the threshold: with 0 only -1 is refused,
    // with 2 only 2 passes.
    struct Case {
        int priority;
        int threshold;
        bool created;
    } cases[] = {{-1, 0, false}, {0, 0, true},  {1, 0, true},  {2, 0, true},
                 {-1, 2, false}, {0, 2, false}, {1, 2, false}, {2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.priority << " " << c.threshold);
        // The second block has priority 2, which passes both thresholds, so the maker is asked for
        // it in every case and its request is the last one noted.
        testsupport::WriteFile("objects.txt", Block("class Thing", "Probe", 3, c.priority, true) +
                                                  Block("class Unknown", "Other", 1, 2, true));
        Cast cast;
        Maker maker(&cast, c.threshold);
        LoadSettings(&cast, "", "objects.txt", false, &maker);
        EXPECT_EQ(maker.owned.size(), c.created ? 1u : 0u);
        if (c.created) {
            EXPECT_EQ(maker.owned[0]->value, 3);
        }
        // An unknown class is asked for and makes nothing.
        EXPECT_EQ(maker.made.back(), "class Unknown|Other");
    }
}

TEST_F(InGameSettingsFiles, BlocksAreFoundByTheirStartLinesOnly) {
    // The long lines check that a start text at the end of a line isn't taken for a line of its
    // own, and that the scan still finds the block after them.
    const std::string longLine(1500, 'x');
    testsupport::WriteFile(
        "misc.txt", Block("class Thing", "same", 1) + // both members of that name
                        "OBJECT START and more words\nclass type: \"class Thing\"\n[Thing] \"Tail\"\n{\n"
                        "    \"value\" 2\n}\n" + // start line with more text
                        "OBJECT START\nclass type: class Thing\n[Thing] \"Broken\"\n{\n    value = 9\n}\n" +
                        longLine + "OBJECT START\n" + // not a start line
                        "# " + longLine + "\n" + Block("class Thing", "After", 4));
    Thing a, b, tail, broken, after;
    Cast cast;
    cast.Add(&a, "Same");
    cast.Add(&b, "SAME");
    cast.Add(&tail, "tail");
    cast.Add(&broken, "Broken");
    cast.Add(&after, "After");
    ASSERT_TRUE(LoadSettings(&cast, "", "misc.txt", false));
    EXPECT_EQ(a.value, 1);
    // One block fills both members, since their names differ only in case.
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(tail.value, 2);
    // The class type of this block has no quotes, so the block is skipped with a log message and
    // the value stays 0.
    EXPECT_EQ(broken.value, 0);
    EXPECT_EQ(after.value, 4);
    EXPECT_NE(testsupport::ReadLog().find("block without a class type in misc.txt skipped"),
              std::string::npos);
}

TEST_F(InGameSettingsFiles, CopyAndPasteAcrossNames) {
    Thing from(11), to(0);
    from.text = "moved";
    // The copy is stored under \"Source\", but the paste is given no name: the values go into
    // whatever object is passed.
    ASSERT_TRUE(CopySettings("__temp__.txt", &from, "Source"));
    ASSERT_TRUE(PasteSettings("__temp__.txt", &to));
    EXPECT_EQ(to.value, 11);
    EXPECT_EQ(to.text, "moved");
    EXPECT_FALSE(PasteSettings("missing\\__temp__.txt", &to));
}

TEST_F(InGameSettingsFiles, SavesKeepTheOldFileUnderItsTimeStamp) {
    SetSettingsClock(&FixedClock);
    EXPECT_EQ(SettingsBackupName("a\\global.txt", FixedClock()), "a\\global.txt 2005-10-28 14-05-09.txt");
    Thing thing(1);
    Cast cast;
    cast.Add(&thing, "Thing");
    testsupport::WriteFile("global.txt", "first\n");
    std::string saved;
    // The text \"first\" moves to the time-stamped name before the new file takes its place.
    ASSERT_TRUE(SaveSettings(&cast, "", "global.txt", false, &saved, true));
    EXPECT_EQ(testsupport::ReadFile("global.txt 2005-10-28 14-05-09.txt"), "first\n");
    // A second save in the same second keeps the older backup.
    thing.value = 2;
    // The fixed clock gives the same backup name again. The existing backup stays, so the version
    // with value 1 is not kept anywhere.
    ASSERT_TRUE(SaveSettings(&cast, "", "global.txt", false, &saved, true));
    EXPECT_EQ(testsupport::ReadFile("global.txt 2005-10-28 14-05-09.txt"), "first\n");
    EXPECT_NE(testsupport::ReadFile("global.txt").find("\"value\" 2"), std::string::npos);
    // Each save appends to the list rather than replacing it, so the same file appears twice.
    EXPECT_EQ(saved, "    global.txt\n    global.txt\n");
}

TEST_F(InGameSettingsFiles, AFailedSaveKeepsTheOldFileAndListsNothing) {
    // A folder with the name of the target file makes the save fail.
    fs::create_directories("taken/hud.txt");
    Thing thing(1);
    Cast cast;
    cast.Add(&thing, "Thing");
    std::string saved;
    EXPECT_FALSE(SaveSettings(&cast, "taken\\", "hud.txt", false, &saved, true));
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(fs::is_directory("taken/hud.txt"));
    EXPECT_NE(testsupport::ReadLog().find("Could not save settings to taken\\hud.txt"), std::string::npos);
    // Counting regular files shows that the failed save leaves no partial or temporary file
    // behind.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator("taken")) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 0);
}

TEST_F(InGameSettingsFiles, AnEditorSaveNewerThanTheArchiveWins) {
    std::vector<uint8_t> archive;
    std::string error;
    // The packed copy holds 1 and the loose file 2, so the loaded value tells which of them was
    // read.
    const std::string packed = Block("class Thing", "Level", 1);
    ASSERT_TRUE(packer::PackEntries({{"data\\level.txt", std::vector<uint8_t>(packed.begin(), packed.end())}},
                                    true, archive, error))
        << error;
    testsupport::WriteFile("data/level01.dat", std::string(archive.begin(), archive.end()));
    testsupport::WriteFile("data/level.txt", Block("class Thing", "Level", 2));
    const auto now = fs::file_time_type::clock::now();
    FileSystem* files = FileSystem::Instance();

    struct Case {
        // The archive is always 2 hours old. A loose file of age 0 is newer and gives 2; one 4
        // hours old loses to the archive and gives 1.
        int looseAgeHours;
        int expected;
    } cases[] = {{0, 2}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looseAgeHours);
        // Both times are set before the archive is added, so they are in place whenever the file
        // system looks at them.
        fs::last_write_time("data/level01.dat", now - std::chrono::hours(2));
        fs::last_write_time("data/level.txt", now - std::chrono::hours(c.looseAgeHours));
        files->AddDataFile("data\\level01.dat", true);
        Thing level;
        Cast cast;
        cast.Add(&level, "Level");
        LoadSettings(&cast, "data\\", "level.txt", false);
        // The file system is shared, so the archive is taken out again before the next case and
        // the tests that follow.
        files->RemoveDataFile("data\\level01.dat");
        EXPECT_EQ(level.value, c.expected);
    }
}

} // namespace
