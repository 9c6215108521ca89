#include "elements/ClumpForest.h"

#include "core/Serializer.h"
#include "elements/TrackWindow.h"
#include "game/GameParameters.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "render/ChaseSubjects.h"
#include "render/TrackView.h"
#include "render/WorldPVS.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kOnePlayer = 1;
// The searched window reaches this far (lap fraction) beyond the view range, so that
// rounding at its ends leaves no copy out; each copy found is tested exactly.
constexpr float kSearchMargin = 1e-4f;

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

} // namespace

ClumpForest::ClumpForest() : instancedClump(std::make_unique<Clump>()) { instancedClump->CreateDummy(); }

ClumpForest::~ClumpForest() = default;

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
    instances.clear();
    positionClump = std::make_unique<Clump>();
    if (!positionClump->LoadClump(positionClumpFile.c_str(), "", kLoadFlags) || positionClump->IsDummy()) {
        positionClump.reset();
        return;
    }
    positionClump->FreezeTransform();
    std::vector<kit::gfx::Atomic*> atomics;
    positionClump->GetAtomics(atomics);
    keyedFor = ChaseSubjects::Get()->GetTrackView();
    instances = InstancesOf(atomics, keyedFor);
}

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
}

void ClumpForest::VisibleInstances(const std::vector<Instance>& list, std::vector<size_t>& out) {
    VisibleInstances(list, WorldPVS::GetCameraTrackPosition(), WorldPVS::GetTrackLength(), out);
}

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
    const float half = length > 0 ? kViewDistance / length + kSearchMargin : 1.0f;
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
    const track_window::Stretch stretch = track_window::StretchBetween(
        list, track_window::WrapLapFraction(centre - half), track_window::WrapLapFraction(centre + half), key);
    track_window::ForEachIn(stretch, list.size(), [&](size_t i) {
        if (inRange(list[i])) {
            out.push_back(i);
        }
    });
}

void ClumpForest::KeyForCurrentTrack() {
    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    if (track && track != keyedFor) {
        keyedFor = track;
        KeyInstances(instances, track);
    }
}

void ClumpForest::Render() {
    visible.clear();
    if (GameParameters::Instance()->player_count != kOnePlayer || instances.empty()) {
        return;
    }
    KeyForCurrentTrack();
    VisibleInstances(instances, WorldPVS::GetCameraTrackPosition(), track_window::LapLength(keyedFor), visible);
    for (size_t i : visible) {
        instancedClump->SetPosition(instances[i].position);
        instancedClump->Update(0.0f);
        instancedClump->Render();
    }
}
