// Every level's track: the edge splines, the shade map, the collision world, the
// collision cache and the render world of its venue's circuit (LevelTable.h). The collision cache is written
// by the game's own track build from the collision world, run from the run folder as
// the game runs it.
#include "core/FileSystem.h"
#include "kit/gfx/spline.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/TrackShadow.h"
#include "physics/TrackWorld.h"
#include "tools/content/CircuitChecks.h"
#include "tools/content/Circuits.h"
#include "tools/content/Content.h"
#include "tools/content/LevelTable.h"
#include "tools/content/Meshes.h"
#include "tools/content/TrackLayout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace content {

namespace {

std::vector<uint8_t> SplineFile(const std::vector<Vector3>& points) {
    std::vector<kit::gfx::V3> kitPoints;
    for (const Vector3& p : points) {
        kitPoints.push_back({p.x, p.y, p.z});
    }
    kit::gfx::Spline* spline =
        kit::gfx::SplineCreate(int(kitPoints.size()), kit::gfx::kSplineClosed, kitPoints.data());
    std::vector<uint8_t> bytes;
    kit::gfx::SplineWrite(spline, bytes);
    kit::gfx::SplineDestroy(spline);
    return bytes;
}

// Runs the game's track build for the level inside the run folder: it reads the
// collision world and writes "collision.dat".
bool WriteCollisionCache(const std::string& outputFolder, const std::string& levelFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path previous = fs::current_path(error);
    fs::current_path(outputFolder, error);
    if (error) {
        std::fprintf(stderr, "vostek-content: cannot enter %s\n", outputFolder.c_str());
        return false;
    }
    FileSystem* files = FileSystem::Instance();
    files->SetWriteRoot(fs::current_path(error).string());
    files->SetPath("<CLP>", levelFolder.c_str());
    files->RemoveFile("<CLP>\\collision.dat");
    Track* track = Track::Instance();
    track->Create("<CLP>\\objects\\level_collision.bsp");
    const bool built =
        track->GetGeometry().GetTriangleCount() > 0 && files->FileExists("<CLP>\\collision.dat");
    track->Destroy();
    files->RemovePath("<CLP>");
    fs::current_path(previous, error);
    if (!built) {
        std::fprintf(stderr, "vostek-content: the track build wrote no collision.dat\n");
    }
    return built;
}

// The flat level's settings: the grid 16 m behind the line, the two materials and no
// invalid respawn areas.
const char* const kFlatLevelSettings = R"(# ------------------------------------------------ Level Settings
OBJECT START
class type: "class LevelSettings"
[LevelSettings] "Level Settings"
{
    "startLineBehindDistance" 16
}

# ------------------------------------------------ Track
OBJECT START
class type: "class Track"
[Track] "Track"
{
    "display collision" 0
    [] "Materials"
    {
        "material properties count" 2
        "material #0" "C_street"
        "material #1" "C_wall"
        class type: "class MaterialProperty"
        [MaterialProperty] "C_street"
        {
            "friction" 1
            "material resistance" 0
        }

        class type: "class MaterialProperty"
        [MaterialProperty] "C_wall"
        {
            "friction" 0
            "material resistance" 0
        }

    }

}

# ------------------------------------------------ Track Path
OBJECT START
class type: "class TrackPath"
[TrackPath] "Track Path"
{
    [Invalid Respawn areas] "Unknown"
    {
        "count" 0
    }

}
)";

} // namespace

bool GenerateFlatLevel(const std::string& outputFolder) {
    const TrackLayout& layout = FlatLayout();
    const std::string folder = outputFolder + "/" + kFlatLevelFolder;
    bool ok = WriteBinaryFile(folder + "/objects/street_left.spl", SplineFile(EdgePoints(layout, true)));
    ok = WriteBinaryFile(folder + "/objects/street_right.spl", SplineFile(EdgePoints(layout, false))) && ok;
    ok = WriteBinaryFile(folder + "/trackshadow.raw", TrackShadowBytes(layout)) && ok;
    std::vector<uint8_t> collisionWorld;
    ok = WriteCollisionWorld(BuildFlatCollisionWorld(), collisionWorld) && ok;
    ok = WriteBinaryFile(folder + "/objects/level_collision.bsp", collisionWorld) && ok;
    ok = WriteCollisionCache(outputFolder, kFlatLevelFolder) && ok;
    ok = WriteTextFile(folder + "/settings/level/level.txt", kFlatLevelSettings) && ok;
    return ok;
}

namespace {

// The files of one circuit, made once and written into each level that rides it.
struct CircuitFiles {
    int number = 0;
    const TrackLayout* layout = nullptr;
    std::vector<uint8_t> leftEdge, rightEdge, shade, collisionWorld, collisionCache, renderWorld;
    // The pair and the shade map of the levels riding it the other way round.
    std::vector<uint8_t> leftEdgeReversed, rightEdgeReversed, shadeReversed;
    double milliseconds = 0;
};

// An edge for the levels riding the lap the other way: the track path reads the file
// backwards, so the point on the line goes last to come first again.
std::vector<Vector3> TurnedOneOn(std::vector<Vector3> points) {
    std::rotate(points.begin(), points.begin() + 1, points.end());
    return points;
}

// Shade rows along the reversed lap: its row r is lap fraction 1 - r / rows.
std::vector<uint8_t> ReversedShade(const std::vector<uint8_t>& shade) {
    const size_t rows = shade.size() / kTrackShadeRowBytes;
    std::vector<uint8_t> reversed(shade.size());
    for (size_t row = 0; row < rows; ++row) {
        const size_t from = (rows - row) % rows;
        std::copy_n(shade.begin() + long(from * kTrackShadeRowBytes), kTrackShadeRowBytes,
                    reversed.begin() + long(row * kTrackShadeRowBytes));
    }
    return reversed;
}

size_t VertexCount(const CollisionWorld& world) {
    size_t vertices = 0;
    for (const CollisionWorld::Sector& sector : world.sectors) {
        vertices += sector.vertices.size();
    }
    return vertices;
}

// Builds and checks circuit `number`; a broken rule prints its line and fails it.
bool BuildCircuit(int number, CircuitFiles& files) {
    const auto start = std::chrono::steady_clock::now();
    const TrackLayout& layout = VenueLayout(number);
    files.number = number;
    files.layout = &layout;
    const CollisionWorld collision = BuildCollisionWorld(layout);
    const CircuitFacts facts{InvalidRespawnAreas(layout), GateCountsOfVenue(number), VertexCount(collision)};
    const std::vector<std::string> faults = CheckCircuit(layout, facts);
    for (const std::string& fault : faults) {
        std::fprintf(stderr, "vostek-content: circuit %d (%s): %s\n", number, LevelFolderName(number).c_str(),
                     fault.c_str());
    }
    if (!faults.empty()) {
        return false;
    }
    const std::vector<Vector3> left = EdgePoints(layout, true), right = EdgePoints(layout, false);
    files.leftEdge = SplineFile(left);
    files.rightEdge = SplineFile(right);
    files.leftEdgeReversed = SplineFile(TurnedOneOn(right));
    files.rightEdgeReversed = SplineFile(TurnedOneOn(left));
    files.shade = TrackShadowBytes(layout);
    files.shadeReversed = ReversedShade(files.shade);
    bool ok = WriteCollisionWorld(collision, files.collisionWorld);
    kit::gfx::World* world = BuildRenderWorld(layout);
    ok = kit::gfx::WorldWrite(world, files.renderWorld) && ok;
    kit::gfx::WorldDestroy(world);
    files.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ok;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One level's track files. The collision cache is built by the game's track build in
// the first level of the circuit and copied into the others.
bool WriteLevelTrack(const std::string& outputFolder, int level, CircuitFiles& circuit) {
    const std::string common = std::string(kCommonFolder) + "/" + LevelFolderName(level);
    const std::string folder = outputFolder + "/" + common;
    // The levels riding the circuit the other way hold only the reversed pair.
    const bool reversed = TrackPath::DirectionSignOf(level) < 0;
    const char* const kEdgeNames[2][2] = {{"street_left.spl", "street_right.spl"},
                                          {"street_left_rev.spl", "street_right_rev.spl"}};
    std::error_code error;
    for (const char* name : kEdgeNames[reversed ? 0 : 1]) {
        std::filesystem::remove(folder + "/objects/" + name, error);
    }
    bool ok = WriteBinaryFile(folder + "/objects/" + kEdgeNames[reversed][0],
                              reversed ? circuit.leftEdgeReversed : circuit.leftEdge);
    ok = WriteBinaryFile(folder + "/objects/" + kEdgeNames[reversed][1],
                         reversed ? circuit.rightEdgeReversed : circuit.rightEdge) &&
         ok;
    ok = WriteBinaryFile(folder + "/trackshadow.raw", reversed ? circuit.shadeReversed : circuit.shade) && ok;
    ok = WriteBinaryFile(folder + "/objects/level_collision.bsp", circuit.collisionWorld) && ok;
    if (circuit.collisionCache.empty()) {
        ok = WriteCollisionCache(outputFolder, common) && ok;
        circuit.collisionCache = ReadBytes(folder + "/collision.dat");
    } else {
        ok = WriteBinaryFile(folder + "/collision.dat", circuit.collisionCache) && ok;
    }

    // The render world and its textures, under the project folder.
    const std::string project = outputFolder + "/" + kProjectFolder + "/" + LevelFolderName(level) + "/";
    ok = WriteBinaryFile(project + "objects/level.bsp", circuit.renderWorld) && ok;
    for (int material = 0; material < kTrackMaterialCount; ++material) {
        ok = WriteBinaryFile(project + kTextureSetFolder + "/" + kTrackTextures[material] + ".tga",
                             EncodeTga(64, 64, 24, TrackTexels(material, 64))) &&
             ok;
    }
    ok = WriteTextFile(project + "Textures/TextureDescription.txt", TrackTextureDescription()) && ok;
    // The level's texture dictionaries (empty: its textures load with the world and the
    // models). Their being there switches the level's glow textures on.
    std::vector<uint8_t> dictionary;
    kit::gfx::TexDictionary* empty = kit::gfx::TexDictionaryCreate();
    ok = kit::gfx::TexDictionaryWrite(empty, dictionary) && ok;
    kit::gfx::TexDictionaryDestroy(empty);
    for (const char* name : {"textures.dict", "items.dict"}) {
        ok = WriteBinaryFile(project + name, dictionary) && ok;
    }
    return ok;
}

} // namespace

bool GenerateTrack(const std::string& outputFolder) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<CircuitFiles> circuits(kCircuitCount);
    bool ok = true;
    for (int number = 1; number <= kCircuitCount; ++number) {
        ok = BuildCircuit(number, circuits[size_t(number - 1)]) && ok;
    }
    if (!ok) {
        return false;
    }
    const auto longest = std::max_element(circuits.begin(), circuits.end(), [](const auto& a, const auto& b) {
        return a.milliseconds < b.milliseconds;
    });
    std::printf("circuits: %d built and checked in %.0f ms (longest: circuit %d, %.0f ms)\n", kCircuitCount,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                longest->number, longest->milliseconds);
    for (int level : LevelNumbers()) {
        ok = WriteLevelTrack(outputFolder, level, circuits[size_t(VenueOf(level) - 1)]) && ok;
    }
    return ok;
}

} // namespace content
