// The null device: draws nothing, records what is set and drawn, and can be told
// to refuse raster creations.
#include "kit/gfx/detail/device.h"
#include "kit/gfx/null.h"

#include <algorithm>

namespace kit::gfx {
namespace {

// Held at file scope, so every NullDevice writes to the same record and it can still be read after
// a device is destroyed.
NullRecord record;
int failType = 0;
int failCount = 0;
int failSkip = 0;
std::vector<VideoMode> modes = {{800, 600, 32, 0, 60, kFormat8888}};

class NullDevice : public detail::Device {
public:
    bool Open(void*) override {
        // Only the record starts afresh here; the failure settings and the mode list carry over
        // from before the open.
        record = NullRecord{};
        return true;
    }
    void Close() override {}
    std::vector<VideoMode> VideoModes() override { return modes; }
    bool ApplyVideoMode(const VideoMode&) override { return true; }
    bool CreateRaster(Raster* raster) override {
        // The order of the tests matters: failSkip drops only for a matching type while refusals
        // remain. With count 2 and skip 1, the first matching create succeeds, the next two fail,
        // and later ones succeed because failCount is 0.
        if (failCount > 0 && (failType == 0 || failType == (raster->type & kRasterTypeMask)) &&
            failSkip-- <= 0) {
            --failCount;
            return false;
        }
        return true;
    }
    void DestroyRaster(Raster*) override {}
    bool ReadBack(Raster*) override { return true; }
    bool BeginUpdate(Camera*) override { return true; }
    void EndUpdate(Camera*) override {}
    bool Clear(Camera*, Rgba, int) override {
        ++record.clears;
        return true;
    }
    bool Draw(Camera*, const detail::DrawCall& call, const int32_t* states) override {
        NullDraw draw;
        draw.primitive = call.primitive;
        draw.vertexCount = call.vertexCount;
        draw.indexCount = call.indexCount;
        draw.threeD = !call.twoD;
        draw.textureRaster = states[kStateTextureRaster];
        // Vertices are flattened, so vertex i starts at clip[4 * i] and uvs[2 * i], with its
        // colour at colours[i].
        for (int i = 0; i < call.vertexCount; ++i) {
            const detail::DrawVertex& v = call.vertices[i];
            draw.clip.insert(draw.clip.end(), {v.x, v.y, v.z, v.w});
            draw.colours.push_back(v.colour);
            draw.uvs.insert(draw.uvs.end(), {v.u, v.v});
        }
        std::copy(&call.uvMatrix[0][0], &call.uvMatrix[0][0] + 6, &draw.uvMatrix[0][0]);
        draw.colourWriteMask = states[kStateColourWriteMask];
        draw.textureAlphaOne = states[kStateTextureAlphaOne];
        draw.depthAtFarPlane = states[kStateDepthAtFarPlane];
        draw.onlyWhereDrawn = states[kStateOnlyWhereDrawn];
        draw.textureFilter = states[kStateTextureFilter];
        draw.vertexAlpha = states[kStateVertexAlpha];
        draw.kernel = states[kStateTextureKernel];
        record.draws.push_back(std::move(draw));
        return true;
    }
    bool Show(Camera*, void*, int) override {
        ++record.shows;
        return true;
    }
    // Calls are appended in order, repeats included.
    void StateSet(int state, int32_t value) override { record.stateSets.emplace_back(state, value); }
};

} // namespace

// The reference is to the live record, so a later Open empties what the caller sees.
NullRecord& NullDeviceRecord() { return record; }

// Type 0 matches every raster, and a count of 0 turns refusals off. Each call replaces whatever
// was left of the previous setting.
void NullDeviceFailRasterCreates(int type, int count, int skip) {
    failType = type;
    failCount = count;
    failSkip = skip;
}

void NullDeviceSetVideoModes(const std::vector<VideoMode>& list) { modes = list; }

namespace detail {
std::unique_ptr<Device> MakeNullDevice() { return std::make_unique<NullDevice>(); }
} // namespace detail

} // namespace kit::gfx
