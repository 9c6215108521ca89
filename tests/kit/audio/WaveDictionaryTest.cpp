/*
 * Checks that a wave dictionary written to bytes reads back the same, and that a damaged one is
 * refused as a whole. TwoWaves builds one good chunk from MakeWave's predictable samples with the
 * real writer. The round trip puts that chunk behind a foreign one, while the refusal test spoils
 * fresh copies of it at fixed offsets, so any change to the layout has to be followed in those
 * offsets.
 */
#include "kit/audio/wave.h"

#include <gtest/gtest.h>

using namespace kit::audio;

namespace {

// The samples are a ramp over frames times channels, so a shifted or swapped sample shows up.
// Sample 99 is 99 * 37 - 3000 = 663, well inside int16_t.
std::shared_ptr<Wave> MakeWave(const std::string& name, int rate, int channels, int frames) {
    auto wave = std::make_shared<Wave>();
    wave->name = name;
    wave->sampleRate = rate;
    wave->channels = channels;
    for (int i = 0; i < frames * channels; ++i) {
        wave->samples.push_back(int16_t(i * 37 - 3000));
    }
    return wave;
}

std::vector<uint8_t> TwoWaves() {
    WaveDictionary dictionary;
    dictionary.waves.push_back(MakeWave("bike crash", 22050, 1, 100));
    dictionary.waves.push_back(MakeWave("wind", 44100, 2, 7));
    return WriteWaveDictionary(dictionary);
}

// Writes the lowest byte first, so 7999 (0x1F3F) becomes 3F 1F 00 00. The four bytes must already
// exist, as the vector is not grown.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
}

} // namespace

TEST(WaveDictionary, RoundTripsBehindOtherChunks) {
    // A foreign chunk: a 12-byte header giving a body of 3 bytes, then the body. The reader has to
    // step over 15 bytes to reach the dictionary.
    std::vector<uint8_t> file = {0x22, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 'a', 'b', 'c'};
    auto chunk = TwoWaves();
    file.insert(file.end(), chunk.begin(), chunk.end());

    WaveDictionary read;
    std::string error;
    ASSERT_TRUE(ReadWaveDictionary(file, read, &error)) << error;
    ASSERT_EQ(read.waves.size(), 2u);
    EXPECT_EQ(read.waves[0]->name, "bike crash");
    EXPECT_EQ(read.waves[0]->sampleRate, 22050);
    EXPECT_EQ(read.waves[0]->FrameCount(), 100u);
    EXPECT_EQ(read.waves[0]->samples[99], int16_t(99 * 37 - 3000));
    EXPECT_EQ(read.waves[1]->name, "wind");
    EXPECT_EQ(read.waves[1]->channels, 2);
    EXPECT_EQ(read.waves[1]->FrameCount(), 7u);
    EXPECT_EQ(read.waves[1]->samples[13], int16_t(13 * 37 - 3000));
}

TEST(WaveDictionary, LongNamesAreCutTo255Bytes) {
    WaveDictionary dictionary;
    dictionary.waves.push_back(MakeWave(std::string(300, 'x'), 8000, 1, 1));
    WaveDictionary read;
    ASSERT_TRUE(ReadWaveDictionary(WriteWaveDictionary(dictionary), read, nullptr));
    // The file keeps a name's length in a single byte, so 255 is the longest that fits.
    EXPECT_EQ(read.waves[0]->name, std::string(255, 'x'));
}

TEST(WaveDictionary, CorruptDictionariesAreRefusedWhole) {
    const auto good = TwoWaves();
    // Offsets in the chunk: header 12, count at 12, first wave's name length at 16,
    // its name (10 bytes) at 17, rate at 27, channels at 31, frames at 35.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        // A part of the message that must appear, which proves the refusal came from the intended
        // check. Waves are numbered from 0 there: with the count set to 3, the one not found is
        // wave 2.
        const char* expected;
    } cases[] = {
        {"cut short", [](auto& b) { b.resize(b.size() - 3); }, "runs past the end"},
        {"body cut short",
         [](auto& b) {
             b.resize(b.size() - 3);
             // Makes the header's size agree with the shortened body; otherwise the check on the
             // chunk size would refuse it before the frames are looked at.
             PutU32(b, 4, uint32_t(b.size() - 12));
         },
         "frames run past"},
        {"count too large", [](auto& b) { PutU32(b, 12, 0x10000000); }, "too large"},
        {"second wave missing", [](auto& b) { PutU32(b, 12, 3); }, "wave 2"},
        {"bad rate", [](auto& b) { PutU32(b, 27, 7999); }, "bad sample rate 7999"},
        {"rate too high", [](auto& b) { PutU32(b, 27, 96001); }, "bad sample rate"},
        {"bad channels", [](auto& b) { PutU32(b, 31, 3); }, "bad channel count"},
        {"frames too many", [](auto& b) { PutU32(b, 35, 0xFFFFFFFF); }, "frames run past"},
        {"name past the body",
         [](auto& b) {
             PutU32(b, 12, 1);
             // Leaves 15 bytes after the name's length byte, which then claims 200.
             b.resize(17 + 15);
             b[16] = 200;
             PutU32(b, 4, uint32_t(b.size() - 12));
         },
         "name runs past"},
        {"bad version", [](auto& b) { PutU32(b, 8, 2); }, "version 2"},
        {"header only half there", [](auto& b) { b.resize(6); }, "cut short"},
        {"no dictionary chunk", [](auto& b) { b[0] = 0x23; }, "no wave dictionary"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        WaveDictionary read;
        // Something left from earlier, so that the test sees the output emptied on failure and not
        // just left alone.
        read.waves.push_back(MakeWave("stale", 8000, 1, 1));
        std::string error;
        EXPECT_FALSE(ReadWaveDictionary(bytes, read, &error)) << c.what;
        EXPECT_TRUE(read.waves.empty()) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}
