#pragma once
// kit::gfx bone hierarchies and skins (the CPU side; no device).
//
// A hierarchy is a depth-first list of nodes {bone id, flags}: a node with a later
// sibling pushes its parent's matrix, a leaf pops it back, so that the last leaf
// empties the stack (one tree). It sits on a frame of a clump (the first child of
// the clump's root in our models), owns an interpolator that holds the current
// pose, and keeps one bone matrix per node (unless made without matrices).
//
// HierarchyUpdateMatrices walks the nodes: bone = pose x parent bone, the root's
// parent being the LTM of the hierarchy frame's parent (the identity for a
// local-space hierarchy). With the frame-update flags the frames attached to the
// nodes (by bone id) take the node's pose as their modelling matrix, so that their
// LTMs are the bone matrices (world ones; for a local-space hierarchy relative to
// the clump root). The attached frames are the hierarchy frame and frames below it,
// and stay there; below the hierarchy frame they belong to the hierarchy, which
// writes a frame only when its node's pose differs from the one it gave it last.
// Before any pose is set, attaching takes the frames' matrices as the pose: the bone
// matrices then hold the frame tree's (bind) pose.
//
// A skin belongs to a geometry: up to 64 bones with skin-to-bone matrices (the
// inverse bind pose of each bone) and four bone indices and weights per vertex
// (normalised when the skin is finished; all-zero weights go to the first index).
// A skinned atomic is drawn skinned when a hierarchy is set on it: its vertices
// move by sum(weight x skin-to-bone x bone matrix). Skin bone i is hierarchy node i.
// The world sphere of a skinned atomic surrounds its bones, grown by the largest
// bind-pose distance of a vertex from its heaviest bone.
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"

#include <array>
#include <vector>

namespace kit::gfx {

enum HierarchyNodeFlags { kNodePop = 1, kNodePush = 2 };

enum HierarchyFlags {
    kHierarchyNoMatrices = 0x02,
    kHierarchyUpdateModelling = 0x10, // attached frames take the pose
    kHierarchyUpdateLTMs = 0x20,      // ... and their LTMs are rebuilt at once
    kHierarchyLocalSpace = 0x40,      // bones relative to the clump root
};
constexpr int kHierarchyFrameUpdates = kHierarchyUpdateModelling | kHierarchyUpdateLTMs;
constexpr int kMaxSkinBones = 64;

struct HierarchyNode {
    int boneId = 0;
    int flags = 0;
    Frame* frame = nullptr; // attached frame (not owned)
};

class Hierarchy {
public:
    int flags = 0;
    std::vector<HierarchyNode> nodes;
    std::vector<Matrix> matrices;         // one per node; empty without matrices
    Interpolator* interpolator = nullptr; // owned: the current pose
    Frame* parentFrame = nullptr;         // the frame it sits on
    // The pose each attached frame was last given; empty until the first update
    // after attaching.
    std::vector<NodePose> framePoses;
};

// Null (and a log line) unless the node count is 1..256 and the flags form one tree.
Hierarchy* HierarchyCreate(int numNodes, const int* boneIds, const int* nodeFlags, int flags,
                           int maxKeyFrameSize = kStandardKeyFrameSize);
// The same nodes with other flags, unattached, its own pose (copied) and matrices.
Hierarchy* HierarchyCreateFromHierarchy(const Hierarchy* source, int flags,
                                        int maxKeyFrameSize = kStandardKeyFrameSize);
// Takes it off its frame and frees it (and its interpolator).
bool HierarchyDestroy(Hierarchy* hierarchy);
// Whether node flags form one push/pop tree.
bool HierarchyFlagsFormTree(const int* nodeFlags, int numNodes);
// The node whose children a node is among, -1 for the root.
int HierarchyGetParentNode(const Hierarchy* hierarchy, int node);
int HierarchyGetNodeIndex(const Hierarchy* hierarchy, int boneId);
int HierarchyGetNumNodes(const Hierarchy* hierarchy);
Matrix* HierarchyGetMatrixArray(Hierarchy* hierarchy);

// The hierarchy on the frame, else on its first child frame that holds one.
Hierarchy* FrameGetHierarchy(Frame* frame);
// Puts the hierarchy on the frame (null takes it off).
Frame* FrameSetHierarchy(Frame* frame, Hierarchy* hierarchy);
void FrameSetBoneId(Frame* frame, int boneId);
int FrameGetBoneId(const Frame* frame); // -1 without one

// Attaches each node to the frame of its bone id in the hierarchy frame's tree; a
// hierarchy without a current animation takes those frames' matrices as its pose
// and updates its bone matrices.
Hierarchy* HierarchyAttach(Hierarchy* hierarchy);
Hierarchy* HierarchyDetach(Hierarchy* hierarchy);
// Bone matrices from the current pose (see the top); attached frames follow.
Hierarchy* HierarchyUpdateMatrices(Hierarchy* hierarchy);

class Skin {
public:
    int boneCount = 0;
    std::vector<Matrix> skinToBone;              // per bone
    std::vector<std::array<uint8_t, 4>> indices; // per vertex
    std::vector<std::array<float, 4>> weights;   // per vertex
    float bindRadius = 0;                        // largest vertex distance from its heaviest bone
};

// Null for a bone count outside 1..64 or a negative vertex count.
Skin* SkinCreate(int boneCount, int numVertices);
// Normalises the weights and measures the bind radius against the geometry's
// positions. False when an index is not below the bone count, a value is not
// finite or the vertex counts differ.
bool SkinFinish(Skin* skin, const Geometry* geometry);
// The geometry takes the skin (and frees it with itself).
Geometry* GeometrySetSkin(Geometry* geometry, Skin* skin);
Skin* GeometryGetSkin(const Geometry* geometry);
Atomic* SkinAtomicSetHierarchy(Atomic* atomic, Hierarchy* hierarchy);
Hierarchy* SkinAtomicGetHierarchy(const Atomic* atomic);
// Whether the atomic is drawn skinned (a skin, and a hierarchy with matrices for
// each of its bones).
bool AtomicIsSkinned(const Atomic* atomic);
// palette[i] = skin-to-bone i x bone matrix i.
void SkinPalette(const Skin* skin, const Hierarchy* hierarchy, std::vector<Matrix>& palette);
// The reference skinning of positions and normals (normals renormalised).
void SkinVertices(const Geometry* geometry, const std::vector<Matrix>& palette, std::vector<V3>& positions,
                  std::vector<V3>& normals);
// The matrix the skinned vertices are drawn with: the atomic's LTM for a
// local-space hierarchy, otherwise the identity (they are in world space).
Matrix SkinAtomicDrawMatrix(const Atomic* atomic);

} // namespace kit::gfx
