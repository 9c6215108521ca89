// Quaternions, key-frame animations, their chunk and the interpolators.
#include "kit/gfx/animation.h"

#include "kit/gfx/detail/bytes.h"
#include "kit/gfx/detail/device.h"
#include "kit/io/stream.h"

#include <algorithm>
#include <cmath>

namespace kit::gfx {

// [SECTION] Quaternions

Quat QuatMultiply(Quat a, Quat b) {
    // The Hamilton product, in which order matters: {1,0,0,0} times {0,1,0,0} gives z = 1, and the
    // other way round z = -1.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// This is the inverse only for a unit quaternion.
Quat QuatConjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

Quat QuatNormalize(Quat q) {
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negation so that a NaN length is caught along with zero; both give the default
    // Quat.
    if (!(length > 0))
        return Quat{};
    float inv = 1.0f / length;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

Quat QuatFromAxisAngle(V3 axis, float degrees) {
    V3 a = Normalize(axis);
    // A quaternion holds half the angle, hence 360 rather than 180. For 180 degrees half is pi/2,
    // so the sine is 1, w is 0 and the result is the axis itself.
    float half = degrees * 3.14159265358979323846f / 360.0f;
    float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

// Expects unit quaternions, because their dot product is used as the cosine of the angle between
// them. A weight of 0 gives a, and 1 gives b's rotation.
Quat QuatSlerp(Quat a, Quat b, float w) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosine < 0) { // the short arc: b and -b are the same rotation
        cosine = -cosine;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float ka = 1 - w, kb = w;
    // Below about 1.8 degrees the sine in the divisor gets too close to zero, so the plain linear
    // weights are kept. At a right angle and w = 0.5 both weights are sin(45 degrees) = 0.707.
    if (cosine < 0.9995f) {
        float angle = std::acos(std::min(cosine, 1.0f));
        float s = std::sin(angle);
        ka = std::sin((1 - w) * angle) / s;
        kb = std::sin(w * angle) / s;
    }
    Quat r{a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb};
    // Slerp weights keep unit length by themselves; the linear ones shorten the result slightly,
    // so it is scaled back.
    return cosine < 0.9995f ? r : QuatNormalize(r);
}

// Expects rows that are perpendicular and of unit length; the position is ignored. Each branch
// first finds a component that is not small from the diagonal, then gets the others by dividing by
// s, four times that component, which keeps the divisor away from zero.
Quat QuatFromMatrix(const Matrix& m) {
    // Column-vector elements R[i][j] = row j's component i.
    float r00 = m.right.x, r11 = m.up.y, r22 = m.at.z;
    float r10 = m.right.y, r01 = m.up.x, r20 = m.right.z, r02 = m.at.x, r21 = m.up.z, r12 = m.at.y;
    Quat q;
    float trace = r00 + r11 + r22;
    if (trace > 0) {
        // For the identity the trace is 3, so s is 4, w is 1 and the rest are 0.
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(r21 - r12) / s, (r02 - r20) / s, (r10 - r01) / s, 0.25f * s};
    } else if (r00 > r11 && r00 > r22) {
        // A half turn about x has the diagonal 1, -1, -1: s is 4 and x is 1, while w is 0 and
        // could not have served as divisor.
        float s = std::sqrt(1.0f + r00 - r11 - r22) * 2;
        q = {0.25f * s, (r01 + r10) / s, (r02 + r20) / s, (r21 - r12) / s};
    } else if (r11 > r22) {
        float s = std::sqrt(1.0f + r11 - r00 - r22) * 2;
        q = {(r01 + r10) / s, 0.25f * s, (r12 + r21) / s, (r02 - r20) / s};
    } else {
        float s = std::sqrt(1.0f + r22 - r00 - r11) * 2;
        q = {(r02 + r20) / s, (r12 + r21) / s, 0.25f * s, (r10 - r01) / s};
    }
    // Takes out the rounding error left by a matrix that is not quite orthonormal.
    return QuatNormalize(q);
}

// [SECTION] Animations

Animation* AnimationCreate(int keyFrameType, int numNodes, int numKeyFrames, int flags, float duration) {
    // Every node needs a first key, so there can be no fewer keys than nodes. The keys are only
    // default values here, and the caller fills them in.
    if (keyFrameType != kKeyFrameStandard || numNodes < 1 || numNodes > kMaxAnimationNodes ||
        numKeyFrames < numNodes) {
        detail::Log("Animation: cannot create type %d with %d nodes and %d keys\n", keyFrameType, numNodes,
                    numKeyFrames);
        return nullptr;
    }
    Animation* animation = new Animation;
    animation->keyFrameType = keyFrameType;
    animation->numNodes = numNodes;
    animation->flags = flags;
    animation->duration = duration;
    animation->keys.resize(size_t(numKeyFrames));
    return animation;
}

// Returns the same pointer, null included, so a call can be used inside an expression.
Animation* AnimationAddRef(Animation* animation) {
    if (animation)
        ++animation->refCount;
    return animation;
}

// Gives up one reference and deletes the animation with the last one. Null is accepted and
// answered with false, which lets the interpolator release an animation it may not have.
bool AnimationDestroy(Animation* animation) {
    if (!animation)
        return false;
    if (--animation->refCount <= 0)
        delete animation;
    return true;
}

float AnimationGetDuration(const Animation* animation) { return animation ? animation->duration : 0; }

int AnimationGetNumNodes(const Animation* animation) { return animation ? animation->numNodes : 0; }

KeyFrame* AnimationGetKeyFrame(Animation* animation, int index) {
    if (!animation || index < 0 || index >= int(animation->keys.size()))
        return nullptr;
    // Points into the animation's key array, so it is valid only while the animation lives and the
    // array is not resized.
    return &animation->keys[size_t(index)];
}

namespace {

bool Finite(float v) { return std::isfinite(v); }

bool KeyIsFinite(const KeyFrame& key) {
    return Finite(key.time) && Finite(key.q.x) && Finite(key.q.y) && Finite(key.q.z) && Finite(key.q.w) &&
           Finite(key.t.x) && Finite(key.t.y) && Finite(key.t.z);
}

bool QuatIsZero(Quat q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }

} // namespace

// Checks the key order that the interpolator depends on. The first n keys belong to nodes 0 to
// n-1, start at time 0 and have no link; each later key links back to the latest key of its own
// node and has a later time. `why` is set only on failure.
bool AnimationIsValid(const Animation* animation, const char*& why) {
    if (!animation || animation->keyFrameType != kKeyFrameStandard) {
        why = "unknown key-frame type";
        return false;
    }
    const int n = animation->numNodes;
    if (n < 1 || n > kMaxAnimationNodes) {
        why = "node count outside 1..256";
        return false;
    }
    if (int(animation->keys.size()) < n) {
        why = "fewer keys than nodes";
        return false;
    }
    if (!Finite(animation->duration) || animation->duration < 0) {
        why = "bad duration";
        return false;
    }
    // With two nodes, a key 2 that links to 0 becomes node 0's latest key. If key 3 also links to
    // 0, it finds 2 there and is refused.
    std::vector<int> last(static_cast<size_t>(n)); // per node its latest key so far
    std::vector<int> node(animation->keys.size());
    for (size_t i = 0; i < animation->keys.size(); ++i) {
        const KeyFrame& key = animation->keys[i];
        if (!KeyIsFinite(key)) {
            why = "a key is not finite";
            return false;
        }
        // All zeros is no rotation and cannot be scaled to unit length.
        if (QuatIsZero(key.q)) {
            why = "a key has a zero rotation";
            return false;
        }
        if (key.time < 0 || key.time > animation->duration) {
            why = "a key's time is outside the duration";
            return false;
        }
        if (int(i) < n) {
            // A first key at time 0 means each node has a pose from the very start of the clip.
            if (key.previous != -1 || key.time != 0) {
                why = "a node's first key is linked or not at time 0";
                return false;
            }
            last[i] = int(i);
            node[i] = int(i);
            continue;
        }
        if (key.previous < 0 || key.previous >= int(i)) {
            why = "a key links forward";
            return false;
        }
        // The link points to an earlier key, whose node has already been worked out in this pass.
        int owner = node[size_t(key.previous)];
        if (last[size_t(owner)] != key.previous) {
            why = "two keys link to one";
            return false;
        }
        // Times must strictly rise, as the interpolator divides by the difference between two
        // neighbouring keys. The negated test would also refuse an unordered comparison.
        if (!(key.time > animation->keys[size_t(key.previous)].time)) {
            why = "a node's times do not rise";
            return false;
        }
        last[size_t(owner)] = int(i);
        node[i] = owner;
    }
    return true;
}

// Tells for each key which node it moves. Empty means the animation is not valid: a valid one has
// at least one key, so callers can use emptiness as the failure sign.
std::vector<int> AnimationKeyNodes(const Animation* animation) {
    const char* why = "";
    if (!AnimationIsValid(animation, why))
        return {};
    std::vector<int> node(animation->keys.size());
    for (size_t i = 0; i < node.size(); ++i) {
        int previous = animation->keys[i].previous;
        // A key without a link is one of the first n, where index and node are the same; the
        // others take the node of the key they link to.
        node[i] = previous < 0 ? int(i) : node[size_t(previous)];
    }
    return node;
}

// Merges one key list per node into the single linked order. Node 0 with times 0, 1, 2 and node 1
// with times 0, 3 give the times 0, 0, 1, 3, 2 and the links -1, -1, 0, 1, 2. The duration is the
// latest key time.
Animation* AnimationCreateFromNodeKeys(int flags, const std::vector<std::vector<KeyFrame>>& nodeKeys) {
    const int n = int(nodeKeys.size());
    size_t total = 0;
    float duration = 0;
    for (const std::vector<KeyFrame>& keys : nodeKeys) {
        total += keys.size();
        for (const KeyFrame& key : keys)
            duration = std::max(duration, key.time);
    }
    Animation* animation = AnimationCreate(kKeyFrameStandard, n, int(total), flags, duration);
    if (!animation)
        return nullptr;
    for (const std::vector<KeyFrame>& keys : nodeKeys) {
        // The total may reach the node count even when one list is empty, so AnimationCreate does
        // not catch this. The loop below takes a first key from every list without asking.
        if (keys.empty()) {
            detail::Log("Animation: a node without keys\n");
            AnimationDestroy(animation);
            return nullptr;
        }
    }
    std::vector<size_t> next(size_t(n), 0);
    std::vector<int> last(size_t(n), -1);
    std::vector<float> lastTime(size_t(n), -1.0f);
    for (size_t out = 0; out < total; ++out) {
        // The first n keys are the nodes' first keys; then the node furthest behind.
        int node = -1;
        if (out < size_t(n)) {
            node = int(out);
        } else {
            float least = 1e9f;
            for (int i = 0; i < n; ++i) {
                if (next[size_t(i)] < nodeKeys[size_t(i)].size() && lastTime[size_t(i)] < least) {
                    least = lastTime[size_t(i)];
                    node = i;
                }
            }
        }
        KeyFrame key = nodeKeys[size_t(node)][next[size_t(node)]++];
        // Overwrites whatever link the caller's key carried; only its time and pose count.
        key.previous = last[size_t(node)];
        last[size_t(node)] = int(out);
        lastTime[size_t(node)] = key.time;
        animation->keys[out] = key;
    }
    const char* why = "";
    // The times come from the caller, so a first key away from 0 or times that do not rise are
    // found only here.
    if (!AnimationIsValid(animation, why)) {
        detail::Log("Animation: %s\n", why);
        AnimationDestroy(animation);
        return nullptr;
    }
    return animation;
}

// Turns each key into its difference from the pose at `time`, using a temporary interpolator to
// get that pose. The keys are changed in place, so everyone who shares the animation gets the
// delta. A null or invalid animation gives false and stays untouched.
bool AnimationMakeDelta(Animation* animation, float time) {
    Interpolator* reference = InterpolatorCreate(AnimationGetNumNodes(animation), kStandardKeyFrameSize);
    if (!reference || !InterpolatorSetCurrentAnim(reference, animation)) {
        InterpolatorDestroy(reference);
        return false;
    }
    InterpolatorSetCurrentTime(reference, time);
    // Copied out before the interpolator is destroyed, and before any key changes, so that all
    // keys are measured against the same pose.
    std::vector<NodePose> poses = reference->nodes;
    std::vector<int> node = AnimationKeyNodes(animation);
    InterpolatorDestroy(reference);
    for (size_t i = 0; i < animation->keys.size(); ++i) {
        KeyFrame& key = animation->keys[i];
        const NodePose& ref = poses[size_t(node[i])];
        // The inverse reference goes on the left, so InterpolatorAddTogether with the reference
        // pose as its first operand gives the old key again: ref * (inverse ref * key) = key.
        key.q = QuatMultiply(QuatConjugate(ref.q), key.q);
        key.t = key.t - ref.t;
    }
    return true;
}

// Appends one chunk after whatever `out` already holds; an invalid animation leaves `out`
// unchanged.
bool AnimationWrite(const Animation* animation, std::vector<uint8_t>& out) {
    const char* why = "";
    if (!AnimationIsValid(animation, why)) {
        detail::Log("Animation: not written: %s\n", why);
        return false;
    }
    std::vector<uint8_t> body;
    // The body is built apart because the header needs its size: six 4-byte words and 36 bytes per
    // key, so 3 keys make 24 + 108 = 132 bytes.
    detail::ByteWriter w{body};
    w.U32(kAnimationLayoutVersion);
    w.U32(uint32_t(animation->keyFrameType));
    w.U32(uint32_t(animation->numNodes));
    w.U32(uint32_t(animation->flags));
    w.F32(animation->duration);
    w.U32(uint32_t(animation->keys.size()));
    for (const KeyFrame& key : animation->keys) {
        // The -1 of a first key is stored as 0xFFFFFFFF, and AnimationRead turns it back through
        // int32_t.
        w.U32(uint32_t(key.previous));
        w.F32(key.time);
        for (float v : {key.q.x, key.q.y, key.q.z, key.q.w, key.t.x, key.t.y, key.t.z})
            w.F32(v);
    }
    io::AppendChunkHeader(out, {kChunkAnimation, uint32_t(body.size()), kAnimationLayoutVersion});
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

Animation* AnimationRead(const uint8_t* data, size_t size) {
    io::ChunkHeader header;
    // The tests stop at the first failure, so the size is subtracted only after a header was read.
    if (!data || !io::ReadChunkHeader({data, size}, header) || header.type != kChunkAnimation ||
        header.size > size - io::kChunkHeaderSize) {
        detail::Log("Animation: bad chunk header\n");
        return nullptr;
    }
    detail::ByteReader r{data + io::kChunkHeaderSize, header.size};
    uint32_t layout = r.U32();
    if (!r.ok || layout != kAnimationLayoutVersion) {
        detail::Log("Animation: unknown layout\n");
        return nullptr;
    }
    uint32_t type = r.U32(), nodes = r.U32(), flags = r.U32();
    float duration = r.F32();
    // One link, one time, four rotation and three position values at 4 bytes each; this must stay
    // in step with the loop in AnimationWrite.
    constexpr size_t kKeyBytes = 36;
    uint32_t keys = r.Count(kKeyBytes);
    if (!r.ok) {
        detail::Log("Animation: truncated header or key count\n");
        return nullptr;
    }
    // Checked while still unsigned, so a huge stored number cannot turn negative and slip under
    // the limit.
    if (type != kKeyFrameStandard || nodes < 1 || nodes > kMaxAnimationNodes || keys < nodes) {
        detail::Log("Animation: bad type, node count or key count\n");
        return nullptr;
    }
    Animation* animation = new Animation;
    animation->keyFrameType = int(type);
    animation->numNodes = int(nodes);
    animation->flags = int(flags);
    animation->duration = duration;
    animation->keys.resize(keys);
    for (KeyFrame& key : animation->keys) {
        key.previous = int(int32_t(r.U32()));
        key.time = r.F32();
        for (float* v : {&key.q.x, &key.q.y, &key.q.z, &key.q.w, &key.t.x, &key.t.y, &key.t.z})
            *v = r.F32();
    }
    // Names the fault for the case where the bytes ran out, since AnimationIsValid is then not
    // called to supply its own.
    const char* why = "keys are truncated";
    if (!r.ok || !AnimationIsValid(animation, why)) {
        detail::Log("Animation: %s\n", why);
        delete animation;
        return nullptr;
    }
    return animation;
}

// [SECTION] Interpolators

Interpolator* InterpolatorCreate(int numNodes, int maxKeyFrameSize) {
    if (numNodes < 1 || numNodes > kMaxAnimationNodes)
        return nullptr;
    Interpolator* interpolator = new Interpolator;
    interpolator->maxKeyFrameSize = maxKeyFrameSize;
    interpolator->nodes.resize(size_t(numNodes));
    return interpolator;
}

void InterpolatorDestroy(Interpolator* interpolator) {
    if (!interpolator)
        return;
    // Only the interpolator's own reference is dropped; the animation lives on if others hold it.
    AnimationDestroy(interpolator->animation);
    delete interpolator;
}

int InterpolatorGetNumNodes(const Interpolator* interpolator) {
    return interpolator ? int(interpolator->nodes.size()) : 0;
}

// Makes all its checks before changing anything, so a refusal keeps the old animation in place. A
// null animation is allowed: it detaches the current one and leaves the node poses as they were.
bool InterpolatorSetCurrentAnim(Interpolator* interpolator, Animation* animation) {
    if (!interpolator)
        return false;
    if (animation && animation->numNodes != InterpolatorGetNumNodes(interpolator))
        return false;
    std::vector<int> node;
    if (animation) {
        node = AnimationKeyNodes(animation);
        if (node.empty())
            return false;
        // The new reference is taken before the old one is dropped; otherwise setting the same
        // animation again could delete it in between.
        AnimationAddRef(animation);
    }
    AnimationDestroy(interpolator->animation);
    interpolator->animation = animation;
    // Counting sort of the keys by node: within a node the standard order is time order.
    std::vector<int>& start = interpolator->keyStart;
    // One entry more than there are nodes, so node n's keys are always keyStart[n] up to
    // keyStart[n + 1]. Keys owned by nodes 0, 1, 0, 1, 0 are counted as 0, 3, 2, summed to 0, 3,
    // 5, and give the order 0, 2, 4, 1, 3.
    start.assign(animation ? interpolator->nodes.size() + 1 : 0, 0);
    for (int owner : node)
        ++start[size_t(owner) + 1];
    for (size_t n = 1; n < start.size(); ++n)
        start[n] += start[n - 1];
    interpolator->keyOrder.resize(node.size());
    // A separate copy is advanced while placing the keys, as keyStart itself must stay intact for
    // later lookups.
    std::vector<int> next(start.begin(), start.end());
    for (size_t i = 0; i < node.size(); ++i)
        interpolator->keyOrder[size_t(next[size_t(node[i])]++)] = int(i);
    // Replaces the poses of the former animation at once, so the nodes match the new one from the
    // start.
    if (animation)
        InterpolatorSetCurrentTime(interpolator, 0);
    return true;
}

Animation* InterpolatorGetCurrentAnim(const Interpolator* interpolator) {
    return interpolator ? interpolator->animation : nullptr;
}

// Works out every node's pose from scratch, so the time may jump forwards or backwards between
// calls.
bool InterpolatorSetCurrentTime(Interpolator* interpolator, float time) {
    if (!interpolator || !interpolator->animation)
        return false;
    const Animation* animation = interpolator->animation;
    const float duration = animation->duration;
    if (!(time > 0))
        time = 0; // negative or NaN
    if (!(duration > 0))
        time = 0;
    else if (time > duration)
        time = std::fmod(time, duration);
    interpolator->time = time;
    const int* order = interpolator->keyOrder.data();
    for (size_t n = 0; n < interpolator->nodes.size(); ++n) {
        // The last key at or before the time, and the next one.
        int k = interpolator->keyStart[n];
        const int end = interpolator->keyStart[n + 1];
        while (k + 1 < end && animation->keys[size_t(order[k + 1])].time <= time)
            ++k;
        const KeyFrame& a = animation->keys[size_t(order[k])];
        NodePose& pose = interpolator->nodes[n];
        // Past its last key a node holds that pose. Nodes may end at different times, so this can
        // happen well before the clip is over.
        if (k + 1 >= end || duration <= 0) {
            pose = {a.q, a.t};
            continue;
        }
        const KeyFrame& b = animation->keys[size_t(order[k + 1])];
        // Between two equal keys every weight gives that key: most bones of a clip
        // hold still, and their slerp is left out.
        if (SamePose({a.q, a.t}, {b.q, b.t})) {
            pose = {a.q, a.t};
            continue;
        }
        // Halfway measure of time between the keys: 1.5 between keys at 1 and 3 gives 0.25. The
        // divisor is positive because AnimationIsValid demanded rising times.
        float w = (time - a.time) / (b.time - a.time);
        pose.q = QuatSlerp(a.q, b.q, w);
        pose.t = a.t + (b.t - a.t) * w;
    }
    return true;
}

// The pose may be changed through this pointer, but the next InterpolatorSetCurrentTime with an
// animation set overwrites it.
NodePose* InterpolatorGetNode(Interpolator* interpolator, int node) {
    if (!interpolator || node < 0 || node >= int(interpolator->nodes.size()))
        return nullptr;
    return &interpolator->nodes[size_t(node)];
}

const NodePose* InterpolatorGetNode(const Interpolator* interpolator, int node) {
    // The cast only shares the range check; nothing is modified, and the result is const again.
    return InterpolatorGetNode(const_cast<Interpolator*>(interpolator), node);
}

namespace {

bool SameSize(const Interpolator* out, const Interpolator* a, const Interpolator* b) {
    return out && a && b && out->nodes.size() == a->nodes.size() && a->nodes.size() == b->nodes.size();
}

} // namespace

// Mixes two poses node by node, with w = 0 giving a and w = 1 giving b. Each node is read fully
// before it is written, so `out` may be the same interpolator as a or b. Its animation and time
// are not touched.
bool InterpolatorBlend(Interpolator* out, const Interpolator* a, const Interpolator* b, float w) {
    if (!SameSize(out, a, b))
        return false;
    for (size_t n = 0; n < out->nodes.size(); ++n) {
        const NodePose& pa = a->nodes[n];
        const NodePose& pb = b->nodes[n];
        // Equal poses need no mixing, which saves the slerp for nodes that are at rest in both.
        if (SamePose(pa, pb))
            out->nodes[n] = pa;
        else
            out->nodes[n] = {QuatSlerp(pa.q, pb.q, w), pa.t + (pb.t - pa.t) * w};
    }
    return true;
}

// Puts a delta pose b, such as AnimationMakeDelta's keys give, on top of a base pose a. The two
// are not interchangeable, as the rotations are multiplied in this order.
bool InterpolatorAddTogether(Interpolator* out, const Interpolator* a, const Interpolator* b) {
    if (!SameSize(out, a, b))
        return false;
    for (size_t n = 0; n < out->nodes.size(); ++n) {
        const NodePose& pa = a->nodes[n];
        const NodePose& pb = b->nodes[n];
        out->nodes[n] = {QuatMultiply(pa.q, pb.q), pa.t + pb.t};
    }
    return true;
}

bool InterpolatorCopyPose(Interpolator* out, const Interpolator* a) {
    if (!out || !a || out->nodes.size() != a->nodes.size())
        return false;
    // Copies only the poses. `out` keeps its own animation and time, so setting its time again
    // replaces what was copied.
    out->nodes = a->nodes;
    return true;
}

} // namespace kit::gfx
