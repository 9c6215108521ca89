// The settings records through the settings files: round trips, the repeated section
// title of GameSettings, the level and track tables, and the difficulty ramp.
#include "core/StringUtil.h"
#include "game/DifficultySettings.h"
#include "game/GameMissions.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/TrackSettings.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using gametest::Alter;
using gametest::Lines;
using gametest::ReadText;
using gametest::WriteText;

namespace {

// Sends the settings records through their text form and back, and checks the rules for loading
// them and the difficulty ramp. Most tests write a record to text, edit that text by searching for
// a key or section title, read it into a record and compare fields with the written values or the
// defaults. The round trips compare whole texts instead, where a value line is one whose first
// character after the spaces is a quote. Refused values are also looked for in the log.
bool IsValueLine(const std::string& line) {
    size_t start = line.find_first_not_of(' ');
    return start != std::string::npos && line[start] == '"';
}

// Writes an altered record, reads it into a record altered once more (so that every
// value differs before the read) and compares the two texts, which hold every keyed field.
template <class T> void ExpectRoundTrip(const char* name) {
    auto written = std::make_unique<T>();
    Alter(*written);
    const std::string text = WriteText(*written, name);

    auto read = std::make_unique<T>();
    Alter(*read, 2);
    const std::vector<std::string> before = Lines(WriteText(*read, name));
    const std::vector<std::string> expected = Lines(text);
    // Equal line counts let the two texts be compared line by line below.
    ASSERT_EQ(before.size(), expected.size());
    int values = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (IsValueLine(expected[i])) {
            ++values;
            // If a value were already equal before the read, a key that is written but never read
            // would go unnoticed.
            EXPECT_NE(before[i], expected[i]) << "value not altered: " << expected[i];
        }
    }
    // Guards against a text without value lines, for which the loop above would check nothing.
    EXPECT_GT(values, 0);

    ReadText(*read, name, text);
    EXPECT_EQ(WriteText(*read, name), text) << name;
}

TEST(RoundTrip, GameSettings) { ExpectRoundTrip<GameSettings>("Game Settings"); }
TEST(RoundTrip, GameSettings2) { ExpectRoundTrip<GameSettings2>("Game Settings 2"); }
TEST(RoundTrip, LevelSettings) { ExpectRoundTrip<LevelSettings>("Level Settings"); }
TEST(RoundTrip, TrackSettings) { ExpectRoundTrip<TrackSettings>("track Settings"); }
TEST(RoundTrip, TrackDifficultySettings) { ExpectRoundTrip<TrackDifficultySettings>("AI Track Settings"); }
TEST(RoundTrip, DifficultySettings) { ExpectRoundTrip<DifficultySettings>("AI Game Settings"); }
TEST(RoundTrip, GameMissions) { ExpectRoundTrip<GameMissions>("Game Missions"); }

// [SECTION] GameSettings: the two "collision damage" sections and the odd keys

struct ArrowFixture {
    // The written record is kept beside its text, so the tests can compare what was read with what
    // went in.
    std::unique_ptr<GameSettings> written = std::make_unique<GameSettings>();
    std::string text;

    ArrowFixture() {
        written->arrowAiAimOn = Color::FromBytes(1, 2, 3, 4);
        written->arrowHumanFlyOff = Color::FromBytes(5, 6, 7, 8);
        // The default is true, so false shows that the value came from the file.
        written->circleVisible = false;
        // This value lies outside the second section, so it must arrive whether or not that
        // section is there.
        written->crashType3Factor = 9.0f;
        // The text is made last, after all the changes above, because it is what the tests edit
        // and read.
        text = WriteText(*written, "Game Settings");
    }
};

void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST(GameSettingsFile, ArrowsComeFromTheSecondCollisionDamageSection) {
    ArrowFixture fixture;
    // An unknown key just before the second section.
    std::string text = fixture.text;
    const size_t first = text.find("[collision damage]");
    // The search starts one character past the first title, since starting at it would find the
    // same one again.
    const size_t second = text.find("[collision damage]", first + 1);
    ASSERT_NE(second, std::string::npos);
    // The insertion point is just after the line break before the title, so the new key gets a
    // line of its own and the section's indent stays whole.
    text.insert(text.rfind('\n', second) + 1, "    \"some later key\" 5\n");

    auto read = std::make_unique<GameSettings>();
    ReadText(*read, "Game Settings", text);
    ExpectColor(read->arrowAiAimOn, fixture.written->arrowAiAimOn);
    ExpectColor(read->arrowHumanFlyOff, fixture.written->arrowHumanFlyOff);
    EXPECT_FALSE(read->circleVisible);
    EXPECT_FLOAT_EQ(read->crashType3Factor, 9.0f);
}

TEST(GameSettingsFile, WithoutTheSecondSectionTheArrowsStay) {
    ArrowFixture fixture;
    std::string text = fixture.text;
    const size_t first = text.find("[collision damage]");
    const size_t second = text.find("[collision damage]", first + 1);
    ASSERT_NE(second, std::string::npos);
    const size_t lineStart = text.rfind('\n', second) + 1;
    // The cut runs to the first closing brace followed by an empty line, and the 3 takes in those
    // three characters. This holds as long as the section has no nested section, whose end would
    // be found first.
    const size_t end = text.find("}\n\n", second) + 3;
    text.erase(lineStart, end - lineStart);

    auto read = std::make_unique<GameSettings>();
    // An untouched record gives the expected values, so the test needn't repeat the default
    // colours.
    const GameSettings defaults;
    ReadText(*read, "Game Settings", text);
    ExpectColor(read->arrowAiAimOn, defaults.arrowAiAimOn);
    ExpectColor(read->arrowHumanFlyOff, defaults.arrowHumanFlyOff);
    EXPECT_TRUE(read->circleVisible);
    // Removing the section costs only its own keys; this one is still read.
    EXPECT_FLOAT_EQ(read->crashType3Factor, 9.0f);
}

TEST(GameSettingsFile, KeysAreReadOnlyAsSpelt) {
    struct Case {
        const char* spelt;
        const char* respelt;
        // Fields of type bool are turned into 1 or 0, so one table can hold them together with the
        // floats.
        std::function<float(const GameSettings&)> field;
    };
    // The third key ends with a space inside its quotes, so the closing quote is part of the
    // search text, and the other spelling differs by that space alone.
    const Case cases[] = {
        {"woosy recovery level", "woozy recovery level",
         [](const GameSettings& s) { return s.woosyRecoveryLevel; }},
        {"minWoosySpeed", "minWoozySpeed", [](const GameSettings& s) { return s.minWoosySpeed; }},
        {"Min force for health damage \"", "Min force for health damage\"",
         [](const GameSettings& s) { return s.minForceForHealthDamage; }},
        {"pointsbeatLaptime", "pointsBeatLaptime", [](const GameSettings& s) { return s.pointsbeatLaptime; }},
        {"targettedGrenade", "targetedGrenade",
         [](const GameSettings& s) { return s.targettedGrenade ? 1.0f : 0.0f; }},
        {"arrowAdtvTransparency", "arrowAdvTransparency",
         [](const GameSettings& s) { return s.arrowAdtvTransparency ? 1.0f : 0.0f; }},
    };
    auto written = std::make_unique<GameSettings>();
    // The altered values differ from the defaults, so a key that was read can be told from one
    // that was ignored.
    Alter(*written);
    const std::string text = WriteText(*written, "Game Settings");
    const GameSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spelt);
        ASSERT_NE(text.find(c.spelt), std::string::npos);
        // As spelt the value is read...
        auto read = std::make_unique<GameSettings>();
        ReadText(*read, "Game Settings", text);
        EXPECT_EQ(c.field(*read), c.field(*written));
        // ...spelt otherwise it sets nothing.
        std::string respelt = text;
        // Only the key changes and its value stays, so any difference in the result comes from the
        // spelling.
        respelt.replace(respelt.find(c.spelt), std::string(c.spelt).size(), c.respelt);
        auto other = std::make_unique<GameSettings>();
        ReadText(*other, "Game Settings", respelt);
        EXPECT_EQ(c.field(*other), c.field(defaults));
    }
}

// [SECTION] Level and track settings

TEST(LevelSettingsFile, LaterFilesKeepMissingKeysAndTheGoldLapTimesApart) {
    LevelSettings first;
    first.goldLapTime = 11.0f;
    first.dropOutGoldLapTime = 22.0f;
    first.npcBike[3] = 7;
    // Tunnel 2 runs from 0.25 to 0.5, and the checks at the end rely on it.
    first.tunnelStart[2] = 0.25f;
    first.tunnelEnd[2] = 0.5f;
    LevelSettings read;
    ReadText(read, "Level Settings", WriteText(first, "Level Settings"));
    EXPECT_FLOAT_EQ(read.goldLapTime, 11.0f);
    EXPECT_FLOAT_EQ(read.dropOutGoldLapTime, 22.0f);

    // A later level's file with a few keys only, and no tunnels.
    ReadText(read, "Level Settings",
             "OBJECT START\nclass type: \"class LevelSettings\"\n[LevelSettings] \"Level Settings\"\n{\n"
             "    \"Raining\" 1\n"
             "    [Mission Info] \"Level Settings\"\n    {\n"
             "        \"NPC Bike 1\" 4\n"
             "        [Drop out mission] \"Level Settings\"\n        {\n"
             "            \"Gold lap time\" 33\n        }\n\n"
             "    }\n\n}\n\n");
    EXPECT_TRUE(read.raining);
    EXPECT_EQ(read.npcBike[1], 4);
    // Only bike 1 is in the second text, so bike 3 keeps its 7 from the first.
    EXPECT_EQ(read.npcBike[3], 7);
    EXPECT_FLOAT_EQ(read.dropOutGoldLapTime, 33.0f);
    // Both times use the key \"Gold lap time\" and are told apart by their section: the 33 in the
    // drop-out section leaves the other at 11.
    EXPECT_FLOAT_EQ(read.goldLapTime, 11.0f);
    // The second text has no tunnel keys, so tunnel 2 is still there and 0.3 lies inside it.
    EXPECT_TRUE(read.IsInTunnel(0.3f));
    EXPECT_FALSE(read.IsInTunnel(0.25f)); // the start itself is outside
    EXPECT_FALSE(LevelSettings().IsInTunnel(0.0f));
}

TEST(TrackSettingsFile, SavesTracks1To24AndTrack0KeepsItsDefaults) {
    auto table = std::make_unique<TrackSettings>();
    // Track 0 is changed as well, so that its values would show in the text or after the read if
    // it were saved.
    for (int t = 0; t < TrackSettings::kTracks; ++t) {
        table->tracks[t].raceNumLaps = 4;
        table->tracks[t].gangwarNumCheckPoints = 9;
    }
    const std::string text = WriteText(*table, "track Settings");
    int blocks = 0;
    for (const std::string& line : Lines(text)) {
        if (line.find("[Track Setting]") != std::string::npos) {
            ++blocks;
            // The running count doubles as the expected level number, which checks the order of
            // the blocks as well as their names.
            EXPECT_NE(line.find(StringUtil::Format("\"level %d\"", blocks)), std::string::npos) << line;
        }
    }
    EXPECT_EQ(blocks, 24);
    EXPECT_EQ(text.find("\"level 0\""), std::string::npos);

    auto read = std::make_unique<TrackSettings>();
    ReadText(*read, "track Settings", text);
    EXPECT_EQ(read->GetTrack(24).raceNumLaps, 4);
    // Track 0 had 4 laps when the table was written. It isn't in the text, so the fresh table
    // keeps the shipped count.
    EXPECT_EQ(read->GetTrack(0).raceNumLaps, SingleTrackSettings::kShippedRaceLaps);
    EXPECT_EQ(read->GetTrack(0).gangwarNumCheckPoints, 5);
    // The addresses are compared, not the values: a number outside the table, on either side,
    // gives track 0 itself.
    EXPECT_EQ(&read->GetTrack(25), &read->tracks[0]);
    EXPECT_EQ(&read->GetTrack(-1), &read->tracks[0]);
    EXPECT_NE(testsupport::ReadLog().find("track 25 is not in the table"), std::string::npos);
}

// Values a race cannot be ridden with are refused at load: the lap count and gates
// keep what the table had, a mission keeps its type, the steering limit its value.
TEST(SettingsValuesFile, UnusableRaceValuesAreRefusedAtLoad) {
    struct Case {
        const char* key;
        const char* text;
        bool taken;
    } cases[] = {
        {"race numLaps", "5", true},   {"race numLaps", "0", false},           {"race numLaps", "-3", false},
        {"race numLaps", "51", false}, {"gangwar numCheckPoints", "0", false}, {"race numLaps", "nan", false},
    };
    // Written out rather than taken from the settings class, so a change to the shipped lap count
    // makes this test fail.
    constexpr int kShippedLaps = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        auto table = std::make_unique<TrackSettings>();
        std::string text = WriteText(*table, "track Settings");
        // Rebuilds the line as the default table writes it, with 3 laps or 5 gates, so that it can
        // be found and replaced.
        const std::string line =
            StringUtil::Format("\"%s\" %d", c.key, std::string(c.key) == "race numLaps" ? kShippedLaps : 5);
        const size_t at = text.find(line); // level 1's block comes first
        ASSERT_NE(at, std::string::npos);
        text.replace(at, line.size(), StringUtil::Format("\"%s\" %s", c.key, c.text));
        // The log keeps growing over the cases, so its earlier text is remembered and only what
        // this read adds is checked.
        const std::string before = testsupport::ReadLog();
        ReadText(*table, "track Settings", text);
        const SingleTrackSettings& track = table->GetTrack(1);
        const int read =
            std::string(c.key) == "race numLaps" ? track.raceNumLaps : track.gangwarNumCheckPoints;
        // A refused lap count leaves the track the shipped laps, never a one-lap race.
        const int kept = std::string(c.key) == "race numLaps" ? kShippedLaps : 5;
        // The text is converted only for a value that should be taken, so \"nan\" never reaches
        // stoi, which would throw.
        EXPECT_EQ(read, c.taken ? std::stoi(c.text) : kept);
        const std::string added = testsupport::ReadLog().substr(before.size());
        // The check works both ways: a refused value has to name its key in the log, and an
        // accepted one mustn't.
        EXPECT_EQ(added.find(std::string("<") + c.key + ">") != std::string::npos, !c.taken) << added;
        if (!c.taken) {
            EXPECT_NE(added.find("object.txt"), std::string::npos) << added;
        }
    }

    auto missions = std::make_unique<GameMissions>();
    std::string text = WriteText(*missions, "Game Missions");
    // The type is taken from the default record, so the search works whatever that default is.
    const std::string type = StringUtil::Format("\"Track 1 type\" %d", missions->missionType[1]);
    ASSERT_NE(text.find(type), std::string::npos);
    // Types run from 0 to 6, so 9 is refused and the track keeps the type it had.
    text.replace(text.find(type), type.size(), "\"Track 1 type\" 9");
    const int before = missions->missionType[1];
    ReadText(*missions, "Game Missions", text);
    EXPECT_EQ(missions->missionType[1], before);
    EXPECT_NE(testsupport::ReadLog().find("value 9 of <Track 1 type> is outside 0..6"), std::string::npos);

    auto settings = std::make_unique<GameSettings>();
    text = WriteText(*settings, "Game Settings");
    const std::string limit = "\"steeringLimit\" 1";
    ASSERT_NE(text.find(limit), std::string::npos);
    // The limit must lie between 0 and 10, so -1 is refused and the value stays 1.
    text.replace(text.find(limit), limit.size(), "\"steeringLimit\" -1");
    ReadText(*settings, "Game Settings", text);
    EXPECT_EQ(settings->steeringLimit, 1.0f);
    EXPECT_NE(testsupport::ReadLog().find("value -1 of <steeringLimit> is outside 0..10"), std::string::npos);
}

// [SECTION] Difficulty

TEST(DifficultyRamp, RepeatModifierTable) {
    struct Case {
        unsigned int n, N;
        float maxModifier, expected;
    };
    // The value moves from its plain size towards value times modifier as n goes from 0 to N, and
    // stops there: n 1 of 2 with 0.7 gives 10 * (1 - 0.3 / 2) = 8.5, and 1 of 4 with 1.6 gives 10
    // * (1 + 0.6 / 4) = 11.5. An N of 0 gives the full modifier at once instead of dividing by
    // zero, and the largest unsigned n stays at the cap.
    const Case cases[] = {
        {0, 2, 0.7f, 10.0f}, {1, 2, 0.7f, 8.5f},  {2, 2, 0.7f, 7.0f},  {5, 2, 0.7f, 7.0f},
        {0, 0, 0.7f, 7.0f},  {3, 0, 1.6f, 16.0f}, {1, 4, 1.6f, 11.5f}, {0xffffffffu, 4, 0.5f, 5.0f},
    };
    auto settings = std::make_unique<DifficultySettings>();
    for (const Case& c : cases) {
        settings->repeatCount = c.n;
        EXPECT_FLOAT_EQ(settings->ApplyRepeatModifier(10.0f, c.N, c.maxModifier), c.expected)
            << "n " << c.n << " N " << c.N;
    }
}

TEST(DifficultyRamp, GettersRampOverTheirRepeats) {
    auto settings = std::make_unique<DifficultySettings>();
    EXPECT_FLOAT_EQ(settings->GetRaceSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(settings->GetGangAILeaderNoFlagAggression(), 3.0f);
    // With 0 repeats to the maximum, the full modifier of 0.7 applies even before the first
    // repeat.
    settings->raceTrackRepeatsForMaxModifier = 0;
    EXPECT_FLOAT_EQ(settings->GetRaceSpeedFactor(), 0.7f);
    EXPECT_FLOAT_EQ(settings->GetRaceSpeedFactorMarkers(), 0.7f);
    EXPECT_FLOAT_EQ(settings->GetRaceSpreadMarkers(), 0.15f); // plain

    // The race aggression follows the gang-war repeats.
    settings->repeatCount = 1;
    settings->raceTrackRepeatsForMaxModifier = 2;
    const float aggression = settings->GetAggressionRace();
    settings->raceTrackRepeatsForMaxModifier = 5;
    // Changing the race repeats from 2 to 5 has no effect here, which shows that this getter
    // doesn't use them.
    EXPECT_FLOAT_EQ(settings->GetAggressionRace(), aggression);
    settings->gangwarTrackRepeatsForMaxModifier = 5;
    EXPECT_NE(settings->GetAggressionRace(), aggression);
    // After 1 of 5 repeats a fifth of the way is done: the full modifier would take off 0.4, so
    // 0.08 comes off and 0.92 is left.
    EXPECT_FLOAT_EQ(settings->GetAggressionRace(), 1.0f - 0.2f * 0.4f);
}

// Counts the calls, so a test can tell one notification from several or none.
class CountingListener : public DifficultyListener {
public:
    int notifications = 0;
    void OnDifficultySettingsChanged() override { ++notifications; }
};

TEST(DifficultyRamp, RidersAreToldOncePerRead) {
    auto settings = std::make_unique<DifficultySettings>();
    const std::string text = WriteText(*settings, "AI Game Settings");
    CountingListener listener;
    DifficultyListener::Install(&listener);
    ReadText(*settings, "AI Game Settings", text);
    // One read sets many values but notifies once, not once for each value.
    EXPECT_EQ(listener.notifications, 1);
    WriteText(*settings, "AI Game Settings");
    // Writing goes through the same path and notifies as well, so the count rises to 2 without a
    // read.
    EXPECT_EQ(listener.notifications, 2);
    // The listener is a local object, so it is taken out before it goes out of scope; later reads
    // would otherwise call a dead object.
    DifficultyListener::Install(nullptr);
    ReadText(*settings, "AI Game Settings", text);
    EXPECT_EQ(listener.notifications, 2) << "the default hears it once the listener is gone";
}

} // namespace
