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
// Drawing in runs: the sorted list is cut into runs of up to kRunCopies copies, and
// each run's copies of every atomic are merged once into one mesh in world space
// (the copies placed as a frame places them). A run whose copies all lie in the
// window draws as that mesh, one draw per material; the copies of a run the window's
// ends cut through draw one by one, so a frame shows exactly the copies it would
// copy by copy. Copies wholly outside the view are passed over, and a run with few
// copies in view draws those alone. Models that cannot merge (skinned, drawn through a callback of their
// own, hidden atomics, too many vertices for two copies in one mesh) draw copy by copy.
#include "elements/GameElement.h"
#include "kit/gfx/geometry.h"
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
    static constexpr int kRunCopies = 8; // the most copies one merged mesh holds
    // A run draws merged when at least this share of its copies stands in the view;
    // otherwise its copies in view draw one by one (fewer vertices to transform).
    static constexpr float kMergedShareInView = 0.5f;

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
    // The copies the last frame drew, and how many of them it drew in merged runs.
    size_t GetDrawnCopies() const { return visible.size(); }
    size_t GetCopiesDrawnInRuns() const { return copiesInRuns; }
    // The copies one merged run holds (0: the model draws copy by copy); the runs are
    // made again at the next frame after any change to the copies or the model.
    int GetRunLength() const { return runLength; }

    std::string positionClumpFile;

private:
    // A run of the sorted copies, [first, first + count), and its merged meshes (one
    // atomic per atomic of the model, owned).
    struct Run {
        size_t first = 0, count = 0;
        std::vector<kit::gfx::Atomic*> atomics;
    };

    // The lap fractions for the level's track, when it is not the one they were for.
    void KeyForCurrentTrack();
    void MakeRuns();
    void DropRuns();
    // Draws this frame's copies: whole runs merged, the others one by one.
    void DrawVisible();
    void DrawRun(const Run& run);
    void DrawCopy(size_t index);
    // Whether copy `index` (with runs made) stands at least partly in the view.
    bool CopyInView(size_t index) const;

    std::unique_ptr<Clump> positionClump;
    std::unique_ptr<Clump> instancedClump;
    std::vector<Instance> instances;
    const TrackView* keyedFor = nullptr; // the track the lap fractions are for
    std::vector<size_t> visible;         // this frame's copies (kept to spare allocations)
    std::vector<Run> runs;
    std::vector<kit::gfx::Sphere> copySpheres; // per copy, with runs made: where it stands
    int runLength = 0;
    bool runsStale = true;          // the copies or the model changed since the runs were made
    std::vector<size_t> shownInRun; // per run: this frame's copies in it
    size_t copiesInRuns = 0;
};
