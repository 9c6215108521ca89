// Atomics and world sectors on the GL device: the scene shaders against the CPU
// lighting and skinning (the reference the null device records), device buffers and
// fog.
#include "LogCount.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "tests/support/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

using namespace kit::gfx;

namespace {

using gfxtest::lastLog;
using gfxtest::logLines;

// A bulging grid of 9 x 9 vertices facing the camera (normals all different),
// prelit in a gradient, with two materials: the left half textured and opaque,
// the right half untextured with a translucent colour.
Geometry* Bulge(int format, Texture* texture) {
    constexpr int n = 9;
    // 81 vertices and 2 x 8 x 8 = 128 triangles; the test of missing vertices looks for that 128
    // in the log line.
    Geometry* g = GeometryCreate(n * n, 2 * (n - 1) * (n - 1), format);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int i = y * n + x;
            float u = float(x) / (n - 1) * 2 - 1, v = float(y) / (n - 1) * 2 - 1;
            // z is -0.6 in the middle, -0.3 at the middle of an edge and 0 at the corners, where u
            // * u + v * v is 2. The camera stands at z = -4, so the middle is nearest, 3.4 away.
            float z = -0.6f * (1 - 0.5f * (u * u + v * v));
            g->positions[i] = {u, v, z};
            if (format & kGeometryNormals)
                g->normals[i] = Normalize({u, v, -1.2f});
            if (format & kGeometryPrelit)
                g->prelit[i] = {uint8_t(20 * x), uint8_t(15 * y), 60, 255};
            if (format & kGeometryTextured)
                g->uvs[0][i] = {u * 1.5f, v * 1.5f};
        }
    }
    int t = 0;
    for (int y = 0; y + 1 < n; ++y) {
        for (int x = 0; x + 1 < n; ++x) {
            auto i = uint16_t(y * n + x);
            // Of the 8 cells in a row, 0 to 3 take material 0 and 4 to 7 material 1. The numbers
            // follow the order of the GeometryAddMaterial calls below, so swapping those calls
            // swaps the halves.
            uint16_t material = x < (n - 1) / 2 ? 0 : 1;
            // Both triangles of a cell share the diagonal from i to i + n + 1 and wind the same
            // way.
            g->triangles[t++] = {{i, uint16_t(i + 1), uint16_t(i + n + 1)}, material};
            g->triangles[t++] = {{i, uint16_t(i + n + 1), uint16_t(i + n)}, material};
        }
    }
    Material* textured = MaterialCreate();
    textured->colour = {230, 200, 255, 255};
    textured->surface.diffuse = 0.8f;
    MaterialSetTexture(textured, texture);
    Material* translucent = MaterialCreate();
    translucent->colour = {120, 255, 180, 170};
    translucent->surface.ambient = 0.5f;
    GeometryAddMaterial(g, textured);
    GeometryAddMaterial(g, translucent);
    // The geometry keeps the materials it was given; these calls only give up the local hold on
    // them.
    MaterialDestroy(textured);
    MaterialDestroy(translucent);
    // Has to follow the loop that fills the positions, since the sphere is worked out from them.
    GeometryCalculateBoundingSphere(g);
    return g;
}

// A 4 x 4 opaque texture in which no two texels are alike: red steps through 120, 160, 200 and 240
// along a row, and blue climbs from 90 to 240 over all 16. The grid's UVs run from -1.5 to 1.5, so
// mirrored addressing and linear filtering both show in the picture. The caller frees the texture
// only, not the raster.
Texture* Stripes() {
    Raster* raster = RasterCreate(4, 4, 32, kRasterTexture | kFormat888);
    uint8_t* p = RasterLock(raster, 0, kLockWrite);
    for (int i = 0; i < 16; ++i) {
        uint8_t c = uint8_t(120 + 40 * (i % 4));
        p[i * 4 + 0] = c, p[i * 4 + 1] = uint8_t(255 - c / 2), p[i * 4 + 2] = uint8_t(90 + i * 10);
        p[i * 4 + 3] = 255;
    }
    RasterUnlock(raster);
    Texture* texture = TextureCreate(raster);
    TextureSetFilterMode(texture, kFilterLinear);
    TextureSetAddressing(texture, kAddressMirror);
    return texture;
}

// Adds a world, lights and a log count to the GL fixture, which supplies the camera, window and
// raster. Tests add lights through AddLight and draw through DrawFrame; the upload count they read
// afterwards is that of the latest frame.
class GfxSceneGL : public testsupport::GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the camera would be set up on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        gfxtest::CountLogLines();
        CreateCamera();
        FrameTranslate(cameraFrame, {0, 0, -4}, kCombineReplace);
        CameraSetViewWindow(camera, {0.5f, 0.375f});
        world = WorldCreate({{-10, -10, -10}, {10, 10, 10}});
        WorldAddCamera(world, camera);
    }
    void TearDown() override {
        // The switch outlives a test, and one may end with it on, either by an ASSERT or by its
        // last drawing, so it is put back here.
        detail::SetCpuSceneLighting(false);
        for (Light* light : lights)
            LightDestroy(light);
        for (Frame* frame : lightFrames)
            FrameDestroy(frame);
        WorldDestroy(world);
        SetLogHook(nullptr);
        GLFixture::TearDown();
    }

    // Creates a light, adds it to the world and leaves it to TearDown. `shining` is the direction
    // the light travels, of any length but zero; it is used for directional lights only, which
    // need a frame to hold it.
    void AddLight(int type, RgbaReal colour, V3 shining = {0, 0, 1}) {
        Light* light = LightCreate(type);
        LightSetColour(light, colour);
        if (type == kLightDirectional) {
            Frame* frame = FrameCreate();
            Matrix* m = FrameGetMatrix(frame);
            m->at = Normalize(shining);
            // The helper axis must not be parallel to at, or the cross product would be zero. For
            // {0, 1, 0.3} the normalized y is about 0.96, above 0.9, so x is taken instead of y.
            m->right = Normalize(Cross(std::fabs(m->at.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0}, m->at));
            m->up = Cross(m->at, m->right);
            // The matrix was written through its pointer, so the frame has to be told of the
            // change before the light uses it.
            FrameUpdateObjects(frame);
            LightSetFrame(light, frame);
            lightFrames.push_back(frame);
        }
        WorldAddLight(world, light);
        lights.push_back(light);
    }

    // One frame of `draw` between a clear and the show; the picture read back.
    template <typename Draw> testsupport::Picture DrawFrame(Draw draw) {
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function
        // has to return a picture.
        EXPECT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {30, 40, 50, 255}, kClearImage | kClearZ);
        // With culling off the result does not depend on which way the triangles wind.
        RenderStateSet(kStateCullMode, kCullNone);
        draw();
        CameraEndUpdate(camera);
        CameraShowRaster(camera, window, 0);
        return testsupport::ReadPicture(raster);
    }

    World* world = nullptr;
    std::vector<Light*> lights;
    std::vector<kit::gfx::Frame*> lightFrames;
};

// The largest channel difference and how many pixels differ at all.
std::pair<int, int> Difference(const testsupport::Picture& a, const testsupport::Picture& b) {
    // Alpha counts like the other channels. Pixels (10, 20, 30, 255) and (12, 20, 25, 255) differ
    // by 5 and count as one pixel. The loop runs over a's bytes and indexes b with them, so both
    // pictures must have the same size.
    int largest = 0, pixels = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 4; ++k)
            d = std::max(d, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
        largest = std::max(largest, d);
        pixels += d > 0;
    }
    return {largest, pixels};
}

TEST_F(GfxSceneGL, ShadersLightAsTheCpuReference) {
    // Ambient light and ten directional ones from all sides: only the first 8
    // light the scene, the same 8 in both. The atomic is turned and squashed so
    // that its normals go through the inverse transpose.
    AddLight(kLightAmbient, {0.15f, 0.1f, 0.05f, 1});
    AddLight(kLightAmbient, {0.05f, 0.05f, 0.1f, 1});
    const V3 shining[10] = {{0, 0, 1}, {1, 0, 0.5f}, {-1, 0, 0.5f},   {0, 1, 0.3f}, {0, -1, 0.3f},
                            {1, 1, 1}, {-1, -1, 1},  {0.3f, 0.2f, 1}, {1, -1, 0},   {-1, 1, 2}};
    for (int i = 0; i < 10; ++i) {
        // The colour drifts from (0.16, 0.05, 0.03) to about (0.07, 0.14, 0.14), and the
        // directions differ too, so lighting with another set of eight would change the picture.
        float k = float(i) / 10;
        AddLight(kLightDirectional, {0.16f - 0.1f * k, 0.05f + 0.1f * k, 0.03f + 0.12f * k, 1}, shining[i]);
    }
    Texture* texture = Stripes();
    kit::gfx::Frame* frame = FrameCreate();
    FrameRotate(frame, {0, 1, 0}, 25, kCombineReplace);
    // Pre-concatenated, so the squash acts along the mesh's own axes before the turn. Being
    // uneven, it makes a normal that is merely rotated come out wrong.
    FrameScale(frame, {1.2f, 0.7f, 1}, kCombinePreConcat);
    FrameUpdateObjects(frame);
    struct Case {
        const char* name;
        int format;
    } cases[] = {
        {"normals, prelit, material colour",
         kGeometryNormals | kGeometryPrelit | kGeometryModulateMaterialColour},
        {"normals only", kGeometryNormals},
        {"prelit without normals", kGeometryPrelit | kGeometryModulateMaterialColour},
        {"neither", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New geometry for each case, so each has its own mesh and the upload count below starts
        // afresh.
        Geometry* g = Bulge(kGeometryPositions | kGeometryTextured | c.format, texture);
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, g);
        AtomicSetFrame(atomic, frame);
        GeometryDestroy(g);
        // The reference comes first: lit on the CPU, the atomic draws without a device mesh, hence
        // 0 uploads. The shader frame after it has to upload, which also proves that the switch
        // took effect.
        detail::SetCpuSceneLighting(true);
        testsupport::Picture reference = DrawFrame([&] { AtomicRender(atomic); });
        EXPECT_EQ(EngineGetMetrics().meshUploads, 0);
        detail::SetCpuSceneLighting(false);
        testsupport::Picture shaded = DrawFrame([&] { AtomicRender(atomic); });
        EXPECT_EQ(EngineGetMetrics().meshUploads, 1);
        auto [largest, pixels] = Difference(reference, shaded);
        // Two levels of 255 are allowed for rounding between the CPU and the GPU; the pixel count
        // is only there to help read a failure.
        EXPECT_LE(largest, 2) << pixels << " pixels differ";
        // The mesh covers much of the picture, and it is lit (not the clear colour).
        const uint8_t* centre = reference.At(kWidth / 2, kHeight / 2);
        EXPECT_NE(centre[0] * 65536 + centre[1] * 256 + centre[2], 30 * 65536 + 40 * 256 + 50);
        AtomicDestroy(atomic);
    }
    // Eight frames were drawn, four cases with two each, yet the surplus lights are reported once.
    EXPECT_EQ(logLines, 1);
    EXPECT_NE(lastLog.find("only the first 8"), std::string::npos) << lastLog;
    TextureDestroy(texture);
    FrameDestroy(frame);
}

// A sector of the grid's vertices, moved behind where the grid stands.
WorldSector* SectorBehind(const Geometry* g, World* world) {
    // Copies the vertices, so later changes to g do not reach the sector. g must be prelit, as its
    // colours are copied along. The triangles keep their material numbers 0 and 1, which now index
    // the world's materials, so a test puts two there before drawing. The sector is handed to the
    // world and no test deletes it.
    WorldSector* sector = new WorldSector;
    sector->box = {{-2, -2, -2}, {2, 2, 2}};
    sector->format = kGeometryPositions | kGeometryPrelit;
    for (const V3& p : g->positions)
        sector->positions.push_back(p + V3{0.5f, 0, 1});
    sector->prelit = g->prelit;
    sector->triangles = g->triangles;
    WorldAddSector(world, sector);
    return sector;
}

TEST_F(GfxSceneGL, MeshesUploadAtTheFirstDrawAndAfterAChange) {
    AddLight(kLightAmbient, {0.5f, 0.5f, 0.5f, 1});
    AddLight(kLightDirectional, {0.5f, 0.5f, 0.5f, 1});
    Geometry* g = Bulge(kGeometryPositions | kGeometryNormals | kGeometryPrelit, nullptr);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, g);
    kit::gfx::Frame* frame = FrameCreate();
    AtomicSetFrame(atomic, frame);
    // A world sector of the same vertices, behind the atomic.
    world->materials.push_back(MaterialCreate());
    world->materials.push_back(MaterialCreate());
    WorldSector* sector = SectorBehind(g, world);
    auto draw = [&] {
        WorldRender(world);
        AtomicRender(atomic);
    };
    // The first frame uploads the sector and the atomic; the next two reuse both meshes and must
    // give the very same picture.
    const int expected[3] = {2, 0, 0};
    testsupport::Picture first;
    for (int i = 0; i < 3; ++i) {
        testsupport::Picture picture = DrawFrame(draw);
        EXPECT_EQ(EngineGetMetrics().meshUploads, expected[i]) << "frame " << i;
        if (i == 0)
            first = picture;
        else
            EXPECT_EQ(Difference(first, picture).first, 0);
    }
    // An unlocked geometry goes up again, and so does a changed sector; what it
    // draws follows the change.
    ASSERT_TRUE(GeometryLock(g));
    for (V3& p : g->positions)
        p = p * 0.5f;
    GeometryUnlock(g);
    testsupport::Picture smaller = DrawFrame(draw);
    // Only the geometry goes up; the sector kept its mesh although it was drawn in the same frame.
    EXPECT_EQ(EngineGetMetrics().meshUploads, 1);
    EXPECT_GT(Difference(first, smaller).second, 100);
    for (Rgba& c : sector->prelit)
        c = {255, 0, 0, 255};
    // A sector has no lock and unlock here, so this call is what marks its mesh as out of date
    // after a direct edit.
    WorldSectorChanged(sector);
    DrawFrame(draw);
    EXPECT_EQ(EngineGetMetrics().meshUploads, 1);
    // One more frame shows that the mark is cleared by the upload and does not cause one per
    // frame.
    DrawFrame(draw);
    EXPECT_EQ(EngineGetMetrics().meshUploads, 0);
    // A geometry freed while drawn, another after the device closed: both safe.
    Geometry* second = Bulge(kGeometryPositions, nullptr);
    AtomicSetGeometry(atomic, second);
    // The atomic already points at the second geometry, so this drops the last hold on g while the
    // device is still open and g's mesh is on it.
    GeometryDestroy(g);
    DrawFrame(draw);
    EXPECT_EQ(EngineGetMetrics().meshUploads, 1);
    // The atomic still holds this geometry, so it is really freed by AtomicDestroy below, after
    // the engine has closed. That order is the point of the test and must be kept.
    GeometryDestroy(second);
    EngineStop();
    EngineClose();
    AtomicDestroy(atomic);
    FrameDestroy(frame);
}

TEST_F(GfxSceneGL, APreparedMeshDrawsAsItsFirstDrawWouldAndIsNotSentAgain) {
    // A geometry and a sector prepared ahead draw the picture their twins' first draws
    // make, and that draw uploads nothing; a change after the preparation still goes up.
    AddLight(kLightAmbient, {0.3f, 0.3f, 0.3f, 1});
    AddLight(kLightDirectional, {0.6f, 0.5f, 0.4f, 1}, {0.3f, 0.2f, 1});
    world->materials.push_back(MaterialCreate());
    world->materials.push_back(MaterialCreate());
    Texture* texture = Stripes();
    kit::gfx::Frame* frame = FrameCreate();
    FrameRotate(frame, {0, 1, 0}, 20, kCombineReplace);
    FrameUpdateObjects(frame);
    // The same scene content built twice, each with device meshes of its own, so one can be
    // prepared and the other drawn cold.
    struct Twin {
        Geometry* geometry;
        WorldSector* sector;
        Atomic* atomic;
    };
    auto make = [&] {
        Geometry* g = Bulge(kGeometryPositions | kGeometryNormals | kGeometryPrelit | kGeometryTextured |
                                kGeometryModulateMaterialColour,
                            texture);
        Twin twin{g, SectorBehind(g, world), AtomicCreate()};
        AtomicSetGeometry(twin.atomic, g);
        AtomicSetFrame(twin.atomic, frame);
        return twin;
    };
    auto draw = [&](const Twin& twin) {
        return DrawFrame([&] {
            // The sector is drawn directly and not through WorldRender, because the world holds
            // the sectors of both twins and would draw them together.
            WorldSectorDefaultRenderCallBack(twin.sector);
            AtomicRender(twin.atomic);
        });
    };
    const Twin drawn = make();
    const testsupport::Picture firstDraw = draw(drawn);
    EXPECT_EQ(EngineGetMetrics().meshUploads, 2);
    // The large budget rules out running out of time as the reason for 0: the first draw has taken
    // both meshes off the waiting list.
    EXPECT_EQ(EnginePrepareMeshes(1000.0), 0) << "drawn meshes wait no more";

    const Twin prepared = make();
    EXPECT_EQ(EnginePrepareMeshes(1000.0), 2);
    // A vertex array other than 0 shows that the mesh is on the device before anything has drawn
    // it.
    EXPECT_NE(prepared.geometry->deviceMesh.vertexArray, 0u);
    EXPECT_NE(prepared.sector->deviceMesh.vertexArray, 0u);
    // Uploads made by the preparation are already in the running count, so the frame is compared
    // with this value and not with 0.
    const int uploadsAhead = detail::MutableMetrics().meshUploads;
    const testsupport::Picture preparedDraw = draw(prepared);
    EXPECT_EQ(EngineGetMetrics().meshUploads, uploadsAhead) << "the prepared meshes went up again";
    auto [largest, pixels] = Difference(firstDraw, preparedDraw);
    // No tolerance here: both pictures come from the same shaders and the same data, so a prepared
    // mesh has to match exactly.
    EXPECT_EQ(largest, 0) << pixels << " pixels differ";

    ASSERT_TRUE(GeometryLock(prepared.geometry));
    for (V3& p : prepared.geometry->positions)
        p = p * 0.5f;
    GeometryUnlock(prepared.geometry);
    const testsupport::Picture changed = draw(prepared);
    // The geometry alone goes up again; the prepared sector was not touched.
    EXPECT_EQ(EngineGetMetrics().meshUploads, 1);
    EXPECT_GT(Difference(preparedDraw, changed).second, 100);
    for (const Twin& twin : {drawn, prepared}) {
        AtomicDestroy(twin.atomic);
        GeometryDestroy(twin.geometry);
    }
    TextureDestroy(texture);
    FrameDestroy(frame);
}

TEST_F(GfxSceneGL, OnlyMeshesNoDrawHasUsedAndReadyAreEverPrepared) {
    // With no budget nothing is prepared; a destroyed geometry is forgotten; a locked
    // one waits for its unlock; a skinned one is left to its draw; nothing goes up twice.
    Geometry* gone = Bulge(kGeometryPositions, nullptr);
    // Destroyed while still waiting to be prepared. If it stayed on the list, the count of 1 below
    // would be too high, or freed memory would be read.
    GeometryDestroy(gone);
    Geometry* locked = Bulge(kGeometryPositions, nullptr);
    ASSERT_TRUE(GeometryLock(locked));
    // An empty skin is enough, since only its presence is looked at; it is handed to the geometry
    // and not freed here.
    Geometry* skinned = GeometrySetSkin(Bulge(kGeometryPositions, nullptr), new Skin);
    Geometry* sectorSource = Bulge(kGeometryPositions | kGeometryPrelit, nullptr);
    world->materials.push_back(MaterialCreate());
    world->materials.push_back(MaterialCreate());
    WorldSector* sector = SectorBehind(sectorSource, world);
    // Only a source of vertices for the sector. It has to go before the preparation, or it would
    // be counted as well.
    GeometryDestroy(sectorSource);
    EXPECT_EQ(EnginePrepareMeshes(0.0), 0) << "no budget";
    // The sector is ready to go up at this point, so it is the budget that holds it back.
    EXPECT_EQ(sector->deviceMesh.vertexArray, 0u);
    // Exactly one of the three that remain: the locked and the skinned geometry are passed over,
    // not uploaded half ready.
    EXPECT_EQ(EnginePrepareMeshes(1000.0), 1) << "the sector";
    EXPECT_NE(sector->deviceMesh.vertexArray, 0u);
    EXPECT_EQ(locked->deviceMesh.vertexArray, 0u) << "the locked geometry";
    EXPECT_EQ(skinned->deviceMesh.vertexArray, 0u) << "the skinned geometry, left to its draw";
    GeometryUnlock(locked);
    EXPECT_EQ(EnginePrepareMeshes(1000.0), 1) << "the unlocked geometry, once";
    EXPECT_NE(locked->deviceMesh.vertexArray, 0u);
    EXPECT_EQ(EnginePrepareMeshes(1000.0), 0) << "nothing left";
    // A skin given after the preparation: the next draw uploads it with the bone weights.
    GeometrySetSkin(locked, new Skin);
    // Asked of the device without drawing. The mesh was prepared without bone weights, so it no
    // longer fits the geometry once that has a skin.
    EXPECT_TRUE(detail::CurrentDevice()->MeshNeedsUpload(locked->deviceMesh));
    GeometryDestroy(locked);
    GeometryDestroy(skinned);
}

TEST_F(GfxSceneGL, TrianglesNamingMissingVerticesAreLeftOutWithALogLine) {
    AddLight(kLightAmbient, {1, 1, 1, 1});
    Geometry* g = Bulge(kGeometryPositions, nullptr);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, g);
    kit::gfx::Frame* frame = FrameCreate();
    AtomicSetFrame(atomic, frame);
    testsupport::Picture whole = DrawFrame([&] { AtomicRender(atomic); });
    EXPECT_EQ(logLines, 0);
    // One triangle past the vertices, one past the materials: the rest is drawn.
    ASSERT_TRUE(GeometryLock(g));
    // Valid vertex numbers are 0 to 80, so numVertices, 81, is the first one past the end.
    g->triangles[0].vertex[1] = uint16_t(g->numVertices);
    // Only materials 0 and 1 exist. Triangles 0 and 1 are the two halves of the grid's first cell,
    // so the picture gets a single hole.
    g->triangles[1].material = 7;
    GeometryUnlock(g);
    testsupport::Picture holed = DrawFrame([&] { AtomicRender(atomic); });
    EXPECT_EQ(EngineGetMetrics().meshUploads, 1);
    EXPECT_EQ(logLines, 1);
    EXPECT_NE(lastLog.find("2 of 128 triangles"), std::string::npos) << lastLog;
    // One cell of 64 is missing: something must have changed, but less than a twentieth of the
    // picture, or more than the bad triangles was dropped.
    int pixels = Difference(whole, holed).second;
    EXPECT_GT(pixels, 0);
    EXPECT_LT(pixels, kWidth * kHeight / 20);
    DrawFrame([&] { AtomicRender(atomic); });
    EXPECT_EQ(logLines, 1); // once per upload, not per frame
    AtomicDestroy(atomic);
    GeometryDestroy(g);
    FrameDestroy(frame);
}

TEST_F(GfxSceneGL, FogTintsByDepthWhenOn) {
    AddLight(kLightAmbient, {1, 1, 1, 1});
    Geometry* g = Bulge(kGeometryPositions | kGeometryNormals, nullptr);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, g);
    GeometryDestroy(g);
    kit::gfx::Frame* frame = FrameCreate();
    AtomicSetFrame(atomic, frame);
    auto centre = [](testsupport::Picture& p) {
        const uint8_t* c = p.At(kWidth / 2 + 20, kHeight / 2); // the opaque white half
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    // Drawn before any fog state is set, to give the mesh's own colour for the case where fog must
    // not show.
    testsupport::Picture clear = DrawFrame([&] { AtomicRender(atomic); });
    std::array<int, 3> unfogged = centre(clear);
    float density = 0.5f;
    int32_t densityBits;
    // The render state takes an int32_t, so the float's bits are copied over; a cast would turn
    // 0.5 into 0.
    std::memcpy(&densityBits, &density, sizeof densityBits);
    RenderStateSet(kStateFogColour, int32_t(0xFFFF0000u));
    RenderStateSet(kStateFogDensity, densityBits);
    struct Case {
        const char* name;
        int type;
        float start;
        std::array<int, 3> wanted;
    } cases[] = {
        // The mesh is about 3.4 to 4 in front of the camera.
        {"linear, starting beyond", kFogLinear, 9, unfogged},
        {"linear, starting far behind", kFogLinear, -1000, {255, 0, 0}},
        // exp(-0.5 x 3.43) (squared: exp(-(0.5 x 3.43)^2)) of the mesh's own colour
        // (white here), the rest fog.
        {"exponential", kFogExponential, 0, {255, 46, 46}},
        {"exponential squared", kFogExponential2, 0, {255, 14, 14}},
    };
    RenderStateSet(kStateFog, 1);
    // In numbers, 0.5 x 3.43 = 1.715 and exp(-1.715) is about 0.18, leaving 255 x 0.18 = 46 of
    // green and blue. Squared, 1.715 x 1.715 is about 2.94 and exp(-2.94) about 0.053, leaving
    // about 14. Red stays at 255, as both the mesh and the fog have it in full.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderStateSet(kStateFogType, c.type);
        CameraSetFogDistance(camera, c.start);
        testsupport::Picture fogged = DrawFrame([&] { AtomicRender(atomic); });
        std::array<int, 3> seen = centre(fogged);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(seen[k], c.wanted[k], 6) << "channel " << k;
    }
    // Render states last from frame to frame, as the loop above relies on, so fog is switched off
    // explicitly.
    RenderStateSet(kStateFog, 0);
    AtomicDestroy(atomic);
    FrameDestroy(frame);
}

} // namespace

TEST_F(GfxSceneGL, SkinnedShaderMatchesCpuSkinning) {
    AddLight(kLightAmbient, {0.2f, 0.15f, 0.1f, 1});
    AddLight(kLightDirectional, {0.7f, 0.6f, 0.5f, 1}, {0.4f, -0.3f, 1});
    AddLight(kLightDirectional, {0.2f, 0.3f, 0.5f, 1}, {-1, 0.5f, 0.3f});
    Texture* texture = Stripes();
    // The bulge's left columns follow bone 0, the right ones bone 1, the middle both.
    Geometry* g = Bulge(kGeometryPositions | kGeometryTextured | kGeometryNormals | kGeometryPrelit, texture);
    Skin* skin = SkinCreate(2, g->numVertices);
    // Undoes bone 1's rest position, which is 0.25 along x as its frame is set below, so that the
    // bone turns vertices about its own joint.
    skin->skinToBone[1] = TranslationMatrix({-0.25f, 0, 0});
    for (int i = 0; i < g->numVertices; ++i) {
        float u = g->positions[size_t(i)].x;
        // The columns are 0.25 apart in u: at -0.25 this gives 0, at 0 it gives 0.5 and at 0.25 it
        // gives 1. So only the middle column is blended, and the two weights add up to 1
        // everywhere.
        float right = std::clamp(u * 2 + 0.5f, 0.0f, 1.0f);
        skin->indices[size_t(i)] = {0, 1, 0, 0};
        skin->weights[size_t(i)] = {1 - right, right, 0, 0};
    }
    ASSERT_TRUE(SkinFinish(skin, g));
    GeometrySetSkin(g, skin);
    Frame* root = FrameCreate();
    Frame* bones[2] = {FrameCreate(), FrameCreate()};
    FrameAddChild(root, bones[0]);
    FrameAddChild(bones[0], bones[1]);
    FrameSetBoneId(bones[0], 0);
    FrameSetBoneId(bones[1], 1);
    FrameTranslate(bones[1], {0.25f, 0, 0}, kCombineReplace);
    const int ids[2] = {0, 1}, flags[2] = {0, kNodePop};
    Hierarchy* hierarchy = HierarchyCreate(2, ids, flags, kHierarchyFrameUpdates);
    // The hierarchy is put on the top bone's frame; attaching then pairs its nodes with the frames
    // through the bone ids 0 and 1 set above.
    FrameSetHierarchy(bones[0], hierarchy);
    HierarchyAttach(hierarchy);
    FrameRotate(root, {0, 1, 0}, 10, kCombineReplace);
    hierarchy->interpolator->nodes[0].q = QuatFromAxisAngle({0, 1, 0}, 25);
    // Bone 1 is turned and also shifted from its rest position of (0.25, 0, 0), so both parts of a
    // bone matrix matter to the picture.
    hierarchy->interpolator->nodes[1] = {QuatFromAxisAngle({1, 0.3f, 0}, -50), {0.25f, 0.1f, -0.2f}};
    // The matrices are worked out from the root's turn and the two nodes, so this has to come
    // after they are set and before the first draw.
    HierarchyUpdateMatrices(hierarchy);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, g);
    AtomicSetFrame(atomic, root);
    SkinAtomicSetHierarchy(atomic, hierarchy);

    detail::SetCpuSceneLighting(true);
    testsupport::Picture reference = DrawFrame([&] { AtomicRender(atomic); });
    detail::SetCpuSceneLighting(false);
    testsupport::Picture shaded = DrawFrame([&] { AtomicRender(atomic); });
    EXPECT_EQ(EngineGetMetrics().meshUploads, 1);
    auto [largest, pixels] = Difference(reference, shaded);
    EXPECT_LE(largest, 2) << pixels << " pixels differ";

    // The comparison sees a shader that left out the palette or the normals: the bind
    // pose, and the skinned positions lit with the bind normals, both differ.
    SkinAtomicSetHierarchy(atomic, nullptr);
    testsupport::Picture unposed = DrawFrame([&] { AtomicRender(atomic); });
    // Guards the comparison itself: were the pose hardly visible, a shader without the palette
    // would also stay within the tolerance of 2.
    EXPECT_GT(Difference(reference, unposed).first, 20);
    std::vector<Matrix> palette;
    SkinPalette(skin, hierarchy, palette);
    std::vector<V3> positions, normals;
    // The normals are computed but left unused on purpose: the rigid copy takes the skinned
    // positions and keeps the normals Bulge gave it.
    SkinVertices(g, palette, positions, normals);
    Geometry* rigid =
        Bulge(kGeometryPositions | kGeometryTextured | kGeometryNormals | kGeometryPrelit, texture);
    rigid->positions = positions;
    // The positions were replaced after Bulge had worked out its sphere, so it is worked out
    // again.
    GeometryCalculateBoundingSphere(rigid);
    Atomic* flat = AtomicCreate();
    AtomicSetGeometry(flat, rigid);
    GeometryDestroy(rigid);
    detail::SetCpuSceneLighting(true);
    testsupport::Picture bindNormals = DrawFrame([&] { AtomicRender(flat); });
    EXPECT_GT(Difference(reference, bindNormals).first, 10);

    AtomicDestroy(flat);
    AtomicDestroy(atomic);
    GeometryDestroy(g);
    HierarchyDestroy(hierarchy);
    FrameDestroy(bones[1]);
    FrameDestroy(bones[0]);
    FrameDestroy(root);
    TextureDestroy(texture);
}

namespace {

// An 8 x 8 texture: red on the left half, blue on the right, a green band over the
// top two rows; nearest filtering, wrapped.
Texture* Quarters() {
    Raster* raster = RasterCreate(8, 8, 32, kRasterTexture | kFormat888);
    uint8_t* p = RasterLock(raster, 0, kLockWrite);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* t = p + (y * 8 + x) * 4;
            // Row 0 or 1 of 8 is v below 0.25, the green band; columns 0 to 3 are u below 0.5, the
            // red half. Nearest filtering keeps these edges hard, so a shift is easy to see.
            t[0] = x < 4 ? 220 : 30, t[1] = y < 2 ? 200 : 40, t[2] = x < 4 ? 30 : 220, t[3] = 255;
        }
    }
    RasterUnlock(raster);
    Texture* texture = TextureCreate(raster);
    TextureSetFilterMode(texture, kFilterNearest);
    return texture;
}

// A unit square of corners (x0, y0) and (x0 + w, y0 + h) with UVs 0..1 and one material.
Atomic* TexturedSquare(Material* material, float x0, float y0, float w, float h) {
    // The caller keeps its hold on the material. The geometry is left to the atomic, but the frame
    // made here is reachable only through atomic->frame, so the result has to be freed with
    // DestroySquare.
    Geometry* g = GeometryCreate(4, 2, kGeometryPositions | kGeometryTextured);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        g->positions[i] = {x0 + corners[i][0] * w, y0 + corners[i][1] * h, 0};
        g->uvs[0][i] = {corners[i][0], corners[i][1]};
    }
    g->triangles[0] = {{0, 1, 2}, 0};
    g->triangles[1] = {{0, 2, 3}, 0};
    GeometryAddMaterial(g, material);
    GeometryCalculateBoundingSphere(g);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, g);
    GeometryDestroy(g);
    AtomicSetFrame(atomic, FrameCreate());
    return atomic;
}

void DestroySquare(Atomic* atomic) {
    // Read first, because the atomic and its pointer to the frame are gone after the next call.
    kit::gfx::Frame* frame = atomic->frame;
    AtomicDestroy(atomic);
    FrameDestroy(frame);
}

TEST_F(GfxSceneGL, UVTransformMovesTheFirstUVSetInTheShadersAsOnTheCpu) {
    // Left: translated by (0.5, 0), the halves swapped; right: by (0, 0.25), the band
    // of v in [0, 0.25) drawn where v is in [0.75, 1), wrapped round.
    Texture* texture = Quarters();
    UVTransform* across = UVTransformCreate();
    // At u = 0.1 the texture is read at 0.6, which is column 4, the first blue one.
    UVTransformTranslate(across, 0.5f, 0);
    UVTransform* down = UVTransformCreate();
    // At v = 0.8 the texture is read at 1.05, which wraps to 0.05, row 0 of the green band.
    UVTransformTranslate(down, 0, 0.25f);
    Material* left = MaterialCreate();
    Material* right = MaterialCreate();
    for (auto [material, transform] : {std::pair{left, across}, std::pair{right, down}}) {
        MaterialSetTexture(material, texture);
        MaterialSetUVTransform(material, transform);
    }
    Atomic* squares[2] = {TexturedSquare(left, -1.9f, -0.9f, 1.8f, 1.8f),
                          TexturedSquare(right, 0.1f, -0.9f, 1.8f, 1.8f)};
    auto draw = [&] {
        for (Atomic* square : squares)
            AtomicRender(square);
    };
    detail::SetCpuSceneLighting(true);
    testsupport::Picture reference = DrawFrame(draw);
    detail::SetCpuSceneLighting(false);
    testsupport::Picture shaded = DrawFrame(draw);
    // One upload for each square, all in the shader frame.
    EXPECT_EQ(EngineGetMetrics().meshUploads, 2);
    EXPECT_LE(Difference(reference, shaded).first, 2);
    // The stored picture catches what the comparison cannot: the CPU and the shaders agreeing on
    // the same wrong transform.
    EXPECT_TRUE(testsupport::MatchesStoredPicture("kit_uv_transform_across_and_down", shaded));
    for (Atomic* square : squares)
        DestroySquare(square);
    MaterialDestroy(left);
    MaterialDestroy(right);
    UVTransformDestroy(across);
    UVTransformDestroy(down);
    TextureDestroy(texture);
}

TEST_F(GfxSceneGL, ColourMaskSevenLeavesTheTargetsAlpha) {
    // The clear's alpha of 77 under an opaque white square drawn with mask 7 (red,
    // green and blue) and with the default 15.
    Material* material = MaterialCreate();
    Atomic* square = TexturedSquare(material, -1, -0.75f, 2, 1.5f);
    const uint8_t kClearAlpha = 77;
    // Does not use DrawFrame, because the clear needs its own alpha and the mask may only be set
    // after it. A mask in force during the clear could keep 77 from being written.
    auto centreAfter = [&](int32_t mask) {
        EXPECT_TRUE(CameraBeginUpdate(camera));
        CameraClear(camera, {30, 40, 50, kClearAlpha}, kClearImage | kClearZ);
        RenderStateSet(kStateCullMode, kCullNone);
        RenderStateSet(kStateColourWriteMask, mask);
        AtomicRender(square);
        // Put back at once, so the clear of the next call writes all four channels again.
        RenderStateSet(kStateColourWriteMask, kWriteAll);
        CameraEndUpdate(camera);
        testsupport::Picture picture = testsupport::ReadPicture(raster);
        const uint8_t* c = picture.At(kWidth / 2, kHeight / 2);
        return std::array<int, 4>{c[0], c[1], c[2], c[3]};
    };
    EXPECT_EQ(centreAfter(kWriteRgb), (std::array<int, 4>{255, 255, 255, kClearAlpha}));
    EXPECT_EQ(centreAfter(kWriteAll), (std::array<int, 4>{255, 255, 255, 255}));
    // Green and blue keep the clear's 40 and 50, while red and alpha come from the white square.
    EXPECT_EQ(centreAfter(kWriteRed | kWriteAlpha), (std::array<int, 4>{255, 40, 50, 255}));
    DestroySquare(square);
    MaterialDestroy(material);
}

} // namespace
