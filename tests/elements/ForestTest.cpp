// The forests: a ClumpForest's copies at the triangle centres of its position model,
// keyed by lap fraction and sorted, and the stretch of them a frame draws.
#include "elements/ClumpForest.h"
#include "game/GameParameters.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/TrackView.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "tests/render/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
