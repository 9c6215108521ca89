#pragma once
// World visibility along the track. The lap is cut into 64 equal segments; every
// sector of the level world carries (as an 8-byte sector plugin, two int32 words:
// segments 0-31 and 32-63) the mask of the segments near it. Each frame the
// segments ahead of the camera (or behind, when it looks back) make the frame mask,
// and the sector filter, installed on an instanced world, draws only the sectors
// that share a segment with it. Game elements ask IsInViewRange whether a track
// position lies within a display distance of the camera.
#include "core/Singleton.h"

#include <cstdint>
#include <map>

namespace kit::gfx {
class Material;
class WorldSector;
} // namespace kit::gfx

class TrackView;
class World;

class WorldPVS : public Singleton<WorldPVS> {
public:
    static constexpr uint32_t kPluginId = 0xBABEFACE;
    static constexpr int kSegments = 64;

    // Registers the sector plugin (graphics start-up, before the engine opens).
    static void RegisterPlugin();
    // The track the masks are measured along (null: none, every segment visible).
    static void SetTrack(const TrackView* track);
    static void SetupVisData(World* world);
    static void RenderWorld(World* world);
    static bool IsInViewRange(float trackPosition, float distance, float offset);
    static bool IsMaterialTransparent(kit::gfx::Material* material);

    static void SetCameraTrackPosition(float position, bool looksBack);
    // The camera's lap fraction the frame set (0 before any).
    static float GetCameraTrackPosition();
    // The length of the track the masks are measured along (0 without one).
    static float GetTrackLength();
    // The frame mask for a camera at lap fraction `position` seeing `segments`
    // segments (taken into 1..64), ahead or behind.
    static uint64_t ComputeFrameMask(float position, bool looksBack, int segments);
    // The number of segments seen with the instancing distance over the track.
    static int VisibleSegments(float trackLength, float cullDistance);
    static uint64_t ComputeSectorMask(const kit::gfx::WorldSector* sector, const TrackView& track);
    static uint64_t GetSectorMask(kit::gfx::WorldSector* sector);
    static uint64_t GetFrameMask();
    // Forgets the track, the map and the frame (level exit, tests).
    static void Reset();
};
