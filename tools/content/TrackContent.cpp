// Level 1's track: the edge splines, the shade map, the collision world, the
// collision cache and the render world of the sample circuit (TrackLayout). The collision cache is written
// by the game's own track build from the collision world, run from the run folder as
// the game runs it.
#include "core/FileSystem.h"
#include "kit/gfx/spline.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "physics/Track.h"
#include "physics/TrackShadow.h"
#include "physics/TrackWorld.h"
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/content/TrackLayout.h"

#include <cstdio>
#include <filesystem>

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

bool GenerateTrack(const std::string& outputFolder) {
    const TrackLayout& layout = Level1Layout();
    const std::string level = std::string(kCommonFolder) + "/" + LevelFolderName(1);
    const std::string folder = outputFolder + "/" + level;
    bool ok = WriteBinaryFile(folder + "/objects/street_left.spl", SplineFile(EdgePoints(layout, true)));
    ok = WriteBinaryFile(folder + "/objects/street_right.spl", SplineFile(EdgePoints(layout, false))) && ok;
    ok = WriteBinaryFile(folder + "/trackshadow.raw", TrackShadowBytes(layout)) && ok;
    std::vector<uint8_t> collisionWorld;
    ok = WriteCollisionWorld(BuildCollisionWorld(layout), collisionWorld) && ok;
    ok = WriteBinaryFile(folder + "/objects/level_collision.bsp", collisionWorld) && ok;
    ok = WriteCollisionCache(outputFolder, level) && ok;

    // The render world and its textures, under the project folder.
    const std::string project = outputFolder + "/" + kProjectFolder + "/" + LevelFolderName(1) + "/";
    kit::gfx::World* world = BuildRenderWorld(layout);
    std::vector<uint8_t> renderWorld;
    ok = kit::gfx::WorldWrite(world, renderWorld) &&
         WriteBinaryFile(project + "objects/level.bsp", renderWorld) && ok;
    kit::gfx::WorldDestroy(world);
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

} // namespace content
