#pragma once
// The builder's models and the ring-road world, made as graphics-kit objects, and
// the TGA images of their textures. The tests build the same objects.
#include "kit/gfx/clump.h"
#include "kit/gfx/world.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// A texture that only carries a name (what the model files store).
kit::gfx::Texture* NamedTexture(const char* name);

// A box of the given size around its centre: normals, UVs, one textured material.
kit::gfx::Clump* MakeBoxClump(float size, const char* texture);
// A cylinder standing on y = 0 (sides and caps, normals), one material of the colour.
kit::gfx::Clump* MakeCylinderClump(float radius, float height, int segments, kit::gfx::Rgba colour);
// A model of simple solids round their centres, one textured material: boxes of half
// sizes `half`, and cylinders along one axis (0 x, 1 y, 2 z) whose radius is half's
// first other component and whose half length is half's component on the axis.
struct Solid {
    enum Shape { kBox, kCylinder };
    Shape shape = kBox;
    kit::gfx::V3 centre;
    kit::gfx::V3 half;
    int axis = 2;
};
kit::gfx::Clump* MakeSolidsClump(const std::vector<Solid>& solids, const char* texture);
// A wedge `width` across (x), `length` long (z) and `height` high, on y = 0 and round
// x = z = 0, rising from its low edge at -z to its vertical back at +z: material 0
// (`sideTexture`) on the sides and the back, material 1 (`topTexture`) on the slope,
// whose texture runs twice along it, its v falling towards the top.
kit::gfx::Clump* MakeWedgeClump(float width, float length, float height, const char* sideTexture,
                                const char* topTexture);
// A box on the root frame and a cylinder on a child frame 2 units up.
kit::gfx::Clump* MakeTwoAtomicClump();

// A flat HUD panel: quads in the x-y plane facing +z (lit: the HUD draws them under
// its own light), one material per colour (each quad names its material). Rect: x, y
// of the top left corner (y grows upwards), width, height.
struct PanelQuad {
    float x, y, width, height;
    int material;
};
kit::gfx::Clump* MakePanelClump(const std::vector<PanelQuad>& quads,
                                const std::vector<kit::gfx::Rgba>& materials);
// A model of flat quads, each with its own material: corners in order round the edge,
// their texture coordinates, and the side the quad faces. Materials name a texture (or
// none) and carry a colour. Lit models have normals; unlit ones are prelit white.
struct TexturedQuad {
    kit::gfx::V3 corners[4];
    kit::gfx::TexCoords uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    kit::gfx::V3 normal{0, 0, 1};
    int material = 0;
};
struct QuadMaterial {
    const char* texture = nullptr;
    kit::gfx::Rgba colour{255, 255, 255, 255};
};
kit::gfx::Clump* MakeQuadsClump(const std::vector<TexturedQuad>& quads, const std::vector<QuadMaterial>& materials,
                                bool lit);

// Mesh building: vertices with normal, UV and colour; triangles wound so that their
// front faces the side the normal points to.
struct MeshBuilder {
    std::vector<kit::gfx::V3> positions, normals;
    std::vector<kit::gfx::TexCoords> uvs;
    std::vector<kit::gfx::Rgba> colours;
    std::vector<kit::gfx::Triangle> triangles;

    uint16_t Vertex(kit::gfx::V3 p, kit::gfx::V3 n, kit::gfx::TexCoords uv,
                    kit::gfx::Rgba colour = {255, 255, 255, 255});
    void Triangle(uint16_t a, uint16_t b, uint16_t c, uint16_t material);
    // A quad of corners in order round its edge.
    void Quad(const kit::gfx::V3 (&p)[4], kit::gfx::V3 n, const kit::gfx::TexCoords (&uv)[4], uint16_t material,
              const kit::gfx::Rgba (&colour)[4]);
    // A geometry of the format holding what was built (its colours only if prelit).
    kit::gfx::Geometry* Build(int format) const;
};
// Lit and textured, each material's colour tinting its texture.
inline constexpr int kLitTexturedFormat = kit::gfx::kGeometryPositions | kit::gfx::kGeometryNormals |
                                          kit::gfx::kGeometryTextured | kit::gfx::kGeometryLight |
                                          kit::gfx::kGeometryModulateMaterialColour;
// A material per look, in order (material i is look i).
void AddMaterials(kit::gfx::Geometry* geometry, const std::vector<QuadMaterial>& looks);
// An atomic on the frame holding the geometry, which the caller hands over.
kit::gfx::Atomic* AtomicOf(kit::gfx::Geometry* geometry, kit::gfx::Frame* frame);
// The throw target marker's arrow: 1.2 units tall in the x-y plane, pointing down at
// the origin, seen from both sides, in three bands of white materials (top of the
// shaft, its lower part, the head) that the marker colours.
kit::gfx::Clump* MakeTargetArrowClump();

// The sky: a whole sphere of the radius round the origin whose faces look inwards, its
// texture coordinates running from the zenith (v near 0) to the horizon (v near 1),
// which the lower half keeps: below the horizon the world is the horizon's colour.
// Unlit, one material with the texture.
kit::gfx::Clump* MakeSkydomeClump(float radius, const char* texture);
// The day sky's colour at the horizon (what the level's fog fades into) and overhead.
inline constexpr kit::gfx::Rgba kSkyHorizon{184, 199, 217, 255};
inline constexpr kit::gfx::Rgba kSkyZenith{62, 112, 196, 255};
// The sky's texture: a vertical gradient from the zenith colour at the top to the
// horizon colour at the bottom.
std::vector<uint8_t> SkyTexels(int width, int height, kit::gfx::Rgba zenith = kSkyZenith,
                               kit::gfx::Rgba horizon = kSkyHorizon);

constexpr float kRingRadius = 80.0f;
constexpr float kRoadHalfWidth = 6.0f;
constexpr int kRingSectors = 12;
// The ring road round the origin in the x-z plane: road ("road"), walls on both
// sides ("wall"), a see-through fence outside the outer wall ("fence"), 12
// sectors, prelit.
kit::gfx::World* MakeRingWorld();

// RGBA rows from the top.
std::vector<uint8_t> RoadTexels(int size);
std::vector<uint8_t> WallTexels(int size);
std::vector<uint8_t> FenceTexels(int size);
// An uncompressed TGA (24 or 32 bits) of RGBA rows from the top.
std::vector<uint8_t> EncodeTga(int width, int height, int depth, const std::vector<uint8_t>& rgba);

// The text of "TextureDescription.txt" for the ring world.
std::string RingTextureDescription();

} // namespace content
