/*
 * Draws many copies of one model, one at each triangle centre of a position model, along the
 * stretch of the lap near the camera. Reading the settings builds a list sorted by lap fraction;
 * Render re-keys it when the track changes, picks the copies in range and draws them. To save draw
 * calls, neighbours in the list are merged into runs, meshes already in world space. Runs and copy
 * spheres are addressed by list index, so whatever reorders the list or changes the model must set
 * runsStale before the next draw.
 */
#include "elements/ClumpForest.h"

#include "core/Serializer.h"
#include "elements/TrackWindow.h"
#include "game/GameParameters.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/hierarchy.h"
#include "render/ChaseSubjects.h"
#include "render/TrackView.h"
#include "render/WorldPVS.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int kOnePlayer = 1;
// The searched window reaches this far (lap fraction) beyond the view range, so that
// rounding at its ends leaves no copy out; each copy found is tested exactly.
constexpr float kSearchMargin = 1e-4f;

// The mean of the three corners. The indices are used unchecked, so the triangle must have passed
// NamesItsVertices.
Vector3 TriangleCentre(const kit::gfx::Geometry& g, const kit::gfx::Triangle& t) {
    kit::gfx::V3 sum{};
    for (uint16_t v : t.vertex) {
        sum = sum + g.positions[v];
    }
    return Vector3(sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f);
}

bool NamesItsVertices(const kit::gfx::Geometry& g, const kit::gfx::Triangle& t) {
    return std::all_of(std::begin(t.vertex), std::end(t.vertex),
                       [&g](uint16_t v) { return v < g.positions.size(); });
}

// A run's copies not all in this frame's window are drawn one by one; a run drawn
// merged is marked so that its other copies are passed over.
constexpr size_t kRunDrawn = std::numeric_limits<size_t>::max();
// A run of one copy would save no draw call, so a model that fits just once is not merged.
constexpr int kFewestCopiesToMerge = 2;

// An atomic the frame draws as its own geometry with the default drawing.
bool Mergeable(const kit::gfx::Atomic* atomic) {
    return atomic && atomic->geometry && !atomic->geometry->triangles.empty() &&
           (atomic->flags & kit::gfx::kAtomicRender) && !kit::gfx::AtomicIsSkinned(atomic) &&
           atomic->renderCallBack == kit::gfx::AtomicDefaultRenderCallBack;
}

// How many copies of the model one merged mesh holds: 0 when it cannot merge.
int RunLengthOf(const Clump& model, const std::vector<kit::gfx::Atomic*>& atomics) {
    // A merged mesh is drawn as plain geometry, without the model's callbacks or hidden parts, so
    // a model that uses either has to be drawn copy by copy.
    if (atomics.empty() || model.HasRenderCallbacks() || !model.GetHiddenAtomics().empty() ||
        !std::all_of(atomics.begin(), atomics.end(), Mergeable)) {
        return 0;
    }
    size_t most = 0;
    for (const kit::gfx::Atomic* atomic : atomics) {
        most = std::max(most, atomic->geometry->positions.size());
    }
    // The atomic with the most vertices sets the limit, because each atomic gets a merged mesh of
    // its own and all of them must hold the same copies. An atomic using more than half of
    // kMaxGeometryVertices gives a quotient of 1, and so 0 is returned.
    const int fits = int(std::min<size_t>(ClumpForest::kRunCopies, kit::gfx::kMaxGeometryVertices / most));
    return fits >= kFewestCopiesToMerge ? fits : 0;
}

// A sphere holding every one of `parts`.
kit::gfx::Sphere Enclosing(const std::vector<kit::gfx::Sphere>& parts) {
    // The centre stays that of the first part and only the radius grows, so the sphere encloses
    // everything but is not the smallest one. With a first part of radius 1 and a second of radius
    // 2 whose centre is 3 away, the result is radius 5. The list must not be empty.
    kit::gfx::Sphere all = parts.front();
    for (const kit::gfx::Sphere& part : parts) {
        all.radius = std::max(all.radius, kit::gfx::Length(part.centre - all.centre) + part.radius);
    }
    return all;
}

// Normals turn with the inverse transpose of the placement.
kit::gfx::Matrix NormalMatrixOf(const kit::gfx::Matrix& placement) {
    // Under uneven scaling the placement itself would tilt normals off their surface. Lengths may
    // change here too, which is why AppendCopy normalizes the result.
    const kit::gfx::Matrix inverse = kit::gfx::Invert(placement);
    kit::gfx::Matrix turned;
    turned.right = {inverse.right.x, inverse.up.x, inverse.at.x};
    turned.up = {inverse.right.y, inverse.up.y, inverse.at.y};
    turned.at = {inverse.right.z, inverse.up.z, inverse.at.z};
    return turned;
}

// The model's geometry at `placement`, written into `merged` from vertex `first` and
// triangle `firstTriangle` on.
void AppendCopy(const kit::gfx::Geometry& model, const kit::gfx::Matrix& placement, size_t first,
                size_t firstTriangle, kit::gfx::Geometry& merged) {
    const size_t count = model.positions.size();
    const kit::gfx::Matrix normalMatrix = NormalMatrixOf(placement);
    for (size_t v = 0; v < count; ++v) {
        merged.positions[first + v] = kit::gfx::TransformPoint(placement, model.positions[v]);
        if (!merged.normals.empty()) {
            merged.normals[first + v] =
                kit::gfx::Normalize(kit::gfx::TransformVector(normalMatrix, model.normals[v]));
        }
        if (!merged.prelit.empty()) {
            merged.prelit[first + v] = model.prelit[v];
        }
        for (size_t set = 0; set < merged.uvs.size(); ++set) {
            merged.uvs[set][first + v] = model.uvs[set][v];
        }
    }
    for (size_t t = 0; t < model.triangles.size(); ++t) {
        kit::gfx::Triangle triangle = model.triangles[t];
        for (uint16_t& v : triangle.vertex) {
            // Moves the index on to this copy's vertices: index 5 in the third copy of a
            // 100-vertex model becomes 205. It stays within 16 bits because RunLengthOf limits the
            // copies per mesh.
            v = uint16_t(v + first);
        }
        merged.triangles[firstTriangle + t] = triangle;
    }
}

// One atomic (no frame: its vertices in world space) holding the model's geometry at
// every placement, with the model's materials.
kit::gfx::Atomic* MergedCopies(const kit::gfx::Geometry& model,
                               const std::vector<kit::gfx::Matrix>& placements) {
    const size_t vertices = model.positions.size(), triangles = model.triangles.size();
    kit::gfx::Geometry* merged = kit::gfx::GeometryCreate(int(vertices * placements.size()),
                                                          int(triangles * placements.size()), model.flags);
    if (!merged) {
        return nullptr;
    }
    // Only what the model has (its format bits may promise more).
    if (model.normals.size() != vertices) {
        // An emptied array tells AppendCopy to skip that attribute; otherwise it would read past
        // the end of the model's shorter array.
        merged->normals.clear();
    }
    if (model.prelit.size() != vertices) {
        merged->prelit.clear();
    }
    const size_t sets = std::count_if(model.uvs.begin(), model.uvs.end(),
                                      [vertices](const auto& set) { return set.size() == vertices; });
    merged->uvs.resize(std::min(merged->uvs.size(), sets));
    for (size_t copy = 0; copy < placements.size(); ++copy) {
        AppendCopy(model, placements[copy], copy * vertices, copy * triangles, *merged);
    }
    // Triangles are copied whole, with any material reference they hold, so the materials go in
    // with the model's order unchanged.
    for (kit::gfx::Material* material : model.materials) {
        kit::gfx::GeometryAddMaterial(merged, material);
    }
    kit::gfx::GeometryCalculateBoundingSphere(merged);
    kit::gfx::Atomic* atomic = kit::gfx::AtomicCreate();
    kit::gfx::AtomicSetGeometry(atomic, merged);
    kit::gfx::GeometryDestroy(merged);
    return atomic;
}

} // namespace

ClumpForest::ClumpForest() : instancedClump(std::make_unique<Clump>()) { instancedClump->CreateDummy(); }

// Runs hold their merged atomics as plain pointers, so they have to be destroyed by hand.
ClumpForest::~ClumpForest() { DropRuns(); }

void ClumpForest::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("ClumpForest", name);
    GameElement::Serialize(serializer, name);
    serializer.Hint("filename [Geometry|*.dff]", "");
    serializer.SerializeString("position clump", positionClumpFile);
    serializer.SerializeObject("clump", instancedClump.get());
    serializer.EndSection();
    if (!serializer.IsReading()) {
        return;
    }
    // Set before the position model is tried, since the drawn model may have changed even if
    // loading the spots fails.
    runsStale = true;
    instances.clear();
    positionClump = std::make_unique<Clump>();
    // Without a usable position model the list stays empty, and Render then returns early.
    if (!positionClump->LoadClump(positionClumpFile.c_str(), "", kLoadFlags) || positionClump->IsDummy()) {
        positionClump.reset();
        return;
    }
    // InstancesOf reads bare vertex positions and applies no frame, so the transform has to be
    // dealt with before it runs.
    positionClump->FreezeTransform();
    std::vector<kit::gfx::Atomic*> atomics;
    positionClump->GetAtomics(atomics);
    keyedFor = ChaseSubjects::Get()->GetTrackView();
    instances = InstancesOf(atomics, keyedFor);
}

// Triangles naming a vertex that does not exist are left out. Triangles sharing a centre each give
// a copy, so duplicates are kept.
std::vector<ClumpForest::Instance> ClumpForest::InstancesOf(const std::vector<kit::gfx::Atomic*>& atomics,
                                                            const TrackView* track) {
    std::vector<Instance> list;
    for (const kit::gfx::Atomic* atomic : atomics) {
        const kit::gfx::Geometry* g = atomic ? atomic->geometry : nullptr;
        if (!g) {
            continue;
        }
        list.reserve(list.size() + g->triangles.size());
        for (const kit::gfx::Triangle& t : g->triangles) {
            if (NamesItsVertices(*g, t)) {
                list.push_back({TriangleCentre(*g, t), 1.0f, 0.0f});
            }
        }
    }
    KeyInstances(list, track);
    return list;
}

// The ascending order is what the window search in VisibleInstances relies on. Without a track
// every key is 0, and the stable sort then leaves the list in its given order.
void ClumpForest::KeyInstances(std::vector<Instance>& list, const TrackView* track) {
    for (Instance& instance : list) {
        instance.trackPosition =
            track ? track_window::WrapLapFraction(track->WorldToTrackSpace(instance.position)) : 0.0f;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Instance& a, const Instance& b) { return a.trackPosition < b.trackPosition; });
}

void ClumpForest::SetInstances(std::vector<Instance> list, const TrackView* track) {
    KeyInstances(list, track);
    instances = std::move(list);
    keyedFor = track;
    runsStale = true;
}

void ClumpForest::VisibleInstances(const std::vector<Instance>& list, std::vector<size_t>& out) {
    VisibleInstances(list, WorldPVS::GetCameraTrackPosition(), WorldPVS::GetTrackLength(), out);
}

// Measures how far the key lies from a point kViewOffset metres ahead of the camera, taking the
// shortest way round the lap. With that point at 0.99 and a key of 0.01, e is -0.98 and e + 1 is
// 0.02, so 0.02 is compared. An unknown lap length puts every copy in range.
bool ClumpForest::IsInViewRange(float key, float camera, float length) {
    if (!(length > 0)) {
        return true;
    }
    const float e = key - (camera + kViewOffset / length);
    const float nearest = std::min({std::fabs(e), std::fabs(e - 1), std::fabs(e + 1)});
    return nearest <= kViewDistance / length;
}

void ClumpForest::VisibleInstances(const std::vector<Instance>& list, float camera, float length,
                                   std::vector<size_t>& out) {
    out.clear();
    auto inRange = [camera, length](const Instance& instance) {
        return IsInViewRange(instance.trackPosition, camera, length);
    };
    // With no lap length the value 1 forces the full scan below.
    const float half = length > 0 ? kViewDistance / length + kSearchMargin : 1.0f;
    // A window of half a lap to either side covers the whole lap, and its wrapped ends would meet
    // or cross: centre 0.3 and half 0.5 give 0.8 for both. The search could not tell that from an
    // empty window, so each copy is tested instead.
    if (half >= 0.5f) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (inRange(list[i])) {
                out.push_back(i);
            }
        }
        return;
    }
    const float centre = camera + kViewOffset / length;
    const auto key = [](const Instance& instance) { return instance.trackPosition; };
    // Across the start line the first end is the larger one: centre 0.01 and half 0.05 give 0.96
    // and 0.06.
    const track_window::Stretch stretch = track_window::StretchBetween(
        list, track_window::WrapLapFraction(centre - half), track_window::WrapLapFraction(centre + half), key);
    track_window::ForEachIn(stretch, list.size(), [&](size_t i) {
        if (inRange(list[i])) {
            out.push_back(i);
        }
    });
}

// Catches a track that appeared or changed after the list was keyed. With no current track the old
// keys stay. Sorting again moves copies to other indices, so the runs have to be rebuilt as well.
void ClumpForest::KeyForCurrentTrack() {
    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    if (track && track != keyedFor) {
        keyedFor = track;
        KeyInstances(instances, track);
        runsStale = true;
    }
}

void ClumpForest::DropRuns() {
    for (Run& run : runs) {
        for (kit::gfx::Atomic* atomic : run.atomics) {
            kit::gfx::AtomicDestroy(atomic);
        }
    }
    runs.clear();
    copySpheres.clear();
    runLength = 0;
}

// Cuts the sorted list into runs of runLength copies, the last possibly shorter: 100 copies at a
// length of 32 give runs starting at 0, 32, 64 and 96, the last holding 4. If merging is
// impossible or fails, no runs remain and DrawVisible draws copy by copy.
void ClumpForest::MakeRuns() {
    DropRuns();
    // Cleared before the work, so a model that cannot merge is not tried again each frame.
    runsStale = false;
    std::vector<kit::gfx::Atomic*> atomics;
    instancedClump->GetAtomics(atomics);
    runLength = RunLengthOf(*instancedClump, atomics);
    if (runLength == 0) {
        return;
    }
    const auto length = size_t(runLength);
    std::vector<std::vector<kit::gfx::Matrix>> placements(atomics.size());
    for (size_t first = 0; first < instances.size(); first += length) {
        Run run;
        run.first = first;
        run.count = std::min(length, instances.size() - first);
        for (auto& list : placements) {
            list.clear();
        }
        for (size_t i = first; i < first + run.count; ++i) {
            // The one shared model is moved to each spot in turn to read its matrices and spheres
            // there. It is left at the last spot, which is harmless because DrawCopy sets the
            // position itself.
            instancedClump->SetPosition(instances[i].position);
            instancedClump->Update(0.0f);
            std::vector<kit::gfx::Sphere> parts;
            for (size_t a = 0; a < atomics.size(); ++a) {
                placements[a].push_back(atomics[a]->frame ? kit::gfx::FrameGetLTM(atomics[a]->frame)
                                                          : kit::gfx::Matrix{});
                parts.push_back(kit::gfx::AtomicGetWorldBoundingSphere(atomics[a]));
            }
            // Pushed once per copy in list order, so copySpheres[i] belongs to instances[i].
            copySpheres.push_back(Enclosing(parts));
        }
        for (size_t a = 0; a < atomics.size(); ++a) {
            if (kit::gfx::Atomic* merged = MergedCopies(*atomics[a]->geometry, placements[a])) {
                run.atomics.push_back(merged);
            }
        }
        const bool whole = run.atomics.size() == atomics.size();
        runs.push_back(std::move(run));
        if (!whole) { // copy by copy, rather than a run short of a part
            DropRuns();
            return;
        }
    }
}

// The update with zero seconds comes between placing and drawing, so the new position takes effect
// without advancing time.
void ClumpForest::DrawCopy(size_t index) {
    instancedClump->SetPosition(instances[index].position);
    instancedClump->Update(0.0f);
    instancedClump->Render();
}

// Usable only while runs exist, since DropRuns empties the spheres with them.
bool ClumpForest::CopyInView(size_t index) const {
    const kit::gfx::Sphere& sphere = copySpheres[index];
    return kit::gfx::CameraFrustumTestSphere(kit::gfx::CameraGetCurrent(), sphere.centre, sphere.radius) !=
           kit::gfx::kFrustumOutside;
}

void ClumpForest::DrawRun(const Run& run) {
    size_t inView = 0;
    for (size_t i = run.first; i < run.first + run.count; ++i) {
        inView += CopyInView(i);
    }
    if (inView == 0) {
        return;
    }
    // A merged mesh is drawn whole, including its copies outside the view. When too small a share
    // is in view, drawing those few separately costs less geometry.
    if (float(inView) < kMergedShareInView * float(run.count)) {
        for (size_t i = run.first; i < run.first + run.count; ++i) {
            if (CopyInView(i)) {
                DrawCopy(i);
            }
        }
        return;
    }
    for (kit::gfx::Atomic* atomic : run.atomics) {
        kit::gfx::AtomicRender(atomic);
    }
    copiesInRuns += run.count;
}

void ClumpForest::DrawVisible() {
    copiesInRuns = 0;
    // No spheres exist in this case, so the copies are drawn without the view test.
    if (runs.empty()) {
        for (size_t i : visible) {
            DrawCopy(i);
        }
        return;
    }
    const auto length = size_t(runLength);
    shownInRun.assign(runs.size(), 0);
    // Counts how many copies of each run are in range; dividing the index by the run length finds
    // the run, so copy 70 at a length of 32 belongs to run 2.
    for (size_t i : visible) {
        ++shownInRun[i / length];
    }
    for (size_t i : visible) {
        size_t& shown = shownInRun[i / length];
        const Run& run = runs[i / length];
        if (shown == kRunDrawn) {
            continue;
        }
        // Part of this run is out of range, and the merged mesh would show those copies too, so
        // just the ones in range are drawn.
        if (shown < run.count) {
            if (CopyInView(i)) {
                DrawCopy(i);
            }
            continue;
        }
        DrawRun(run);
        // Marks the run through the reference into shownInRun, even if DrawRun found nothing in
        // view, so its remaining copies do not draw it again.
        shown = kRunDrawn;
    }
}

void ClumpForest::Render() {
    // Emptied before the early return, so that a frame that draws nothing does not keep the last
    // frame's results.
    visible.clear();
    copiesInRuns = 0;
    if (GameParameters::Instance()->player_count != kOnePlayer || instances.empty()) {
        return;
    }
    // The order matters: keying may re-sort the list, the runs are cut from the sorted list, and
    // the visible indices must refer to both.
    KeyForCurrentTrack();
    if (runsStale) {
        MakeRuns();
    }
    VisibleInstances(instances, WorldPVS::GetCameraTrackPosition(), track_window::LapLength(keyedFor),
                     visible);
    DrawVisible();
}
