// The videos and their pictures the build generated into the run folder: each video
// opens at its size with its length, and a second run of the builder writes the same
// bytes.
#include "kit/video/video.h"
#include "tools/content/Content.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the generated videos and pictures in two ways, both driven by the tables below. The first
// test opens each listed video from the run folder and checks its size, frame rate and length. The
// second runs the generator again into the test folder and compares each listed video and picture
// with the run folder's copy, byte for byte.
struct VideoRow {
    const char* name;
    double seconds;
};
constexpr VideoRow kVideos[] = {
    {"logo1.avi", 3.0}, {"logo2.avi", 3.0}, {"soundlogo.avi", 3.0}, {"intro.avi", 12.0}, {"attract_mode.avi", 20.0},
};
constexpr const char* kPictures[] = {
    "Menu/pc/generic_english.tga",       "Menu/pc/loading_bar.tga",           "Menu/pc/startup.tga",
    "Menu/Screens/Textures/logo_0.tga", "Menu/Screens/Textures/logo_1.tga", "Menu/Screens/Textures/logo_2.tga",
    "Menu/Screens/Textures/logo_3.tga", "Menu/Screens/Textures/logo_4.tga", "Menu/Screens/Textures/logo_5.tga",
};

std::string VideoPath(const std::string& root, const char* name) { return root + "/data/pc/Videos/" + name; }

TEST(VideoContent, EachVideoOpensAtItsSizeWithItsLength) {
    for (const VideoRow& row : kVideos) {
        SCOPED_TRACE(row.name);
        kit::video::Video video;
        std::string error;
        // A video that fails to open ends the test here, so the rows after it go unchecked.
        ASSERT_TRUE(video.Open(VideoPath(testsupport::RunFolder(), row.name), &error)) << error;
        EXPECT_EQ(video.Width(), 640);
        EXPECT_EQ(video.Height(), 360);
        EXPECT_DOUBLE_EQ(video.FrameRate(), 25.0);
        // At 25 frames a second one frame lasts 0.04 s, so the tolerance lets the length be off by
        // one frame but not two.
        EXPECT_NEAR(video.Duration(), row.seconds, 0.05);
    }
}

TEST(VideoContent, ASecondRunWritesTheSameBytes) {
    ASSERT_TRUE(content::GenerateVideos(testsupport::TestFolder()));
    for (const VideoRow& row : kVideos) {
        SCOPED_TRACE(row.name);
        const std::string built = testsupport::ReadFile(VideoPath(testsupport::RunFolder(), row.name));
        // Two empty strings would compare equal below, so the built file must have content first.
        EXPECT_FALSE(built.empty());
        EXPECT_TRUE(built == testsupport::ReadFile(VideoPath(testsupport::TestFolder(), row.name)));
    }
    for (const char* picture : kPictures) {
        SCOPED_TRACE(picture);
        const std::string path = std::string("/data/pc/") + picture;
        const std::string built = testsupport::ReadFile(testsupport::RunFolder() + path);
        EXPECT_FALSE(built.empty());
        EXPECT_TRUE(built == testsupport::ReadFile(testsupport::TestFolder() + path));
    }
}

} // namespace
