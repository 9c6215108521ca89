// The stun gun's arc: the strip of each pass as a pure function (segments, ends,
// jitter, the texture coordinates), arming and disarming, and the arc with its glows
// drawn on the GL device against a stored picture.
#include "riders/LightningArc.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "game/GameSettings.h"
#include "render/TextureManager.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Strip = Vector3[LightningArc::kMaxVertices];

// Leaves the points on the straight line, so counts and positions can be checked exactly.
float NoJitter() { return 0.0f; }
// +1, -1, +1, ...: every inner point moved by the full amplitude.
float flip = 1.0f;
// The sign carries over between calls and tests, so a check on a moved point has to compare sizes
// and not signs.
float FullJitter() {
    flip = -flip;
    return flip;
}

float LineDistance(const Vector3& point, const Vector3& from, const Vector3& to) {
    const Vector3 along = to - from;
    // The foot of the perpendicular as a fraction of the line. It is not clamped, so the line
    // counts as endless, and the two ends must differ or this divides by zero.
    const float t = (point - from).Dot(along) / along.LengthSquared();
    return (point - (from + along * t)).Length();
}

} // namespace

TEST(LightningArc, EachPassSplitsTheLineIntoItsSegmentsUpTo50) {
    const Vector3 from(1.0f, 2.0f, 3.0f);
    struct Case {
        int pass;
        float length;
        // Two vertices a point, one point more than segments. The rows fit segments of 0.08, 0.18
        // and 0.28 for passes 1 to 3, rounded down: 0.85 / 0.08 gives 10 segments and 22 vertices.
        // Less than one segment gives 0, and 50 segments cap it at 102.
        int vertices;
    } cases[] = {
        {1, 0.079f, 0},   {1, 0.081f, 4},   {2, 0.179f, 0}, {2, 0.181f, 4},  {3, 0.279f, 0},
        {3, 0.281f, 4},   {1, 0.85f, 22},   {3, 2.9f, 22},  {1, 3.99f, 100}, {1, 4.01f, 102},
        {1, 100.0f, 102}, {3, 100.0f, 102}, {2, 0.0f, 0},
    };
    Strip strip;
    for (const Case& c : cases) {
        // The direction has length 1 (0.36 + 0.64), so the factor is the length of the line.
        const Vector3 to = from + Vector3(0.6f, 0.0f, 0.8f) * c.length;
        EXPECT_EQ(LightningArc::BuildStrip(c.pass, from, to, 0.5f, NoJitter, strip), c.vertices)
            << "pass " << c.pass << " over " << c.length;
    }
}

TEST(LightningArc, TheStripKeepsItsEndsAndJittersWithinItsPass) {
    const Vector3 from(-2.0f, 1.0f, 0.5f), to(3.0f, 1.4f, -1.0f);
    const float h = 0.75f;
    Strip strip;
    for (int pass = 1; pass <= LightningArc::kPasses; ++pass) {
        for (auto jitter : {NoJitter, FullJitter, RandomSigned}) {
            const int count = LightningArc::BuildStrip(pass, from, to, h, jitter, strip);
            // Stops here on a short strip, since the checks below index from its end and need
            // inner points.
            ASSERT_GT(count, 4);
            // The ends exactly, above and below.
            EXPECT_EQ(strip[0].x, from.x);
            EXPECT_EQ(strip[0].y, from.y + h);
            EXPECT_EQ(strip[1].y, from.y - h);
            EXPECT_EQ(strip[count - 2].x, to.x);
            EXPECT_EQ(strip[count - 2].z, to.z);
            EXPECT_EQ(strip[count - 1].y, to.y - h);
            // Later passes swing wider: 0.1, 0.2 and 0.3.
            const float amplitude = 0.1f * float(pass);
            for (int i = 0; i < count; i += 2) {
                // Each pair is one point, h above and below.
                EXPECT_FLOAT_EQ(strip[i].x, strip[i + 1].x);
                EXPECT_NEAR(strip[i].y - strip[i + 1].y, 2.0f * h, 1e-5f);
                // The lower vertex raised by h gives back the point the pair was built around.
                const Vector3 point = strip[i + 1] + Vector3(0.0f, h, 0.0f);
                const float off = LineDistance(point, from, to);
                // Each axis may move by the amplitude, so a point strays at most amplitude times
                // the root of 3: about 0.35 for pass 2.
                EXPECT_LE(off, amplitude * std::sqrt(3.0f) + 1e-5f) << pass << " " << i;
                if (jitter == NoJitter) {
                    EXPECT_LT(off, 1e-5f);
                }
            }
        }
    }
    // The full jitter moves an inner point by the amplitude on each axis.
    const int count = LightningArc::BuildStrip(2, from, to, h, FullJitter, strip);
    ASSERT_GT(count, 4);
    // The first inner point without jitter. A strip of count vertices has count / 2 - 1 segments,
    // and vertices 2 and 3 form this point's pair.
    const Vector3 straight = from + (to - from) * (1.0f / float(count / 2 - 1));
    const Vector3 moved = strip[3] + Vector3(0.0f, h, 0.0f) - straight;
    EXPECT_NEAR(std::fabs(moved.x), 0.2f, 1e-5f);
    EXPECT_NEAR(std::fabs(moved.y), 0.2f, 1e-5f);
    EXPECT_NEAR(std::fabs(moved.z), 0.2f, 1e-5f);
}

TEST(LightningArc, TextureCoordinatesRunAlongAndAlternateAcross) {
    float uv[2 * LightningArc::kMaxVertices];
    LightningArc::StripTextureCoordinates(uv);
    for (int i : {0, 1, 2, 50, 100, 101}) {
        // The last of the 102 vertices has index 101, so the first coordinate runs from 0 to 1.
        // The second is 0 on the upper vertex of a pair and 1 on the lower.
        EXPECT_EQ(uv[2 * i], float(i) / 101.0f) << i;
        EXPECT_EQ(uv[2 * i + 1], float(i % 2)) << i;
    }
}

TEST(LightningArc, SetEndsArmsOneRenderAndReleaseIsHarmlessTwice) {
    // No textures here: the arc is made all the same, its miss told at most once.
    LightningArc first, second;
    EXPECT_FALSE(first.IsArmed());
    // Lengths are not negative, so a sum of 0 means both ends are at the origin.
    EXPECT_EQ(first.start.Length() + first.end.Length(), 0.0f);
    first.start = Vector3(0.0f, 1.0f, 0.0f);
    first.end = Vector3(1.0f, 1.0f, 0.0f);
    first.SetEnds(0.02f, false);
    EXPECT_TRUE(first.IsArmed());
    first.Release();
    first.Release();
    EXPECT_FALSE(first.IsArmed());
    const std::string log = testsupport::ReadLog();
    const size_t miss = log.find("blitz.tga not found");
    // The message may be absent, so only a second one is an error.
    if (miss != std::string::npos) {
        EXPECT_EQ(log.find("blitz.tga not found", miss + 1), std::string::npos) << "told once";
    }
}

namespace {

class LightningArcPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(nullptr);
        // A fatal failure inside StartGraphics returns from that function only, so it has to be
        // asked for here before the device is used.
        if (HasFatalFailure())
            return;
        TextureManager::Instance()->Init();
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", (testsupport::RunFolder() + "/data/pc").c_str());
        files->SetPath("<TP>", "pc");
        *GameSettings::Instance() = GameSettings();
    }
    void TearDown() override {
        // Textures are released while the graphics device still exists.
        TextureManager::Instance()->Clear();
        FileSystem::Instance()->ClearPaths();
        StopGraphics(nullptr);
    }
    void Draw(LightningArc& arc) {
        ASSERT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0.05f, 0.05f, 0.1f, 1), 3);
        arc.Render();
        primary->EndUpdate();
    }
};

} // namespace

TEST_F(LightningArcPicture, TheArcAndItsGlowsBetweenTwoPoints) {
    LightningArc arc;
    // The jitter is random, so a fixed seed is needed for the picture to match the stored one.
    SeedRandom(11);
    arc.start = Vector3(-1.2f, -0.2f, 0.0f);
    arc.end = Vector3(1.1f, 0.3f, -0.2f);
    arc.SetEnds(0.02f, true);
    LookAt({0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    Draw(arc);
    testsupport::Picture drawn = Read();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("lightning_arc", drawn));
    // The bolt's core is bright.
    int bright = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            bright += drawn.At(x, y)[0] + drawn.At(x, y)[1] + drawn.At(x, y)[2] > 3 * 200 ? 1 : 0;
    // Counts pixels whose three channels add up to more than 600, an average above 200 each.
    EXPECT_GT(bright, 100);
    EXPECT_EQ(testsupport::ReadLog().find("LightningArc: texture"), std::string::npos)
        << testsupport::ReadLog();

    // Not armed again: nothing but the background.
    Draw(arc);
    testsupport::Picture empty = Read();
    int lit = 0;
    for (int y = 0; y < empty.height; ++y)
        for (int x = 0; x < empty.width; ++x)
            lit += empty.At(x, y)[0] > 30 ? 1 : 0;
    // The background's red of 0.05 is about 13 of 255, well under the limit of 30, so it does not
    // count as lit.
    EXPECT_EQ(lit, 0);
}
