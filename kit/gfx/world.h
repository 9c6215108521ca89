#pragma once
// kit::gfx lights, worlds and world sectors. A world is the static, prelit level:
// a box, materials and sectors (box, vertices, triangles by material). It keeps
// the cameras and lights added to it. Rendering draws the sectors that the current
// camera's frustum touches, each through the world's sector render callback (a
// filter may call the one it replaced); the default draws the sector's meshes
// whose material passes the world's pass predicate.
//
// Lighting: atomics take the lights with flag 1 of the world the current camera
// is in, sectors those with flag 2. With normals a vertex is prelit (or black) +
// ambient x the material's ambient + each directional light x max(0, N.L) x its
// diffuse, clamped; without normals prelit (or white); then times the material
// colour (0x40) and the texture; alphas multiply. At most 8 directional lights
// count: the first 8 in the world's order (a log line once when there are more).
// The GL device lights in its scene shaders (meshes kept in device buffers, fog
// from the fog render states); the CPU computes the same colours for the null
// device, which records them, and stays the reference the shaders are tested on.
//
// Sector plugins: registered ids and sizes; each sector keeps {id, size, bytes}
// for them, and files carry them; ids nobody registered are skipped when read.
//
// The world chunk (0x0B) in our layout:
//   layout version (1), flags, box (min, max), materials (count, each as in clumps),
//   sectors: count; per sector box, vertex count, triangle count, format bits,
//            positions, normals (0x10), prelit (0x08), UVs (0x04),
//            triangles (3 x u16 vertex, u16 world material),
//            plugins: count; per plugin id, size, bytes
#include "kit/gfx/clump.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kit::gfx {

class Camera;
class World;
class WorldSector;

// [SECTION] Lights
enum LightType { kLightDirectional = 1, kLightAmbient = 2 };
enum LightFlags { kLightAtomics = 1, kLightWorld = 2 };

struct RgbaReal {
    float r = 1, g = 1, b = 1, a = 1;
};

class Light {
public:
    int type = kLightDirectional;
    RgbaReal colour;
    int flags = kLightAtomics | kLightWorld;
    Frame* frame = nullptr; // not owned
    World* world = nullptr;
};

Light* LightCreate(int type);
// Takes the light out of its world first.
bool LightDestroy(Light* light);
Light* LightSetColour(Light* light, RgbaReal colour);
Light* LightSetFlags(Light* light, int flags);
int LightGetFlags(const Light* light);
Light* LightSetFrame(Light* light, Frame* frame);
Frame* LightGetFrame(const Light* light);
// The direction the light shines along: its frame's at (+z without a frame).
V3 LightGetDirection(const Light* light);

// [SECTION] Worlds
struct BBox {
    V3 inf, sup;
};

struct SectorPluginData {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
};

class WorldSector {
public:
    BBox box;
    int format = 0;
    std::vector<V3> positions;
    std::vector<V3> normals;
    std::vector<Rgba> prelit;
    std::vector<TexCoords> uvs;
    std::vector<Triangle> triangles; // sorted by material; material = world material index
    std::vector<SectorPluginData> plugins;
    World* world = nullptr;
    DeviceMesh deviceMesh;
};

using SectorRenderCallBack = WorldSector* (*)(WorldSector* sector);
// Whether a mesh of this material is drawn in the current pass (null: all).
using MaterialPassPredicate = bool (*)(const Material* material);

class World {
public:
    int flags = 0; // GeometryFormat bits of its sectors
    BBox box;
    std::vector<Material*> materials;  // owned
    std::vector<WorldSector*> sectors; // owned
    std::vector<Light*> lights;        // not owned
    std::vector<Camera*> cameras;      // not owned
    SectorRenderCallBack sectorRenderCallBack = nullptr;
    MaterialPassPredicate passPredicate = nullptr;
};

World* WorldCreate(const BBox& box);
// Takes its cameras and lights out, then frees the sectors and materials.
bool WorldDestroy(World* world);
World* WorldSetFlags(World* world, int flags);
int WorldGetFlags(const World* world);
World* WorldAddCamera(World* world, Camera* camera);
World* WorldRemoveCamera(World* world, Camera* camera);
World* WorldAddLight(World* world, Light* light);
World* WorldRemoveLight(World* world, Light* light);
// The world a camera or light was added to (null when none).
World* CameraGetWorld(const Camera* camera);
World* LightGetWorld(const Light* light);
World* WorldForAllWorldSectors(World* world, const std::function<void(WorldSector*)>& visit);
World* WorldForAllMaterials(World* world, const std::function<void(Material*)>& visit);
World* WorldSetSectorRenderCallBack(World* world, SectorRenderCallBack callBack);
SectorRenderCallBack WorldGetSectorRenderCallBack(const World* world);
World* WorldSetMaterialPassPredicate(World* world, MaterialPassPredicate predicate);
// The kit's own sector drawing (the callback a filter may call).
WorldSector* WorldSectorDefaultRenderCallBack(WorldSector* sector);
// Draws the sectors inside the current camera's frustum.
World* WorldRender(World* world);
// After a change of a sector's vertices or triangles: its device copy is made again
// at the next draw.
WorldSector* WorldSectorChanged(WorldSector* sector);
// A sector appended to the world: the triangles' material indices are the world's.
WorldSector* WorldAddSector(World* world, WorldSector* sector);

// Sector plugins: registered before worlds are read; the same id twice is refused.
bool WorldSectorRegisterPlugin(uint32_t id, int size);
int WorldSectorGetPluginSize(uint32_t id);
void WorldSectorClearPlugins();
// The sector's bytes for a registered id (made zero on first use), or null.
uint8_t* WorldSectorGetPluginData(WorldSector* sector, uint32_t id);

constexpr uint32_t kChunkWorld = 0x0B;
constexpr uint32_t kWorldLayoutVersion = 1;
bool WorldWrite(const World* world, std::vector<uint8_t>& out);
// From the chunk header on; `withTextures` false reads no texture image (collision):
// each material keeps its texture's names on a texture without raster.
// Null and a log line on any fault.
World* WorldRead(const uint8_t* data, size_t size, bool withTextures = true);

} // namespace kit::gfx
