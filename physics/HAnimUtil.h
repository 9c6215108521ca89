#pragma once
// The rider skeleton's bones, read from the model's bone hierarchy: the tree the
// hierarchy's push and pop flags describe, and each bone's current matrix (bone to
// world after the model's update). Every walk is bounded by the node count; a node
// outside the hierarchy has no parent, no children, the zero position and the identity.
// The local forms read the parents the ragdolls took from the model (Ragdoll.h).
#include "core/Matrix3.h"
#include "core/Vector.h"

namespace kit::gfx {
class Hierarchy;
}

namespace HAnimUtil {

int GetNumNodes(const kit::gfx::Hierarchy* hierarchy);
int GetNumChildren(const kit::gfx::Hierarchy* hierarchy, int node);
// The n-th child (0 first), -1 when there is none.
int GetChild(const kit::gfx::Hierarchy* hierarchy, int node, int n);
// The node among whose children it is, -1 for the root.
int FindParent(const kit::gfx::Hierarchy* hierarchy, int node);
Vector3 GetBonePosition(const kit::gfx::Hierarchy* hierarchy, int node);
Matrix3 GetBoneMatrix(const kit::gfx::Hierarchy* hierarchy, int node);
// Relative to the bone's parent, in the parent's rotation frame.
Vector3 GetLocalBonePosition(const kit::gfx::Hierarchy* hierarchy, int node);
Matrix3 GetLocalBoneMatrix(const kit::gfx::Hierarchy* hierarchy, int node);

} // namespace HAnimUtil
