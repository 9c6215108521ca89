// Lens flares on the GL device: three flares of a light at a known place match the
// stored picture and the Distance-0 flare sits where the scene draws the light; a
// light behind the camera or level with it draws nothing; and level 1's sun seen down
// the start straight matches its stored picture.
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/TalvernFileSystem.h"
#include "elements/Lensflares.h"
#include "game/GameParameters.h"
#include "kit/gfx/engine.h"
#include "render/CameraManager.h"
#include "render/FreeCameraControl.h"
#include "render/Immediate3DCache.h"
#include "render/RenderUtil.h"
#include "render/TextureManager.h"
#include "render/ViewProjection.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
const Color kBackground = Color::FromRGBA(0.05f, 0.05f, 0.1f, 1);

// An uncompressed 32-bit TGA of white texels whose alpha is a disc with a soft rim.
std::string SoftDiscTga(int size) {
    std::string file(18, '\0');
    file[2] = 2, file[12] = char(size), file[14] = char(size), file[16] = 32, file[17] = 0x28;
    const float half = 0.5f * float(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(float(x) + 0.5f - half, float(y) + 0.5f - half) / half;
            const float alpha = std::clamp((1.0f - r) * 3.0f, 0.0f, 1.0f);
            file += {char(0xFF), char(0xFF), char(0xFF), char(uint8_t(alpha * 255.0f))};
        }
    }
    return file;
}

Lensflares::Entry Flare(float distance, float size, const Color& colour, Texture* texture) {
    Lensflares::Entry entry;
    entry.distance = distance;
    entry.size = size;
    entry.colour = colour;
    entry.texture = texture;
    return entry;
}

// The centre of the pixels brighter than the background in `channel`.
std::pair<float, float> Centroid(testsupport::Picture& picture, int channel) {
    double sumX = 0, sumY = 0, weight = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const double w = std::max(0, int(picture.At(x, y)[channel]) - 40);
            sumX += w * (x + 0.5), sumY += w * (y + 0.5), weight += w;
        }
    }
    return weight > 0 ? std::pair{float(sumX / weight), float(sumY / weight)} : std::pair{-1.0f, -1.0f};
}

class FlarePictures : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(nullptr);
        if (HasFatalFailure())
            return;
        Immediate3DCache::Instance()->Init();
        testsupport::WriteFile("data/disc.tga", SoftDiscTga(32));
        RwInstallFileSystem();
        LookAt({0, 0, 0}, {0, 0, 10});
        disc = TextureManager::Instance()->GetTexture("data\\disc.tga", nullptr, false);
        ASSERT_NE(disc, nullptr);
        sun.displayDistance = 10000;
        // Red on the light, green at the centre, blue mirrored beyond it.
        sun.entries = {Flare(0, 28, Color::FromRGBA(1, 0, 0, 1), disc),
                       Flare(1, 16, Color::FromRGBA(0, 1, 0, 1), disc),
                       Flare(2, 4, Color::FromRGBA(0, 0, 1, 1), disc)};
        sun.entries[2].doScale = true;
    }
    void TearDown() override {
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        Immediate3DCache::Instance()->Exit();
        StopGraphics(nullptr);
    }
    testsupport::Picture Flares(const Vector3& light) {
        sun.SetPosition(light);
        return DrawPicture(kBackground, [this] { sun.Render(); });
    }
    Texture* disc = nullptr;
    Lensflares sun;
};

TEST_F(FlarePictures, ThreeFlaresOfALightAtAKnownPlaceAndTheFirstOnTheLight) {
    // Up and to the camera's left of the view's centre, 0.19 of the view from it.
    const Vector3 light(1.2f, 1.0f, 10.0f);
    testsupport::Picture picture = Flares(light);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("lensflares_three", picture));
    // The scene's own drawing of a small red square at the light.
    testsupport::Picture marker = DrawPicture(kBackground, [&] {
        constexpr float h = 0.1f;
        const Vector3 corners[4] = {light + Vector3(h, h, 0), light + Vector3(-h, h, 0),
                                    light + Vector3(h, -h, 0), light + Vector3(-h, -h, 0)};
        const float whole[4] = {0, 0, 1, 1};
        RenderUtil::DrawQuad3D(corners, nullptr, whole, Color::FromRGBA(1, 0, 0, 1));
    });
    const auto [markerX, markerY] = Centroid(marker, 0);
    const auto [flareX, flareY] = Centroid(picture, 0);
    ASSERT_GE(markerX, 0.0f) << "the marker was not drawn";
    EXPECT_NEAR(flareX, markerX, 1.0f);
    EXPECT_NEAR(flareY, markerY, 1.0f);
    const ViewPoint at = ProjectToView(*primary->GetRwCamera(), light);
    const Lensflares::Sprite first =
        Lensflares::Place(sun.entries[0], at.x, at.y, float(kWidth), float(kHeight));
    EXPECT_NEAR(first.x, markerX, 1.0f);
    EXPECT_NEAR(first.y, markerY, 1.0f);
    const auto [centreX, centreY] = Centroid(picture, 1);
    EXPECT_NEAR(centreX, kWidth / 2.0f, 1.0f) << "the Distance-1 flare on the view's centre";
    EXPECT_NEAR(centreY, kHeight / 2.0f, 1.0f);
}

TEST_F(FlarePictures, ALightBehindOrLevelWithTheCameraDrawsNothing) {
    for (const Vector3& light : {Vector3(0.5f, 0.2f, -10.0f), Vector3(3.0f, 1.0f, 0.0f)}) {
        testsupport::Picture picture = Flares(light);
        const testsupport::Picture empty = DrawPicture(kBackground, [] {});
        EXPECT_EQ(picture.rgba, empty.rgba) << "light at z " << light.z;
    }
}

// Player 1 watches from `position`, turned `yaw` about y from +z and pitched up by
// `pitch` (radians).
void WatchFrom(const Vector3& position, float yaw, float pitch) {
    auto* camera = dynamic_cast<FreeCameraControl*>(CameraControlRegistry().Create("FreeCameraControl"));
    ASSERT_NE(camera, nullptr);
    camera->position = position;
    camera->angleY = yaw;
    camera->angleX = -pitch;
    CameraManager* cameras = CameraManager::Instance();
    cameras->cameraControls.push_back(camera);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    camera->Activate();
}

TEST_F(GameBrisanLevel, TheSunThrowsItsFlaresDownTheStartStraight) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    // Low over the grid, looking up the start straight a little below and beside the sun
    // (11.8 degrees up along +x): the row of flares runs from it through the centre.
    WatchFrom(Vector3(-60.0f, 1.5f, 0.0f), kHalfPi + 0.06f, 0.14f);
    for (int frame = 0; frame < 60; ++frame) // past the screen's fade-in
        game.Update(kFrame);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_sun_flares", Drawn(game)));
    Unload();
}

} // namespace
