// The builder's models and the ring-road world.
#include "tools/content/Meshes.h"

#include "kit/gfx/texture.h"

#include <cmath>

namespace content {

namespace gfx = kit::gfx;

gfx::Texture* NamedTexture(const char* name) {
    gfx::Texture* texture = gfx::TextureCreate(gfx::RasterCreate(1, 1, 32, gfx::kRasterTexture));
    gfx::TextureSetName(texture, name);
    return texture;
}

namespace {

// A null texture name leaves the material untextured, so only its colour shows. The caller owns
// the result: the clump makers release it after GeometryAddMaterial, while MakeRingWorld puts it
// straight into the world's list and keeps no hold.
gfx::Material* MakeMaterial(const char* texture, gfx::Rgba colour = {255, 255, 255, 255}) {
    gfx::Material* material = gfx::MaterialCreate();
    material->colour = colour;
    if (texture) {
        gfx::Texture* named = NamedTexture(texture);
        gfx::MaterialSetTexture(material, named);
        // Gives up the local hold only after the material has the texture; the other way round the
        // material would be given a dead pointer.
        gfx::TextureDestroy(named);
    }
    return material;
}

} // namespace

// The four arrays grow together, so one index fits them all. Equal vertices are not merged, which
// lets corners at the same place carry different normals or UVs. Indices are 16 bits wide, so one
// mesh can hold at most 65536 vertices.
uint16_t MeshBuilder::Vertex(gfx::V3 p, gfx::V3 n, gfx::TexCoords uv, gfx::Rgba colour) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    colours.push_back(colour);
    return uint16_t(positions.size() - 1);
}

// The three vertices must already be in the mesh, since their positions and the normal of `a`
// decide the winding. Callers can therefore pass corners in either direction, but the normal has
// to point to the visible side, even for models that end up without normals.
void MeshBuilder::Triangle(uint16_t a, uint16_t b, uint16_t c, uint16_t material) {
    // Front faces are clockwise seen from the front: make (b - a) x (c - a)
    // point away from the normal.
    gfx::V3 n = gfx::Cross(positions[b] - positions[a], positions[c] - positions[a]);
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) and the normal +z the cross product is (0,0,1) and
    // the dot product 1, so b and c swap and the stored order a, c, b is clockwise seen from +z. A
    // triangle without area gives 0 and keeps its order.
    if (gfx::Dot(n, normals[a]) > 0)
        std::swap(b, c);
    triangles.push_back({{a, b, c}, material});
}

// Adds four new vertices with a shared normal and splits the quad along the diagonal from corner 0
// to corner 2. The corners may go round either way, as Triangle sorts out the winding, but they
// must form a flat, convex shape for the two halves to cover it.
void MeshBuilder::Quad(const gfx::V3 (&p)[4], gfx::V3 n, const gfx::TexCoords (&uv)[4], uint16_t material,
                       const gfx::Rgba (&colour)[4]) {
    uint16_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = Vertex(p[i], n, uv[i], colour[i]);
    Triangle(v[0], v[1], v[2], material);
    Triangle(v[0], v[2], v[3], material);
}

// Copies the arrays, so the builder stays as it was. No materials are added here: the caller must
// add them afterwards in the order of the material numbers given to Triangle and Quad. The caller
// owns the geometry until AtomicOf takes it.
gfx::Geometry* MeshBuilder::Build(int format) const {
    gfx::Geometry* g = gfx::GeometryCreate(int(positions.size()), int(triangles.size()), format);
    g->positions = positions;
    if (format & gfx::kGeometryNormals)
        g->normals = normals;
    // The coordinates are stored only when the new geometry has a set to hold them; indexing an
    // empty list would be out of bounds.
    if (!g->uvs.empty())
        g->uvs[0] = uvs;
    if (format & gfx::kGeometryPrelit)
        g->prelit = colours;
    g->triangles = triangles;
    // Has to follow the copying of the positions, from which the sphere is worked out.
    gfx::GeometryCalculateBoundingSphere(g);
    return g;
}

void AddMaterials(gfx::Geometry* geometry, const std::vector<QuadMaterial>& looks) {
    for (const QuadMaterial& look : looks) {
        gfx::Material* material = MakeMaterial(look.texture, look.colour);
        gfx::GeometryAddMaterial(geometry, material);
        // Only the local hold is dropped; the geometry goes on using the material.
        gfx::MaterialDestroy(material);
    }
}

// The geometry passes from the caller to the atomic: GeometryDestroy gives up the caller's hold
// once the atomic has its own, so the caller must not destroy it again. The frame is only pointed
// to.
gfx::Atomic* AtomicOf(gfx::Geometry* geometry, gfx::Frame* frame) {
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, geometry);
    gfx::GeometryDestroy(geometry);
    atomic->frame = frame;
    return atomic;
}

namespace {

// Takes the geometry over through AtomicOf. The clump and its one atomic share the same root
// frame, so moving that frame moves the whole model.
gfx::Clump* ClumpOf(gfx::Geometry* geometry) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::ClumpAddAtomic(clump, AtomicOf(geometry, clump->frame));
    return clump;
}

// Quad needs a colour for each corner; white leaves the texture and material colours unchanged.
// Build drops these colours when the format is not prelit.
const gfx::Rgba kWhite4[4] = {
    {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
// Corners 0 to 3 of a quad get the image's top left, top right, bottom right and bottom left, with
// v growing downwards.
const gfx::TexCoords kUnitUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

} // namespace

// Each face has four vertices of its own, 24 in all, so that the edges stay sharp under light.
gfx::Clump* MakeBoxClump(float size, const char* texture) {
    MeshBuilder mesh;
    const gfx::V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float h = size / 2;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            // `a` and `b` are the two axes that span the face. With size 1, axis 0 and sign +1 the
            // face centre is (0.5, 0, 0) and the corners run from (0.5, -0.5, -0.5) through (0.5,
            // 0.5, -0.5) and (0.5, 0.5, 0.5) to (0.5, -0.5, 0.5). The opposite face uses the same
            // order; Triangle turns its winding.
            gfx::V3 n = axes[axis] * sign, a = axes[(axis + 1) % 3], b = axes[(axis + 2) % 3];
            gfx::V3 c = n * h;
            const gfx::V3 p[4] = {c - a * h - b * h, c + a * h - b * h, c + a * h + b * h, c - a * h + b * h};
            mesh.Quad(p, n, kUnitUV, 0, kWhite4);
        }
    }
    gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
    gfx::Material* material = MakeMaterial(texture);
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    return ClumpOf(g);
}

// Each quad's material number is an index into `materials` and must lie within it; nothing here
// checks it.
gfx::Clump* MakePanelClump(const std::vector<PanelQuad>& quads, const std::vector<gfx::Rgba>& materials) {
    MeshBuilder mesh;
    for (const PanelQuad& quad : quads) {
        // The height is subtracted because y grows upwards from the bottom to the given top edge:
        // x = -1, y = 2, width 3 and height 0.5 cover x from -1 to 2 and y from 2 down to 1.5.
        const float x0 = quad.x, x1 = quad.x + quad.width, y0 = quad.y, y1 = quad.y - quad.height;
        const gfx::V3 p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        mesh.Quad(p, {0, 0, 1}, kUnitUV, uint16_t(quad.material), kWhite4);
    }
    gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
    for (const gfx::Rgba& colour : materials) {
        gfx::Material* material = MakeMaterial(nullptr, colour);
        gfx::GeometryAddMaterial(g, material);
        gfx::MaterialDestroy(material);
    }
    return ClumpOf(g);
}

// The quads' normals matter in both cases: they set the winding in Triangle, even though Build
// leaves them out of an unlit geometry. Each quad's material number must be a valid index into
// `materials`.
gfx::Clump* MakeQuadsClump(const std::vector<TexturedQuad>& quads, const std::vector<QuadMaterial>& materials,
                           bool lit) {
    MeshBuilder mesh;
    for (const TexturedQuad& quad : quads) {
        mesh.Quad(quad.corners, quad.normal, quad.uvs, uint16_t(quad.material), kWhite4);
    }
    // Lit models get normals for the light to work on; unlit ones get the white vertex colours
    // instead, so that the material colour and texture show at full strength.
    const int lighting = lit ? gfx::kGeometryNormals | gfx::kGeometryLight : gfx::kGeometryPrelit;
    gfx::Geometry* g = mesh.Build(gfx::kGeometryPositions | gfx::kGeometryTextured | lighting |
                                  gfx::kGeometryModulateMaterialColour);
    for (const QuadMaterial& entry : materials) {
        gfx::Material* material = MakeMaterial(entry.texture, entry.colour);
        gfx::GeometryAddMaterial(g, material);
        gfx::MaterialDestroy(material);
    }
    return ClumpOf(g);
}

gfx::Clump* MakeTargetArrowClump() {
    MeshBuilder mesh;
    constexpr float kShaft = 0.14f, kHead = 0.36f, kHeadHeight = 0.45f, kTop = 1.2f;
    // The shaft from 1.2 down to 0.45 is split at its middle, (1.2 + 0.45) / 2 = 0.825. Each
    // band's bottom equals the next one's top, which leaves no gap.
    const float bandTop[3] = {kTop, 0.825f, kHeadHeight};
    const float bandBottom[3] = {0.825f, kHeadHeight, 0.0f};
    // Both sides use the same positions with opposite normals, so Triangle winds them opposite
    // ways and one of them faces the viewer from either side.
    for (const float side : {1.0f, -1.0f}) {
        const gfx::V3 n{0, 0, side};
        for (uint16_t band = 0; band < 2; ++band) {
            const gfx::V3 p[4] = {{-kShaft, bandTop[band], 0},
                                  {kShaft, bandTop[band], 0},
                                  {kShaft, bandBottom[band], 0},
                                  {-kShaft, bandBottom[band], 0}};
            mesh.Quad(p, n, kUnitUV, band, kWhite4);
        }
        const uint16_t left = mesh.Vertex({-kHead, bandTop[2], 0}, n, {0, 0});
        const uint16_t right = mesh.Vertex({kHead, bandTop[2], 0}, n, {1, 0});
        const uint16_t tip = mesh.Vertex({0, bandBottom[2], 0}, n, {0.5f, 1});
        mesh.Triangle(left, right, tip, 2);
    }
    gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
    // The three materials are equal but separate objects, in band order, so that each band can be
    // coloured without changing the others.
    for (int band = 0; band < 3; ++band) {
        gfx::Material* material = MakeMaterial(nullptr);
        gfx::GeometryAddMaterial(g, material);
        gfx::MaterialDestroy(material);
    }
    return ClumpOf(g);
}

// Made of the slope, the back and two triangular sides; the underside has no faces. Width, length
// and height are expected to be positive.
gfx::Clump* MakeWedgeClump(float width, float length, float height, const char* sideTexture,
                           const char* topTexture) {
    constexpr uint16_t kSide = 0, kTop = 1;
    constexpr float kGuideRepeats = 2.0f;
    const float x = width / 2, z = length / 2;
    MeshBuilder mesh;
    // The slope climbs along (0, height, length), and (0, length, -height) is at right angles to
    // it, scaled here to unit length. A length of 4 and a height of 3 give (0, 0.8, -0.6): upwards
    // and towards the low edge.
    const gfx::V3 slope = gfx::V3{0, length, -height} * (1.0f / std::sqrt(length * length + height * height));
    const gfx::V3 top[4] = {{-x, 0, -z}, {x, 0, -z}, {x, height, z}, {-x, height, z}};
    // The low edge gets v = 2 and the top edge v = 0, so the texture repeats twice along the
    // slope.
    const gfx::TexCoords topUV[4] = {{0, kGuideRepeats}, {1, kGuideRepeats}, {1, 0}, {0, 0}};
    mesh.Quad(top, slope, topUV, kTop, kWhite4);
    const gfx::V3 back[4] = {{-x, 0, z}, {x, 0, z}, {x, height, z}, {-x, height, z}};
    mesh.Quad(back, {0, 0, 1}, kUnitUV, kSide, kWhite4);
    for (const float side : {-x, x}) {
        const gfx::V3 n{side > 0 ? 1.0f : -1.0f, 0, 0};
        const uint16_t low = mesh.Vertex({side, 0, -z}, n, {0, 1});
        const uint16_t foot = mesh.Vertex({side, 0, z}, n, {1, 1});
        const uint16_t peak = mesh.Vertex({side, height, z}, n, {1, 0});
        mesh.Triangle(low, foot, peak, kSide);
    }
    gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
    // The order must match kSide = 0 and kTop = 1 above.
    for (const char* texture : {sideTexture, topTexture}) {
        gfx::Material* material = MakeMaterial(texture);
        gfx::GeometryAddMaterial(g, material);
        gfx::MaterialDestroy(material);
    }
    return ClumpOf(g);
}

// `segments` must be positive, and at least 3 to enclose a volume. Each segment adds 10 vertices,
// four for the side and three for each cap, so the 12 segments used in MakeTwoAtomicClump make
// 120. Nothing is shared between segments, which lets u reach 1 at the last edge instead of
// jumping back to 0.
gfx::Clump* MakeCylinderClump(float radius, float height, int segments, gfx::Rgba colour) {
    MeshBuilder mesh;
    const float step = 2 * float(M_PI) / float(segments);
    for (int i = 0; i < segments; ++i) {
        float a0 = step * float(i), a1 = step * float(i + 1);
        gfx::V3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        // Side: normals point outwards at each edge.
        uint16_t v0 = mesh.Vertex(d0 * radius, d0, {float(i) / float(segments), 1});
        uint16_t v1 = mesh.Vertex(d1 * radius, d1, {float(i + 1) / float(segments), 1});
        uint16_t v2 =
            mesh.Vertex(d1 * radius + gfx::V3{0, height, 0}, d1, {float(i + 1) / float(segments), 0});
        uint16_t v3 = mesh.Vertex(d0 * radius + gfx::V3{0, height, 0}, d0, {float(i) / float(segments), 0});
        mesh.Triangle(v0, v1, v2, 0);
        mesh.Triangle(v0, v2, v3, 0);
        // Caps.
        for (float y : {0.0f, height}) {
            // The cap at y = 0 faces down and the one at `height` faces up, which relies on a
            // positive height.
            gfx::V3 n{0, y > 0 ? 1.0f : -1.0f, 0};
            uint16_t c = mesh.Vertex({0, y, 0}, n, {0.5f, 0.5f});
            // Maps the cap onto the circle that just fits in the texture, with the centre at (0.5,
            // 0.5).
            uint16_t e0 = mesh.Vertex(d0 * radius + gfx::V3{0, y, 0}, n, {0.5f + d0.x / 2, 0.5f + d0.z / 2});
            uint16_t e1 = mesh.Vertex(d1 * radius + gfx::V3{0, y, 0}, n, {0.5f + d1.x / 2, 0.5f + d1.z / 2});
            mesh.Triangle(c, e0, e1, 0);
        }
    }
    gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
    gfx::Material* material = MakeMaterial(nullptr, colour);
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    return ClumpOf(g);
}

namespace {

// Any axis other than 0 or 1 reads z.
float Component(gfx::V3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// An axis outside 0 to 2 would give a zero vector, and so faces without normals or size.
gfx::V3 Axis(int axis) { return {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f}; }

// Works like MakeBoxClump, but with a centre and a half size for each axis. For half = (1, 2, 3)
// the +x face lies 1 from the centre and reaches 2 each way in y and 3 each way in z.
void AddBox(MeshBuilder& mesh, const Solid& box) {
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const int ia = (axis + 1) % 3, ib = (axis + 2) % 3;
            const gfx::V3 n = Axis(axis) * sign;
            const gfx::V3 a = Axis(ia) * Component(box.half, ia), b = Axis(ib) * Component(box.half, ib);
            const gfx::V3 f = box.centre + n * Component(box.half, axis);
            const gfx::V3 p[4] = {f - a - b, f + a - b, f + a + b, f - a + b};
            mesh.Quad(p, n, kUnitUV, 0, kWhite4);
        }
    }
}

// Unlike MakeCylinderClump, it is centred on the solid and can lie along any axis. The radius is
// the half component of the axis that follows in the cycle x, y, z: x for a cylinder along z, y
// for one along x, z for one along y. The remaining component is not read, so the section is
// always round.
void AddCylinder(MeshBuilder& mesh, const Solid& cylinder) {
    constexpr int kSegments = 10;
    const int axis = cylinder.axis, ia = (axis + 1) % 3, ib = (axis + 2) % 3;
    const gfx::V3 along = Axis(axis) * Component(cylinder.half, axis);
    const float radius = Component(cylinder.half, ia);
    const float step = 2 * float(M_PI) / float(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = step * float(i), a1 = step * float(i + 1);
        const gfx::V3 d0 = Axis(ia) * std::cos(a0) + Axis(ib) * std::sin(a0);
        const gfx::V3 d1 = Axis(ia) * std::cos(a1) + Axis(ib) * std::sin(a1);
        const float u0 = float(i) / float(kSegments), u1 = float(i + 1) / float(kSegments);
        const uint16_t v0 = mesh.Vertex(cylinder.centre - along + d0 * radius, d0, {u0, 1});
        const uint16_t v1 = mesh.Vertex(cylinder.centre - along + d1 * radius, d1, {u1, 1});
        const uint16_t v2 = mesh.Vertex(cylinder.centre + along + d1 * radius, d1, {u1, 0});
        const uint16_t v3 = mesh.Vertex(cylinder.centre + along + d0 * radius, d0, {u0, 0});
        mesh.Triangle(v0, v1, v2, 0);
        mesh.Triangle(v0, v2, v3, 0);
        // `along * sign` reaches the centre of either end, and the normal with the same sign makes
        // that cap face outwards.
        for (float sign : {-1.0f, 1.0f}) {
            const gfx::V3 cap = cylinder.centre + along * sign, n = Axis(axis) * sign;
            const uint16_t c = mesh.Vertex(cap, n, {0.5f, 0.5f});
            const uint16_t e0 =
                mesh.Vertex(cap + d0 * radius, n, {0.5f + std::cos(a0) / 2, 0.5f + std::sin(a0) / 2});
            const uint16_t e1 =
                mesh.Vertex(cap + d1 * radius, n, {0.5f + std::cos(a1) / 2, 0.5f + std::sin(a1) / 2});
            mesh.Triangle(c, e0, e1, 0);
        }
    }
}

} // namespace

// All the solids go into one mesh with material 0, so they share the 16-bit vertex range: a box
// takes 24 vertices and a cylinder 100. Solids that overlap are not cut against each other.
gfx::Clump* MakeSolidsClump(const std::vector<Solid>& solids, const char* texture) {
    MeshBuilder mesh;
    for (const Solid& solid : solids) {
        if (solid.shape == Solid::kBox)
            AddBox(mesh, solid);
        else
            AddCylinder(mesh, solid);
    }
    gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
    gfx::Material* material = MakeMaterial(texture);
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    return ClumpOf(g);
}

// The box spans y from -0.5 to 0.5. The cylinder stands on its own y = 0, so the child frame's
// offset puts it between 2 and 3.
gfx::Clump* MakeTwoAtomicClump() {
    gfx::Clump* clump = MakeBoxClump(1.0f, "wall");
    gfx::FrameSetName(clump->frame, "base");
    gfx::Clump* top = MakeCylinderClump(0.5f, 1.0f, 12, {200, 40, 40, 255});
    gfx::Frame* child = gfx::FrameCreate();
    gfx::FrameSetName(child, "top");
    child->modelling.pos = {0, 2, 0};
    gfx::FrameAddChild(clump->frame, child);
    gfx::Atomic* atomic = top->atomics[0];
    // The atomic must leave `top` before ClumpDestroy, or it would be destroyed with it. It also
    // needs the child frame in place of the root frame of the temporary clump.
    gfx::ClumpRemoveAtomic(top, atomic);
    atomic->frame = child;
    gfx::ClumpAddAtomic(clump, atomic);
    gfx::ClumpDestroy(top);
    return clump;
}

// Builds a grid of 19 rings by 25 columns, 475 vertices. The last column repeats the positions of
// the first with u = 1 instead of 0; sharing them would squeeze the whole texture backwards into
// the last segment.
gfx::Clump* MakeSkydomeClump(float radius, const char* texture) {
    // From the nadir to the zenith, 10 degrees a ring: the whole sphere, so that no
    // view, however steep, looks past the sky into the cleared screen.
    constexpr int kRings = 18;
    constexpr int kSegments = 24; // round the up axis
    constexpr float kLowest = -float(M_PI) / 2;
    // The half-texel inset below is worked out for a texture 64 rows high; one of another height
    // needs this number changed with it.
    constexpr int kTextureRows = 64;
    MeshBuilder mesh;
    std::vector<uint16_t> index((kRings + 1) * (kSegments + 1));
    for (int ring = 0; ring <= kRings; ++ring) {
        // Ring 0 is at -90 degrees, ring 9 at the horizon and ring 18 at +90.
        const float elevation = kLowest + (float(M_PI) / 2 - kLowest) * float(ring) / kRings;
        // Half a texel in from either end: the linear filter never wraps round.
        const float height = std::fmax(0.0f, elevation) / (float(M_PI) / 2);
        // The horizon and all below it have height 0 and get v = 63.5 / 64, about 0.992. At 30
        // degrees the height is 1/3 and v = 42.5 / 64, about 0.664; at the zenith v = 0.5 / 64,
        // about 0.008.
        const float v = (0.5f + (1.0f - height) * (kTextureRows - 1)) / kTextureRows;
        for (int segment = 0; segment <= kSegments; ++segment) {
            const float heading = 2 * float(M_PI) * float(segment) / kSegments;
            const gfx::V3 d{std::cos(elevation) * std::cos(heading), std::sin(elevation),
                            std::cos(elevation) * std::sin(heading)};
            // The inward normal is there for Triangle, which winds the faces to be seen from
            // inside. The format passed to Build has no normals, so they are not stored.
            index[ring * (kSegments + 1) + segment] =
                mesh.Vertex(d * radius, d * -1.0f, {float(segment) / kSegments, v});
        }
    }
    // At the two poles a whole ring shrinks to a point, so one triangle of each pair there has no
    // area.
    for (int ring = 0; ring < kRings; ++ring) {
        for (int segment = 0; segment < kSegments; ++segment) {
            const uint16_t a = index[ring * (kSegments + 1) + segment];
            const uint16_t b = index[ring * (kSegments + 1) + segment + 1];
            const uint16_t c = index[(ring + 1) * (kSegments + 1) + segment + 1];
            const uint16_t d = index[(ring + 1) * (kSegments + 1) + segment];
            mesh.Triangle(a, b, c, 0);
            mesh.Triangle(a, c, d, 0);
        }
    }
    gfx::Geometry* g = mesh.Build(gfx::kGeometryPositions | gfx::kGeometryTextured);
    gfx::Material* material = MakeMaterial(texture);
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    return ClumpOf(g);
}

// Each row has a single colour. The rounding works in either direction, whether a channel rises or
// falls towards the horizon.
std::vector<uint8_t> SkyTexels(int width, int height, gfx::Rgba zenith, gfx::Rgba horizon) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // The zenith's colour overhead, turning faster towards the horizon.
        const float t = std::pow(float(y) / float(std::max(1, height - 1)), 1.6f);
        const uint8_t c[3] = {uint8_t(std::lround(zenith.r + (horizon.r - zenith.r) * t)),
                              uint8_t(std::lround(zenith.g + (horizon.g - zenith.g) * t)),
                              uint8_t(std::lround(zenith.b + (horizon.b - zenith.b) * t))};
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    }
    return rgba;
}

// Goes round the circle in 12 sectors of 30 degrees, each with 4 steps of 7.5 degrees, and adds
// five quads a step: road, inner wall, outer wall, its top and the fence. That makes 80 vertices a
// sector. Each sector has a mesh of its own, so indices start at 0 again.
gfx::World* MakeRingWorld() {
    const float inner = kRingRadius - kRoadHalfWidth, outer = kRingRadius + kRoadHalfWidth;
    const float wallHeight = 1.5f, fenceRadius = outer + 2, fenceHeight = 3;
    const int steps = 4; // quads per sector along the ring
    // The box must hold the whole ring: the fence, its outermost part, is at radius 88 and 3 high.
    gfx::World* world = gfx::WorldCreate({{-100, -10, -100}, {100, 20, 100}});
    world->flags = gfx::kGeometryPositions | gfx::kGeometryPrelit | gfx::kGeometryNormals |
                   gfx::kGeometryTextured | gfx::kGeometryLight | gfx::kGeometryModulateMaterialColour;
    // The order gives the material numbers used in the Quad calls below: 0 road, 1 wall, 2 fence.
    world->materials.push_back(MakeMaterial("road"));
    world->materials.push_back(MakeMaterial("wall"));
    world->materials.push_back(MakeMaterial("fence"));
    const float sectorAngle = 2 * float(M_PI) / kRingSectors;
    for (int s = 0; s < kRingSectors; ++s) {
        MeshBuilder mesh;
        for (int k = 0; k < steps; ++k) {
            float a0 = sectorAngle * (float(s) + float(k) / steps),
                  a1 = sectorAngle * (float(s) + float(k + 1) / steps);
            gfx::V3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
            // v runs on across sectors, 0.5 a step. The 48 steps end at 24, a whole number, so the
            // repeating texture meets itself where the ring closes; an odd number of steps would
            // leave a jump of half a texture there.
            float v0 = float(s * steps + k) * 0.5f, v1 = v0 + 0.5f;
            // Baked light: darker on the far side of the ring, the outer edge a little darker.
            auto shade = [](float angle, float edge) {
                // Brightest, 1.0, at an angle of 0.8 radians and 0.5 on the opposite side, before
                // `edge` is taken off. With the largest edge used here, 0.2, the lowest value is
                // 0.3; the clamp guards the conversion to a byte if these numbers change.
                float l = 0.75f + 0.25f * std::cos(angle - 0.8f) - edge;
                uint8_t b = uint8_t(std::lround(255 * std::fmin(1.0f, std::fmax(0.0f, l))));
                return gfx::Rgba{b, b, b, 255};
            };
            const gfx::Rgba road[4] = {shade(a0, 0), shade(a0, 0.1f), shade(a1, 0.1f), shade(a1, 0)};
            const gfx::V3 up{0, 1, 0};
            const gfx::V3 roadQuad[4] = {d0 * inner, d0 * outer, d1 * outer, d1 * inner};
            const gfx::TexCoords roadUV[4] = {{0, v0}, {1, v0}, {1, v1}, {0, v1}};
            mesh.Quad(roadQuad, up, roadUV, 0, road);
            const gfx::V3 h{0, wallHeight, 0}, f{0, fenceHeight, 0};
            const gfx::TexCoords wallUV[4] = {{v0, 1}, {v1, 1}, {v1, 0}, {v0, 0}};
            // The foot of the wall is 0.2 darker than its top, which shades it from bottom to top.
            const gfx::Rgba wall[4] = {shade(a0, 0.2f), shade(a1, 0.2f), shade(a1, 0), shade(a0, 0)};
            // The inner wall faces outwards (onto the road), the outer one inwards.
            const gfx::V3 innerWall[4] = {d0 * inner, d1 * inner, d1 * inner + h, d0 * inner + h};
            mesh.Quad(innerWall, (d0 + d1) * 0.5f, wallUV, 1, wall);
            const gfx::V3 outerWall[4] = {d0 * outer, d1 * outer, d1 * outer + h, d0 * outer + h};
            mesh.Quad(outerWall, (d0 + d1) * -0.5f, wallUV, 1, wall);
            // A ledge 0.5 wide, running outwards from the top of the outer wall.
            const gfx::V3 wallTop[4] = {d0 * outer + h, d1 * outer + h, d1 * (outer + 0.5f) + h,
                                        d0 * (outer + 0.5f) + h};
            mesh.Quad(wallTop, up, wallUV, 1, wall);
            const gfx::V3 fence[4] = {d0 * fenceRadius, d1 * fenceRadius, d1 * fenceRadius + f,
                                      d0 * fenceRadius + f};
            const gfx::TexCoords fenceUV[4] = {{v0 * 2, 1}, {v1 * 2, 1}, {v1 * 2, 0}, {v0 * 2, 0}};
            // Faces the road only, and takes no baked shade. Its UVs run twice as fast as the
            // wall's, so the mesh pattern repeats more often.
            mesh.Quad(fence, (d0 + d1) * -0.5f, fenceUV, 2, kWhite4);
        }
        // Allocated here and handed to the world by WorldAddSector; nothing in this function frees
        // it. Every array is filled because the sector's format, taken from the world's flags,
        // names them all.
        auto* sector = new gfx::WorldSector;
        sector->positions = mesh.positions;
        sector->normals = mesh.normals;
        sector->prelit = mesh.colours;
        sector->uvs = mesh.uvs;
        sector->triangles = mesh.triangles;
        // Starts from a real vertex and not from zero, which would stretch each sector's box to
        // the origin in the middle of the ring.
        gfx::V3 low = mesh.positions[0], high = mesh.positions[0];
        for (const gfx::V3& p : mesh.positions) {
            low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
            high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
        }
        sector->box = {low, high};
        sector->format = world->flags;
        gfx::WorldAddSector(world, sector);
    }
    return world;
}

// The size must be at least 2, as the dashes divide by half of it, and at least 16 for the edge
// lines to appear.
std::vector<uint8_t> RoadTexels(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* t = &rgba[(size_t(y) * size + x) * 4];
            // For size 64 the centre line is columns 31 and 32, painted in rows 0 to 15 and 32 to
            // 47: two dashes each time the texture repeats.
            bool line = (x == size / 2 || x == size / 2 - 1) && (y % (size / 2)) < size / 4;
            bool edge = x < size / 16 || x >= size - size / 16;
            // The grain comes from the position and not from random numbers, so the same size
            // gives the same bytes each time. The values run from 70 to 80.
            uint8_t grey = uint8_t(70 + ((x * 7 + y * 13) % 11));
            t[0] = t[1] = t[2] = grey;
            // The centre dashes are yellow, the edge lines white.
            if (line || edge)
                t[0] = t[1] = 230, t[2] = line ? 60 : 230;
            t[3] = 255;
        }
    }
    return rgba;
}

// Upright stripes a quarter of the size wide, red first, then near white: 16 columns each for size
// 64. The size must be at least 4, or the stripe width is 0 and the division fails. With a
// multiple of 4 the two pairs of stripes repeat without a break.
std::vector<uint8_t> WallTexels(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* t = &rgba[(size_t(y) * size + x) * 4];
            bool stripe = ((x / (size / 4)) % 2) == 0;
            t[0] = stripe ? 200 : 230, t[1] = stripe ? 40 : 230, t[2] = stripe ? 30 : 230, t[3] = 255;
        }
    }
    return rgba;
}

// The size must be at least 2. For size 64 the bars are 8 wide and start every 32 texels in both
// directions.
std::vector<uint8_t> FenceTexels(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    int bar = std::max(1, size / 8);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* t = &rgba[(size_t(y) * size + x) * 4];
            bool wire = (x % (size / 2)) < bar || (y % (size / 2)) < bar;
            // The holes keep the wire's colour and differ only in alpha, so filtering along the
            // edges does not blend in another colour.
            t[0] = 60, t[1] = 160, t[2] = 220, t[3] = wire ? 255 : 0;
        }
    }
    return rgba;
}

// The header is 18 bytes, followed by the pixels. `rgba` has to hold width * height * 4 bytes,
// which is not checked, and the depth must be 24 or 32: any other value would go into the header
// while three bytes a pixel were written.
std::vector<uint8_t> EncodeTga(int width, int height, int depth, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2; // uncompressed true colour
    // Sizes are stored low byte first, in 16 bits: a width of 300 becomes 44, 1. Larger sizes than
    // 65535 do not fit.
    out[12] = uint8_t(width), out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height), out[15] = uint8_t(height >> 8);
    out[16] = uint8_t(depth);
    out[17] = uint8_t(0x20 | (depth == 32 ? 8 : 0)); // rows from the top; 8 alpha bits
    // TGA keeps its pixels as blue, green, red, so the channels are turned round; alpha is written
    // only at 32 bits. The loop condition stops before an incomplete last pixel.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out.push_back(rgba[i + 2]);
        out.push_back(rgba[i + 1]);
        out.push_back(rgba[i]);
        if (depth == 32)
            out.push_back(rgba[i + 3]);
    }
    return out;
}

// The names must stay the same as those given to the materials in MakeRingWorld; only the road has
// its flag set.
std::string RingTextureDescription() { return "# texture, road flag\nroad,1\nwall,0\nfence,0\n"; }

} // namespace content
