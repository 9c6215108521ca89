// Frames drawn through RwGraphics on the GL device, compared with stored pictures.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class RenderPictures : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(nullptr);
        if (HasFatalFailure())
            return;
        Immediate3DCache::Instance()->Init();
    }
    void TearDown() override {
        Immediate3DCache::Instance()->Exit();
        StopGraphics(nullptr);
    }
};

std::string GradientTga(int size) {
    std::string file(18, '\0');
    file[2] = 2, file[12] = char(size), file[14] = char(size), file[16] = 32, file[17] = 0x20;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Blue rises with x and red with y, so a flipped or turned picture shows up; green
            // alternates in 4 x 4 blocks, and the right half has half the alpha. At size 32 the
            // last texel gives 31 * 255 / 31 = 255. The size must be above 1, because size - 1 is
            // a divisor.
            bool ring = (x / 4 + y / 4) % 2 == 0;
            file += {char(x * 255 / (size - 1)), char(ring ? 200 : 40), char(y * 255 / (size - 1)),
                     char(x < size / 2 ? 255 : 128)};
        }
    }
    return file;
}

TEST_F(RenderPictures, TgaThroughDrawTexturedRect) {
    testsupport::WriteFile("data/tex/grad.tga", GradientTga(32));
    RwInstallFileSystem();
    Texture* texture = TextureManager::Instance()->GetTexture("data\\tex\\grad.tga", nullptr, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.1f, 0.2f, 0.3f, 1), 3);
    // Rectangles are left, top, width and height: this one spans 16 to 144 across and 12 to 108
    // down. The small one, 2 to 26 both ways, is drawn second at half alpha and so blends over its
    // corner.
    const float rect[4] = {16, 12, 128, 96}, uv[4] = {0, 0, 1, 1};
    RenderUtil::DrawTexturedRect(texture->GetRaster(), rect, uv, Color::FromRGBA(1, 1, 1, 1));
    const float corner[4] = {2, 2, 24, 24}, part[4] = {0.25f, 0.25f, 0.5f, 0.5f};
    RenderUtil::DrawTexturedRect(texture->GetRaster(), corner, part, Color::FromRGBA(1, 1, 1, 0.5f));
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("render_textured_rect", Read()));
    // The fixture's TearDown does not clear textures, so the test does it before the graphics
    // stop.
    TextureManager::Instance()->Clear();
    RwUninstallFileSystem();
}

TEST_F(RenderPictures, Im3DLinesAndStripShowPlusXOnTheLeft) {
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0, 0, 0, 1), 3);
    Immediate3DCache* cache = Immediate3DCache::Instance();
    // A red line list on the camera's +x side, at 10 m.
    cache->SetPrimitive(kit::gfx::kPrimLineList, false);
    kit::gfx::Im3DVertex* lines = cache->AllocVertices(4);
    // A line list takes the points in pairs: (1, -3) to (5, 3), then (2, 3) to (6, -3).
    const float ends[4][2] = {{1, -3}, {5, 3}, {2, 3}, {6, -3}};
    for (int i = 0; i < 4; ++i) {
        // Clears the whole vertex first, so that fields not set here cannot keep an old value.
        lines[i] = kit::gfx::Im3DVertex{};
        lines[i].position = {ends[i][0], ends[i][1], 10};
        lines[i].colour = 0xFFFF0000;
    }
    cache->Flush();
    // A green-to-blue strip on the -x side.
    const Vector3 strip[4] = {{-1, -3, 10}, {-1, 3, 10}, {-5, -3, 12}, {-5, 3, 12}};
    const Color colours[4] = {Color::FromRGBA(0, 1, 0, 1), Color::FromRGBA(0, 1, 0, 1),
                              Color::FromRGBA(0, 0, 1, 1), Color::FromRGBA(0, 0, 1, 1)};
    RenderUtil::DrawTriangleStrip3D(strip, colours, nullptr, nullptr, 4, kit::gfx::kAddressClamp);
    primary->EndUpdate();
    testsupport::Picture picture = Read();
    // The strip has no red and the lines no green, so each count belongs to one shape. Counting by
    // halves catches a mirrored view without relying on the stored picture.
    int redLeft = 0, redRight = 0, greenRight = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (p[0] > 128)
                (x < kWidth / 2 ? redLeft : redRight)++;
            if (p[1] > 128 && x >= kWidth / 2)
                greenRight++;
        }
    }
    EXPECT_GT(redLeft, 20);
    EXPECT_EQ(redRight, 0);
    EXPECT_GT(greenRight, 100);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("render_im3d_lines_strip", picture));
}

TEST_F(RenderPictures, SplitScreenHalves) {
    const float top[4] = {0, 0, 1, 0.5f}, bottom[4] = {0, 0.5f, 1, 0.5f};
    SubCamera players[2];
    ASSERT_TRUE(players[0].Create(primary, top, false));
    ASSERT_TRUE(players[1].Create(primary, bottom, false));
    // Each half takes the primary's stored window; its own aspect does the halving.
    float w = 0, h = 0;
    primary->GetViewWindow(w, h);
    for (SubCamera& player : players) {
        player.SetViewWindow(w, h);
        EXPECT_NEAR(player.GetRwCamera()->viewWindow.y, 0.3f, 1e-6);
    }
    const Color fills[2] = {Color::FromRGBA(1, 0, 0, 1), Color::FromRGBA(0, 0, 1, 1)};
    for (int i = 0; i < 2; ++i) {
        RwGraphics::Instance()->SetCamera(&players[i], false);
        ASSERT_TRUE(players[i].BeginUpdate());
        // The lower half is cleared last, so a clear that ran past its bounds would wipe the red
        // half and fail the checks below.
        players[i].Clear(fills[i], 3);
        // Given in the half's own pixels, so the same numbers land on rows 10 to 25 of the picture
        // for the top half and 70 to 85 for the bottom one.
        const float rect[4] = {10, 10, 20, 15};
        RenderUtil::DrawRect(rect, Color::FromRGBA(1, 1, 1, 1));
        players[i].EndUpdate();
    }
    // The players are locals, so the graphics must stop pointing at one before the test ends.
    RwGraphics::Instance()->SetCamera(primary, false);
    testsupport::Picture picture = Read();
    EXPECT_EQ(picture.At(80, 5)[0], 255);
    EXPECT_EQ(picture.At(80, 115)[2], 255);
    EXPECT_EQ(picture.At(15, 15)[1], 255); // the top half's rectangle
    EXPECT_EQ(picture.At(15, 75)[1], 255); // the bottom half's, 60 px lower
    // Row 45 lies between the two rectangles, where only the red fill may show.
    EXPECT_EQ(picture.At(15, 45)[1], 0);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("render_split_screen", picture));
    EXPECT_TRUE(RwGraphics::Instance()->EndPaint(true));
}

} // namespace
