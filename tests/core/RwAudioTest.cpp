// RwAudio and its voices on the recording device (calls and values, injected clock),
// on the loopback device (what is really heard) and without any device.
#include "tests/core/AudioTestSupport.h"

#include "core/AudioStream.h"
#include "core/Quaternion.h"
#include "core/ShellServices.h"
#include "kit/io/stream.h"

#include <fstream>
#include <limits>

using kit::audio::DeviceKind;

namespace {

// Stands in for the input settings where only the number of players matters; the other answers are
// neutral constants.
class TwoPlayers : public InputParameters {
public:
    bool IsTwoPlayer() const override { return true; }
    int GetJoypadMode(int) const override { return 0; }
    int GetKey(int, int) const override { return 0; }
    int GetPadButton(int, int) const override { return kNoButton; }
};

// Peaks are absolute sample values for each channel, while rms covers both channels together.
struct Levels {
    float peakLeft = 0, peakRight = 0, rms = 0;
};

// Pulls the sound out of the device right away, without waiting for real time. The samples are
// interleaved, left at even and right at odd indexes. The length must come to at least one frame,
// because the mean divides by the frame count.
Levels Render(kit::audio::Device* device, float seconds) {
    int frames = int(seconds * kit::audio::kLoopbackRate);
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_TRUE(device->Render(out.data(), frames));
    Levels levels;
    double sum = 0;
    for (int i = 0; i < frames; ++i) {
        levels.peakLeft = std::max(levels.peakLeft, std::fabs(out[2 * size_t(i)]));
        levels.peakRight = std::max(levels.peakRight, std::fabs(out[2 * size_t(i) + 1]));
        sum += double(out[2 * size_t(i)]) * out[2 * size_t(i)] +
               double(out[2 * size_t(i) + 1]) * out[2 * size_t(i) + 1];
    }
    levels.rms = float(std::sqrt(sum / (2.0 * frames)));
    return levels;
}

} // namespace

using AudioRecordingTest = AudioFixture;
using AudioLoopbackTest = AudioFixture;

// Three draws after one seed pin both the formula and the order of its steps; one extra draw
// anywhere would shift the later values.
TEST(AudioVoiceRandom, FollowsItsGeneratorFromTheStartState) {
    AudioVoiceRandomSeed(0x12345678);
    EXPECT_FLOAT_EQ(AudioVoiceRandom(), -0.6661377f);
    EXPECT_FLOAT_EQ(AudioVoiceRandom(), -0.3318481f);
    EXPECT_FLOAT_EQ(AudioVoiceRandom(), 0.9045105f);
}

TEST_F(AudioRecordingTest, GainAboveOnePlaysAtOne) {
    Start(DeviceKind::kRecording);
    audio->SetSoundGroupVolume(1, 1.6f);
    AudioVoiceHandle voice = audio->CreateVoiceByName("tone", false);
    EXPECT_FLOAT_EQ(Last(voice, "gain")->values[0], 1.0f);
    // Shows that the limit applies to the product and not to the group volume: 1.6 * 0.5 gives
    // 0.8, whereas a group volume cut to 1 beforehand would give 0.5.
    voice->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Last(voice, "gain")->values[0], 0.8f);
}

TEST_F(AudioRecordingTest, PitchScaleGivesTheFrequencyWithinItsLimits) {
    Start(DeviceKind::kRecording);
    AudioVoiceHandle voice = audio->CreateVoiceByName("tone", false);
    EXPECT_FLOAT_EQ(Last(voice, "frequency")->values[0], 22050.0f);
    // The base is 22050 Hz. A scale of 0.01 gives 220.5 and passes, 0.001 gives 22.05 and is
    // raised to 100, and 100 gives 2205000 and is lowered to 200000.
    for (auto [scale, hz] :
         {std::pair{0.01f, 220.5f}, std::pair{0.001f, 100.0f}, std::pair{100.0f, 200000.0f}}) {
        audio->pitchScale = scale;
        // The scale is a plain field, so voices that already exist get it through this call.
        audio->RefreshPitches();
        EXPECT_FLOAT_EQ(Last(voice, "frequency")->values[0], hz) << scale;
    }
}

TEST_F(AudioRecordingTest, FarAndInvalidPositionsGoToTheOrigin) {
    Start(DeviceKind::kRecording);
    AudioVoiceHandle voice = audio->CreateVoiceByName("tone", false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One coordinate out of range or not a number discards the whole position, not just that
    // coordinate: in (nan, 1, 2) the valid 1 and 2 become 0 as well.
    for (Vector3 where : {Vector3(20000, 0, 0), Vector3(nan, 1, 2), Vector3(0, -10001, 0)}) {
        // A valid position goes first, so the zeros checked below must come from the bad one and
        // not from an earlier state.
        voice->SetPosition(Vector3(3, 4, 5));
        voice->SetPosition(where);
        const auto* call = Last(voice, "position");
        EXPECT_EQ(call->values[0], 0.0f);
        EXPECT_EQ(call->values[1], 0.0f);
        EXPECT_EQ(call->values[2], 0.0f);
    }
    voice->SetPosition(Vector3(9999, 0, 0));
    EXPECT_EQ(Last(voice, "position")->values[0], 9999.0f);
}

TEST_F(AudioRecordingTest, NearerOfTwoListenersPlacesTheSound) {
    Start(DeviceKind::kRecording);
    audio->SetListenerCount(2);
    audio->SetListenerPosition(0, Vector3(0, 0, 0));
    audio->SetListenerPosition(1, Vector3(100, 0, 0));
    // A quarter turn about +y for listener 1.
    audio->SetListenerOrientation(1, Quaternion{std::sqrt(0.5f), 0, std::sqrt(0.5f), 0});
    Vector3 expected = Quaternion{std::sqrt(0.5f), 0, std::sqrt(0.5f), 0}.Rotate(Vector3(-3, 0, 0));
    // The point at 97 is 3 away from listener 1 and 97 from listener 0, so listener 1 is used: the
    // offset (-3, 0, 0) is turned by its orientation. The point at 10 below is nearer to listener
    // 0, which has no turn, and comes back unchanged.
    Vector3 near1 = audio->ToListenerSpace(Vector3(97, 0, 0));
    EXPECT_NEAR(near1.x, expected.x, 1e-4);
    EXPECT_NEAR(near1.z, expected.z, 1e-4);
    Vector3 near0 = audio->ToListenerSpace(Vector3(10, 0, 0));
    EXPECT_EQ(near0, Vector3(10, 0, 0));
    // With a count of 1 the second listener no longer takes part although its position is still
    // set, and with no listener the result is the zero vector.
    audio->SetListenerCount(1);
    EXPECT_EQ(audio->ToListenerSpace(Vector3(97, 0, 0)), Vector3(97, 0, 0));
    audio->SetListenerCount(0);
    EXPECT_EQ(audio->ToListenerSpace(Vector3(97, 0, 0)), Vector3());
}

TEST_F(AudioRecordingTest, AfterClearAGroupIsSilentUntilItsVolumeIsSet) {
    Start(DeviceKind::kRecording);
    audio->Clear();
    AudioFixture::WriteWaves("again.rws");
    // After Clear the test loads the waves and an event list again, so that "tone" can be created
    // and only the group volume is left unset.
    ASSERT_TRUE(audio->ReadDictionary("again.rws"));
    events = new AudioEventList();
    audio->AddEventList(events);
    AddEvent("tone", "tone 22050");
    AudioVoiceHandle voice = audio->CreateVoiceByName("tone", false);
    EXPECT_EQ(Last(voice, "gain")->values[0], 0.0f);
    audio->SetSoundGroupVolume(1, 0.5f);
    EXPECT_EQ(Last(voice, "gain")->values[0], 0.0f); // picked up only on refresh
    audio->RefreshVolumes();
    EXPECT_FLOAT_EQ(Last(voice, "gain")->values[0], 0.5f);
}

// A temporary voice that never played goes at the first update, while one that played stays until
// its wave has ended. Both handles then test false by themselves, without a DestroyVoice call.
TEST_F(AudioRecordingTest, TemporaryVoicesAreReapedWhenTheyEnd) {
    Start(DeviceKind::kRecording);
    AudioVoiceHandle idle = audio->CreateVoiceByName("short", true);
    AudioVoiceHandle played = audio->CreateVoiceByName("short", true);
    played->Play();
    EXPECT_EQ(audio->GetTemporaryVoiceCount(), 2);
    audio->Update(0.016f);
    audio->PostUpdate();
    EXPECT_FALSE(idle);
    EXPECT_TRUE(played);
    // "short" is still playing at 0.24 s and over at 0.26 s, as the test without a device also
    // checks.
    now = 0.26;
    audio->Update(0.016f);
    audio->PostUpdate();
    EXPECT_FALSE(played);
    EXPECT_EQ(audio->GetTemporaryVoiceCount(), 0);
}

TEST_F(AudioRecordingTest, StaleHandlesReachAnInertVoice) {
    Start(DeviceKind::kRecording);
    AudioVoiceHandle first = audio->CreateVoiceByName("tone", false);
    audio->DestroyVoice(first);
    // The newer voice takes the same slot; the old handle must not reach it.
    AudioVoiceHandle second = audio->CreateVoiceByName("tone", false);
    // The slot numbers are equal and yet the old handle is false, so a handle has to be told apart
    // by more than its slot.
    EXPECT_EQ(first.slot, second.slot);
    EXPECT_FALSE(first);
    // Calls through a stale or empty handle must be harmless, since callers use the arrow without
    // testing the handle first. The second voice must not start, and destroying the stale handle
    // must not remove it.
    first->Play();
    first->SetVolume(0.1f);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_FALSE(second->IsPlaying());
    audio->DestroyVoice(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(audio->GetVoiceCount(), 1);
    AudioVoiceHandle none;
    none->Play();
    audio->DestroyVoice(none);
    EXPECT_FALSE(none);
}

TEST_F(AudioRecordingTest, UnknownEventsAndStoppedAudioGiveSilentVoices) {
    Start(DeviceKind::kRecording);
    EXPECT_EQ(PlaySoundEvent("no such event"), 0);
    EXPECT_NE(testsupport::ReadLog().find("RwAudio::GetAudioEvent could not find event <no such event>"),
              std::string::npos);
    EXPECT_FALSE(audio->PlayEventByName("no such event"));
    AudioVoiceHandle playing = audio->PlayEventByName("tone");
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_EQ(audio->GetVoiceCount(), 1);
    EXPECT_EQ(PlaySoundEventAt("tone", 1, 2, 3, 0.5f), 1);

    // Once audio is shut down, a request for a temporary voice gives an empty handle. A persistent
    // one still gives a usable handle, whose Play returns 0 and which is counted as invalid.
    audio->Shutdown();
    EXPECT_FALSE(audio->CreateVoice(nullptr, true));
    AudioVoiceHandle persistent = audio->CreateVoice(nullptr, false);
    EXPECT_TRUE(persistent);
    EXPECT_EQ(persistent->Play(), 0);
    EXPECT_EQ(audio->GetInvalidVoiceCount(), 1);
}

TEST_F(AudioRecordingTest, VelocityIsIgnoredWithTwoPlayers) {
    Start(DeviceKind::kRecording);
    AudioVoiceHandle voice = audio->CreateVoiceByName("tone", false);
    audio->SetListenerVelocity(0, Vector3(1, 0, 0));
    voice->SetVelocity(Vector3(4, 0, 0));
    // The device gets the velocity relative to the listener: 4 - 1 = 3.
    EXPECT_EQ(Last(voice, "velocity")->values[0], 3.0f);
    TwoPlayers two;
    InputParameters::Install(&two);
    voice->SetVelocity(Vector3(9, 0, 0));
    // With two players the new velocity never arrives: the last value is still the old 3, where 9
    // - 1 would have given 8.
    EXPECT_EQ(Last(voice, "velocity")->values[0], 3.0f);
}

TEST_F(AudioRecordingTest, LowestPriorityOfSixteenIsVirtualAndResumesWhenAnotherStops) {
    Start(DeviceKind::kRecording);
    AddEvent("loud loop", "tone 22050", 0.8f, true);
    AddEvent("quiet loop", "tone 22050", 0.2f, true);
    std::vector<AudioVoiceHandle> voices;
    // Opens the update, so all the voices below start inside one bracket and the choice of real
    // voices is checked after PostUpdate closes it.
    audio->Update(0.016f);
    AudioVoiceHandle low = audio->CreateVoiceByName("quiet loop", false);
    low->Play();
    // Fifteen loud loops and the quiet one make sixteen playing voices. The quiet one loses its
    // place although it started first, so the order of starting does not decide.
    for (int i = 0; i < 15; ++i) {
        voices.push_back(audio->CreateVoiceByName("loud loop", false));
        voices.back()->Play();
    }
    audio->PostUpdate();
    EXPECT_FALSE(low->GetKitVoice()->IsReal());
    // A virtual voice still counts as playing; it is only not given to the device.
    EXPECT_TRUE(low->IsPlaying());
    for (auto& voice : voices) {
        EXPECT_TRUE(voice->GetKitVoice()->IsReal());
    }
    now = 0.5;
    audio->Update(0.016f);
    voices[4]->Stop();
    audio->PostUpdate();
    EXPECT_TRUE(low->GetKitVoice()->IsReal());
    // The voice resumes where it would have been if heard all along: 0.5 s at 22050 Hz is sample
    // 11025, not the start.
    EXPECT_NEAR(Last(low, "real")->values[0], 0.5 * 22050, 1);
}

// The volume set by hand must survive the restart, and a voice that was created but not playing
// must not be started by it.
TEST_F(AudioRecordingTest, RestartVoicesPlaysAgainWhatPlayed) {
    Start(DeviceKind::kRecording);
    AddEvent("loop", "tone 22050", 0.5f, true);
    AudioVoiceHandle playing = audio->CreateVoiceByName("loop", false);
    AudioVoiceHandle waiting = audio->CreateVoiceByName("loop", false);
    playing->Play();
    playing->SetVolume(0.25f);
    audio->RestartVoices();
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_FLOAT_EQ(Last(playing, "gain")->values[0], 0.25f);
    EXPECT_FALSE(waiting->IsPlaying());
}

TEST_F(AudioRecordingTest, CorruptDictionaryIsRefusedWithALogLine) {
    Start(DeviceKind::kRecording);
    std::string bytes = testsupport::ReadFile("sounds.rws");
    // Half of a valid file, so the data ends too early for the reader.
    testsupport::WriteFile("cut.rws", bytes.substr(0, bytes.size() / 2));
    int waves = audio->GetWaveCount();
    EXPECT_FALSE(audio->ReadDictionary("cut.rws"));
    EXPECT_FALSE(audio->ReadDictionary("missing.rws"));
    // A failed load must leave nothing behind: the count and the combo box text still show just
    // the two waves from the fixture.
    EXPECT_EQ(audio->GetWaveCount(), waves);
    std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("RwAudio::ReadDictionary dictionary loading failed"), std::string::npos);
    EXPECT_NE(log.find("cut.rws: chunk 2057 of"), std::string::npos);
    EXPECT_EQ(audio->GetWaveComboText(), "combobox [NONE][tone 22050][short]");
}

TEST_F(AudioRecordingTest, StreamsAreDestroyedOnlyFromTheList) {
    Start(DeviceKind::kRecording);
    // A missing file still gives a stream object, which is counted and can be called but never
    // plays, so callers need no null test here.
    AudioStream* missing = audio->CreateStream("RW:no\\such\\song01.rws");
    EXPECT_FALSE(missing->IsPlaying());
    missing->Play();
    EXPECT_FALSE(missing->IsPlaying());
    EXPECT_EQ(audio->GetStreamCount(), 1);
    // This stream lives on the stack and was not made by CreateStream. DestroyStream has to look
    // for it in its list before deleting, since deleting a stack object would corrupt memory.
    AudioStream outsider;
    audio->DestroyStream(&outsider);
    EXPECT_EQ(audio->GetStreamCount(), 1);
    audio->DestroyStream(missing);
    EXPECT_EQ(audio->GetStreamCount(), 0);
}

TEST_F(AudioFixture, WithoutADeviceTheGameRunsSilentlyWithTheSameTiming) {
    Start(DeviceKind::kDefault, "no such sound card");
    std::string log = testsupport::ReadLog();
    const std::string warning = "RwAudio::Startup: no audio device (";
    ASSERT_NE(log.find(warning), std::string::npos) << log;
    // Searches again from one character past the first match, which proves that the warning is
    // logged only once.
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos);
    EXPECT_NE(log.find("), sound is off"), std::string::npos);
    AudioVoiceHandle voice = audio->PlayEventByName("short");
    EXPECT_TRUE(voice->IsPlaying());
    // No device plays anything here, so the end of the voice follows the injected clock alone,
    // with the same length as on a real device.
    now = 0.24;
    EXPECT_TRUE(voice->IsPlaying());
    now = 0.26;
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(AudioLoopbackTest, PlayedEventSoundsAndStoppedOneIsSilent) {
    Start(DeviceKind::kLoopback);
    AudioVoiceHandle voice = audio->PlayEventByName("tone");
    EXPECT_GT(Render(audio->GetDevice(), 0.1f).rms, 0.05f);
    voice->Stop();
    // These first 10 ms after Stop are rendered but not checked, which leaves room for a short
    // tail. The next 100 ms must be exactly zero.
    Render(audio->GetDevice(), 0.01f);
    Levels after = Render(audio->GetDevice(), 0.1f);
    EXPECT_EQ(after.peakLeft + after.peakRight, 0.0f);
}

TEST_F(AudioLoopbackTest, VoiceBeyondItsMaxDistanceIsSilent) {
    Start(DeviceKind::kLoopback);
    AudioVoiceHandle voice = audio->CreateVoiceByName("tone", false);
    // The distance of 21 has to stay beyond the maximum distance of the "tone" event; if that
    // event changes, this number must follow.
    voice->SetPosition(Vector3(0, 0, 21));
    voice->Play();
    Levels far = Render(audio->GetDevice(), 0.1f);
    EXPECT_EQ(far.peakLeft + far.peakRight, 0.0f);
}

TEST_F(AudioLoopbackTest, ListenerLeftIsPlusX) {
    Start(DeviceKind::kLoopback);
    AudioVoiceHandle voice = audio->CreateVoiceByName("tone", false);
    voice->SetPosition(Vector3(5, 0, 0));
    voice->Play();
    Levels levels = Render(audio->GetDevice(), 0.2f);
    // The listener is neither moved nor turned, so the sides come from the sign of x alone. The
    // factor of 2 asks for a clear difference, not just a rounding effect.
    EXPECT_GT(levels.peakLeft, 2 * levels.peakRight);
}

// FFmpeg is no part of the program: its libraries come with the sound decoder module,
// which loads once an audio device opens, and the song decodes through it.
TEST_F(AudioLoopbackTest, FfmpegIsMappedOnlyOnceTheSoundDecoderLoads) {
    // Reads the list of files mapped into this process, which Linux offers under /proc. If it
    // can't be opened the answer is false, so the last check of the test would fail.
    auto ffmpegMapped = [] {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (line.find("/libavformat.so") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    // Holds only if no earlier test in the same process has left the decoder module loaded.
    EXPECT_FALSE(ffmpegMapped()) << "at the start";
    Start(DeviceKind::kLoopback);
    const std::string song = testsupport::RunFolder() + "/data/pc/SFX/song01.rws";
    AudioStream* stream = audio->CreateStream(song.c_str());
    ASSERT_NE(stream->GetKitStream(), nullptr) << song;
    EXPECT_TRUE(ffmpegMapped()) << "with a song open";
}

TEST_F(AudioLoopbackTest, GeneratedSongStreamsWithRefillByHandAndOnItsThread) {
    const std::string song = testsupport::RunFolder() + "/data/pc/SFX/song01.rws";
    // The second round starts the same audio object again after a Shutdown, so restarting with
    // another configuration is covered as well.
    for (bool thread : {false, true}) {
        kit::audio::DeviceConfig config;
        config.kind = DeviceKind::kLoopback;
        audio->SetDeviceConfig(config, thread);
        ASSERT_TRUE(audio->Startup());
        AudioStream* stream = audio->CreateStream(song.c_str());
        ASSERT_NE(stream->GetKitStream(), nullptr) << song;
        stream->Play();
        EXPECT_TRUE(stream->IsPlaying());
        kit::audio::Device* device = audio->GetDevice();
        for (int step = 0; step < 20; ++step) {
            audio->Update(0.1f);
            audio->PostUpdate();
            if (thread) {
                // Rendering here runs faster than real time and could overtake the refill thread.
                // Waiting for a pass counted from the current number makes sure new data has been
                // queued before the next block is pulled.
                device->WaitForRefillPass(device->RefillPasses());
            } else {
                audio->RefillStreams();
            }
            // Twenty blocks of 0.1 s make two seconds of song, and each block is checked by itself
            // so that a gap between refills can't hide in an average.
            EXPECT_GT(Render(device, 0.1f).rms, 0.001f) << (thread ? "thread " : "by hand ") << step;
        }
        stream->Stop();
        EXPECT_FALSE(stream->IsPlaying());
        audio->Shutdown();
    }
}

TEST_F(AudioRecordingTest, ShellDrivesTheFrameBracketAndTheExit) {
    Start(DeviceKind::kRecording);
    LiveShellServices shell;
    AudioVoiceHandle idle = audio->CreateVoiceByName("short", true);
    shell.AudioUpdate(0.02f);
    EXPECT_TRUE(audio->GetDevice()->InUpdate());
    // The idle temporary voice is already gone after the first half of the bracket, before
    // AudioPostUpdate.
    EXPECT_FALSE(idle);
    shell.AudioPostUpdate(0.02f);
    EXPECT_FALSE(audio->GetDevice()->InUpdate());
    EXPECT_TRUE(kit::io::IsFileSystemInstalled()); // the kits open files through the game's
    shell.AudioExit();
    EXPECT_FALSE(audio->IsStarted());
    EXPECT_EQ(audio->GetDevice(), nullptr);
    EXPECT_FALSE(kit::io::IsFileSystemInstalled());
    ASSERT_TRUE(audio->Startup());
    // Clears the started state with no exit before it, and Startup must still succeed from there.
    shell.ClearAudioStarted();
    EXPECT_FALSE(audio->IsStarted());
    EXPECT_TRUE(audio->Startup()); // the next start-up runs
}
