// The device front end on the recording output (injected clock) and on the loopback
// output (real mixing by OpenAL Soft, rendered into memory).
#include "kit/audio/audio.h"
#include "kit/audio/encode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit::audio;

namespace {

// Builds a mono sine at 20000 of the 32767 an int16_t can hold, about 0.61 of full scale, so it is
// loud but does not clip. The frame count is cut to a whole number: 0.5 s at 22050 gives 11025
// frames.
std::shared_ptr<const Wave> Tone(float seconds, float hz = 440, int rate = 22050) {
    auto wave = std::make_shared<Wave>();
    wave->name = "tone";
    wave->sampleRate = rate;
    int frames = int(seconds * float(rate));
    for (int i = 0; i < frames; ++i) {
        wave->samples.push_back(int16_t(20000 * std::sin(2 * M_PI * hz * i / rate)));
    }
    return wave;
}

// A recording device whose time moves only when a test writes to now. The device is declared last
// and so destroyed first, while the clock value and the recording it was given still exist.
struct Recorded {
    double now = 0;
    std::shared_ptr<Recording> recording = std::make_shared<Recording>();
    std::unique_ptr<Device> device;
    Recorded() {
        DeviceConfig config;
        config.kind = DeviceKind::kRecording;
        // The clock captures this, so a Recorded must stay where it was built; a copied or moved
        // one would still read now from the old object.
        config.clock = [this] { return now; };
        config.recording = recording;
        device = Device::Open(config, nullptr);
    }
};

// Checks with EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one. The caller has to assert the pointer before using it.
std::unique_ptr<Device> Loopback() {
    DeviceConfig config;
    config.kind = DeviceKind::kLoopback;
    std::string failure;
    auto device = Device::Open(config, &failure);
    EXPECT_TRUE(device) << failure;
    return device;
}

struct Levels {
    float peakLeft = 0, peakRight = 0, rms = 0;
};

// Renders the next stretch of the loopback output and measures it. Successive calls carry on from
// one another, so a call whose result is dropped skips that much sound. The buffer is interleaved
// stereo: frame i has its left sample at 2i and its right one at 2i + 1.
Levels Render(Device& device, float seconds) {
    int frames = int(seconds * kLoopbackRate);
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_TRUE(device.Render(out.data(), frames));
    Levels levels;
    double sum = 0;
    for (int i = 0; i < frames; ++i) {
        levels.peakLeft = std::max(levels.peakLeft, std::fabs(out[2 * i]));
        levels.peakRight = std::max(levels.peakRight, std::fabs(out[2 * i + 1]));
        sum += double(out[2 * i]) * out[2 * i] + double(out[2 * i + 1]) * out[2 * i + 1];
    }
    // Each frame adds two squares to the sum, hence 2 * frames. A length that rounds down to no
    // frames would divide zero by zero and give NaN.
    levels.rms = float(std::sqrt(sum / (2.0 * frames)));
    return levels;
}

} // namespace

TEST(AudioRecording, OneShotEndsWhenItsLengthHasPassedOnTheClock) {
    Recorded r;
    Voice* voice = r.device->CreateVoice();
    voice->SetWave(Tone(0.5f));
    voice->SetFrequency(11025); // half speed: one second
    voice->Play();
    EXPECT_TRUE(voice->IsReal());
    r.now = 0.9;
    EXPECT_TRUE(voice->IsPlaying());
    // The position is counted in seconds of the wave and not of the clock: 0.9 s at half speed is
    // 0.45 s into the tone.
    EXPECT_NEAR(voice->PlayPosition(), 0.45, 1e-6);
    r.now = 1.01;
    EXPECT_FALSE(voice->IsPlaying());

    // The voice has run out by itself here, and Play starts it again. With looping on, the clock
    // alone can no longer end it, even at 100 s.
    voice->SetLooping(true);
    voice->Play();
    r.now = 100;
    EXPECT_TRUE(voice->IsPlaying());
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    // One entry for each Play call: neither the natural end nor the many rounds of the loop are
    // recorded as further plays.
    EXPECT_EQ(r.recording->Count(voice->Id(), "play"), 2);
}

TEST(AudioRecording, ValuesAreKeptInRange) {
    Recorded r;
    Voice* voice = r.device->CreateVoice();
    voice->SetGain(1.6f);
    // The maximum of 2 lies below the minimum of 5 and is raised to it, so that the range never
    // runs backwards.
    voice->SetDistances(5, 2);
    voice->SetPosition({NAN, 1, 2});
    EXPECT_EQ(r.recording->Last(voice->Id(), "gain")->values[0], 1.0f);
    EXPECT_EQ(voice->GetMaxDistance(), 5.0f);
    EXPECT_EQ(r.recording->Last(voice->Id(), "position")->values[1], 0.0f);
}

// Sixteen voices compete for fifteen sources, so exactly one stays virtual: voice 7, whose
// priority is 0.1 against 0.5 for the rest.
TEST(AudioRecording, LowestPriorityOfSixteenIsVirtualAndResumesWhereItIs) {
    Recorded r;
    auto wave = Tone(1.0f);
    std::vector<Voice*> voices;
    r.device->BeginUpdate();
    for (int i = 0; i < 16; ++i) {
        Voice* voice = r.device->CreateVoice();
        voice->SetWave(wave);
        voice->SetLooping(true);
        voice->SetPriority(i == 7 ? 0.1f : 0.5f);
        voice->Play();
        voices.push_back(voice);
    }
    EXPECT_FALSE(voices[0]->IsReal()); // sources are given out at the end of the bracket
    r.device->EndUpdate();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(voices[size_t(i)]->IsReal(), i != 7) << i;
    }
    // A virtual voice has no source but still counts as playing, and its position runs on with the
    // clock.
    EXPECT_TRUE(voices[7]->IsPlaying());

    r.now = 0.25;
    r.device->BeginUpdate();
    // Stopping a real voice frees its source, and the end of the bracket hands it to the waiting
    // voice 7.
    voices[3]->Stop();
    r.device->EndUpdate();
    EXPECT_TRUE(voices[7]->IsReal());
    const RecordedCall* resumed = r.recording->Last(voices[7]->Id(), "real");
    ASSERT_NE(resumed, nullptr);
    // After 0.25 s the voice resumes at frame 5512.5 and not at 0. The tolerance of 1 allows for
    // rounding either way.
    EXPECT_NEAR(resumed->values[0], 0.25 * 22050, 1);
}

// Seventeen voices for fifteen sources leave two virtual. Voice 0 loses on its gain of 0.5. The
// other sixteen tie on priority and gain, so age decides and the last one created loses.
TEST(AudioRecording, EqualPrioritiesGoToTheLoudestThenTheOldest) {
    Recorded r;
    auto wave = Tone(1.0f);
    std::vector<Voice*> voices;
    r.device->BeginUpdate();
    for (int i = 0; i < 17; ++i) {
        Voice* voice = r.device->CreateVoice();
        voice->SetWave(wave);
        voice->SetGain(i == 0 ? 0.5f : 1.0f);
        voice->Play();
        voices.push_back(voice);
    }
    r.device->EndUpdate();
    EXPECT_FALSE(voices[0]->IsReal());  // the quietest
    EXPECT_FALSE(voices[16]->IsReal()); // the newest of the loud ones
    EXPECT_TRUE(voices[15]->IsReal());
}

TEST(AudioLoopback, PlayedVoiceSoundsAndStoppedOneIsSilent) {
    auto device = Loopback();
    ASSERT_TRUE(device);
    Voice* voice = device->CreateVoice();
    voice->SetWave(Tone(1.0f));
    voice->SetDistances(1, 20);
    voice->Play();
    EXPECT_GT(Render(*device, 0.1f).rms, 0.05f);
    voice->Stop();
    // This short render is thrown away so that whatever the stop leaves sounding can die down
    // before the check for exact zero.
    Render(*device, 0.01f);
    Levels after = Render(*device, 0.1f);
    EXPECT_EQ(after.peakLeft + after.peakRight, 0.0f);
}

TEST(AudioLoopback, VoiceBeyondItsMaxDistanceIsSilent) {
    auto device = Loopback();
    ASSERT_TRUE(device);
    Voice* voice = device->CreateVoice();
    voice->SetWave(Tone(1.0f));
    voice->SetDistances(1, 10);
    // Just 0.5 past the maximum distance of 10. The output has to be exactly zero there, not
    // merely faint.
    voice->SetPosition({0, 0, 10.5f});
    voice->Play();
    Levels far = Render(*device, 0.1f);
    EXPECT_EQ(far.peakLeft + far.peakRight, 0.0f);
    voice->SetPosition({0, 0, 5});
    // Skips the change from silence to sound. The tone does not loop, but only 0.22 s of its 1 s
    // are rendered in all, so it cannot have ended before the last check.
    Render(*device, 0.02f);
    EXPECT_GT(Render(*device, 0.1f).rms, 0.01f);
}

TEST(AudioLoopback, PlusXIsOnTheListenersLeft) {
    auto device = Loopback();
    ASSERT_TRUE(device);
    Voice* voice = device->CreateVoice();
    voice->SetWave(Tone(1.0f));
    voice->SetDistances(1, 20);
    voice->SetPosition({5, 0, 0});
    voice->Play();
    Levels levels = Render(*device, 0.2f);
    // OpenAL's default listener looks along -z with +x on its right, so this fails if positions
    // reach the mixer with the listener left at that default.
    EXPECT_GT(levels.peakLeft, 2 * levels.peakRight);
}

TEST(AudioLoopback, DeferredChangesAreHeardAtTheEndOfTheBracket) {
    auto device = Loopback();
    ASSERT_TRUE(device);
    Voice* voice = device->CreateVoice();
    voice->SetWave(Tone(1.0f));
    voice->SetLooping(true);
    voice->Play();
    EXPECT_GT(Render(*device, 0.05f).rms, 0.05f);
    device->BeginUpdate();
    voice->SetGain(0);
    // The gain of 0 is already set, but the bracket is still open, so the tone must sound as
    // before.
    EXPECT_GT(Render(*device, 0.05f).rms, 0.05f);
    device->EndUpdate();
    Render(*device, 0.02f);
    EXPECT_EQ(Render(*device, 0.05f).rms, 0.0f);
}

TEST(AudioLoopback, SongStreamsWithRefillByHandAndOnItsThread) {
    // Three seconds of interleaved stereo, with the same sample in both channels.
    std::vector<float> song(size_t(22050 * 3 * 2));
    for (size_t i = 0; i < song.size() / 2; ++i) {
        song[2 * i] = song[2 * i + 1] = 0.5f * float(std::sin(2 * M_PI * 330 * double(i) / 22050));
    }
    std::string error;
    std::string path = testsupport::TestFolder() + "/song.ogg";
    ASSERT_TRUE(WriteOggVorbis(path, song, 22050, 2, &error)) << error;

    for (bool thread : {false, true}) {
        auto device = Loopback();
        ASSERT_TRUE(device);
        Stream* stream = device->CreateStream(path, &error);
        ASSERT_NE(stream, nullptr) << error;
        EXPECT_EQ(stream->Channels(), 2);
        stream->Play();
        if (thread) {
            device->StartRefillThread();
        }
        // 4 s of a 3 s song: the stream loops.
        for (int step = 0; step < 40; ++step) {
            // Rendering 0.1 s takes far less than 0.1 s of real time. Without waiting for the
            // thread, the loop could outrun it and hear a gap that is no fault of the stream.
            if (thread) {
                device->WaitForRefillPass(device->RefillPasses());
            } else {
                device->RefillStreams();
            }
            EXPECT_GT(Render(*device, 0.1f).rms, 0.05f) << (thread ? "thread " : "by hand ") << step;
        }
        EXPECT_EQ(stream->GetState(), StreamState::kPlaying);
        stream->Stop();
        // A refill after Stop must not bring the stream back to life; if it did, the check for
        // silence below would fail.
        device->RefillStreams();
        Render(*device, 0.01f);
        EXPECT_EQ(Render(*device, 0.1f).rms, 0.0f);
        device->DestroyStream(stream);
    }
}

TEST(AudioLoopback, MissingSongIsRefused) {
    auto device = Loopback();
    ASSERT_TRUE(device);
    std::string error;
    EXPECT_EQ(device->CreateStream("no/such/song.ogg", &error), nullptr);
    // The message has to name the path, so that a log tells which song was not found.
    EXPECT_NE(error.find("no/such/song.ogg"), std::string::npos);
}

TEST(AudioDevice, UnknownDeviceNameDoesNotOpen) {
    DeviceConfig config;
    config.name = "no such sound card";
    std::string failure;
    EXPECT_EQ(Device::Open(config, &failure), nullptr);
    EXPECT_FALSE(failure.empty());
}
