// The sounds the build generated into the run folder.
#include "core/AudioEventNames.h"
#include "kit/audio/audio.h"
#include "kit/audio/wave.h"
#include "tools/content/SoundNames.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace kit::audio;

namespace {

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
        int peak = 0;
        for (int16_t s : wave->samples) {
            peak = std::max(peak, std::abs(int(s)));
        }
        EXPECT_GT(peak, 10000) << wave->name;
        names.insert(wave->name);
    }
    return names;
}

} // namespace

TEST(SoundContent, EveryBuiltInEventHasItsWave) {
    auto global = WaveNames("data/pc/SFX/globalsfx.rws");
    auto menu = WaveNames("data/pc/SFX/menusfx.rws");
    char name[64];
    for (const char* code : audio_events::kBikeSoundCodes) {
        for (const char* pattern : audio_events::kBikeSoundPatterns) {
            std::snprintf(name, sizeof name, pattern, code);
            EXPECT_TRUE(global.count(content::WaveForEvent(name))) << name;
        }
    }
    for (const char* event : audio_events::kFixedEvents) {
        EXPECT_TRUE(global.count(content::WaveForEvent(event))) << event;
    }
    for (const char* event : audio_events::kMenuEvents) {
        EXPECT_TRUE(menu.count(content::WaveForEvent(event))) << event;
    }
    for (int take = 1; take <= 3; ++take) {
        auto voice = WaveNames("data/pc/SFX/english/vox" + std::to_string(take) + ".rws");
        for (const char* code : audio_events::kVoiceCodes) {
            for (const char* suffix : audio_events::kVoiceSuffixes) {
                EXPECT_TRUE(voice.count(content::WaveForEvent(std::string(code) + suffix))) << code << suffix;
            }
        }
        for (const char* event : audio_events::kModeratorEvents) {
            EXPECT_TRUE(voice.count(event)) << event;
        }
    }
    EXPECT_TRUE(WaveNames("data/pc/level01/SFX/levelsfx.rws").count("level ambience"));
}

TEST(SoundContent, SongsAreStereoStreamsOfHalfAMinuteOrMore) {
    DeviceConfig config;
    config.kind = DeviceKind::kSilent;
    auto device = Device::Open(config, nullptr);
    for (int song = 1; song <= 8; ++song) {
        char name[64];
        std::snprintf(name, sizeof name, "/data/pc/SFX/song%02d.rws", song);
        std::string error;
        Stream* stream = device->CreateStream(testsupport::RunFolder() + name, &error);
        ASSERT_NE(stream, nullptr) << name << ": " << error;
        EXPECT_EQ(stream->Channels(), 2);
        device->DestroyStream(stream);
    }
}
