// Models, the first level's ring-road world and their textures.
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

namespace content {

namespace {

bool WriteClump(const std::string& path, kit::gfx::Clump* clump) {
    std::vector<uint8_t> bytes;
    bool ok = kit::gfx::ClumpWrite(clump, bytes) && WriteBinaryFile(path, bytes);
    kit::gfx::ClumpDestroy(clump);
    return ok;
}

} // namespace

bool GenerateModels(const std::string& outputFolder) {
    const std::string models = outputFolder + "/" + kProjectFolder + "/models/";
    bool ok = WriteClump(models + "box.dff", MakeBoxClump(1.0f, "wall"));
    ok = WriteClump(models + "cylinder.dff", MakeCylinderClump(0.5f, 1.0f, 16, {200, 40, 40, 255})) && ok;
    ok = WriteClump(models + "pair.dff", MakeTwoAtomicClump()) && ok;
    ok = WriteBinaryFile(models + "wall.tga", EncodeTga(32, 32, 24, WallTexels(32))) && ok;
    return ok;
}

bool GenerateRingWorld(const std::string& outputFolder) {
    // The first level's world until the track's own world replaces it.
    const std::string level = outputFolder + "/" + kProjectFolder + "/" + LevelFolderName(1) + "/";
    kit::gfx::World* world = MakeRingWorld();
    std::vector<uint8_t> bytes;
    bool ok = kit::gfx::WorldWrite(world, bytes) && WriteBinaryFile(level + "objects/level.bsp", bytes);
    kit::gfx::WorldDestroy(world);
    const std::string textures = level + kTextureSetFolder + "/";
    ok = WriteBinaryFile(textures + "road.tga", EncodeTga(64, 64, 24, RoadTexels(64))) && ok;
    ok = WriteBinaryFile(textures + "wall.tga", EncodeTga(32, 32, 24, WallTexels(32))) && ok;
    ok = WriteBinaryFile(textures + "fence.tga", EncodeTga(32, 32, 32, FenceTexels(32))) && ok;
    ok = WriteTextFile(level + "Textures/TextureDescription.txt", RingTextureDescription()) && ok;
    return ok;
}

} // namespace content
