#pragma once
// Many copies of one model (trees, posts, rocks) along the track, one at the centre of
// each triangle of a second model, the position model, whose faces mark the spots.
// Settings (section "ClumpForest", after the element's block):
//   "position clump"  the position model (".dff"); read with no textures and frozen,
//                     its vertices in world space
//   "clump"           the copied model's own settings (files, placement, scale)
// The copies are kept sorted by their lap fraction (stable: equal ones keep their
// triangle order), worked out against the level's track when it is first drawn with
// one (and again for another track). Drawing: one-player games only; each copy whose
// lap fraction lies within kViewDistance of the point kViewOffset metres ahead of the
// camera's (WorldPVS's camera track position, on the lap WorldPVS knows or else the
// keyed track's) is moved there, updated with no time and drawn.
// The copies are found by two searches of the sorted list, not by a scan. A forest
// does not move its copies, follow a parent or update.
#include "elements/GameElement.h"
#include "render/Clump.h"

#include <memory>
#include <string>
#include <vector>

namespace kit::gfx {
class Atomic;
}
class TrackView;

class ClumpForest : public GameElement {
public:
    static constexpr float kViewDistance = 290.0f; // metres to either side of the window's centre
    static constexpr float kViewOffset = 20.0f;    // metres the centre lies ahead of the camera
    static constexpr int kLoadFlags = 6;

    struct Instance {
        Vector3 position;
        float scale = 1.0f;
        float trackPosition = 0.0f; // lap fraction in [0, 1)
    };

    ClumpForest();
    ~ClumpForest() override;
    const char* GetClassName() const override { return "ClumpForest"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;

    // The centre of every triangle of the atomics' geometries (first morph target), in
    // atomic and triangle order, each with its lap fraction on `track` (0 without one),
    // sorted by it.
    static std::vector<Instance> InstancesOf(const std::vector<kit::gfx::Atomic*>& atomics,
                                             const TrackView* track);
    // Lap fractions again for another track, sorted again.
    static void KeyInstances(std::vector<Instance>& instances, const TrackView* track);
    // The copies a frame draws (their indices in the sorted list, in drawing order)
    // with the camera where WorldPVS has it.
    static void VisibleInstances(const std::vector<Instance>& instances, std::vector<size_t>& visible);
    // The same with the camera at lap fraction `camera` on a lap of `length` metres (0:
    // none known, every copy).
    static void VisibleInstances(const std::vector<Instance>& instances, float camera, float length,
                                 std::vector<size_t>& visible);
    // Whether a copy at lap fraction `key` lies in the window (WorldPVS::IsInViewRange's
    // test on the given lap).
    static bool IsInViewRange(float key, float camera, float length);

    const std::vector<Instance>& GetInstances() const { return instances; }
    // Copies placed by hand (sorted here), for the track they are keyed for.
    void SetInstances(std::vector<Instance> list, const TrackView* track);
    Clump& GetInstancedClump() { return *instancedClump; }
    // The copies the last frame drew.
    size_t GetDrawnCopies() const { return visible.size(); }

    std::string positionClumpFile;

private:
    // The lap fractions for the level's track, when it is not the one they were for.
    void KeyForCurrentTrack();

    std::unique_ptr<Clump> positionClump;
    std::unique_ptr<Clump> instancedClump;
    std::vector<Instance> instances;
    const TrackView* keyedFor = nullptr; // the track the lap fractions are for
    std::vector<size_t> visible;         // this frame's copies (kept to spare allocations)
};
