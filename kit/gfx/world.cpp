// Lights, worlds, sectors, sector plugins and the world chunk.
#include "kit/gfx/world.h"

#include "kit/gfx/camera.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/detail/scene_io.h"
#include "kit/io/stream.h"

#include <algorithm>
#include <map>

namespace kit::gfx {

// [SECTION] Lights

Light* LightCreate(int type) {
    if (type != kLightDirectional && type != kLightAmbient)
        return nullptr;
    Light* light = new Light;
    light->type = type;
    return light;
}

bool LightDestroy(Light* light) {
    if (!light)
        return false;
    if (light->world)
        WorldRemoveLight(light->world, light);
    delete light;
    return true;
}

Light* LightSetColour(Light* light, RgbaReal colour) {
    if (light)
        light->colour = colour;
    return light;
}

Light* LightSetFlags(Light* light, int flags) {
    if (light)
        light->flags = flags;
    return light;
}

int LightGetFlags(const Light* light) { return light ? light->flags : 0; }

Light* LightSetFrame(Light* light, Frame* frame) {
    if (light)
        light->frame = frame;
    return light;
}

Frame* LightGetFrame(const Light* light) { return light ? light->frame : nullptr; }

// The at axis of the frame's LTM, scaled to unit length; a light with no frame gets +Z instead.
V3 LightGetDirection(const Light* light) {
    if (!light || !light->frame)
        return {0, 0, 1};
    return Normalize(FrameGetLTM(light->frame).at);
}

World* LightGetWorld(const Light* light) { return light ? light->world : nullptr; }

// [SECTION] Worlds

WorldSector* WorldSectorChanged(WorldSector* sector) {
    if (sector)
        sector->deviceMesh.dirty = true;
    return sector;
}

World* WorldCreate(const BBox& box) {
    World* world = new World;
    world->box = box;
    world->sectorRenderCallBack = WorldSectorDefaultRenderCallBack;
    return world;
}

// The world owns its sectors and materials and gives them up here. Cameras and lights belong to
// the caller, so they are just detached; left alone, their world pointers would dangle, and
// LightDestroy would follow one.
bool WorldDestroy(World* world) {
    if (!world)
        return false;
    for (Camera* camera : world->cameras)
        camera->world = nullptr;
    for (Light* light : world->lights)
        light->world = nullptr;
    for (WorldSector* sector : world->sectors)
        delete sector;
    for (Material* material : world->materials)
        MaterialDestroy(material);
    delete world;
    return true;
}

World* WorldSetFlags(World* world, int flags) {
    if (world)
        world->flags = flags;
    return world;
}

int WorldGetFlags(const World* world) { return world ? world->flags : 0; }

// A camera is in one world at most. Adding it again to the same world moves it to the end of the
// list instead of listing it twice; lights work the same way.
World* WorldAddCamera(World* world, Camera* camera) {
    if (!world || !camera)
        return nullptr;
    if (CameraGetWorld(camera))
        WorldRemoveCamera(CameraGetWorld(camera), camera);
    world->cameras.push_back(camera);
    camera->world = world;
    return world;
}

World* WorldRemoveCamera(World* world, Camera* camera) {
    if (!world || !camera)
        return nullptr;
    auto found = std::find(world->cameras.begin(), world->cameras.end(), camera);
    if (found == world->cameras.end())
        return nullptr;
    world->cameras.erase(found);
    camera->world = nullptr;
    return world;
}

World* CameraGetWorld(const Camera* camera) { return camera ? static_cast<World*>(camera->world) : nullptr; }

World* WorldAddLight(World* world, Light* light) {
    if (!world || !light)
        return nullptr;
    if (light->world)
        WorldRemoveLight(light->world, light);
    world->lights.push_back(light);
    light->world = world;
    return world;
}

World* WorldRemoveLight(World* world, Light* light) {
    if (!world || !light)
        return nullptr;
    auto found = std::find(world->lights.begin(), world->lights.end(), light);
    if (found == world->lights.end())
        return nullptr;
    world->lights.erase(found);
    light->world = nullptr;
    return world;
}

// Walks the live list, not a copy, so visit must not add or remove sectors; the same holds for
// materials below.
World* WorldForAllWorldSectors(World* world, const std::function<void(WorldSector*)>& visit) {
    if (!world)
        return nullptr;
    for (WorldSector* sector : world->sectors)
        visit(sector);
    return world;
}

World* WorldForAllMaterials(World* world, const std::function<void(Material*)>& visit) {
    if (!world)
        return nullptr;
    for (Material* material : world->materials)
        visit(material);
    return world;
}

World* WorldSetSectorRenderCallBack(World* world, SectorRenderCallBack callBack) {
    if (world)
        world->sectorRenderCallBack = callBack ? callBack : WorldSectorDefaultRenderCallBack;
    return world;
}

SectorRenderCallBack WorldGetSectorRenderCallBack(const World* world) {
    return world ? world->sectorRenderCallBack : nullptr;
}

World* WorldSetMaterialPassPredicate(World* world, MaterialPassPredicate predicate) {
    if (world)
        world->passPredicate = predicate;
    return world;
}

// Hands the sector over: WorldDestroy deletes it. It is not taken out of an earlier world, so it
// must not be in one.
WorldSector* WorldAddSector(World* world, WorldSector* sector) {
    if (!world || !sector)
        return nullptr;
    sector->world = world;
    world->sectors.push_back(sector);
    detail::MeshWaitsForDevice(sector);
    return sector;
}

// [SECTION] Sector plugins

namespace {
// Maps a plugin id to the byte size of its block in a sector; one table shared by all worlds.
std::map<uint32_t, int>& Plugins() {
    static std::map<uint32_t, int> plugins;
    return plugins;
}
} // namespace

// The first registration of an id stands: a second is refused, even with the same size. Size 0 is
// allowed. Ids must be registered before WorldRead, which drops the data of those it does not
// know.
bool WorldSectorRegisterPlugin(uint32_t id, int size) {
    if (size < 0 || Plugins().count(id))
        return false;
    Plugins()[id] = size;
    return true;
}

int WorldSectorGetPluginSize(uint32_t id) {
    auto found = Plugins().find(id);
    return found == Plugins().end() ? -1 : found->second;
}

// Forgets the sizes only; blocks already in sectors stay, but WorldSectorGetPluginData returns
// null for them until their id is registered again.
void WorldSectorClearPlugins() { Plugins().clear(); }

// Creates the block, zero-filled, on first request. An existing block is resized to the registered
// size, which can differ if the id was registered again after WorldSectorClearPlugins; growth is
// zeros, and a pointer from an earlier call may then be stale.
uint8_t* WorldSectorGetPluginData(WorldSector* sector, uint32_t id) {
    int size = WorldSectorGetPluginSize(id);
    if (!sector || size < 0)
        return nullptr;
    for (SectorPluginData& data : sector->plugins) {
        if (data.id == id) {
            data.bytes.resize(size);
            return data.bytes.data();
        }
    }
    sector->plugins.push_back({id, std::vector<uint8_t>(size, 0)});
    return sector->plugins.back().bytes.data();
}

// [SECTION] The world chunk

namespace {

void WriteBox(detail::ByteWriter& w, const BBox& box) {
    for (const V3& v : {box.inf, box.sup}) {
        w.F32(v.x);
        w.F32(v.y);
        w.F32(v.z);
    }
}

BBox ReadBox(detail::ByteReader& r) {
    BBox box;
    for (V3* v : {&box.inf, &box.sup}) {
        v->x = r.F32();
        v->y = r.F32();
        v->z = r.F32();
    }
    return box;
}

// Frees the half-built world with everything added so far, and returns null so that WorldRead can
// bail out in one statement.
World* Fail(World* world, const char* line) {
    detail::Log("World: %s\n", line);
    WorldDestroy(world);
    return nullptr;
}

} // namespace

// The reader takes the fields in exactly this order, so a change here needs its match in
// ReadSectorLayout and ReadSectorArrays. Materials come before sectors because the reader checks
// each triangle's material index against the list it already has.
bool WorldWrite(const World* world, std::vector<uint8_t>& out) {
    if (!world)
        return false;
    std::vector<uint8_t> body;
    detail::ByteWriter w{body};
    w.U32(kWorldLayoutVersion);
    w.U32(uint32_t(world->flags));
    WriteBox(w, world->box);
    w.U32(uint32_t(world->materials.size()));
    for (const Material* material : world->materials)
        detail::WriteMaterial(w, material);
    w.U32(uint32_t(world->sectors.size()));
    for (const WorldSector* s : world->sectors) {
        WriteBox(w, s->box);
        w.U32(uint32_t(s->positions.size()));
        w.U32(uint32_t(s->triangles.size()));
        // Only the vertex count is stored, so normals, prelit and uvs must each be empty or as
        // long as positions; the bits tell the reader which of them follow.
        int format = (s->normals.empty() ? 0 : kGeometryNormals) | (s->prelit.empty() ? 0 : kGeometryPrelit) |
                     (s->uvs.empty() ? 0 : kGeometryTextured);
        w.U32(uint32_t(format));
        for (const V3& p : s->positions) {
            w.F32(p.x);
            w.F32(p.y);
            w.F32(p.z);
        }
        for (const V3& n : s->normals) {
            w.F32(n.x);
            w.F32(n.y);
            w.F32(n.z);
        }
        for (const Rgba& c : s->prelit)
            w.Bytes(&c, 4);
        for (const TexCoords& t : s->uvs) {
            w.F32(t.u);
            w.F32(t.v);
        }
        for (const Triangle& t : s->triangles) {
            for (uint16_t v : t.vertex)
                w.U16(v);
            w.U16(t.material);
        }
        // Each block carries its own length, which lets a reader skip an id it has not registered.
        w.U32(uint32_t(s->plugins.size()));
        for (const SectorPluginData& plugin : s->plugins) {
            w.U32(plugin.id);
            w.U32(uint32_t(plugin.bytes.size()));
            w.Bytes(plugin.bytes.data(), plugin.bytes.size());
        }
    }
    io::AppendChunkHeader(out, {kChunkWorld, uint32_t(body.size()), kWorldLayoutVersion});
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

namespace {

// The least bytes one stored item takes: a count is refused when what is left cannot
// hold that many.
constexpr size_t kMinMaterialBytes = 24;
// A sector with no vertices, triangles or plugins: a box of 6 floats takes 24 bytes, and the
// vertex count, triangle count, format and plugin count take 4 each, which makes 40.
constexpr size_t kMinSectorBytes = 40;
constexpr size_t kPositionBytes = 12;
constexpr size_t kTriangleBytes = 8;
constexpr size_t kPluginHeaderBytes = 8;

// The layout, flags and box in front of the materials: a new world, or null with a
// log line.
World* ReadWorldHeader(detail::ByteReader& r) {
    uint32_t layout = r.U32();
    if (!r.ok || layout != kWorldLayoutVersion) {
        detail::Log("World: unknown layout\n");
        return nullptr;
    }
    int flags = int(r.U32());
    BBox box = ReadBox(r);
    if (!r.ok) {
        detail::Log("World: header is truncated\n");
        return nullptr;
    }
    World* world = WorldCreate(box);
    world->flags = flags;
    return world;
}

// A material that does not read is left out; a short read leaves `r` failed.
void ReadMaterials(detail::ByteReader& r, World* world, bool withTextures) {
    uint32_t materials = r.Count(kMinMaterialBytes);
    for (uint32_t i = 0; i < materials && r.ok; ++i) {
        Material* material = detail::ReadMaterial(r, withTextures);
        if (material)
            world->materials.push_back(material);
    }
}

// The vertex and triangle counts and the vertex format, sizing the sector's arrays;
// false when the bytes left cannot hold them.
bool ReadSectorLayout(detail::ByteReader& r, WorldSector* s) {
    // With 100 bytes left, at most 8 vertices and 12 triangles pass. Dividing r.left avoids a
    // product that could overflow. Each count is tested alone, so a pair that does not fit
    // together is caught later, when ReadSectorArrays runs out of bytes and r.ok turns false.
    uint32_t vertices = r.U32(), triangles = r.U32(), format = r.U32();
    if (!r.ok || vertices > uint32_t(kMaxGeometryVertices) || vertices > r.left / kPositionBytes ||
        triangles > r.left / kTriangleBytes) {
        return false;
    }
    s->format = int(format & kGeometryFormatMask);
    s->positions.resize(vertices);
    if (format & kGeometryNormals)
        s->normals.resize(vertices);
    if (format & kGeometryPrelit)
        s->prelit.resize(vertices);
    if (format & kGeometryTextured)
        s->uvs.resize(vertices);
    s->triangles.resize(triangles);
    return true;
}

// Takes no counts: it fills arrays that ReadSectorLayout has sized, and an array left empty there
// reads nothing. After a short read the values are meaningless, so r.ok must be tested before they
// are used.
void ReadSectorArrays(detail::ByteReader& r, WorldSector* s) {
    for (V3& p : s->positions) {
        p.x = r.F32();
        p.y = r.F32();
        p.z = r.F32();
    }
    for (V3& n : s->normals) {
        n.x = r.F32();
        n.y = r.F32();
        n.z = r.F32();
    }
    for (Rgba& c : s->prelit)
        r.Bytes(&c, 4);
    for (TexCoords& t : s->uvs) {
        t.u = r.F32();
        t.v = r.F32();
    }
    for (Triangle& t : s->triangles) {
        for (uint16_t& v : t.vertex)
            v = r.U16();
        t.material = r.U16();
    }
}

bool TrianglesInRange(const WorldSector& s, size_t materials) {
    const size_t vertices = s.positions.size();
    for (const Triangle& t : s.triangles) {
        if (t.vertex[0] >= vertices || t.vertex[1] >= vertices || t.vertex[2] >= vertices ||
            t.material >= materials) {
            return false;
        }
    }
    return true;
}

// The data of the plugins registered with its size; the others' are skipped.
void ReadSectorPlugins(detail::ByteReader& r, WorldSector* s) {
    uint32_t plugins = r.Count(kPluginHeaderBytes);
    for (uint32_t k = 0; k < plugins && r.ok; ++k) {
        uint32_t id = r.U32(), bytes = r.U32();
        // The length comes from the data, and the vector below copies straight from r.p without
        // going through the reader, so the bound has to be checked here.
        if (!r.ok || bytes > r.left) {
            r.ok = false;
            break;
        }
        // An unregistered id yields -1 and so does not match. A block of 8 bytes for a plugin
        // registered with 12 is dropped, not padded.
        if (WorldSectorGetPluginSize(id) == int(bytes)) {
            s->plugins.push_back({id, std::vector<uint8_t>(r.p, r.p + bytes)});
        }
        // Pointer and remaining count move together, also for a skipped block, so that the next
        // header is read from the right place.
        r.p += bytes;
        r.left -= bytes;
    }
}

// One sector, its triangles sorted by material: null, or what is wrong with it.
const char* ReadSector(detail::ByteReader& r, const World& world, WorldSector* s) {
    s->box = ReadBox(r);
    if (!ReadSectorLayout(r, s))
        return "bad sector counts";
    ReadSectorArrays(r, s);
    if (!r.ok)
        return "a sector is truncated";
    if (!TrianglesInRange(*s, world.materials.size()))
        return "a triangle names a vertex or material that is not there";
    // Groups the triangles of one material together: materials 2, 0, 2, 1 become 0, 1, 2, 2, and
    // the stable sort keeps the two of material 2 in stored order.
    std::stable_sort(s->triangles.begin(), s->triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.material < b.material; });
    ReadSectorPlugins(r, s);
    if (!r.ok)
        return "sector plugin data is truncated";
    return nullptr;
}

} // namespace

World* WorldRead(const uint8_t* data, size_t size, bool withTextures) {
    io::ChunkHeader header;
    // The order of the tests matters: the subtraction in the last would wrap if size were below
    // the header size, so it relies on ReadChunkHeader having refused such a buffer.
    if (!data || !io::ReadChunkHeader({data, size}, header) || header.type != kChunkWorld ||
        header.size > size - io::kChunkHeaderSize) {
        detail::Log("World: bad chunk header\n");
        return nullptr;
    }
    detail::ByteReader r{data + io::kChunkHeaderSize, header.size};
    World* world = ReadWorldHeader(r);
    if (!world)
        return nullptr;
    ReadMaterials(r, world, withTextures);
    if (!r.ok)
        return Fail(world, "materials are truncated");
    uint32_t sectors = r.Count(kMinSectorBytes);
    if (!r.ok)
        return Fail(world, "bad sector count");
    for (uint32_t i = 0; i < sectors; ++i) {
        WorldSector* s = new WorldSector;
        // Added before it is read, so that the world owns it and Fail frees it together with the
        // rest when ReadSector reports a fault.
        WorldAddSector(world, s);
        if (const char* fault = ReadSector(r, *world, s))
            return Fail(world, fault);
    }
    return world;
}

} // namespace kit::gfx
