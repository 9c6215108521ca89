// Two box ClumpElements on the GL device, compared with a stored picture: on the right
// a translucent box drawn additively with nothing culled and no depth written (its far
// faces add to its near ones), on the left a box whose alpha runs from 0 at its foot to
// 255 at its top, clipped at 128 (only its upper half stands). The camera looks along
// +z, so -x is on the picture's right.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "elements/ClumpElement.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace gfx = kit::gfx;

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTranslucent = 110;

// A unit cube, unlit, each face in its own colour, wound so that its outer sides are
// the front ones; a vertex's alpha is `top` on the upper face's level and `bottom` on
// the lower one's.
std::string BoxFile(uint8_t bottom, uint8_t top) {
    const gfx::Rgba faceColours[6] = {{230, 80, 60, 0},  {60, 200, 90, 0},  {70, 110, 230, 0},
                                      {230, 200, 60, 0}, {200, 80, 210, 0}, {80, 210, 210, 0}};
    gfx::Geometry* g = gfx::GeometryCreate(24, 12, gfx::kGeometryPositions | gfx::kGeometryPrelit);
    const gfx::V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int v = 0, t = 0, face = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            gfx::V3 n = axes[axis] * sign, a = axes[(axis + 1) % 3], b = axes[(axis + 2) % 3];
            if (sign < 0)
                std::swap(a, b);
            const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corner) {
                g->positions[size_t(v)] = (n + a * c[0] + b * c[1]) * 0.5f;
                gfx::Rgba colour = faceColours[face];
                colour.a = g->positions[size_t(v)].y > 0 ? top : bottom;
                g->prelit[size_t(v)] = colour;
                ++v;
            }
            const uint16_t base = uint16_t(v - 4);
            g->triangles[size_t(t++)] = {{base, uint16_t(base + 2), uint16_t(base + 1)}, 0};
            g->triangles[size_t(t++)] = {{base, uint16_t(base + 3), uint16_t(base + 2)}, 0};
            ++face;
        }
    }
    gfx::Material* material = gfx::MaterialCreate();
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    gfx::GeometryCalculateBoundingSphere(g);
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    atomic->frame = clump->frame;
    gfx::ClumpAddAtomic(clump, atomic);
    std::vector<uint8_t> bytes;
    gfx::ClumpWrite(clump, bytes);
    gfx::ClumpDestroy(clump);
    return {bytes.begin(), bytes.end()};
}

// The settings of a box element at x, turned 35 degrees about y.
std::string BoxSettings(const char* file, float x, const std::string& values) {
    return "class type: \"class ClumpElement\"\n[ClumpElement] \"box\"\n{\n[GameElement] \"box\"\n{\n}\n" + values +
           "[Clump] \"clump\"\n{\n\"geometry\" \"" + file + "\"\n\"Position\" " + std::to_string(x) +
           " 0 0\n\"Orientation\" 0.953717 0 0.300706 0\n}\n}\n";
}

class ClumpElementPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(nullptr);
        if (HasFatalFailure())
            return;
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        testsupport::WriteFile("data/pc/glass.dff", BoxFile(kTranslucent, kTranslucent));
        testsupport::WriteFile("data/pc/fade.dff", BoxFile(0, kOpaque));
        LookAt({0, 1.6f, -3.6f}, {0, 0, 0});
    }
    void TearDown() override {
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        StopGraphics(nullptr);
    }
};

TEST_F(ClumpElementPicture, AdditiveBoxWithNothingCulledBesideABoxClippedAt128) {
    ClumpElement additive, clipped;
    ASSERT_TRUE(testsupport::ReadSettings(
        BoxSettings("<PP>\\glass.dff", -0.8f,
                    "\"override blend mode\" 1\n\"Blend Src\" 4\n\"Blend Dest\" 1\n\"cull mode\" 3\n\"z-write\" 0\n"),
        additive, "box"));
    ASSERT_TRUE(testsupport::ReadSettings(BoxSettings("<PP>\\fade.dff", 0.8f, "\"alpha clip\" 128\n\"cull mode\" 1\n"), clipped, "box"));
    ASSERT_FALSE(additive.GetModel().IsDummy());
    ASSERT_FALSE(clipped.GetModel().IsDummy());
    const testsupport::Picture picture = DrawPicture(Color::FromRGBA(0.1f, 0.1f, 0.2f, 1), [&] {
        clipped.Render();
        additive.Render();
    });
    EXPECT_TRUE(testsupport::MatchesStoredPicture("elements_clump_blend_and_clip", picture));
}

} // namespace
