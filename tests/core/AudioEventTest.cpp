// Sound events: the built-in lists, the level's events file and the settings files.
#include "tests/core/AudioTestSupport.h"

#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <cstring>
#include <filesystem>
#include <regex>

using kit::audio::DeviceKind;

namespace {

// Serializes one object into a 4 MiB memory buffer (1 << 22 = 4,194,304 bytes) and returns only
// the bytes up to the file's position, not the whole buffer. An object whose text needs more room
// than that cannot be checked with this helper.
std::string Written(Object& object, const char* name) {
    constexpr int kRoom = 1 << 22;
    MemFile file;
    file.SetBuffer(new char[kRoom], kRoom, true);
    {
        // The inner scope ends the writer before the bytes are taken, so Tell() also counts
        // anything its destructor may add.
        AsciiSerializer writer(&file, true);
        writer.SerializeObject(name, &object);
    }
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Tell()));
}

// The reverse of Written: loads settings text into an existing object. The text is const, so it is
// copied to a writable heap block; the spare byte keeps the block non-empty for empty text and
// lies outside the length passed on.
void Read(Object& object, const char* name, const std::string& text) {
    MemFile file;
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file.SetBuffer(block, int(text.size()), true);
    // The third argument is the file name that the mismatch and cut-short boxes quote, so those
    // expectations depend on it.
    AsciiSerializer reader(&file, false, "sfx.txt");
    reader.SerializeObject(name, &object);
}

// The text of an event's block replaced: `key` given a new value line.
std::string WithValue(const std::string& text, const std::string& key, const std::string& value) {
    // Both quotes are part of the pattern, so the key "wave" matches neither "wave name" nor
    // "wavetemp". The match stops at the line's end. The key goes in as regex text and the value
    // as a replacement format, so neither may hold characters special there, such as a dollar sign
    // in the value.
    std::regex line("\"" + key + "\"[^\n]*");
    return std::regex_replace(text, line, "\"" + key + "\" " + value,
                              std::regex_constants::format_first_only);
}

class LevelFolder {
public:
    // Writes the file below the current directory and points <LP> at it. The path lasts as long as
    // this object; the file itself stays on disk afterwards.
    explicit LevelFolder(const std::string& events) {
        std::filesystem::create_directories("level/SFX");
        testsupport::WriteFile("level/SFX/events.txt", events);
        FileSystem::Instance()->SetPath("<LP>", "level\\");
    }
    ~LevelFolder() { FileSystem::Instance()->RemovePath("<LP>"); }
};

} // namespace

using AudioEventTest = AudioFixture;

TEST_F(AudioEventTest, BuiltInListsHaveEveryEventInTheirCasts) {
    Start(DeviceKind::kRecording);
    // Both casts are made before the lists, since the test later looks for the lists as members of
    // them.
    CastManager::Instance()->CreateCast("sfx");
    CastManager::Instance()->CreateCast("levelsfx");
    CreateAudioEventLists();
    // The list that Start adds has index 0, so the three built here follow at 1, 2 and 3.
    ASSERT_EQ(audio->GetEventListCount(), 4);
    AudioEventList* global = audio->GetEventList(1);
    AudioEventList* level = audio->GetEventList(2);
    AudioEventList* voice = audio->GetEventList(3);
    EXPECT_EQ(global->GetCount(), 126 + 87 + 2);
    EXPECT_EQ(level->GetCount(), 0);
    EXPECT_EQ(voice->GetCount(), 4 + 168);
    for (const char* name : {"bike tar1 idle", "bike vor3 simple", "wind", "traffichornsmall", "trafficenginebig", "ingame menu",
                             "tutorial message"}) {
        EXPECT_NE(global->GetEvent(name), nullptr) << name;
    }
    for (const char* name : {"Kur_win", "Cra_scout_command", "moderator_go"}) {
        EXPECT_NE(voice->GetEvent(name), nullptr) << name;
    }
    const AudioEvent* event = global->GetEvent("bike crash");
    // A built-in event starts without a wave: -1 is also what an event gets when its wave cannot
    // be found.
    EXPECT_EQ(event->waveIndex, -1);
    EXPECT_EQ(event->maxDistance, 20.0f);
    EXPECT_EQ(event->soundGroup, 1);
    Cast* sfx = CastManager::Instance()->GetCast("sfx");
    ASSERT_EQ(sfx->GetCount(), 2);
    EXPECT_EQ(sfx->GetMember(0)->GetName(), "Global Sound Effects");
    EXPECT_EQ(sfx->GetMember(1)->GetName(), "Voiceover Sound Effects");
    EXPECT_EQ(CastManager::Instance()->GetCast("levelsfx")->GetMember(0)->GetName(), "Level Sound Effects");
    // Clearing the audio takes the lists out of their cast. The cast manager is cleared last
    // because sfx is still read after this.
    audio->Clear();
    EXPECT_EQ(sfx->GetCount(), 0);
    CastManager::Instance()->Clear();
}

TEST_F(AudioEventTest, LevelEventsFileAddsTheQuotedNames) {
    Start(DeviceKind::kRecording);
    // Four names come out: bike crash, x, level ambience and last line. The # line is skipped
    // despite its quotes, text after a closing quote is ignored, and leading spaces, either line
    // ending and a missing final newline are accepted. A line with one quote or an empty pair adds
    // nothing.
    LevelFolder folder("# \"commented out\"\r\n"
                       "\"bike crash\" louder here\r\n"
                       "a\"b\n"
                       "\"\"\n"
                       "\"x\"\n"
                       "  \"level ambience\"\n"
                       "\"single quote\n"
                       "\"last line\"");
    AudioEventList level;
    LoadLevelEvents(&level);
    EXPECT_EQ(level.GetCount(), 4);
    for (const char* name : {"bike crash", "level ambience", "last line", "x"}) {
        EXPECT_NE(level.GetEvent(name), nullptr) << name;
    }
    EXPECT_EQ(level.GetEvent("commented out"), nullptr);

    // A level's own event of a global name does not hide the global one.
    AudioEventList* global = events;
    auto* levelList = new AudioEventList();
    LoadLevelEvents(levelList);
    audio->AddEventList(levelList);
    // The level list already has this name when the fixture's list gets it, so the lookup goes by
    // the order of the lists, not by which event was added first. "level ambience" is in the
    // second list alone and is still found.
    global->AddEvent("bike crash", nullptr);
    EXPECT_EQ(audio->GetAudioEvent("bike crash"), global->GetEvent("bike crash"));
    EXPECT_EQ(audio->GetAudioEvent("level ambience"), levelList->GetEvent("level ambience"));

    AudioEventList none;
    FileSystem::Instance()->RemovePath("<LP>");
    // The path now names a folder that does not exist: loading must leave the list empty and carry
    // on. The LevelFolder destructor removes this path too.
    FileSystem::Instance()->SetPath("<LP>", "nowhere\\");
    LoadLevelEvents(&none);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(AudioEventTest, EventReadsBackWithItsRules) {
    Start(DeviceKind::kRecording);
    // Works on a copy, so the event in the fixture's list keeps its values.
    AudioEvent event = *events->GetEvent("short");
    event.minDistance = 0.5f;
    event.maxDistance = 30;
    event.priority = 1.5f;
    event.isLooping = true;
    event.volumeVariation = 0.25f;
    std::string text = Written(event, "short");
    EXPECT_NE(text.find("\"wave name\" \"short\""), std::string::npos) << text;
    // The stored number is one above waveIndex: index 1 is written as 2.
    EXPECT_NE(text.find("\"wave\" 2"), std::string::npos) << text;

    AudioEvent read;
    Read(read, "short", text);
    // Values out of range come back limited: a minimum distance of 0.5 as 1 and a priority of 1.5
    // as 1. The others return unchanged.
    EXPECT_EQ(read.minDistance, 1.0f);
    EXPECT_EQ(read.maxDistance, 30.0f);
    EXPECT_EQ(read.priority, 1.0f);
    EXPECT_TRUE(read.isLooping);
    EXPECT_EQ(read.volumeVariation, 0.25f);
    EXPECT_EQ(read.waveIndex, 1);
    EXPECT_EQ(read.waveName, "short");

    // "wave" equal to "wavetemp": the name decides, even when the catalogue moved.
    AudioEvent byName;
    // Both numbers are 7, though the catalogue has two waves. As they agree, the number is ignored
    // and the name "short" gives index 1.
    Read(byName, "short", WithValue(WithValue(text, "wave", "7"), "wavetemp", "7"));
    EXPECT_EQ(byName.waveIndex, 1);
    // A changed combo box: the chosen entry decides and the name follows it.
    AudioEvent byEntry;
    // Only "wave" changes, so it now differs from "wavetemp". Entry 1 means index 0, and the old
    // name "short" gives way to that wave's name.
    Read(byEntry, "short", WithValue(text, "wave", "1"));
    EXPECT_EQ(byEntry.waveIndex, 0);
    EXPECT_EQ(byEntry.waveName, "tone 22050");
    // An entry beyond the catalogue, and a wave name no dictionary has any more.
    AudioEvent beyond;
    // Entry 9 would be index 8, but the dictionary holds two waves, so index and name are both
    // reset.
    Read(beyond, "short", WithValue(text, "wave", "9"));
    EXPECT_EQ(beyond.waveIndex, -1);
    EXPECT_EQ(beyond.waveName, "");
    AudioEvent stale;
    // The two numbers still agree, so the name decides; as it is not found, the valid number 2
    // does not serve as a fallback.
    Read(stale, "short", WithValue(text, "wave name", "\"gone\""));
    EXPECT_EQ(stale.waveIndex, -1);
    EXPECT_EQ(stale.waveName, "");
    events->AddEvent("stale", &stale);
    // A voice is still handed out for an event without a wave; Play returns 0 and nothing starts.
    AudioVoiceHandle voice = audio->CreateVoiceByName("stale", false);
    EXPECT_EQ(voice->Play(), 0);
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(AudioEventTest, CopiedEventOwnsItsName) {
    AudioEvent original;
    original.SetName("bike crash");
    original.waveName = "crash";
    AudioEvent copy = original;
    // Renaming the original after the copy shows that the two do not share the name's text.
    original.SetName("other");
    EXPECT_EQ(copy.GetName(), "bike crash");
    EXPECT_EQ(copy.waveName, "crash");
}

TEST_F(AudioEventTest, FileLackingEventsShowsTheBoxesOnceAndWarnsForEach) {
    Start(DeviceKind::kRecording);
    AudioEventList list;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        list.AddEvent(name, nullptr);
    }
    std::string text = Written(list, "Global Sound Effects");
    AudioEventList fewer;
    for (const char* name : {"a", "c", "e"}) {
        fewer.AddEvent(name, nullptr);
    }
    std::string partial = Written(fewer, "Global Sound Effects");
    // Boxes are recorded across calls, so the record is emptied before each count that matters.
    testsupport::ClearRecordedBoxes();
    Read(list, "Global Sound Effects", text);
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());

    list.AddEvent("f", nullptr); // missing last in name order counts too
    // Three events (b, d and f) lack settings here, yet the pair of boxes appears once; the log
    // names each event.
    Read(list, "Global Sound Effects", partial);
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 2u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0],
              "ERROR!!! There is a mismatch between sfx.txt and the audioEvents registered in the .exe\n");
    EXPECT_EQ(testsupport::RecordedBoxes()[1], "Tell a programmer - get an up-to-date exe\n");

    // A file cut short is the file's fault, and the box says so and names it.
    testsupport::ClearRecordedBoxes();
    // The text ends just before the block of "c", so a and b still have settings and the events
    // from c on have none.
    Read(list, "Global Sound Effects", text.substr(0, text.find("\"c\"")));
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0],
              "ERROR!!! The sound settings file sfx.txt is cut short: the sound "
              "events after its end have no settings\n");
    std::string log = testsupport::ReadLog();
    // The log covers both reads: b is missing only from the partial file, while d and f are
    // missing from both. Event a has settings each time and must not be named.
    for (const char* name : {"<b>", "<d>", "<f>"}) {
        EXPECT_NE(log.find(std::string("no settings for the sound event ") + name), std::string::npos)
            << name;
    }
    EXPECT_EQ(log.find("sound event <a>"), std::string::npos);
}
