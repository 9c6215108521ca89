/*
 * Checks generated models by reading them back and measuring their geometry. The ring world is
 * built in memory, written to bytes and parsed again, while the box, cylinder and pair come from
 * the run folder, which must therefore be built first. The sky is tested by casting rays from its
 * centre against its triangles. The tests share no objects and can run in any order.
 */
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/world.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::vector<uint8_t> Built(const std::string& path) {
    std::string bytes = testsupport::ReadFile(testsupport::RunFolder() + "/" + path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(ModelContent, TheRingWorldHasTwelvePrelitSectorsAndItsTextures) {
    // The ring world no longer goes into the run folder (the track's world took its
    // place): the same checks on the objects the builder would write.
    std::vector<uint8_t> file;
    kit::gfx::World* made = content::MakeRingWorld();
    ASSERT_TRUE(kit::gfx::WorldWrite(made, file));
    // The first world can go once its bytes are in the file buffer; the checks below then see only
    // what survived writing and reading.
    kit::gfx::WorldDestroy(made);
    kit::gfx::World* world = kit::gfx::WorldRead(file.data(), file.size(), false);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->sectors.size(), size_t(content::kRingSectors));
    EXPECT_TRUE(world->flags & kit::gfx::kGeometryPrelit);
    ASSERT_EQ(world->materials.size(), 3u);
    for (const kit::gfx::WorldSector* sector : world->sectors) {
        // Colours and normals run parallel to the positions, one of each per vertex.
        EXPECT_EQ(sector->prelit.size(), sector->positions.size());
        EXPECT_EQ(sector->normals.size(), sector->positions.size());
        EXPECT_FALSE(sector->triangles.empty());
        for (const kit::gfx::V3& p : sector->positions) {
            // This is the distance from the vertical axis. Height is left out, so the limits of 10
            // either side of the ring's radius bind road, wall and fence alike at any height.
            float r = std::sqrt(p.x * p.x + p.z * p.z);
            EXPECT_GT(r, content::kRingRadius - 10);
            EXPECT_LT(r, content::kRingRadius + 10);
        }
    }
    kit::gfx::WorldDestroy(world);
    // 24-bit road and wall, 32-bit fence with see-through texels.
    EXPECT_EQ(content::EncodeTga(64, 64, 24, content::RoadTexels(64))[16], 24);
    // Byte 16 of a TGA header holds the bits per pixel.
    EXPECT_EQ(content::EncodeTga(32, 32, 24, content::WallTexels(32))[16], 24);
    std::vector<uint8_t> fence = content::EncodeTga(32, 32, 32, content::FenceTexels(32));
    // The scan below steps four bytes per texel, which is right only at 32 bits.
    ASSERT_EQ(fence[16], 32);
    bool clear = false;
    // Pixel data starts after the 18-byte header and alpha is the fourth byte of each texel, so
    // the scan visits bytes 21, 25, 29 and so on. One fully clear texel is enough.
    for (size_t i = 18 + 3; i < fence.size(); i += 4)
        clear = clear || fence[i] == 0;
    EXPECT_TRUE(clear);
    // The newlines on both sides make this match a whole line: neither "broad,1" nor "road,10"
    // would do.
    EXPECT_NE(content::RingTextureDescription().find("\nroad,1\n"), std::string::npos);
}

TEST(ModelContent, ModelsReadBack) {
    for (const char* name : {"box", "cylinder", "pair"}) {
        std::vector<uint8_t> file = Built(std::string("data/pc/models/") + name + ".dff");
        kit::gfx::Clump* clump = kit::gfx::ClumpRead(file.data(), file.size(), false);
        ASSERT_NE(clump, nullptr) << name;
        EXPECT_EQ(clump->atomics.size(), std::string(name) == "pair" ? 2u : 1u) << name;
        for (const kit::gfx::Atomic* atomic : clump->atomics) {
            EXPECT_FALSE(atomic->geometry->normals.empty()) << name;
        }
        kit::gfx::ClumpDestroy(clump);
    }
    // The pair is made afresh here to check its frames: the second atomic's must be named "top"
    // and stand at height 2.
    kit::gfx::Clump* pair = content::MakeTwoAtomicClump();
    EXPECT_EQ(kit::gfx::FrameGetName(pair->atomics[1]->frame), "top");
    EXPECT_EQ(kit::gfx::FrameGetLTM(pair->atomics[1]->frame).pos.y, 2.0f);
    kit::gfx::ClumpDestroy(pair);
}

// Whether the ray from the origin along d meets the triangle (a, b, c).
bool RayMeets(const kit::gfx::V3& d, const kit::gfx::V3& a, const kit::gfx::V3& b, const kit::gfx::V3& c) {
    auto sub = [](kit::gfx::V3 p, kit::gfx::V3 q) { return kit::gfx::V3{p.x - q.x, p.y - q.y, p.z - q.z}; };
    auto cross = [](kit::gfx::V3 p, kit::gfx::V3 q) {
        return kit::gfx::V3{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
    };
    auto dot = [](kit::gfx::V3 p, kit::gfx::V3 q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
    // Solves d * distance = a + u * e1 + v * e2 by Cramer's rule. With d (0,1,0), a (-1,5,-1), b
    // (3,5,-1) and c (-1,5,3), det is 16, u and v are both 0.25 and the distance is 5: a hit.
    const kit::gfx::V3 e1 = sub(b, a), e2 = sub(c, a), p = cross(d, e2);
    const float det = dot(e1, p);
    // A determinant near zero means that the ray runs parallel to the triangle's plane or the
    // triangle has no area; dividing by it would be meaningless. Its sign is ignored, so either
    // winding counts as a hit.
    if (std::fabs(det) < 1e-9f)
        return false;
    const kit::gfx::V3 t = sub(kit::gfx::V3{0, 0, 0}, a), q = cross(t, e1);
    const float u = dot(t, p) / det, v = dot(d, q) / det;
    // The bounds include the edges, so a ray through a seam between two triangles isn't lost. The
    // last term rejects triangles behind the origin.
    return u >= 0 && v >= 0 && u + v <= 1 && dot(e2, q) / det > 0;
}

// The sky is a whole sphere: a look in any direction from its centre, the steepest
// down included, meets it (a dome open below left the screen's clear colour, black,
// beyond the walls under any camera looking down).
TEST(ModelContent, TheSkyMeetsEveryLookFromItsCentre) {
    kit::gfx::Clump* dome = content::MakeSkydomeClump(200.0f, "sky");
    ASSERT_EQ(dome->atomics.size(), 1u);
    // The positions are used as stored, without the atomic's frame, so the centre is the
    // geometry's own origin. The reference holds only until the clump is destroyed.
    const kit::gfx::Geometry& g = *dome->atomics[0]->geometry;
    for (float elevation : {-89.0f, -60.0f, -35.0f, -5.0f, 0.0f, 30.0f, 89.0f}) {
        for (float heading : {7.0f, 100.0f, 190.0f, 280.0f}) {
            const float e = elevation * float(M_PI) / 180, h = heading * float(M_PI) / 180;
            // A unit vector with y up: an elevation of 30 gives y = 0.5, and -89 looks almost
            // straight down.
            const kit::gfx::V3 d{std::cos(e) * std::cos(h), std::sin(e), std::cos(e) * std::sin(h)};
            // One triangle met is enough; after that the || skips the remaining ray tests.
            bool met = false;
            for (const kit::gfx::Triangle& t : g.triangles)
                met = met || RayMeets(d, g.positions[t.vertex[0]], g.positions[t.vertex[1]],
                                      g.positions[t.vertex[2]]);
            EXPECT_TRUE(met) << "elevation " << elevation << ", heading " << heading;
        }
    }
    kit::gfx::ClumpDestroy(dome);
}

} // namespace
