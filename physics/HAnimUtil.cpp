/*
 * Answers tree and bone questions about a skeleton whose nodes lie in one flat list. The tree
 * functions find children by asking for the parent of each later node, while the local bone
 * functions take the parent from the ragdoll's own table and need that parent's matrix to exist.
 * The checked lookups at the top turn a bad node number or a null hierarchy into the default
 * results.
 */
#include "physics/HAnimUtil.h"

#include "kit/gfx/hierarchy.h"
#include "physics/Ragdoll.h"
#include "render/RwMatrixConvert.h"

namespace {

bool IsNode(const kit::gfx::Hierarchy* hierarchy, int node) {
    return hierarchy && node >= 0 && node < int(hierarchy->nodes.size());
}

const kit::gfx::Matrix* BoneMatrix(const kit::gfx::Hierarchy* hierarchy, int node) {
    return IsNode(hierarchy, node) && size_t(node) < hierarchy->matrices.size()
               ? &hierarchy->matrices[size_t(node)]
               : nullptr;
}

int SkeletonParent(int node) {
    return node >= 0 && node < Ragdoll::kBoneCount ? Ragdoll::GetSkeletonParents()[node] : -1;
}

} // namespace

namespace HAnimUtil {

int GetNumNodes(const kit::gfx::Hierarchy* hierarchy) { return hierarchy ? int(hierarchy->nodes.size()) : 0; }

int GetNumChildren(const kit::gfx::Hierarchy* hierarchy, int node) {
    int count = 0;
    // Asks for child 0, 1, 2 and so on until one is missing; each question walks the list again.
    while (GetChild(hierarchy, node, count) >= 0) {
        ++count;
    }
    return count;
}

int GetChild(const kit::gfx::Hierarchy* hierarchy, int node, int n) {
    // A node with the pop flag closes its branch, so it is a leaf and the search can be skipped.
    if (!IsNode(hierarchy, node) || n < 0 || (hierarchy->nodes[size_t(node)].flags & kit::gfx::kNodePop)) {
        return -1;
    }
    int seen = 0;
    for (int i = node + 1; i < GetNumNodes(hierarchy); ++i) {
        // seen goes up only for children of this node, because the parent test comes first and
        // short-circuits.
        if (FindParent(hierarchy, i) == node && seen++ == n) {
            return i;
        }
    }
    return -1;
}

int FindParent(const kit::gfx::Hierarchy* hierarchy, int node) {
    return IsNode(hierarchy, node) ? kit::gfx::HierarchyGetParentNode(hierarchy, node) : -1;
}

Vector3 GetBonePosition(const kit::gfx::Hierarchy* hierarchy, int node) {
    const kit::gfx::Matrix* m = BoneMatrix(hierarchy, node);
    return m ? Vector3FromKit(m->pos) : Vector3();
}

Matrix3 GetBoneMatrix(const kit::gfx::Hierarchy* hierarchy, int node) {
    const kit::gfx::Matrix* m = BoneMatrix(hierarchy, node);
    return m ? Matrix3FromRwMatrix(*m) : Matrix3();
}

Vector3 GetLocalBonePosition(const kit::gfx::Hierarchy* hierarchy, int node) {
    const int parent = SkeletonParent(node);
    if (parent < 0 || !BoneMatrix(hierarchy, parent)) {
        return Vector3();
    }
    // The transpose of a rotation is its inverse, so it turns the world offset into the parent's
    // axes.
    return GetBoneMatrix(hierarchy, parent)
        .Transposed()
        .Transform(GetBonePosition(hierarchy, node) - GetBonePosition(hierarchy, parent));
}

Matrix3 GetLocalBoneMatrix(const kit::gfx::Hierarchy* hierarchy, int node) {
    const int parent = SkeletonParent(node);
    if (parent < 0 || !BoneMatrix(hierarchy, parent)) {
        return Matrix3();
    }
    return GetBoneMatrix(hierarchy, parent).Transposed().Multiply(GetBoneMatrix(hierarchy, node));
}

} // namespace HAnimUtil
