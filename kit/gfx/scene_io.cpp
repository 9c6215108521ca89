// Materials and geometries in the clump and world layouts.
#include "kit/gfx/detail/scene_io.h"

#include "kit/gfx/detail/device.h"
#include "kit/gfx/texture.h"

namespace kit::gfx::detail {

// Materials and geometries are written and read back field by field with no tags, so the write and
// read functions must keep the same order and widths. A material is its four colour bytes, the
// texture and mask names, then ambient, specular and diffuse. Without a texture both names are
// written empty, which keeps the layout the same.
void WriteMaterial(ByteWriter& w, const Material* material) {
    w.Bytes(&material->colour, 4);
    w.Text(material->texture ? material->texture->name : std::string());
    w.Text(material->texture ? material->texture->mask : std::string());
    w.F32(material->surface.ambient);
    w.F32(material->surface.specular);
    w.F32(material->surface.diffuse);
}

Material* ReadMaterial(ByteReader& r, bool withTextures) {
    Rgba colour;
    r.Bytes(&colour, 4);
    std::string texture = r.Text(), mask = r.Text();
    SurfaceProperties surface;
    surface.ambient = r.F32();
    surface.specular = r.F32();
    surface.diffuse = r.F32();
    // Everything is read into locals first, so a failed read returns before there is a material to
    // release.
    if (!r.ok)
        return nullptr;
    Material* material = MaterialCreate();
    material->colour = colour;
    material->surface = surface;
    // A texture that can't be found is no error: the material is returned without one.
    if (withTextures && !texture.empty()) {
        Texture* found = TextureRead(texture.c_str(), mask.c_str());
        if (found) {
            material->texture = found; // the read's reference becomes the material's
        }
    } else if (!texture.empty()) {
        // Read without textures (collision), a material keeps its texture's names on
        // a texture without raster: the track names its ground materials by them.
        material->texture =
            TextureSetMaskName(TextureSetName(TextureCreate(nullptr), texture.c_str()), mask.c_str());
    }
    return material;
}

// The counts come first because the arrays after them carry no lengths of their own; numVertices
// must therefore match the sizes of the per-vertex arrays.
void WriteGeometry(ByteWriter& w, const Geometry* g) {
    w.U32(uint32_t(g->flags));
    w.U32(uint32_t(g->numVertices));
    w.U32(uint32_t(g->triangles.size()));
    w.U32(uint32_t(g->uvs.size()));
    w.U32(uint32_t(g->materials.size()));
    for (const Material* material : g->materials)
        WriteMaterial(w, material);
    for (const V3& p : g->positions) {
        w.F32(p.x);
        w.F32(p.y);
        w.F32(p.z);
    }
    for (const V3& n : g->normals) {
        w.F32(n.x);
        w.F32(n.y);
        w.F32(n.z);
    }
    for (const Rgba& c : g->prelit)
        w.Bytes(&c, 4);
    // The sets follow one another whole, not interleaved per vertex.
    for (const auto& set : g->uvs) {
        for (const TexCoords& t : set) {
            w.F32(t.u);
            w.F32(t.v);
        }
    }
    for (const Triangle& t : g->triangles) {
        for (uint16_t v : t.vertex)
            w.U16(v);
        w.U16(t.material);
    }
    w.F32(g->sphere.centre.x);
    w.F32(g->sphere.centre.y);
    w.F32(g->sphere.centre.z);
    w.F32(g->sphere.radius);
}

// Returns null with `why` set on failure; on success `why` is left alone.
Geometry* ReadGeometry(ByteReader& r, bool withTextures, const char*& why) {
    uint32_t flags = r.U32(), vertices = r.U32(), triangles = r.U32(), sets = r.U32();
    uint32_t materials = r.Count(24);
    // Counts are checked against the bytes left before anything is allocated from them. A triangle
    // takes four 16-bit values, 8 bytes, so 80 bytes left allow at most 10; a position takes three
    // floats, 12 bytes. Dividing avoids the overflow that multiplying a large count could cause.
    if (!r.ok || vertices > uint32_t(kMaxGeometryVertices) || sets > 2 || triangles > r.left / 8 ||
        vertices > r.left / 12) {
        why = "bad geometry counts";
        return nullptr;
    }
    // The number of UV sets, not the stored texture flags, decides which texture bit the geometry
    // is created with.
    int format = int(flags & kGeometryFormatMask) & ~(kGeometryTextured | kGeometryTextured2);
    if (sets == 1)
        format |= kGeometryTextured;
    if (sets == 2)
        format |= kGeometryTextured2;
    Geometry* g = GeometryCreate(int(vertices), int(triangles), format);
    if (!g) {
        why = "bad geometry counts";
        return nullptr;
    }
    // The stored flags replace those used for creation, texture bits included.
    g->flags = int(flags & kGeometryFormatMask);
    for (uint32_t i = 0; i < materials && r.ok; ++i) {
        Material* material = ReadMaterial(r, withTextures);
        // ReadMaterial returns null only once the reader has failed, so the check of r.ok below
        // catches this too.
        if (!material)
            break;
        g->materials.push_back(material);
    }
    for (V3& p : g->positions) {
        p.x = r.F32();
        p.y = r.F32();
        p.z = r.F32();
    }
    for (V3& n : g->normals) {
        n.x = r.F32();
        n.y = r.F32();
        n.z = r.F32();
    }
    for (Rgba& c : g->prelit)
        r.Bytes(&c, 4);
    for (auto& set : g->uvs) {
        for (TexCoords& t : set) {
            t.u = r.F32();
            t.v = r.F32();
        }
    }
    for (Triangle& t : g->triangles) {
        for (uint16_t& v : t.vertex)
            v = r.U16();
        t.material = r.U16();
    }
    g->sphere.centre.x = r.F32();
    g->sphere.centre.y = r.F32();
    g->sphere.centre.z = r.F32();
    g->sphere.radius = r.F32();
    if (!r.ok) {
        why = "a geometry is truncated";
        GeometryDestroy(g);
        return nullptr;
    }
    // This needs both the materials and the triangles, so it comes after all reads.
    if (!GeometryIsValid(g)) {
        why = "a triangle names a vertex or material that is not there";
        GeometryDestroy(g);
        return nullptr;
    }
    return g;
}

} // namespace kit::gfx::detail
