// Level 1's placed models, entries of its archive (and of the archives of the levels
// riding its circuit) under "<LP>\objects\" with their textures under "<LP>\<TP>\": the
// start gantry, a grandstand, a lamp post, a house, a shed, a water tower and a windmill
// whose rotor turns on a node of its hierarchy ("windmill_turn.anm", one turn in 4 s),
// a pine and the position models ("forest_roadside.dff" of the pines along the roadside,
// "forest_far.dff" of the far woods' sprites, "hairpin_lamps.dff" of the lamps on the
// hairpin's wall: a triangle centred on each spot) with the sprites "tree_sprite.tga"
// and "lamp_glow.tga"; and the guide boards and chevrons of the items archive.
// Sizes are metres; every model stands on its origin (y = 0 its foot), its front (the
// side that faces the road) towards -z, and "objects.txt" places them.
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/texture.h"
#include "tools/content/Content.h"
#include "tools/content/LevelTable.h"
#include "tools/content/Meshes.h"
#include "tools/content/TrackLayout.h"
#include "tools/packer/packer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content {

namespace {

namespace gfx = kit::gfx;

constexpr float kPi = 3.14159265358979f;
constexpr int kTextureSize = 64;

// [SECTION] Textures

// A repeatable pattern of noise: the same for a texel every time.
int Noise(int x, int y, int seed, int spread) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h >> 16) % uint32_t(2 * spread + 1)) - spread;
}

struct Texels {
    int size;
    std::vector<uint8_t> rgba;

    explicit Texels(int side) : size(side), rgba(size_t(side) * size_t(side) * 4, 255) {}
    void Set(int x, int y, int r, int g, int b) {
        uint8_t* t = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
        t[0] = uint8_t(std::clamp(r, 0, 255));
        t[1] = uint8_t(std::clamp(g, 0, 255));
        t[2] = uint8_t(std::clamp(b, 0, 255));
    }
    void Shade(int x, int y, const int (&colour)[3], int shade) {
        Set(x, y, colour[0] + shade, colour[1] + shade, colour[2] + shade);
    }
};

// Brushed metal: fine streaks running down.
std::vector<uint8_t> SteelTexels(int size) {
    Texels t(size);
    constexpr int kGrey[3] = {150, 152, 156};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t.Shade(x, y, kGrey, Noise(x, 0, 1, 10) + Noise(x, y, 2, 4));
    return t.rgba;
}

// Black and white squares, eight a side.
std::vector<uint8_t> CheckerTexels(int size) {
    Texels t(size);
    const int square = size / 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int base = ((x / square + y / square) % 2) ? 235 : 25;
            t.Set(x, y, base, base, base);
        }
    return t.rgba;
}

// Rendered walls: off-white, a little uneven.
std::vector<uint8_t> PlasterTexels(int size) {
    Texels t(size);
    constexpr int kPlaster[3] = {226, 220, 204};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t.Shade(x, y, kPlaster, Noise(x, y, 3, 6) + Noise(x / 8, y / 8, 4, 4));
    return t.rgba;
}

// Rows of clay tiles, each row's joints offset by half a tile, darker at its lower edge.
std::vector<uint8_t> RoofTileTexels(int size) {
    Texels t(size);
    constexpr int kClay[3] = {158, 62, 42};
    const int row = size / 8, tile = size / 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int r = y / row, inRow = y % row;
            const bool joint = (x + (r % 2) * tile / 2) % tile == 0;
            const int shade =
                -inRow * 5 + (joint ? -45 : 0) + Noise(x / tile + r * 9, r, 5, 12) + Noise(x, y, 6, 4);
            t.Shade(x, y, kClay, shade);
        }
    return t.rgba;
}

// Upright boards with dark gaps and grain.
std::vector<uint8_t> PlankTexels(int size) {
    Texels t(size);
    constexpr int kWood[3] = {126, 90, 58};
    const int board = size / 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool gap = x % board == 0;
            const int shade = gap ? -60 : Noise(x / board, 0, 7, 14) + Noise(x, y / 3, 8, 6);
            t.Shade(x, y, kWood, shade);
        }
    return t.rgba;
}

// A window: a white frame and cross bars round panes of sky-grey glass, lighter at the top.
std::vector<uint8_t> WindowTexels(int size) {
    Texels t(size);
    const int frame = size / 12, half = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool bar = x < frame || x >= size - frame || y < frame || y >= size - frame ||
                             std::abs(x - half) < frame / 2 + 1 || std::abs(y - half) < frame / 2 + 1;
            if (bar) {
                t.Set(x, y, 236, 236, 232);
            } else {
                const int glow = (size - y) * 40 / size;
                t.Set(x, y, 62 + glow, 82 + glow, 104 + glow);
            }
        }
    return t.rgba;
}

// A panelled door of dark wood in its frame.
std::vector<uint8_t> DoorTexels(int size) {
    Texels t(size);
    constexpr int kWood[3] = {92, 58, 36};
    const int frame = size / 10;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool edge = x < frame || x >= size - frame || y < frame;
            const bool panel = (x > 2 * frame && x < size / 2 - frame / 2) ||
                               (x > size / 2 + frame / 2 && x < size - 2 * frame);
            const bool inPanel =
                panel && ((y > 2 * frame && y < size / 2 - frame) || (y > size / 2 && y < size - 2 * frame));
            t.Shade(x, y, kWood, (edge ? -30 : inPanel ? 14 : 0) + Noise(x, y / 2, 9, 5));
        }
    return t.rgba;
}

// Cast concrete: grey, with the faint lines of its formwork.
std::vector<uint8_t> ConcreteTexels(int size) {
    Texels t(size);
    constexpr int kGrey[3] = {172, 170, 164};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t.Shade(x, y, kGrey, Noise(x, y, 10, 8) + (y % (size / 4) == 0 ? -18 : 0));
    return t.rgba;
}

// Plastic seats side by side (white: the material tints them), a shadow under each.
std::vector<uint8_t> SeatTexels(int size) {
    Texels t(size);
    constexpr int kWhite[3] = {230, 230, 230};
    const int seat = size / 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool gap = x % seat == 0;
            t.Shade(x, y, kWhite, (gap ? -120 : 0) - y * 50 / size + Noise(x, y, 11, 4));
        }
    return t.rgba;
}

// Bricks in mortar.
std::vector<uint8_t> BrickTexels(int size) {
    Texels t(size);
    constexpr int kBrick[3] = {150, 78, 58};
    const int course = size / 8, brick = size / 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int c = y / course;
            const bool mortar = y % course == 0 || (x + (c % 2) * brick / 2) % brick == 0;
            if (mortar) {
                t.Set(x, y, 196, 190, 178);
            } else {
                t.Shade(x, y, kBrick,
                        Noise((x + (c % 2) * brick / 2) / brick, c, 12, 16) + Noise(x, y, 13, 5));
            }
        }
    return t.rgba;
}

// Sailcloth stretched over a wooden lattice.
std::vector<uint8_t> SailTexels(int size) {
    Texels t(size);
    constexpr int kCloth[3] = {232, 222, 194};
    const int cell = size / 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (x % cell < 2 || y % cell < 2) {
                t.Set(x, y, 104, 74, 48);
            } else {
                t.Shade(x, y, kCloth, Noise(x, y, 14, 5) - (y % cell) * 2);
            }
        }
    return t.rgba;
}

// Bark: dark brown furrows running up the trunk.
std::vector<uint8_t> BarkTexels(int size) {
    constexpr int kBark[3] = {92, 64, 44};
    Texels t(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t.Shade(x, y, kBark, Noise(x / 2, y / 8, 21, 14) - ((x * 5 / size) % 2) * 12);
    return t.rgba;
}

// Needles: deep green, speckled lighter and darker.
std::vector<uint8_t> NeedleTexels(int size) {
    constexpr int kNeedles[3] = {38, 82, 46};
    Texels t(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t.Shade(x, y, kNeedles, Noise(x, y, 22, 20) + Noise(x / 4, y / 4, 23, 10));
    return t.rgba;
}

struct ModelTexture {
    const char* name;
    std::vector<uint8_t> (*texels)(int size);
};

const ModelTexture kModelTextures[] = {
    {"steel", SteelTexels},        {"checker", CheckerTexels},   {"plaster", PlasterTexels},
    {"rooftiles", RoofTileTexels}, {"planks", PlankTexels},      {"window", WindowTexels},
    {"door", DoorTexels},          {"concrete", ConcreteTexels}, {"seats", SeatTexels},
    {"bricks", BrickTexels},       {"sails", SailTexels},        {"bark", BarkTexels},
    {"needles", NeedleTexels},
};

// [SECTION] Mesh building

constexpr gfx::Rgba kWhite{255, 255, 255, 255};

gfx::V3 Along(gfx::V3 a, gfx::V3 b) { return gfx::Normalize(b - a); }

// Lit, textured triangles in one geometry with a material per look. Triangles are
// wound so that their front faces the side the normal points to; texture coordinates
// are metres over `metres` (one repeat).
class ModelMesh {
public:
    explicit ModelMesh(std::vector<QuadMaterial> looks) : looks(std::move(looks)) {}

    void Quad(const gfx::V3 (&p)[4], gfx::V3 n, int look, float metres) {
        // u along the first edge, v along the last one (top to bottom on walls).
        const gfx::V3 eu = Along(p[0], p[1]), ev = Along(p[0], p[3]);
        gfx::TexCoords uv[4];
        for (int i = 0; i < 4; ++i) {
            const gfx::V3 d = p[i] - p[0];
            uv[i] = {gfx::Dot(d, eu) / metres, gfx::Dot(d, ev) / metres};
        }
        Quad(p, n, uv, look);
    }

    void Quad(const gfx::V3 (&p)[4], gfx::V3 n, const gfx::TexCoords (&uv)[4], int look) {
        uint16_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = mesh.Vertex(p[i], n, uv[i]);
        mesh.Triangle(v[0], v[1], v[2], look);
        mesh.Triangle(v[0], v[2], v[3], look);
    }

    // A flat triangle facing the side of `outwards`.
    void Triangle3(gfx::V3 a, gfx::V3 b, gfx::V3 c, gfx::V3 outwards, int look, float metres) {
        gfx::V3 n = gfx::Normalize(gfx::Cross(b - a, c - a));
        if (gfx::Dot(n, outwards) < 0)
            n = n * -1.0f;
        const gfx::V3 eu = Along(a, b), ev = gfx::Cross(n, eu);
        auto uv = [&](gfx::V3 p) {
            return gfx::TexCoords{gfx::Dot(p - a, eu) / metres, gfx::Dot(p - a, ev) / metres};
        };
        mesh.Triangle(mesh.Vertex(a, n, uv(a)), mesh.Vertex(b, n, uv(b)), mesh.Vertex(c, n, uv(c)), look);
    }

    // A solid of eight corners: the top face p[0..3] (in order round it) over the
    // bottom face p[4..7] below the same corners.
    void Hexahedron(const gfx::V3 (&p)[8], int look, float metres) {
        const gfx::V3 centre = (p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7]) * 0.125f;
        auto face = [&](int a, int b, int c, int d) {
            const gfx::V3 q[4] = {p[a], p[b], p[c], p[d]};
            gfx::V3 n = gfx::Normalize(gfx::Cross(q[1] - q[0], q[3] - q[0]));
            if (gfx::Dot(n, (q[0] + q[2]) * 0.5f - centre) < 0)
                n = n * -1.0f;
            Quad(q, n, look, metres);
        };
        face(0, 1, 2, 3);
        face(4, 5, 6, 7);
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            face(i, j, j + 4, i + 4); // top edge first: v runs down the side
        }
    }

    // An upright box between two corners.
    void Box(gfx::V3 low, gfx::V3 high, int look, float metres = 1.0f) {
        const gfx::V3 p[8] = {{low.x, high.y, low.z},  {high.x, high.y, low.z}, {high.x, high.y, high.z},
                              {low.x, high.y, high.z}, {low.x, low.y, low.z},   {high.x, low.y, low.z},
                              {high.x, low.y, high.z}, {low.x, low.y, high.z}};
        Hexahedron(p, look, metres);
    }

    // A slab under a sloping quad (corners in order round it), `thickness` deep.
    void Slab(const gfx::V3 (&top)[4], float thickness, int look, float metres) {
        const gfx::V3 n = gfx::Normalize(gfx::Cross(top[1] - top[0], top[3] - top[0]));
        const gfx::V3 down = n * (gfx::Dot(n, {0, 1, 0}) >= 0 ? -thickness : thickness);
        const gfx::V3 p[8] = {top[0],        top[1],        top[2],        top[3],
                              top[0] + down, top[1] + down, top[2] + down, top[3] + down};
        Hexahedron(p, look, metres);
    }

    // Which ends of a frustum are closed: a trunk standing in the ground and reaching up
    // into its crown shows neither; a layer of a crown whose top lies inside the layer
    // above shows only its underside at a.
    enum Ends { kBothCapped, kCappedAtA, kOpen };

    // A frustum along the segment a to b, radius r0 at a and r1 at b, of `sides` faces
    // (the first turned `turn` radians round the axis), capped at the `ends`; smooth
    // sides share their normals and their vertices round the ring, flat ones do not. A
    // pointed end (radius 0) has no cap and no side triangle of no area. The sides'
    // texture runs down from `vAtB` at b (a cut cone passes the part it leaves out).
    void Frustum(gfx::V3 a, gfx::V3 b, float r0, float r1, int sides, int look, float metres, bool smooth,
                 float turn = 0, Ends ends = kBothCapped, float vAtB = 0) {
        const gfx::V3 d = Along(a, b);
        const gfx::V3 helper = std::fabs(d.y) < 0.9f ? gfx::V3{0, 1, 0} : gfx::V3{1, 0, 0};
        const gfx::V3 u = gfx::Normalize(gfx::Cross(helper, d)), w = gfx::Cross(d, u);
        const float length = gfx::Length(b - a);
        auto ring = [&](int i) {
            const float angle = turn + 2 * kPi * float(i) / float(sides);
            return u * std::cos(angle) + w * std::sin(angle);
        };
        // The side's normal leans towards the narrow end.
        auto outwards = [&](gfx::V3 radial) { return gfx::Normalize(radial * length + d * (r0 - r1)); };
        const float perimeter = 2 * kPi * std::max(r0, r1);
        auto across = [&](int i) { return perimeter * float(i) / float(sides) / metres; };
        // Smooth sides: one vertex per ring corner at each end (the seam's corner twice,
        // for its texture coordinates), so that neighbouring sides share them.
        std::vector<uint16_t> atB, atA;
        if (smooth) {
            for (int i = 0; i <= sides; ++i) {
                const gfx::V3 e = ring(i), n = outwards(e);
                atB.push_back(mesh.Vertex(b + e * r1, n, {across(i), vAtB}));
                atA.push_back(mesh.Vertex(a + e * r0, n, {across(i), vAtB + length / metres}));
            }
        }
        // Each cap's centre and ring, shared by its triangles.
        struct Cap {
            uint16_t centre = 0;
            std::vector<uint16_t> rim;
        };
        Cap caps[2];
        const bool capped[2] = {ends != kOpen && r0 > 0, ends == kBothCapped && r1 > 0};
        for (const int end : {0, 1}) {
            if (!capped[end])
                continue;
            const float r = end ? r1 : r0;
            const gfx::V3 c = end ? b : a, n = end ? d : d * -1.0f;
            caps[end].centre = mesh.Vertex(c, n, {0.5f, 0.5f});
            for (int i = 0; i <= sides; ++i) {
                const gfx::V3 e = ring(i);
                caps[end].rim.push_back(mesh.Vertex(c + e * r, n, {0.5f + e.x * 0.5f, 0.5f + e.z * 0.5f}));
            }
        }
        for (int i = 0; i < sides; ++i) {
            uint16_t v0, v1, v2, v3;
            if (smooth) {
                v0 = atB[i], v1 = atB[i + 1], v2 = atA[i + 1], v3 = atA[i];
            } else {
                const gfx::V3 e0 = ring(i), e1 = ring(i + 1);
                const gfx::V3 flat = outwards(gfx::Normalize(e0 + e1));
                v0 = mesh.Vertex(b + e0 * r1, flat, {across(i), vAtB});
                v1 = mesh.Vertex(b + e1 * r1, flat, {across(i + 1), vAtB});
                v2 = mesh.Vertex(a + e1 * r0, flat, {across(i + 1), vAtB + length / metres});
                v3 = mesh.Vertex(a + e0 * r0, flat, {across(i), vAtB + length / metres});
            }
            if (r1 > 0)
                mesh.Triangle(v0, v1, v2, look);
            if (r0 > 0)
                mesh.Triangle(v0, v2, v3, look);
            for (const int end : {0, 1}) {
                if (capped[end])
                    mesh.Triangle(caps[end].centre, caps[end].rim[i], caps[end].rim[i + 1], look);
            }
        }
    }

    // A square beam from a to b, `thick` across.
    void Beam(gfx::V3 a, gfx::V3 b, float thick, int look, float metres = 1.0f) {
        Frustum(a, b, thick * 0.7071f, thick * 0.7071f, 4, look, metres, false, kPi / 4);
    }

    // A pitched roof over x0..x1 whose eaves run along x at z = -half and +half, height
    // `eaves`, and whose ridge is at z = 0, height `ridge`; tiles on top, fascia below;
    // the gable walls up to it in `wall`.
    void GableRoof(float x0, float x1, float half, float eaves, float ridge, int tiles, int wall,
                   float overhang) {
        const float slope = (ridge - eaves) / half;
        const float outer = half + overhang, low = eaves - overhang * slope;
        for (const float side : {-1.0f, 1.0f}) {
            const gfx::V3 top[4] = {{x0 - overhang, ridge, 0},
                                    {x1 + overhang, ridge, 0},
                                    {x1 + overhang, low, side * outer},
                                    {x0 - overhang, low, side * outer}};
            Slab(top, 0.18f, tiles, 1.5f);
        }
        for (const float x : {x0, x1}) {
            Triangle3({x, eaves, -half}, {x, eaves, half}, {x, ridge, 0}, {x - 0.5f * (x0 + x1), 0, 0}, wall,
                      2.0f);
        }
    }

    // A window or door set into the wall facing `n` (a unit axis), centred at `centre` on
    // the wall's face, `width` across and `height` tall, standing a little proud: its
    // picture once over the front, its edges round it.
    void Opening(gfx::V3 centre, gfx::V3 n, float width, float height, int look) {
        constexpr float kProud = 0.06f;
        const gfx::V3 across = gfx::Cross({0, 1, 0}, n) * (width * 0.5f);
        const gfx::V3 up{0, height * 0.5f, 0};
        const gfx::V3 front = centre + n * kProud, back = centre - n * kProud;
        const gfx::V3 face[4] = {front + up - across, front + up + across, front - up + across,
                                 front - up - across};
        const gfx::TexCoords whole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Quad(face, n, whole, look);
        const gfx::V3 rim[4] = {back + up - across, back + up + across, back - up + across,
                                back - up - across};
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const gfx::V3 edge[4] = {face[i], face[j], rim[j], rim[i]};
            const gfx::V3 middle = (face[i] + face[j]) * 0.5f - front;
            Quad(edge, gfx::Normalize(middle), look, 4 * std::max(width, height));
        }
    }

    gfx::Atomic* Atomic(gfx::Frame* frame) const {
        gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
        AddMaterials(g, looks);
        return AtomicOf(g, frame);
    }

    // A model of this mesh alone on a root frame of the name.
    gfx::Clump* Clump(const char* name) const {
        gfx::Clump* clump = gfx::ClumpCreate();
        clump->frame = gfx::FrameCreate();
        gfx::FrameSetName(clump->frame, name);
        gfx::ClumpAddAtomic(clump, Atomic(clump->frame));
        return clump;
    }

private:
    std::vector<QuadMaterial> looks;
    MeshBuilder mesh;
};

// [SECTION] The models

// Over the start line: two lattice towers beyond the walls (their feet 10 m either
// side of the centre line) carrying a girder 6.2 m above the road with a chequered
// banner on both faces and five start lights under it.
constexpr float kGantryTowerZ = 10.4f;
constexpr float kGantryGirderLow = 6.2f;

gfx::Clump* MakeGantry() {
    enum { kSteel, kChecker, kLampCase, kLampRed, kConcrete };
    ModelMesh mesh({{"steel", {120, 124, 132, 255}},
                    {"checker", kWhite},
                    {nullptr, {30, 30, 32, 255}},
                    {nullptr, {235, 40, 28, 255}},
                    {"concrete", kWhite}});
    // The lattice stands on the footings, so that no strut dips below their foot.
    constexpr float kHalf = 0.38f, kFooting = 0.12f, kTop = 7.9f, kRung = 0.9f;
    for (const float side : {-1.0f, 1.0f}) {
        const float z = side * kGantryTowerZ;
        mesh.Box({-0.7f, 0, z - 0.7f}, {0.7f, kFooting, z + 0.7f}, kConcrete, 1.4f);
        const gfx::V3 corners[4] = {{-kHalf, kFooting, z - kHalf},
                                    {kHalf, kFooting, z - kHalf},
                                    {kHalf, kFooting, z + kHalf},
                                    {-kHalf, kFooting, z + kHalf}};
        for (const gfx::V3& c : corners)
            mesh.Beam(c, c + gfx::V3{0, kTop - kFooting, 0}, 0.14f, kSteel);
        for (float y = kRung; y < kTop - kFooting; y += kRung) {
            for (int i = 0; i < 4; ++i) {
                const gfx::V3 a = corners[i] + gfx::V3{0, y, 0}, b = corners[(i + 1) % 4] + gfx::V3{0, y, 0};
                mesh.Beam(a, b, 0.07f, kSteel);
                // A diagonal down to the rung below, alternating.
                const gfx::V3 drop{0, -kRung, 0};
                mesh.Beam(int(y / kRung) % 2 ? a : b, (int(y / kRung) % 2 ? b : a) + drop, 0.05f, kSteel);
            }
        }
    }
    constexpr float kGirderHalfX = 0.8f, kGirderTop = 7.8f, kGirderHalfZ = kGantryTowerZ + 0.5f;
    mesh.Box({-kGirderHalfX, kGantryGirderLow, -kGirderHalfZ}, {kGirderHalfX, kGirderTop, kGirderHalfZ},
             kSteel, 2.0f);
    for (const float side : {-1.0f, 1.0f}) {
        const float x = side * (kGirderHalfX + 0.03f);
        mesh.Box({std::min(x, side * kGirderHalfX), 6.35f, -9.6f},
                 {std::max(x, side * kGirderHalfX), 7.65f, 9.6f}, kChecker, 1.3f);
    }
    for (int lamp = -2; lamp <= 2; ++lamp) {
        const float z = float(lamp) * 1.4f;
        mesh.Box({-0.3f, 5.75f, z - 0.3f}, {0.3f, kGantryGirderLow, z + 0.3f}, kLampCase);
        for (const float side : {-1.0f, 1.0f})
            mesh.Frustum({side * 0.3f, 5.98f, z}, {side * 0.34f, 5.98f, z}, 0.17f, 0.17f, 10, kLampRed, 1.0f,
                         true);
    }
    return mesh.Clump("gantry");
}

// A covered stand 60 m long beside the road: eight stepped rows of seats rising from its
// front (z = 0) to a back wall, a cantilevered roof on slim columns, closed ends.
constexpr float kStandHalfLength = 30.0f;

gfx::Clump* MakeGrandstand() {
    enum { kConcrete, kSeats, kSteel, kRoof };
    ModelMesh mesh({{"concrete", kWhite},
                    {"seats", {60, 110, 200, 255}},
                    {"steel", kWhite},
                    {"steel", {200, 205, 215, 255}}});
    constexpr int kRows = 8, kBlocks = 6;
    constexpr float kFront = 1.0f, kTread = 1.1f, kFirst = 0.6f, kRise = 0.45f, kAisle = 1.2f;
    const float back = kFront + kTread * kRows;
    mesh.Box({-kStandHalfLength, 0, 0}, {kStandHalfLength, 1.1f, 0.25f}, kConcrete, 2.0f);      // front wall
    mesh.Box({-kStandHalfLength, 0, 0.25f}, {kStandHalfLength, 0.3f, kFront}, kConcrete, 2.0f); // front walk
    const float block = (2 * kStandHalfLength - kAisle * (kBlocks + 1)) / kBlocks;
    for (int row = 0; row < kRows; ++row) {
        const float z0 = kFront + kTread * float(row), y = kFirst + kRise * float(row);
        mesh.Box({-kStandHalfLength, 0, z0}, {kStandHalfLength, y, z0 + kTread}, kConcrete, 2.0f);
        for (int b = 0; b < kBlocks; ++b) {
            const float x0 = -kStandHalfLength + kAisle + (block + kAisle) * float(b);
            mesh.Box({x0, y, z0 + 0.5f}, {x0 + block, y + 0.42f, z0 + 0.95f}, kSeats, 3.2f);
            mesh.Box({x0, y + 0.42f, z0 + 0.85f}, {x0 + block, y + 0.9f, z0 + 0.95f}, kSeats,
                     3.2f); // backrests
        }
    }
    constexpr float kRoofHeight = 8.0f;
    mesh.Box({-kStandHalfLength - 0.3f, 0, back}, {kStandHalfLength + 0.3f, kRoofHeight, back + 0.4f},
             kConcrete, 3.0f);
    // The end walls overlap the rows' ends.
    constexpr float kEndInner = kStandHalfLength - 0.2f, kEndOuter = kStandHalfLength + 0.3f;
    const float endTop = kFirst + kRise * kRows + 0.6f;
    mesh.Box({-kEndOuter, 0, 0}, {-kEndInner, endTop, back}, kConcrete, 3.0f);
    mesh.Box({kEndInner, 0, 0}, {kEndOuter, endTop, back}, kConcrete, 3.0f);
    const gfx::V3 roof[4] = {{-kStandHalfLength - 0.5f, kRoofHeight - 0.5f, 1.2f},
                             {kStandHalfLength + 0.5f, kRoofHeight - 0.5f, 1.2f},
                             {kStandHalfLength + 0.5f, kRoofHeight + 0.3f, back + 0.4f},
                             {-kStandHalfLength - 0.5f, kRoofHeight + 0.3f, back + 0.4f}};
    mesh.Slab(roof, 0.25f, kRoof, 3.0f);
    for (float x = -kStandHalfLength + 5; x <= kStandHalfLength - 4; x += 12.5f) {
        const float z = kFront + 0.4f;
        mesh.Frustum({x, 0.3f, z}, {x, kRoofHeight - 0.55f, z}, 0.14f, 0.14f, 8, kSteel, 1.0f, true);
    }
    return mesh.Clump("grandstand");
}

// A street lamp 8 m tall on a plinth, its arm reaching 2.2 m out over the front.
gfx::Clump* MakeLampPost() {
    enum { kSteel, kHousing, kLens, kConcrete };
    ModelMesh mesh({{"steel", {90, 98, 92, 255}},
                    {nullptr, {50, 54, 52, 255}},
                    {nullptr, {255, 244, 200, 255}},
                    {"concrete", kWhite}});
    mesh.Box({-0.25f, 0, -0.25f}, {0.25f, 0.6f, 0.25f}, kConcrete, 0.6f);
    mesh.Frustum({0, 0.6f, 0}, {0, 7.9f, 0}, 0.13f, 0.08f, 10, kSteel, 1.0f, true);
    mesh.Beam({0, 7.8f, 0.05f}, {0, 7.95f, -1.9f}, 0.09f, kSteel);
    mesh.Beam({0, 7.0f, 0.0f}, {0, 7.82f, -0.9f}, 0.06f, kSteel); // the strut under the arm
    mesh.Box({-0.22f, 7.72f, -2.45f}, {0.22f, 7.98f, -1.7f}, kHousing);
    mesh.Box({-0.17f, 7.66f, -2.38f}, {0.17f, 7.72f, -1.77f}, kLens);
    return mesh.Clump("lamppost");
}

// A window or door of a building: its place on a wall, the wall's outward normal, size.
struct Aperture {
    gfx::V3 centre;
    gfx::V3 n;
    float width, height;
    bool door;
};

// A two-storey house 10 x 8 m under a tiled gable roof (ridge 8.6 m) with a chimney,
// windows on every side and a door at the front.
gfx::Clump* MakeHouse() {
    enum { kPlaster, kTiles, kWindow, kDoor, kConcrete, kBricks };
    ModelMesh mesh({{"plaster", kWhite},
                    {"rooftiles", kWhite},
                    {"window", kWhite},
                    {"door", kWhite},
                    {"concrete", kWhite},
                    {"bricks", kWhite}});
    constexpr float kHalfX = 5.0f, kHalfZ = 4.0f, kEaves = 5.6f, kRidge = 8.6f;
    mesh.Box({-kHalfX - 0.06f, 0, -kHalfZ - 0.06f}, {kHalfX + 0.06f, 0.45f, kHalfZ + 0.06f}, kConcrete, 1.0f);
    mesh.Box({-kHalfX, 0.45f, -kHalfZ}, {kHalfX, kEaves, kHalfZ}, kPlaster, 2.5f);
    mesh.GableRoof(-kHalfX, kHalfX, kHalfZ, kEaves, kRidge, kTiles, kPlaster, 0.45f);
    mesh.Box({2.2f, 6.4f, 0.9f}, {3.0f, 9.6f, 1.7f}, kBricks, 1.0f);
    const gfx::V3 front{0, 0, -1}, back{0, 0, 1}, left{-1, 0, 0}, right{1, 0, 0};
    const Aperture openings[] = {
        {{-3.0f, 1.75f, -kHalfZ}, front, 1.3f, 1.4f, false},
        {{3.0f, 1.75f, -kHalfZ}, front, 1.3f, 1.4f, false},
        {{0.0f, 1.5f, -kHalfZ}, front, 1.1f, 2.1f, true},
        {{-3.0f, 4.1f, -kHalfZ}, front, 1.3f, 1.3f, false},
        {{0.0f, 4.1f, -kHalfZ}, front, 1.0f, 1.3f, false},
        {{3.0f, 4.1f, -kHalfZ}, front, 1.3f, 1.3f, false},
        {{-2.5f, 1.75f, kHalfZ}, back, 1.3f, 1.4f, false},
        {{2.5f, 1.75f, kHalfZ}, back, 1.3f, 1.4f, false},
        {{-2.5f, 4.1f, kHalfZ}, back, 1.3f, 1.3f, false},
        {{2.5f, 4.1f, kHalfZ}, back, 1.3f, 1.3f, false},
        {{-kHalfX, 1.75f, 0}, left, 1.2f, 1.4f, false},
        {{-kHalfX, 4.1f, 0}, left, 1.2f, 1.3f, false},
        {{kHalfX, 1.75f, 0}, right, 1.2f, 1.4f, false},
        {{kHalfX, 4.1f, 0}, right, 1.2f, 1.3f, false},
        {{-kHalfX, 6.6f, 0}, left, 0.8f, 0.8f, false},
        {{kHalfX, 6.6f, 0}, right, 0.8f, 0.8f, false},
    };
    for (const Aperture& o : openings)
        mesh.Opening(o.centre, o.n, o.width, o.height, o.door ? kDoor : kWindow);
    return mesh.Clump("house");
}

// A wooden garden shed 4 x 3 m, its roof ridge at 3 m, a door at the front and a
// window at one end.
gfx::Clump* MakeShed() {
    enum { kPlanks, kRoof, kDoor, kWindow, kConcrete };
    ModelMesh mesh({{"planks", kWhite},
                    {"planks", {110, 100, 96, 255}},
                    {"door", {170, 150, 130, 255}},
                    {"window", kWhite},
                    {"concrete", kWhite}});
    constexpr float kHalfX = 2.0f, kHalfZ = 1.5f, kEaves = 2.2f, kRidge = 3.0f;
    mesh.Box({-kHalfX - 0.1f, 0, -kHalfZ - 0.1f}, {kHalfX + 0.1f, 0.15f, kHalfZ + 0.1f}, kConcrete, 1.0f);
    mesh.Box({-kHalfX, 0.15f, -kHalfZ}, {kHalfX, kEaves, kHalfZ}, kPlanks, 1.6f);
    mesh.GableRoof(-kHalfX, kHalfX, kHalfZ, kEaves, kRidge, kRoof, kPlanks, 0.25f);
    mesh.Opening({-0.6f, 1.15f, -kHalfZ}, {0, 0, -1}, 0.9f, 1.9f, kDoor);
    mesh.Opening({kHalfX, 1.4f, 0}, {1, 0, 0}, 0.8f, 0.7f, kWindow);
    return mesh.Clump("shed");
}

// A steel water tower: four braced legs 15 m tall with a ladder at the front, a walkway,
// the tank (radius 4.2 m, 5.5 m high) and its conical roof, 22.4 m in all.
gfx::Clump* MakeWaterTower() {
    enum { kSteel, kTank, kRoof, kConcrete };
    ModelMesh mesh({{"steel", {110, 112, 118, 255}},
                    {"steel", {196, 208, 214, 255}},
                    {"steel", {80, 86, 92, 255}},
                    {"concrete", kWhite}});
    constexpr float kFoot = 3.2f, kHead = 2.6f, kLegTop = 15.0f, kBay = 5.0f;
    auto leg = [&](int i, float y) {
        const float sx = (i == 0 || i == 3) ? -1.0f : 1.0f, sz = i < 2 ? -1.0f : 1.0f;
        const float reach = kFoot + (kHead - kFoot) * y / kLegTop;
        return gfx::V3{sx * reach, y, sz * reach};
    };
    // The legs lean in: they rise from inside their footings, which hide their cut ends.
    constexpr float kFooting = 0.4f;
    for (int i = 0; i < 4; ++i) {
        const gfx::V3 foot = leg(i, 0);
        mesh.Box({foot.x - 0.5f, 0, foot.z - 0.5f}, {foot.x + 0.5f, kFooting, foot.z + 0.5f}, kConcrete,
                 1.0f);
        mesh.Beam(leg(i, kFooting * 0.5f), leg(i, kLegTop), 0.42f, kSteel);
        for (float y = 0; y < kLegTop - 0.1f; y += kBay) {
            const int j = (i + 1) % 4;
            mesh.Beam(leg(i, y + kBay), leg(j, y + kBay), 0.16f, kSteel);
            mesh.Beam(leg(i, y + 0.4f), leg(j, y + kBay), 0.1f, kSteel);
            mesh.Beam(leg(j, y + 0.4f), leg(i, y + kBay), 0.1f, kSteel);
        }
    }
    constexpr float kLadderZ = -4.5f;
    for (const float x : {-0.25f, 0.25f})
        mesh.Beam({x, 0, kLadderZ}, {x, kLegTop, kLadderZ}, 0.06f, kSteel);
    for (float y = 0.35f; y < kLegTop; y += 0.35f)
        mesh.Beam({-0.25f, y, kLadderZ}, {0.25f, y, kLadderZ}, 0.04f, kSteel);
    mesh.Frustum({0, kLegTop - 0.25f, 0}, {0, kLegTop, 0}, 4.9f, 4.9f, 20, kSteel, 2.0f, true);
    mesh.Frustum({0, kLegTop, 0}, {0, 20.5f, 0}, 4.2f, 4.2f, 24, kTank, 3.0f, true);
    mesh.Frustum({0, 20.5f, 0}, {0, 20.8f, 0}, 4.35f, 4.35f, 24, kRoof, 3.0f, true);
    mesh.Frustum({0, 20.8f, 0}, {0, 22.4f, 0}, 4.35f, 0.3f, 24, kRoof, 3.0f, true);
    return mesh.Clump("watertower");
}

// The windmill: a white octagonal tower on a brick base with its door and windows at the
// front, a wooden cap, and the rotor (four sails 8.6 m long) in front of the cap 12 m up,
// on its own frame: the hierarchy's node 1 ("rotor"), turning about the frame's z axis.
constexpr float kMillBase = 3.2f, kMillTop = 2.1f, kMillBody = 11.0f, kMillPlinth = 0.8f;
const gfx::V3 kRotorHub{0, 12.0f, -3.45f};
constexpr float kSailLength = 8.6f;
constexpr float kTurnSeconds = 4.0f;
constexpr int kTurnKeys = 8; // key poses a turn

// The tower's apothem (the distance to the middle of a face) at height y.
float MillApothem(float y) {
    const float r = kMillBase + (kMillTop - kMillBase) * (y - kMillPlinth) / (kMillBody - kMillPlinth);
    return r * std::cos(kPi / 8);
}

gfx::Atomic* MakeWindmillBody(gfx::Frame* frame) {
    enum { kPlaster, kBricks, kCap, kDoor, kWindow };
    ModelMesh mesh({{"plaster", kWhite},
                    {"bricks", kWhite},
                    {"planks", {120, 96, 80, 255}},
                    {"door", kWhite},
                    {"window", kWhite}});
    constexpr float kFaceTurn = kPi / 8; // a face square to -z
    mesh.Frustum({0, 0, 0}, {0, kMillPlinth, 0}, kMillBase + 0.25f, kMillBase + 0.15f, 8, kBricks, 1.0f,
                 false, kFaceTurn);
    mesh.Frustum({0, kMillPlinth, 0}, {0, kMillBody, 0}, kMillBase, kMillTop, 8, kPlaster, 2.5f, false,
                 kFaceTurn);
    mesh.Frustum({0, kMillBody, 0}, {0, 11.4f, 0}, kMillTop + 0.35f, kMillTop + 0.35f, 12, kCap, 1.5f, true);
    mesh.Frustum({0, 11.4f, 0}, {0, 13.2f, 0}, kMillTop + 0.3f, 1.1f, 12, kCap, 1.5f, true);
    mesh.Frustum({0, 13.2f, 0}, {0, 14.0f, 0}, 1.1f, 0.15f, 12, kCap, 1.5f, true);
    mesh.Beam({0, 12.0f, -0.5f}, {0, 12.0f, kRotorHub.z + 0.4f}, 0.5f, kCap); // the windshaft's housing
    mesh.Opening({0, 1.9f, -MillApothem(1.9f)}, {0, 0, -1}, 1.2f, 2.2f, kDoor);
    for (const float y : {4.8f, 8.0f})
        mesh.Opening({0, y, -MillApothem(y)}, {0, 0, -1}, 0.8f, 1.0f, kWindow);
    mesh.Opening({0, 6.4f, MillApothem(6.4f)}, {0, 0, 1}, 0.8f, 1.0f, kWindow);
    return mesh.Atomic(frame);
}

gfx::Atomic* MakeWindmillRotor(gfx::Frame* frame) {
    enum { kWood, kSail, kHub };
    ModelMesh mesh({{"planks", {150, 120, 90, 255}}, {"sails", kWhite}, {"steel", {70, 66, 62, 255}}});
    mesh.Frustum({0, 0, -0.35f}, {0, 0, 0.45f}, 0.42f, 0.42f, 12, kHub, 1.0f, true);
    constexpr float kSailFrom = 1.5f, kSailWidth = 1.8f, kStock = 0.24f;
    for (int arm = 0; arm < 4; ++arm) {
        const float angle = kPi / 2 * float(arm);
        const gfx::V3 out{std::cos(angle), std::sin(angle), 0}, side{-std::sin(angle), std::cos(angle), 0};
        mesh.Beam(out * 0.3f + gfx::V3{0, 0, -0.2f}, out * kSailLength + gfx::V3{0, 0, -0.2f}, kStock, kWood);
        const gfx::V3 a = out * kSailFrom + side * (kStock * 0.5f),
                      b = out * (kSailLength - 0.2f) + side * (kStock * 0.5f);
        const gfx::V3 face[4] = {a + gfx::V3{0, 0, -0.2f}, b + gfx::V3{0, 0, -0.2f},
                                 b + side * kSailWidth + gfx::V3{0, 0, -0.2f},
                                 a + side * kSailWidth + gfx::V3{0, 0, -0.2f}};
        mesh.Slab(face, 0.05f, kSail, kSailWidth);
    }
    return mesh.Atomic(frame);
}

constexpr const char* kRotorFrame = "rotor";

gfx::Clump* MakeWindmill() {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, "windmill");
    // The hierarchy sits on the first child of the root (node 0, at rest), the rotor
    // below it (node 1).
    gfx::Frame* head = gfx::FrameCreate();
    gfx::FrameSetName(head, "head");
    gfx::FrameSetBoneId(head, 0);
    gfx::FrameAddChild(clump->frame, head);
    gfx::Frame* rotor = gfx::FrameCreate();
    gfx::FrameSetName(rotor, kRotorFrame);
    gfx::FrameSetBoneId(rotor, 1);
    gfx::FrameTranslate(rotor, kRotorHub, gfx::kCombineReplace);
    gfx::FrameAddChild(head, rotor);
    const int ids[2] = {0, 1};
    const int flags[2] = {0, gfx::kNodePop};
    gfx::Hierarchy* hierarchy = gfx::HierarchyCreate(2, ids, flags, 0);
    gfx::FrameSetHierarchy(head, hierarchy);
    gfx::HierarchyAttach(hierarchy);
    gfx::ClumpAddAtomic(clump, MakeWindmillBody(clump->frame));
    gfx::ClumpAddAtomic(clump, MakeWindmillRotor(rotor));
    return clump;
}

// One turn of the rotor in 4 s, the head at rest.
gfx::Animation* MakeWindmillTurn() {
    std::vector<std::vector<gfx::KeyFrame>> nodes(2);
    nodes[0] = {{-1, 0, {}, {}}, {-1, kTurnSeconds, {}, {}}};
    for (int k = 0; k <= kTurnKeys; ++k) {
        const float share = float(k) / float(kTurnKeys);
        nodes[1].push_back(
            {-1, kTurnSeconds * share, gfx::QuatFromAxisAngle({0, 0, 1}, -360.0f * share), kRotorHub});
    }
    return gfx::AnimationCreateFromNodeKeys(0, nodes);
}

// A pine 9 m tall: a tapering trunk (open at both ends: its foot stands in the ground,
// its top inside the crown) and three cones of needles, each narrower and higher than
// the one below. The roadside copies it along the whole lap, so it is kept light: a
// cone's tip inside the cone above is left out (the cone stops, open, at the next one's
// base, where the next one is the wider, its needles lying as on the whole cone), so
// that no hidden needles are drawn.
gfx::Clump* MakePine() {
    enum { kBark, kNeedles };
    constexpr float kNeedleMetres = 2.0f; // one repeat of the needles' texture
    ModelMesh mesh({{"bark", kWhite}, {"needles", kWhite}});
    mesh.Frustum({0, 0, 0}, {0, 4.0f, 0}, 0.28f, 0.14f, 8, kBark, 1.5f, true, 0, ModelMesh::kOpen);
    struct Cone {
        float base, top, radius;
    };
    constexpr Cone kCrown[] = {{1.6f, 5.2f, 2.3f}, {3.6f, 7.2f, 1.75f}, {5.6f, 9.0f, 1.15f}};
    constexpr int kLayers = int(std::size(kCrown));
    for (int k = 0; k < kLayers; ++k) {
        const Cone& cone = kCrown[k];
        if (k + 1 == kLayers) {
            mesh.Frustum({0, cone.base, 0}, {0, cone.top, 0}, cone.radius, 0.0f, 10, kNeedles, kNeedleMetres, true);
            continue;
        }
        const float stop = kCrown[k + 1].base;
        const float radiusThere = cone.radius * (cone.top - stop) / (cone.top - cone.base);
        mesh.Frustum({0, cone.base, 0}, {0, stop, 0}, cone.radius, radiusThere, 10, kNeedles, kNeedleMetres, true,
                     0, ModelMesh::kCappedAtA, (cone.top - stop) / kNeedleMetres);
    }
    return mesh.Clump("pine");
}

// [SECTION] The guide boards (items)

// The obstacle guide: a board 2.4 x 0.9 m on two posts, its lower edge 1.7 m up, so
// that it stands clear over a wall behind which it is set. Its face shows half of the
// arrow texture (the lit arrows; the flashing jumps to the unlit half): "left" the
// arrows as drawn (pointing left), "right" mirrored, "both" one of each, pointing out.
enum GuideBoard { kBoardLeft, kBoardRight, kBoardBoth };
constexpr float kBoardHalfWidth = 1.2f, kBoardLow = 1.7f, kBoardHigh = 2.6f, kBoardThick = 0.05f;
constexpr float kPostHalf = 0.05f, kPostX = 0.9f;
constexpr float kLitHalf = 0.5f; // of the texture's width: the lit arrows

gfx::Clump* MakeGuideBoard(GuideBoard board) {
    enum { kFace, kBack, kPost };
    ModelMesh mesh({{"obstacleguide", kWhite}, {nullptr, {34, 36, 38, 255}}, {nullptr, {120, 124, 126, 255}}});
    for (const float x : {-kPostX, kPostX})
        mesh.Box({x - kPostHalf, 0, kPostHalf}, {x + kPostHalf, kBoardHigh - 0.05f, 3 * kPostHalf}, kPost);
    mesh.Box({-kBoardHalfWidth, kBoardLow, 0}, {kBoardHalfWidth, kBoardHigh, kBoardThick}, kBack);
    // The face, a little in front of the board (towards -z), in one or two panels.
    const float z = -0.005f;
    auto panel = [&](float x0, float x1, float u0, float u1) {
        const gfx::V3 face[4] = {{x0, kBoardHigh, z}, {x1, kBoardHigh, z}, {x1, kBoardLow, z}, {x0, kBoardLow, z}};
        const gfx::TexCoords uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
        mesh.Quad(face, {0, 0, -1}, uv, kFace);
    };
    // Seen from the front (-z), +x is on the viewer's left: u runs towards -x for the
    // arrows as drawn.
    switch (board) {
    case kBoardLeft:
        panel(-kBoardHalfWidth, kBoardHalfWidth, kLitHalf, 0);
        break;
    case kBoardRight:
        panel(-kBoardHalfWidth, kBoardHalfWidth, 0, kLitHalf);
        break;
    case kBoardBoth:
        panel(0, kBoardHalfWidth, 0.5f * kLitHalf, 0); // the viewer's left half
        panel(-kBoardHalfWidth, 0, 0, 0.5f * kLitHalf);
        break;
    }
    return mesh.Clump("obstacleguide");
}

gfx::Clump* MakeGuideBoardLeft() { return MakeGuideBoard(kBoardLeft); }
gfx::Clump* MakeGuideBoardRight() { return MakeGuideBoard(kBoardRight); }
gfx::Clump* MakeGuideBoardBoth() { return MakeGuideBoard(kBoardBoth); }

// [SECTION] Sprites with alpha

constexpr int kSpriteSize = 64;

// RGBA texels of a picture whose alpha and brightness a function gives per point of
// the unit square (x right, y down).
template <class Texel> std::vector<uint8_t> PaintTexels(int width, int height, Texel texel) {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto [r, g, b, a] = texel(x, y, (float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
            for (int c : {r, g, b, a})
                rgba.push_back(uint8_t(std::clamp(c, 0, 255)));
        }
    }
    return rgba;
}

struct Rgba4 {
    int r, g, b, a;
};

// A smooth step from 0 (at or below `edge0`) to 1 (at or above `edge1`).
float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A fir seen from afar: four tiers of needles, each wider than the one above, over a
// short trunk, its edges soft; the needles darker low down and to the left.
std::vector<uint8_t> TreeSpriteTexels(int size) {
    static constexpr int kNeedles[3] = {34, 74, 42};
    static constexpr int kTrunk[3] = {78, 54, 38};
    static constexpr float kTop = 0.04f, kFoot = 0.86f, kTiers = 4.0f, kSoft = 0.03f;
    return PaintTexels(size, size, [](int px, int py, float x, float y) {
        const float across = std::fabs(x - 0.5f);
        if (y > kFoot) { // the trunk
            const float a = 1 - Smooth(0.045f, 0.045f + kSoft, across);
            return Rgba4{kTrunk[0], kTrunk[1], kTrunk[2], int(a * (1 - Smooth(0.96f, 1.0f, y)) * 255)};
        }
        const float down = std::max(0.0f, (y - kTop) / (kFoot - kTop));
        const float tier = down * kTiers - std::floor(down * kTiers); // 0 at a tier's top, 1 at its foot
        const float half = 0.12f + 0.3f * down + 0.07f * tier;
        const float inside = std::min(half - across, y - kTop);
        const float a = Smooth(0.0f, kSoft, inside);
        const int shade = Noise(px, py, 31, 14) - int(20 * down) - int(14 * (0.5f - x));
        return Rgba4{kNeedles[0] + shade, kNeedles[1] + shade, kNeedles[2] + shade, int(a * 255)};
    });
}

// A soft disc of white light, brightest in the middle.
std::vector<uint8_t> LampGlowTexels(int size) {
    return PaintTexels(size, size, [](int, int, float x, float y) {
        const float r = 2 * std::hypot(x - 0.5f, y - 0.5f);
        const float a = r < 1 ? std::pow(1 - r, 1.6f) : 0.0f;
        return Rgba4{255, 255, 255, int(a * 255 + 0.5f)};
    });
}

// The obstacle guide's arrows: two chevrons pointing left in each half of the width,
// amber on black in the left half (lit), dull in the right one (unlit).
std::vector<uint8_t> ObstacleGuideTexels(int width, int height) {
    return PaintTexels(width, height, [](int, int, float x, float y) {
        const bool lit = x < kLitHalf;
        const float local = std::fmod(x * 4, 1.0f); // each chevron a quarter of the width
        // A chevron "<": its point at 0.2 of its cell, arms to 0.75, 0.22 thick.
        const float arm = 0.2f + 1.1f * std::fabs(y - 0.5f);
        const bool on = local >= arm && local <= arm + 0.28f && std::fabs(y - 0.5f) < 0.42f;
        if (!on)
            return Rgba4{16, 16, 18, 255};
        return lit ? Rgba4{255, 176, 24, 255} : Rgba4{70, 52, 20, 255};
    });
}

// The curve guide's chevrons: one ">" per third of the width, white, bright, middling
// and faint from the left, so that stepping by thirds runs them along the bend; "car"
// draws a double chevron.
std::vector<uint8_t> CurveGuideTexels(int width, int height, bool doubled) {
    return PaintTexels(width, height, [doubled](int, int, float x, float y) {
        const int third = std::min(int(x * 3), 2);
        const float local = x * 3 - float(third);
        static constexpr int kAlpha[3] = {255, 170, 90};
        const float arm = 0.72f - 0.9f * std::fabs(y - 0.5f);
        const float thick = doubled ? 0.14f : 0.26f;
        bool on = local <= arm && local >= arm - thick;
        if (doubled)
            on = on || (local <= arm - 0.3f && local >= arm - 0.3f - thick);
        on = on && std::fabs(y - 0.5f) < 0.45f;
        return Rgba4{255, 255, 255, on ? kAlpha[third] : 0};
    });
}

// [SECTION] The roadside forest's spots

// A spot every 9 to 15 m of lap on both sides, 4 to 12 m beyond the wall's foot,
// none where something else stands beside the road (the stretches below), none
// within the clearance of any part of the circuit (road, verge or run-off, wall); on
// level 1 fewer and further back where the grid looks (kGridView).
constexpr float kSpotSpacingMin = 9.0f, kSpotSpacingSpread = 6.0f;
constexpr float kSpotBeyondWallMin = 4.0f, kSpotBeyondWallSpread = 8.0f;
constexpr float kSpotClearance = 2.0f;
constexpr float kWallThickness = 0.5f;
constexpr uint32_t kForestSeed = 0x56F0E57u;

constexpr int kLevelOneCircuit = 1;

struct KeptClear {
    bool left;
    float from, to; // lap metres
};
const KeptClear kKeptClear[] = {
    {false, 1460, 1610},                      // the grandstands
    {true, 1200, 1340},                       // the houses
    {true, 583, 703},                         // the tunnel
    {false, 583, 703},   {false, 1095, 1244}, // the hairpin's sand
    {true, 1595, 1625},                       // the start gantry's towers
    {false, 1595, 1625}, {true, -10, 10},     {false, -10, 10},
};

// What the grid looks down on level 1: the start straight beyond the line and the bend
// after it. There one spot in two is left out and the rest stand further back, so that
// the view from the grid holds fewer and smaller pines and the road stays lined. The
// lap's other spots are where they would be without it (every spot draws its numbers).
struct ThinnedStretch {
    float from, to; // lap metres
    int keepOneIn;  // of the spots in the stretch, on each side
    float setBack;  // metres further out
};
constexpr ThinnedStretch kGridView{10, 330, 2, 8.0f};

// A repeatable stream of numbers in [0, 1).
class SpotRandom {
public:
    explicit SpotRandom(uint32_t seed) : state(seed) {}
    float Next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }

private:
    uint32_t state;
};

// On the other circuits: the line and the gantry, the tunnels and their mouths, both
// branches at the crossing (the bridge) and the sand.
constexpr float kLineKeptClear = 15.0f, kTunnelKeptClear = 10.0f, kCrossingKeptClear = 30.0f;

bool KeptClearOfFeatures(const TrackLayout& layout, float s, bool left) {
    if (s <= kLineKeptClear || s >= layout.length - kLineKeptClear || layout.SandAt(s, left))
        return true;
    for (const LapSpan& tunnel : layout.tunnels) {
        if (s >= tunnel.start - kTunnelKeptClear && s <= tunnel.end + kTunnelKeptClear)
            return true;
    }
    for (const LapCrossing& crossing : layout.crossings) {
        if (std::fabs(s - crossing.lower) <= kCrossingKeptClear || std::fabs(s - crossing.upper) <= kCrossingKeptClear)
            return true;
    }
    return false;
}

// Level 1's stretches hold lap metres either side of the line (s and s - lap).
bool KeptClearAt(const TrackLayout& layout, float s, bool left) {
    if (layout.circuit != kLevelOneCircuit)
        return KeptClearOfFeatures(layout, s, left);
    for (const KeptClear& stretch : kKeptClear) {
        for (const float metre : {s, s - layout.length}) {
            if (stretch.left == left && metre >= stretch.from && metre <= stretch.to)
                return true;
        }
    }
    return false;
}

} // namespace

bool ClearsTheCircuit(const TrackLayout& layout, const Vector3& spot, float clearance) {
    for (size_t i = 0; i < layout.centre.size(); ++i) {
        const float s = float(i);
        const Vector3 d = spot - layout.centre[i];
        const float along = d.x * layout.forward[i].x + d.z * layout.forward[i].z;
        if (std::fabs(along) > 1.0f)
            continue; // this metre's cross-section does not reach the spot
        const Vector3 left = layout.Left(i);
        const float lateral = d.x * left.x + d.z * left.z;
        const float reach =
            lateral >= 0 ? WallFootLateral(layout, s, true) : -WallFootLateral(layout, s, false);
        if (std::fabs(lateral) < reach + kWallThickness + clearance)
            return false;
    }
    return true;
}

std::vector<Vector3> RoadsideForestSpots(const TrackLayout& layout) {
    SpotRandom random(kForestSeed);
    std::vector<Vector3> spots;
    const float ground = GroundPlaneHeight(layout);
    for (const bool left : {true, false}) {
        int inStretch = 0;
        for (float s = random.Next() * kSpotSpacingSpread; s < layout.length;
             s += kSpotSpacingMin + random.Next() * kSpotSpacingSpread) {
            float beyond = kSpotBeyondWallMin + random.Next() * kSpotBeyondWallSpread;
            if (KeptClearAt(layout, s, left))
                continue;
            if (layout.circuit == kLevelOneCircuit && s >= kGridView.from && s <= kGridView.to) {
                if (inStretch++ % kGridView.keepOneIn != 0)
                    continue;
                beyond += kGridView.setBack;
            }
            const float wall = WallFootLateral(layout, s, left);
            const float lateral = wall + (left ? beyond : -beyond);
            const Vector3 centre = layout.CentreAt(s);
            Vector3 spot = centre + layout.LeftAt(s) * lateral;
            // Down the bank from the wall's foot, 1 in 2, to the plane.
            spot.y = std::max(ground, centre.y - beyond / kBankRun);
            if (ClearsTheCircuit(layout, spot, kSpotClearance))
                spots.push_back(spot);
        }
    }
    return spots;
}

namespace {

// The far woods: about kFarWoodsCount spots on the ground 50 to 150 m out from the
// walls' feet (past the hill's banks), on either side, none within the clearance of any
// part of the circuit or its banks, nor near the models placed beside it. The band keeps
// a meadow between the roadside pines and the woods, and keeps the woods' fill down: a
// sprite close to the road covers much of the screen.
constexpr int kFarWoodsCount = 1600;
constexpr int kFarWoodsTries = 40000;
constexpr float kFarWoodsNear = 50.0f, kFarWoodsSpread = 100.0f;
constexpr uint32_t kFarWoodsSeed = 0xF0257u;

struct KeptClearPlace {
    float x, z, radius;
};
// The houses and shed, the water tower, the windmill, the grandstands (objects.txt).
const KeptClearPlace kKeptClearPlaces[] = {
    {-387.65f, -64.65f, 18}, {-359.2f, -95.99f, 18}, {-319.77f, -93.99f, 18}, {-288, -84.96f, 14},
    {-253.59f, -69.36f, 18}, {-214.41f, -309.79f, 18}, {-297.84f, -198.54f, 26}, {-111.05f, 17, 30},
    {-46.05f, 17, 30},
};

// Whether the spot stands the clearance beyond every wall and bank beside it.
bool ClearsTheBanks(const TrackLayout& layout, const Vector3& spot, float clearance) {
    const float roadLowest = GroundPlaneHeight(layout) + kGroundDrop;
    for (size_t i = 0; i < layout.centre.size(); ++i) {
        const Vector3 d = spot - layout.centre[i];
        const float along = d.x * layout.forward[i].x + d.z * layout.forward[i].z;
        if (std::fabs(along) > 1.0f)
            continue;
        const Vector3 left = layout.Left(i);
        const float lateral = d.x * left.x + d.z * left.z;
        const float foot = std::fabs(WallFootLateral(layout, float(i), lateral >= 0));
        const float bank = kBankRun * std::max(0.0f, layout.centre[i].y - roadLowest);
        if (std::fabs(lateral) < foot + bank + kWallThickness + clearance)
            return false;
    }
    return true;
}

bool NearAPlacedModel(const Vector3& spot) {
    return std::any_of(std::begin(kKeptClearPlaces), std::end(kKeptClearPlaces), [&](const KeptClearPlace& p) {
        return std::hypot(spot.x - p.x, spot.z - p.z) < p.radius;
    });
}

} // namespace

std::vector<Vector3> FarWoodsSpots(const TrackLayout& layout) {
    SpotRandom random(kFarWoodsSeed);
    std::vector<Vector3> spots;
    const float ground = GroundPlaneHeight(layout);
    const float roadLowest = ground + kGroundDrop;
    for (int k = 0; k < kFarWoodsTries && int(spots.size()) < kFarWoodsCount; ++k) {
        const float s = random.Next() * layout.length;
        const bool left = random.Next() < 0.5f;
        const float out = kFarWoodsNear + random.Next() * kFarWoodsSpread;
        const Vector3 centre = layout.CentreAt(s);
        const float bank = kBankRun * std::max(0.0f, centre.y - roadLowest);
        const float foot = WallFootLateral(layout, s, left);
        Vector3 spot = centre + layout.LeftAt(s) * (foot + (left ? 1.0f : -1.0f) * (bank + out));
        spot.y = ground;
        if (!NearAPlacedModel(spot) && ClearsTheBanks(layout, spot, kSpotClearance))
            spots.push_back(spot);
    }
    return spots;
}

std::vector<Vector3> HairpinLampSpots(const TrackLayout& layout) {
    constexpr int kLamps = 12;
    constexpr float kFirst = 1112.0f, kStep = 10.0f;
    constexpr float kOverTheWall = 0.4f; // metres above its top
    std::vector<Vector3> spots;
    for (int i = 0; i < kLamps; ++i) {
        const float s = kFirst + kStep * float(i);
        const float wall = WallFootLateral(layout, s, false) - 0.5f * kWallThickness;
        Vector3 spot = layout.CentreAt(s) + layout.LeftAt(s) * wall;
        spot.y += kWallHeight + kOverTheWall;
        spots.push_back(spot);
    }
    return spots;
}

namespace {

// A position model: a small flat triangle centred on each spot, one plain material.
gfx::Clump* MakeSpotClump(const char* name, const std::vector<Vector3>& spots) {
    constexpr float kCorner[3][2] = {{-0.5f, -0.29f}, {0.5f, -0.29f}, {0.0f, 0.58f}};
    gfx::Geometry* g = gfx::GeometryCreate(int(spots.size() * 3), int(spots.size()), gfx::kGeometryPositions);
    for (size_t i = 0; i < spots.size(); ++i) {
        for (size_t k = 0; k < 3; ++k)
            g->positions[i * 3 + k] = {spots[i].x + kCorner[k][0], spots[i].y, spots[i].z + kCorner[k][1]};
        const auto v = uint16_t(i * 3);
        g->triangles[i] = {{v, uint16_t(v + 1), uint16_t(v + 2)}, 0};
    }
    gfx::GeometryCalculateBoundingSphere(g);
    gfx::Material* material = gfx::MaterialCreate();
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, name);
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    atomic->frame = clump->frame;
    gfx::ClumpAddAtomic(clump, atomic);
    return clump;
}

gfx::Clump* MakeFarWoods() { return MakeSpotClump("forest_far", FarWoodsSpots(Level1Layout())); }
gfx::Clump* MakeHairpinLamps() { return MakeSpotClump("hairpin_lamps", HairpinLampSpots(Level1Layout())); }

struct ElementModel {
    const char* file; // under "<LP>\objects\"
    gfx::Clump* (*make)();
};

const ElementModel kElementModels[] = {
    {"gantry.dff", MakeGantry},
    {"grandstand.dff", MakeGrandstand},
    {"lamppost.dff", MakeLampPost},
    {"house.dff", MakeHouse},
    {"shed.dff", MakeShed},
    {"watertower.dff", MakeWaterTower},
    {"windmill.dff", MakeWindmill},
    {"pine.dff", MakePine},
    {"forest_far.dff", MakeFarWoods},
    {"hairpin_lamps.dff", MakeHairpinLamps},
};

const ElementModel kGuideModels[] = {
    {"obstacleguide_left.dff", MakeGuideBoardLeft},
    {"obstacleguide_right.dff", MakeGuideBoardRight},
    {"obstacleguide.dff", MakeGuideBoardBoth},
};

// Textures with alpha, and their sizes.
struct Sprite {
    const char* name;
    int width, height;
    std::vector<uint8_t> texels;
};

std::vector<Sprite> LevelSprites() {
    return {{"tree_sprite", kSpriteSize, kSpriteSize, TreeSpriteTexels(kSpriteSize)},
            {"lamp_glow", kSpriteSize / 2, kSpriteSize / 2, LampGlowTexels(kSpriteSize / 2)}};
}

std::vector<Sprite> GuideSprites() {
    return {{"obstacleguide", 128, 32, ObstacleGuideTexels(128, 32)},
            {"cguide_g", 128, 32, CurveGuideTexels(128, 32, false)},
            {"curveguide2", 128, 32, CurveGuideTexels(128, 32, true)}};
}

bool AddModels(const std::string& folder, const ElementModel* first, const ElementModel* last,
               std::vector<packer::Entry>& entries) {
    bool ok = true;
    for (const ElementModel* model = first; model != last; ++model) {
        gfx::Clump* clump = model->make();
        packer::Entry entry{packer::EntryName(folder, std::string("objects/") + model->file), {}};
        ok = clump && gfx::ClumpWrite(clump, entry.bytes) && ok;
        gfx::ClumpDestroy(clump);
        entries.push_back(std::move(entry));
    }
    return ok;
}

void AddSprites(const std::string& folder, const std::vector<Sprite>& sprites, std::vector<packer::Entry>& entries) {
    for (const Sprite& sprite : sprites) {
        entries.push_back({packer::EntryName(folder, std::string(kTextureSetFolder) + "/" + sprite.name + ".tga"),
                           EncodeTga(sprite.width, sprite.height, 32, sprite.texels)});
    }
}

} // namespace

namespace {

// [SECTION] Lens flares

constexpr int kFlareSize = 64;

// A white sprite whose alpha at each texel is `shape` of the texel's place, x and y
// from -1 to 1 across the sprite (so the edge of the inscribed circle is at radius 1).
template <class Shape> std::vector<uint8_t> FlareTexels(Shape shape) {
    constexpr uint8_t kWhite = 255;
    std::vector<uint8_t> texels;
    texels.reserve(size_t(kFlareSize) * kFlareSize * 4);
    const float half = 0.5f * float(kFlareSize);
    for (int y = 0; y < kFlareSize; ++y) {
        for (int x = 0; x < kFlareSize; ++x) {
            const float alpha = std::clamp(
                shape((float(x) + 0.5f - half) / half, (float(y) + 0.5f - half) / half), 0.0f, 1.0f);
            texels.insert(texels.end(), {kWhite, kWhite, kWhite, uint8_t(alpha * 255.0f + 0.5f)});
        }
    }
    return texels;
}

// 1 inside `inner`, falling smoothly to 0 at `outer`.
float SoftStep(float value, float inner, float outer) {
    if (value <= inner)
        return 1.0f;
    if (value >= outer)
        return 0.0f;
    return 0.5f + 0.5f * std::cos((value - inner) / (outer - inner) * kPi);
}

float Radius(float x, float y) { return std::sqrt(x * x + y * y); }

// The sun's glow: bright at the centre, fading to nothing at the rim.
float Glow(float x, float y) {
    const float fall = std::max(0.0f, 1.0f - Radius(x, y));
    return fall * fall;
}

// A thin ring at 0.8 of the radius.
float Ring(float x, float y) {
    constexpr float kRadius = 0.8f, kHalfWidth = 0.12f;
    return SoftStep(std::fabs(Radius(x, y) - kRadius), 0.0f, kHalfWidth);
}

// A flat hexagon (the aperture's shape), see-through at 0.6, with a soft rim.
float Hexagon(float x, float y) {
    constexpr float kFill = 0.6f, kApothem = 0.8f, kRim = 0.12f;
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float across = std::max(ay, 0.8660254f * ax + 0.5f * ay); // flat top and bottom
    return kFill * SoftStep(across, kApothem - kRim, kApothem);
}

// A small round spot with a soft edge.
float Spot(float x, float y) { return SoftStep(Radius(x, y), 0.2f, 0.7f); }

} // namespace

void FlareEntries(std::vector<packer::Entry>& entries) {
    const std::pair<const char*, std::vector<uint8_t>> sprites[] = {
        {"flare_glow.tga", FlareTexels(Glow)},
        {"flare_ring.tga", FlareTexels(Ring)},
        {"flare_hex.tga", FlareTexels(Hexagon)},
        {"flare_spot.tga", FlareTexels(Spot)},
    };
    for (const auto& [name, texels] : sprites)
        entries.push_back({packer::EntryName(std::string(kProjectFolder) + "/misc/flares", name),
                           EncodeTga(kFlareSize, kFlareSize, 32, texels)});
}

bool ElementEntries(int levelNumber, std::vector<packer::Entry>& entries) {
    const std::string level = std::string(kProjectFolder) + "/" + LevelFolderName(levelNumber);
    bool ok = AddModels(level, std::begin(kElementModels), std::end(kElementModels), entries);
    // The roadside pines along the level's own circuit.
    gfx::Clump* forest = MakeSpotClump("forest_roadside", RoadsideForestSpots(VenueLayout(VenueOf(levelNumber))));
    packer::Entry forestEntry{packer::EntryName(level, "objects/forest_roadside.dff"), {}};
    ok = forest && gfx::ClumpWrite(forest, forestEntry.bytes) && ok;
    gfx::ClumpDestroy(forest);
    entries.push_back(std::move(forestEntry));
    gfx::Animation* turn = MakeWindmillTurn();
    packer::Entry clip{packer::EntryName(level, "objects/windmill_turn.anm"), {}};
    ok = turn && gfx::AnimationWrite(turn, clip.bytes) && ok;
    gfx::AnimationDestroy(turn);
    entries.push_back(std::move(clip));
    for (const ModelTexture& texture : kModelTextures) {
        entries.push_back(
            {packer::EntryName(level, std::string(kTextureSetFolder) + "/" + texture.name + ".tga"),
             EncodeTga(kTextureSize, kTextureSize, 24, texture.texels(kTextureSize))});
    }
    AddSprites(level, LevelSprites(), entries);
    return ok;
}

bool GuideEntries(std::vector<packer::Entry>& entries) {
    const std::string items = std::string(kProjectFolder) + "/items";
    const bool ok = AddModels(items, std::begin(kGuideModels), std::end(kGuideModels), entries);
    AddSprites(items, GuideSprites(), entries);
    return ok;
}

} // namespace content
