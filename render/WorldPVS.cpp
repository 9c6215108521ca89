// Segment masks of the world sectors, the frame mask and the view-range test.
#include "render/WorldPVS.h"

#include "core/Debug.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "render/DisplaySettings.h"
#include "render/RwTextureUtil.h"
#include "render/TrackView.h"
#include "render/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// frameMask starts with all bits set, so until the first RenderWorld the filter draws each sector
// with a nonzero mask. previous holds the callback that SectorFilter replaced.
struct VisState {
    const TrackView* track = nullptr;
    float trackLength = 0;
    float cameraTrackPosition = 0;
    bool looksBack = false;
    uint64_t frameMask = ~0ull;
    int firstVisible = 0;
    kit::gfx::SectorRenderCallBack previous = nullptr;
    std::map<kit::gfx::Material*, bool> transparency;
};

VisState& State() {
    static VisState state;
    return state;
}

constexpr float kSampleLead = 0.0015625f;   // a tenth of a segment before the start
constexpr float kSegmentReach = 0.0171875f; // 1.1 segment lengths
constexpr float kAlongTrack = 50.0f;
constexpr float kAcrossTrack = 200.0f;

// The second modulo is needed because % keeps the sign: -2 stays -2 and then becomes 62, while 65
// becomes 1.
int Wrap(int segment) {
    return ((segment % WorldPVS::kSegments) + WorldPVS::kSegments) % WorldPVS::kSegments;
}

// A sector sharing no bit with the frame mask is returned undrawn; the others go on to the
// replaced callback.
kit::gfx::WorldSector* SectorFilter(kit::gfx::WorldSector* sector) {
    if (WorldPVS::GetSectorMask(sector) & State().frameMask) {
        kit::gfx::SectorRenderCallBack previous =
            State().previous ? State().previous : kit::gfx::WorldSectorDefaultRenderCallBack;
        return previous(sector);
    }
    return sector;
}

// Looks for a sector vertex in a box around sample points on the track. The box is turned to the
// track's direction and lies in the ground plane, so height plays no part. Steps of 0.11 segments
// run from a tenth before the segment's start to the start of the next one. Only vertices count,
// not faces that cross the box.
bool InSegment(const kit::gfx::WorldSector* sector, const TrackView& track, int segment) {
    float s0 = float(segment) / WorldPVS::kSegments, s1 = s0 + kSegmentReach;
    float step = (s1 - s0) * 0.1f;
    for (float t = s0 - kSampleLead; t < s1; t += step) {
        Vector3 point, direction;
        track.TrackSpaceToWorld(t, 0.0f, point, direction);
        direction.y = 0;
        float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
        if (length <= 0)
            continue;
        float dx = direction.x / length, dz = direction.z / length;
        // side = direction x (0, 1, 0)
        float sx = -dz, sz = dx;
        for (const kit::gfx::V3& v : sector->positions) {
            float ex = point.x - v.x, ez = point.z - v.z;
            if (std::fabs(ex * dx + ez * dz) < kAlongTrack && std::fabs(ex * sx + ez * sz) < kAcrossTrack)
                return true;
        }
    }
    return false;
}

} // namespace

void WorldPVS::RegisterPlugin() { kit::gfx::WorldSectorRegisterPlugin(kPluginId, 8); }

void WorldPVS::SetTrack(const TrackView* track) { State().track = track; }

void WorldPVS::Reset() {
    VisState& state = State();
    state = VisState();
}

// A sector too far from the track for the box test would get no bits and be filtered out in each
// frame, so its vertices are projected onto the track and the segments they span are marked.
uint64_t WorldPVS::ComputeSectorMask(const kit::gfx::WorldSector* sector, const TrackView& track) {
    uint64_t mask = 0;
    for (int i = 0; i < kSegments; ++i) {
        if (InSegment(sector, track, i))
            mask |= 1ull << i;
    }
    if (mask || sector->positions.empty())
        return mask;
    float smallest = 2, largest = -1;
    for (const kit::gfx::V3& v : sector->positions) {
        float d = track.WorldToTrackSpace({v.x, v.y, v.z});
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
    }
    // A spread over half a lap is taken as crossing the start line. Vertices at 0.02 and 0.97
    // become the range -0.03 to 0.02, segments -2 to 1, which Wrap turns into 62, 63, 0 and 1.
    if (largest - smallest > 0.5f) {
        float low = largest - 1;
        largest = smallest;
        smallest = low;
    }
    // Floor and an inclusive end, so a sector inside one segment gets its bit.
    int first = int(std::floor(smallest * kSegments)), last = int(std::floor(largest * kSegments));
    last = std::min(last, first + kSegments - 1);
    for (int j = first; j <= last; ++j)
        mask |= 1ull << Wrap(j);
    return mask;
}

// Reads the low word first, as SetupVisData stores it. Without plugin data the mask is 0, which
// fails the filter.
uint64_t WorldPVS::GetSectorMask(kit::gfx::WorldSector* sector) {
    uint8_t* data = kit::gfx::WorldSectorGetPluginData(sector, kPluginId);
    if (!data)
        return 0;
    uint32_t low, high;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + 4, 4);
    return uint64_t(low) | uint64_t(high) << 32;
}

// Before instancing this stores the sector masks; on an instanced world it installs the filter
// that reads them, so a world needs a call in each state, in that order. Set the track before the
// first, or the masks come out full.
void WorldPVS::SetupVisData(World* world) {
    kit::gfx::World* rpWorld = world ? world->GetRpWorld() : nullptr;
    if (!rpWorld)
        return;
    VisState& state = State();
    if (!world->IsInstanced()) {
        DebugTrace("Setting up vis data [\n");
        for (kit::gfx::WorldSector* sector : rpWorld->sectors) {
            uint64_t mask = state.track ? ComputeSectorMask(sector, *state.track) : ~0ull;
            uint8_t* data = kit::gfx::WorldSectorGetPluginData(sector, kPluginId);
            if (!data)
                continue;
            uint32_t low = uint32_t(mask), high = uint32_t(mask >> 32);
            std::memcpy(data, &low, 4);
            std::memcpy(data + 4, &high, 4);
        }
        DebugTrace("]\n");
    } else {
        state.previous = kit::gfx::WorldGetSectorRenderCallBack(rpWorld);
        kit::gfx::WorldSetSectorRenderCallBack(rpWorld, SectorFilter);
    }
    state.trackLength = state.track ? state.track->GetLength() : 0.0f;
    state.transparency.clear();
    for (kit::gfx::Material* material : rpWorld->materials) {
        state.transparency[material] =
            material->texture && RwTextureUtil::IsRwTextureTransparent(material->texture);
    }
}

void WorldPVS::SetCameraTrackPosition(float position, bool looksBack) {
    State().cameraTrackPosition = position;
    State().looksBack = looksBack;
}

float WorldPVS::GetCameraTrackPosition() { return State().cameraTrackPosition; }

float WorldPVS::GetTrackLength() { return State().trackLength; }

// Counts whole segments: with a track length of 3200 and a cull distance of 220, 4.4 becomes 4.
// Clamping before the int conversion keeps huge distances in range.
int WorldPVS::VisibleSegments(float trackLength, float cullDistance) {
    if (!(trackLength > 0))
        return kSegments; // no track: everything is near
    float n = std::trunc(cullDistance / (trackLength / kSegments));
    return int(std::clamp(n, 0.0f, float(kSegments)));
}

// Subtracting 0.15 holds the camera in the previous segment until it is that far into the next. At
// position 0.5 with four segments, 31.85 gives 31, so the mask covers 31 to 34, or 28 to 31
// looking back. A count of zero gives an empty mask.
uint64_t WorldPVS::ComputeFrameMask(float position, bool looksBack, int segments) {
    segments = std::clamp(segments, 0, kSegments);
    int camera = int(std::trunc(position * kSegments - 0.15f)) % kSegments;
    if (camera < 0)
        camera += kSegments;
    int first = Wrap(looksBack ? camera - (segments - 1) : camera);
    State().firstVisible = first;
    uint64_t mask = 0;
    for (int i = 0; i < segments; ++i)
        mask |= 1ull << Wrap(first + i);
    return mask;
}

uint64_t WorldPVS::GetFrameMask() { return State().frameMask; }

// The mask must be set before Render, because SectorFilter reads it while the sectors are drawn.
void WorldPVS::RenderWorld(World* world) {
    VisState& state = State();
    int n = VisibleSegments(state.trackLength, DisplaySettings::Instance()->instancingCullDist);
    state.frameMask = ComputeFrameMask(state.cameraTrackPosition, state.looksBack, n);
    kit::gfx::RenderStateSet(kit::gfx::kStateTextureFilter, kit::gfx::kFilterLinearMipLinear);
    if (world)
        world->Render();
}

// Measures the short way round the lap. With the camera at 0.98, a position of 0.02 and a length
// of 3000, the gap is 0.04 laps or 120, inside a distance of 150.
bool WorldPVS::IsInViewRange(float trackPosition, float distance, float offset) {
    float length = State().trackLength;
    if (!(length > 0))
        return true;
    float c = State().cameraTrackPosition + offset / length;
    float e = trackPosition - c;
    float nearest = std::min({std::fabs(e), std::fabs(e - 1), std::fabs(e + 1)});
    return nearest <= distance / length;
}

// A material missing from the table counts as opaque.
bool WorldPVS::IsMaterialTransparent(kit::gfx::Material* material) {
    auto found = State().transparency.find(material);
    return found != State().transparency.end() && found->second;
}
