// The game's video player on the GL device at 160 x 120, on videos the tests write: the
// frame due at the player's clock, the end, Stop halfway, missing and refused files, and
// a 16:9 frame fitted into the 4:3 window with its bars.
#include "frontend/MenuVideoPlayer.h"

#include "core/AudioStream.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/raster.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VideoFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

// The player is given the <PP> alias while the tests write through the real path; SetUp maps one
// to the other, so both name data/pc/Videos/fixture.avi.
constexpr const char* kFixtureName = "<PP>\\Videos\\fixture.avi";

// Starts the graphics and the file alias around each test and holds the player. The tests write
// their videos below data/pc, relative to the working directory.
class VideoPlayerTest : public GLGraphics {
protected:
    void SetUp() override {
        std::filesystem::create_directories("data/pc/Videos");
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        StartGraphics(nullptr);
    }
    void TearDown() override {
        // The player is stopped while the graphics are still up, because it may hold a raster that
        // has to be freed before the device goes. This also covers a test that ended early on a
        // failed assertion.
        player.Stop();
        StopGraphics(nullptr);
        FileSystem::Instance()->RemovePath("<PP>");
    }

    Picture Window() { return Read(); }

    MenuVideoPlayer player;
};

// Two ways to fail, told apart by the log: a path with no file behind it, and a file that exists
// but does not open as a video. After either, the player is idle and holds no raster.
TEST_F(VideoPlayerTest, MissingAndRefusedFilesAreNotPlayedAndSayWhy) {
    WriteFile("data/pc/Videos/notes.avi", "not a video\n");
    struct Case {
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {"<PP>\\Videos\\none.avi", "VideoPlayer: no video <<PP>\\Videos\\none.avi>"},
        {"<PP>\\Videos\\notes.avi", "VideoPlayer: cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(player.Play(c.path));
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.FrameRaster(), nullptr);
        EXPECT_NE(ReadLog().find(c.logged), std::string::npos) << ReadLog();
    }
}

// The parameter says whether the fixture video is written with sound, so the same timing is
// checked for both kinds.
class VideoPlayerSoundTest : public VideoPlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VideoPlayerSoundTest, ShowsTheFrameDueAtItsClockAndStopsAfterTheDuration) {
    ASSERT_TRUE(WriteFixtureVideo("data/pc/Videos/fixture.avi", GetParam()));
    ASSERT_TRUE(player.Play(kFixtureName));
    ASSERT_NE(player.FrameRaster(), nullptr);
    // A sound object is expected for the silent video too, as this line runs for both parameters.
    ASSERT_NE(player.Sound(), nullptr);
    // Four steps of 0.025 s make 0.1 s a frame, and 40 steps make 1 s. The loop runs 39 of them,
    // during which the video must keep playing, and the fortieth below reaches the end.
    constexpr float kDt = 0.025f; // four steps a frame
    constexpr int kStepsToTheEnd = 40;
    for (int step = 1; step < kStepsToTheEnd; ++step) {
        player.Update(kDt);
        ASSERT_TRUE(player.IsPlaying()) << "stopped at step " << step;
        // The small addition guards the truncation: a clock that sums to a hair under 0.1 s would
        // otherwise give frame 0 instead of 1.
        const int due = int(player.Clock() * kFixtureRate + 1e-6);
        ASSERT_EQ(player.ShownFrame(), due) << "at " << player.Clock() << " s";
        // The window is read back at steps 5, 15, 25 and 35 only. Those fall inside a frame and
        // not on a change: step 5 is 0.125 s, a quarter of the way through frame 1.
        if (step % 10 == 5) {
            Picture window = Window();
            EXPECT_TRUE(NearColour(window.At(kWidth / 2, kHeight / 2), FixtureColour(due)));
        }
    }
    player.Update(kDt);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.FrameRaster(), nullptr);
    EXPECT_EQ(player.Sound(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SoundOrSilent, VideoPlayerSoundTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithSound" : "Silent"; });

TEST_F(VideoPlayerTest, StopHalfwayFreesTheStreamAndTheRaster) {
    ASSERT_TRUE(WriteFixtureVideo("data/pc/Videos/fixture.avi", true));
    ASSERT_TRUE(player.Play(kFixtureName));
    // Five updates of 0.1 s reach 0.5 s, half of the fixture's one second, so the stream and the
    // raster are in use when Stop comes.
    for (int step = 0; step < 5; ++step) {
        player.Update(0.1f);
    }
    ASSERT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.FrameRaster(), nullptr);
    EXPECT_EQ(player.Sound(), nullptr);
    // A second video plays after it.
    ASSERT_TRUE(player.Play(kFixtureName));
    // An update of no time shows the frame at the clock's start; 0 here means the second run did
    // not carry on from the first one's half second.
    player.Update(0.0f);
    EXPECT_EQ(player.ShownFrame(), 0);
}

// A 16:9 frame of four quarters (red, green, blue, white from the top left) fitted
// into the window with black bars above and below.
TEST_F(VideoPlayerTest, AWideFrameKeepsItsAspectWithBlackBars) {
    // 64 x 36 scaled to the window's width of 160 is 90 high, which leaves 120 - 90 = 30 rows, 15
    // for each bar.
    constexpr int kVideoWidth = 64, kVideoHeight = 36;
    kit::video::VideoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open("data/pc/Videos/wide.avi", kVideoWidth, kVideoHeight, kFixtureRate, 0, &error))
        << error;
    std::vector<uint8_t> frame(size_t(kVideoWidth) * kVideoHeight * 4);
    const uint8_t quarters[4][4] = {{220, 40, 40, 255}, {40, 200, 60, 255}, {50, 60, 220, 255}, {240, 240, 240, 255}};
    for (int y = 0; y < kVideoHeight; ++y) {
        for (int x = 0; x < kVideoWidth; ++x) {
            // The lower half adds 2 and the right half adds 1, so pixel (40, 20) takes entry 3,
            // white, and (0, 0) takes entry 0, red.
            const int quarter = (y >= kVideoHeight / 2 ? 2 : 0) + (x >= kVideoWidth / 2 ? 1 : 0);
            std::copy(quarters[quarter], quarters[quarter] + 4, frame.begin() + (y * kVideoWidth + x) * 4);
        }
    }
    ASSERT_TRUE(writer.AddFrame(frame.data(), &error)) << error;
    // The writer has to finish the file before the player opens it.
    ASSERT_TRUE(writer.Finish(&error)) << error;
    ASSERT_TRUE(player.Play("<PP>\\Videos\\wide.avi"));
    player.Update(0.0f);
    Picture window = Window();
    // Row 5 lies inside the 15-row top bar and must be exactly black, hence the tolerance of 0.
    EXPECT_TRUE(NearColour(window.At(kWidth / 2, 5), {0, 0, 0, 255}, 0));
    // Row 50 is in the upper half of the picture, which spans rows 15 to 105, and column 5 is at
    // its left, so the red quarter is expected right up to the window's side.
    EXPECT_TRUE(NearColour(window.At(5, kHeight / 2 - 10), {220, 40, 40, 255}));
    EXPECT_TRUE(MatchesStoredPicture("video_wide_frame", window));
}

} // namespace
