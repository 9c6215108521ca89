#pragma once
// Shared by the element tests: a serializer that stands in for the editor's dialog (it
// changes the values the test names and writes down the hints it is given), a game
// state that answers "find game element" from a list of the test's, and the files of
// a small model with a bone frame and its clips.
#include "core/Color.h"
#include "core/Debug.h"
#include "core/GameState.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "core/Vector.h"
#include "elements/GameElement.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace elementtest {

// Reads as the editor's dialog does after an edit: each value keeps what it had but
// those of `ints` and `strings`; every hint is kept with the key that follows it.
class EditingSerializer : public Serializer {
public:
    bool IsWriting() override { return false; }
    bool SerializeQuaternion(const char* key, Quaternion&) override { return Seen(key); }
    bool SerializeColor(const char* key, Color&) override { return Seen(key); }
    bool SerializeVector3(const char* key, Vector3&) override { return Seen(key); }
    bool SerializeString(const char* key, std::string& value) override {
        if (auto found = strings.find(key); found != strings.end())
            value = found->second;
        return Seen(key);
    }
    bool SerializeBool(const char* key, bool&) override { return Seen(key); }
    bool SerializeFloat(const char* key, float&) override { return Seen(key); }
    bool SerializeInt(const char* key, int& value) override {
        if (auto found = ints.find(key); found != ints.end())
            value = found->second;
        return Seen(key);
    }
    bool SerializeObject(const char* name, Object* object) override {
        object->Serialize(*this, name);
        return true;
    }
    bool BeginSection(const char*, const char*) override { return true; }
    bool EndSection() override { return true; }
    void Hint(const char* descriptor, const char* extra) override {
        pending.push_back(std::string(descriptor) + (extra && *extra ? std::string(" ") + extra : ""));
    }

    // The hints given before the key's value, in order.
    std::vector<std::string> HintsOf(const std::string& key) const {
        auto found = hints.find(key);
        return found == hints.end() ? std::vector<std::string>{} : found->second;
    }
    bool Saw(const std::string& key) const { return hints.count(key) != 0; }
    // The hints given after the last value.
    const std::vector<std::string>& TrailingHints() const { return pending; }

    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;

private:
    bool Seen(const char* key) {
        hints[key] = pending;
        pending.clear();
        return true;
    }
    std::map<std::string, std::vector<std::string>> hints;
    std::vector<std::string> pending;
};

// A game state whose answer to "find game element" is the listed element of that name.
class FinderState : public GameState {
public:
    void Init() override {
        MessageServer::Instance()->Init();
        running = true;
    }
    void Exit() override {
        running = false;
        MessageServer::Instance()->Shutdown();
    }
    void Update(float) override {}
    void Render() override {}
    intptr_t OnMessage(int messageId, void* data) override {
        if (!messages::kFindGameElement.Is(messageId) || !data)
            return 0;
        ++lookups;
        for (GameElement* element : elements) {
            if (element->GetName() == static_cast<const char*>(data))
                return reinterpret_cast<intptr_t>(element);
        }
        return 0;
    }
    std::vector<GameElement*> elements;
    int lookups = 0;
};

namespace gfx = kit::gfx;

// A model of two frames: the root, and a bone frame (a one-node hierarchy) holding
// the one atomic, a unit quad.
inline std::string BoneModelFile() {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::Frame* bone = gfx::FrameCreate();
    gfx::FrameAddChild(clump->frame, bone);
    gfx::FrameSetBoneId(bone, 0);
    const int ids[1] = {0}, flags[1] = {gfx::kNodePop};
    gfx::FrameSetHierarchy(bone, gfx::HierarchyCreate(1, ids, flags, 0));
    gfx::Geometry* g = gfx::GeometryCreate(4, 2, gfx::kGeometryPositions);
    g->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    g->triangles[0] = {{0, 1, 2}, 0};
    g->triangles[1] = {{0, 2, 3}, 0};
    gfx::Material* material = gfx::MaterialCreate();
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    gfx::GeometryCalculateBoundingSphere(g);
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    atomic->frame = bone;
    gfx::ClumpAddAtomic(clump, atomic);
    std::vector<uint8_t> bytes;
    gfx::ClumpWrite(clump, bytes);
    gfx::ClumpDestroy(clump);
    return {bytes.begin(), bytes.end()};
}

// A clip of the one node, `duration` seconds long, that moves the bone along x.
inline std::string ClipFile(float duration) {
    const std::vector<std::vector<gfx::KeyFrame>> keys{
        {{-1, 0, {}, {0, 0, 0}}, {-1, duration, {}, {duration, 0, 0}}}};
    gfx::Animation* clip = gfx::AnimationCreateFromNodeKeys(0, keys);
    std::vector<uint8_t> bytes;
    gfx::AnimationWrite(clip, bytes);
    gfx::AnimationDestroy(clip);
    return {bytes.begin(), bytes.end()};
}

// Reports made so far that hold `what` (every report, repeats too: the log collapses
// those).
inline int Reports(const std::string& what) {
    int n = 0;
    for (const std::string& line : Debug::Instance()->GetRecentLines())
        n += line.find(what) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace elementtest
