// Particles on the GL device, compared with a stored picture: four fast particles of
// known colours and sizes, a spark trail, and a billboard particle on frame 3 of a
// 2 x 2 sheet.
#include "core/TalvernFileSystem.h"
#include "kit/gfx/camera.h"
#include "render/FastParticleSystem.h"
#include "render/Immediate3DCache.h"
#include "render/ParticleSystem.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An uncompressed 32-bit TGA, rows from the top, each texel from `colour`(x, y).
template <class Colour> std::string Tga(int size, Colour colour) {
    std::string file(18, '\0');
    // Only the low bytes of the width and height are filled in, so a size above 255 would not fit.
    // The 32 means four bytes to a texel, matching what the loop appends.
    file[2] = 2, file[12] = char(size), file[14] = char(size), file[16] = 32, file[17] = 0x20;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t rgb = colour(x, y);
            // Texels are stored blue first, so red 0xFF0000 becomes the bytes 00 00 FF, followed
            // by an opaque alpha.
            file += {char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char((rgb >> 16) & 0xFF), char(0xFF)};
        }
    }
    return file;
}

// Replaces the emitter's whole generator, so that its values do not vary and the test can name
// exact results.
void SetConstant(GenericFloatEmitter& emitter, float value) {
    auto constant = std::make_unique<ConstantEmitter>();
    constant->value = value;
    emitter.Set(std::move(constant));
}

class ParticlePictures : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(nullptr);
        // A failed ASSERT inside StartGraphics only leaves that function, so the rest of the
        // set-up has to be stopped here.
        if (HasFatalFailure())
            return;
        Immediate3DCache::Instance()->Init();
        testsupport::WriteFile("data/white.tga", Tga(8, [](int, int) { return 0xFFFFFFu; }));
        // Quadrants red, green / blue, yellow: frame 3 is the yellow one.
        testsupport::WriteFile("data/sheet.tga", Tga(16, [](int x, int y) {
                                   const uint32_t quadrant[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};
                                   // The texel at (12, 3) gives index 0 * 2 + 1 = 1, green; (9, 8)
                                   // gives 1 * 2 + 1 = 3, yellow.
                                   return quadrant[(y / 8) * 2 + x / 8];
                               }));
        RwInstallFileSystem();
        LookAt({0, 0, -10}, {0, 0, 0});
    }
    void TearDown() override {
        // Goes back through SetUp in reverse, so the textures and the cache are let go while the
        // device is still there.
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        Immediate3DCache::Instance()->Exit();
        StopGraphics(nullptr);
    }
    // The primary camera's pixel of a world point.
    std::pair<int, int> PixelOf(const Vector3& point) {
        kit::gfx::Camera* camera = primary->GetRwCamera();
        const kit::gfx::V3 p =
            kit::gfx::TransformPoint(kit::gfx::CameraGetViewMatrix(camera), {point.x, point.y, point.z});
        const kit::gfx::Matrix4 m = kit::gfx::CameraGetProjectionMatrix(camera);
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
        // Dividing by w gives -1 to 1, which becomes 0 to the picture's size: 0 lands on half the
        // width. The y is not negated, so the matrices must already make it grow along with the
        // picture's rows.
        return {int((clip[0] / clip[3] + 1) * 0.5f * kWidth), int((clip[1] / clip[3] + 1) * 0.5f * kHeight)};
    }
};

TEST_F(ParticlePictures, FastParticlesATrailAndABillboardFrame) {
    // Red when new, green through the middle of life, blue when dying.
    FastParticleSystem squares;
    squares.textureName = "data\\white.tga";
    squares.numParticles = 4;
    // These four are never updated: they are drawn just as emitted, so lifeFactor alone sets the
    // point of life each one shows.
    squares.autoGenerateParticles = false;
    squares.gravity = Vector3();
    squares.colours[0] = Color::FromRGBA(1, 0, 0, 1);
    squares.colours[1] = squares.colours[2] = Color::FromRGBA(0, 1, 0, 1);
    squares.colours[3] = Color::FromRGBA(0, 0, 1, 1);
    SetConstant(squares.lifeTimeEmitter, 1.0f);
    squares.BuildPool();
    struct Square {
        Vector3 at;
        float size, lifeFactor;
        uint32_t colour; // 0xRRGGBB
    } const placed[4] = {
        {{3, 2, 0}, 0.4f, 1.0f, 0xFF0000u},         // new: Color 1
        {{1, 2, 0}, 0.6f, 1.0f / 0.95f, 0x7C8100u}, // half through the fade-in
        {{-1, 2, 0}, 0.8f, 2.0f, 0x00FF00u},        // mid-life
        {{-3, 2, 0}, 1.0f, 1000.0f, 0x0000FFu},     // at its end: Color 4
    };
    for (const Square& square : placed) {
        // The size comes from the emitter rather than from EmittedParticle, so it is changed
        // before each Emit.
        SetConstant(squares.sizeEmitter, square.size);
        EmittedParticle particle;
        particle.position = square.at;
        particle.lifeFactor = square.lifeFactor;
        ASSERT_TRUE(squares.Emit(particle));
    }
    // A trail rising to the right over two updates.
    FastParticleTrailSystem trail;
    trail.textureName = "data\\white.tga";
    trail.numParticles = 1;
    trail.autoGenerateParticles = false;
    trail.gravity = Vector3();
    SetConstant(trail.lifeTimeEmitter, 10.0f);
    SetConstant(trail.sizeEmitter, 0.3f);
    trail.BuildPool();
    EmittedParticle spark;
    spark.position = Vector3(2, -3, 0);
    spark.velocity = Vector3(-2, 2, 0);
    ASSERT_TRUE(trail.Emit(spark));
    // One second at (-2, 2, 0) without gravity leads from (2, -3) towards (0, -1). Since +x lies
    // on the left of the picture, the falling x makes the trail run right.
    trail.Update(0.5f);
    trail.Update(0.5f);
    // A billboard particle shown on frame 3 of its sheet.
    Texture* sheet = TextureManager::Instance()->GetTexture("data\\sheet.tga", nullptr, false);
    ASSERT_NE(sheet, nullptr);
    // The system only points at the factory, so the factory is declared first and is destroyed
    // after it.
    BillboardParticleFactory factory;
    factory.Init(sheet, 5, 6, 2, 2);
    ParticleSystem billboards;
    billboards.SetFactory(&factory);
    billboards.autoGenerate = false;
    SetConstant(billboards.sizeEmitter, 1.0f);
    SetConstant(billboards.lifeTimeEmitter, 10.0f);
    SetConstant(billboards.frameSpeedEmitter, 3.0f);
    billboards.SetPosition(Vector3(-2, -2, 0));
    ASSERT_NE(billboards.EmitParticle(), nullptr);
    billboards.Update(1.0f); // frame 3

    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.1f, 0.1f, 0.1f, 1), 3);
    squares.Render();
    trail.Render();
    billboards.Render();
    primary->EndUpdate();
    testsupport::Picture picture = Read();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("particles_fast_trail_billboard", picture));
    for (const Square& square : placed) {
        const auto [x, y] = PixelOf(square.at);
        // Shifts of 16, 8 and 0 pick red, green and blue: 0x7C8100 expects 124, 129 and 0, each
        // within 4.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(picture.At(x, y)[c], (square.colour >> (16 - 8 * c)) & 0xFF, 4)
                << square.at.x << " channel " << c;
    }
    const auto [bx, by] = PixelOf(Vector3(-2, -2, 0));
    // High red and green with low blue rule out the other three quadrants, which each lack red,
    // green or both.
    EXPECT_GT(picture.At(bx, by)[0], 200);
    EXPECT_GT(picture.At(bx, by)[1], 200);
    EXPECT_LT(picture.At(bx, by)[2], 60) << "the yellow quadrant";
}

} // namespace
