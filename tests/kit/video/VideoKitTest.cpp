// kit::video on videos the tests write: the frame due at a time, the end, the writer's
// refusals and its repeatable bytes, and damaged files that must be refused or end early
// with their reason, in bounded work.
#include "kit/audio/encode.h"
#include "kit/video/video.h"

#include "tests/support/TestSupport.h"
#include "tests/support/VideoFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace testsupport;
using kit::video::Video;
using kit::video::VideoWriter;

namespace {

// Writes small AVI files into the test folder, reads them back through Video and checks which
// picture FrameAt puts in a buffer the caller owns. That buffer holds four bytes a pixel and is
// sized from the video's own dimensions, so Open must succeed before it is made. FrameIndex, AtEnd
// and EndReason then tell a normal end from an early one. The damaged inputs are mostly made by
// cutting or patching the bytes of one good file, and the loops that read to an end have a call
// limit, so a reader that never finishes fails the test instead of hanging it.
std::vector<uint8_t> Pixels(const Video& video) {
    return std::vector<uint8_t>(size_t(video.Width()) * size_t(video.Height()) * 4);
}

// The parameter goes to WriteFixtureVideo and chooses a fixture with or without sound.
class VideoFileTest : public ::testing::TestWithParam<bool> {};

TEST_P(VideoFileTest, GivesTheFrameDueAtEachTimeThenEnds) {
    const std::string path = TestFolder() + "/fixture.avi";
    ASSERT_TRUE(WriteFixtureVideo(path, GetParam()));
    Video video;
    std::string error;
    ASSERT_TRUE(video.Open(path, &error)) << error;
    EXPECT_EQ(video.Width(), kFixtureWidth);
    EXPECT_EQ(video.Height(), kFixtureHeight);
    EXPECT_DOUBLE_EQ(video.FrameRate(), kFixtureRate);
    EXPECT_NEAR(video.Duration(), 1.0, 1e-6);

    std::vector<uint8_t> pixels = Pixels(video);
    struct Step {
        double seconds;
        bool newFrame;
        int frame;
    };
    // Skipped frames are never shown; a time inside the current frame gives nothing new.
    const Step steps[] = {{0.0, true, 0},   {0.05, false, 0}, {0.1, true, 1}, {0.37, true, 3},
                          {0.39, false, 3}, {0.2, false, 3},  {0.81, true, 8}, {0.95, true, 9}};
    // The steps share one open video, so their order matters. At ten frames a second, 0.37 falls
    // in frame 3 (0.3 to 0.4), and the jump from 0.1 passes over frame 2. Asking for 0.2 after
    // 0.39 does not rewind: the index stays at 3.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        EXPECT_EQ(video.FrameAt(step.seconds, pixels.data()), step.newFrame);
        EXPECT_EQ(video.FrameIndex(), step.frame);
        EXPECT_TRUE(NearColour(pixels.data(), FixtureColour(step.frame)));
        // The last four bytes are the final pixel, so a picture that fills only part of the buffer
        // is noticed. Both colour checks also run when FrameAt returned false, because the buffer
        // must still show the current frame.
        EXPECT_TRUE(NearColour(pixels.data() + pixels.size() - 4, FixtureColour(step.frame)));
        EXPECT_FALSE(video.AtEnd());
    }
    // Frame 9 covers 0.9 to 1.0, so 1.0 is the first time past the end. An empty EndReason marks
    // this as a normal finish.
    EXPECT_FALSE(video.FrameAt(1.0, pixels.data()));
    EXPECT_TRUE(video.AtEnd());
    EXPECT_EQ(video.EndReason(), "");
    video.Close();
    EXPECT_FALSE(video.IsOpen());
    EXPECT_FALSE(video.FrameAt(0.0, pixels.data()));
}

INSTANTIATE_TEST_SUITE_P(SoundOrSilent, VideoFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithSound" : "Silent"; });

TEST(VideoReading, OneCallDecodesABoundedStretchOfALongVideo) {
    const std::string path = TestFolder() + "/long.avi";
    constexpr int kFrames = 300;
    ASSERT_TRUE(WriteFixtureVideo(path, false, kFrames));
    Video video;
    ASSERT_TRUE(video.Open(path, nullptr));
    std::vector<uint8_t> pixels = Pixels(video);
    const double lastFrameTime = double(kFrames - 1) / kFixtureRate;
    // The first call must give a new picture but may stop well short of the time asked for: here
    // it has to stay below frame 150 of 300.
    ASSERT_TRUE(video.FrameAt(lastFrameTime, pixels.data()));
    EXPECT_LT(video.FrameIndex(), kFrames / 2);
    int calls = 1;
    // Repeating the same time lets the reader catch up a stretch at a time. The limit on calls
    // ends the loop if the index stops advancing.
    while (video.FrameIndex() < kFrames - 1 && calls < kFrames) {
        video.FrameAt(lastFrameTime, pixels.data());
        ++calls;
    }
    EXPECT_EQ(video.FrameIndex(), kFrames - 1);
    EXPECT_GT(calls, 2);
    // The time asked for is still inside the last frame, so reaching that frame is not yet the
    // end.
    EXPECT_FALSE(video.AtEnd());
}

// [SECTION] Writer

TEST(VideoWriting, TwoRunsWriteTheSameBytes) {
    const std::string first = TestFolder() + "/first.avi";
    const std::string second = TestFolder() + "/second.avi";
    ASSERT_TRUE(WriteFixtureVideo(first, true));
    ASSERT_TRUE(WriteFixtureVideo(second, true));
    const std::string bytes = ReadFile(first);
    // Two empty reads would compare equal, so the content is checked first.
    EXPECT_FALSE(bytes.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the files' binary content.
    EXPECT_TRUE(bytes == ReadFile(second));
}

TEST(VideoWriting, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        int width, height, rate, sampleRate;
    };
    // Each row spoils one value of a set that is otherwise accepted: 64 x 48 at rate 10 with
    // sample rate 0 opens further down.
    const Case cases[] = {
        {"odd width", 63, 48, 10, 0},         {"too small", 8, 8, 10, 0},
        {"too large", 8192, 48, 10, 0},       {"no frame rate", 64, 48, 0, 0},
        {"MP2 cannot take 11025", 64, 48, 10, 11025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Open(TestFolder() + "/refused.avi", c.width, c.height, c.rate, c.sampleRate, &error));
        EXPECT_FALSE(error.empty());
        // A writer whose Open was refused must turn the frame down too, even with a null picture
        // pointer.
        EXPECT_FALSE(writer.AddFrame(nullptr, &error));
    }
    VideoWriter silent;
    std::string error;
    ASSERT_TRUE(silent.Open(TestFolder() + "/silent.avi", 64, 48, 10, 0, &error)) << error;
    const float sample = 0.5f;
    // Sample rate 0 opened this file without sound, so there is no stream to take samples.
    EXPECT_FALSE(silent.AddSamples(&sample, 1, &error));
    EXPECT_FALSE(silent.Open(TestFolder() + "/missing-folder/x.avi", 64, 48, 10, 0, &error));
    // No Close comes between the two Opens, so the message is checked to show that the path caused
    // the refusal.
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// [SECTION] Damaged files

std::string Damaged(const std::string& name, const std::string& bytes) {
    const std::string path = TestFolder() + "/" + name;
    // The case table writes all its files before the first one is opened, so each case needs its
    // own name.
    WriteFile(path, bytes);
    return path;
}

// The declared picture size in the AVI header and the stream's picture header.
std::string DeclareSize(std::string bytes, int32_t side) {
    size_t header = bytes.find("avih");
    // Searching from "vids" finds the format chunk of the video stream rather than another
    // stream's.
    size_t format = bytes.find("strf", bytes.find("vids"));
    // The 8 skips a chunk's four-byte name and four-byte size; the second number is the width's
    // place in the data. The height follows four bytes after the width in both headers.
    constexpr size_t kHeaderWidthAt = 8 + 32, kFormatWidthAt = 8 + 4;
    for (size_t at : {header + kHeaderWidthAt, format + kFormatWidthAt}) {
        std::memcpy(&bytes[at], &side, sizeof side);
        std::memcpy(&bytes[at + 4], &side, sizeof side);
    }
    return bytes;
}

// The pictures' rate in the video stream's header: `rate` / `scale` frames a second.
std::string DeclareFrameRate(std::string bytes, int32_t scale, int32_t rate) {
    const size_t header = bytes.find("strh");
    constexpr size_t kScaleAt = 8 + 20, kRateAt = 8 + 24;
    std::memcpy(&bytes[header + kScaleAt], &scale, sizeof scale);
    std::memcpy(&bytes[header + kRateAt], &rate, sizeof rate);
    return bytes;
}

TEST(VideoReading, DamagedFilesAreRefusedOrEndEarlyWithTheirReason) {
    const std::string good = TestFolder() + "/good.avi";
    ASSERT_TRUE(WriteFixtureVideo(good, true));
    const std::string bytes = ReadFile(good);
    std::string scrambled = bytes;
    // The fixed seed gives the same damage on each run.
    std::mt19937 random(68);
    const size_t pictures = bytes.find("movi");
    ASSERT_NE(pictures, std::string::npos);
    // Starting after the four letters of "movi" leaves the headers and the marker whole, so the
    // damage begins in the picture data.
    for (size_t i = pictures + 4; i < scrambled.size(); ++i) {
        scrambled[i] = char(random());
    }
    const std::string soundOnly = TestFolder() + "/sound.ogg";
    ASSERT_TRUE(kit::audio::WriteOggVorbis(soundOnly, std::vector<float>(22050, 0.1f), 22050, 1, nullptr));

    struct Case {
        const char* what;
        std::string path;
        // False means Open must refuse the file. True allows either result, but a file that opens
        // must then pass the reading checks below.
        bool mayOpen;
    };
    const Case cases[] = {
        {"missing", TestFolder() + "/missing.avi", false},
        {"zero bytes", Damaged("zero.avi", ""), false},
        {"a text file", Damaged("text.avi", "not a video\n"), false},
        {"cut in half", Damaged("half.avi", bytes.substr(0, bytes.size() / 2)), true},
        {"random bytes after the header", Damaged("random.avi", scrambled), true},
        {"8000 x 8000 declared", Damaged("large.avi", DeclareSize(bytes, 8000)), true},
        // A frame every 1280 s: the one-second video would hold its first picture for minutes.
        {"1/1280 frames a second declared", Damaged("slow.avi", DeclareFrameRate(bytes, 12800, 10)), false},
        {"no video stream", soundOnly, false},
    };
    constexpr double kStep = 0.04;
    constexpr int kMaxCalls = 100; // four seconds of frames: far past the one second declared
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Video video;
        std::string error;
        if (!video.Open(c.path, &error)) {
            EXPECT_FALSE(error.empty());
            // A video that failed to open already counts as ended, so a playing loop would not
            // start.
            EXPECT_TRUE(video.AtEnd());
            continue;
        }
        EXPECT_TRUE(c.mayOpen);
        ASSERT_GT(video.Width(), 0);
        // The sides are checked before Pixels allocates, which keeps a huge declared size from
        // asking for a huge buffer.
        ASSERT_LE(video.Width(), kit::video::kMaxSide);
        ASSERT_LE(video.Height(), kit::video::kMaxSide);
        std::vector<uint8_t> pixels = Pixels(video);
        int calls = 0;
        for (; !video.AtEnd() && calls < kMaxCalls; ++calls) {
            video.FrameAt(calls * kStep, pixels.data());
        }
        EXPECT_TRUE(video.AtEnd());
        // Damage may leave all ten pictures readable. Reaching index 9 therefore needs no reason,
        // while stopping earlier does.
        const bool fullLength = video.FrameIndex() == kFixtureFrames - 1;
        EXPECT_TRUE(fullLength || !video.EndReason().empty()) << "ended at frame " << video.FrameIndex();
    }
}

} // namespace
