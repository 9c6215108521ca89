#include "physics/TrackWorld.h"

#include "core/Debug.h"

// Stand-in until the graphics kit reads worlds: no collision world can be read yet.
bool ReadCollisionWorld(const std::vector<uint8_t>& bytes, CollisionWorld& world) {
    world = {};
    DebugError("ReadCollisionWorld - no world reader for %d bytes\n", int(bytes.size()));
    return false;
}
