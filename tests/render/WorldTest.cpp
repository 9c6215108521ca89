/*
 * Runs a World through its object lists, its lights, its settings files and the loading and
 * recolouring of its textures. Objects that log their calls show the order of updates and draws,
 * and the engine's own light and texture data are read to see what arrived there. The loading
 * tests first write a small level below the folder that "<LP>" stands for, then load it through
 * the installed file system. Some tests edit or reset values between writing and reading, so that
 * a value read back must come from the file.
 */
#include "kit/gfx/world.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/texture.h"
#include "render/Light.h"
#include "render/RenderContext.h"
#include "render/RenderEngine.h"
#include "render/RenderObjectsList.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Logs its tag when drawn and its tag plus 100 when updated, so a single list shows both kinds of
// call and their order. With removeSelf set it takes itself out of the world while the world is
// still going through its list.
struct Counter : RenderObject {
    void Render() override { log->push_back(tag); }
    void Update(float) override {
        log->push_back(tag + 100);
        if (removeSelf)
            world->RemoveRenderObject(this);
    }
    int tag = 0;
    std::vector<int>* log = nullptr;
    World* world = nullptr;
    bool removeSelf = false;
};

class WorldTest : public NullGraphics {
protected:
    void SetUp() override {
        // Graphics start before the file system is installed for the engine, and TearDown undoes
        // the steps in reverse. The paths give "<LP>" its meaning in the load calls below.
        StartGraphics(160, 120);
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        FileSystem::Instance()->SetPath("<LP>", "data\\pc\\level01");
        RwInstallFileSystem();
    }
    void TearDown() override {
        // The parameters are global and one test switches them on, so they go back to their
        // defaults here.
        GetTextureModgingParams() = TextureModgingParams();
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
};

TEST_F(WorldTest, ListsKeepDuplicatesAndObjectsMayRemoveThemselvesInUpdate) {
    World world;
    std::vector<int> log;
    Counter a, b, c;
    for (auto [object, tag] : {std::pair{&a, 1}, {&b, 2}, {&c, 3}}) {
        object->tag = tag, object->log = &log, object->world = &world;
    }
    world.AddRenderObject(&a, false);
    world.AddRenderObject(&a, false);
    world.AddRenderObject(&b, true);
    world.AddRenderObject(&c, false);
    a.removeSelf = true;
    // Opaque objects are updated before transparent ones, so b comes last although it was added
    // before c. Both entries of a are called, and each call removes one of them.
    world.Update(0.1f);
    // Each entry of a removed one occurrence; the next element was taken before each call.
    EXPECT_EQ(log, (std::vector<int>{101, 101, 103, 102}));
    EXPECT_EQ(world.GetOpaqueObjects(), (std::vector<RenderObject*>{&c}));
    a.removeSelf = false;
    world.AddRenderObject(&a, false);
    world.AddRenderObject(&a, false);
    log.clear();
    world.RenderOpaque();
    world.RenderTransparent();
    EXPECT_EQ(log, (std::vector<int>{3, 1, 1, 2}));
    // The list is c, a, a at this point. One removal takes one entry, so it succeeds twice, and
    // the third call fails with a log line.
    EXPECT_TRUE(world.RemoveRenderObject(&a));
    EXPECT_EQ(world.GetOpaqueObjects(), (std::vector<RenderObject*>{&c, &a}));
    EXPECT_TRUE(world.RemoveRenderObject(&a));
    EXPECT_FALSE(world.RemoveRenderObject(&a));
    EXPECT_NE(testsupport::ReadLog().find("World::RemoveRenderObject object not found"), std::string::npos);

    RenderObjectsList list;
    EXPECT_TRUE(list.Add(&b));
    EXPECT_TRUE(list.Add(&c));
    Object plain;
    EXPECT_FALSE(list.Add(&plain)); // not a render object
    // The position is handed on to the members, which is why it is read from c and not from the
    // list.
    list.SetPosition(Vector3(1, 2, 3));
    EXPECT_EQ(*c.GetPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(list.GetAt(1), &c);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_FALSE(list.Remove(&b));
    // Clearing only empties the list. b and c belong to the test and are used again below.
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());

    // The engine draws in the order of adding. It is empty after Render, so objects must be added
    // again for each frame.
    RenderEngine engine;
    log.clear();
    engine.Add(&c);
    engine.Add(&b);
    engine.Render();
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
    EXPECT_EQ(engine.GetCount(), 0);
}

TEST_F(WorldTest, LightFlagsStatesAndUpdateLights) {
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    AmbientLight ambient;
    DirectionalLight sun;
    ASSERT_TRUE(ambient.Create());
    ASSERT_TRUE(sun.Create());
    // "Light World" off: engine flags 1 while enabled, 0 while disabled.
    sun.SetFlags(Light::kLightAtomics);
    EXPECT_EQ(kit::gfx::LightGetFlags(sun.GetRpLight()), 1);
    sun.SetEnabled(false);
    EXPECT_EQ(kit::gfx::LightGetFlags(sun.GetRpLight()), 0);
    sun.SetEnabled(true);
    ambient.SetFlags(Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting);
    // The second argument decides whether the light is also attached to the engine's world. The
    // sun is only registered, so it has no engine world yet.
    world.AddLight(&ambient, true);
    world.AddLight(&sun, false);
    EXPECT_FALSE(sun.IsAddedToWorld());
    EXPECT_EQ(kit::gfx::LightGetWorld(ambient.GetRpLight()), world.GetRpWorld());
    EXPECT_EQ(kit::gfx::LightGetWorld(sun.GetRpLight()), nullptr);
    // Attaches the sun directly, without telling the World object, so that UpdateLights has
    // something to detach. The sun lacks kDynamicLighting, which the ambient light has. The 2
    // returned counts both registered lights, not the attached ones.
    kit::gfx::WorldAddLight(world.GetRpWorld(), sun.GetRpLight());
    EXPECT_EQ(world.UpdateLights(), 2); // only 0x100 lights stay attached
    EXPECT_EQ(kit::gfx::LightGetWorld(ambient.GetRpLight()), world.GetRpWorld());
    EXPECT_EQ(kit::gfx::LightGetWorld(sun.GetRpLight()), nullptr);

    // The states come out in the order of the lights, so the vector fits only while the same
    // lights are registered.
    std::vector<bool> states;
    world.GetLightStates(states);
    EXPECT_EQ(states, (std::vector<bool>{true, true}));
    world.DisableLights();
    EXPECT_FALSE(sun.IsEnabled());
    world.SetLightStates(states);
    EXPECT_TRUE(sun.IsEnabled());
    // The engine gets colour times intensity: 0.5 x 0.5 = 0.25 for green.
    sun.SetColor(Color::FromRGB(1, 0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(sun.GetRpLight()->colour.g, 0.25f);
    // Removing a light also detaches it from the engine's world.
    EXPECT_TRUE(world.RemoveLight(&ambient));
    EXPECT_EQ(kit::gfx::LightGetWorld(ambient.GetRpLight()), nullptr);
    EXPECT_FALSE(world.RemoveLight(&ambient));
    EXPECT_NE(testsupport::ReadLog().find("World::RemoveLight light not found"), std::string::npos);
    // UpdateLights detached the sun from the engine but left it registered, so it can still be
    // removed here.
    EXPECT_TRUE(world.RemoveLight(&sun));
}

TEST_F(WorldTest, LightSettingsWithLightWorldOffGiveEngineFlagsOneThenZero) {
    DirectionalLight sun;
    ASSERT_TRUE(sun.Create());
    {
        File* file = FileSystem::Instance()->Open("light.txt", "w");
        ASSERT_NE(file, nullptr);
        AsciiSerializer writer(file, true, "light.txt");
        sun.Serialize(writer, "Sun");
        file->Close();
        delete file;
    }
    std::string text = testsupport::ReadFile("light.txt");
    size_t key = text.find("Light World");
    ASSERT_NE(key, std::string::npos);
    // Takes the rest of the line from the key on, without its newline, so the replacement leaves
    // the neighbouring lines alone.
    size_t end = text.find('\n', key);
    std::string line = text.substr(key, end - key);
    size_t value = line.find_last_of(" \t");
    // The value is whatever follows the last space or tab. The new one is written the way the old
    // one was, as a word or as a digit, so the reader accepts it in either form.
    text.replace(key, end - key,
                 line.substr(0, value + 1) + (line.find("true") != std::string::npos ? "false" : "0"));
    testsupport::WriteFile("light.txt", text);
    {
        File* file = FileSystem::Instance()->Open("light.txt", "r");
        ASSERT_NE(file, nullptr);
        AsciiSerializer reader(file, false, "light.txt");
        sun.Serialize(reader, "Sun");
        file->Close();
        delete file;
    }
    // Only the edited flag is gone after reading. The light is enabled, so the engine flags are 1
    // until Disable sets them to 0.
    EXPECT_EQ(sun.GetFlags(), Light::kLightAtomics);
    EXPECT_EQ(kit::gfx::LightGetFlags(sun.GetRpLight()), 1);
    sun.Disable();
    EXPECT_EQ(kit::gfx::LightGetFlags(sun.GetRpLight()), 0);
}

TEST_F(WorldTest, TextureDescriptionsAndTexelTables) {
    // The line starting with # and the one without a comma give no record, and the carriage return
    // after wall,0 does no harm. Road01 and road01 count as one name, whose single record stands
    // where it was last listed, after wall.
    auto records =
        TextureModging::ReadDescriptions("road01,1\n#road02,1\nab\nwall,0\r\nRoad01,0\nroad01,1\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "wall");
    EXPECT_FALSE(records[0].road);
    EXPECT_EQ(records[1].name, "road01"); // listed again: the last line counts
    EXPECT_TRUE(records[1].road);

    TextureModgingParams p;
    // m = 255 x (0.2 x 0 + 0.03 + 2.5 x 0^1.8) = 7.65; alpha 128 gives w = 1.
    EXPECT_EQ(TextureModging::RoadGlowAlpha(0, 0, 0, 128, p, 0.0f), 7);
    // The alpha does not fall to 0 here but stops at 4, the value at which WeightedFactor below
    // has no effect.
    EXPECT_EQ(TextureModging::RoadGlowAlpha(0, 0, 0, 0, p, 0.0f), 4);           // w = 0
    EXPECT_EQ(TextureModging::RoadGlowAlpha(255, 255, 255, 255, p, 1.0f), 255); // m = 255, w ~ 2: clamped
    EXPECT_EQ(TextureModging::RoadGlowAlpha(255, 255, 255, 128, p, 1.0f), 255);
    // 200 x 1.2 = 240 still fits a byte, while 250 x 1.2 = 300 is held at 255.
    struct {
        int byte;
        float k;
        int out;
    } tints[] = {{200, 1.0f, 200}, {200, 1.2f, 240}, {250, 1.2f, 255}, {100, 0.5f, 50}, {255, 1.0f, 255}};
    for (auto t : tints)
        EXPECT_EQ(TextureModging::TintByte(t.byte, t.k), t.out) << t.byte << " x " << t.k;
    // The weight is (alpha - 4) / 256 and blends from 1 towards the factor. At alpha 4 the weight
    // is 0 and the result is 1. At 128 it is 124 / 256 = 0.484, which gives 0.8 x 0.484 + 0.516 =
    // 0.903.
    EXPECT_NEAR(TextureModging::WeightedFactor(0.8f, 256 / 64), 1.0f, 1e-6f); // w = 0
    EXPECT_NEAR(TextureModging::WeightedFactor(0.8f, 128), 0.8f * (0.5f - 1 / 64.0f) + (0.5f + 1 / 64.0f),
                1e-6f);
}

// A 2 x 2 24-bit TGA of one colour.
std::string Tga(uint8_t r, uint8_t g, uint8_t b) {
    // Only the type, the low bytes of width and height, and the depth are set. The row order left
    // at 0 makes no difference, because all four pixels are alike.
    std::string file(18, '\0');
    file[2] = 2, file[12] = 2, file[14] = 2, file[16] = 24;
    for (int i = 0; i < 4; ++i)
        file += {char(b), char(g), char(r)};
    return file;
}

// A world of one sector whose three materials use "road" (twice) and "wall".
void WriteLevel(const char* missingTexture = nullptr) {
    // Only the texture names matter in the level file. The rasters made here are blank, and the
    // colours that the tests check come from the TGA files written at the end. A name passed as
    // `missingTexture` replaces "wall" and gets no TGA file, so loading it has to fail.
    kit::gfx::World* world = kit::gfx::WorldCreate({{-10, -10, -10}, {10, 10, 10}});
    // The flags announce vertex colours and texture coordinates, so the sector below has one of
    // each for its three vertices.
    world->flags = kit::gfx::kGeometryPrelit | kit::gfx::kGeometryTextured;
    for (const char* name : {"road", "road", missingTexture ? missingTexture : "wall"}) {
        kit::gfx::Texture* texture =
            kit::gfx::TextureCreate(kit::gfx::RasterCreate(2, 2, 32, kit::gfx::kRasterTexture));
        kit::gfx::TextureSetName(texture, name);
        kit::gfx::Material* material = kit::gfx::MaterialCreate();
        kit::gfx::MaterialSetTexture(material, texture);
        // The material keeps its own hold on the texture, so the local one can be dropped at once.
        kit::gfx::TextureDestroy(texture);
        world->materials.push_back(material);
    }
    auto* sector = new kit::gfx::WorldSector;
    sector->positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    sector->prelit.assign(3, {255, 255, 255, 255});
    sector->uvs.assign(3, {});
    sector->triangles = {{{0, 1, 2}, 0}};
    kit::gfx::WorldAddSector(world, sector);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kit::gfx::WorldWrite(world, bytes));
    kit::gfx::WorldDestroy(world);
    testsupport::WriteFile("data/pc/level01/objects/level.bsp", std::string(bytes.begin(), bytes.end()));
    testsupport::WriteFile("data/pc/level01/tex/road.tga", Tga(200, 100, 50));
    testsupport::WriteFile("data/pc/level01/tex/wall.tga", Tga(10, 20, 30));
}

TEST_F(WorldTest, LoadWorldNamesMaterialsAndReportsMissingTexturesAndFiles) {
    World world;
    // The level has not been written yet, so this is the case of a missing file: no world is made
    // at all.
    EXPECT_FALSE(RenderWare::LoadWorld(&world, "<LP>\\objects\\level.bsp", "<LP>\\tex\\"));
    EXPECT_NE(testsupport::ReadLog().find("RenderWare::LoadWorld: failed to load stream."),
              std::string::npos);
    EXPECT_EQ(world.GetRpWorld(), nullptr);

    WriteLevel();
    ASSERT_TRUE(RenderWare::LoadWorld(&world, "<LP>\\objects\\level.bsp", "<LP>\\tex\\"));
    ASSERT_NE(world.GetRpWorld(), nullptr);
    kit::gfx::Material* first = world.GetRpWorld()->materials[0];
    // Materials are numbered from 1, and the texture's name is appended.
    EXPECT_EQ(world.GetMaterialSettings()[first].name, "Material    1-road");
    EXPECT_EQ(world.GetMaterialSettings()[world.GetRpWorld()->materials[2]].name, "Material    3-wall");
    // The two road materials share one texture.
    EXPECT_EQ(first->texture, world.GetRpWorld()->materials[1]->texture);

    WriteLevel("gone");
    // False has a second meaning here: the world is there, but a texture is missing. A caller who
    // wants to know whether there is a world must look at GetRpWorld. The material without a
    // texture keeps the bare number as its name.
    EXPECT_FALSE(RenderWare::LoadWorld(&world, "<LP>\\objects\\level.bsp", "<LP>\\tex\\"));
    EXPECT_NE(world.GetRpWorld(), nullptr); // loaded all the same
    EXPECT_EQ(world.GetMaterialSettings()[world.GetRpWorld()->materials[2]].name, "Material    3");
    EXPECT_NE(testsupport::ReadLog().find("RenderWare::LoadWorld: (Warning) failed to load all textures."),
              std::string::npos);
}

TEST_F(WorldTest, MaterialSettingsGoOutPerMaterialAndComeBack) {
    WriteLevel();
    World world;
    ASSERT_TRUE(RenderWare::LoadWorld(&world, "<LP>\\objects\\level.bsp", "<LP>\\tex\\"));
    // Settings are looked up by material pointer, which stays the same as long as the world is not
    // loaded again.
    kit::gfx::Material* wall = world.GetRpWorld()->materials[2];
    world.GetMaterialSettings()[wall].cullMode = 3;
    world.GetMaterialSettings()[wall].isTransparent = true;
    {
        File* file = FileSystem::Instance()->Open("world.txt", "w");
        ASSERT_NE(file, nullptr);
        AsciiSerializer writer(file, true, "world.txt");
        world.Serialize(writer, "World");
        file->Close();
        delete file;
    }
    std::string text = testsupport::ReadFile("world.txt");
    // Each material has its own section, headed by the name from its settings.
    EXPECT_NE(text.find("[Material    3-wall]"), std::string::npos) << text;
    EXPECT_NE(text.find("alpha clip"), std::string::npos);
    // Puts other values in memory before reading, so the 3 and the true below can only come from
    // the file. The name stays, because the section is found under it.
    world.GetMaterialSettings()[wall] = World::MaterialSettings{"Material    3-wall", false, 0};
    {
        File* file = FileSystem::Instance()->Open("world.txt", "r");
        ASSERT_NE(file, nullptr);
        AsciiSerializer reader(file, false, "world.txt");
        world.Serialize(reader, "World");
        file->Close();
        delete file;
    }
    EXPECT_EQ(world.GetMaterialSettings()[wall].cullMode, 3);
    EXPECT_TRUE(world.GetMaterialSettings()[wall].isTransparent);
}

TEST_F(WorldTest, ModgingTouchesASharedTextureOnce) {
    WriteLevel();
    // Marks road as a road texture and wall as an ordinary one, which decides the treatment each
    // gets below.
    testsupport::WriteFile("data/pc/level01/Textures/TextureDescription.txt", "road,1\nwall,0\n");
    World world;
    ASSERT_TRUE(RenderWare::LoadWorld(&world, "<LP>\\objects\\level.bsp", "<LP>\\tex\\"));
    WorldPVS::SetupVisData(&world);
    GetTextureModgingParams().enabled = true;
    // Without randomness the alpha can be worked out again in the test with a random part of 0.
    GetTextureModgingParams().glowAlphaRandomness = 0;
    GetRenderContext().playerCount = 1;
    world.ApplyTextureModging();
    kit::gfx::Texture* road = world.GetRpWorld()->materials[0]->texture;
    kit::gfx::Texture* wall = world.GetRpWorld()->materials[2]->texture;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(kit::gfx::RasterReadPixels(road->raster, rgba));
    // Glow alpha of (200, 100, 50, 255), then one darkening pass (not two).
    TextureModgingParams p = GetTextureModgingParams();
    // The TGA has no alpha, so 255 goes in. The darkening then uses the new alpha as its weight,
    // so the order is glow alpha first and colour second. Two materials share this texture, and a
    // pass for each would apply the factor twice.
    int alpha = TextureModging::RoadGlowAlpha(200, 100, 50, 255, p, 0);
    EXPECT_EQ(rgba[3], alpha);
    EXPECT_EQ(rgba[0], TextureModging::TintByte(200, TextureModging::WeightedFactor(0.8f, alpha)));
    ASSERT_TRUE(kit::gfx::RasterReadPixels(wall->raster, rgba));
    // A texture that is not a road gets the lowest alpha, 4, so it does not glow.
    EXPECT_EQ(rgba[3], 4);
    EXPECT_EQ(rgba[0], 10); // one player: no world tint
    EXPECT_EQ(world.GetRpWorld()->materials[0]->surface.specular, 0.0f);
    // This fixture's TearDown does not reset WorldPVS, so the test that set it up does so itself.
    WorldPVS::Reset();
}

} // namespace
