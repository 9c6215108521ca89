// Track space on analytic tracks: a ring (centre radius 100 m, 10 m wide) and an oval
// whose back straight runs 20 m higher, edges written as spline files.
#include "physics/TrackPath.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/TalvernFileSystem.h"
#include "game/GameParameters.h"
#include "kit/gfx/spline.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

void WriteSpline(const std::string& path, const std::vector<Vector3>& points) {
    std::vector<kit::gfx::V3> kitPoints;
    for (const Vector3& p : points) {
        kitPoints.push_back({p.x, p.y, p.z});
    }
    kit::gfx::Spline* spline =
        kit::gfx::SplineCreate(int(kitPoints.size()), kit::gfx::kSplineClosed, kitPoints.data());
    std::vector<uint8_t> bytes;
    kit::gfx::SplineWrite(spline, bytes);
    kit::gfx::SplineDestroy(spline);
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Angle a from the start line; travel turns so that the inner edge is on the left.
Vector3 RingPoint(float radius, float a) { return {radius * std::cos(a), 0, -radius * std::sin(a)}; }

std::vector<Vector3> RingEdge(float radius, int count) {
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(RingPoint(radius, 2 * kPi * float(i) / float(count)));
    }
    return points;
}

std::vector<Vector3> Reversed(std::vector<Vector3> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

// Front straight along +x at height 0 (z = 0), back straight at z = 35 and height 20,
// joined by half circles; the edges 3 m to each side of that centre line.
std::vector<Vector3> OvalEdge(float side) {
    std::vector<Vector3> points;
    const float straight = 150, radius = 17.5f;
    auto add = [&](Vector3 centre, Vector3 forward) {
        const Vector3 left(forward.z, 0, -forward.x);
        points.push_back(centre + left * side);
    };
    for (float x = 0; x < straight; x += 5) {
        add({x, 0, 0}, {1, 0, 0});
    }
    for (int i = 0; i < 12; ++i) {
        const float a = kPi * float(i) / 12.0f;
        const float h = 20.0f * float(i) / 12.0f;
        add({straight + radius * std::sin(a), h, radius - radius * std::cos(a)},
            {std::cos(a), 0, std::sin(a)});
    }
    for (float x = straight; x > 0; x -= 5) {
        add({x, 20, 2 * radius}, {-1, 0, 0});
    }
    for (int i = 0; i < 12; ++i) {
        const float a = kPi * float(i) / 12.0f;
        const float h = 20.0f - 20.0f * float(i) / 12.0f;
        add({-radius * std::sin(a), h, radius + radius * std::cos(a)}, {-std::cos(a), 0, -std::sin(a)});
    }
    return points;
}

struct Path : ::testing::Test {
    void SetUp() override {
        mkdir("level", 0755);
        mkdir("level/objects", 0755);
        FileSystem::Instance()->SetPath("<CLP>", "level");
        RwInstallFileSystem();
    }
    void TearDown() override {
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CLP>");
    }
    static void WriteRing() {
        WriteSpline("level/objects/street_left.spl", RingEdge(95, 128));
        WriteSpline("level/objects/street_right.spl", RingEdge(105, 128));
    }
    static float RadiusOf(const Vector3& p) { return std::sqrt(p.x * p.x + p.z * p.z); }
    static float AngleOf(const Vector3& p) {
        float a = std::atan2(-p.z, p.x);
        return a < 0 ? a + 2 * kPi : a;
    }
};

} // namespace

TEST_F(Path, RingTrackSpaceToWorld) {
    WriteRing();
    TrackPath path;
    ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
    EXPECT_EQ(testsupport::ReadLog().find("could not find intersection"), std::string::npos);
    EXPECT_NEAR(path.GetLength(), 2 * kPi * 100, 0.03f * 2 * kPi * 100);
    // The right points lie on chords of the right samples and the edges are chords
    // again between points: up to two sags of a 10 m chord (0.12 m each) inside the
    // outer circle.
    float lastAngle = -1;
    for (float d = 0; d < 0.999f; d += 0.02f) {
        for (float l : {0.0f, 0.25f, 0.5f, 1.0f, 1.4f}) {
            EXPECT_NEAR(RadiusOf(path.TrackSpaceToWorld(d, l)), 95 + 10 * l, 0.2f + 0.1f * l)
                << d << " " << l;
        }
        const float angle = AngleOf(path.TrackSpaceToWorld(d, 0.5f));
        EXPECT_GT(angle + (d > 0.5f && angle < 1.0f ? 2 * kPi : 0.0f), lastAngle) << d;
        lastAngle = angle;
        EXPECT_NEAR(path.GetWidth(d), 10.0f, 0.15f) << d;
        Vector3 direction;
        path.TrackSpaceToWorld(d, 0.5f, &direction);
        EXPECT_NEAR(direction.Length(), 1.0f, 0.01f);
    }
    EXPECT_NEAR(path.GetIdealLateral(0.37f), 0.5f, 1e-6f);

    // The same track as the rendering layer sees it.
    const TrackView* view = path.GetView();
    EXPECT_EQ(view->GetLength(), path.GetLength());
    Vector3 point, direction;
    view->TrackSpaceToWorld(0.3f, 0.5f, point, direction);
    EXPECT_NEAR(RadiusOf(point), 100.0f, 0.2f);
    EXPECT_NEAR(direction.Length(), 1.0f, 0.01f);
    EXPECT_NEAR(view->WorldToTrackSpace(point), 0.3f, 0.002f);
}

TEST_F(Path, RingWorldToTrackSpaceGrid) {
    WriteRing();
    TrackPath path;
    ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
    for (float d = 0.01f; d < 0.995f; d += 0.0325f) {
        for (float l : {-0.5f, 0.0f, 0.3f, 0.5f, 0.8f, 1.0f, 1.5f}) {
            const TrackSpacePosition back = path.WorldToTrackSpace(path.TrackSpaceToWorld(d, l));
            EXPECT_NEAR(back.distance, d, 0.002f) << d << " " << l;
            EXPECT_NEAR(back.lateral, l, 0.02f) << d << " " << l;
        }
    }
    for (const TrackPath::CentreSample& sample : path.GetCentreSamples()) {
        EXPECT_NEAR(path.FindDistance({sample.x, sample.y, sample.z}, -1, false), sample.distance, 0.001f);
    }
    EXPECT_NEAR(path.GetStartDistance(30), 1 - 30 / path.GetLength(), 0.002f);
}

TEST_F(Path, ReversedPairGivesTheSameTrack) {
    WriteRing();
    TrackPath forward;
    ASSERT_TRUE(forward.Init("<CLP>\\objects\\"));
    std::remove("level/objects/street_left.spl");
    std::remove("level/objects/street_right.spl");
    // Driven the other way the outer edge is on the left.
    WriteSpline("level/objects/street_left_rev.spl", Reversed(RingEdge(105, 128)));
    WriteSpline("level/objects/street_right_rev.spl", Reversed(RingEdge(95, 128)));
    TrackPath reversed;
    ASSERT_TRUE(reversed.Init("<CLP>\\objects\\"));
    // The samples are 10 m chords within 0.1 m each, so the two builds may drift
    // apart by up to 0.1 m a sample.
    EXPECT_NEAR(reversed.GetLength(), forward.GetLength(), 0.01f * forward.GetLength());
    for (float a = 0.1f; a < 6.2f; a += 0.3f) {
        for (float radius : {95.5f, 100.0f, 104.5f}) {
            const TrackSpacePosition p = forward.WorldToTrackSpace(RingPoint(radius, a));
            const TrackSpacePosition q = reversed.WorldToTrackSpace(RingPoint(radius, a));
            EXPECT_NEAR(p.distance, q.distance, 0.01f) << a << " " << radius;
            EXPECT_NEAR(p.lateral, q.lateral, 0.02f) << a << " " << radius;
            EXPECT_NEAR(p.lateral, (radius - 95) / 10, 0.03f);
        }
    }
}

TEST_F(Path, CacheFarAwayWidensTheSearch) {
    WriteRing();
    TrackPath path;
    ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
    const float near = path.FindDistance(path.TrackSpaceToWorld(0.1f, 0.5f), 3, true);
    EXPECT_NEAR(near, 0.1f, 0.002f);
    // Put back half a lap away: the window of 10 samples finds nothing close.
    EXPECT_NEAR(path.FindDistance(path.TrackSpaceToWorld(0.6f, 0.5f), 3, true), 0.6f, 0.002f);
    // A short step from the cached sample stays inside the window.
    EXPECT_NEAR(path.FindDistance(path.TrackSpaceToWorld(0.61f, 0.5f), 3, true), 0.61f, 0.002f);
    // Users outside 0 to 9 have no cache but still get the right answer.
    EXPECT_NEAR(path.FindDistance(path.TrackSpaceToWorld(0.3f, 0.5f), 10, true), 0.3f, 0.002f);
    EXPECT_NEAR(path.FindDistance(path.TrackSpaceToWorld(0.3f, 0.5f), -4, true), 0.3f, 0.002f);
}

TEST_F(Path, HeightCountsFourTimes) {
    WriteSpline("level/objects/street_left.spl", OvalEdge(3));
    WriteSpline("level/objects/street_right.spl", OvalEdge(-3));
    TrackPath path;
    ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
    EXPECT_EQ(testsupport::ReadLog().find("could not find intersection"), std::string::npos);
    const float front = path.WorldToTrackSpace({75, 0, 0}).distance;
    const float back = path.WorldToTrackSpace({75, 20, 35}).distance;
    EXPECT_GT(std::fabs(front - back), 0.2f);
    // 20 m above the front straight, 5 m to its side: 5² + (4 x 20)² = 6425 against
    // 30² = 900 to the back straight at the point's own height.
    EXPECT_NEAR(path.WorldToTrackSpace({75, 20, 5}).distance, back, 0.01f);
}

// A distance in an invalid area goes back to where no area holds it, whatever order
// the areas come in.
TEST(RespawnAreas, SkippingEndsOutsideEveryArea) {
    using Areas = std::vector<TrackPath::RespawnArea>;
    struct Case {
        const char* what;
        Areas areas;
        float from, to;
    };
    const Case cases[] = {
        {"outside all", {{0.2f, 0.3f}, {0.5f, 0.6f}}, 0.4f, 0.4f},
        {"one area", {{0.2f, 0.3f}, {0.5f, 0.6f}}, 0.55f, 0.5f},
        {"ascending, touching", {{0.1f, 0.2f}, {0.2f, 0.3f}, {0.3f, 0.4f}}, 0.35f, 0.1f},
        {"descending, touching", {{0.3f, 0.4f}, {0.2f, 0.3f}, {0.1f, 0.2f}}, 0.35f, 0.1f},
        {"overlapping", {{0.2f, 0.35f}, {0.3f, 0.5f}}, 0.45f, 0.2f},
        {"overlapping, descending", {{0.3f, 0.5f}, {0.2f, 0.35f}}, 0.45f, 0.2f},
        {"on an area's start", {{0.2f, 0.3f}}, 0.2f, 0.2f},
        {"no areas", {}, 0.7f, 0.7f},
    };
    for (const Case& c : cases) {
        TrackPath path;
        path.GetInvalidRespawnAreas() = c.areas;
        EXPECT_FLOAT_EQ(path.SkipInvalidRespawnArea(c.from), c.to) << c.what;
    }
}

TEST_F(Path, RespawnAreasAndGates) {
    for (int track : {1, 2, 3, 4, 18, 20, 21}) {
        GameParameters::Instance()->activeTrack = track;
        TrackPath reversed;
        EXPECT_EQ(reversed.GetDirectionSign(),
                  (track == 2 || track == 4 || track == 18 || track == 20) ? -1 : 1);
    }
    GameParameters::Instance()->activeTrack = 1;
    TrackPath path;
    path.GetInvalidRespawnAreas() = {{0.2f, 0.3f}, {0.25f, 0.4f}};
    // 0.35 goes to 0.25, which the first area holds: on to 0.2.
    EXPECT_FLOAT_EQ(path.SkipInvalidRespawnArea(0.35f), 0.2f);
    EXPECT_FLOAT_EQ(path.SkipInvalidRespawnArea(0.28f), 0.2f);
    EXPECT_FLOAT_EQ(path.SkipInvalidRespawnArea(0.5f), 0.5f);
    EXPECT_EQ(TrackPath::GateDistances(4, false), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(TrackPath::GateDistances(2, true), (std::vector<float>{0.0f, 0.5f}));
    EXPECT_TRUE(TrackPath::GateDistances(0, true).empty());
}

TEST_F(Path, GateStandsOnTheEdges) {
    WriteRing();
    TrackPath path;
    ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
    const TrackPath::GateStrips gate = path.BuildGate(0.25f, -0.3f, Color::FromRGBA(1, 1, 1, 0.5f));
    const Vector3 a = path.TrackSpaceToWorld(0.25f, 0), b = path.TrackSpaceToWorld(0.25f, 1);
    // Beam bottoms straddle their edge point; the tall beam reaches 60 m.
    EXPECT_NEAR(((gate.beams[0][2] + gate.beams[0][4]) * 0.5f - a).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR(((gate.beams[3][2] + gate.beams[3][4]) * 0.5f - b).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR(gate.beams[0][1].y - a.y, 60.0f, 1e-3f);
    EXPECT_NEAR(gate.curtain[7].y, a.y + 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(gate.curtainUV[1], -0.3f);
    EXPECT_FLOAT_EQ(gate.curtainUV[3], 0.7f);
    EXPECT_EQ(gate.curtainColours[0].a, 0.0f);
    EXPECT_EQ(gate.curtainColours[2].a, 0.5f);
    // The arch's middle is above the middle of the road.
    const Vector3 middle = (a + b) * 0.5f;
    EXPECT_NEAR(gate.arch[6].x, middle.x, 1e-2f);
    EXPECT_NEAR(gate.arch[6].z, middle.z, 1e-2f);
    EXPECT_GT(gate.arch[6].y, middle.y + 4.0f);
}

TEST_F(Path, LoadFailures) {
    TrackPath missing;
    EXPECT_FALSE(missing.Init("<CLP>\\objects\\"));
    EXPECT_NE(testsupport::ReadLog().find("***ERROR: TrackPath::Load: can't load left TrackPath "
                                          "(<CLP>\\objects\\street_left_rev.spl)!\n"),
              std::string::npos);
    WriteSpline("level/objects/street_left.spl", RingEdge(95, 128));
    TrackPath noRight;
    EXPECT_FALSE(noRight.Init("<CLP>\\objects\\"));
    EXPECT_NE(testsupport::ReadLog().find("can't load right TrackPath (<CLP>\\objects\\street_right.spl)"),
              std::string::npos);
    // Edges of a 2 m ring are too short for 10 m samples.
    WriteSpline("level/objects/street_left.spl", RingEdge(2, 16));
    WriteSpline("level/objects/street_right.spl", RingEdge(3, 16));
    TrackPath tiny;
    EXPECT_FALSE(tiny.Init("<CLP>\\objects\\"));
    EXPECT_NE(testsupport::ReadLog().find("***ERROR: TrackPath::Load: the edges"), std::string::npos);
    EXPECT_EQ(tiny.GetLength(), -1.0f);
}
