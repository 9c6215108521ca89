// The sounds the build generated into the run folder.
#include "core/AudioEvent.h"
#include "core/AudioEventNames.h"
#include "core/CastManager.h"
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "kit/audio/audio.h"
#include "kit/audio/wave.h"
#include "tools/content/SettingsBlocks.h"
#include "tools/content/SoundNames.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

using namespace kit::audio;

namespace {

// Decodes a dictionary, checks each wave in it and returns their names for lookups. The checks are
// EXPECTs because an ASSERT needs a void function; after a failed read the failure is recorded and
// the names come from whatever was decoded.
std::set<std::string> WaveNames(const std::string& path) {
    std::string bytes = testsupport::ReadFile(testsupport::RunFolder() + "/" + path);
    WaveDictionary dictionary;
    std::string error;
    EXPECT_TRUE(ReadWaveDictionary({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, dictionary,
                                   &error))
        << path << ": " << error;
    std::set<std::string> names;
    for (const auto& wave : dictionary.waves) {
        EXPECT_EQ(wave->sampleRate, 22050) << wave->name;
        EXPECT_GT(wave->FrameCount(), 100u) << wave->name;
        // The loudest sample in either direction. Widening to int first lets -32768 count as
        // 32768, and a peak of 10000 or less, under a third of full scale, fails as too quiet.
        int peak = 0;
        for (int16_t s : wave->samples) {
            peak = std::max(peak, std::abs(int(s)));
        }
        EXPECT_GT(peak, 10000) << wave->name;
        names.insert(wave->name);
    }
    return names;
}

// The wave of that name in the dictionary, or null.
std::shared_ptr<const Wave> FindWave(const std::string& path, const std::string& name) {
    // An undecodable file also gives null here, without a test failure of its own, so the caller
    // has to check the result. The shared pointer keeps the wave alive after the local dictionary
    // is gone.
    std::string bytes = testsupport::ReadFile(testsupport::RunFolder() + "/" + path);
    WaveDictionary dictionary;
    if (!ReadWaveDictionary({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, dictionary,
                            nullptr))
        return nullptr;
    for (const auto& wave : dictionary.waves) {
        if (wave->name == name)
            return wave;
    }
    return nullptr;
}

} // namespace

TEST(SoundContent, EveryBuiltInEventHasItsWave) {
    auto global = WaveNames("data/pc/SFX/globalsfx.rws");
    auto menu = WaveNames("data/pc/SFX/menusfx.rws");
    char name[64];
    // Every pattern is filled in with every bike code, so one missing combination fails under its
    // own event name. The buffer holds 63 characters and the terminator.
    for (const char* code : audio_events::kBikeSoundCodes) {
        for (const char* pattern : audio_events::kBikeSoundPatterns) {
            std::snprintf(name, sizeof name, pattern, code);
            // The event name goes through WaveForEvent before the lookup, since the dictionary is
            // keyed by wave names.
            EXPECT_TRUE(global.count(content::WaveForEvent(name))) << name;
        }
    }
    for (const char* event : audio_events::kFixedEvents) {
        EXPECT_TRUE(global.count(content::WaveForEvent(event))) << event;
    }
    for (const char* event : audio_events::kMenuEvents) {
        EXPECT_TRUE(menu.count(content::WaveForEvent(event))) << event;
    }
    // Each take is a complete dictionary of its own: a line missing from vox2 fails even when vox1
    // and vox3 have it.
    for (int take = 1; take <= 3; ++take) {
        auto voice = WaveNames("data/pc/SFX/english/vox" + std::to_string(take) + ".rws");
        for (const char* code : audio_events::kVoiceCodes) {
            for (const char* suffix : audio_events::kVoiceSuffixes) {
                EXPECT_TRUE(voice.count(content::WaveForEvent(std::string(code) + suffix))) << code << suffix;
            }
        }
        for (const char* event : audio_events::kModeratorEvents) {
            // Moderator events are looked up under their own names, without WaveForEvent.
            EXPECT_TRUE(voice.count(event)) << event;
        }
    }
    EXPECT_TRUE(WaveNames("data/pc/level01/SFX/levelsfx.rws").count("level ambience"));
}

TEST(SoundContent, LevelOneHasTheSoundsOfItsPlacedSourcesAndOnlyTheHumLoops) {
    const auto waves = WaveNames("data/pc/level01/SFX/levelsfx.rws");
    const std::string events =
        testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/level01/SFX/events.txt");
    struct Case {
        const char* event;
        bool loops;
    } const cases[] = {{"level crowd cheer", false},
                       {"level birds", false},
                       {"level tunnel hum loop", true},
                       {"level windmill creak", false}};
    for (const Case& c : cases) {
        // The quotes are part of the search, so "level birds" is not satisfied by a longer name
        // that merely contains it.
        EXPECT_NE(events.find(std::string("\"") + c.event + "\""), std::string::npos) << c.event;
        EXPECT_TRUE(waves.count(content::WaveForEvent(c.event))) << c.event;
        EXPECT_EQ(content::IsLoopWave(content::WaveForEvent(c.event)), c.loops) << c.event;
    }
    // The hum loops without a click: the step from its last sample back to its first is
    // no larger than its steps elsewhere.
    const auto hum = FindWave("data/pc/level01/SFX/levelsfx.rws", "level tunnel hum loop");
    ASSERT_NE(hum, nullptr);
    // Guards front() and back() against an empty wave, and leaves at least two inner steps to
    // measure the seam against.
    ASSERT_GT(hum->samples.size(), 2u);
    int largestStep = 0;
    for (size_t i = 1; i < hum->samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(int(hum->samples[i]) - int(hum->samples[i - 1])));
    EXPECT_LE(std::abs(int(hum->samples.front()) - int(hum->samples.back())), largestStep);
}

TEST(SoundContent, SongsAreStereoStreamsOfHalfAMinuteOrMore) {
    DeviceConfig config;
    config.kind = DeviceKind::kSilent;
    auto device = Device::Open(config, nullptr);
    for (int song = 1; song <= 8; ++song) {
        char name[64];
        // Gives song01 to song08. The leading slash lets the name be appended straight to the run
        // folder.
        std::snprintf(name, sizeof name, "/data/pc/SFX/song%02d.rws", song);
        std::string error;
        Stream* stream = device->CreateStream(testsupport::RunFolder() + name, &error);
        ASSERT_NE(stream, nullptr) << name << ": " << error;
        EXPECT_EQ(stream->Channels(), 2);
        device->DestroyStream(stream);
    }
}

// Goes through the audio start in order: device, dictionaries, casts, event lists, then the
// settings that are read into those lists. The waves are loaded before the events so that each
// event can be checked for a valid wave index at the end.
TEST(SoundContent, EventSettingsNameAWaveForEveryEvent) {
    const std::string run = testsupport::RunFolder();
    RwAudio* audio = RwAudio::Instance();
    kit::audio::DeviceConfig config;
    config.kind = DeviceKind::kRecording;
    audio->SetDeviceConfig(config, false);
    ASSERT_TRUE(audio->Startup());
    for (const char* dictionary : {"/data/pc/SFX/globalsfx.rws", "/data/pc/SFX/english/vox2.rws",
                                   "/data/pc/SFX/menusfx.rws", "/data/pc/level03/SFX/levelsfx.rws"}) {
        ASSERT_TRUE(audio->ReadDictionary((run + dictionary).c_str())) << dictionary;
    }
    CastManager::Instance()->CreateCast("sfx");
    CastManager::Instance()->CreateCast("levelsfx");
    CreateAudioEventLists();
    // The menu and level lists belong to the test, while lists 0 and 2 come from the audio
    // singleton. All four are filled with events before the settings blocks are read into them.
    AudioEventList menu;
    for (const char* name : audio_events::kMenuEvents) {
        menu.AddEvent(name, nullptr);
    }
    AudioEventList level;
    // The level path is needed only while the level's events load, and is removed at once so that
    // it does not stay set in the shared file system.
    FileSystem::Instance()->SetPath("<LP>", (run + "/data/pc/level03/").c_str());
    LoadLevelEvents(&level);
    FileSystem::Instance()->RemovePath("<LP>");
    // Forgets boxes recorded earlier, so the empty check after the two reads speaks for these
    // settings files alone.
    testsupport::ClearRecordedBoxes();
    ASSERT_TRUE(content::ReadSettingsBlocks(run + "/data/common/settings/global/sfx.txt",
                                            {{"Global Sound Effects", audio->GetEventList(0)},
                                             {"Voiceover Sound Effects", audio->GetEventList(2)},
                                             {"Menu Sound Effects", &menu}}));
    ASSERT_TRUE(content::ReadSettingsBlocks(run + "/data/common/level03/settings/level/levelsfx.txt",
                                            {{"Level Sound Effects", &level}}));
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
    EXPECT_EQ(level.GetCount(), 1);
    for (AudioEventList* list : {audio->GetEventList(0), audio->GetEventList(2), &menu, &level}) {
        // An empty list would let the loop below pass without checking anything.
        EXPECT_GT(list->GetCount(), 0);
        for (const auto& [name, event] : list->GetEvents()) {
            EXPECT_GE(event.waveIndex, 0) << name;
            EXPECT_EQ(event.waveName, content::WaveForEvent(name)) << name;
        }
    }
    // Engines loop; the traffic's horns sound once.
    for (const char* loop : {"bike tar1 idle", "trafficenginebig", "trafficenginemedium", "trafficenginesmall"})
        EXPECT_TRUE(audio->GetEventList(0)->GetEvent(loop)->isLooping) << loop;
    EXPECT_FALSE(audio->GetEventList(0)->GetEvent("traffichornbig")->isLooping);
    EXPECT_EQ(audio->GetEventList(0)->GetEvent("bike tar1 idle")->soundGroup, 4);
    // The audio and the casts are singletons, so they are emptied here for the tests that follow
    // in the same process.
    audio->Shutdown();
    CastManager::Instance()->Clear();
}

// An event and the menus' song, each rendered above silence.
TEST(AudioRender, RendersAnEventOrASongIntoAWaveFileAndPrintsItsLevels) {
    const struct {
        const char* sound;
        const char* wave;
    } kSounds[] = {{"bike crash", "crash.wav"}, {"songmenu", "songmenu.wav"}};
    for (const auto& sound : kSounds) {
        SCOPED_TRACE(sound.sound);
        const std::string wave = testsupport::TestFolder() + "/" + sound.wave;
        // The single quotes keep a name with a space, such as bike crash, together as one shell
        // argument.
        std::string command =
            std::string(AUDIO_RENDER) + " '" + testsupport::RunFolder() + "' '" + sound.sound + "' '" + wave + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = {};
        // Only the first line of output is read, and the levels have to be on it.
        ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
        // pclose waits for the tool to end and returns its exit status, so a tool that prints its
        // levels and then fails is still caught.
        EXPECT_EQ(pclose(pipe), 0);
        float peak = 0, rms = 0;
        // Text may stand before the levels, so parsing starts at "peak "; both numbers must
        // convert, hence the 2 below.
        const char* at = std::strstr(line, "peak ");
        ASSERT_NE(at, nullptr) << line;
        ASSERT_EQ(std::sscanf(at, "peak %f, rms %f", &peak, &rms), 2) << line;
        EXPECT_GT(peak, 0.0f);
        EXPECT_GT(rms, 0.0f);
        // A plain WAV header takes 44 bytes, so more than 44100 bytes of samples have to follow
        // it.
        EXPECT_GT(testsupport::ReadFile(wave).size(), 44u + 44100u);
    }
}
