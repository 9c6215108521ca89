// The forests: a ClumpForest's copies at the triangle centres of its position model,
// keyed by lap fraction and sorted, and the stretch of them a frame draws; a
// BillboardForest's quads, their window, fade, blink and batches.
#include "elements/BillboardForest.h"
#include "elements/ClumpForest.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "render/Immediate3DCache.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/elements/ElementTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"
#include "game/GameParameters.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/null.h"
#include "kit/gfx/geometry.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/TrackView.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "tests/render/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

namespace gfx = kit::gfx;

// A straight track along x: the lap fraction is x over the length, not wrapped (so
// points before the start and past the end give fractions outside [0, 1)).
class StraightTrack : public TrackView {
public:
    explicit StraightTrack(float length) : length(length) {}
    float GetLength() const override { return length; }
    float WorldToTrackSpace(const Vector3& p) const override { return p.x / length; }
    void TrackSpaceToWorld(float d, float lateral, Vector3& point, Vector3& direction) const override {
        point = Vector3(d * length, 0, lateral);
        direction = Vector3(1, 0, 0);
    }
    float length;
};

constexpr float kTrackLength = 2000.0f;

class ClumpForestTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        WorldPVS::SetTrack(&track);
        ASSERT_TRUE(RenderWare::CreateWorld(&world));
        WorldPVS::SetupVisData(&world);
    }
    void TearDown() override {
        GameParameters::Instance()->player_count = 1;
        WorldPVS::Reset();
        NullGraphics::TearDown();
    }
    // The lap fractions of the copies a frame draws with the camera at `camera`.
    static std::vector<float> Drawn(const std::vector<ClumpForest::Instance>& list, float camera) {
        WorldPVS::SetCameraTrackPosition(camera, false);
        std::vector<size_t> visible;
        ClumpForest::VisibleInstances(list, visible);
        std::vector<float> keys;
        for (size_t i : visible)
            keys.push_back(list[i].trackPosition);
        return keys;
    }
    StraightTrack track{kTrackLength};
    World world;
};

// A geometry of one triangle per centre x (its corners around (x, 0, z)).
gfx::Geometry* Triangles(const std::vector<std::pair<float, float>>& centres) {
    gfx::Geometry* g = gfx::GeometryCreate(int(centres.size() * 3), int(centres.size()), gfx::kGeometryPositions);
    for (size_t i = 0; i < centres.size(); ++i) {
        auto [x, z] = centres[i];
        g->positions[i * 3] = {x - 3, 0, z};
        g->positions[i * 3 + 1] = {x + 3, 3, z};
        g->positions[i * 3 + 2] = {x, -3, z + 6};
        auto v = uint16_t(i * 3);
        g->triangles[i] = {{v, uint16_t(v + 1), uint16_t(v + 2)}, 0};
    }
    return g;
}

TEST_F(ClumpForestTest, CopiesStandAtTriangleCentresKeyedWrappedAndInAStableOrder) {
    // Keys -0.2 and 1.3 wrap to 0.8 and 0.3; two centres share 0.3 and keep their
    // triangle order; an atomic with no triangles and one with no geometry add none.
    gfx::Geometry* first = Triangles({{-0.2f * kTrackLength, 1}, {1.3f * kTrackLength, 2}});
    gfx::Geometry* second = Triangles({{0.3f * kTrackLength, 3}});
    gfx::Geometry* empty = gfx::GeometryCreate(0, 0, gfx::kGeometryPositions);
    std::vector<gfx::Atomic*> atomics;
    for (gfx::Geometry* g : {first, empty, second, static_cast<gfx::Geometry*>(nullptr)}) {
        gfx::Atomic* atomic = gfx::AtomicCreate();
        if (g) {
            gfx::AtomicSetGeometry(atomic, g);
            gfx::GeometryDestroy(g);
        }
        atomics.push_back(atomic);
    }
    std::vector<ClumpForest::Instance> list = ClumpForest::InstancesOf(atomics, &track);
    ASSERT_EQ(list.size(), 3u);
    const float keys[3] = {0.3f, 0.3f, 0.8f};
    const float zs[3] = {4, 5, 3}; // the triangle order of equal keys: 2 then 3
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(list[i].trackPosition, keys[i], 1e-5f) << i;
        EXPECT_NEAR(list[i].position.z, zs[i], 1e-5f) << i;
        EXPECT_NEAR(list[i].position.y, 0, 1e-5f) << i;
        EXPECT_EQ(list[i].scale, 1.0f);
    }
    EXPECT_TRUE(ClumpForest::InstancesOf({atomics[1], atomics[3]}, &track).empty());
    // A centre exactly one lap on is stored as 0, not 1.
    StraightTrack sixHundredMetres(0.3f * kTrackLength);
    EXPECT_EQ(ClumpForest::InstancesOf({atomics[2]}, &sixHundredMetres).at(0).trackPosition, 0.0f);
    for (gfx::Atomic* atomic : atomics)
        gfx::AtomicDestroy(atomic);
}

TEST_F(ClumpForestTest, TheWindowReachesThreeHundredMetresAheadNotThreeHundredAndTwenty) {
    // The window is centred 20 m ahead of the camera and reaches 290 m either way.
    const float camera = 0.5f;
    std::vector<ClumpForest::Instance> list;
    for (float metres : {-275.0f, -265.0f, 0.0f, 300.0f, 320.0f})
        list.push_back({{}, 1, camera + metres / kTrackLength});
    EXPECT_EQ(Drawn(list, camera), (std::vector<float>{list[1].trackPosition, list[2].trackPosition,
                                                       list[3].trackPosition}));
    // Across the start line: the camera 100 m before it sees 150 m past it.
    std::vector<ClumpForest::Instance> wrapped = {{{}, 1, 0.075f}, {{}, 1, 0.2f}, {{}, 1, 0.96f}};
    EXPECT_EQ(Drawn(wrapped, 0.95f), (std::vector<float>{0.96f, 0.075f}));
}

TEST_F(ClumpForestTest, TheSearchedWindowDrawsWhatAFullScanDraws) {
    std::mt19937 random(56);
    std::uniform_real_distribution<float> lap(0.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        std::vector<ClumpForest::Instance> list(500);
        for (ClumpForest::Instance& instance : list)
            instance.trackPosition = lap(random);
        // Some copies at exactly the window's ends and at the start line.
        list[0].trackPosition = 0.0f;
        const float camera = round < 4 ? 0.99f - 0.01f * float(round) : lap(random);
        const float centre = camera + ClumpForest::kViewOffset / kTrackLength;
        const float reach = ClumpForest::kViewDistance / kTrackLength;
        list[1].trackPosition = std::fmod(centre + reach, 1.0f);
        list[2].trackPosition = std::fmod(centre - reach + 1.0f, 1.0f);
        std::vector<ClumpForest::Instance> sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](auto& a, auto& b) { return a.trackPosition < b.trackPosition; });
        WorldPVS::SetCameraTrackPosition(camera, false);
        std::vector<float> scanned;
        for (const ClumpForest::Instance& instance : sorted) {
            if (WorldPVS::IsInViewRange(instance.trackPosition, ClumpForest::kViewDistance,
                                        ClumpForest::kViewOffset))
                scanned.push_back(instance.trackPosition);
        }
        std::vector<float> drawn = Drawn(sorted, camera);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, scanned) << "camera " << camera;
        EXPECT_FALSE(scanned.empty());
    }
}

int renders = 0;
void CountRender(Clump*) { ++renders; }

TEST_F(ClumpForestTest, OnePlayerDrawsTheCopiesInRangeTwoPlayersNone) {
    ClumpForest forest;
    std::vector<ClumpForest::Instance> list;
    for (float metres : {100.0f, 200.0f, 300.0f, 900.0f})
        list.push_back({{metres, 0, 10}, 1, 0});
    forest.SetInstances(list, &track);
    forest.GetInstancedClump().SetPreRenderCallback(CountRender);
    WorldPVS::SetCameraTrackPosition(0.0f, false);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    for (int players : {1, 2}) {
        GameParameters::Instance()->player_count = players;
        renders = 0;
        ASSERT_TRUE(camera->BeginUpdate());
        forest.Render();
        camera->EndUpdate();
        EXPECT_EQ(renders, players == 1 ? 3 : 0) << players << " players";
    }
    // The last copy drawn was moved to its own place.
    EXPECT_EQ(forest.GetInstancedClump().GetPosition()->x, 300.0f);
}

// The clip-space positions of the drawn vertices inside the view volume (those of
// copies out of view fall outside it), rounded and sorted.
std::vector<std::array<long, 3>> VerticesInView(const std::vector<gfx::NullDraw>& draws) {
    constexpr float kGrain = 1e3f;
    std::vector<std::array<long, 3>> seen;
    for (const gfx::NullDraw& draw : draws) {
        for (size_t v = 0; v + 3 < draw.clip.size(); v += 4) {
            const float x = draw.clip[v], y = draw.clip[v + 1], z = draw.clip[v + 2], w = draw.clip[v + 3];
            if (w > 0 && std::fabs(x) <= w && std::fabs(y) <= w && std::fabs(z) <= w)
                seen.push_back(
                    {std::lround(x / w * kGrain), std::lround(y / w * kGrain), std::lround(z / w * kGrain)});
        }
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST_F(ClumpForestTest, MergedRunsShowWhatCopyByCopyShows) {
    // Copies both sides of a road along x, every 6 m from 10 m to 400 m, the camera at
    // the start looking down it: the window (to 310 m) cuts a run, most runs stand
    // whole in view, the first ones only partly.
    ClumpForest forest;
    std::vector<ClumpForest::Instance> list;
    for (float x = 10; x <= 400; x += 6)
        for (float z : {-8.0f, 8.0f})
            list.push_back({{x, 0, z}, 1, 0});
    forest.SetInstances(list, &track);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    camera->SetClipPlanes(1, 1000);
    gfx::Matrix* view = gfx::FrameGetMatrix(camera->GetFrame());
    *view = gfx::Matrix{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 3, 0}};
    gfx::FrameUpdateObjects(camera->GetFrame());
    WorldPVS::SetCameraTrackPosition(0.0f, false);
    const auto frame = [&](auto draw) {
        gfx::NullDeviceRecord() = {};
        EXPECT_TRUE(camera->BeginUpdate());
        draw();
        camera->EndUpdate();
        return gfx::NullDeviceRecord().draws;
    };
    const std::vector<gfx::NullDraw> merged = frame([&] { forest.Render(); });
    ASSERT_GT(forest.GetRunLength(), 1);
    EXPECT_GT(forest.GetCopiesDrawnInRuns(), forest.GetDrawnCopies() / 2);
    const std::vector<gfx::NullDraw> oneByOne = frame([&] {
        std::vector<size_t> visible;
        ClumpForest::VisibleInstances(forest.GetInstances(), visible);
        for (size_t i : visible) {
            forest.GetInstancedClump().SetPosition(forest.GetInstances()[i].position);
            forest.GetInstancedClump().Update(0.0f);
            forest.GetInstancedClump().Render();
        }
    });
    EXPECT_LT(merged.size(), oneByOne.size() / 2);
    const auto seen = VerticesInView(oneByOne);
    EXPECT_FALSE(seen.empty());
    const auto mergedSeen = VerticesInView(merged);
    EXPECT_EQ(mergedSeen.size(), seen.size());
    EXPECT_TRUE(mergedSeen == seen);
    // New copies make new runs: none beyond the window now, nothing drawn.
    forest.SetInstances({{{600, 0, 8}, 1, 0}}, &track);
    EXPECT_TRUE(frame([&] { forest.Render(); }).empty());
}

// The billboard forest ------------------------------------------------------------

// Goes through the settings as a writer does: the values stay, nothing is loaded.
class WritingSerializer : public elementtest::EditingSerializer {
public:
    bool IsWriting() override { return true; }
};

class BillboardForestTest : public ClumpForestTest {
protected:
    void SetUp() override {
        ClumpForestTest::SetUp();
        const std::vector<uint8_t> tga = content::EncodeTga(4, 4, 32, std::vector<uint8_t>(4 * 4 * 4, 200));
        testsupport::WriteFile("data/sprite.tga", std::string(tga.begin(), tga.end()));
        FileSystem::Instance()->SetPath("<PP>", "data\\");
        RwInstallFileSystem();
        Immediate3DCache::Instance()->Init();
        RwGraphics::Instance()->SetCamera(RwGraphics::Instance()->GetPrimaryCamera(), false);
        Texture* sprite = TextureManager::Instance()->GetTexture("<PP>\\sprite.tga", nullptr, true);
        ASSERT_NE(sprite, nullptr);
        forest.SetTexture(sprite);
    }
    void TearDown() override {
        Immediate3DCache::Instance()->Exit();
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<PP>");
        ClumpForestTest::TearDown();
    }
    // Quads at these lap fractions (their centres on the straight track), kept as given.
    void Place(const std::vector<float>& keys) {
        std::vector<BillboardForest::Quad> list;
        for (float key : keys)
            list.push_back({{key * kTrackLength, 0, 10}, 1, key, 0});
        forest.SetQuads(list, &track);
    }
    // One frame with the camera at lap fraction `camera`: the draws it made.
    std::vector<gfx::NullDraw> Frame(float camera) {
        WorldPVS::SetCameraTrackPosition(camera, false);
        gfx::NullDeviceRecord() = {};
        Camera* view = RwGraphics::Instance()->GetPrimaryCamera();
        EXPECT_TRUE(view->BeginUpdate());
        forest.Render();
        view->EndUpdate();
        return gfx::NullDeviceRecord().draws;
    }
    // The alpha of each quad drawn (its first vertex's), in drawing order.
    static std::vector<int> Alphas(const std::vector<gfx::NullDraw>& draws) {
        std::vector<int> alphas;
        for (const gfx::NullDraw& draw : draws)
            for (size_t v = 0; v < draw.colours.size(); v += 4)
                alphas.push_back(int(draw.colours[v] >> 24));
        return alphas;
    }
    BillboardForest forest;
};

TEST(BillboardForestSize, TheCentreFixesTheSizeBetweenTheTwo) {
    // |x + y + z| = 1.23456: k = 12345 mod 10000 = 2345, on either side of 0.
    for (const Vector3& centre : {Vector3(1.0f, 0.2f, 0.03456f), Vector3(-1.23456f, 0, 0)})
        EXPECT_NEAR(BillboardForest::SizeAt(centre, 6, 11), 6 + 0.2345f * 5, 1e-4f);
    EXPECT_FLOAT_EQ(BillboardForest::SizeAt(Vector3(3, 0, 0), 6, 11), 6.0f);
    EXPECT_FLOAT_EQ(BillboardForest::SizeAt(Vector3(NAN, 0, 0), 6, 11), 6.0f);
    // Bottom stands the quad on its spot, Top hangs it from it.
    EXPECT_NEAR(BillboardForest::Aligned({0, 1, 0}, 2, BillboardForest::kAlignBottom).y, 1 + 1.41421f, 1e-4f);
    EXPECT_EQ(BillboardForest::Aligned({0, 1, 0}, 2, BillboardForest::kAlignCenter).y, 1.0f);
    EXPECT_NEAR(BillboardForest::Aligned({0, 1, 0}, 2, BillboardForest::kAlignTop).y, 1 - 1.41421f, 1e-4f);
}

TEST(BillboardForestWindow, LowerBoundsFindBothEnds) {
    const auto keyed = [](const std::vector<float>& keys) {
        std::vector<BillboardForest::Quad> list;
        for (float key : keys)
            list.push_back({{}, 1, key, 0});
        return list;
    };
    const auto key = [](const BillboardForest::Quad& quad) { return quad.trackPosition; };
    const struct Case {
        const char* name;
        std::vector<float> keys;
        float x;
        size_t expected;
    } cases[] = {
        {"exact hit on the first", {0.1f, 0.2f, 0.3f}, 0.1f, 0},
        {"exact hit in the middle", {0.1f, 0.2f, 0.3f, 0.4f}, 0.3f, 2},
        {"equal keys: the first of them", {0.1f, 0.2f, 0.2f, 0.2f, 0.3f}, 0.2f, 1},
        {"between keys", {0.1f, 0.2f, 0.3f}, 0.25f, 2},
        {"past every key: the count", {0.1f, 0.2f, 0.3f}, 0.35f, 3},
        {"one quad, at it", {0.5f}, 0.5f, 0},
        {"one quad, past it", {0.5f}, 0.6f, 1},
        {"none", {}, 0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(track_window::LowerBound(keyed(c.keys), c.x, key), c.expected) << c.name;
    // A 3000 m lap with the camera at 0.99: from 0.99 - 10 / 3000 to the end, then from
    // the start line to 0.99 - 10 / 3000 + 200 / 3000 - 1.
    const std::vector<BillboardForest::Quad> list = keyed({0.0f, 0.05f, 0.0534f, 0.5f, 0.986f, 0.9867f, 0.999f});
    const BillboardForest::Window window = BillboardForest::WindowAt(list, 0.99f, 3000, false);
    EXPECT_TRUE(window.stretch.wraps);
    EXPECT_EQ(window.stretch.first, 5u);
    EXPECT_EQ(window.stretch.last, 2u);
    EXPECT_NEAR(window.fadeStart, (0.8f * 200 - 10) / 3000, 1e-6f);
    EXPECT_NEAR(window.fadeLength, 0.2f * 200 / 3000, 1e-6f);
}

TEST(BillboardForestWindow, TheFadeRunsOnTheLapDistanceAheadAcrossTheStartLine) {
    // The window runs from 10 m behind the camera to 190 m ahead; its last 40 m fade.
    std::vector<BillboardForest::Quad> none;
    const BillboardForest::Window window = BillboardForest::WindowAt(none, 0.99f, 3000, false);
    const float metre = 1.0f / 3000;
    const struct Case {
        float key;
        float fade;
    } cases[] = {
        {0.99f - 10 * metre, 1.0f},       // behind the camera
        {0.99f + 20 * metre - 1, 1.0f},   // past the start line, before the fade
        {0.99f + 150 * metre - 1, 1.0f},  // where the fade starts
        {0.99f + 165 * metre - 1, 0.625f}, // 15 m into its 40 m
        {0.99f + 190 * metre - 1, 0.0f},  // at the window's end
    };
    for (const Case& c : cases) {
        BillboardForest::Quad quad;
        quad.trackPosition = track_window::WrapLapFraction(c.key);
        EXPECT_NEAR(BillboardForest::FadeOf(quad, window), c.fade, 2e-3f) << c.key;
    }
}

TEST(BillboardForestBlink, ARemainderOncePastAPeriodNeverWithNone) {
    EXPECT_FLOAT_EQ(BillboardForest::AdvanceBlink(0.3f, 2.5f, 0.4f, 0.4f), 0.4f); // 2.8 = 3 periods + 0.4
    EXPECT_FLOAT_EQ(BillboardForest::AdvanceBlink(0.3f, 0.1f, 0.4f, 0.4f), 0.4f);
    EXPECT_FLOAT_EQ(BillboardForest::AdvanceBlink(0.3f, 5.0f, 0, 0), 5.3f);
}

TEST_F(BillboardForestTest, SettingsSeedTheBlinkPhases) {
    Place({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    WritingSerializer writing;
    // A positive delay starts every quad at minus it; a negative one at random points
    // within its magnitude.
    forest.blinkStartDelay = 0.5f;
    forest.Serialize(writing, "Lamps");
    for (const BillboardForest::Quad& quad : forest.GetQuads())
        EXPECT_FLOAT_EQ(quad.blinkTimer, -0.5f);
    forest.blinkStartDelay = -2.0f;
    forest.Serialize(writing, "Lamps");
    std::vector<float> timers;
    for (const BillboardForest::Quad& quad : forest.GetQuads()) {
        EXPECT_GE(quad.blinkTimer, 0.0f);
        EXPECT_LE(quad.blinkTimer, 2.0f);
        timers.push_back(quad.blinkTimer);
    }
    std::sort(timers.begin(), timers.end());
    EXPECT_LT(timers.front(), timers.back());
}

TEST_F(BillboardForestTest, OnePlayerDrawsTheFadedWindowTwoPlayersNone) {
    // The camera 10 m before the start line: quads 5 m behind it, 150 m and 170 m ahead
    // (half faded) and 250 m ahead (beyond the window).
    const float metre = 1.0f / kTrackLength;
    Place({1 - 15 * metre, 160 * metre, 140 * metre, 240 * metre});
    for (int players : {1, 2}) {
        GameParameters::Instance()->player_count = players;
        const std::vector<gfx::NullDraw> draws = Frame(1 - 10 * metre);
        EXPECT_EQ(Alphas(draws), (players == 1 ? std::vector<int>{255, 255, 127} : std::vector<int>{}))
            << players << " players";
    }
    GameParameters::Instance()->player_count = 1;
    // Without the visibility check every quad is drawn whole.
    forest.disableVisibilityCheck = true;
    EXPECT_EQ(Alphas(Frame(0.5f)), (std::vector<int>{255, 255, 255, 255}));
    // A blinking quad past its on time is not drawn.
    forest.isBlinking = true;
    forest.blinkOnTime = 0.4f;
    forest.blinkOffTime = 0.4f;
    forest.Update(0.5f);
    EXPECT_TRUE(Frame(0.5f).empty());
    forest.Update(0.4f);
    EXPECT_EQ(Alphas(Frame(0.5f)).size(), 4u);
}

TEST_F(BillboardForestTest, TwentyThousandQuadsGoInTwoBatchesWithTheAlphaLeftAlone) {
    forest.disableVisibilityCheck = true;
    Place(std::vector<float>(20000, 0.5f));
    const std::vector<gfx::NullDraw> draws = Frame(0.5f);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertexCount, BillboardForest::kMaxBatchQuads * 4);
    EXPECT_EQ(draws[0].indexCount, BillboardForest::kMaxBatchQuads * 6);
    EXPECT_EQ(draws[1].vertexCount, (20000 - BillboardForest::kMaxBatchQuads) * 4);
    EXPECT_EQ(forest.GetDrawnBatches(), 2);
    for (const gfx::NullDraw& draw : draws)
        EXPECT_EQ(draw.colourWriteMask, gfx::kWriteRgb);
    int lastMask = -1;
    for (const auto& [state, value] : gfx::NullDeviceRecord().stateSets)
        if (state == gfx::kStateColourWriteMask)
            lastMask = value;
    EXPECT_EQ(lastMask, gfx::kWriteAll);
}

} // namespace
