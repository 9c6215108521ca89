/*
 * Exercises three layers of configuration: one loaded settings file, the manager that asks several
 * loaded files in turn, and the start-up keys that fall back to a default when the text is
 * unusable. The fixture writes two small files under data/pc in the working directory before a
 * test, and the tests load them by backslash path and compare both the answers and the lines left
 * in the log. The manager is one shared instance, so whatever a test loads stays until Clear is
 * called. Loops that load one case after another therefore clear it per round, and they find the
 * messages of a round by cutting the log at its earlier length.
 */
#include "core/Settings.h"
#include "core/SettingsManager.h"
#include "core/StartupConfig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace {

std::string Fixture(const char* name) { return testsupport::FixturesFolder() + "/settings/" + name; }

class SettingsTest : public ::testing::Test {
protected:
    // Both files define screenHeight, 768 in the copied fixture and 480 in second.txt, so a lookup
    // through the manager shows which of the two was asked first.
    void SetUp() override {
        std::filesystem::create_directories("data/pc");
        testsupport::WriteFile("data/pc/config.txt", testsupport::ReadFile(Fixture("config_edge.txt")));
        testsupport::WriteFile("data/pc/second.txt", "screenHeight 480\nTextureSet ps2\n");
    }
    // The instance outlives the test object. Files left in it would be asked before those of the
    // next test and could answer in their place.
    void TearDown() override { SettingsManager::Instance()->Clear(); }

    // Overlapping hits count too, since the search resumes one character after the last hit: "aa"
    // is found twice in "aaa".
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(SettingsTest, KeysLinesAndSections) {
    Settings settings;
    // SetUp wrote this file with forward slashes, so the load depends on the backslash path
    // reaching the same file.
    ASSERT_TRUE(settings.Load("data\\pc\\config.txt"));
    // The nameless section is reported but does not fail the load. No lookup has run yet, so the
    // line can only come from Load.
    EXPECT_NE(testsupport::ReadLog().find("Section defined without name\n"), std::string::npos);

    // Any letter case; the first of two lines wins.
    EXPECT_EQ(settings.GetString("screenWidth", nullptr), "1024");
    EXPECT_EQ(settings.GetString("SCREENwidth", nullptr), "1024");
    // "#" only in the first column makes a remark.
    EXPECT_FALSE(settings.Exists("screenHeightRemark", nullptr));
    // A "#" further right on its line is read as an ordinary word, which makes it a key that can
    // be looked up.
    EXPECT_TRUE(settings.Exists("#", nullptr));
    // Trailing words after the value are ignored.
    EXPECT_TRUE(settings.GetBool("fullscreen", nullptr));
    // GetBool looks at the value alone, while the token list keeps the trailing words as well.
    EXPECT_EQ(settings.GetTokens("fullscreen", nullptr).size(), 8u);
    // A key inside a section is found without one, and with its section.
    EXPECT_EQ(settings.GetString("locale", nullptr), "german");
    EXPECT_EQ(settings.GetString("locale", "video"), "german");
    // Section names ignore letter case just as keys do.
    EXPECT_EQ(settings.GetString("locale", "Video"), "german");
    // A null section searches the whole file, a named one only its own lines. screenWidth was
    // found with null above and is refused here because it stands outside the video section.
    EXPECT_FALSE(settings.Exists("screenWidth", "video"));
    // A "SECTION" line of another name does not end the section.
    EXPECT_EQ(settings.GetFloat("gamma", "video"), 1.5f);
    EXPECT_FALSE(settings.Exists("Project", "video"));

    std::string line;
    // Index -1 is the header line itself and 0 the first line below it. The section holds two
    // lines, so index 2 fails, and an unknown section fails even for -1.
    ASSERT_TRUE(settings.GetSectionLine(line, "kerning", -1));
    EXPECT_EQ(line, "SECTION kerning");
    ASSERT_TRUE(settings.GetSectionLine(line, "kerning", 0));
    EXPECT_EQ(line, "AV -2");
    ASSERT_TRUE(settings.GetSectionLine(line, "kerning", 1));
    EXPECT_EQ(line, "To -1.5");
    EXPECT_FALSE(settings.GetSectionLine(line, "kerning", 2));
    EXPECT_FALSE(settings.GetSectionLine(line, "nothing", -1));

    EXPECT_EQ(settings.GetFloat("missing", nullptr), 0.0f);
    // Text that is not a number also reads as 0, the same as a missing key, so the log line is
    // what tells the two apart. It names value, key and file.
    EXPECT_EQ(settings.GetFloat("locale", nullptr), 0.0f);
    EXPECT_NE(testsupport::ReadLog().find(
                  "Settings: value <german> of <locale> in <data\\pc\\config.txt> is not a number"),
              std::string::npos);

    EXPECT_FALSE(settings.Load("data\\pc\\nothing.txt"));
    EXPECT_NE(testsupport::ReadLog().find("Settings::Load could not open file <data\\pc\\nothing.txt>\n"),
              std::string::npos);
}

TEST_F(SettingsTest, ManagerAsksTheFilesInLoadOrder) {
    SettingsManager* manager = SettingsManager::Instance();
    ASSERT_TRUE(manager->LoadSettings("data\\pc\\config.txt"));
    ASSERT_TRUE(manager->LoadSettings("data\\pc\\second.txt"));
    // 768 stands in the file loaded first and 480 in the second, so the earlier file wins and
    // loading another one does not override it.
    EXPECT_EQ(manager->GetInt("screenHeight", nullptr), 768);
    EXPECT_EQ(manager->GetString("TextureSet", nullptr), "ps2");
    EXPECT_TRUE(manager->GetBool("fullscreen", nullptr));
    EXPECT_EQ(manager->GetTokens("screenWidth", nullptr).size(), 2u);

    // The old content proves that a failed search empties the output string instead of leaving it
    // as it was.
    std::string line = "old";
    EXPECT_FALSE(manager->FindLine("volume", nullptr, line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(manager->Exists("volume", "video"));
    EXPECT_EQ(manager->GetInt("volume", "video"), 0);
    std::string log = testsupport::ReadLog();
    // A lookup without a section prints the null pointer as "(null)", so the message keeps one
    // form for both kinds of lookup.
    EXPECT_NE(log.find("SettingsManager: Could not find setting <volume> in section <(null)>\n"),
              std::string::npos);
    EXPECT_NE(log.find("SettingsManager: Could not find setting <volume> in section <video>\n"),
              std::string::npos);

    // A failed load leaves two lines, one from the file reader and one from the manager, both
    // checked below.
    EXPECT_FALSE(manager->LoadSettings("data\\pc\\nothing.txt"));
    log = testsupport::ReadLog();
    EXPECT_NE(log.find("Settings::Load could not open file <data\\pc\\nothing.txt>\n"), std::string::npos);
    EXPECT_NE(log.find("SettingsManager::LoadSettings: could not load settings <data\\pc\\nothing.txt>\n"),
              std::string::npos);

    manager->Clear();
    EXPECT_FALSE(manager->Exists("screenWidth", nullptr));

    // A CRLF file cut between "\r" and "\n" still reads its last value.
    testsupport::WriteFile("cut.txt", "screenHeight 480\r\nscreenWidth 1280\r");
    ASSERT_TRUE(manager->LoadSettings("cut.txt"));
    EXPECT_EQ(manager->GetInt("screenHeight", nullptr), 480);
    // Read as text on purpose: a "\r" left on the value would give "1280\r" here, whereas a number
    // conversion could stop at the digits and hide it.
    EXPECT_EQ(manager->GetString("screenWidth", nullptr), "1280");
}

TEST_F(SettingsTest, StartupKeysGiveTheirDefaults) {
    SettingsManager* manager = SettingsManager::Instance();
    // The shipped configuration holds every required key, each at its default but the
    // project, which starts a race straight from the file.
    testsupport::WriteFile("shipped.txt",
                           testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/config.txt"));
    ASSERT_TRUE(manager->LoadSettings("shipped.txt"));
    // Optional keys are passed over, because the shipped file does not have to hold them.
    // kMusicVolumeDefault below is one that it lacks.
    for (const StartupKey* key : StartupKeys::kAll) {
        if (!key->required) {
            continue;
        }
        ASSERT_TRUE(HasStartupKey(*key)) << key->name;
        // Compared by address, which works because the list holds pointers to the same objects
        // that the named constants refer to.
        if (key != &StartupKeys::kProject) {
            EXPECT_EQ(manager->GetString(key->name, nullptr), key->defaultValue) << key->name;
        }
    }
    EXPECT_EQ(GetStartupString(StartupKeys::kProject), "BrisanMenu");
    EXPECT_EQ(GetStartupString(StartupKeys::kProjectPath), "data\\pc\\");
    EXPECT_FALSE(HasStartupKey(StartupKeys::kMusicVolumeDefault));
    // The earliest loaded file wins, so the shipped values would otherwise hide those of the case
    // files below.
    manager->Clear();

    // Each required key missing, or valued "abc", empty or 99999999999.
    for (const StartupKey* key : StartupKeys::kAll) {
        if (!key->required) {
            continue;
        }
        SCOPED_TRACE(key->name);
        const std::string name = key->name;
        // A null "logged" means that no line may appear: for a string key "abc" and 99999999999
        // are ordinary values, while int and bool keys must refuse them.
        struct Case {
            std::string text;
            const char* logged;
        } cases[] = {
            {"", "missing, default"},
            {name + " abc\n", key->type == StartupKey::kString ? nullptr : "is not a number, default"},
            {name + "\n", "has no value, default"},
            {name + " 99999999999\n", key->type == StartupKey::kString ? nullptr : "is out of range"}};
        for (const Case& c : cases) {
            // The unrelated first line gives the file some content even in the case where the key
            // is missing.
            testsupport::WriteFile("case.txt", "other 1\n" + c.text);
            ASSERT_TRUE(manager->LoadSettings("case.txt"));
            const std::string before = testsupport::ReadLog();
            switch (key->type) {
            case StartupKey::kInt:
            case StartupKey::kBool: {
                // Defaults are kept as text, also for bool keys, where any number but 0 stands for
                // true.
                const int expected = std::stoi(key->defaultValue);
                if (key->type == StartupKey::kInt) {
                    EXPECT_EQ(GetStartupInt(*key), expected) << c.text;
                } else {
                    EXPECT_EQ(GetStartupBool(*key), expected != 0) << c.text;
                }
                break;
            }
            case StartupKey::kString: {
                std::string expected = key->defaultValue;
                // Only the cases with a space carry a value; the missing and the empty one expect
                // the default. The length drops the name, the space and the newline: with a
                // five-letter name, "abc" leaves 10 - 5 - 2 = 3 characters.
                if (c.text.find(' ') != std::string::npos) {
                    expected = c.text.substr(name.size() + 1, c.text.size() - name.size() - 2);
                }
                EXPECT_EQ(GetStartupString(*key), expected) << c.text;
                break;
            }
            }
            // The log only grows during a case, so what lies beyond the old length was written by
            // the one getter call above.
            const std::string added = testsupport::ReadLog().substr(before.size());
            if (c.logged) {
                EXPECT_NE(added.find("<" + name + ">"), std::string::npos) << added;
                EXPECT_NE(added.find(c.logged), std::string::npos) << added;
                // A missing key is reported twice, by the manager's failed search and by the
                // start-up layer, which also names the default it used.
                if (c.text.empty()) {
                    EXPECT_NE(added.find("SettingsManager: Could not find setting <" + name +
                                         "> in section <(null)>\n"),
                              std::string::npos)
                        << added;
                    EXPECT_NE(added.find(std::string("default <") + key->defaultValue + ">"),
                              std::string::npos)
                        << added;
                }
            } else {
                EXPECT_EQ(added, "");
            }
            // Without this the first case file would go on answering for the later ones.
            manager->Clear();
        }
    }
    // 800 is the default of screenWidth, so this line shows that the fallback was logged with its
    // real value.
    EXPECT_GT(Count(testsupport::ReadLog(), "default <800> used"), 0u);
}

// A start-up int is its whole token within the range the game can use; anything else
// is refused with a line naming key, text and range, and the caller keeps its value.
TEST_F(SettingsTest, StartupIntsAreWholeTokensWithinTheirRange) {
    SettingsManager* manager = SettingsManager::Instance();
    struct Case {
        const StartupKey& key;
        const char* text;
        const char* logged; // "" when taken
    } cases[] = {
        {StartupKeys::kScreenWidth, "1024 # a remark", ""},
        {StartupKeys::kScreenWidth, "1x",
         "setting <screenWidth> value <1x> is not a number, default <800> used"},
        {StartupKeys::kScreenWidth, "1.5e3", "setting <screenWidth> value <1.5e3> is not a number"},
        {StartupKeys::kScreenWidth, "0",
         "setting <screenWidth> value <0> is outside 1..16384, default <800> used"},
        {StartupKeys::kPlayerBike, "17", ""},
        {StartupKeys::kPlayerBike, "18", "setting <playerBike> value <18> is outside 0..17"},
        {StartupKeys::kPlayerBike, "-1", "setting <playerBike> value <-1> is outside 0..17"},
        {StartupKeys::kPlayerCharacter, "6", "setting <playerCharacter> value <6> is outside 0..5"},
        {StartupKeys::kPlayerCount, "3", "setting <playerCount> value <3> is outside 1..2"},
        {StartupKeys::kLevel, "25", "setting <level> value <25> is outside 1..24"},
        {StartupKeys::kSfxVolumeDefault, "101", "setting <sfxVolumeDefault> value <101> is outside 0..100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.name) + " " + c.text);
        // The three leading bytes are the UTF-8 byte order mark. The accepted cases show that it
        // is not taken as part of the first key's name.
        testsupport::WriteFile("case.txt", std::string("\xEF\xBB\xBF") + c.key.name + " " + c.text + "\n");
        ASSERT_TRUE(manager->LoadSettings("case.txt"));
        const std::string before = testsupport::ReadLog();
        // 12345 matches none of the texts or expected results, so finding it afterwards proves
        // that a refused value did not touch the variable.
        int kept = 12345;
        const bool taken = *c.logged == 0;
        EXPECT_EQ(ReadStartupInt(c.key, kept), taken);
        // std::stoi stops at the first character that is no digit, so "1024 # a remark" gives the
        // expected 1024.
        EXPECT_EQ(kept, taken ? std::stoi(c.text) : 12345);
        // The two readers differ on refusal: for "1x" ReadStartupInt leaves the caller's value
        // alone, while GetStartupInt returns the default 800. The log text cut out below covers
        // both calls.
        EXPECT_EQ(GetStartupInt(c.key), taken ? std::stoi(c.text) : std::stoi(c.key.defaultValue));
        const std::string added = testsupport::ReadLog().substr(before.size());
        if (taken) {
            EXPECT_EQ(added, "");
        } else {
            EXPECT_NE(added.find(c.logged), std::string::npos) << added;
        }
        manager->Clear();
    }
}
