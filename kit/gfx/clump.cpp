// Atomics, clumps, frame trees and the clump chunk.
#include "kit/gfx/clump.h"

#include "kit/gfx/detail/device.h"
#include "kit/gfx/detail/scene_io.h"
#include "kit/gfx/hierarchy.h"
#include "kit/io/stream.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kit::gfx {

// [SECTION] Frame trees

void FrameSetName(Frame* frame, const std::string& name) {
    if (frame)
        frame->name = name;
}

const std::string& FrameGetName(const Frame* frame) {
    // A static string lets the returned reference stay valid when there is no frame to take it
    // from.
    static const std::string none;
    return frame ? frame->name : none;
}

Frame* FrameCloneHierarchy(const Frame* root) {
    if (!root)
        return nullptr;
    // The hierarchy pointer is not copied, so a clone does not share it; ClumpClone builds one for
    // each frame that needs it.
    Frame* copy = FrameCreate();
    copy->modelling = root->modelling;
    copy->name = root->name;
    copy->boneId = root->boneId;
    for (const Frame* child : root->children) {
        FrameAddChild(copy, FrameCloneHierarchy(child));
    }
    return copy;
}

void FrameDestroyHierarchy(Frame* root) {
    if (!root)
        return;
    // The loop runs over a copy of the child list, so it stays valid even if destroying a child
    // changes root->children.
    std::vector<Frame*> children = root->children;
    for (Frame* child : children)
        FrameDestroyHierarchy(child);
    FrameDestroy(root);
}

std::vector<Frame*> FrameListHierarchy(Frame* root) {
    std::vector<Frame*> list;
    if (!root)
        return list;
    list.push_back(root);
    // The list grows while it is walked, so it is indexed and not iterated. The result is breadth
    // first: a root with children A and B, and C under A, gives root, A, B, C. Parents thus come
    // before their children, which the clump chunk requires.
    for (size_t i = 0; i < list.size(); ++i) {
        for (Frame* child : list[i]->children)
            list.push_back(child);
    }
    return list;
}

// [SECTION] Atomics

Atomic* AtomicCreate() {
    Atomic* atomic = new Atomic;
    // AtomicRender calls the callback without a null test, so a new atomic starts with the default
    // one.
    atomic->renderCallBack = AtomicDefaultRenderCallBack;
    return atomic;
}

bool AtomicDestroy(Atomic* atomic) {
    if (!atomic)
        return false;
    // The clump must forget the atomic before it is freed, or its list would keep a dangling
    // pointer.
    if (atomic->clump)
        ClumpRemoveAtomic(atomic->clump, atomic);
    if (atomic->geometry)
        GeometryDestroy(atomic->geometry);
    delete atomic;
    return true;
}

Atomic* AtomicSetGeometry(Atomic* atomic, Geometry* geometry) {
    if (!atomic)
        return nullptr;
    // The new reference is taken before the old one is dropped; setting the geometry an atomic
    // already holds could otherwise free it in between.
    if (geometry)
        GeometryAddRef(geometry);
    if (atomic->geometry)
        GeometryDestroy(atomic->geometry);
    atomic->geometry = geometry;
    return atomic;
}

Atomic* AtomicSetFrame(Atomic* atomic, Frame* frame) {
    if (atomic)
        atomic->frame = frame;
    return atomic;
}

Atomic* AtomicSetRenderCallBack(Atomic* atomic, AtomicRenderCallBack callBack) {
    // Null restores the default callback, which keeps the pointer callable for AtomicRender.
    if (atomic)
        atomic->renderCallBack = callBack ? callBack : AtomicDefaultRenderCallBack;
    return atomic;
}

AtomicRenderCallBack AtomicGetRenderCallBack(const Atomic* atomic) {
    return atomic ? atomic->renderCallBack : nullptr;
}

Atomic* AtomicRender(Atomic* atomic) {
    // An atomic with no geometry or with its render flag off is returned undrawn, so the result
    // does not tell whether anything was drawn.
    if (!atomic || !atomic->geometry || !(atomic->flags & kAtomicRender))
        return atomic;
    return atomic->renderCallBack(atomic);
}

Sphere AtomicGetWorldBoundingSphere(const Atomic* atomic) {
    Sphere sphere;
    if (!atomic || !atomic->geometry)
        return sphere;
    // Skinned atomics are bounded separately, because the geometry's own sphere and one frame
    // matrix do not describe a posed skin.
    if (AtomicIsSkinned(atomic))
        return detail::SkinnedWorldSphere(atomic);
    const Sphere& local = atomic->geometry->sphere;
    if (!atomic->frame)
        return local;
    const Matrix& ltm = FrameGetLTM(atomic->frame);
    sphere.centre = TransformPoint(ltm, local.centre);
    // The longest matrix row is used, so that a sphere under uneven scaling still covers the
    // geometry: scales 1, 2 and 3 turn a radius of 2 into 6.
    float scale = std::max({Length(ltm.right), Length(ltm.up), Length(ltm.at)});
    sphere.radius = local.radius * scale;
    return sphere;
}

// [SECTION] Clumps

Clump* ClumpCreate() { return new Clump; }

bool ClumpDestroy(Clump* clump) {
    if (!clump)
        return false;
    for (Atomic* atomic : clump->atomics) {
        // Clearing the back pointer stops AtomicDestroy from calling ClumpRemoveAtomic, which
        // would erase from the list this loop is walking.
        atomic->clump = nullptr;
        AtomicDestroy(atomic);
    }
    // Hierarchies are reached through their frames, so they go before the frame tree is freed.
    for (Frame* frame : FrameListHierarchy(clump->frame))
        HierarchyDestroy(frame->hierarchy);
    FrameDestroyHierarchy(clump->frame);
    delete clump;
    return true;
}

Clump* ClumpSetFrame(Clump* clump, Frame* frame) {
    // The former root is not freed here. The clump owns the tree it holds at the end, as
    // ClumpDestroy frees it.
    if (clump)
        clump->frame = frame;
    return clump;
}

Clump* ClumpAddAtomic(Clump* clump, Atomic* atomic) {
    // An atomic belongs to one clump at most: adding it a second time, even to the same clump,
    // fails. From here on ClumpDestroy frees it.
    if (!clump || !atomic || atomic->clump)
        return nullptr;
    atomic->clump = clump;
    clump->atomics.push_back(atomic);
    return clump;
}

Clump* ClumpRemoveAtomic(Clump* clump, Atomic* atomic) {
    if (!clump || !atomic)
        return nullptr;
    auto found = std::find(clump->atomics.begin(), clump->atomics.end(), atomic);
    if (found == clump->atomics.end())
        return nullptr;
    // The atomic is only detached; freeing it is up to the caller again.
    clump->atomics.erase(found);
    atomic->clump = nullptr;
    return clump;
}

Clump* ClumpForAllAtomics(Clump* clump, const std::function<void(Atomic*)>& visit) {
    if (!clump)
        return nullptr;
    // Visiting a copy lets the callback remove or destroy the atomic it is given. It must not
    // destroy one whose turn is still to come, as the copy would still hold that pointer.
    std::vector<Atomic*> atomics = clump->atomics;
    for (Atomic* atomic : atomics)
        visit(atomic);
    return clump;
}

Clump* ClumpRender(Clump* clump) {
    if (!clump)
        return nullptr;
    // This walks the live list, so a render callback must not add atomics to the clump or remove
    // them.
    for (Atomic* atomic : clump->atomics)
        AtomicRender(atomic);
    return clump;
}

Clump* ClumpClone(const Clump* clump) {
    if (!clump)
        return nullptr;
    Clump* copy = ClumpCreate();
    copy->frame = FrameCloneHierarchy(clump->frame);
    copy->extensions = clump->extensions;
    // Both lists are made by the same walk over trees of the same shape, so equal indices name a
    // source frame and its copy.
    std::vector<Frame*> from = FrameListHierarchy(clump->frame), to = FrameListHierarchy(copy->frame);
    std::map<const Frame*, Frame*> map;
    std::map<const Hierarchy*, Hierarchy*> hierarchies;
    for (size_t i = 0; i < from.size(); ++i) {
        map[from[i]] = to[i];
        if (const Hierarchy* source = from[i]->hierarchy) {
            // Each copy gets its own hierarchy, so posing the clone leaves the source alone. The
            // map remembers the pairs for the atomics below.
            Hierarchy* own =
                HierarchyCreateFromHierarchy(source, source->flags, source->interpolator->maxKeyFrameSize);
            FrameSetHierarchy(to[i], own);
            HierarchyAttach(own);
            hierarchies[source] = own;
        }
    }
    for (const Atomic* atomic : clump->atomics) {
        Atomic* twin = AtomicCreate();
        // Geometry is shared and not copied: the twin takes one more reference, and a change to
        // the geometry shows in both clumps.
        AtomicSetGeometry(twin, atomic->geometry);
        auto found = map.find(atomic->frame);
        // A frame outside the clump's tree has no copy, so the twin keeps pointing at the source's
        // frame. Hierarchies follow the same rule below.
        twin->frame = found != map.end() ? found->second : atomic->frame;
        twin->renderCallBack = atomic->renderCallBack;
        twin->flags = atomic->flags;
        auto own = hierarchies.find(atomic->hierarchy);
        twin->hierarchy = own != hierarchies.end() ? own->second : atomic->hierarchy;
        ClumpAddAtomic(copy, twin);
    }
    return copy;
}

Clump* ClumpCreateDummy() {
    // A cube of side 1 around the origin. The six faces have four vertices each, not shared
    // between faces, because each face needs its own normal: 24 vertices and 12 triangles.
    Geometry* g = GeometryCreate(24, 12, kGeometryPositions | kGeometryNormals | kGeometryLight);
    const V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int v = 0, t = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            V3 n = axes[axis] * sign, a = axes[(axis + 1) % 3], b = axes[(axis + 2) % 3];
            // For a positive face a x b points along n. Swapping the two on the negative face
            // turns that product round, so every face has the same winding seen from outside.
            if (sign < 0)
                std::swap(a, b);
            const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corner) {
                // On the +x face n is x, a is y and b is z, so the first corner (-1, -1) lands at
                // (0.5, -0.5, -0.5).
                g->positions[v] = (n + a * c[0] + b * c[1]) * 0.5f;
                g->normals[v] = n;
                ++v;
            }
            // v has already moved past this face's four corners; the two triangles split the quad
            // along its 0-2 diagonal.
            uint16_t base = uint16_t(v - 4);
            g->triangles[t++] = {{base, uint16_t(base + 1), uint16_t(base + 2)}, 0};
            g->triangles[t++] = {{base, uint16_t(base + 2), uint16_t(base + 3)}, 0};
        }
    }
    Material* white = MaterialCreate();
    GeometryAddMaterial(g, white);
    MaterialDestroy(white);
    GeometryCalculateBoundingSphere(g);
    Clump* clump = ClumpCreate();
    clump->frame = FrameCreate();
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, g);
    // The atomic holds its own reference by now, so the creating one is given back and the
    // geometry goes away with the atomic.
    GeometryDestroy(g);
    atomic->frame = clump->frame;
    ClumpAddAtomic(clump, atomic);
    return clump;
}

// [SECTION] The clump chunk

namespace {

void WriteMatrix(detail::ByteWriter& w, const Matrix& m) {
    // Twelve floats, 48 bytes, in the order ReadMatrix takes them back.
    for (const V3& row : {m.right, m.up, m.at, m.pos}) {
        w.F32(row.x);
        w.F32(row.y);
        w.F32(row.z);
    }
}

// The parent index of the root frame.
constexpr uint32_t kNoParentFrame = 0xFFFFFFFFu;

// Extensions the reader makes live (the writer writes them from the live data).
bool IsLiveExtension(uint32_t id) {
    return id == kExtensionMaterialEffects || id == kExtensionHierarchy || id == kExtensionSkins;
}

} // namespace

bool ClumpWrite(const Clump* clump, std::vector<uint8_t>& out) {
    if (!clump)
        return false;
    std::vector<Frame*> frames = FrameListHierarchy(clump->frame);
    std::map<const Frame*, uint32_t> frameIndex;
    for (size_t i = 0; i < frames.size(); ++i)
        frameIndex[frames[i]] = uint32_t(i);
    std::vector<const Geometry*> geometries;
    std::map<const Geometry*, uint32_t> geometryIndex;
    for (const Atomic* atomic : clump->atomics) {
        // The format can only name frames inside the clump's tree and needs a geometry per atomic.
        // Failing here, before anything is appended, leaves out untouched.
        if (!atomic->geometry || !frameIndex.count(atomic->frame))
            return false;
        // A shared geometry is stored once, at its first use: atomics using G, H, G store two
        // geometries and the indices 0, 1, 0.
        if (!geometryIndex.count(atomic->geometry)) {
            geometryIndex[atomic->geometry] = uint32_t(geometries.size());
            geometries.push_back(atomic->geometry);
        }
    }
    // The body is built apart because the chunk header in front of it needs its size.
    std::vector<uint8_t> body;
    detail::ByteWriter w{body};
    w.U32(kClumpLayoutVersion);
    w.U32(uint32_t(frames.size()));
    for (const Frame* frame : frames) {
        // The clump's root may itself hang under a frame that is not written; it is then stored as
        // having no parent. The other frames find their parent at a smaller index, thanks to the
        // breadth-first list.
        w.U32(frame->parent && frameIndex.count(frame->parent) ? frameIndex[frame->parent] : kNoParentFrame);
        WriteMatrix(w, frame->modelling);
        w.Text(frame->name);
    }
    w.U32(uint32_t(geometries.size()));
    for (const Geometry* geometry : geometries)
        detail::WriteGeometry(w, geometry);
    w.U32(uint32_t(clump->atomics.size()));
    for (const Atomic* atomic : clump->atomics) {
        w.U32(frameIndex[atomic->frame]);
        w.U32(geometryIndex[atomic->geometry]);
        w.U32(uint32_t(atomic->flags));
    }
    // Effect records are gathered apart, since their count and byte size are written ahead of
    // them.
    std::vector<uint8_t> effects;
    detail::ByteWriter e{effects};
    uint32_t effectCount = 0;
    for (size_t gi = 0; gi < geometries.size(); ++gi) {
        for (size_t mi = 0; mi < geometries[gi]->materials.size(); ++mi) {
            const Material* material = geometries[gi]->materials[mi];
            // A UV transform is set by the game at run time, never stored.
            if (!material || material->effectType == kEffectNone || material->effectType == kEffectUVTransform)
                continue;
            e.U32(uint32_t(gi));
            e.U32(uint32_t(mi));
            e.U32(uint32_t(material->effectType));
            ++effectCount;
        }
    }
    // kept holds pointers into this vector, so it must not change once they are taken.
    std::vector<ClumpExtension> live;
    detail::AppendAnimationExtensions(frames, geometries, live);
    std::vector<const ClumpExtension*> kept;
    for (const ClumpExtension& extension : clump->extensions) {
        // Stored extensions with a live id are left out, or the chunk would carry them beside the
        // ones made from the present state.
        if (!IsLiveExtension(extension.id))
            kept.push_back(&extension);
    }
    for (const ClumpExtension& extension : live)
        kept.push_back(&extension);
    // Material effects are written after the loop but count as one extension here: two kept ones
    // plus effects give 3.
    w.U32(uint32_t(kept.size()) + (effectCount ? 1 : 0));
    for (const ClumpExtension* extension : kept) {
        w.U32(extension->id);
        w.U32(uint32_t(extension->bytes.size()));
        w.Bytes(extension->bytes.data(), extension->bytes.size());
    }
    if (effectCount) {
        w.U32(kExtensionMaterialEffects);
        // Four bytes for the count plus twelve per record, so two effects take 28.
        w.U32(uint32_t(4 + effects.size()));
        w.U32(effectCount);
        w.Bytes(effects.data(), effects.size());
    }
    io::AppendChunkHeader(out, {kChunkClump, uint32_t(body.size()), kClumpLayoutVersion});
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

namespace {

// The least bytes one stored item takes: a count is refused when what is left cannot
// hold that many.
constexpr size_t kMinFrameBytes = 56;
constexpr size_t kMinGeometryBytes = 36;
// Frame index, geometry index and flags, four bytes each.
constexpr size_t kAtomicBytes = 12;
// The id and the byte count; an extension may have no bytes after them.
constexpr size_t kExtensionHeaderBytes = 8;
// Geometry index, material index and effect type.
constexpr size_t kMaterialEffectBytes = 12;

// Releases whatever a failed read has built so far and returns null, so ClumpRead can return its
// result directly. Clump may be null when the failure came before it was made.
Clump* Fail(Clump* clump, std::vector<Frame*>& frames, std::vector<Geometry*>& geometries, const char* line) {
    detail::Log("Clump: %s\n", line);
    if (clump) {
        // Without its root the clump frees only its atomics, with their geometry references. The
        // frames are freed below from the list, which also holds a frame refused before it was
        // linked to a parent.
        clump->frame = nullptr;
        ClumpDestroy(clump);
    }
    for (Frame* frame : frames) {
        HierarchyDestroy(frame->hierarchy);
        // Links are cut on both sides first, so that FrameDestroy works on a lone frame and the
        // order of the list does not matter.
        frame->children.clear();
        frame->parent = nullptr;
        FrameDestroy(frame);
    }
    for (Geometry* geometry : geometries)
        GeometryDestroy(geometry);
    return nullptr;
}

bool ApplyMaterialEffects(const std::vector<uint8_t>& bytes, const std::vector<Geometry*>& geometries) {
    detail::ByteReader r{bytes.data(), bytes.size()};
    uint32_t count = r.Count(kMaterialEffectBytes);
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        uint32_t geometry = r.U32(), material = r.U32(), type = r.U32();
        // Indices are tested before use. Effects set by earlier records stay set, but the false
        // result makes ClumpRead discard the geometries anyway.
        if (!r.ok || geometry >= geometries.size() || material >= geometries[geometry]->materials.size())
            return false;
        // A stored UV transform (no matrix to go with it) reads as no effect.
        geometries[geometry]->materials[material]->effectType = type == kEffectUVTransform ? int(kEffectNone) : int(type);
    }
    return r.ok;
}

void ReadMatrix(detail::ByteReader& r, Matrix& m) {
    for (V3* row : {&m.right, &m.up, &m.at, &m.pos}) {
        row->x = r.F32();
        row->y = r.F32();
        row->z = r.F32();
    }
}

// The frames, each after its parent and the first one the root: null, or what is
// wrong with them.
const char* ReadFrames(detail::ByteReader& r, std::vector<Frame*>& frames) {
    // The 56 bytes are 4 for the parent and 48 for the matrix, which leaves 4 for the name field.
    uint32_t frameCount = r.Count(kMinFrameBytes);
    // At least one frame is needed, as ClumpRead takes frames[0] for the clump's root.
    if (!r.ok || frameCount == 0)
        return "bad frame count";
    for (uint32_t i = 0; i < frameCount; ++i) {
        uint32_t parent = r.U32();
        Frame* frame = FrameCreate();
        // The frame joins the list before any test, so that Fail frees it whichever test fails.
        frames.push_back(frame);
        ReadMatrix(r, frame->modelling);
        frame->name = r.Text();
        if (!r.ok)
            return "frames are truncated";
        bool root = parent == kNoParentFrame;
        // Frame 0 must be the root and no other may be. Frame 2 can name only 0 or 1 as its
        // parent, so the parent already exists and no cycle can form.
        if (root != (i == 0) || (!root && parent >= i))
            return "a frame comes before its parent";
        if (!root)
            FrameAddChild(frames[parent], frame);
    }
    return nullptr;
}

const char* ReadGeometries(detail::ByteReader& r, bool withTextures, std::vector<Geometry*>& geometries) {
    uint32_t geometryCount = r.Count(kMinGeometryBytes);
    // Unlike frames, a count of zero is accepted: a clump may hold no geometry.
    if (!r.ok)
        return "bad geometry count";
    for (uint32_t i = 0; i < geometryCount; ++i) {
        const char* why = "";
        Geometry* geometry = detail::ReadGeometry(r, withTextures, why);
        if (!geometry)
            return why;
        // The list keeps the reference from reading until ClumpRead or Fail drops it.
        geometries.push_back(geometry);
    }
    return nullptr;
}

// Each atomic puts a geometry on a frame.
const char* ReadAtomics(detail::ByteReader& r, uint32_t atomicCount, const std::vector<Frame*>& frames,
                        const std::vector<Geometry*>& geometries, Clump* clump) {
    for (uint32_t i = 0; i < atomicCount; ++i) {
        uint32_t frame = r.U32(), geometry = r.U32(), flags = r.U32();
        // One test covers a short read and both indices, so the lookups below stay in range.
        if (!r.ok || frame >= frames.size() || geometry >= geometries.size())
            return "an atomic names a frame or geometry that is not there";
        Atomic* atomic = AtomicCreate();
        // The atomic takes its own reference, beside the one in the geometry list.
        AtomicSetGeometry(atomic, geometries[geometry]);
        atomic->frame = frames[frame];
        atomic->flags = int(flags);
        ClumpAddAtomic(clump, atomic);
    }
    return nullptr;
}

// A live extension goes onto the frames or geometries it describes: null, or what is
// wrong with it.
const char* ApplyExtension(const ClumpExtension& extension, const std::vector<Frame*>& frames,
                           const std::vector<Geometry*>& geometries) {
    const char* why = "";
    if (extension.id == kExtensionMaterialEffects && !ApplyMaterialEffects(extension.bytes, geometries))
        return "material effects name a material that is not there";
    if (extension.id == kExtensionHierarchy && !detail::ApplyHierarchyExtension(extension.bytes, frames, why))
        return why;
    if (extension.id == kExtensionSkins && !detail::ApplySkinExtension(extension.bytes, geometries, why))
        return why;
    return nullptr;
}

// The live extensions are applied; the others are kept as they are for the writer.
const char* ReadExtensions(detail::ByteReader& r, const std::vector<Frame*>& frames,
                           const std::vector<Geometry*>& geometries, Clump* clump) {
    uint32_t extensionCount = r.Count(kExtensionHeaderBytes);
    for (uint32_t i = 0; i < extensionCount && r.ok; ++i) {
        ClumpExtension extension;
        extension.id = r.U32();
        uint32_t bytes = r.U32();
        // The size is compared with what is left before any byte is copied; a longer claim marks
        // the reader as failed and ends in the truncated message.
        if (!r.ok || bytes > r.left) {
            r.ok = false;
            break;
        }
        // The copied bytes are then skipped by hand, moving the pointer and the remaining count
        // together.
        extension.bytes.assign(r.p, r.p + bytes);
        r.p += bytes;
        r.left -= bytes;
        if (!IsLiveExtension(extension.id)) {
            clump->extensions.push_back(std::move(extension));
        } else if (const char* fault = ApplyExtension(extension, frames, geometries)) {
            return fault;
        }
    }
    // This also catches a refused extension count, for which the loop never runs.
    return r.ok ? nullptr : "extensions are truncated";
}

} // namespace

Clump* ClumpRead(const uint8_t* data, size_t size, bool withTextures) {
    std::vector<Frame*> frames;
    std::vector<Geometry*> geometries;
    io::ChunkHeader header;
    // The stored size is held against the bytes after the header, so the body cannot reach past
    // the caller's buffer.
    if (!data || !io::ReadChunkHeader({data, size}, header) || header.type != kChunkClump ||
        header.size > size - io::kChunkHeaderSize) {
        return Fail(nullptr, frames, geometries, "bad chunk header");
    }
    // The reader sees the body alone; bytes after the chunk are ignored.
    detail::ByteReader r{data + io::kChunkHeaderSize, header.size};
    uint32_t layout = r.U32();
    if (!r.ok || layout != kClumpLayoutVersion)
        return Fail(nullptr, frames, geometries, "unknown layout");
    const char* fault = ReadFrames(r, frames);
    // Each stage runs only if the one before it succeeded, because atomics and extensions refer to
    // frames and geometries by index.
    if (!fault)
        fault = ReadGeometries(r, withTextures, geometries);
    if (fault)
        return Fail(nullptr, frames, geometries, fault);
    uint32_t atomicCount = r.Count(kAtomicBytes);
    if (!r.ok)
        return Fail(nullptr, frames, geometries, "bad atomic count");
    Clump* clump = ClumpCreate();
    // From here the clump owns the frame tree, except that Fail takes it back through the frame
    // list.
    clump->frame = frames[0];
    fault = ReadAtomics(r, atomicCount, frames, geometries, clump);
    if (!fault)
        fault = ReadExtensions(r, frames, geometries, clump);
    if (fault)
        return Fail(clump, frames, geometries, fault);
    // Dropping the reading references leaves the atomics as owners, so a geometry that no atomic
    // uses is freed here.
    for (Geometry* geometry : geometries)
        GeometryDestroy(geometry); // the atomics hold them
    return clump;
}

} // namespace kit::gfx
