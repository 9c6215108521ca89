/*
 * Turns keyframed clips into plain records that name their node, and turns such records back into
 * a clip, so that a clip can be edited without handling its key links. Unpacking follows each
 * key's links back to find its node; packing sorts the records per node, interleaves them and
 * rebuilds the links. Mirroring runs through both steps, changing the records in between, and
 * returns a new animation without touching its source. Delta conversion, by contrast, works in
 * place.
 */
#include "riders/detail/AnimUtil.h"

#include "render/AnimatedClump.h"

#include <algorithm>

namespace {

// The skeleton's mirrored ranges: the left arm (3-6) and the right (7-10), the left leg
// and fingers (14-26) and the right (29-41).
struct MirrorRange {
    int first, last, offset;
};
// Paired ranges carry opposite offsets, so mirroring twice gives the node back: 14 becomes 29, and
// 29 becomes 14.
constexpr MirrorRange kMirrorRanges[] = {{3, 6, 4}, {7, 10, -4}, {14, 26, 15}, {29, 41, -15}};
// Must lie below every key time so that nodes without a key yet go first, just as kTimeBound must
// lie above every key time or no node would be picked.
constexpr float kNoTimeYet = -1.0f;
constexpr float kTimeBound = 1e9f;

} // namespace

namespace AnimUtil {

std::vector<KeyFrameRecord> UnpackKeyFrames(const kit::gfx::Animation* animation) {
    std::vector<KeyFrameRecord> records;
    if (!animation)
        return records;
    const int n = animation->numNodes;
    const int count = int(animation->keys.size());
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int at = i;
        // Back along the node's chain to its first key; a link that does not lead
        // backwards breaks the animation.
        while (at >= n) {
            const int previous = animation->keys[size_t(at)].previous;
            // Requiring each link to point to a smaller index keeps the walk inside the array and
            // makes it end. With n = 2, key 4 linking to 2 and 2 to 0 belongs to node 0.
            if (previous < 0 || previous >= at)
                return {};
            at = previous;
        }
        const kit::gfx::KeyFrame& key = animation->keys[size_t(i)];
        records.push_back({at, key.time, key.q, key.t});
    }
    return records;
}

kit::gfx::Animation* PackKeyFrames(int numNodes, int flags, std::vector<KeyFrameRecord> records) {
    if (records.empty() || numNodes <= 0)
        return nullptr;
    // Per node its records by time, ties kept in record order.
    std::vector<std::vector<int>> byNode(static_cast<size_t>(numNodes), std::vector<int>());
    float duration = 0.0f;
    for (int i = 0; i < int(records.size()); ++i) {
        const KeyFrameRecord& record = records[size_t(i)];
        // Checked before the animation is created, so nothing has to be released on this path.
        if (record.node < 0 || record.node >= numNodes)
            return nullptr;
        byNode[size_t(record.node)].push_back(i);
        duration = std::max(duration, record.time);
    }
    for (std::vector<int>& list : byNode)
        std::stable_sort(list.begin(), list.end(),
                         [&](int a, int b) { return records[size_t(a)].time < records[size_t(b)].time; });
    kit::gfx::Animation* animation = kit::gfx::AnimationCreate(kit::gfx::kKeyFrameStandard, numNodes,
                                                               int(records.size()), flags, duration);
    if (!animation)
        return nullptr;
    std::vector<int> lastKey(size_t(numNodes), -1);
    std::vector<float> lastTime(size_t(numNodes), kNoTimeYet);
    std::vector<size_t> next(size_t(numNodes), 0);
    for (int out = 0; out < int(records.size()); ++out) {
        int node = -1;
        float furthestBehind = kTimeBound;
        for (int candidate = 0; candidate < numNodes; ++candidate) {
            if (next[size_t(candidate)] < byNode[size_t(candidate)].size() &&
                lastTime[size_t(candidate)] < furthestBehind) {
                furthestBehind = lastTime[size_t(candidate)];
                node = candidate;
            }
        }
        const KeyFrameRecord& record = records[size_t(byNode[size_t(node)][next[size_t(node)]++])];
        kit::gfx::KeyFrame& key = animation->keys[size_t(out)];
        // The index of this node's preceding key, or -1 for its first; UnpackKeyFrames follows
        // these links.
        key.previous = lastKey[size_t(node)];
        key.time = record.time;
        key.q = record.q;
        key.t = record.t;
        lastKey[size_t(node)] = out;
        lastTime[size_t(node)] = record.time;
    }
    return animation;
}

int MirrorNode(int node) {
    for (const MirrorRange& range : kMirrorRanges)
        if (node >= range.first && node <= range.last)
            return node + range.offset;
    return node;
}

kit::gfx::Animation* MirrorAnimation(const kit::gfx::Animation* animation) {
    std::vector<KeyFrameRecord> records = UnpackKeyFrames(animation);
    // Also covers a null animation, which unpacks to no records, so the fields read below exist.
    if (records.empty())
        return nullptr;
    for (KeyFrameRecord& record : records) {
        record.node = MirrorNode(record.node);
        // Reflecting across x keeps turns about x and reverses those about y and z.
        record.q = {record.q.x, -record.q.y, -record.q.z, record.q.w};
        record.t.x = -record.t.x;
    }
    return PackKeyFrames(animation->numNodes, animation->flags, std::move(records));
}

bool MakeDelta(kit::gfx::Animation* animation) {
    return animation && kit::gfx::AnimationMakeDelta(animation, 0.0f);
}

kit::gfx::Animation* ReadClip(const std::string& file) { return ReadAnimationClip(file.c_str()); }

} // namespace AnimUtil
