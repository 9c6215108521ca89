/*
 * Checks which parts of a world are drawn for a camera's place along a track. The lap is cut into
 * 64 segments, one per bit of a 64-bit mask: a frame mask says which segments the camera sees, a
 * sector mask which segments a sector belongs to. A circle stands in for the track so that places
 * and distances can be worked out by hand. The drawing tests count the draws that the null device
 * records between BeginUpdate and EndUpdate. WorldPVS and DisplaySettings keep shared state, so
 * the fixture resets the first and the settings test restores the second.
 */
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "render/Camera.h"
#include "render/DisplaySettings.h"
#include "render/TrackView.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "render/WorldTransparencyPipeline.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A circular track around the origin in the x-z plane, starting at (r, 0, 0).
class CircleTrack : public TrackView {
public:
    explicit CircleTrack(float radius) : radius(radius) {}
    float GetLength() const override { return 2 * float(M_PI) * radius; }
    // Returns the place along the lap as a fraction from 0 to 1. atan2 gives negative angles for
    // the second half of the circle, so a full turn is added: (0, 0, -r) has the angle -pi / 2 and
    // becomes 0.75 instead of -0.25.
    float WorldToTrackSpace(const Vector3& p) const override {
        float a = std::atan2(p.z, p.x);
        if (a < 0)
            a += 2 * float(M_PI);
        return a / (2 * float(M_PI));
    }
    // The inverse of WorldToTrackSpace for points on the circle. The sideways argument is ignored,
    // and the direction is the unit tangent towards growing fractions.
    void TrackSpaceToWorld(float d, float, Vector3& point, Vector3& direction) const override {
        float a = d * 2 * float(M_PI);
        point = Vector3(radius * std::cos(a), 0, radius * std::sin(a));
        direction = Vector3(-std::sin(a), 0, std::cos(a));
    }
    float radius;
};

// The shifted constant must be 64 bits wide, because segment 63 would be out of range for an int.
uint64_t Bits(std::initializer_list<int> segments) {
    uint64_t mask = 0;
    for (int s : segments)
        mask |= 1ull << s;
    return mask;
}

class VisibilityTest : public NullGraphics {
protected:
    // The static WorldPVS state was given the address of a track that lived in the test body, so
    // it is reset before the next test can use it.
    void TearDown() override {
        WorldPVS::Reset();
        NullGraphics::TearDown();
    }
};

TEST_F(VisibilityTest, FrameMasksWrapAndCapAtTheLap) {
    // 0.999 x 64 = 63.9 puts the camera in segment 63. With false the mask runs on from there and
    // wraps to 0 and 1; with true it runs back and ends at 63.
    EXPECT_EQ(WorldPVS::ComputeFrameMask(0.999f, false, 3), Bits({63, 0, 1}));
    EXPECT_EQ(WorldPVS::ComputeFrameMask(0.999f, true, 3), Bits({61, 62, 63}));
    // Truncation matters at the start of the lap: rounding down would give -1, which wraps to
    // segment 63.
    EXPECT_EQ(WorldPVS::ComputeFrameMask(0.0f, false, 1), Bits({0})); // trunc(-0.15) = 0
    EXPECT_EQ(WorldPVS::ComputeFrameMask(0.0f, true, 2), Bits({63, 0}));
    EXPECT_EQ(WorldPVS::ComputeFrameMask(0.5f, true, 200), ~0ull); // more than the lap: every segment
    // A 300 m track: 400 m of view is more than the lap.
    int n = WorldPVS::VisibleSegments(300, 400);
    EXPECT_EQ(n, 64);
    EXPECT_EQ(WorldPVS::ComputeFrameMask(0.3f, true, n), ~0ull);
    EXPECT_EQ(WorldPVS::VisibleSegments(0, 400), 64); // no track
    // 6400 / 64 = 100 m a segment, so 400 m covers four.
    EXPECT_EQ(WorldPVS::VisibleSegments(6400, 400), 4);
}

TEST_F(VisibilityTest, ViewRangeWrapsAroundTheStartAndHoldsWithoutATrack) {
    // This check has to come before SetTrack, since it covers the state without a track.
    EXPECT_TRUE(WorldPVS::IsInViewRange(0.5f, 1, 0)); // no track: always
    // The radius is chosen to make the lap 2000 m long, so 0.01 of a lap is 20 m.
    CircleTrack track(2000 / (2 * float(M_PI)));
    WorldPVS::SetTrack(&track);
    StartGraphics(160, 120);
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    WorldPVS::SetupVisData(&world);
    // From 0.99 to 0.01 is 0.02 of a lap across the start, or 40 m: inside a range of 50 and
    // outside one of 30. An offset of 40 m puts the camera at 0.01 itself, so a range of 10 is
    // enough. Without the wrap the gap would count as 1960 m.
    WorldPVS::SetCameraTrackPosition(0.99f, false);
    EXPECT_TRUE(WorldPVS::IsInViewRange(0.01f, 50, 0));
    EXPECT_FALSE(WorldPVS::IsInViewRange(0.01f, 30, 0));
    EXPECT_TRUE(WorldPVS::IsInViewRange(0.01f, 10, 40)); // the offset moves the camera forward
}

TEST_F(VisibilityTest, SectorMasksNearTheTrackAcrossTheStartAndInsideOneSegment) {
    CircleTrack track(1000);
    kit::gfx::WorldSector near;
    // The angle is about 0.01 radians, or 0.0016 of the lap, which lies in segment 0.
    near.positions = {{1000, 0, 10}}; // on the track just after the start
    uint64_t mask = WorldPVS::ComputeSectorMask(&near, track);
    EXPECT_TRUE(mask & Bits({0}));
    EXPECT_TRUE(mask & Bits({63})); // the sample before segment 0 reaches back

    // Far out from the track (no sample reaches): the lap fractions decide.
    auto far = [](float fraction) {
        float a = fraction * 2 * float(M_PI);
        return kit::gfx::V3{5000 * std::cos(a), 0, 5000 * std::sin(a)};
    };
    kit::gfx::WorldSector straddle;
    // 0.98 x 64 = 62.7 and 0.02 x 64 = 1.3, so the sector reaches from segment 62 to segment 1.
    // The mask takes the short way across the start; going from the lowest fraction to the highest
    // would mark nearly the whole lap.
    straddle.positions = {far(0.98f), far(0.02f)};
    EXPECT_EQ(WorldPVS::ComputeSectorMask(&straddle, track), Bits({62, 63, 0, 1}));
    kit::gfx::WorldSector inside;
    // 0.501 x 64 = 32.06 and 0.502 x 64 = 32.13, so both ends fall into one segment, which must
    // still be marked.
    inside.positions = {far(0.501f), far(0.502f)};
    EXPECT_EQ(WorldPVS::ComputeSectorMask(&inside, track), Bits({32}));
    // A sector without vertices belongs to no segment.
    kit::gfx::WorldSector empty;
    EXPECT_EQ(WorldPVS::ComputeSectorMask(&empty, track), 0u);
}

// 24-bit textures are opaque; 32-bit ones with alpha other than 128 transparent.
kit::gfx::Texture* Texture(const char* name, int format, uint8_t alpha) {
    // The raster gets 32-bit depth for both formats, so the alpha byte is the fourth of each texel
    // either way. The caller has to destroy the texture returned.
    kit::gfx::Raster* raster = kit::gfx::RasterCreate(2, 2, 32, kit::gfx::kRasterTexture | format);
    for (size_t i = 3; i < raster->pixels.size(); i += 4)
        raster->pixels[i] = alpha;
    kit::gfx::Texture* texture = kit::gfx::TextureCreate(raster);
    kit::gfx::TextureSetName(texture, name);
    return texture;
}

TEST_F(VisibilityTest, TwoPassesDrawOpaqueThenTransparentMaterials) {
    StartGraphics(160, 120);
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    kit::gfx::World* rp = world.GetRpWorld();
    kit::gfx::Texture* road = Texture("road", kit::gfx::kFormat888, 255);
    kit::gfx::Texture* fence = Texture("fence", kit::gfx::kFormat8888, 0);
    // The null is cast so that all three elements of the list have one type. It gives the third
    // material no texture.
    for (kit::gfx::Texture* texture : {road, fence, static_cast<kit::gfx::Texture*>(nullptr)}) {
        kit::gfx::Material* material = kit::gfx::MaterialCreate();
        kit::gfx::MaterialSetTexture(material, texture);
        rp->materials.push_back(material);
    }
    auto* sector = new kit::gfx::WorldSector;
    sector->box = {{-1, -1, 4}, {1, 1, 6}};
    sector->positions = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}};
    // The last number of each triangle is its material index, so each material has exactly one
    // triangle and one draw stands for one material.
    sector->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}, {{0, 3, 1}, 2}};
    kit::gfx::WorldAddSector(rp, sector);
    // The materials and the sector have to be in the world by now, because the transparency
    // queries below are about this set-up.
    WorldPVS::SetupVisData(&world);
    EXPECT_FALSE(WorldPVS::IsMaterialTransparent(rp->materials[0]));
    EXPECT_TRUE(WorldPVS::IsMaterialTransparent(rp->materials[1]));
    EXPECT_FALSE(WorldPVS::IsMaterialTransparent(rp->materials[2])); // no texture: opaque
    WorldTransparencyPipeline pipeline;
    pipeline.Create(&world);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    auto& draws = kit::gfx::NullDeviceRecord().draws;
    // Drops whatever was recorded during set-up, so the counts cover one pass only.
    draws.clear();
    WorldPVS::RenderWorld(&world);
    // The first pass draws the road and the untextured triangle, whose texture handle is 0. The
    // fence is left for the pipeline.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].textureRaster, kit::gfx::RasterHandle(road->raster));
    EXPECT_EQ(draws[1].textureRaster, 0);
    draws.clear();
    pipeline.RenderTransparent();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].textureRaster, kit::gfx::RasterHandle(fence->raster));
    // The filter is read after the transparent pass, so this is the state that the pass leaves
    // behind.
    int32_t filter = 0;
    kit::gfx::RenderStateGet(kit::gfx::kStateTextureFilter, filter);
    EXPECT_EQ(filter, kit::gfx::kFilterLinearMipLinear);
    camera->EndUpdate();
    pipeline.Destroy();
    kit::gfx::TextureDestroy(road);
    kit::gfx::TextureDestroy(fence);
}

TEST_F(VisibilityTest, AnInstancedWorldDrawsOnlySectorsOfTheFrameMask) {
    StartGraphics(160, 120);
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    kit::gfx::World* rp = world.GetRpWorld();
    rp->materials.push_back(kit::gfx::MaterialCreate());
    for (int i = 0; i < 2; ++i) {
        auto* sector = new kit::gfx::WorldSector;
        // Both sectors have the same box and triangle in front of the camera, so only their masks
        // can make one of them disappear.
        sector->box = {{-1, -1, 4}, {1, 1, 6}};
        sector->positions = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}};
        sector->triangles = {{{0, 1, 2}, 0}};
        kit::gfx::WorldAddSector(rp, sector);
        uint8_t* data = kit::gfx::WorldSectorGetPluginData(sector, WorldPVS::kPluginId);
        ASSERT_NE(data, nullptr);
        // The plugin data holds the sector's mask, eight segments to a byte: bit 0 of byte 4 is
        // segment 4 x 8 = 32.
        data[i == 0 ? 0 : 4] = 1; // segment 0, segment 32
    }
    CircleTrack track(1000);
    WorldPVS::SetTrack(&track);
    world.SetInstanced(true);
    WorldPVS::SetupVisData(&world);
    // 0.51 x 64 = 32.6 puts the camera in segment 32, so the second sector is in view and the
    // first, half a lap away, is not.
    WorldPVS::SetCameraTrackPosition(0.51f, false);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    kit::gfx::NullDeviceRecord().draws.clear();
    WorldPVS::RenderWorld(&world);
    EXPECT_EQ(kit::gfx::NullDeviceRecord().draws.size(), 1u);
    camera->EndUpdate();
}

TEST_F(VisibilityTest, DisplaySettingsKeepDefaultsOfMissingKeysAndWriteInKeyOrder) {
    // The instance is shared by the whole program, so the test sets it to defaults before it
    // starts and again when it is done.
    DisplaySettings* settings = DisplaySettings::Instance();
    *settings = DisplaySettings();
    {
        File* file = FileSystem::Instance()->Open("display.txt", "w");
        ASSERT_NE(file, nullptr);
        // The same Serialize call writes or reads depending on this flag, so both directions
        // follow the same key order.
        AsciiSerializer writer(file, true, "display.txt");
        settings->Serialize(writer, "Display Settings");
        file->Close();
        delete file;
    }
    std::string text = testsupport::ReadFile("display.txt");
    size_t traffic = text.find("trafficShadowCullDistance"), offset = text.find("trafficCullOffset");
    ASSERT_NE(traffic, std::string::npos);
    EXPECT_LT(traffic, offset);
    EXPECT_LT(text.find("weaponPickupCullOffset"), text.find("instancingCullDist"));
    size_t line = text.find("instancingCullDist");
    // Erases one whole line with its newline: from just after the previous newline, for the
    // distance between the two newlines. With newlines at 10 and 30, that is 20 characters
    // starting at 11.
    text.erase(text.rfind('\n', line) + 1, text.find('\n', line) - text.rfind('\n', line));
    testsupport::WriteFile("display.txt", text);
    // 123 is put in memory only. Finding it after the read shows that a missing key leaves the
    // member alone and does not bring back a default. The other member is changed to 0.9 so that
    // reading the 0.5 from the file is visible.
    settings->instancingCullDist = 123;
    settings->bikeAmbientLightingFactor = 0.9f;
    {
        File* file = FileSystem::Instance()->Open("display.txt", "r");
        ASSERT_NE(file, nullptr);
        AsciiSerializer reader(file, false, "display.txt");
        settings->Serialize(reader, "Display Settings");
        file->Close();
        delete file;
    }
    EXPECT_EQ(settings->instancingCullDist, 123.0f); // missing: kept
    EXPECT_EQ(settings->bikeAmbientLightingFactor, 0.5f);
    *settings = DisplaySettings();
}

} // namespace
