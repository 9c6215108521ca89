// Bone hierarchies, skins, CPU skinning and their clump extensions.
#include "kit/gfx/hierarchy.h"

#include "kit/gfx/detail/device.h"
#include "kit/gfx/detail/scene_io.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kit::gfx {

// [SECTION] Hierarchies

bool HierarchyFlagsFormTree(const int* nodeFlags, int numNodes) {
    // The null and count tests come first because the loop reads nodeFlags[0] to
    // nodeFlags[numNodes - 1].
    if (!nodeFlags || numNodes < 1)
        return false;
    int depth = 1; // the root's parent is on the stack
    // Replays the pushes and pops as a bare depth counter. A root with two leaf children has flags
    // 0, 3 (push and pop) and 1 (pop): depth goes 1, 1, 1, 0 and the list is accepted. A lone root
    // needs flags 1.
    for (int i = 0; i < numNodes; ++i) {
        if (depth == 0)
            return false; // a second root
        if (nodeFlags[i] & kNodePush)
            ++depth;
        if (nodeFlags[i] & kNodePop)
            --depth;
    }
    // A depth left above zero means a push that no leaf popped, so a promised sibling is missing.
    return depth == 0;
}

// The caller owns the result and gives it back through HierarchyDestroy. Bone ids are stored as
// they come, duplicates included.
Hierarchy* HierarchyCreate(int numNodes, const int* boneIds, const int* nodeFlags, int flags,
                           int maxKeyFrameSize) {
    // The range test precedes the tree test, so the flag walk runs only with a count that is
    // within limits. The tree test also covers null nodeFlags.
    if (numNodes < 1 || numNodes > kMaxAnimationNodes || !boneIds ||
        !HierarchyFlagsFormTree(nodeFlags, numNodes)) {
        detail::Log("Hierarchy: %d nodes that do not form one tree\n", numNodes);
        return nullptr;
    }
    Hierarchy* hierarchy = new Hierarchy;
    hierarchy->flags = flags;
    hierarchy->nodes.resize(size_t(numNodes));
    // Bits other than push and pop are dropped, so the stored flags hold just what the walks act
    // on.
    for (int i = 0; i < numNodes; ++i)
        hierarchy->nodes[size_t(i)] = {boneIds[i], nodeFlags[i] & (kNodePush | kNodePop), nullptr};
    // An empty matrix list is what marks a hierarchy without matrices for the other functions.
    // Starting from identities gives a palette defined input before the first update.
    if (!(flags & kHierarchyNoMatrices))
        hierarchy->matrices.assign(size_t(numNodes), Identity());
    hierarchy->interpolator = InterpolatorCreate(numNodes, maxKeyFrameSize);
    return hierarchy;
}

Hierarchy* HierarchyCreateFromHierarchy(const Hierarchy* source, int flags, int maxKeyFrameSize) {
    if (!source)
        return nullptr;
    // HierarchyCreate takes parallel arrays, so the nodes are split up again. Frame pointers are
    // left behind, which is why the copy starts unattached.
    std::vector<int> boneIds, nodeFlags;
    for (const HierarchyNode& node : source->nodes) {
        boneIds.push_back(node.boneId);
        nodeFlags.push_back(node.flags);
    }
    Hierarchy* copy =
        HierarchyCreate(int(boneIds.size()), boneIds.data(), nodeFlags.data(), flags, maxKeyFrameSize);
    if (!copy)
        return nullptr;
    InterpolatorCopyPose(copy->interpolator, source->interpolator);
    // Either side may have been made without matrices. A copy that has them while its source does
    // not keeps the identities until HierarchyUpdateMatrices runs.
    if (!copy->matrices.empty() && copy->matrices.size() == source->matrices.size())
        copy->matrices = source->matrices;
    return copy;
}

bool HierarchyDestroy(Hierarchy* hierarchy) {
    if (!hierarchy)
        return false;
    // The frame is cleared only while it still names this hierarchy, so another one put there
    // since stays in place. This has to happen before the delete, as it reads parentFrame.
    if (hierarchy->parentFrame && hierarchy->parentFrame->hierarchy == hierarchy)
        hierarchy->parentFrame->hierarchy = nullptr;
    InterpolatorDestroy(hierarchy->interpolator);
    delete hierarchy;
    return true;
}

// Parents are not stored; they are found by replaying the push/pop walk with node indices in place
// of matrices. With flags 0, 2, 1, 1, node 1 pushes parent 0, node 2 has parent 1 and pops back to
// 0, and node 3 therefore has parent 0.
int HierarchyGetParentNode(const Hierarchy* hierarchy, int node) {
    if (!hierarchy || node <= 0 || node >= int(hierarchy->nodes.size()))
        return -1;
    std::vector<int> stack;
    int parent = -1;
    for (int i = 0; i < int(hierarchy->nodes.size()); ++i) {
        if (i == node)
            return parent;
        int flags = hierarchy->nodes[size_t(i)].flags;
        if (flags & kNodePush)
            stack.push_back(parent);
        // A pop ends a branch, so the next node hangs from the saved parent. Without a pop the
        // next node is this node's child.
        if (flags & kNodePop) {
            parent = stack.empty() ? -1 : stack.back();
            if (!stack.empty())
                stack.pop_back();
        } else {
            parent = i;
        }
    }
    return -1;
}

// A linear search in which the first match wins when two nodes share a bone id.
int HierarchyGetNodeIndex(const Hierarchy* hierarchy, int boneId) {
    if (!hierarchy)
        return -1;
    for (size_t i = 0; i < hierarchy->nodes.size(); ++i) {
        if (hierarchy->nodes[i].boneId == boneId)
            return int(i);
    }
    return -1;
}

int HierarchyGetNumNodes(const Hierarchy* hierarchy) { return hierarchy ? int(hierarchy->nodes.size()) : 0; }

// The pointer refers to the hierarchy's own storage and must not outlive it. Null covers a
// hierarchy made without matrices.
Matrix* HierarchyGetMatrixArray(Hierarchy* hierarchy) {
    return hierarchy && !hierarchy->matrices.empty() ? hierarchy->matrices.data() : nullptr;
}

Hierarchy* FrameGetHierarchy(Frame* frame) {
    if (!frame)
        return nullptr;
    if (frame->hierarchy)
        return frame->hierarchy;
    // Only direct children are searched; a hierarchy deeper in the tree is not found.
    for (Frame* child : frame->children) {
        if (child->hierarchy)
            return child->hierarchy;
    }
    return nullptr;
}

Frame* FrameSetHierarchy(Frame* frame, Hierarchy* hierarchy) {
    if (!frame)
        return nullptr;
    // The hierarchy being replaced loses its back pointer but is not freed, since the frame does
    // not own it.
    if (frame->hierarchy && frame->hierarchy != hierarchy)
        frame->hierarchy->parentFrame = nullptr;
    frame->hierarchy = hierarchy;
    if (hierarchy)
        hierarchy->parentFrame = frame;
    return frame;
}

void FrameSetBoneId(Frame* frame, int boneId) {
    if (frame)
        frame->boneId = boneId;
}

int FrameGetBoneId(const Frame* frame) { return frame ? frame->boneId : -1; }

Hierarchy* HierarchyAttach(Hierarchy* hierarchy) {
    if (!hierarchy || !hierarchy->parentFrame)
        return nullptr;
    // Negative bone ids count as none. When several frames carry the same id, the first one in the
    // listed order is kept.
    std::map<int, Frame*> byBone;
    for (Frame* frame : FrameListHierarchy(hierarchy->parentFrame)) {
        if (frame->boneId >= 0 && !byBone.count(frame->boneId))
            byBone[frame->boneId] = frame;
    }
    // Nodes without a matching frame are reset to null, so attaching again after the frame tree
    // changed leaves no old pointers on them.
    for (HierarchyNode& node : hierarchy->nodes) {
        auto found = byBone.find(node.boneId);
        node.frame = found != byBone.end() ? found->second : nullptr;
    }
    // The remembered poses belong to the former frames. Clearing them makes the next update write
    // each attached frame afresh.
    hierarchy->framePoses.clear();
    // With an animation set, the interpolator's pose belongs to it and must not be overwritten
    // from the frames. Otherwise nodes with a frame take that frame's rotation and position, and
    // nodes without one keep the pose they had.
    if (!InterpolatorGetCurrentAnim(hierarchy->interpolator)) {
        for (size_t i = 0; i < hierarchy->nodes.size(); ++i) {
            const Frame* frame = hierarchy->nodes[i].frame;
            if (frame)
                hierarchy->interpolator->nodes[i] = {QuatFromMatrix(frame->modelling), frame->modelling.pos};
        }
        HierarchyUpdateMatrices(hierarchy);
    }
    return hierarchy;
}

// Undoes the node links only: the hierarchy stays on its parent frame, and its bone matrices can
// still be updated.
Hierarchy* HierarchyDetach(Hierarchy* hierarchy) {
    if (!hierarchy)
        return nullptr;
    for (HierarchyNode& node : hierarchy->nodes)
        node.frame = nullptr;
    hierarchy->framePoses.clear();
    return hierarchy;
}

Hierarchy* HierarchyUpdateMatrices(Hierarchy* hierarchy) {
    if (!hierarchy || !hierarchy->interpolator)
        return nullptr;
    const bool local = hierarchy->flags & kHierarchyLocalSpace;
    const Frame* frame = hierarchy->parentFrame;
    // The start is the LTM of the frame's parent, not of the frame itself. The root node's pose
    // stands for the hierarchy frame's own modelling matrix, so starting from the frame's LTM
    // would apply that matrix twice.
    Matrix parent = !local && frame && frame->parent ? FrameGetLTM(frame->parent) : Identity();
    // Holds the parent matrices saved by pushes. The reserve only avoids early reallocations;
    // deeper trees still work.
    std::vector<Matrix> stack;
    stack.reserve(16);
    const bool keep = !hierarchy->matrices.empty();
    const bool frames = hierarchy->flags & kHierarchyUpdateModelling;
    // The attached frames lie in the hierarchy frame's subtree: while that frame is
    // dirty, all of them are, and a new pose needs no marks (a clump that moved this
    // frame marked them already).
    const bool marked = frame && frame->ltmDirty;
    // Most bones hold still from one update to the next, and their frames keep the
    // matrix they have; the hierarchy frame itself may be moved by others and is
    // always given its pose.
    std::vector<NodePose>& given = hierarchy->framePoses;
    // Decided before the assign below, which makes the sizes equal and would hide that this is the
    // first update after attaching.
    const bool writeAll = given.size() != hierarchy->nodes.size();
    if (frames && writeAll)
        given.assign(hierarchy->nodes.size(), NodePose{});
    for (size_t i = 0; i < hierarchy->nodes.size(); ++i) {
        const NodePose& pose = hierarchy->interpolator->nodes[i];
        Matrix localPose = MatrixFromPose(pose.q, pose.t);
        // The local pose comes first and the parent second, so a point goes from bone space
        // through the parent's. The depth-first order guarantees that the parent's matrix is ready
        // by now.
        Matrix bone = Multiply(localPose, parent);
        if (keep)
            hierarchy->matrices[i] = bone;
        HierarchyNode& node = hierarchy->nodes[i];
        // The test for the hierarchy frame lets its pose be written back even when unchanged, as
        // other code may have moved it. On a first update, given holds default poses that say
        // nothing about the frames, hence writeAll.
        if (frames && node.frame && (writeAll || node.frame == frame || !SamePose(given[i], pose))) {
            node.frame->modelling = localPose;
            given[i] = pose;
            if (!marked)
                FrameUpdateObjects(node.frame);
        }
        // The push must come before the pop. A leaf with a later sibling does both: it saves the
        // parent and takes it straight back, so the sibling gets the same parent. Popping first
        // would use up the entry an ancestor saved.
        if (node.flags & kNodePush)
            stack.push_back(parent);
        if (node.flags & kNodePop) {
            // In a well-formed tree the last leaf pops with nothing saved. The parent is then left
            // alone, which does no harm because no node follows.
            if (!stack.empty()) {
                parent = stack.back();
                stack.pop_back();
            }
        } else {
            parent = bone;
        }
    }
    return hierarchy;
}

// [SECTION] Skins

Skin* SkinCreate(int boneCount, int numVertices) {
    if (boneCount < 1 || boneCount > kMaxSkinBones || numVertices < 0)
        return nullptr;
    // The caller owns the skin until GeometrySetSkin takes it. The defaults tie each vertex fully
    // to bone 0, which exists because boneCount is at least 1.
    Skin* skin = new Skin;
    skin->boneCount = boneCount;
    skin->skinToBone.assign(size_t(boneCount), Identity());
    skin->indices.assign(size_t(numVertices), {0, 0, 0, 0});
    skin->weights.assign(size_t(numVertices), {1, 0, 0, 0});
    return skin;
}

namespace {

// NaN and infinity are caught here because one such entry would spread through the palette to each
// vertex the bone moves.
bool MatrixIsFinite(const Matrix& m) {
    for (const V3& row : {m.right, m.up, m.at, m.pos}) {
        if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z))
            return false;
    }
    return true;
}

} // namespace

// The weights are changed in place, so a false return can come after earlier vertices were already
// normalised. ApplySkinExtension deletes the skin in that case.
bool SkinFinish(Skin* skin, const Geometry* geometry) {
    if (!skin || !geometry || skin->indices.size() != geometry->positions.size() ||
        skin->weights.size() != skin->indices.size()) {
        return false;
    }
    for (const Matrix& m : skin->skinToBone) {
        if (!MatrixIsFinite(m))
            return false;
    }
    std::vector<V3> bonePositions;
    // Inverting skin-to-bone gives the bone's bind matrix in the geometry's space, so its position
    // is where the bone sits in the bind pose.
    for (const Matrix& m : skin->skinToBone)
        bonePositions.push_back(Invert(m).pos);
    // Starts from zero so that finishing a skin again measures it afresh.
    skin->bindRadius = 0;
    for (size_t v = 0; v < skin->indices.size(); ++v) {
        std::array<float, 4>& w = skin->weights[v];
        float sum = 0;
        int heaviest = 0;
        for (int k = 0; k < 4; ++k) {
            // Indices are checked even where the weight is zero. Negative weights are refused, so
            // a zero sum can only mean four zero weights.
            if (skin->indices[v][size_t(k)] >= skin->boneCount || !std::isfinite(w[size_t(k)]) ||
                w[size_t(k)] < 0) {
                return false;
            }
            sum += w[size_t(k)];
            // The strict comparison keeps the earliest slot on a tie, and slot 0 when all weights
            // are zero.
            if (w[size_t(k)] > w[size_t(heaviest)])
                heaviest = k;
        }
        // Weights 2, 1, 1, 0 sum to 4 and become 0.5, 0.25, 0.25, 0. The all-zero case is treated
        // apart to avoid dividing by zero.
        if (sum > 0) {
            for (float& weight : w)
                weight /= sum;
        } else {
            w = {1, 0, 0, 0};
        }
        V3 bone = bonePositions[skin->indices[v][size_t(heaviest)]];
        // SkinnedWorldSphere adds this distance to a sphere around the bones alone, so it has to
        // cover the farthest vertex.
        skin->bindRadius = std::max(skin->bindRadius, Length(geometry->positions[v] - bone));
    }
    return true;
}

Geometry* GeometrySetSkin(Geometry* geometry, Skin* skin) {
    if (!geometry)
        return nullptr;
    // Ownership passes to the geometry and the skin it held before is freed. Null simply removes
    // the skin.
    geometry->skin.reset(skin);
    geometry->deviceMesh.dirty = true; // the device copy carries the bone weights, or none
    return geometry;
}

Skin* GeometryGetSkin(const Geometry* geometry) { return geometry ? geometry->skin.get() : nullptr; }

// Stores the pointer without taking ownership. Null turns skinned drawing off for the atomic.
Atomic* SkinAtomicSetHierarchy(Atomic* atomic, Hierarchy* hierarchy) {
    if (atomic)
        atomic->hierarchy = hierarchy;
    return atomic;
}

Hierarchy* SkinAtomicGetHierarchy(const Atomic* atomic) { return atomic ? atomic->hierarchy : nullptr; }

bool AtomicIsSkinned(const Atomic* atomic) {
    // The hierarchy first: most atomics have none, and their geometry stays unread.
    const Hierarchy* hierarchy = atomic ? atomic->hierarchy : nullptr;
    const Skin* skin = hierarchy ? GeometryGetSkin(atomic->geometry) : nullptr;
    // The hierarchy may have more nodes than the skin has bones, but not fewer. The vertex counts
    // are compared as well, because skin data is indexed by the geometry's vertex number.
    return skin && int(hierarchy->matrices.size()) >= skin->boneCount &&
           skin->indices.size() == atomic->geometry->positions.size();
}

// The caller's vector is reused from call to call; with a null skin or hierarchy it comes back
// empty.
void SkinPalette(const Skin* skin, const Hierarchy* hierarchy, std::vector<Matrix>& palette) {
    palette.clear();
    if (!skin || !hierarchy)
        return;
    palette.resize(size_t(skin->boneCount));
    for (int i = 0; i < skin->boneCount; ++i) {
        // A bone past the hierarchy's matrices gets a default Matrix instead of an out-of-range
        // read.
        const Matrix& bone =
            size_t(i) < hierarchy->matrices.size() ? hierarchy->matrices[size_t(i)] : Matrix{};
        palette[size_t(i)] = Multiply(skin->skinToBone[size_t(i)], bone);
    }
}

// Expects a skin that passed SkinFinish, since indices and weights are used unchecked. The output
// vectors are cleared first, so they must not be the geometry's own. Empty outputs mean there was
// no skin or the palette was too short.
void SkinVertices(const Geometry* geometry, const std::vector<Matrix>& palette, std::vector<V3>& positions,
                  std::vector<V3>& normals) {
    const Skin* skin = GeometryGetSkin(geometry);
    positions.clear();
    normals.clear();
    if (!skin || palette.size() < size_t(skin->boneCount))
        return;
    const size_t count = geometry->positions.size();
    // Normals are skinned only if there is one per vertex; otherwise the normals output stays
    // empty.
    const bool withNormals = geometry->normals.size() == count;
    positions.resize(count);
    if (withNormals)
        normals.resize(count);
    for (size_t v = 0; v < count; ++v) {
        V3 p{}, n{};
        for (int k = 0; k < 4; ++k) {
            float w = skin->weights[v][size_t(k)];
            if (w == 0)
                continue;
            const Matrix& m = palette[skin->indices[v][size_t(k)]];
            // Each bone moves the bind position by itself and the results are blended. A vertex at
            // the origin, half on a bone shifted by 2 and half on one shifted by 4, lands at 1 + 2
            // = 3.
            p = p + TransformPoint(m, geometry->positions[v]) * w;
            if (withNormals)
                n = n + TransformVector(m, geometry->normals[v]) * w;
        }
        positions[v] = p;
        // Blending normals turned by different bones shortens them, so the length is restored
        // here.
        if (withNormals)
            normals[v] = Normalize(n);
    }
}

Matrix SkinAtomicDrawMatrix(const Atomic* atomic) {
    const Hierarchy* hierarchy = atomic ? atomic->hierarchy : nullptr;
    if (hierarchy && (hierarchy->flags & kHierarchyLocalSpace) && atomic->frame)
        return FrameGetLTM(atomic->frame);
    return Identity();
}

namespace detail {

// Call it only for an atomic that AtomicIsSkinned accepts: the skin, the hierarchy and a matrix
// per bone are used without checks.
Sphere SkinnedWorldSphere(const Atomic* atomic) {
    const Skin* skin = GeometryGetSkin(atomic->geometry);
    const Matrix draw = SkinAtomicDrawMatrix(atomic);
    std::vector<V3> bones;
    for (int i = 0; i < skin->boneCount; ++i)
        bones.push_back(TransformPoint(draw, atomic->hierarchy->matrices[size_t(i)].pos));
    Sphere sphere = SphereFromPoints(bones.data(), int(bones.size()));
    // The sphere so far encloses only bone positions; the bind radius makes room for the vertices
    // around them.
    sphere.radius += skin->bindRadius;
    return sphere;
}

// [SECTION] Clump extensions

void AppendAnimationExtensions(const std::vector<Frame*>& frames,
                               const std::vector<const Geometry*>& geometries,
                               std::vector<ClumpExtension>& out) {
    // Frames and geometries are written as their positions in these lists, so a reader must be
    // given lists in the same order.
    for (size_t f = 0; f < frames.size(); ++f) {
        const Hierarchy* hierarchy = frames[f]->hierarchy;
        if (!hierarchy)
            continue;
        ClumpExtension extension{kExtensionHierarchy, {}};
        ByteWriter w{extension.bytes};
        w.U32(kHierarchyExtensionVersion);
        w.U32(uint32_t(f));
        w.U32(uint32_t(hierarchy->flags));
        w.U32(uint32_t(hierarchy->nodes.size()));
        for (const HierarchyNode& node : hierarchy->nodes) {
            w.U32(uint32_t(node.boneId));
            w.U32(uint32_t(node.flags));
        }
        // Bone ids are gathered from the whole frame list, not just from frames below this
        // hierarchy. Loading needs them to match nodes to frames again.
        std::vector<std::pair<uint32_t, int>> boneFrames;
        for (size_t g = 0; g < frames.size(); ++g) {
            if (frames[g]->boneId >= 0)
                boneFrames.push_back({uint32_t(g), frames[g]->boneId});
        }
        w.U32(uint32_t(boneFrames.size()));
        for (auto [frame, bone] : boneFrames) {
            w.U32(frame);
            w.U32(uint32_t(bone));
        }
        // The writer fills extension.bytes, so the move has to follow the last write.
        out.push_back(std::move(extension));
    }
    ClumpExtension skins{kExtensionSkins, {}};
    ByteWriter w{skins.bytes};
    uint32_t count = 0;
    // The count stands ahead of the records, so the skins are counted in a pass of their own.
    // Without a skin no extension is added.
    for (const Geometry* geometry : geometries)
        count += geometry->skin ? 1 : 0;
    if (!count)
        return;
    w.U32(kSkinExtensionVersion);
    w.U32(count);
    for (size_t g = 0; g < geometries.size(); ++g) {
        const Skin* skin = geometries[g]->skin.get();
        if (!skin)
            continue;
        w.U32(uint32_t(g));
        w.U32(uint32_t(skin->boneCount));
        // A bone takes 12 floats and a vertex 4 index bytes plus 4 floats. Two bones and ten
        // vertices make 96 + 200 bytes, besides the three counters.
        for (const Matrix& m : skin->skinToBone) {
            for (const V3& row : {m.right, m.up, m.at, m.pos}) {
                w.F32(row.x);
                w.F32(row.y);
                w.F32(row.z);
            }
        }
        w.U32(uint32_t(skin->indices.size()));
        for (size_t v = 0; v < skin->indices.size(); ++v) {
            w.Bytes(skin->indices[v].data(), 4);
            for (float weight : skin->weights[v])
                w.F32(weight);
        }
    }
    out.push_back(std::move(skins));
}

// All checks come before the first change to a frame, so a refused extension leaves the frames as
// they were and why says what was wrong.
bool ApplyHierarchyExtension(const std::vector<uint8_t>& bytes, const std::vector<Frame*>& frames,
                             const char*& why) {
    ByteReader r{bytes.data(), bytes.size()};
    uint32_t version = r.U32(), frame = r.U32(), flags = r.U32();
    // Eight bytes is one node record: bone id and flags.
    uint32_t count = r.Count(8);
    if (!r.ok || version != kHierarchyExtensionVersion || frame >= frames.size()) {
        why = "a hierarchy is truncated or names a frame that is not there";
        return false;
    }
    if (count < 1 || count > kMaxAnimationNodes) {
        why = "a hierarchy's node count is outside 1..256";
        return false;
    }
    std::vector<int> boneIds(count), nodeFlags(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The detour through int32_t restores negative ids: 0xFFFFFFFF reads back as -1.
        boneIds[i] = int(int32_t(r.U32()));
        nodeFlags[i] = int(r.U32());
    }
    uint32_t boneFrames = r.Count(8);
    std::vector<std::pair<uint32_t, int>> bones;
    for (uint32_t i = 0; i < boneFrames && r.ok; ++i) {
        uint32_t index = r.U32();
        int bone = int(int32_t(r.U32()));
        // r.ok is tested first so that an index from a failed read is reported as truncation, not
        // as a missing frame.
        if (r.ok && index >= frames.size()) {
            why = "a bone id names a frame that is not there";
            return false;
        }
        bones.push_back({index, bone});
    }
    if (!r.ok) {
        why = "a hierarchy is truncated";
        return false;
    }
    if (frames[frame]->hierarchy) {
        why = "two hierarchies on one frame";
        return false;
    }
    if (!HierarchyFlagsFormTree(nodeFlags.data(), int(count))) {
        why = "a hierarchy's nodes do not form one tree";
        return false;
    }
    Hierarchy* hierarchy = HierarchyCreate(int(count), boneIds.data(), nodeFlags.data(), int(flags));
    if (!hierarchy) {
        why = "a hierarchy cannot be made";
        return false;
    }
    // Bone ids must be on the frames, and the hierarchy on its frame, before HierarchyAttach,
    // which looks the ids up below parentFrame.
    for (auto [index, bone] : bones)
        frames[index]->boneId = bone;
    FrameSetHierarchy(frames[frame], hierarchy);
    HierarchyAttach(hierarchy);
    return true;
}

// Skins are handed over one at a time, so when a later one is refused the earlier ones stay on
// their geometries.
bool ApplySkinExtension(const std::vector<uint8_t>& bytes, const std::vector<Geometry*>& geometries,
                        const char*& why) {
    ByteReader r{bytes.data(), bytes.size()};
    uint32_t version = r.U32();
    uint32_t count = r.Count(8);
    if (!r.ok || version != kSkinExtensionVersion) {
        why = "skins are truncated";
        return false;
    }
    for (uint32_t s = 0; s < count; ++s) {
        uint32_t g = r.U32(), bones = r.U32();
        // This also refuses a second skin for a geometry that already has one.
        if (!r.ok || g >= geometries.size() || geometries[g]->skin) {
            why = "a skin names a geometry that is not there";
            return false;
        }
        if (bones < 1 || bones > kMaxSkinBones) {
            why = "a skin has no bones or more than 64";
            return false;
        }
        Geometry* geometry = geometries[g];
        Skin* skin = SkinCreate(int(bones), int(geometry->positions.size()));
        for (Matrix& m : skin->skinToBone) {
            for (V3* row : {&m.right, &m.up, &m.at, &m.pos}) {
                row->x = r.F32();
                row->y = r.F32();
                row->z = r.F32();
            }
        }
        // Twenty bytes is one vertex: four index bytes and four floats.
        uint32_t vertices = r.Count(20);
        if (r.ok && vertices != geometry->positions.size()) {
            // The skin belongs to this function until GeometrySetSkin, so each failure from here
            // on has to delete it.
            delete skin;
            why = "a skin's vertex count is not its geometry's";
            return false;
        }
        for (uint32_t v = 0; v < vertices && r.ok; ++v) {
            r.Bytes(skin->indices[v].data(), 4);
            for (float& weight : skin->weights[v])
                weight = r.F32();
        }
        if (!r.ok) {
            delete skin;
            why = "skins are truncated";
            return false;
        }
        if (!SkinFinish(skin, geometry)) {
            delete skin;
            why = "a skin names a bone past its bones or holds a value that is not finite";
            return false;
        }
        GeometrySetSkin(geometry, skin);
    }
    return true;
}

} // namespace detail

} // namespace kit::gfx
