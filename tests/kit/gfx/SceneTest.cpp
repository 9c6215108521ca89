/*
 * Tests the graphics kit's scene layer on the null device: clumps, geometry, worlds, lights,
 * render callbacks and UV transforms. The fixture starts the engine and the log counter before a
 * test and takes both down after it. Small builders make scenes with known numbers, which the
 * tests write to bytes and read back, or render and then compare with the draws held in
 * NullDeviceRecord. Rendering happens between CameraBeginUpdate and CameraEndUpdate, and the
 * record is cleared just before the render under test so that earlier draws don't count. Reference
 * counts run through it all: builders give up their own references once an owner holds the object,
 * and tests destroy what they still hold.
 */
#include "LogCount.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "kit/io/stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace kit::gfx;

namespace {

using gfxtest::EveryTruncationFails;
using gfxtest::lastLog;
using gfxtest::logLines;

// Brings up a fresh engine for each test. A fatal ASSERT in SetUp makes gtest skip the test body
// but still run TearDown.
class GfxScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EngineInit(kDeviceNull, 2 << 20));
        ASSERT_TRUE(EngineOpen(nullptr));
        ASSERT_TRUE(EngineStart());
        // Comes after the engine has started, so that lines logged during startup don't enter the
        // counts the tests compare exactly.
        gfxtest::CountLogLines();
    }
    void TearDown() override {
        SetLogHook(nullptr);
        // Plugin registration is global and outlasts a world. Without this, a second run of the
        // world test in the same process would find its id taken, and its first registration would
        // fail.
        WorldSectorClearPlugins();
        // Stop, close and term undo start, open and init in reverse order.
        EngineStop();
        EngineClose();
        EngineTerm();
    }
};

// Builds a unit square in the z = 0 plane, normals along +z, as two triangles sharing the diagonal
// 0-2. The caller receives the creator's reference to the geometry and keeps its own reference to
// the material.
Geometry* Quad(Material* material, int extra = 0) {
    Geometry* g = GeometryCreate(
        4, 2, kGeometryPositions | kGeometryNormals | kGeometryTextured | kGeometryPrelit | extra);
    const V3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        g->positions[i] = corners[i];
        g->normals[i] = {0, 0, 1};
        // UVs equal the corner's x and y, so corner 1 stores (1, 0) and corner 3 stores (0, 1);
        // the UV transform test relies on these values.
        g->uvs[0][i] = {corners[i].x, corners[i].y};
        // Red differs per vertex, so a reader that mixes up the vertices shows: vertex 3 must come
        // back with 10 * 3 = 30.
        g->prelit[i] = {uint8_t(10 * i), 20, 30, 255};
    }
    // Both triangles name material 0, the slot that the first GeometryAddMaterial call below
    // fills.
    g->triangles[0] = {{0, 1, 2}, 0};
    g->triangles[1] = {{0, 2, 3}, 0};
    GeometryAddMaterial(g, material);
    GeometryCalculateBoundingSphere(g);
    return g;
}

// Builds a root frame with one child at (1, 2, 3) and hangs one atomic on each. The two atomics
// have separate geometries but share one material. The caller owns the clump, and destroying it is
// the only cleanup the tests do.
Clump* TwoAtomicClump() {
    Clump* clump = ClumpCreate();
    clump->frame = FrameCreate();
    FrameSetName(clump->frame, "root");
    Frame* child = FrameCreate();
    FrameSetName(child, "wheel");
    child->modelling.pos = {1, 2, 3};
    FrameAddChild(clump->frame, child);
    Material* material = MaterialCreate();
    material->colour = {200, 100, 50, 255};
    material->surface = {0.5f, 0.25f, 0.75f};
    for (Frame* frame : {clump->frame, child}) {
        Geometry* g = Quad(material);
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, g);
        // The atomic holds its own reference after AtomicSetGeometry, so dropping the creator's
        // leaves a refCount of 1. The clone test counts on that number.
        GeometryDestroy(g);
        atomic->frame = frame;
        ClumpAddAtomic(clump, atomic);
    }
    // Both geometries hold the material by now; releasing it before the loop had added it would
    // have dropped the last reference.
    MaterialDestroy(material);
    // An extension block of three arbitrary bytes, there to show that such data survives writing
    // and reading.
    clump->extensions.push_back({7, {1, 2, 3}});
    return clump;
}

TEST_F(GfxScene, ClumpRoundTripAndEveryTruncationFails) {
    Clump* clump = TwoAtomicClump();
    std::vector<uint8_t> file;
    ASSERT_TRUE(ClumpWrite(clump, file));
    Clump* read = ClumpRead(file.data(), file.size(), false);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->atomics.size(), 2u);
    EXPECT_EQ(FrameGetName(read->frame), "root");
    ASSERT_EQ(read->frame->children.size(), 1u);
    Frame* wheel = read->frame->children[0];
    EXPECT_EQ(FrameGetName(wheel), "wheel");
    EXPECT_EQ(wheel->modelling.pos.z, 3.0f);
    // The atomic must be tied to the frame object of the tree that was read, not to a separate
    // copy of it.
    EXPECT_EQ(read->atomics[1]->frame, wheel);
    const Geometry* g = read->atomics[1]->geometry;
    EXPECT_EQ(g->numVertices, 4);
    EXPECT_EQ(g->prelit[3].r, 30);
    EXPECT_EQ(g->uvs.size(), 1u);
    EXPECT_EQ(g->materials[0]->colour, (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(g->materials[0]->surface.diffuse, 0.75f);
    EXPECT_EQ(g->triangles[1].vertex[2], 3);
    ASSERT_EQ(read->extensions.size(), 1u);
    EXPECT_EQ(read->extensions[0].bytes.size(), 3u);
    // Writing the clump that was read must give the same bytes again, which also covers fields
    // that have no check of their own above.
    std::vector<uint8_t> again;
    ASSERT_TRUE(ClumpWrite(read, again));
    EXPECT_EQ(again, file);
    // Checked before the truncation loop, because refused reads may log lines too.
    EXPECT_EQ(logLines, 0);
    // The callback reports whether a shortened file was accepted. ClumpDestroy runs on the result
    // either way, so it is also called with null here.
    EveryTruncationFails(file, [](const std::vector<uint8_t>& bytes) {
        Clump* c = ClumpRead(bytes.data(), bytes.size(), false);
        bool got = c != nullptr;
        ClumpDestroy(c);
        return got;
    });
    ClumpDestroy(read);
    ClumpDestroy(clump);
}

TEST_F(GfxScene, ClumpReadRefusesBadIndicesAndParentsAfterChildren) {
    Clump* clump = TwoAtomicClump();
    clump->atomics[0]->geometry->triangles[1].vertex[1] = 4; // one past the vertices
    std::vector<uint8_t> file;
    // Writing succeeds with the bad index in place; the refusal is expected from the reader. With
    // 4 vertices the valid indices are 0 to 3.
    ASSERT_TRUE(ClumpWrite(clump, file));
    EXPECT_EQ(ClumpRead(file.data(), file.size(), false), nullptr);
    EXPECT_EQ(logLines, 1);
    EXPECT_NE(lastLog.find("vertex"), std::string::npos);
    // Puts the index back, so that the parent index patched below is the only fault in the second
    // file.
    clump->atomics[0]->geometry->triangles[1].vertex[1] = 2;

    file.clear();
    ASSERT_TRUE(ClumpWrite(clump, file));
    // Frame 1's parent index sits right after the layout word and frame 0.
    size_t frame1 = 12 + 4 + 4 + (4 + 48 + 4 + 4);
    uint32_t parent;
    std::memcpy(&parent, file.data() + frame1, 4);
    // Guards the offset: frame 1 is "wheel", whose parent is the root, index 0. If the layout
    // shifts, this is meant to stop the test before it patches some other field.
    ASSERT_EQ(parent, 0u);
    parent = 1; // itself: not before it
    std::memcpy(file.data() + frame1, &parent, 4);
    // The first refusal already counted one line, so the count starts over.
    logLines = 0;
    EXPECT_EQ(ClumpRead(file.data(), file.size(), false), nullptr);
    EXPECT_EQ(logLines, 1);
    EXPECT_NE(lastLog.find("parent"), std::string::npos);
    ClumpDestroy(clump);
}

TEST_F(GfxScene, CloneSharesGeometryAndCopiesTheFrameTree) {
    Clump* clump = TwoAtomicClump();
    Clump* clone = ClumpClone(clump);
    ASSERT_EQ(clone->atomics.size(), 2u);
    EXPECT_EQ(clone->atomics[1]->geometry, clump->atomics[1]->geometry);
    // One reference from the atomic in each clump. Destroying the clone must bring it back to 1.
    EXPECT_EQ(clump->atomics[1]->geometry->refCount, 2);
    EXPECT_NE(clone->atomics[1]->frame, clump->atomics[1]->frame);
    EXPECT_EQ(clone->atomics[1]->frame->parent, clone->frame);
    // What hangs on a frame follows its LTM.
    FrameTranslate(clone->frame, {10, 0, 0}, kCombinePostConcat);
    // The quad's sphere is centred at x = 0.5 and the child frame sits at x = 1, giving 1.5. The
    // clone's root was moved by 10, giving 11.5, while the original stays at 1.5 because the frame
    // trees are separate.
    EXPECT_EQ(AtomicGetWorldBoundingSphere(clone->atomics[1]).centre.x, 11.5f);
    EXPECT_EQ(AtomicGetWorldBoundingSphere(clump->atomics[1]).centre.x, 1.5f);
    ClumpDestroy(clone);
    EXPECT_EQ(clump->atomics[1]->geometry->refCount, 1);
    Atomic* removed = clump->atomics[0];
    ClumpRemoveAtomic(clump, removed);
    EXPECT_EQ(clump->atomics.size(), 1u);
    // Removing an atomic only takes it out of the clump; it still exists and has to be destroyed
    // separately.
    AtomicDestroy(removed);
    ClumpDestroy(clump);

    Clump* dummy = ClumpCreateDummy();
    ASSERT_EQ(dummy->atomics.size(), 1u);
    EXPECT_EQ(dummy->atomics[0]->geometry->numVertices, 24);
    EXPECT_EQ(dummy->atomics[0]->geometry->materials[0]->colour, (Rgba{255, 255, 255, 255}));
    // 0.866 is half the diagonal of a cube with side 1 (the square root of 3, halved), and 24
    // vertices make four for each of six faces.
    EXPECT_NEAR(dummy->atomics[0]->geometry->sphere.radius, 0.866f, 0.001f);
    ClumpDestroy(dummy);
}

TEST_F(GfxScene, GeometryLimitsAndSortByMaterialDuplicatesSharedVertices) {
    EXPECT_EQ(GeometryCreate(kMaxGeometryVertices + 1, 0, 0), nullptr);
    EXPECT_EQ(logLines, 1);
    Geometry* g = GeometryCreate(4, 2, kGeometryPositions | kGeometryTextured2);
    EXPECT_EQ(g->uvs.size(), 2u);
    for (int i = 0; i < 4; ++i)
        g->positions[i] = {float(i), 0, 0};
    Material* a = MaterialCreate();
    Material* b = MaterialCreate();
    GeometryAddMaterial(g, a);
    GeometryAddMaterial(g, b);
    // The triangle of material 1 comes first on purpose, so that sorting has to swap the two.
    g->triangles[0] = {{0, 1, 2}, 1};
    g->triangles[1] = {{0, 2, 3}, 0};
    ASSERT_EQ(GeometrySortByMaterial(g), g);
    // Each material uses three vertices of its own after the sort: 4 stored plus copies of 0 and 2
    // make 6.
    EXPECT_EQ(g->numVertices, 6); // 0 and 2 are shared by both materials
    EXPECT_EQ(g->triangles[0].material, 0);
    for (const Triangle& t : g->triangles) {
        for (uint16_t v : t.vertex)
            EXPECT_LT(v, g->numVertices);
    }
    // After the swap, triangle 1 is the old (0, 1, 2) and triangle 0 the old (0, 2, 3). Each
    // position's x was set to its old index, so x = 1 and x = 3 prove the renumbered indices still
    // reach the right vertices.
    EXPECT_EQ(g->positions[g->triangles[1].vertex[1]].x, 1.0f);
    EXPECT_EQ(g->positions[g->triangles[0].vertex[2]].x, 3.0f);
    MaterialDestroy(a);
    MaterialDestroy(b);
    // Reading a after MaterialDestroy is valid only because the geometry still holds a reference
    // to it.
    EXPECT_EQ(a->refCount, 1); // the geometry's
    GeometryDestroy(g);
}

// Builds a world with one sector: a square at z = 5 whose two triangles use material 0 (road) and
// material 1 (fence). The caller keeps its references to the textures and destroys them after the
// world.
World* TwoMaterialWorld(Texture* road, Texture* fence) {
    World* world = WorldCreate({{-10, -10, -10}, {10, 10, 10}});
    world->flags = kGeometryPrelit | kGeometryTextured | kGeometryModulateMaterialColour;
    for (Texture* texture : {road, fence}) {
        Material* material = MaterialCreate();
        MaterialSetTexture(material, texture);
        // The reference from MaterialCreate passes to the world's list, so there is no
        // MaterialDestroy here, unlike in the geometry builders.
        world->materials.push_back(material);
    }
    WorldSector* s = new WorldSector;
    s->box = {{-1, -1, 4}, {1, 1, 6}};
    s->positions = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}};
    s->prelit.assign(4, {255, 127, 63, 255});
    s->uvs.assign(4, {});
    s->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}};
    WorldAddSector(world, s);
    return world;
}

// Makes a named 2 x 2 texture. The tests destroy the texture alone, so the raster goes with it.
Texture* SmallTexture(const char* name) {
    Raster* raster = RasterCreate(2, 2, 32, kRasterTexture | kFormat8888);
    Texture* texture = TextureCreate(raster);
    TextureSetName(texture, name);
    return texture;
}

TEST_F(GfxScene, WorldRoundTripKeepsRegisteredPluginsAndSkipsOthers) {
    // Registered before the world is built, so that its sector has the 8 bytes when they are asked
    // for below. The second call shows that a duplicate id is refused.
    ASSERT_TRUE(WorldSectorRegisterPlugin(0xBABEFACE, 8));
    EXPECT_FALSE(WorldSectorRegisterPlugin(0xBABEFACE, 8));
    Texture* road = SmallTexture("road");
    Texture* fence = SmallTexture("fence");
    World* world = TwoMaterialWorld(road, fence);
    uint8_t* mask = WorldSectorGetPluginData(world->sectors[0], 0xBABEFACE);
    ASSERT_NE(mask, nullptr);
    mask[0] = 0x81;
    world->sectors[0]->plugins.push_back({0x1234, {9, 9}}); // nobody registered it
    std::vector<uint8_t> file;
    ASSERT_TRUE(WorldWrite(world, file));
    World* read = WorldRead(file.data(), file.size(), false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->flags, world->flags);
    EXPECT_EQ(read->box.sup.x, 10.0f);
    ASSERT_EQ(read->sectors.size(), 1u);
    const WorldSector* s = read->sectors[0];
    EXPECT_EQ(s->prelit[2], (Rgba{255, 127, 63, 255}));
    EXPECT_EQ(s->triangles[1].material, 1);
    // Only the registered block comes back; the two bytes under 0x1234 are dropped without a log
    // line.
    ASSERT_EQ(s->plugins.size(), 1u);
    EXPECT_EQ(s->plugins[0].bytes[0], 0x81);
    // Read without textures: only the names, on a texture without raster.
    ASSERT_NE(read->materials[0]->texture, nullptr);
    EXPECT_EQ(read->materials[0]->texture->name, "road");
    EXPECT_EQ(read->materials[0]->texture->raster, nullptr);
    EXPECT_EQ(logLines, 0);
    EveryTruncationFails(file, [](const std::vector<uint8_t>& bytes) {
        World* w = WorldRead(bytes.data(), bytes.size(), false);
        bool got = w != nullptr;
        WorldDestroy(w);
        return got;
    });
    WorldDestroy(read);
    WorldDestroy(world);
    TextureDestroy(road);
    TextureDestroy(fence);
}

// The predicate receives nothing but the material, so the pass being drawn is handed to it through
// this global. Set it before each WorldRender that uses FencePass.
bool onlyFence = false;
// Accepts a material when its kind matches the current pass, so each material is drawn in exactly
// one of the two passes. One without a texture counts as not fence.
bool FencePass(const Material* material) {
    bool fence = material->texture && material->texture->name == "fence";
    return fence == onlyFence;
}

TEST_F(GfxScene, WorldRenderDrawsEachPassMaterialsAndCullsByFrustum) {
    Texture* road = SmallTexture("road");
    Texture* fence = SmallTexture("fence");
    World* world = TwoMaterialWorld(road, fence);
    // The copy keeps its vertices at z = 5 and only its box moves behind the camera. Were culling
    // not done by the box, its triangles would be drawn and the count would be 4.
    WorldSector* behind = new WorldSector(*world->sectors[0]);
    behind->box = {{-1, -1, -6}, {1, 1, -4}};
    WorldAddSector(world, behind);
    Camera* camera = CameraCreate();
    CameraSetFrame(camera, FrameCreate());
    Raster* raster = RasterCreate(64, 64, 0, kRasterCamera);
    CameraSetRaster(camera, raster);
    CameraSetFarClipPlane(camera, 100);
    WorldAddCamera(world, camera);
    EXPECT_EQ(CameraGetWorld(camera), world);
    ASSERT_TRUE(CameraBeginUpdate(camera));
    NullDeviceRecord().draws.clear();
    WorldRender(world);
    ASSERT_EQ(NullDeviceRecord().draws.size(), 2u); // the sector behind is culled
    // Draws follow the order of the materials in the world, one for each: road, then fence.
    EXPECT_EQ(NullDeviceRecord().draws[0].textureRaster, RasterHandle(road->raster));
    EXPECT_EQ(NullDeviceRecord().draws[1].textureRaster, RasterHandle(fence->raster));
    WorldSetMaterialPassPredicate(world, FencePass);
    for (bool fencePass : {false, true}) {
        onlyFence = fencePass;
        NullDeviceRecord().draws.clear();
        WorldRender(world);
        ASSERT_EQ(NullDeviceRecord().draws.size(), 1u);
        EXPECT_EQ(NullDeviceRecord().draws[0].textureRaster,
                  RasterHandle(fencePass ? fence->raster : road->raster));
    }
    CameraEndUpdate(camera);
    // The world goes before the camera, and must clear the camera's link to it rather than leave
    // it dangling.
    WorldDestroy(world);
    EXPECT_EQ(CameraGetWorld(camera), nullptr);
    // The camera doesn't own its frame. The frame is fetched while the camera still exists, hence
    // this order.
    FrameDestroy(CameraGetFrame(camera));
    CameraDestroy(camera);
    RasterDestroy(raster);
    TextureDestroy(road);
    TextureDestroy(fence);
}

} // namespace

namespace {

// One triangle facing the camera (normal -z, towards a camera at the origin looking +z).
Clump* LitTriangle(int format, Rgba materialColour, SurfaceProperties surface) {
    Geometry* g = GeometryCreate(3, 1, kGeometryPositions | format);
    g->positions = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}};
    // Normals and prelit colours are filled only when the format asks for them. Prelit red 51 is
    // 51 / 255 = 0.2 and its alpha is 128, the values behind the expected colours of the lighting
    // table.
    if (format & kGeometryNormals)
        g->normals.assign(3, {0, 0, -1});
    if (format & kGeometryPrelit)
        g->prelit.assign(3, {51, 0, 0, 128});
    g->triangles[0] = {{0, 1, 2}, 0};
    Material* material = MaterialCreate();
    material->colour = materialColour;
    material->surface = surface;
    GeometryAddMaterial(g, material);
    MaterialDestroy(material);
    GeometryCalculateBoundingSphere(g);
    Clump* clump = ClumpCreate();
    clump->frame = FrameCreate();
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, g);
    GeometryDestroy(g);
    atomic->frame = clump->frame;
    ClumpAddAtomic(clump, atomic);
    return clump;
}

// Renders the same triangle under different formats, materials and surfaces and compares the
// colour drawn for vertex 0. The clump isn't added to the world, yet is expected to take its
// lights while the update of that world's camera is open.
TEST_F(GfxScene, AtomicLightingTable) {
    World* world = WorldCreate({{-10, -10, -10}, {10, 10, 10}});
    Camera* camera = CameraCreate();
    CameraSetFrame(camera, FrameCreate());
    Raster* raster = RasterCreate(64, 64, 0, kRasterCamera);
    CameraSetRaster(camera, raster);
    CameraSetFarClipPlane(camera, 100);
    WorldAddCamera(world, camera);
    Light* ambient = LightCreate(kLightAmbient);
    LightSetColour(ambient, {0.2f, 0.2f, 0.2f, 1});
    Light* sun = LightCreate(kLightDirectional);
    LightSetColour(sun, {0.6f, 0.6f, 0.6f, 1});
    Frame* sunFrame = FrameCreate();
    // Shining along +z with a 60 degree tilt: N.L = cos 60 = 0.5.
    FrameRotate(sunFrame, {1, 0, 0}, 60, kCombineReplace);
    LightSetFrame(sun, sunFrame);
    WorldAddLight(world, ambient);
    WorldAddLight(world, sun);
    Light* worldOnly = LightCreate(kLightAmbient);
    LightSetFlags(worldOnly, kLightWorld); // lights sectors, not atomics
    WorldAddLight(world, worldOnly);
    const struct {
        int format;
        Rgba material;
        SurfaceProperties surface;
        // Packed with alpha in the top byte, then red, green, blue. A channel is value x 255,
        // rounded: 0.5 gives 127.5, so 0x80, and 0.2 + 0.5 = 0.7 gives 178.5, so 0xB3. In the
        // modulated row, blue is 0.5 x 128 = 64, or 0x40.
        uint32_t colour;
        // 1 in the rows whose resulting alpha is below 255, 0 in the opaque ones.
        int32_t vertexAlpha;
    } cases[] = {
        // black + 0.2 + 0.6 x 0.5 = 0.5
        {kGeometryNormals, {255, 255, 255, 255}, {}, 0xFF808080, 0},
        // prelit (0.2, 0, 0) + 0.5, alpha 128 from the prelit colour
        {kGeometryNormals | kGeometryPrelit, {255, 255, 255, 255}, {}, 0x80B38080, 1},
        // ambient weighed 0, diffuse 2: 0.6
        {kGeometryNormals, {255, 255, 255, 255}, {0, 0, 2}, 0xFF999999, 0},
        // times the material colour (0x40), alphas multiply
        {kGeometryNormals | kGeometryModulateMaterialColour, {255, 0, 128, 128}, {}, 0x80800040, 1},
        // without normals: prelit as it is, or white
        {kGeometryPrelit, {255, 255, 255, 255}, {}, 0x80330000, 1},
        {0, {255, 255, 255, 255}, {}, 0xFFFFFFFF, 0},
    };
    ASSERT_TRUE(CameraBeginUpdate(camera));
    for (const auto& c : cases) {
        Clump* clump = LitTriangle(c.format, c.material, c.surface);
        NullDeviceRecord().draws.clear();
        ClumpRender(clump);
        ASSERT_EQ(NullDeviceRecord().draws.size(), 1u);
        const NullDraw& draw = NullDeviceRecord().draws[0];
        EXPECT_EQ(draw.colours[0], c.colour) << std::hex << c.format << " got " << draw.colours[0];
        EXPECT_EQ(draw.vertexAlpha, c.vertexAlpha) << std::hex << c.format;
        ClumpDestroy(clump);
    }
    CameraEndUpdate(camera);
    // Destroyed while still in the world, to show that a light takes itself out of the world's
    // list: 3 lights become 2.
    LightDestroy(worldOnly);
    EXPECT_EQ(world->lights.size(), 2u);
    WorldDestroy(world);
    // Destroying the world detaches its lights without destroying them, so the test still has to
    // destroy the remaining two.
    EXPECT_EQ(LightGetWorld(sun), nullptr);
    LightDestroy(ambient);
    LightDestroy(sun);
    FrameDestroy(sunFrame);
    FrameDestroy(CameraGetFrame(camera));
    CameraDestroy(camera);
    RasterDestroy(raster);
}

} // namespace

namespace {

int wrapped = 0;
// Counts a call and passes the atomic on to the default callback, which does the drawing. Without
// that call the atomic would be counted but not drawn.
Atomic* CountingCallBack(Atomic* atomic) {
    ++wrapped;
    return AtomicDefaultRenderCallBack(atomic);
}

TEST_F(GfxScene, RenderCallBacksWrapTheDefaultAndCloneKeepsThem) {
    Clump* clump = TwoAtomicClump();
    for (Atomic* atomic : clump->atomics)
        FrameTranslate(atomic->frame, {0, 0, 5}, kCombinePostConcat);
    AtomicSetRenderCallBack(clump->atomics[0], CountingCallBack);
    EXPECT_EQ(AtomicGetRenderCallBack(clump->atomics[0]), CountingCallBack);
    EXPECT_EQ(AtomicGetRenderCallBack(clump->atomics[1]), AtomicDefaultRenderCallBack);
    Clump* clone = ClumpClone(clump);
    Camera* camera = CameraCreate();
    CameraSetFrame(camera, FrameCreate());
    Raster* raster = RasterCreate(64, 64, 0, kRasterCamera);
    CameraSetRaster(camera, raster);
    CameraSetFarClipPlane(camera, 100);
    ASSERT_TRUE(CameraBeginUpdate(camera));
    wrapped = 0;
    NullDeviceRecord().draws.clear();
    ClumpRender(clump);
    ClumpRender(clone);
    // One wrapped atomic in the clump and one in its clone, which must have copied the callback.
    // All four atomics draw.
    EXPECT_EQ(wrapped, 2);
    EXPECT_EQ(NullDeviceRecord().draws.size(), 4u); // the wrapper drew through the default
    clump->atomics[1]->flags = 0;                   // not rendered
    NullDeviceRecord().draws.clear();
    ClumpRender(clump);
    EXPECT_EQ(NullDeviceRecord().draws.size(), 1u);
    CameraEndUpdate(camera);
    FrameDestroy(CameraGetFrame(camera));
    CameraDestroy(camera);
    RasterDestroy(raster);
    ClumpDestroy(clone);
    ClumpDestroy(clump);
}

} // namespace

namespace {

// Each draw of a textured quad whose material has a UV transform: the u, v drawn and
// the matrix recorded. Two materials share one transform; destroying it while set
// takes it off both with one log line, and they draw their stored UVs again.
TEST_F(GfxScene, UVTransformTable) {
    Camera* camera = CameraCreate();
    CameraSetFrame(camera, FrameCreate());
    // Places the camera 3 units in front of the middle of the quad, which stays at z = 0 here.
    FrameTranslate(CameraGetFrame(camera), {0.5f, 0.5f, -3}, kCombineReplace);
    Raster* raster = RasterCreate(64, 64, 0, kRasterCamera);
    CameraSetRaster(camera, raster);
    CameraSetFarClipPlane(camera, 100);
    UVTransform* shared = UVTransformCreate();
    // The test holds its own references to both materials to the end, so it can inspect them, and
    // release them after their clumps are gone.
    Material* first = MaterialCreate();
    Material* second = MaterialCreate();
    Clump* clumps[2] = {};
    for (int i = 0; i < 2; ++i) {
        clumps[i] = ClumpCreate();
        clumps[i]->frame = FrameCreate();
        Geometry* g = Quad(i == 0 ? first : second);
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, g);
        GeometryDestroy(g);
        atomic->frame = clumps[i]->frame;
        ClumpAddAtomic(clumps[i], atomic);
    }
    // The u, v of corner 1 (stored (1, 0)) and corner 3 (stored (0, 1)) as drawn.
    auto drawnCorners = [&](Clump* clump) {
        NullDeviceRecord().draws.clear();
        ClumpRender(clump);
        EXPECT_EQ(NullDeviceRecord().draws.size(), 1u);
        const NullDraw& draw = NullDeviceRecord().draws.at(0);
        return std::array<float, 5>{draw.uvs.at(2), draw.uvs.at(3), draw.uvs.at(6), draw.uvs.at(7),
                                    draw.uvMatrix[0][2]};
    };
    ASSERT_TRUE(CameraBeginUpdate(camera));
    EXPECT_EQ(drawnCorners(clumps[0]), (std::array<float, 5>{1, 0, 0, 1, 0})) << "no transform";
    MaterialSetUVTransform(first, shared);
    EXPECT_EQ(first->effectType, kEffectUVTransform);
    EXPECT_EQ(drawnCorners(clumps[0]), (std::array<float, 5>{1, 0, 0, 1, 0})) << "identity";
    UVTransformTranslate(shared, 0.5f, 0);
    // The offset is added to the stored UVs: corner 1 goes from u = 1 to 1.5 and corner 3 from 0
    // to 0.5. The last value is the same 0.5 seen in the matrix.
    EXPECT_EQ(drawnCorners(clumps[0]), (std::array<float, 5>{1.5f, 0, 0.5f, 1, 0.5f})) << "by 0.5";
    MaterialSetUVTransform(second, shared);
    // Translations add up, so both materials now get (0.5, 0.25), though only the shared transform
    // was changed: corner 1 becomes (1.5, 0.25) and corner 3 (0.5, 1.25).
    UVTransformTranslate(shared, 0, 0.25f);
    for (Clump* clump : clumps)
        EXPECT_EQ(drawnCorners(clump), (std::array<float, 5>{1.5f, 0.25f, 0.5f, 1.25f, 0.5f})) << "shared";
    UVTransformIdentity(shared);
    EXPECT_EQ(drawnCorners(clumps[1]), (std::array<float, 5>{1, 0, 0, 1, 0})) << "identity again";
    // Leaves the transform away from identity, so that the stored UVs expected after its
    // destruction can't come from a transform that changed nothing.
    UVTransformTranslate(shared, 0.5f, 0);
    EXPECT_EQ(shared->materials.size(), 2u);
    logLines = 0;
    UVTransformDestroy(shared);
    EXPECT_EQ(logLines, 1);
    EXPECT_NE(lastLog.find("2 materials"), std::string::npos) << lastLog;
    for (Material* material : {first, second}) {
        EXPECT_EQ(material->uvTransform, nullptr);
        EXPECT_EQ(material->effectType, kEffectNone);
    }
    for (Clump* clump : clumps)
        EXPECT_EQ(drawnCorners(clump), (std::array<float, 5>{1, 0, 0, 1, 0})) << "destroyed";
    CameraEndUpdate(camera);
    // A material that goes first leaves the transform knowing only the others; a
    // clump written with the effect set stores none.
    UVTransform* kept = UVTransformCreate();
    MaterialSetUVTransform(first, kept);
    MaterialSetUVTransform(second, kept);
    std::vector<uint8_t> file;
    ASSERT_TRUE(ClumpWrite(clumps[0], file));
    Clump* read = ClumpRead(file.data(), file.size(), false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->atomics[0]->geometry->materials[0]->effectType, kEffectNone);
    ClumpDestroy(read);
    ClumpDestroy(clumps[1]);
    // The clump's reference went with the clump, so this drops the last one. Only then does the
    // material leave the transform's list.
    MaterialDestroy(second);
    EXPECT_EQ(kept->materials, std::vector<Material*>{first});
    ClumpDestroy(clumps[0]);
    MaterialDestroy(first);
    EXPECT_TRUE(kept->materials.empty());
    logLines = 0;
    // No material is attached any more, so this destruction logs nothing, in contrast to the one
    // above.
    UVTransformDestroy(kept);
    EXPECT_EQ(logLines, 0);
    FrameDestroy(CameraGetFrame(camera));
    CameraDestroy(camera);
    RasterDestroy(raster);
}

} // namespace
