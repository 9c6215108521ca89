// The road traffic's content as the game reads it: level 1's two routes keep to their
// lanes on the road, and every kind of the kind list (the lorry aside, whose model
// comes with it) has its model with four wheel frames, its paint and colour variants,
// its shadow and a hull that fits its body.
#include "core/FileSystem.h"
#include "core/Spline.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/texture.h"
#include "kit/phys/ObjectFile.h"
#include "kit/phys/Shape.h"
#include "tools/content/TrackLayout.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace gfx = kit::gfx;

struct ClumpDeleter {
    void operator()(gfx::Clump* clump) const { gfx::ClumpDestroy(clump); }
};
using ClumpHandle = std::unique_ptr<gfx::Clump, ClumpDeleter>;

ClumpHandle ReadClump(const std::string& file) {
    const std::vector<uint8_t> bytes = testsupport::ReadGameFile(file);
    return ClumpHandle(bytes.empty() ? nullptr : gfx::ClumpRead(bytes.data(), bytes.size(), false));
}

int LeafFrames(const gfx::Frame* frame) {
    int leaves = 0;
    for (const gfx::Frame* child : frame->children)
        leaves += child->children.empty() ? 1 : LeafFrames(child);
    return leaves;
}

TEST(TrafficContent, BothRoutesKeepToTheirLanesOnTheRoad) {
    struct Case {
        const char* file;
        bool closed; // round the whole lap (its settings close it)
        float from, to; // lap metres of the first and the last point
        float leftOfCentre;
    } cases[] = {
        {"traffic_lap.spl", true, 0.0f, -1.0f, -3.0f}, // the right-hand lane, the whole lap
        {"traffic_hill.spl", false, 540.0f, 1130.0f, 3.0f},
    };
    constexpr float kTolerance = 0.3f;
    const content::TrackLayout& layout = content::Level1Layout();
    testsupport::AddRunArchive("level01");
    RwInstallFileSystem(); // the spline reads through the game's files
    for (const Case& c : cases) {
        Spline spline;
        ASSERT_TRUE(spline.Load((std::string("data\\common\\level01\\objects\\") + c.file).c_str())) << c.file;
        ASSERT_GT(spline.GetControlPointCount(), 100) << c.file;
        int failures = 0;
        std::vector<float> metres;
        for (int k = 0; k < spline.GetControlPointCount(); ++k) {
            const Vector3 p = spline.GetControlPoint(k);
            size_t nearest = 0;
            float best = 1e30f;
            for (size_t i = 0; i < layout.centre.size(); ++i) {
                const float dx = layout.centre[i].x - p.x, dz = layout.centre[i].z - p.z;
                if (dx * dx + dz * dz < best) {
                    best = dx * dx + dz * dz;
                    nearest = i;
                }
            }
            const Vector3 offset = p - layout.centre[nearest];
            const float left = offset.x * layout.Left(nearest).x + offset.z * layout.Left(nearest).z;
            metres.push_back(float(nearest));
            if ((std::fabs(left - c.leftOfCentre) > kTolerance || std::fabs(offset.y) > kTolerance) &&
                ++failures <= 3)
                ADD_FAILURE() << c.file << ": point " << k << " at lap metre " << nearest << " is " << left
                              << " m left of the centre, " << offset.y << " m above it";
        }
        EXPECT_NEAR(metres.front(), c.from, 1.0f) << c.file;
        if (c.closed)
            EXPECT_GT(metres.back(), layout.length - 10.0f) << c.file;
        else
            EXPECT_NEAR(metres.back(), c.to, 1.0f) << c.file;
    }
    RwUninstallFileSystem();
    testsupport::RemoveRunArchive("level01");
}

TEST(TrafficContent, EveryKindHasItsModelWheelsPaintsShadowAndAHullAroundItsBody) {
    testsupport::AddRunArchive("traffic");
    const std::vector<uint8_t> list = testsupport::ReadGameFile("data\\common\\traffic\\trafficList.txt");
    ASSERT_FALSE(list.empty());
    std::istringstream lines(std::string(list.begin(), list.end()));
    int kinds = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, model;
        if (line.empty() || line[0] == '#' || !(words >> name >> model) || model == "lorry")
            continue;
        ++kinds;
        const std::string objects = "data\\common\\traffic\\objects\\" + model;
        ClumpHandle clump = ReadClump(objects + ".dff");
        ASSERT_NE(clump, nullptr) << model;
        EXPECT_EQ(LeafFrames(clump->frame), 4) << model << "'s wheels";
        const gfx::Geometry* body = clump->atomics.front()->geometry;
        ASSERT_NE(body->materials.front()->texture, nullptr) << model;
        EXPECT_EQ(body->materials.front()->texture->name, model);
        for (const char* suffix : {"", "_v2", "_v3", "_v4"}) {
            const std::string paint = "data\\pc\\traffic\\pc\\" + model + suffix + ".tga";
            EXPECT_FALSE(testsupport::ReadGameFile(paint).empty()) << paint;
        }
        ClumpHandle shadow = ReadClump(objects + "_shadow.dff");
        ASSERT_NE(shadow, nullptr) << model;
        const gfx::Texture* blob = shadow->atomics.front()->geometry->materials.front()->texture;
        ASSERT_NE(blob, nullptr) << model;
        EXPECT_FALSE(testsupport::ReadGameFile("data\\pc\\traffic\\pc\\" + blob->name + ".tga").empty());

        // The hull: the body's footprint and top, clear of the road.
        gfx::V3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (const gfx::V3& v : body->positions) {
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
        const std::vector<uint8_t> xml = testsupport::ReadGameFile("data\\common\\traffic\\physics\\" + model + ".xml");
        std::string error;
        kit::phys::Shape* hull =
            kit::phys::ReadObjectFile(reinterpret_cast<const char*>(xml.data()), xml.size(), &error);
        ASSERT_NE(hull, nullptr) << model << ": " << error;
        const kit::phys::Aabb box = hull->GetAabb({});
        constexpr float kFit = 0.1f;
        EXPECT_NEAR(box.min.x, low.x, kFit) << model;
        EXPECT_NEAR(box.max.x, high.x, kFit) << model;
        EXPECT_NEAR(box.min.z, low.z, kFit) << model;
        EXPECT_NEAR(box.max.z, high.z, kFit) << model;
        EXPECT_NEAR(box.max.y, high.y, kFit) << model;
        EXPECT_GT(box.min.y, 0.1f) << model << ": the hull scrapes the road";
        hull->RemoveReference();
    }
    EXPECT_EQ(kinds, 4);
    testsupport::RemoveRunArchive("traffic");
}

} // namespace
