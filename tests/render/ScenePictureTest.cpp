// Models and the ring-road world drawn on the GL device, compared with stored pictures.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "render/Billboard.h"
#include "render/Light.h"
#include "render/Texture.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "render/WorldTransparencyPipeline.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace {

// Draws small scenes on the GL device and compares what is read back with stored pictures. The
// fixture's world is handed to the device setup and outlives a test's local lights, so tests that
// add their own take them out again before they end. The usual course is to build the scene, aim
// with LookAt, draw between BeginUpdate and EndUpdate, and only then call Read.
class ScenePictures : public testsupport::GLGraphics {
protected:
    void SetUp() override { StartGraphics(&world); }
    void TearDown() override {
        StopGraphics(&world);
        // This also runs after tests that installed no file system and set no paths, such as the
        // lit cylinder.
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
    }
    World world;
};

// Makes a square 32-bit texture from RGBA bytes. The copy takes its length from rgba, which must
// therefore hold no more than size * size * 4 bytes: 4096 for a size of 32. The caller holds a
// reference to the result and has to give it up with TextureDestroy.
kit::gfx::Texture* TextureOf(const std::vector<uint8_t>& rgba, int size, int format) {
    kit::gfx::Raster* raster = kit::gfx::RasterCreate(size, size, 32, kit::gfx::kRasterTexture | format);
    std::memcpy(raster->pixels.data(), rgba.data(), rgba.size());
    // The pixels were written straight into memory, so the raster is marked as changed for the
    // device to take up the new contents.
    raster->cpuDirty = true;
    return kit::gfx::TextureCreate(raster);
}

TEST_F(ScenePictures, LitTexturedCylinder) {
    // The sun shining down and along +x (from the camera's left as seen on screen).
    const testsupport::Lighting lighting = {Color::FromRGB(0.25f, 0.25f, 0.3f), Color::FromRGB(1, 0.9f, 0.7f),
                                            Quaternion::FromAxisAngle(-0.8f, Vector3(0, 0, 1)) *
                                                Quaternion::FromAxisAngle(1.5708f, Vector3(0, 1, 0)),
                                            Color::FromRGBA(0.1f, 0.1f, 0.15f, 1)};
    testsupport::SceneLights lights;
    ASSERT_TRUE(lights.Add(world, lighting));
    kit::gfx::Clump* cylinder = content::MakeCylinderClump(0.6f, 1.2f, 24, {255, 220, 160, 255});
    kit::gfx::Texture* wall = TextureOf(content::WallTexels(32), 32, kit::gfx::kFormat888);
    kit::gfx::MaterialSetTexture(cylinder->atomics[0]->geometry->materials[0], wall);
    // The material holds its own reference, so the test can give up its one here and still draw
    // with the texture below.
    kit::gfx::TextureDestroy(wall);
    LookAt({0, 1.6f, -2.6f}, {0, 0.5f, 0});
    EXPECT_TRUE(testsupport::MatchesStoredPicture(
        "scene_lit_cylinder", DrawPicture(lighting.sky, [&] { kit::gfx::ClumpRender(cylinder); })));
    kit::gfx::ClumpDestroy(cylinder);
}

TEST_F(ScenePictures, BillboardFacesTheCameraTurnedByItsAngle) {
    // WriteFile takes a string, so the lambda, called on the spot, turns the encoded bytes into
    // one.
    testsupport::WriteFile("data/tex/fence.tga", [] {
        std::vector<uint8_t> tga = content::EncodeTga(32, 32, 32, content::FenceTexels(32));
        return std::string(tga.begin(), tga.end());
    }());
    // Needed before the load: the texture is then read through the game's file system, by a path
    // with backslashes.
    RwInstallFileSystem();
    Texture fence;
    ASSERT_TRUE(fence.Load("data\\tex\\fence.tga", nullptr));
    Billboard billboard;
    billboard.Init(&fence, kit::gfx::kBlendSrcAlpha, kit::gfx::kBlendInvSrcAlpha);
    billboard.size = 1.2f;
    billboard.SetAngle(0.3f);
    billboard.SetColor(Color::FromRGBA(1, 0.8f, 0.6f, 1));
    billboard.SetPosition(Vector3(0.5f, 0.5f, 1));
    LookAt({1, 2, -3}, {0.5f, 0.5f, 1});
    // Unlike the cylinder above, which goes through DrawPicture, the billboard is drawn in an
    // explicit camera update, and the picture is read after the update has ended.
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.3f, 0.1f, 0.1f, 1), 3);
    billboard.Render();
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("scene_billboard", Read()));
}

TEST_F(ScenePictures, RingWorldOpaquePassThenFenceBlended) {
    // The content builder's ring world with its textures, in a folder of its own.
    std::vector<uint8_t> bytes;
    kit::gfx::World* ring = content::MakeRingWorld();
    // The world is serialised and its original destroyed, so that what is drawn later has come
    // through the file and LoadWorld.
    ASSERT_TRUE(kit::gfx::WorldWrite(ring, bytes));
    kit::gfx::WorldDestroy(ring);
    std::filesystem::create_directories("data/pc/level01/objects");
    std::filesystem::create_directories("data/pc/level01/pc");
    std::filesystem::create_directories("data/pc/level01/Textures");
    auto write = [](const char* path, const std::vector<uint8_t>& data) {
        testsupport::WriteFile(path, std::string(data.begin(), data.end()));
    };
    write("data/pc/level01/objects/level.bsp", bytes);
    write("data/pc/level01/pc/road.tga", content::EncodeTga(64, 64, 24, content::RoadTexels(64)));
    write("data/pc/level01/pc/wall.tga", content::EncodeTga(32, 32, 24, content::WallTexels(32)));
    // The fence is written with 32 bits a pixel to keep its alpha, which the blended pass needs;
    // road and wall get 24.
    write("data/pc/level01/pc/fence.tga", content::EncodeTga(32, 32, 32, content::FenceTexels(32)));
    testsupport::WriteFile("data/pc/level01/Textures/TextureDescription.txt",
                           content::RingTextureDescription());
    // Set without a trailing separator, because the names below bring their own:
    // "<LP>\\objects\\level.bsp" becomes data\pc\level01\objects\level.bsp.
    FileSystem::Instance()->SetPath("<LP>", "data\\pc\\level01");
    RwInstallFileSystem();
    ASSERT_TRUE(RenderWare::LoadWorld(&world, "<LP>\\objects\\level.bsp", "<LP>\\pc\\"))
        << testsupport::ReadLog();
    ASSERT_EQ(world.GetRpWorld()->sectors.size(), 12u);
    // Both the visibility data and the transparency pipeline are set up from the world's contents,
    // so they have to follow the load.
    WorldPVS::SetupVisData(&world);
    WorldTransparencyPipeline pipeline;
    pipeline.Create(&world);
    LookAt({0, 45, -120}, {0, 0, -30});
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.2f, 0.35f, 0.2f, 1), 3);
    WorldPVS::RenderWorld(&world);
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("scene_ring_opaque", Read()));
    // There is no Clear in this second update: the fence is blended over the opaque picture and
    // tested against the depth it left. Clearing here would leave the fence alone on the
    // background.
    ASSERT_TRUE(primary->BeginUpdate());
    pipeline.RenderTransparent();
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("scene_ring_with_fence", Read()));
    // The pipeline was created on the fixture's world, so it is taken down before TearDown stops
    // that world.
    pipeline.Destroy();
}

TEST_F(ScenePictures, ThreeDirectionalLightsAddUp) {
    // Red and blue from opposite sides, green from above: a white cylinder shows
    // each, and their sums where two reach it.
    AmbientLight ambient;
    DirectionalLight red, green, blue;
    ASSERT_TRUE(ambient.Create());
    ASSERT_TRUE(red.Create());
    ASSERT_TRUE(green.Create());
    ASSERT_TRUE(blue.Create());
    // On a white surface facing the red light squarely, ambient and red add up to 0.1 + 0.9 = 1.0
    // in red and 0.1 + 0.1 = 0.2 in green and in blue.
    ambient.SetColor(Color::FromRGB(0.1f, 0.1f, 0.1f), 1);
    red.SetColor(Color::FromRGB(0.9f, 0.1f, 0.1f), 1);
    green.SetColor(Color::FromRGB(0.1f, 0.8f, 0.1f), 1);
    blue.SetColor(Color::FromRGB(0.1f, 0.1f, 0.9f), 1);
    // A quarter turn about y swings a light from the z axis onto the x axis, and the opposite
    // signs make red and blue shine against each other. Green's quarter turn about x makes it
    // vertical.
    red.SetRotation(Quaternion::FromAxisAngle(1.5708f, Vector3(0, 1, 0)));
    green.SetRotation(Quaternion::FromAxisAngle(1.5708f, Vector3(1, 0, 0)));
    blue.SetRotation(Quaternion::FromAxisAngle(-1.5708f, Vector3(0, 1, 0)));
    for (Light* light : std::initializer_list<Light*>{&ambient, &red, &green, &blue})
        world.AddLight(light, true);
    kit::gfx::Clump* cylinder = content::MakeCylinderClump(0.6f, 1.2f, 24, {255, 255, 255, 255});
    LookAt({0, 1.6f, -2.6f}, {0, 0.5f, 0});
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.1f, 0.1f, 0.15f, 1), 3);
    kit::gfx::ClumpRender(cylinder);
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("scene_three_lights", Read()));
    kit::gfx::ClumpDestroy(cylinder);
    // The lights are locals and the world is a fixture member, so they must leave it before they
    // go out of scope.
    for (Light* light : std::initializer_list<Light*>{&ambient, &red, &green, &blue})
        world.RemoveLight(light);
}

TEST_F(ScenePictures, MaterialDrawsUseTheTexturesOwnAddressing) {
    // Two boxes whose UVs run from -1 to 2: the left one (as seen) clamps its
    // texture, the right one wraps it, while the immediate state stays wrap.
    std::vector<uint8_t> rgba(8 * 8 * 4);
    // Checks of 2 x 2 texels, with red full in column 0 and green full in row 0, so that a
    // stretched edge can be told from a repeated pattern. Texel (0, 0) is 255, 255, 230; texel (2,
    // 0) falls on a dark check and is 40, 255, 120.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &rgba[size_t(y * 8 + x) * 4];
            bool light = (x / 2 + y / 2) % 2 == 0;
            p[0] = x == 0 ? 255 : (light ? 230 : 40);
            p[1] = y == 0 ? 255 : (light ? 230 : 40);
            p[2] = light ? 230 : 120;
            p[3] = 255;
        }
    }
    kit::gfx::Clump* boxes[2];
    const int addressing[2] = {kit::gfx::kAddressClamp, kit::gfx::kAddressWrap};
    for (int i = 0; i < 2; ++i) {
        boxes[i] = content::MakeBoxClump(1.0f, "checker");
        kit::gfx::Geometry* g = boxes[i]->atomics[0]->geometry;
        // The UVs may only be changed while the geometry is locked; the unlock lets the new values
        // reach the drawing.
        ASSERT_TRUE(kit::gfx::GeometryLock(g));
        // Maps 0 to -1 and 1 to 2, so the texture proper covers the middle third of a face each
        // way. Outside it, clamping drags the edge texels outwards and wrapping repeats the
        // checks.
        for (kit::gfx::TexCoords& uv : g->uvs[0])
            uv = {uv.u * 3 - 1, uv.v * 3 - 1};
        kit::gfx::GeometryUnlock(g);
        kit::gfx::Texture* texture = TextureOf(rgba, 8, kit::gfx::kFormat888);
        // Nearest filtering keeps texels unmixed, so the marked row and column stay distinct.
        kit::gfx::TextureSetFilterMode(texture, kit::gfx::kFilterNearest);
        kit::gfx::TextureSetAddressing(texture, addressing[i]);
        kit::gfx::MaterialSetTexture(g->materials[0], texture);
        kit::gfx::TextureDestroy(texture);
        boxes[i]->frame->modelling.pos = {i == 0 ? 0.7f : -0.7f, 0, 0};
        // The position was written directly into the frame's matrix, so the frame has to be told
        // before the box is drawn there.
        kit::gfx::FrameUpdateObjects(boxes[i]->frame);
    }
    AmbientLight ambient;
    ASSERT_TRUE(ambient.Create());
    // Full white ambient and no other light, so the faces show the texture's colours without
    // shading.
    ambient.SetColor(Color::FromRGB(1, 1, 1), 1);
    world.AddLight(&ambient, true);
    LookAt({0, 1.2f, -3}, {0, 0, 0});
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.1f, 0.1f, 0.15f, 1), 3);
    for (kit::gfx::Clump* box : boxes)
        kit::gfx::ClumpRender(box);
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("scene_clamp_and_wrap", Read()));
    int32_t address = 0;
    ASSERT_TRUE(kit::gfx::RenderStateGet(kit::gfx::kStateTextureAddressU, address));
    EXPECT_EQ(address, kit::gfx::kAddressWrap);
    for (kit::gfx::Clump* box : boxes)
        kit::gfx::ClumpDestroy(box);
    // The light is a local, so it is taken out of the longer-lived world first.
    world.RemoveLight(&ambient);
}

} // namespace
