#pragma once
// kit::gfx key-frame animations and their interpolators (the CPU side; no device).
//
// An animation holds, per node of a hierarchy, a chain of "standard" key frames
// {time, rotation, translation, link to the node's previous key}. The keys stand in
// the standard order: the first n keys are the nodes' first keys (time 0) in node
// order, then, repeatedly, the next key of the node whose last key is furthest
// behind. Animations are reference counted: whoever keeps one takes a reference,
// the last AnimationDestroy frees it.
//
// Clips are read from and written to chunk 0x1B in our layout:
//   layout version (1), key-frame type, node count, flags, duration, key count;
//   per key: previous key (-1 for a node's first), time, rotation x y z w,
//   translation x y z.
// The reader checks the node count (1..256), the links (backward, one chain per
// node), per-node times rising within 0..duration, finite values and non-zero
// rotations: any failure gives none and one log line.
//
// An interpolator holds one pose (a rotation and translation per node) and, when
// it plays an animation, that animation (one reference) and its time.
#include "kit/gfx/math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::gfx {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

Quat QuatMultiply(Quat a, Quat b); // Hamilton product a·b
Quat QuatConjugate(Quat q);
Quat QuatNormalize(Quat q);
// Rotation about an axis, degrees (as RotationMatrix).
Quat QuatFromAxisAngle(V3 axis, float degrees);
// Spherical interpolation on the short arc, w towards b.
Quat QuatSlerp(Quat a, Quat b, float w);
// The rotation of q as matrix rows, translated by t.
inline Matrix MatrixFromPose(Quat q, V3 t) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix m;
    // Row i is the image of basis vector i (as RotationMatrix).
    m.right = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    m.up = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    m.at = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    m.pos = t;
    return m;
}

// The rotation of an orthonormal matrix.
Quat QuatFromMatrix(const Matrix& m);

enum KeyFrameType { kKeyFrameStandard = 1 };
constexpr int kStandardKeyFrameSize = 36; // the interpolators' key-frame size
constexpr int kMaxAnimationNodes = 256;
constexpr uint32_t kChunkAnimation = 0x1B;
constexpr uint32_t kAnimationLayoutVersion = 1;

struct KeyFrame {
    int previous = -1; // the same node's previous key, -1 for its first
    float time = 0;
    Quat q;
    V3 t;
};

class Animation {
public:
    int keyFrameType = kKeyFrameStandard;
    int numNodes = 0;
    int flags = 0;
    float duration = 0;
    std::vector<KeyFrame> keys;
    int refCount = 1;
};

// Keys left at their defaults, for the caller to fill. Null (and a log line) for an
// unknown type, a node count outside 1..256 or fewer keys than nodes.
Animation* AnimationCreate(int keyFrameType, int numNodes, int numKeyFrames, int flags, float duration);
Animation* AnimationAddRef(Animation* animation);
// Drops one reference; the last frees it.
bool AnimationDestroy(Animation* animation);
float AnimationGetDuration(const Animation* animation);
int AnimationGetNumNodes(const Animation* animation);
KeyFrame* AnimationGetKeyFrame(Animation* animation, int index);
// The reader's checks on a filled animation; the reason in `why` when it fails.
bool AnimationIsValid(const Animation* animation, const char*& why);
// The node of every key (by its chain back to the first n keys); empty when invalid.
std::vector<int> AnimationKeyNodes(const Animation* animation);
// An animation of the standard order from each node's keys in time order (their
// `previous` fields are ignored; every node needs a first key at time 0). The
// duration is the latest key time. Null (and a log line) when that does not make
// a valid animation.
Animation* AnimationCreateFromNodeKeys(int flags, const std::vector<std::vector<KeyFrame>>& nodeKeys);
// Turns every key into its difference from the node's pose at `time`:
// q = conj(q_ref)·q, t = t - t_ref.
bool AnimationMakeDelta(Animation* animation, float time);

// The chunk, header included.
bool AnimationWrite(const Animation* animation, std::vector<uint8_t>& out);
// From the chunk header on.
Animation* AnimationRead(const uint8_t* data, size_t size);

struct NodePose {
    Quat q;
    V3 t;
};

// Whether two poses hold the same numbers.
inline bool SamePose(const NodePose& a, const NodePose& b) {
    return a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z && a.q.w == b.q.w && a.t.x == b.t.x &&
           a.t.y == b.t.y && a.t.z == b.t.z;
}

class Interpolator {
public:
    Animation* animation = nullptr; // one reference
    float time = 0;
    int maxKeyFrameSize = kStandardKeyFrameSize;
    std::vector<NodePose> nodes;
    // The animation's keys by node in time order, in one block that a pose walks
    // from front to back: node n's are keyOrder[keyStart[n] .. keyStart[n + 1]).
    std::vector<int> keyStart;
    std::vector<int> keyOrder;
};

// Null for a node count outside 1..256.
Interpolator* InterpolatorCreate(int numNodes, int maxKeyFrameSize);
void InterpolatorDestroy(Interpolator* interpolator);
int InterpolatorGetNumNodes(const Interpolator* interpolator);
// Plays the animation from time 0 (null: stops playing, the pose stays). False,
// with the pose kept, when its node count is not the interpolator's.
bool InterpolatorSetCurrentAnim(Interpolator* interpolator, Animation* animation);
Animation* InterpolatorGetCurrentAnim(const Interpolator* interpolator);
// Poses the nodes at `time`: negative or NaN is 0; the duration gives the last
// keys; past it the time wraps; with duration 0 the first keys.
bool InterpolatorSetCurrentTime(Interpolator* interpolator, float time);
NodePose* InterpolatorGetNode(Interpolator* interpolator, int node);
const NodePose* InterpolatorGetNode(const Interpolator* interpolator, int node);
// out = a towards b by w (rotations on the short arc, translations linear).
bool InterpolatorBlend(Interpolator* out, const Interpolator* a, const Interpolator* b, float w);
// out = a then b on top: rotations a·b, translations a + b.
bool InterpolatorAddTogether(Interpolator* out, const Interpolator* a, const Interpolator* b);
// Copies a's pose (not its animation).
bool InterpolatorCopyPose(Interpolator* out, const Interpolator* a);

} // namespace kit::gfx
