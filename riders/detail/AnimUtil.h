#pragma once
// The rider animations' kit-side work: clip files read as kit animations, the key
// frames of a standard animation unpacked to plain records and packed back in the
// kit's standard order, left-right mirroring on the rider skeleton and delta clips.
// Used by CharacterAnims and its tests only.
#include "kit/gfx/animation.h"

#include <string>
#include <vector>

class CharacterAnims;

namespace AnimUtil {

constexpr int kSkeletonNodes = 42;

// One key frame as a plain record (node, time, rotation, translation).
struct KeyFrameRecord {
    int node = 0;
    float time = 0.0f;
    kit::gfx::Quat q;
    kit::gfx::V3 t;
};

// One record per kit key, in the kit's order; a key's node is found by following its
// previous-key links back to one of the first n keys. Empty for an animation whose
// links do not lead there.
std::vector<KeyFrameRecord> UnpackKeyFrames(const kit::gfx::Animation* animation);
// A new standard animation of the records (duration: the latest time), its keys in the
// standard order: each next key is the next record of the node furthest behind (ties:
// the lower node, then record order). A node with no record left is passed over. Null
// without records or for a node outside 0..n-1.
kit::gfx::Animation* PackKeyFrames(int numNodes, int flags, std::vector<KeyFrameRecord> records);
// The left-right mirror of a rider node (3-6 <-> 7-10, 14-26 <-> 29-41; the rest keep
// their numbers).
int MirrorNode(int node);
// A new animation, mirrored left to right: nodes swapped, rotations (x, -y, -z, w),
// translations with x negated. Null when the keys cannot be unpacked.
kit::gfx::Animation* MirrorAnimation(const kit::gfx::Animation* animation);
// Into a delta animation in place, relative to time 0 (42 nodes).
bool MakeDelta(kit::gfx::Animation* animation);

// Reads a clip file through the game's file system; null when it is missing or bad.
kit::gfx::Animation* ReadClip(const std::string& file);
using ClipReader = kit::gfx::Animation* (*)(const std::string& file);
// The reader Load uses (null: ReadClip again). Tests install fakes.
void SetClipReader(ClipReader reader);
// Loaded clip `index` of the table (null outside the list).
kit::gfx::Animation* LoadedClip(const CharacterAnims& anims, int index);

} // namespace AnimUtil
