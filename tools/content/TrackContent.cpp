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
#include "tools/content/Content.h"
#include "tools/content/LevelTable.h"
#include "tools/content/Meshes.h"
#include "tools/content/TrackLayout.h"

#include <algorithm>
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
    const TrackLayout* layout = nullptr;
    std::vector<uint8_t> leftEdge, rightEdge, shade, collisionWorld, collisionCache, renderWorld;
};

bool BuildCircuit(const TrackLayout& layout, CircuitFiles& files) {
    files.layout = &layout;
    files.leftEdge = SplineFile(EdgePoints(layout, true));
    files.rightEdge = SplineFile(EdgePoints(layout, false));
    files.shade = TrackShadowBytes(layout);
    bool ok = WriteCollisionWorld(BuildCollisionWorld(layout), files.collisionWorld);
    kit::gfx::World* world = BuildRenderWorld(layout);
    ok = kit::gfx::WorldWrite(world, files.renderWorld) && ok;
    kit::gfx::WorldDestroy(world);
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
    // On the tracks of direction sign -1 the track path finds the right-hand edge on
    // the other side of its "left" spline: the two edges are exchanged.
    const bool exchanged = TrackPath::DirectionSignOf(level) < 0;
    bool ok = WriteBinaryFile(folder + "/objects/street_left.spl",
                              exchanged ? circuit.rightEdge : circuit.leftEdge);
    ok = WriteBinaryFile(folder + "/objects/street_right.spl",
                         exchanged ? circuit.leftEdge : circuit.rightEdge) &&
         ok;
    ok = WriteBinaryFile(folder + "/trackshadow.raw", circuit.shade) && ok;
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
    std::vector<CircuitFiles> circuits; // one per distinct circuit of the venues
    bool ok = true;
    for (int level : LevelNumbers()) {
        const TrackLayout& layout = VenueLayout(VenueOf(level));
        auto circuit = std::find_if(circuits.begin(), circuits.end(),
                                    [&layout](const CircuitFiles& files) { return files.layout == &layout; });
        if (circuit == circuits.end()) {
            circuits.emplace_back();
            ok = BuildCircuit(layout, circuits.back()) && ok;
            circuit = circuits.end() - 1;
        }
        ok = WriteLevelTrack(outputFolder, level, *circuit) && ok;
    }
    return ok;
}

} // namespace content
