// The level's atmosphere on the null device: the fog's kit states by type, and the sky
// dome drawn opaque without z, putting the z states back as they were.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/Fog.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Light.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/Skydome.h"
#include "render/World.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The -1 stays if the query writes nothing, so a state that can't be read does not pass for 0.
int32_t State(int state) {
    int32_t value = -1;
    kit::gfx::RenderStateGet(state, value);
    return value;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class Atmosphere : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        // Makes the primary camera the current one, which the sky test reads back through
        // GetCurrentCameraPosition.
        RwGraphics::Instance()->SetCamera(RwGraphics::Instance()->GetPrimaryCamera(), false);
    }
};

TEST_F(Atmosphere, FogSetsTheKitTypeOfItsTypeAndTheCameraFogDistance) {
    struct Case {
        int type;
        int kitType;
    };
    // The kit has three kinds of fog here, and only types 1 and 2 get something other than linear.
    // The last two rows lie outside the run from 0 to 4 and must fall back to linear as well.
    const Case cases[] = {{0, kit::gfx::kFogLinear},       {1, kit::gfx::kFogExponential},
                          {2, kit::gfx::kFogExponential2}, {3, kit::gfx::kFogLinear},
                          {4, kit::gfx::kFogLinear},       {9, kit::gfx::kFogLinear},
                          {-1, kit::gfx::kFogLinear}};
    Fog fog;
    fog.enable = true;
    fog.color = Color::FromRGB(1.0f, 0.5f, 0.0f);
    fog.density = 0.25f;
    fog.distance = 120.0f;
    for (const Case& c : cases) {
        fog.type = c.type;
        fog.Render();
        EXPECT_EQ(State(kit::gfx::kStateFogType), c.kitType) << "type " << c.type;
    }
    // Five of the seven rows end up linear but only two log it, so falling back is not always
    // worth a warning.
    EXPECT_EQ(Count(testsupport::ReadLog(), "drawn as linear fog"), 2u);
    EXPECT_EQ(State(kit::gfx::kStateFog), 1);
    // Alpha is in the top byte, then red, green and blue. Green is 0.5 * 255 = 127.5, cut down to
    // 127, or 7F. The cast is needed because the value does not fit a positive int32_t.
    EXPECT_EQ(uint32_t(State(kit::gfx::kStateFogColour)), 0xFFFF7F00u);
    const int32_t bits = State(kit::gfx::kStateFogDensity);
    float density = 0.0f;
    // The state holds the float's bits in an integer, so they are copied over unchanged;
    // converting the number would give a huge value instead of 0.25.
    std::memcpy(&density, &bits, sizeof density);
    EXPECT_EQ(density, 0.25f);
    EXPECT_EQ(RwGraphics::Instance()->GetPrimaryCamera()->GetRwCamera()->fogDistance, 120.0f);
    fog.enable = false;
    fog.Render();
    EXPECT_EQ(State(kit::gfx::kStateFog), 0);
}

// A sky model of our own in "<LP>\objects" with its texture under "<LP>\pc".
class SkyLevel : public Atmosphere {
protected:
    void SetUp() override {
        Atmosphere::SetUp();
        std::vector<uint8_t> model;
        // The texture name "sky" must match the sky.tga written below, or the dome's texture would
        // not be found.
        kit::gfx::Clump* dome = content::MakeSkydomeClump(300.0f, "sky");
        ASSERT_TRUE(kit::gfx::ClumpWrite(dome, model));
        kit::gfx::ClumpDestroy(dome);
        testsupport::WriteFile("level/objects/skydome.dff", std::string(model.begin(), model.end()));
        const std::vector<uint8_t> tga = content::EncodeTga(4, 8, 24, content::SkyTexels(4, 8));
        testsupport::WriteFile("level/pc/sky.tga", std::string(tga.begin(), tga.end()));
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<LP>", "level\\");
        files->SetPath("<TP>", "pc\\\\");
        RwInstallFileSystem();
    }
    void TearDown() override {
        FileSystem::Instance()->RemovePath("<LP>");
        FileSystem::Instance()->RemovePath("<TP>");
        // The parameters are a singleton, so a switch left on would reach the tests that follow.
        FullscreenEffectsParams::Instance()->SetLevelTextures(false);
        Atmosphere::TearDown();
    }
};

TEST_F(SkyLevel, SkyDrawsOpaqueAtTheFarPlaneWithoutZWriteAndPutsTheZStatesBack) {
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    // The world must be in place before the Skydome is made, because the dome's light goes into
    // it.
    RwGraphics::Instance()->SetWorld(&world);
    {
        Skydome sky;
        ASSERT_NE(sky.GetClump()->GetRpClump(), nullptr);
        ASSERT_EQ(sky.GetClump()->GetRpClump()->atomics.size(), 1u);
        ASSERT_EQ(world.GetLights().size(), 1u);
        EXPECT_FALSE(sky.GetLight()->IsEnabled());
        Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        ASSERT_TRUE(camera->BeginUpdate());
        // These states are set by hand so that the checks after Render compare with known values.
        // Blending and vertex alpha are on, so an opaque draw can only be the sky's own doing.
        kit::gfx::RenderStateSet(kit::gfx::kStateZWrite, 0);
        kit::gfx::RenderStateSet(kit::gfx::kStateZTest, 1);
        kit::gfx::RenderStateSet(kit::gfx::kStateSrcBlend, kit::gfx::kBlendSrcAlpha);
        kit::gfx::RenderStateSet(kit::gfx::kStateVertexAlpha, 1);
        // The record is emptied just before the call, so that `draws[0]` is the sky's first draw.
        kit::gfx::NullDeviceRecord() = {};
        sky.Render();
        camera->EndUpdate();
        const kit::gfx::NullRecord& record = kit::gfx::NullDeviceRecord();
        ASSERT_FALSE(record.draws.empty());
        EXPECT_EQ(record.draws[0].vertexAlpha, 0); // opaque, whatever the saver set
        EXPECT_EQ(record.draws[0].depthAtFarPlane, 1);
        // The far-plane state was 1 during the draw and must be off again, or whatever is drawn
        // next would land at the far plane too.
        EXPECT_EQ(State(kit::gfx::kStateDepthAtFarPlane), 0);
        EXPECT_EQ(State(kit::gfx::kStateZWrite), 0);
        EXPECT_EQ(State(kit::gfx::kStateZTest), 1);
        EXPECT_EQ(State(kit::gfx::kStateSrcBlend), kit::gfx::kBlendSrcAlpha);
        EXPECT_EQ(State(kit::gfx::kStateVertexAlpha), 1);
        EXPECT_FALSE(sky.GetLight()->IsEnabled());
        const Vector3 eye = RwGraphics::Instance()->GetCurrentCameraPosition();
        // The dome moves with the camera in x and z, so the viewer never gets nearer to its edge.
        EXPECT_EQ(sky.GetPosition()->x, eye.x);
        EXPECT_EQ(sky.GetPosition()->z, eye.z);
    }
    // The inner block has ended and the Skydome with it, which must have taken its light out of
    // the world.
    EXPECT_TRUE(world.GetLights().empty());
    // `world` is a local, so the singleton has to let go of it before the test returns.
    RwGraphics::Instance()->SetWorld(nullptr);
}

TEST_F(SkyLevel, GlowTexturesMakeTheSkyOpaqueAndDarkenIt) {
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    params->skydomeTextureDarkening = 0.5f;
    params->SetLevelTextures(true);
    Skydome sky;
    // The darkening is used while the Skydome is being made, so it can go back to 1 here without
    // changing the texture checked below.
    params->skydomeTextureDarkening = 1.0f;
    kit::gfx::Texture* texture = sky.GetClump()->GetRpClump()->atomics[0]->geometry->materials[0]->texture;
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->raster, nullptr);
    EXPECT_FALSE(kit::gfx::RasterGetHasAlpha(texture->raster));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(kit::gfx::RasterReadPixels(texture->raster, rgba));
    const std::vector<uint8_t> sky8 = content::SkyTexels(4, 8);
    // Halved as a whole number, so an odd texel value is rounded down.
    EXPECT_EQ(rgba[0], sky8[0] / 2);
    EXPECT_EQ(rgba[3], 1); // among the glow's sources
}

// A flash fades from its alpha to nothing over its duration; the other player sees it
// by the distance from their camera; slots other than 0 and 1 do nothing.
TEST_F(Atmosphere, FlashFadesAndTheOtherPlayerSeesItByDistance) {
    TimeInfo* time = TimeInfo::Instance();
    // Time and flash are singletons, so each starts from a reset.
    time->Reset();
    ScreenFlash* flash = ScreenFlash::Instance();
    flash->Reset();
    flash->Flash(0, Color::FromRGBA(1, 0, 0, 0.8f), 0.5f, 0, 0, 500);
    time->Update(0.25f);
    flash->Update(0.25f);
    // Half of the 0.5 s has passed, which leaves half of 0.8.
    EXPECT_NEAR(flash->GetSlot(0).alpha, 0.4f, 1e-5f);
    const Vector3 eye;
    struct Case {
        int player;
        Vector3 eye;
        float factor;
    };
    // The flash is at z = 500, so an eye at z = 400 is 100 away. Player 0 set it off and sees it
    // in full from the same 500 units that halve it for player 1.
    const Case cases[] = {{0, eye, 1.0f},
                          {1, eye, 0.5f},                  // 500 units off
                          {1, Vector3(0, 0, 400), 1.0f},   // within 200
                          {1, Vector3(0, 0, -400), 0.0f}}; // 900 units off
    for (const Case& c : cases) {
        EXPECT_NEAR(flash->Factor(c.player, 0, c.eye), c.factor, 1e-5f) << c.player << " at " << c.eye.z;
    }
    // Player 2's screen gets half of 0.4 in red.
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    kit::gfx::NullDeviceRecord() = {};
    flash->Render(1, camera);
    camera->EndUpdate();
    const kit::gfx::NullRecord& record = kit::gfx::NullDeviceRecord();
    ASSERT_EQ(record.draws.size(), 2u); // the rectangle's two triangles
    // 0.4 * 0.5 = 0.2 of 255 is 51, or 0x33, in the alpha byte; the red stays full, so distance
    // changes only the alpha.
    EXPECT_EQ(record.draws[0].colours[0], 0x33FF0000u);
    EXPECT_EQ(State(kit::gfx::kStateZTest), 1);
    time->Update(0.25f);
    flash->Update(0.25f);
    EXPECT_EQ(flash->GetSlot(0).alpha, 0.0f);
    // One slot below the valid range and one above it. Both calls must leave slots 0 and 1 as they
    // are, at alpha 0.
    for (int slot : {-1, 2}) {
        flash->Flash(slot, Color::FromRGBA(1, 1, 1, 1), 1.0f, 0, 0, 0);
    }
    flash->Update(0.0f);
    EXPECT_EQ(flash->GetSlot(0).alpha, 0.0f);
    EXPECT_EQ(flash->GetSlot(1).alpha, 0.0f);
    time->Reset();
}

} // namespace
