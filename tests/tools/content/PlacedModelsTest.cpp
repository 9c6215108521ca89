// Level 1's placed models as the level reads them: every model block of objects.txt (as
// packed into the level's archive) names a model, its textures and its clips that the
// archive holds; every model clears the road and its verges (or passes over them clear of
// the riders) and stands on the ground of the render world; the forests' spots clear the
// circuit, the guides, arrow boards and lamps of the bends stand by their outer walls, and
// the traffic's routes pass clear of every model and tree.
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "core/Spline.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/math.h"
#include "kit/gfx/texture.h"
#include "tools/content/SettingsBlocks.h"
#include "tools/content/TrackLayout.h"

#include "tests/support/TestSupport.h"
#include "tests/tools/content/WorldSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kObjectsFile = "data\\common\\level01\\settings\\objects\\objects.txt";
constexpr const char* kModelClasses[] = {"class ClumpElement", "class AnimatedClumpElement"};
// Over the road and its verges a model keeps this far above the road: clear of a rider
// standing on the pegs over a jump's landing.
constexpr float kHeadroom = 5.0f;
// A model stands on the ground: no foot hangs higher above it, its origin is no further
// from it.
constexpr float kStandTolerance = 0.1f + 1e-3f;
// The model's lowest points, its feet.
constexpr float kFootBand = 0.01f;

// The clump of a model element's block, read as the game's clump reads it.
class ClumpPlacement : public Object {
public:
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("Clump", name);
        serializer.SerializeString("geometry", geometry);
        serializer.SerializeString("textures", textures);
        serializer.SerializeVector3("Position", position);
        serializer.SerializeQuaternion("Orientation", rotation);
        serializer.SerializeVector3("Scale", scale);
        serializer.EndSection();
    }
    std::string geometry, textures;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
};

// A model element's block: its clump and, for an animated one, its clips.
class PlacedModel : public Object {
public:
    explicit PlacedModel(std::string section) : section(std::move(section)) {}
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection(section.c_str(), name);
        serializer.SerializeObject("clump", &clump);
        int count = 0;
        serializer.SerializeInt("anim count", count);
        for (int i = 0; i < count; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "animation %02d", i);
            std::string file;
            serializer.SerializeString(key, file);
            clips.push_back(file);
        }
        serializer.EndSection();
    }
    std::string section;
    ClumpPlacement clump;
    std::vector<std::string> clips;
};

// Where a guide element stands: its position and, for a curve guide, its control
// points (relative to it).
class GuidePlacement : public Object {
public:
    explicit GuidePlacement(std::string section) : section(std::move(section)) {}
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection(section.c_str(), name);
        serializer.SerializeVector3("position", position);
        int count = 0;
        serializer.SerializeInt("num control points", count);
        for (int i = 0; i < count; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "control point %02d", i);
            Vector3 point;
            serializer.SerializeVector3(key, point);
            controlPoints.push_back(point);
        }
        serializer.EndSection();
    }
    // The points the element stands on, in the world.
    std::vector<Vector3> Points() const {
        if (controlPoints.empty())
            return {position};
        std::vector<Vector3> points;
        for (const Vector3& point : controlPoints)
            points.push_back(position + point);
        return points;
    }
    std::string section;
    Vector3 position;
    std::vector<Vector3> controlPoints;
};

struct Model {
    std::string name;
    std::unique_ptr<PlacedModel> block;
};

struct ClumpDeleter {
    void operator()(kit::gfx::Clump* clump) const { kit::gfx::ClumpDestroy(clump); }
};
using ClumpHandle = std::unique_ptr<kit::gfx::Clump, ClumpDeleter>;

class PlacedModels : public ::testing::Test {
protected:
    void SetUp() override {
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<LP>", "data\\pc\\level01\\");
        files->SetPath("<TP>", "pc");
        testsupport::AddRunArchive("level01");
        world = contenttest::ReadLevelWorld();
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        kit::gfx::WorldDestroy(world);
        testsupport::RemoveRunArchive("level01");
        FileSystem::Instance()->RemovePath("<LP>");
        FileSystem::Instance()->RemovePath("<TP>");
    }

    // The model blocks of the packed objects.txt, read.
    std::vector<Model> ReadModels() {
        const std::vector<uint8_t> text = testsupport::ReadGameFile(kObjectsFile);
        EXPECT_FALSE(text.empty()) << kObjectsFile;
        testsupport::WriteFile("objects.txt", std::string(text.begin(), text.end()));
        std::vector<Model> models;
        std::map<std::string, Object*> readers;
        for (const content::SettingsBlockName& block : content::ListSettingsBlocks("objects.txt")) {
            for (const char* modelClass : kModelClasses) {
                if (block.classType == modelClass) {
                    auto reader =
                        std::make_unique<PlacedModel>(block.classType.substr(std::strlen("class ")));
                    readers[block.name] = reader.get();
                    models.push_back({block.name, std::move(reader)});
                }
            }
        }
        EXPECT_TRUE(content::ReadSettingsBlocks("objects.txt", readers));
        return models;
    }

    static ClumpHandle ReadClump(const std::string& file) {
        const std::vector<uint8_t> bytes = testsupport::ReadGameFile(file);
        return ClumpHandle(bytes.empty() ? nullptr : kit::gfx::ClumpRead(bytes.data(), bytes.size(), false));
    }

    // Every vertex of the clump where the block places it.
    static std::vector<Vector3> WorldVertices(kit::gfx::Clump* clump, const ClumpPlacement& placement) {
        std::vector<Vector3> vertices;
        for (const kit::gfx::Atomic* atomic : clump->atomics) {
            const kit::gfx::Matrix& ltm = kit::gfx::FrameGetLTM(atomic->frame);
            for (const kit::gfx::V3& local : atomic->geometry->positions) {
                const kit::gfx::V3 p = kit::gfx::TransformPoint(ltm, local);
                const Vector3 scaled{p.x * placement.scale.x, p.y * placement.scale.y,
                                     p.z * placement.scale.z};
                vertices.push_back(placement.position + placement.rotation.Rotate(scaled));
            }
        }
        return vertices;
    }

    kit::gfx::World* world = nullptr;
};

// The centre sample among `candidates` nearest to p (across the ground).
size_t NearestSample(const content::TrackLayout& layout, const std::vector<size_t>& candidates,
                     const Vector3& p) {
    size_t nearest = candidates.front();
    float best = 1e30f;
    for (const size_t i : candidates) {
        const float dx = layout.centre[i].x - p.x, dz = layout.centre[i].z - p.z;
        if (dx * dx + dz * dz < best) {
            best = dx * dx + dz * dz;
            nearest = i;
        }
    }
    return nearest;
}

TEST_F(PlacedModels, EveryModelBlockNamesAModelWithItsTexturesAndClips) {
    const std::vector<Model> models = ReadModels();
    EXPECT_GE(models.size(), 18u); // gantry, 2 grandstands, 8 lamp posts, 4 houses, shed, tower, windmill
    for (const Model& model : models) {
        const ClumpPlacement& placement = model.block->clump;
        ClumpHandle clump = ReadClump(placement.geometry);
        ASSERT_NE(clump, nullptr) << model.name << ": " << placement.geometry;
        EXPECT_FALSE(clump->atomics.empty()) << model.name;
        for (const kit::gfx::Atomic* atomic : clump->atomics) {
            for (const kit::gfx::Material* material : atomic->geometry->materials) {
                if (!material->texture) {
                    continue;
                }
                const std::string texture = placement.textures + "\\" + material->texture->name + ".tga";
                EXPECT_FALSE(testsupport::ReadGameFile(texture).empty()) << model.name << ": " << texture;
            }
        }
        // A clip plays only on a hierarchy of its node count.
        kit::gfx::Hierarchy* hierarchy = kit::gfx::FrameGetHierarchy(clump->frame);
        for (const std::string& file : model.block->clips) {
            ASSERT_NE(hierarchy, nullptr) << model.name;
            const std::vector<uint8_t> bytes = testsupport::ReadGameFile(file);
            kit::gfx::Animation* clip = kit::gfx::AnimationRead(bytes.data(), bytes.size());
            ASSERT_NE(clip, nullptr) << model.name << ": " << file;
            EXPECT_EQ(kit::gfx::AnimationGetNumNodes(clip), kit::gfx::HierarchyGetNumNodes(hierarchy))
                << file;
            EXPECT_GT(kit::gfx::AnimationGetDuration(clip), 0.0f) << file;
            kit::gfx::AnimationDestroy(clip);
        }
    }
}

TEST_F(PlacedModels, EveryModelClearsTheRoadAndVergesAndStandsOnTheGround) {
    const content::TrackLayout& layout = content::Level1Layout();
    const std::vector<Model> models = ReadModels();
    ASSERT_FALSE(models.empty());
    for (const Model& model : models) {
        const ClumpPlacement& placement = model.block->clump;
        ClumpHandle clump = ReadClump(placement.geometry);
        ASSERT_NE(clump, nullptr) << model.name;
        const std::vector<Vector3> vertices = WorldVertices(clump.get(), placement);
        ASSERT_FALSE(vertices.empty()) << model.name;
        // The centre samples a vertex of the model could be beside.
        float reach = 0, lowest = 1e30f;
        for (const Vector3& v : vertices) {
            reach = std::max(reach, std::hypot(v.x - placement.position.x, v.z - placement.position.z));
            lowest = std::min(lowest, v.y);
        }
        const float bandReach = content::kTrackHalfWidth + content::kSandWidth + 1;
        std::vector<size_t> candidates;
        for (size_t i = 0; i < layout.centre.size(); ++i) {
            const Vector3& c = layout.centre[i];
            if (std::hypot(c.x - placement.position.x, c.z - placement.position.z) < reach + bandReach) {
                candidates.push_back(i);
            }
        }
        int low = 0, floating = 0;
        for (const Vector3& v : vertices) {
            if (!candidates.empty()) {
                const size_t i = NearestSample(layout, candidates, v);
                const Vector3 offset = v - layout.centre[i];
                const float lateral = offset.x * layout.Left(i).x + offset.z * layout.Left(i).z;
                const bool overTrack = lateral <= content::kTrackHalfWidth + content::kVergeWidth &&
                                       lateral >= -(content::kTrackHalfWidth + layout.RightRunOff(float(i)));
                if (overTrack && offset.y < kHeadroom && ++low <= 3) {
                    ADD_FAILURE() << model.name << ": a vertex " << offset.y
                                  << " m over the track at lap metre " << i << ", " << lateral
                                  << " m left of its centre";
                }
            }
            if (v.y < lowest + kFootBand) {
                const float ground =
                    contenttest::HighestSurfaceBelow(*world, v.x, v.z, v.y + kStandTolerance);
                if (v.y - ground > kStandTolerance && ++floating <= 3) {
                    ADD_FAILURE() << model.name << ": a foot at " << v.x << " " << v.y << " " << v.z << " is "
                                  << v.y - ground << " m above the ground";
                }
            }
        }
        const Vector3& origin = placement.position;
        const float ground =
            contenttest::HighestSurfaceBelow(*world, origin.x, origin.z, origin.y + kHeadroom);
        EXPECT_NEAR(origin.y, ground, kStandTolerance) << model.name << " stands off the ground";
        EXPECT_NEAR(lowest, origin.y, kFootBand) << model.name << ": its feet are not at its origin";
    }
}

// The traffic's vehicles (the bus 2.5 m wide, 3.2 m tall) never meet a model or a
// tree: nothing within 2 m of a route's line stands lower than the headroom over it.
TEST_F(PlacedModels, TheTrafficRoutesPassClearOfEveryModelAndTree) {
    constexpr float kClearance = 2.0f;
    RwInstallFileSystem();
    std::vector<std::pair<Vector3, Vector3>> lanes; // the routes' segments
    for (const char* route : {"traffic_lap.spl", "traffic_hill.spl"}) {
        Spline spline;
        ASSERT_TRUE(spline.Load((std::string("data\\common\\level01\\objects\\") + route).c_str())) << route;
        for (int k = 0; k + 1 < spline.GetControlPointCount(); ++k)
            lanes.emplace_back(spline.GetControlPoint(k), spline.GetControlPoint(k + 1));
    }
    RwUninstallFileSystem();
    ASSERT_GT(lanes.size(), 400u);
    // Where a point is nearest a route across the ground: that distance and the route's
    // height there.
    const auto nearestLane = [&lanes](const Vector3& p, float& height) {
        float best = 1e30f;
        for (const auto& [a, b] : lanes) {
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
            const float d = std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
            if (d < best) {
                best = d;
                height = a.y + t * (b.y - a.y);
            }
        }
        return best;
    };
    std::vector<std::pair<std::string, Vector3>> points;
    for (const Model& model : ReadModels()) {
        ClumpHandle clump = ReadClump(model.block->clump.geometry);
        ASSERT_NE(clump, nullptr) << model.name;
        for (const Vector3& v : WorldVertices(clump.get(), model.block->clump))
            points.emplace_back(model.name, v);
    }
    for (const char* forest : {"<LP>\\objects\\forest_roadside.dff", "<LP>\\objects\\forest_far.dff"}) {
        ClumpHandle spots = ReadClump(forest);
        ASSERT_NE(spots, nullptr) << forest;
        for (const kit::gfx::Atomic* atomic : spots->atomics)
            for (const kit::gfx::V3& p : atomic->geometry->positions)
                points.emplace_back("a tree", Vector3{p.x, p.y, p.z});
    }
    int failures = 0;
    for (const auto& [name, p] : points) {
        float height = 0;
        const float across = nearestLane(p, height);
        if (across < kClearance && p.y - height < kHeadroom && ++failures <= 3)
            ADD_FAILURE() << name << ": a point " << across << " m beside a traffic route, " << p.y - height
                          << " m above it";
    }
}

// A forest's position model: the file, how many spots it holds at least and whether
// the grandstands' side of the road is kept clear of them.
struct ForestSpots {
    const char* file;
    int leastSpots;
    bool clearOfTheGrandstands;
};
// Lap metres of the grandstands (right of the road).
constexpr float kGrandstandsFrom = 1460.0f, kGrandstandsTo = 1610.0f;

// The centres of the position model's triangles, as the forests read them.
std::vector<Vector3> SpotsOf(const kit::gfx::Clump& clump) {
    std::vector<Vector3> spots;
    for (const kit::gfx::Atomic* atomic : clump.atomics) {
        const kit::gfx::Geometry& g = *atomic->geometry;
        for (const kit::gfx::Triangle& t : g.triangles) {
            const kit::gfx::V3 sum = g.positions[t.vertex[0]] + g.positions[t.vertex[1]] + g.positions[t.vertex[2]];
            spots.push_back({sum.x / 3, sum.y / 3, sum.z / 3});
        }
    }
    return spots;
}

std::vector<size_t> EverySample(const content::TrackLayout& layout) {
    std::vector<size_t> samples(layout.centre.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i;
    return samples;
}

// The forests' spots (the roadside pines', the far woods'): each stands at least 2 m
// beyond the road, its verges or run-off and its walls wherever the circuit passes it,
// none of the pines beside the grandstands, and each on the ground or a bank; the pine's
// textures are in the archive.
TEST_F(PlacedModels, ForestSpotsClearTheCircuitAndStandOnTheGround) {
    const content::TrackLayout& layout = content::Level1Layout();
    constexpr float kClearance = 2.0f, kWallThickness = 0.5f;
    constexpr ForestSpots kForests[] = {
        {"<LP>\\objects\\forest_roadside.dff", 150, true},
        {"<LP>\\objects\\forest_far.dff", 1500, false},
    };
    const std::vector<size_t> everySample = EverySample(layout);
    for (const ForestSpots& forest : kForests) {
        SCOPED_TRACE(forest.file);
        ClumpHandle spots = ReadClump(forest.file);
        ASSERT_NE(spots, nullptr);
        int count = 0, failures = 0;
        for (const Vector3& spot : SpotsOf(*spots)) {
            ++count;
            const size_t i = NearestSample(layout, everySample, spot);
            const Vector3 offset = spot - layout.centre[i];
            const float lateral = offset.x * layout.Left(i).x + offset.z * layout.Left(i).z;
            const bool left = lateral > 0;
            const float wall = std::fabs(content::WallFootLateral(layout, float(i), left));
            if (std::fabs(lateral) < wall + kWallThickness + kClearance && ++failures <= 3)
                ADD_FAILURE() << "a spot " << std::fabs(lateral) - wall << " m beyond the wall at lap metre " << i;
            const bool byTheGrandstands = !left && float(i) >= kGrandstandsFrom && float(i) <= kGrandstandsTo;
            if (forest.clearOfTheGrandstands && byTheGrandstands && ++failures <= 3)
                ADD_FAILURE() << "a spot beside the grandstands at lap metre " << i;
            const float ground = contenttest::HighestSurfaceBelow(*world, spot.x, spot.z, spot.y + kStandTolerance);
            if (std::fabs(spot.y - ground) > kStandTolerance && ++failures <= 3)
                ADD_FAILURE() << "a spot " << spot.y - ground << " m off the ground at lap metre " << i;
        }
        EXPECT_GT(count, forest.leastSpots);
    }
    ClumpHandle pine = ReadClump("<LP>\\objects\\pine.dff");
    ASSERT_NE(pine, nullptr);
    for (const kit::gfx::Atomic* atomic : pine->atomics) {
        for (const kit::gfx::Material* material : atomic->geometry->materials) {
            ASSERT_NE(material->texture, nullptr);
            const std::string texture = "<LP>\\<TP>\\" + material->texture->name + ".tga";
            EXPECT_FALSE(testsupport::ReadGameFile(texture).empty()) << texture;
        }
    }
}

// Where the grid looks (the start straight beyond the line and the bend after it) the
// pines stand back from the road, yet still line it: on each side none stands nearer
// than 12 m beyond the wall's foot and no gap between them is longer than 30 m.
TEST_F(PlacedModels, WhereTheGridLooksThePinesStandBackAndStillLineTheRoad) {
    const content::TrackLayout& layout = content::Level1Layout();
    constexpr float kFrom = 10.0f, kTo = 330.0f;
    constexpr float kLeastBeyondTheWall = 12.0f, kLongestGap = 30.0f;
    // Lap metres are the nearest centre sample's: a spot near the stretch's ends may be
    // taken for one just inside it.
    constexpr float kEndSlack = 5.0f, kLateralSlack = 0.5f;
    ClumpHandle spots = ReadClump("<LP>\\objects\\forest_roadside.dff");
    ASSERT_NE(spots, nullptr);
    const std::vector<size_t> everySample = EverySample(layout);
    std::map<bool, std::vector<float>> metres; // per side (left true): the spots' lap metres
    for (const Vector3& spot : SpotsOf(*spots)) {
        const size_t i = NearestSample(layout, everySample, spot);
        const float s = float(i);
        if (s < kFrom || s > kTo)
            continue;
        const Vector3 offset = spot - layout.centre[i];
        const float lateral = offset.x * layout.Left(i).x + offset.z * layout.Left(i).z;
        const bool left = lateral > 0;
        metres[left].push_back(s);
        const float beyond = std::fabs(lateral) - std::fabs(content::WallFootLateral(layout, s, left));
        if (s >= kFrom + kEndSlack && s <= kTo - kEndSlack) {
            EXPECT_GE(beyond, kLeastBeyondTheWall - kLateralSlack)
                << "a pine at lap metre " << i << (left ? " left" : " right") << " of the road";
        }
    }
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left of the road" : "right of the road");
        std::vector<float>& side = metres[left];
        ASSERT_FALSE(side.empty());
        std::sort(side.begin(), side.end());
        float last = kFrom;
        for (const float s : side) {
            EXPECT_LE(s - last, kLongestGap) << "no pine from lap metre " << last << " to " << s;
            last = s;
        }
        EXPECT_LE(kTo - last, kLongestGap) << "no pine from lap metre " << last << " on";
    }
}

// The pine keeps its outline (9 m tall, 2.3 m round at its widest) and holds no
// triangle of no area: every triangle it draws shows.
TEST_F(PlacedModels, ThePineKeepsItsOutlineAndEveryTriangleShows) {
    constexpr float kHeight = 9.0f, kWidestRadius = 2.3f, kTolerance = 1e-3f, kLeastArea = 1e-4f;
    ClumpHandle pine = ReadClump("<LP>\\objects\\pine.dff");
    ASSERT_NE(pine, nullptr);
    float lowest = 1e30f, highest = -1e30f, widest = 0;
    int flat = 0;
    for (const kit::gfx::Atomic* atomic : pine->atomics) {
        const kit::gfx::Geometry& g = *atomic->geometry;
        for (const kit::gfx::V3& p : g.positions) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            widest = std::max(widest, std::hypot(p.x, p.z));
        }
        for (const kit::gfx::Triangle& t : g.triangles) {
            const kit::gfx::V3& a = g.positions[t.vertex[0]];
            const kit::gfx::V3 area = kit::gfx::Cross(g.positions[t.vertex[1]] - a, g.positions[t.vertex[2]] - a);
            flat += kit::gfx::Length(area) * 0.5f < kLeastArea;
        }
    }
    EXPECT_NEAR(lowest, 0.0f, kTolerance);
    EXPECT_NEAR(highest, kHeight, kTolerance);
    EXPECT_NEAR(widest, kWidestRadius, kTolerance);
    EXPECT_EQ(flat, 0) << "triangles of no area";
}

// A guide element of a bend: its block in objects.txt, the section its class writes and
// a lap metre of its bend.
struct BendGuide {
    const char* name;
    const char* section;
    float bendMetre;
};
// A guide stands on the bend's outer wall or just beyond it: from the wall's foot to this
// far beyond it.
constexpr float kBeyondTheWall = 3.0f;
constexpr float kHairpinApex = 1170.0f, kSBendFirstBend = 312.0f;

// Where a bend's guide stands, and which bend it guards.
struct GuidePoints {
    std::string what;
    std::vector<Vector3> points;
    float bendMetre;
};

// Whether the piece of the circuit at lap metre s turns left.
bool TurnsLeft(const content::TrackLayout& layout, float s) {
    for (const content::LayoutPiece& piece : layout.pieces) {
        if (piece.span.Holds(s))
            return piece.degrees > 0;
    }
    ADD_FAILURE() << "no piece of the circuit at lap metre " << s;
    return false;
}

// The curve guides' chevrons, the arrow boards and the hairpin's lamps stand by the outer
// edge of their bend: on its outer side, on or just beyond the wall there.
TEST_F(PlacedModels, GuidesAndArrowsStandByTheirBendsOuterEdge) {
    const content::TrackLayout& layout = content::Level1Layout();
    constexpr BendGuide kGuides[] = {
        {"Hairpin guide", "CurveGuide", kHairpinApex},     {"S-bend guide", "CurveGuide", kSBendFirstBend},
        {"Hairpin arrow 1", "ArrowElement", kHairpinApex}, {"Hairpin arrow 2", "ArrowElement", kHairpinApex},
        {"S-bend arrow", "ArrowElement", kSBendFirstBend},
    };
    const std::vector<uint8_t> text = testsupport::ReadGameFile(kObjectsFile);
    ASSERT_FALSE(text.empty()) << kObjectsFile;
    testsupport::WriteFile("objects.txt", std::string(text.begin(), text.end()));
    std::map<std::string, Object*> readers;
    std::vector<std::unique_ptr<GuidePlacement>> placements;
    for (const BendGuide& guide : kGuides) {
        placements.push_back(std::make_unique<GuidePlacement>(guide.section));
        readers[guide.name] = placements.back().get();
    }
    ASSERT_TRUE(content::ReadSettingsBlocks("objects.txt", readers));
    std::vector<GuidePoints> guides;
    for (size_t g = 0; g < placements.size(); ++g)
        guides.push_back({kGuides[g].name, placements[g]->Points(), kGuides[g].bendMetre});
    ClumpHandle lamps = ReadClump("<LP>\\objects\\hairpin_lamps.dff");
    ASSERT_NE(lamps, nullptr);
    guides.push_back({"the hairpin's lamps", SpotsOf(*lamps), kHairpinApex});

    const std::vector<size_t> everySample = EverySample(layout);
    for (const GuidePoints& guide : guides) {
        SCOPED_TRACE(guide.what);
        ASSERT_FALSE(guide.points.empty());
        const bool outerIsLeft = !TurnsLeft(layout, guide.bendMetre);
        for (const Vector3& p : guide.points) {
            const size_t i = NearestSample(layout, everySample, p);
            const Vector3 offset = p - layout.centre[i];
            const float lateral = offset.x * layout.Left(i).x + offset.z * layout.Left(i).z;
            EXPECT_EQ(lateral > 0, outerIsLeft) << "a point " << lateral << " m left of the centre at lap metre " << i;
            const float beyond = std::fabs(lateral) - std::fabs(content::WallFootLateral(layout, float(i), outerIsLeft));
            EXPECT_GE(beyond, 0.0f) << "a point inside the wall at lap metre " << i;
            EXPECT_LE(beyond, kBeyondTheWall) << "a point away from the wall at lap metre " << i;
        }
    }
}

} // namespace
