// Drawing on the GL device (Mesa's llvmpipe when headless).
#include "kit/gfx/camera.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "tests/support/Picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace kit::gfx;

namespace {

class GfxGL : public testsupport::GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        if (HasFatalFailure())
            return;
        CreateCamera();
        Im2DSetHalfPixelOffset(true);
    }
    void TearDown() override {
        Im2DSetHalfPixelOffset(true);
        GLFixture::TearDown();
    }

    // A full-raster textured rectangle of `source`, shifted by dx pixels.
    void DrawCopy(Raster* source, float dx) {
        RenderStateSet(kStateTextureRaster, RasterHandle(source));
        Im2DVertex v[4];
        float w = float(kWidth), h = float(kHeight);
        float corners[4][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {w, h, 1, 1}, {0, h, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = corners[i][0] + dx;
            v[i].y = corners[i][1];
            v[i].u = corners[i][2];
            v[i].v = corners[i][3];
            v[i].colour = 0xFFFFFFFF;
        }
        ASSERT_TRUE(Im2DRenderTriangle(v, 4, 3, 2, 0));
        ASSERT_TRUE(Im2DRenderTriangle(v, 4, 2, 1, 0));
        RenderStateSet(kStateTextureRaster, 0);
    }
};

Raster* Checkerboard(int width, int height) {
    Raster* board = RasterCreate(width, height, 32, kRasterTexture | kFormat888);
    uint8_t* p = RasterLock(board, 0, kLockWrite);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t c = ((x + y) & 1) ? 255 : 0;
            std::memset(p + (size_t(y) * width + x) * 4, c, 3);
            p[(size_t(y) * width + x) * 4 + 3] = 255;
        }
    }
    RasterUnlock(board);
    return board;
}

TEST_F(GfxGL, SameSizeLinearCopyBlursWithTheHalfPixelAndKeepsPixelsWithout) {
    Raster* board = Checkerboard(kWidth, kHeight);
    RenderStateSet(kStateTextureAddress, kAddressClamp);
    for (bool half : {true, false}) {
        Im2DSetHalfPixelOffset(half);
        ASSERT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
        DrawCopy(board, 0);
        CameraEndUpdate(camera);
        testsupport::Picture out = testsupport::ReadPicture(raster);
        int grey = 0, intact = 0, inside = 0;
        for (int y = 2; y < kHeight - 2; ++y) {
            for (int x = 2; x < kWidth - 2; ++x, ++inside) {
                int value = out.At(x, y)[0];
                grey += value > 100 && value < 155;
                intact += value == (((x + y) & 1) ? 255 : 0);
            }
        }
        if (half) {
            EXPECT_EQ(grey, inside);
        } else {
            EXPECT_EQ(intact, inside);
        }
    }
    RasterDestroy(board);
}

TEST_F(GfxGL, RasterDrawnOntoItselfShiftedMatchesTheCpuShift) {
    // Fill the camera raster with a pattern, alpha too (the scene's alphas are the glow
    // masks), then draw it onto itself 4 px right, texels as they are.
    uint8_t* p = RasterLock(raster, 0, kLockWrite);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        p[i * 4 + 0] = uint8_t(i * 7);
        p[i * 4 + 1] = uint8_t(i / kWidth * 2);
        p[i * 4 + 2] = uint8_t(i % kWidth);
        p[i * 4 + 3] = uint8_t(i * 13);
    }
    RasterUnlock(raster);
    testsupport::Picture before = testsupport::ReadPicture(raster);
    Im2DSetHalfPixelOffset(false);
    RenderStateSet(kStateTextureFilter, kFilterNearest);
    RenderStateSet(kStateZTest, 0);
    RenderStateSet(kStateSrcBlend, kBlendOne);
    RenderStateSet(kStateDestBlend, kBlendZero);
    RenderStateSet(kStateAlphaTestFunction, kAlphaAlways);
    ASSERT_TRUE(CameraBeginUpdate(camera));
    // The second draw samples the copy the first made: the raster as it was before both.
    DrawCopy(raster, 4);
    DrawCopy(raster, 4);
    CameraEndUpdate(camera);
    testsupport::Picture after = testsupport::ReadPicture(raster);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* want = before.At(x < 4 ? x : x - 4, y);
            bool bad = std::memcmp(after.At(x, y), want, 4) != 0;
            if (bad && wrong < 5) {
                ADD_FAILURE() << x << "," << y << ": " << int(after.At(x, y)[0]) << " want " << int(want[0]);
            }
            wrong += bad;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A 32 x 16 texture of two tiles: the left one black with a white texel at (7, 7), the
// right one white; the left tile is a sub-raster of it.
class TwoTiles {
public:
    static constexpr int kTile = 16;
    TwoTiles() : root(RasterCreate(2 * kTile, kTile, 32, kRasterTexture | kFormat888)) {
        uint8_t* p = RasterLock(root, 0, kLockWrite);
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < 2 * kTile; ++x) {
                const bool white = x >= kTile || (x == kLit && y == kLit);
                std::memset(p + (size_t(y) * 2 * kTile + x) * 4, white ? 255 : 0, 4);
            }
        }
        RasterUnlock(root);
        RasterSubRaster(left, root, 0, 0, kTile, kTile);
    }
    ~TwoTiles() {
        RasterDestroy(left);
        RasterDestroy(root);
    }
    static constexpr int kLit = 7;
    Raster* root;
    Raster* left = RasterCreate(0, 0, 0, kRasterTexture | kFormat888);
};

// The left tile drawn at the top left of the camera, one pixel a texel, its texture
// coordinates from `first` to `first` + 1 moved by `shift` texels.
void DrawTile(Raster* tile, float first, float shift) {
    RenderStateSet(kStateTextureRaster, RasterHandle(tile));
    const float size = float(tile->width), offset = shift / size;
    Im2DVertex v[4];
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0] * size;
        v[i].y = corners[i][1] * size;
        v[i].u = first + corners[i][0] + offset;
        v[i].v = first + corners[i][1] + offset;
        v[i].colour = 0xFFFFFFFF;
    }
    Im2DRenderTriangle(v, 4, 3, 2, 0);
    Im2DRenderTriangle(v, 4, 2, 1, 0);
    RenderStateSet(kStateTextureRaster, 0);
}

TEST_F(GfxGL, TheBinomialKernelSpreadsATexelWithinItsSubRaster) {
    TwoTiles tiles;
    RenderStateSet(kStateTextureAddress, kAddressClamp);
    RenderStateSet(kStateZTest, 0);
    RenderStateSet(kStateTextureKernel, kKernelBinomial5);
    ASSERT_TRUE(CameraBeginUpdate(camera));
    CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
    // Half a texel on: with the half-pixel offset each pixel's coordinates are a texel's centre.
    DrawTile(tiles.left, 0.0f, 0.5f);
    CameraEndUpdate(camera);
    RenderStateSet(kStateTextureKernel, kKernelNone);
    testsupport::Picture out = testsupport::ReadPicture(raster);
    const int weights[5] = {1, 4, 6, 4, 1};
    struct Case {
        int dx, dy;
    } const cases[] = {{0, 0}, {1, 0}, {0, -1}, {2, 0}, {1, 1}, {-2, 2}, {3, 0}, {0, 3}};
    for (const Case& c : cases) {
        const bool within = std::abs(c.dx) <= 2 && std::abs(c.dy) <= 2;
        const float expected = within ? 255.0f * float(weights[c.dx + 2] * weights[c.dy + 2]) / 256.0f : 0.0f;
        EXPECT_NEAR(out.At(TwoTiles::kLit + c.dx, TwoTiles::kLit + c.dy)[0], expected, 2.0f)
            << c.dx << "," << c.dy;
    }
    // The white tile beside it does not reach in: its last column stays black.
    for (int y = 0; y < TwoTiles::kTile; ++y)
        EXPECT_EQ(out.At(TwoTiles::kTile - 1, y)[0], 0) << y;
}

TEST_F(GfxGL, AClampedSubRasterGivesItsEdgeTexelsBeyondIt) {
    TwoTiles tiles;
    RenderStateSet(kStateZTest, 0);
    struct Case {
        int address;
        int beyond; // the grey a texel coordinate past the tile's right edge gives
    } const cases[] = {{kAddressClamp, 0}, {kAddressWrap, 255}};
    for (const Case& c : cases) {
        RenderStateSet(kStateTextureAddress, c.address);
        ASSERT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
        // Coordinates 1 to 2: wholly beyond the tile, where the white tile lies in the root.
        DrawTile(tiles.left, 1.0f, 0.5f);
        CameraEndUpdate(camera);
        testsupport::Picture out = testsupport::ReadPicture(raster);
        EXPECT_EQ(out.At(TwoTiles::kTile / 2, 2)[0], c.beyond) << c.address;
    }
    RenderStateSet(kStateTextureAddress, kAddressWrap);
}

// A rectangle of one colour, its texture coordinates over the whole texture.
void DrawRect(float x0, float y0, float x1, float y1, uint32_t colour) {
    Im2DVertex v[4];
    const float c[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = c[i][0];
        v[i].y = c[i][1];
        v[i].u = c[i][2];
        v[i].v = c[i][3];
        v[i].colour = colour;
    }
    Im2DRenderTriangle(v, 4, 3, 2, 0);
    Im2DRenderTriangle(v, 4, 2, 1, 0);
}

TEST_F(GfxGL, TheAlphaTestKeepsABlendedFragmentByItsFunctionAndNeverAnOpaqueOne) {
    // Fragments of alpha 127, 128 and 129 against the reference 128, their alpha from the
    // vertex colour or from the texture; an opaque draw is never tested.
    constexpr int kReference = 128;
    const int alphas[3] = {127, 128, 129};
    struct Case {
        const char* what;
        int function;
        bool kept[3];
    } const cases[] = {
        {"never", kAlphaNever, {false, false, false}},
        {"less", kAlphaLess, {true, false, false}},
        {"equal", kAlphaEqual, {false, true, false}},
        {"less or equal", kAlphaLessEqual, {true, true, false}},
        {"greater", kAlphaGreater, {false, false, true}},
        {"not equal", kAlphaNotEqual, {true, false, true}},
        {"greater or equal", kAlphaGreaterEqual, {false, true, true}},
        {"always", kAlphaAlways, {true, true, true}},
    };
    Raster* textures[3] = {};
    for (int i = 0; i < 3; ++i) {
        textures[i] = RasterCreate(1, 1, 32, kRasterTexture | kFormat8888);
        uint8_t* p = RasterLock(textures[i], 0, kLockWrite);
        p[0] = p[1] = p[2] = 255;
        p[3] = uint8_t(alphas[i]);
        RasterUnlock(textures[i]);
        RasterSetHasAlpha(textures[i], true);
    }
    RenderStateSet(kStateZTest, 0);
    RenderStateSet(kStateSrcBlend, kBlendOne); // a kept fragment writes its colour as it is
    RenderStateSet(kStateDestBlend, kBlendZero);
    RenderStateSet(kStateAlphaTestRef, kReference);
    enum Source { kVertexAlpha, kTextureAlpha, kOpaque };
    for (const Case& c : cases) {
        RenderStateSet(kStateAlphaTestFunction, c.function);
        ASSERT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
        for (int source : {kVertexAlpha, kTextureAlpha, kOpaque}) {
            for (int i = 0; i < 3; ++i) {
                const float x = float(i * 10), y = float(source * 10);
                RenderStateSet(kStateVertexAlpha, source == kVertexAlpha);
                RenderStateSet(kStateTextureRaster, source == kTextureAlpha ? RasterHandle(textures[i]) : 0);
                const uint32_t alpha = source == kTextureAlpha ? 255u : uint32_t(alphas[i]);
                DrawRect(x, y, x + 8, y + 8, alpha << 24 | 0xFFFFFFu);
            }
        }
        CameraEndUpdate(camera);
        testsupport::Picture out = testsupport::ReadPicture(raster);
        for (int source : {kVertexAlpha, kTextureAlpha, kOpaque}) {
            for (int i = 0; i < 3; ++i) {
                const bool kept = out.At(i * 10 + 4, source * 10 + 4)[0] == 255;
                EXPECT_EQ(kept, source == kOpaque || c.kept[i])
                    << c.what << ", alpha " << alphas[i]
                    << (source == kVertexAlpha    ? " of the vertices"
                        : source == kTextureAlpha ? " of the texture"
                                                  : ", opaque");
            }
        }
    }
    RenderStateSet(kStateTextureRaster, 0);
    RenderStateSet(kStateVertexAlpha, 0);
    RenderStateSet(kStateAlphaTestFunction, kAlphaGreater);
    RenderStateSet(kStateAlphaTestRef, 0);
    RenderStateSet(kStateSrcBlend, kBlendSrcAlpha);
    RenderStateSet(kStateDestBlend, kBlendInvSrcAlpha);
    for (Raster* texture : textures)
        RasterDestroy(texture);
}

// A texture of alpha 64 drawn blended by its alpha over black: read with its alpha as
// one it gives its colours whole, and the next draw without the state reads the
// texture's alpha again.
TEST_F(GfxGL, TheTextureAlphaOneStateSamplesTheColoursAsOpaque) {
    Raster* texture = RasterCreate(1, 1, 32, kRasterTexture | kFormat8888);
    uint8_t* p = RasterLock(texture, 0, kLockWrite);
    p[0] = 200, p[1] = 100, p[2] = 40, p[3] = 64;
    RasterUnlock(texture);
    RasterSetHasAlpha(texture, true);
    RenderStateSet(kStateZTest, 0);
    RenderStateSet(kStateVertexAlpha, 1);
    RenderStateSet(kStateTextureRaster, RasterHandle(texture));
    struct Case {
        int alphaOne;
        int red; // of the pixel drawn
    } const cases[] = {{1, 200}, {0, 200 * 64 / 255}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
        RenderStateSet(kStateTextureAlphaOne, c.alphaOne);
        DrawRect(0, 0, float(kWidth), float(kHeight), 0xFFFFFFFFu);
        CameraEndUpdate(camera);
        testsupport::Picture out = testsupport::ReadPicture(raster);
        EXPECT_NEAR(out.At(kWidth / 2, kHeight / 2)[0], c.red, 1) << "alpha as one " << c.alphaOne;
    }
    RenderStateSet(kStateTextureAlphaOne, 0);
    RenderStateSet(kStateTextureRaster, 0);
    RenderStateSet(kStateVertexAlpha, 0);
    RenderStateSet(kStateZTest, 1);
    RasterDestroy(texture);
}

// A texture's pixels go to the device again after each change: written over in place,
// and after a resize into storage of the new size. Each step fills the texture with one
// colour, a left and a right half of another after the resize, and draws it over the
// whole raster; a stale texture would show the earlier colours or only part of the new
// halves. The 888 format (its alpha read as one) goes through its own copy.
TEST_F(GfxGL, ATextureShowsItsNewPixelsAfterEachChangeAndResize) {
    struct Step {
        int width, height;
        uint8_t left[3], right[3];
    } const steps[] = {{4, 4, {200, 30, 30}, {200, 30, 30}},
                       {4, 4, {30, 200, 30}, {30, 200, 30}},
                       {8, 2, {30, 30, 200}, {220, 220, 40}}};
    Im2DSetHalfPixelOffset(false);
    RenderStateSet(kStateTextureFilter, kFilterNearest);
    RenderStateSet(kStateZTest, 0);
    for (int format : {kFormat8888, kFormat888}) {
        Raster* texture = RasterCreate(steps[0].width, steps[0].height, 32, kRasterTexture | format);
        RasterSetHasAlpha(texture, false);
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << step.width << " x " << step.height
                                            << ", left red " << int(step.left[0]));
            if (RasterGetWidth(texture) != step.width) {
                ASSERT_TRUE(RasterResize(texture, step.width, step.height));
            }
            uint8_t* p = RasterLock(texture, 0, kLockWrite);
            ASSERT_NE(p, nullptr);
            for (int i = 0; i < step.width * step.height; ++i) {
                const uint8_t* colour = i % step.width < step.width / 2 ? step.left : step.right;
                std::copy(colour, colour + 3, p + i * 4);
                p[i * 4 + 3] = 255;
            }
            RasterUnlock(texture);
            ASSERT_TRUE(CameraBeginUpdate(camera));
            CameraClear(camera, {0, 0, 0, 255}, kClearImage);
            DrawCopy(texture, 0);
            CameraEndUpdate(camera);
            testsupport::Picture out = testsupport::ReadPicture(raster);
            for (int x : {2, kWidth / 2 - 2, kWidth / 2 + 2, kWidth - 3}) {
                const uint8_t* want = x < kWidth / 2 ? step.left : step.right;
                for (int y : {2, kHeight - 3}) {
                    EXPECT_TRUE(std::equal(want, want + 3, out.At(x, y)))
                        << x << "," << y << ": " << int(out.At(x, y)[0]) << " " << int(out.At(x, y)[1]) << " "
                        << int(out.At(x, y)[2]);
                }
            }
        }
        RasterDestroy(texture);
    }
    RenderStateSet(kStateZTest, 1);
}

// A red rectangle over the left half at depth 0.5, then a blue one over the whole
// raster at depth 0.2 with the z test: at the far plane the blue shows only where the
// red is not, drawn only where something was drawn only where the red is; without
// either state it is nearer and covers everything. The only-where-drawn draw keeps the
// red's depth though z writes are on: a green rectangle at 0.6 over the left quarter
// stays hidden behind the red.
TEST_F(GfxGL, FarPlaneDrawsShowWhereNothingOrOnlyWhereSomethingWasDrawnSinceTheZClear) {
    auto drawAt = [](float x1, float z, uint32_t colour) {
        Im2DVertex v[4];
        const float c[4][2] = {{0, 0}, {x1, 0}, {x1, float(kHeight)}, {0, float(kHeight)}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = c[i][0];
            v[i].y = c[i][1];
            v[i].z = z;
            v[i].colour = colour;
        }
        Im2DRenderTriangle(v, 4, 3, 2, 0);
        Im2DRenderTriangle(v, 4, 2, 1, 0);
    };
    RenderStateSet(kStateZTest, 1);
    RenderStateSet(kStateVertexAlpha, 0);
    struct Case {
        int atFarPlane, onlyWhereDrawn;
        uint32_t left, right; // 0xAARRGGBB seen in the left and the right half
    } const cases[] = {
        {1, 0, 0xFFFF0000u, 0xFF0000FFu}, {0, 1, 0xFF0000FFu, 0xFF000000u}, {0, 0, 0xFF0000FFu, 0xFF0000FFu}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
        RenderStateSet(kStateZWrite, 1);
        drawAt(float(kWidth / 2), 0.5f, 0xFFFF0000u);
        RenderStateSet(kStateDepthAtFarPlane, c.atFarPlane);
        RenderStateSet(kStateOnlyWhereDrawn, c.onlyWhereDrawn);
        RenderStateSet(kStateZWrite, c.onlyWhereDrawn);
        drawAt(float(kWidth), 0.2f, 0xFF0000FFu);
        RenderStateSet(kStateDepthAtFarPlane, 0);
        RenderStateSet(kStateOnlyWhereDrawn, 0);
        RenderStateSet(kStateZWrite, 0);
        drawAt(float(kWidth / 4), 0.6f, 0xFF00FF00u);
        CameraEndUpdate(camera);
        testsupport::Picture out = testsupport::ReadPicture(raster);
        auto argb = [&](int x) {
            const uint8_t* q = out.At(x, kHeight / 2);
            return uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
        };
        const std::string which = "at the far plane " + std::to_string(c.atFarPlane) + ", only where drawn " +
                                  std::to_string(c.onlyWhereDrawn);
        EXPECT_EQ(argb(kWidth / 8), c.left) << which;
        EXPECT_EQ(argb(kWidth * 3 / 8), c.left) << which;
        EXPECT_EQ(argb(kWidth * 3 / 4), c.right) << which;
    }
    RenderStateSet(kStateZWrite, 1);
}

TEST_F(GfxGL, ShownRasterTopIsTheWindowTop) {
    detail::SetShowCapture(true);
    ASSERT_TRUE(CameraBeginUpdate(camera));
    CameraClear(camera, {0, 0, 255, 255}, kClearImage);
    Im2DVertex v[4];
    float rect[4][2] = {{0, 0}, {float(kWidth), 0}, {float(kWidth), 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = rect[i][0];
        v[i].y = rect[i][1];
        v[i].colour = 0xFFFF0000;
    }
    ASSERT_TRUE(Im2DRenderTriangle(v, 4, 3, 2, 0));
    ASSERT_TRUE(Im2DRenderTriangle(v, 4, 2, 1, 0));
    CameraEndUpdate(camera);
    ASSERT_TRUE(CameraShowRaster(camera, nullptr, 1));
    detail::SetShowCapture(false);
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(detail::ReadShownWindow(shown, w, h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    EXPECT_EQ(shown[(size_t(2) * w + 5) * 4 + 0], 255);     // red band on top
    EXPECT_EQ(shown[(size_t(h - 3) * w + 5) * 4 + 2], 255); // blue below
    EXPECT_EQ(shown[(size_t(h - 3) * w + 5) * 4 + 0], 0);
}

TEST_F(GfxGL, AnAlphaClearKeepsTheColours) {
    ASSERT_TRUE(CameraBeginUpdate(camera));
    CameraClear(camera, {10, 20, 30, 40}, kClearImage);
    CameraClear(camera, {0, 0, 0, 255}, kClearAlpha);
    CameraEndUpdate(camera);
    testsupport::Picture out = testsupport::ReadPicture(raster);
    const uint8_t* pixel = out.At(kWidth / 2, kHeight / 2);
    EXPECT_EQ(pixel[0], 10);
    EXPECT_EQ(pixel[1], 20);
    EXPECT_EQ(pixel[2], 30);
    EXPECT_EQ(pixel[3], 255);
    // Later clears and draws write every channel again.
    ASSERT_TRUE(CameraBeginUpdate(camera));
    CameraClear(camera, {50, 60, 70, 80}, kClearImage);
    CameraEndUpdate(camera);
    out = testsupport::ReadPicture(raster);
    EXPECT_EQ(out.At(0, 0)[0], 50);
    EXPECT_EQ(out.At(0, 0)[3], 80);
}

TEST_F(GfxGL, BlendPairs) {
    // Eight columns over a grey-and-green backdrop, one per (source, destination) pair.
    const int pairs[8][2] = {{kBlendSrcAlpha, kBlendInvSrcAlpha}, {kBlendOne, kBlendOne},
                             {kBlendZero, kBlendSrcColour},       {kBlendDestColour, kBlendZero},
                             {kBlendSrcAlpha, kBlendOne},         {kBlendInvDestAlpha, kBlendDestAlpha},
                             {kBlendOne, kBlendInvSrcColour},     {kBlendSrcAlphaSat, kBlendOne}};
    ASSERT_TRUE(CameraBeginUpdate(camera));
    CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
    RenderStateSet(kStateZTest, 0);
    auto quad = [](float x0, float y0, float x1, float y1, uint32_t colour) {
        Im2DVertex v[4];
        float c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = c[i][0];
            v[i].y = c[i][1];
            v[i].colour = colour;
        }
        Im2DRenderTriangle(v, 4, 3, 2, 0);
        Im2DRenderTriangle(v, 4, 2, 1, 0);
    };
    quad(0, 0, 160, 60, 0x80808080);
    quad(0, 60, 160, 120, 0x4020C040);
    RenderStateSet(kStateVertexAlpha, 1);
    for (int i = 0; i < 8; ++i) {
        RenderStateSet(kStateSrcBlend, pairs[i][0]);
        RenderStateSet(kStateDestBlend, pairs[i][1]);
        quad(float(i * 20 + 2), 10, float(i * 20 + 18), 110, 0x99E05010);
    }
    RenderStateSet(kStateVertexAlpha, 0);
    RenderStateSet(kStateSrcBlend, kBlendSrcAlpha);
    RenderStateSet(kStateDestBlend, kBlendInvSrcAlpha);
    CameraEndUpdate(camera);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("gfx_blend_pairs", testsupport::ReadPicture(raster)));
}

// The few GL entry points the mipmap test compares with, from the test window's context.
struct ReferenceGL {
    using GenTextures = void (*)(int, unsigned*);
    using DeleteTextures = void (*)(int, const unsigned*);
    using BindTexture = void (*)(unsigned, unsigned);
    using TexImage2D = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
    using GenerateMipmap = void (*)(unsigned);
    using GetTexImage = void (*)(unsigned, int, unsigned, unsigned, void*);
    static constexpr unsigned kTexture2D = 0x0DE1, kRgba = 0x1908, kRgba8 = 0x8058, kUnsignedByte = 0x1401;

    template <typename F>
    static F Get(const char* name) {
        return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    }
    GenTextures genTextures = Get<GenTextures>("glGenTextures");
    DeleteTextures deleteTextures = Get<DeleteTextures>("glDeleteTextures");
    BindTexture bindTexture = Get<BindTexture>("glBindTexture");
    TexImage2D texImage2D = Get<TexImage2D>("glTexImage2D");
    GenerateMipmap generateMipmap = Get<GenerateMipmap>("glGenerateMipmap");
    GetTexImage getTexImage = Get<GetTexImage>("glGetTexImage");

    // Every level of the texture from the first down to 1 x 1, as RGBA rows.
    std::vector<std::vector<uint8_t>> Levels(unsigned texture, int width, int height) const {
        std::vector<std::vector<uint8_t>> levels;
        bindTexture(kTexture2D, texture);
        for (int level = 0;; ++level) {
            levels.emplace_back(size_t(width) * size_t(height) * 4);
            getTexImage(kTexture2D, level, kRgba, kUnsignedByte, levels.back().data());
            if (width == 1 && height == 1)
                return levels;
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
    }
};

TEST_F(GfxGL, MipmapLevelsAreTheDriversOwn) {
    // The device draws each level from the one above it; every level must be the one the
    // driver's own generation makes from the same first level, for even and odd sizes.
    const ReferenceGL gl;
    ASSERT_TRUE(gl.genTextures && gl.generateMipmap && gl.getTexImage);
    const int sizes[][2] = {{64, 64}, {37, 23}, {5, 3}, {1, 9}};
    uint32_t noise = 12345;
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        Raster* texture = RasterCreate(size[0], size[1], 32, kRasterTexture | kFormat8888 | kFormatMipmap);
        uint8_t* p = RasterLock(texture, 0, kLockWrite);
        for (int i = 0; i < size[0] * size[1] * 4; ++i) {
            noise = noise * 214013u + 2531011u;
            p[i] = uint8_t(noise >> 16);
        }
        RasterUnlock(texture);
        ASSERT_TRUE(CameraBeginUpdate(camera));
        DrawCopy(texture, 0); // the first draw uploads it with its levels
        CameraEndUpdate(camera);
        ASSERT_NE(texture->deviceTexture, 0u);
        const std::vector<std::vector<uint8_t>> drawn = gl.Levels(texture->deviceTexture, size[0], size[1]);
        unsigned reference = 0;
        gl.genTextures(1, &reference);
        gl.bindTexture(ReferenceGL::kTexture2D, reference);
        gl.texImage2D(ReferenceGL::kTexture2D, 0, int(ReferenceGL::kRgba8), size[0], size[1], 0,
                      ReferenceGL::kRgba, ReferenceGL::kUnsignedByte, drawn[0].data());
        gl.generateMipmap(ReferenceGL::kTexture2D);
        const std::vector<std::vector<uint8_t>> generated = gl.Levels(reference, size[0], size[1]);
        gl.deleteTextures(1, &reference);
        ASSERT_EQ(drawn.size(), generated.size());
        for (size_t level = 1; level < drawn.size(); ++level)
            EXPECT_TRUE(drawn[level] == generated[level]) << "level " << level;
        RasterDestroy(texture);
    }
}

// A texture of the given flags filled with noise from `seed`.
Raster* NoiseTexture(int width, int height, int flags, uint32_t seed) {
    Raster* texture = RasterCreate(width, height, 32, kRasterTexture | flags);
    uint8_t* p = RasterLock(texture, 0, kLockWrite);
    for (int i = 0; i < width * height * 4; ++i) {
        seed = seed * 214013u + 2531011u;
        p[i] = uint8_t(seed >> 16);
    }
    RasterUnlock(texture);
    return texture;
}

TEST_F(GfxGL, APreparedTextureIsTheOneItsFirstDrawWouldMake) {
    // Prepared ahead, a texture holds the levels a first draw makes of the same pixels,
    // and the draw that then uses it uploads nothing; pixels written after it still show.
    const ReferenceGL gl;
    ASSERT_TRUE(gl.getTexImage);
    struct Case {
        const char* name;
        int width, height, flags;
    } const cases[] = {{"mipmapped", 37, 23, kFormat8888 | kFormatMipmap},
                       {"without alpha", 16, 8, kFormat888},
                       {"one level", 8, 8, kFormat8888}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Raster* prepared = NoiseTexture(c.width, c.height, c.flags, 99);
        EXPECT_GE(EnginePrepareTextures(1000.0), 1);
        ASSERT_NE(prepared->deviceTexture, 0u);
        Raster* drawn = NoiseTexture(c.width, c.height, c.flags, 99);
        ASSERT_TRUE(CameraBeginUpdate(camera));
        const int uploadsBefore = detail::MutableMetrics().textureUploads;
        DrawCopy(prepared, 0);
        EXPECT_EQ(detail::MutableMetrics().textureUploads, uploadsBefore) << "the prepared one uploads again";
        DrawCopy(drawn, 0);
        EXPECT_EQ(detail::MutableMetrics().textureUploads, uploadsBefore + 1);
        CameraEndUpdate(camera);
        EXPECT_TRUE(gl.Levels(prepared->deviceTexture, c.width, c.height) ==
                    gl.Levels(drawn->deviceTexture, c.width, c.height));

        uint8_t* p = RasterLock(prepared, 0, kLockWrite);
        std::memset(p, 255, size_t(c.width) * size_t(c.height) * 4);
        RasterUnlock(prepared);
        Im2DSetHalfPixelOffset(false);
        ASSERT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {0, 0, 0, 255}, kClearImage);
        DrawCopy(prepared, 0);
        CameraEndUpdate(camera);
        Im2DSetHalfPixelOffset(true);
        EXPECT_EQ(testsupport::ReadPicture(raster).At(kWidth / 2, kHeight / 2)[1], 255) << "the new pixels";
        RasterDestroy(prepared);
        RasterDestroy(drawn);
    }
}

TEST_F(GfxGL, OnlyTexturesNoDrawHasUsedAreEverPrepared) {
    // Camera textures and z buffers are drawn into, never prepared; a locked texture waits
    // for its unlock; a destroyed one is forgotten; with no budget nothing is prepared.
    Raster* target = RasterCreate(16, 16, 32, kRasterCameraTexture);
    Raster* depth = RasterCreate(16, 16, 0, kRasterZBuffer);
    Raster* gone = NoiseTexture(8, 8, kFormat8888, 1);
    RasterDestroy(gone);
    Raster* locked = NoiseTexture(8, 8, kFormat8888, 2);
    ASSERT_NE(RasterLock(locked, 0, kLockWrite), nullptr);
    EXPECT_EQ(EnginePrepareTextures(0.0), 0) << "no budget";
    EXPECT_EQ(locked->deviceTexture, 0u);
    EnginePrepareTextures(1000.0);
    EXPECT_EQ(target->deviceTexture, 0u) << "the camera texture";
    EXPECT_EQ(depth->deviceTexture, 0u) << "the z buffer";
    EXPECT_EQ(locked->deviceTexture, 0u) << "the locked texture";
    RasterUnlock(locked);
    EXPECT_EQ(EnginePrepareTextures(1000.0), 1) << "the unlocked texture, once";
    EXPECT_NE(locked->deviceTexture, 0u);
    EXPECT_EQ(EnginePrepareTextures(1000.0), 0) << "nothing left";
    RasterDestroy(locked);
    RasterDestroy(depth);
    RasterDestroy(target);
}

TEST_F(GfxGL, AMipmappedTexturesFirstDrawKeepsItsOwnVertices) {
    // The first draw uploads the texture and draws its levels in the middle of the draw:
    // the draw must still cover its own small square ahead of the camera, not the
    // levels' whole-target quad.
    Raster* texture = RasterCreate(8, 8, 32, kRasterTexture | kFormat8888 | kFormatMipmap);
    uint8_t* p = RasterLock(texture, 0, kLockWrite);
    std::memset(p, 255, 8 * 8 * 4);
    RasterUnlock(texture);
    ASSERT_TRUE(CameraBeginUpdate(camera));
    CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
    RenderStateSet(kStateTextureRaster, RasterHandle(texture));
    RenderStateSet(kStateCullMode, kCullNone);
    const float corners[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
    Im3DVertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = {corners[i][0], corners[i][1], 4};
        v[i].colour = 0xFFFFFFFF;
        v[i].u = corners[i][0] > 0 ? 1.0f : 0.0f;
        v[i].v = corners[i][1] > 0 ? 1.0f : 0.0f;
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(Im3DTransform(v, 4, nullptr, kIm3DVertexUV | kIm3DVertexRGBA));
    EXPECT_TRUE(Im3DRenderIndexedPrimitive(kPrimTriList, indices, 6));
    Im3DEnd();
    RenderStateSet(kStateTextureRaster, 0);
    CameraEndUpdate(camera);
    testsupport::Picture picture = testsupport::ReadPicture(raster);
    EXPECT_EQ(picture.At(kWidth / 2, kHeight / 2)[0], 255) << "the square's centre";
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{kWidth - 3, 2}, std::pair{2, kHeight - 3},
                               std::pair{kWidth - 3, kHeight - 3}})
        EXPECT_EQ(picture.At(x, y)[0], 0) << "a corner of the picture, " << x << ", " << y;
    RasterDestroy(texture);
}

} // namespace
