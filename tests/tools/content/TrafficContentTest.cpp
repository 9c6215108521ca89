// The road traffic's content as the game reads it: level 1's two routes keep to their
// lanes on the road, and every kind of the kind list has its model with its wheel
// frames and lamps, its paint and colour variants, its shadow and a hull that fits its
// body (the lorry's tractor and trailer each).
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

// The extent of a geometry's vertices (in its frame's axes).
struct Extent {
    gfx::V3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
};
Extent ExtentOf(const gfx::Geometry& geometry) {
    Extent e;
    for (const gfx::V3& v : geometry.positions) {
        e.low = {std::min(e.low.x, v.x), std::min(e.low.y, v.y), std::min(e.low.z, v.z)};
        e.high = {std::max(e.high.x, v.x), std::max(e.high.y, v.y), std::max(e.high.z, v.z)};
    }
    return e;
}

// The hull file fits the body around its footprint and top, clear of the road.
void ExpectHullAround(const std::string& file, const Extent& body) {
    const std::vector<uint8_t> xml = testsupport::ReadGameFile("data\\common\\traffic\\physics\\" + file);
    std::string error;
    kit::phys::Shape* hull = kit::phys::ReadObjectFile(reinterpret_cast<const char*>(xml.data()), xml.size(), &error);
    ASSERT_NE(hull, nullptr) << file << ": " << error;
    const kit::phys::Aabb box = hull->GetAabb({});
    constexpr float kFit = 0.1f;
    EXPECT_NEAR(box.min.x, body.low.x, kFit) << file;
    EXPECT_NEAR(box.max.x, body.high.x, kFit) << file;
    EXPECT_NEAR(box.min.z, body.low.z, kFit) << file;
    EXPECT_NEAR(box.max.z, body.high.z, kFit) << file;
    EXPECT_NEAR(box.max.y, body.high.y, kFit) << file;
    EXPECT_GT(box.min.y, 0.1f) << file << ": the hull scrapes the road";
    hull->RemoveReference();
}

const gfx::Atomic* AtomicOn(const gfx::Clump& clump, const gfx::Frame* frame) {
    for (const gfx::Atomic* atomic : clump.atomics)
        if (atomic->frame == frame)
            return atomic;
    return nullptr;
}

// Whether a lamp's box of the geometry stands at the place: a vertex within the lamp's
// half width and height of it on the face at its z.
bool LampAt(const gfx::Geometry& geometry, const Vector3& at) {
    return std::any_of(geometry.positions.begin(), geometry.positions.end(), [&](const gfx::V3& v) {
        return std::fabs(v.x - at.x) < 0.2f && std::fabs(v.y - at.y) < 0.11f && std::fabs(v.z - at.z) < 0.05f;
    });
}

// The light layouts of level 1's traffic settings, in file order: front and rear lamps.
struct Layout {
    std::string name;
    Vector3 front, rear;
};
std::vector<Layout> LightLayouts() {
    const std::vector<uint8_t> text = testsupport::ReadGameFile("data\\common\\level01\\settings\\level\\traffic.txt");
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::vector<Layout> layouts;
    for (std::string line; std::getline(lines, line);) {
        const auto read = [&](const char* key, Vector3& into) {
            const size_t at = line.find(key);
            if (at != std::string::npos)
                std::istringstream(line.substr(at + std::string(key).size())) >> into.x >> into.y >> into.z;
        };
        if (line.find("[VehicleInfo]") != std::string::npos)
            layouts.push_back({line.substr(line.find('"')), {}, {}});
        else if (!layouts.empty()) {
            read("\"front light position\"", layouts.back().front);
            read("\"rear light position\"", layouts.back().rear);
        }
    }
    return layouts;
}

// Every kind of the kind list: its model with a wheel frame for each wheel, lamp boxes
// where level 1's light layout of its kind puts the sprites (the kinds and the layouts
// in the same order), its paint and colour variants, its shadow and a hull that fits
// its body. The lorry's second frame is its trailer, with its own wheels, tail lamps,
// shadow quad and hull ("lorry2.xml"; the tractor's "lorry1.xml").
TEST(TrafficContent, EveryKindHasItsModelWheelsLampsPaintsShadowAndAHullAroundItsBody) {
    testsupport::AddRunArchive("traffic");
    testsupport::AddRunArchive("level01");
    const std::vector<uint8_t> list = testsupport::ReadGameFile("data\\common\\traffic\\trafficList.txt");
    ASSERT_FALSE(list.empty());
    const std::vector<Layout> layouts = LightLayouts();
    ASSERT_EQ(layouts.size(), 5u);
    std::istringstream lines(std::string(list.begin(), list.end()));
    size_t kinds = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, model;
        if (line.empty() || line[0] == '#' || !(words >> name >> model))
            continue;
        ASSERT_LT(kinds, layouts.size());
        const Layout& layout = layouts[kinds++];
        SCOPED_TRACE(model + " with the layout " + layout.name);
        const bool lorry = model == "lorry";
        const std::string objects = "data\\common\\traffic\\objects\\" + model;
        ClumpHandle clump = ReadClump(objects + ".dff");
        ASSERT_NE(clump, nullptr);
        EXPECT_EQ(LeafFrames(clump->frame), lorry ? 6 : 4) << "the wheels";
        const gfx::Geometry* body = clump->atomics.front()->geometry;
        ASSERT_NE(body->materials.front()->texture, nullptr);
        EXPECT_EQ(body->materials.front()->texture->name, model);
        for (const char* suffix : {"", "_v2", "_v3", "_v4"}) {
            const std::string paint = "data\\pc\\traffic\\pc\\" + model + suffix + ".tga";
            EXPECT_FALSE(testsupport::ReadGameFile(paint).empty()) << paint;
        }
        ClumpHandle shadow = ReadClump(objects + "_shadow.dff");
        ASSERT_NE(shadow, nullptr);
        const gfx::Texture* blob = shadow->atomics.front()->geometry->materials.front()->texture;
        ASSERT_NE(blob, nullptr);
        EXPECT_FALSE(testsupport::ReadGameFile("data\\pc\\traffic\\pc\\" + blob->name + ".tga").empty());

        Vector3 mirrored = layout.front;
        mirrored.x = -mirrored.x;
        EXPECT_TRUE(LampAt(*body, layout.front)) << "a headlight";
        EXPECT_TRUE(LampAt(*body, mirrored)) << "the other headlight";
        const gfx::Geometry* tail = body;
        if (lorry) {
            ASSERT_GE(clump->frame->children.size(), 2u);
            const gfx::Frame* trailer = clump->frame->children[1];
            EXPECT_EQ(trailer->children.size(), 2u) << "the trailer's wheels";
            const gfx::Atomic* box = AtomicOn(*clump, trailer);
            ASSERT_NE(box, nullptr);
            tail = box->geometry;
            ExpectHullAround("lorry1.xml", ExtentOf(*body));
            ExpectHullAround("lorry2.xml", ExtentOf(*tail));
            EXPECT_TRUE(testsupport::ReadGameFile("data\\common\\traffic\\physics\\lorry.xml").empty());
            ASSERT_GE(shadow->frame->children.size(), 2u);
            EXPECT_NE(AtomicOn(*shadow, shadow->frame->children[1]), nullptr) << "the trailer's shadow";
            EXPECT_EQ(LeafFrames(shadow->frame), 6) << "the shadow's frames as the model's";
        } else {
            ExpectHullAround(model + ".xml", ExtentOf(*body));
        }
        mirrored = layout.rear;
        mirrored.x = -mirrored.x;
        EXPECT_TRUE(LampAt(*tail, layout.rear)) << "a tail lamp";
        EXPECT_TRUE(LampAt(*tail, mirrored)) << "the other tail lamp";
    }
    EXPECT_EQ(kinds, 5u);
    testsupport::RemoveRunArchive("level01");
    testsupport::RemoveRunArchive("traffic");
}

} // namespace
