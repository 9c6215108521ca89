// The track's readers on any bytes: the first byte picks the collision cache
// "collision.dat" (with and without a world to be stale against), a spline chunk, or
// a collision world (read, collected and welded). Each gives a well-formed result or
// none, never reads past the input (the input is copied to a block of its exact size).
#include "kit/gfx/engine.h"
#include "kit/gfx/spline.h"
#include "kit/io/stream.h"
#include "physics/Track.h"
#include "physics/TrackWorld.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>

namespace {

void CheckGeometry(const CollisionGeometry& geometry) {
    int64_t sum = 0;
    for (int count : geometry.subPartCounts) {
        fuzz::Check(count >= 0);
        sum += count;
    }
    fuzz::Check(sum == geometry.GetTriangleCount());
    for (uint32_t index : geometry.indices) {
        fuzz::Check(index < geometry.vertices.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    kit::gfx::SetLogHook([](const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    if (size == 0) {
        return 0;
    }
    const std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: {
        CollisionGeometry geometry;
        std::vector<std::string> names;
        std::string reason;
        const uint32_t world = 7;
        for (const uint32_t* crc : {static_cast<const uint32_t*>(nullptr), &world}) {
            if (Track::DecodeCollisionFile(bytes, crc, geometry, names, reason)) {
                CheckGeometry(geometry);
                for (const std::string& name : names) {
                    fuzz::Check(name.size() <= size_t(Track::kMaterialNameLength) + 1);
                }
                for (const Vector3& v : geometry.vertices) {
                    fuzz::Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
                }
            }
        }
        break;
    }
    case 1: {
        kit::io::ChunkHeader header;
        std::span<const uint8_t> body;
        if (kit::io::FindChunk(bytes, kit::gfx::kChunkSpline, header, body)) {
            if (kit::gfx::Spline* spline = kit::gfx::SplineRead(body, header.version)) {
                fuzz::Check(!spline->points.empty());
                kit::gfx::SplineFindPosition(spline, kit::gfx::kSplinePathSmooth, 0.5f);
                kit::gfx::SplineDestroy(spline);
            }
        }
        break;
    }
    default: {
        CollisionWorld world;
        if (ReadCollisionWorld(bytes, world)) {
            CollisionGeometry geometry = Track::CollectGeometry(world);
            CheckGeometry(geometry);
            Track::OptimizeGeometry(geometry);
            CheckGeometry(geometry);
        }
        break;
    }
    }
    return 0;
}
