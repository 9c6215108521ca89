// Rasters: CPU pixels with a lazily made device copy; handles for the
// texture-raster render state.
#include "kit/gfx/raster.h"

#include "kit/gfx/detail/device.h"

#include <cstring>
#include <unordered_map>

namespace kit::gfx {
namespace {

// Maps handles to live rasters. RasterCreate adds an entry and RasterDestroy removes it; being a
// local static, the map is built on first use.
std::unordered_map<int32_t, Raster*>& Handles() {
    static std::unordered_map<int32_t, Raster*> handles;
    return handles;
}
// Starts at 1 because handle 0 stands for no raster. Serials are not given out again after a
// destroy, so an old handle does not find a newer raster.
uint64_t nextSerial = 1;

bool IsColour(int type) { return (type & kRasterTypeMask) != kRasterZBuffer; }

// The palette flags are tested first and win over the pixel format. 888 reports 32, matching its
// four stored bytes per pixel; the depth argument counts only when the format names none.
int DepthOfFormat(int format, int depth) {
    if (format & kFormatPal4)
        return 4;
    if (format & kFormatPal8)
        return 8;
    switch (format & kFormatPixelMask) {
    case kFormat565:
        return 16;
    case kFormat888:
        return 32;
    case kFormat8888:
        return 32;
    default:
        return depth ? depth : 32;
    }
}

// Non-palettised colour takes four bytes per pixel whatever its format, so a 64 x 64 raster in 565
// still holds 16384 bytes. Palettised pixels take one byte each, even with 16 entries.
void AllocateStorage(Raster* r) {
    r->pixels.clear();
    r->palette.clear();
    if (!IsColour(r->type)) {
        return; // depth and stencil live on the device only
    }
    if (RasterIsPalettised(r)) {
        r->pixels.assign(size_t(r->width) * r->height, 0);
        r->palette.assign((r->format & kFormatPal4) ? 16 : 256, Rgba{0, 0, 0, 255});
    } else {
        r->pixels.assign(size_t(r->width) * r->height * 4, 0);
    }
    // The fresh CPU pixels are now the valid copy. Clearing deviceDirty keeps RasterLock from
    // reading device contents back over them.
    r->cpuDirty = true;
    r->deviceDirty = false;
}

} // namespace

namespace detail {
Raster* RasterFromHandle(int32_t handle) {
    auto it = Handles().find(handle);
    return it == Handles().end() ? nullptr : it->second;
}
} // namespace detail

int32_t RasterHandle(const Raster* raster) { return raster ? int32_t(raster->serial) : 0; }

Raster* RasterCreate(int width, int height, int depth, int flags) {
    if (width < 0 || height < 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    auto* r = new Raster();
    r->width = width;
    r->height = height;
    r->type = flags & kRasterTypeMask;
    r->format = flags & ~kRasterTypeMask;
    if (IsColour(r->type)) {
        // Without a named format, depth 16 selects 565 and other depths 8888, so a request for
        // depth 24 ends up with depth 32 and hasAlpha set.
        if ((r->format & kFormatPixelMask) == kFormatDefault && depth != 16 && !RasterIsPalettised(r)) {
            r->format |= kFormat8888;
        } else if ((r->format & kFormatPixelMask) == kFormatDefault && depth == 16) {
            r->format |= kFormat565;
        }
        r->depth = DepthOfFormat(r->format, depth);
        r->hasAlpha = (r->format & kFormatPixelMask) == kFormat8888;
    } else {
        r->depth = 24;
    }
    AllocateStorage(r);
    // The serial is set before the device sees the raster, but the handle is entered only after
    // creation succeeds, so a failure leaves no entry pointing at deleted memory.
    r->serial = nextSerial++;
    if (detail::Device* device = detail::CurrentDevice(); device && !device->CreateRaster(r)) {
        delete r;
        return nullptr;
    }
    Handles()[int32_t(r->serial)] = r;
    return r;
}

void RasterDestroy(Raster* raster) {
    if (!raster) {
        return;
    }
    // The device lets go of its copy while the raster still exists, and the handle is erased
    // before the delete so that RasterFromHandle cannot return a dangling pointer.
    if (detail::Device* device = detail::CurrentDevice()) {
        device->DestroyRaster(raster);
    }
    Handles().erase(int32_t(raster->serial));
    delete raster;
}

Raster* RasterSubRaster(Raster* sub, Raster* parent, int x, int y, int width, int height) {
    if (!sub || !parent) {
        return nullptr;
    }
    // Offsets are stored relative to the root, never to another sub-raster. With a parent at (10,
    // 20) in its root, x = 5 and y = 5 give (15, 25).
    Raster* root = RasterGetRoot(parent);
    int ox = x + (parent == root ? 0 : parent->offsetX);
    int oy = y + (parent == root ? 0 : parent->offsetY);
    if (x < 0 || y < 0 || width < 0 || height < 0 || ox + width > root->width || oy + height > root->height) {
        return nullptr;
    }
    // The sub-raster gives up its own device copy and pixels, since from here on it is a window
    // onto the root's storage.
    if (detail::Device* device = detail::CurrentDevice()) {
        device->DestroyRaster(sub);
    }
    sub->pixels.clear();
    sub->palette.clear();
    sub->parent = root;
    sub->offsetX = ox;
    sub->offsetY = oy;
    sub->width = width;
    sub->height = height;
    sub->depth = root->depth;
    sub->format = root->format;
    sub->hasAlpha = root->hasAlpha;
    return sub;
}

bool RasterResize(Raster* raster, int width, int height) {
    // A sub-raster owns no pixels, so only a root can be resized.
    if (!raster || raster->parent || width < 0 || height < 0 || width > 16384 || height > 16384) {
        return false;
    }
    if (detail::Device* device = detail::CurrentDevice()) {
        device->DestroyRaster(raster);
    }
    raster->width = width;
    raster->height = height;
    // Old contents are not kept: the storage comes back zeroed at the new size and marked for the
    // device.
    AllocateStorage(raster);
    return true;
}

// One step up is enough, because RasterSubRaster stores the root itself as parent.
Raster* RasterGetRoot(Raster* raster) { return raster && raster->parent ? raster->parent : raster; }
const Raster* RasterGetRoot(const Raster* raster) {
    return raster && raster->parent ? raster->parent : raster;
}
int RasterGetWidth(const Raster* raster) { return raster->width; }
int RasterGetHeight(const Raster* raster) { return raster->height; }
int RasterGetDepth(const Raster* raster) { return raster->depth; }
int RasterGetType(const Raster* raster) { return raster->type; }
int RasterGetFormat(const Raster* raster) { return raster->format; }
bool RasterIsPalettised(const Raster* raster) { return raster->format & (kFormatPal4 | kFormatPal8); }

// Rows are as long as the root's, so a 32-wide window in a 256-wide RGBA raster has a stride of
// 1024, not 128.
int RasterGetStride(const Raster* raster) {
    const Raster* root = RasterGetRoot(raster);
    return root->width * (RasterIsPalettised(root) ? 1 : 4);
}

void RasterSetHasAlpha(Raster* raster, bool hasAlpha) { raster->hasAlpha = hasAlpha; }
bool RasterGetHasAlpha(const Raster* raster) { return raster->hasAlpha; }

// Gives a pointer to the raster's first pixel inside the root's storage. A negative lockedLevel
// means unlocked; a second lock before RasterUnlock returns null, as do depth rasters and levels
// other than 0.
uint8_t* RasterLock(Raster* raster, int level, int mode) {
    if (!raster || level != 0 || raster->lockedLevel >= 0 || !IsColour(raster->type)) {
        return nullptr;
    }
    Raster* root = RasterGetRoot(raster);
    // Drawing on the device leaves the CPU pixels out of date, so they are fetched before the
    // caller sees them.
    if (root->deviceDirty) {
        if (detail::Device* device = detail::CurrentDevice()) {
            device->ReadBack(root);
        }
        root->deviceDirty = false;
    }
    if (root->pixels.empty()) {
        return nullptr;
    }
    raster->lockedLevel = level;
    raster->lockMode = mode;
    int bytes = RasterIsPalettised(root) ? 1 : 4;
    // Skips whole root rows, then pixels: offset (15, 25) in a 256-wide RGBA root is (25 * 256 +
    // 15) * 4 = 25660 bytes.
    return root->pixels.data() + (size_t(raster->offsetY) * root->width + raster->offsetX) * bytes;
}

Raster* RasterUnlock(Raster* raster) {
    if (!raster || raster->lockedLevel < 0) {
        return nullptr;
    }
    if (raster->lockMode & kLockWrite) {
        // The mark goes on the root, which owns the pixels, even when a sub-raster was locked. A
        // read-only lock leaves it alone.
        RasterGetRoot(raster)->cpuDirty = true;
    }
    raster->lockedLevel = -1;
    raster->lockMode = 0;
    return raster;
}

Rgba* RasterLockPalette(Raster* raster, int mode) {
    Raster* root = RasterGetRoot(raster);
    if (!root || root->palette.empty()) {
        return nullptr;
    }
    // The palette's write flag sits in the root's lockMode four bits above the pixel lock's, until
    // RasterUnlockPalette turns it into cpuDirty.
    root->lockMode |= (mode & kLockWrite) << 4;
    return root->palette.data();
}

Raster* RasterUnlockPalette(Raster* raster) {
    Raster* root = RasterGetRoot(raster);
    if (root && (root->lockMode & (kLockWrite << 4))) {
        root->cpuDirty = true;
        root->lockMode &= ~(kLockWrite << 4);
    }
    return raster;
}

// Copies the raster out as tightly packed RGBA rows, expanding palettes. It takes its own lock, so
// it returns false while the caller holds one on the same raster.
bool RasterReadPixels(Raster* raster, std::vector<uint8_t>& rgba) {
    const uint8_t* data = RasterLock(raster, 0, kLockRead);
    if (!data) {
        return false;
    }
    const Raster* root = RasterGetRoot(raster);
    bool palettised = RasterIsPalettised(root);
    int pixelFormat = root->format & kFormatPixelMask;
    bool opaque = pixelFormat == kFormat888 || pixelFormat == kFormat565;
    int stride = RasterGetStride(raster);
    const size_t rowBytes = size_t(raster->width) * 4;
    rgba.resize(rowBytes * raster->height);
    if (palettised) {
        for (int y = 0; y < raster->height; ++y) {
            for (int x = 0; x < raster->width; ++x) {
                uint8_t* out = &rgba[size_t(y) * rowBytes + size_t(x) * 4];
                uint8_t index = data[size_t(y) * stride + x];
                // A pixel byte can exceed a 16-entry palette; index 20 there reads as opaque
                // black.
                Rgba c = index < root->palette.size() ? root->palette[index] : Rgba{0, 0, 0, 255};
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = opaque ? 255 : c.a;
            }
        }
    } else {
        // Already RGBA by rows: copied a row at a time, opaque formats' alphas set after.
        for (int y = 0; y < raster->height; ++y) {
            // Row by row because the source advances by the root's stride while the output has no
            // gaps.
            std::memcpy(&rgba[size_t(y) * rowBytes], data + size_t(y) * stride, rowBytes);
        }
        for (size_t alpha = 3; opaque && alpha < rgba.size(); alpha += 4) {
            rgba[alpha] = 255;
        }
    }
    RasterUnlock(raster);
    return true;
}

} // namespace kit::gfx
