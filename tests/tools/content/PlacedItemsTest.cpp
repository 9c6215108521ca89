// Level 1's loose items and its jump ramp as objects.txt (packed into the level's
// archive) places them: how many of each item, each model resting on the ground where
// it stands, and the ramp on the road's middle, its base on the road, its high end
// ahead, clear of the lane at lateral 0.75.
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "kit/gfx/clump.h"
#include "tools/content/SettingsBlocks.h"
#include "tools/content/TrackLayout.h"

#include "tests/support/TestSupport.h"
#include "tests/tools/content/WorldSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kObjectsFile = "data\\common\\level01\\settings\\objects\\objects.txt";
constexpr const char* kItemTable = "data\\common\\Items\\items.txt";
constexpr const char* kItemClass = "class RigidBodyElement";
constexpr const char* kRampClass = "class RampElement";
// A model rests on the ground: its lowest point no further from it.
constexpr float kRestTolerance = 0.05f;
// Where the ground is looked for: from this far above a model's lowest point down.
constexpr float kGroundSearch = 1.0f;
// The lane the ramp keeps clear of, as a share across the road (0 its left edge, 1 its right).
constexpr float kLaneShare = 0.75f;

// A placed element's block: its placement, and for a ramp its model; `type` the item.
class PlacedBlock : public Object {
public:
    explicit PlacedBlock(bool ramp) : ramp(ramp) {}
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection(ramp ? "RampElement" : "RigidBodyElement", name);
        if (ramp) {
            serializer.SerializeVector3("position", position);
            serializer.SerializeQuaternion("rotation", rotation);
            serializer.SerializeString("filename", model);
        } else {
            serializer.SerializeVector3("Start Position", position);
            serializer.SerializeQuaternion("Start Rotation", rotation);
            serializer.SerializeInt("type", type);
        }
        serializer.EndSection();
    }
    bool ramp;
    Vector3 position;
    Quaternion rotation;
    std::string model;
    int type = -1;
};

struct Placed {
    std::string name;
    std::unique_ptr<PlacedBlock> block;
};

struct ClumpDeleter {
    void operator()(kit::gfx::Clump* clump) const { kit::gfx::ClumpDestroy(clump); }
};
using ClumpHandle = std::unique_ptr<kit::gfx::Clump, ClumpDeleter>;

class PlacedItems : public ::testing::Test {
protected:
    void SetUp() override {
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc\\");
        testsupport::AddRunArchive("level01");
        testsupport::AddRunArchive("items");
        world = contenttest::ReadLevelWorld();
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        kit::gfx::WorldDestroy(world);
        testsupport::RemoveRunArchive("items");
        testsupport::RemoveRunArchive("level01");
        FileSystem::Instance()->RemovePath("<PP>");
    }

    // The blocks of `className` in the packed objects.txt, read.
    static std::vector<Placed> ReadPlaced(const std::string& className) {
        const std::vector<uint8_t> text = testsupport::ReadGameFile(kObjectsFile);
        EXPECT_FALSE(text.empty()) << kObjectsFile;
        testsupport::WriteFile("objects.txt", std::string(text.begin(), text.end()));
        std::vector<Placed> placed;
        std::map<std::string, Object*> readers;
        for (const content::SettingsBlockName& block : content::ListSettingsBlocks("objects.txt")) {
            if (block.classType == className) {
                auto reader = std::make_unique<PlacedBlock>(className == kRampClass);
                readers[block.name] = reader.get();
                placed.push_back({block.name, std::move(reader)});
            }
        }
        EXPECT_TRUE(content::ReadSettingsBlocks("objects.txt", readers));
        return placed;
    }
    // The model files of the packed item table, by item index.
    static std::vector<std::string> ItemModels() {
        const std::vector<uint8_t> bytes = testsupport::ReadGameFile(kItemTable);
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        std::vector<std::string> models;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string name, file;
            if (line.rfind('#', 0) != 0 && words >> name >> file)
                models.push_back("<PP>\\items\\objects\\" + file + ".dff");
        }
        return models;
    }
    static ClumpHandle ReadClump(const std::string& file) {
        const std::vector<uint8_t> bytes = testsupport::ReadGameFile(file);
        return ClumpHandle(bytes.empty() ? nullptr : kit::gfx::ClumpRead(bytes.data(), bytes.size(), false));
    }
    // Every vertex of the clump where the block places it.
    static std::vector<Vector3> WorldVertices(kit::gfx::Clump* clump, const PlacedBlock& placement) {
        std::vector<Vector3> vertices;
        for (const kit::gfx::Atomic* atomic : clump->atomics) {
            const kit::gfx::Matrix& ltm = kit::gfx::FrameGetLTM(atomic->frame);
            for (const kit::gfx::V3& local : atomic->geometry->positions) {
                const kit::gfx::V3 p = kit::gfx::TransformPoint(ltm, local);
                vertices.push_back(placement.position + placement.rotation.Rotate(Vector3(p.x, p.y, p.z)));
            }
        }
        return vertices;
    }
    // How far the model's lowest point stands above the ground under it.
    float HeightAboveGround(const std::vector<Vector3>& vertices) const {
        const Vector3 lowest =
            *std::min_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.y < b.y; });
        return lowest.y - contenttest::HighestSurfaceBelow(*world, lowest.x, lowest.z, lowest.y + kGroundSearch);
    }

    kit::gfx::World* world = nullptr;
};

// The lap metre whose centre sample is nearest to p (across the ground).
size_t NearestMetre(const content::TrackLayout& layout, const Vector3& p) {
    size_t nearest = 0;
    float best = 1e30f;
    for (size_t i = 0; i < layout.centre.size(); ++i) {
        const float d = std::hypot(layout.centre[i].x - p.x, layout.centre[i].z - p.z);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

TEST_F(PlacedItems, EachItemOfTheLevelRestsOnTheGround) {
    const std::vector<std::string> models = ItemModels();
    ASSERT_EQ(models.size(), 5u) << "box, barrel, sign, trash bag, cone";
    // By item index: boxes, barrels, signs, trash bags, cones.
    const int expected[] = {4, 6, 2, 4, 10};
    int counts[5] = {};
    for (const Placed& item : ReadPlaced(kItemClass)) {
        SCOPED_TRACE(item.name);
        const int type = item.block->type;
        ASSERT_TRUE(type >= 0 && size_t(type) < models.size()) << type;
        ++counts[type];
        ClumpHandle clump = ReadClump(models[size_t(type)]);
        ASSERT_NE(clump, nullptr) << models[size_t(type)];
        EXPECT_NEAR(HeightAboveGround(WorldVertices(clump.get(), *item.block)), 0.0f, kRestTolerance);
    }
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(counts[type], expected[type]) << models[size_t(type)];
}

TEST_F(PlacedItems, TheJumpRampStandsOnTheRoadsMiddleFacingAheadClearOfTheLane) {
    const content::TrackLayout& layout = content::Level1Layout();
    const std::vector<Placed> ramps = ReadPlaced(kRampClass);
    ASSERT_EQ(ramps.size(), 1u);
    const PlacedBlock& ramp = *ramps[0].block;
    ClumpHandle clump = ReadClump(ramp.model);
    ASSERT_NE(clump, nullptr) << ramp.model;
    const std::vector<Vector3> vertices = WorldVertices(clump.get(), ramp);
    EXPECT_NEAR(HeightAboveGround(vertices), 0.0f, kRestTolerance);
    // The high end is ahead: the model's top lies along the road's direction.
    const Vector3 top =
        *std::max_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.y < b.y; });
    const size_t metre = NearestMetre(layout, ramp.position);
    const Vector3 ahead = top - ramp.position;
    EXPECT_GT(ahead.x * layout.forward[metre].x + ahead.z * layout.forward[metre].z, 0.0f);
    for (const Vector3& v : vertices) {
        const size_t i = NearestMetre(layout, v);
        const Vector3 offset = v - layout.centre[i];
        const float left = offset.x * layout.Left(i).x + offset.z * layout.Left(i).z;
        const float share = 0.5f - left / (2.0f * layout.halfWidth[i]);
        ASSERT_GE(share, 0.0f) << "off the road's left edge at lap metre " << i;
        ASSERT_LT(share, kLaneShare) << "in the lane at lap metre " << i;
    }
}

} // namespace
