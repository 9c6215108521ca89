/*
 * Builds skid marks as triangle strips in one shared pool and draws them. AddPoint turns a wheel
 * position into a left and a right vertex and appends both to the wheel's strip; EndStrip fits the
 * strip's sphere, clears its building flag and takes another through StartStrip and TakeFreeStrip.
 * RenderAll walks the pool, not the pairs, so a mark is drawn alike whether it is still growing or
 * its pair is gone.
 */
#include "physics/SkidMarks.h"

#include "core/Debug.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RenderStateSaver.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

namespace gfx = kit::gfx;

constexpr float kHalfWidthBase = 0.1f;
constexpr float kHalfWidthPerIntensity = 0.05f;

struct Pool {
    std::unique_ptr<SkidMarks::Strip[]> strips;
    int pairs = 0;
    int nextFree = 0;
    bool warnedFull = false;
    int drawn = 0;
    int culled = 0;
};
Pool pool;

gfx::V3 Kit(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromKit(const gfx::V3& v) { return {v.x, v.y, v.z}; }

// Centre of the vertices' box and the largest distance from it.
void FitSphere(SkidMarks::Strip& strip) {
    // Needs at least one vertex, since the box starts from vertex 0; the callers test the count
    // first.
    Vector3 lo = FromKit(strip.vertices[0].position), hi = lo;
    for (int i = 1; i < strip.count; ++i) {
        const Vector3 p = FromKit(strip.vertices[i].position);
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    strip.position = (lo + hi) * 0.5f;
    strip.radius = 0.0f;
    for (int i = 0; i < strip.count; ++i)
        strip.radius =
            std::max(strip.radius, (FromKit(strip.vertices[i].position) - strip.position).Length());
}

// Packs alpha, red, green, blue from the high byte down, with the intensity as alpha. Channels are
// clamped and then cut, not rounded: 0.5 gives 127 and 1.7 gives 255.
uint32_t Packed(const Color& colour, float e) {
    const auto channel = [](float x) { return uint32_t(std::clamp(x, 0.0f, 1.0f) * 255.0f); };
    return channel(e) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

} // namespace

SkidMarks::SkidMarks() {
    // The count of live pairs decides the pool's life. The first pair must make the pool before
    // StartStrip indexes it.
    if (pool.pairs++ == 0) {
        pool.strips = std::make_unique<Strip[]>(kPoolSize);
        pool.nextFree = 0;
        pool.warnedFull = false;
    }
    StartStrip(0);
    StartStrip(1);
}

SkidMarks::~SkidMarks() {
    // Ends the strips: they stay as finished marks for the pool to reuse.
    for (int wheel = 0; wheel < 2; ++wheel) {
        if (strips[wheel] >= 0) {
            Strip& strip = pool.strips[size_t(strips[wheel])];
            if (strip.count > 0)
                FitSphere(strip);
            strip.building = false;
        }
    }
    if (--pool.pairs == 0)
        pool.strips.reset();
}

int SkidMarks::TakeFreeStrip() {
    // Finished marks count as free. After strip 5 is handed out the search tries 6 to 127, then 0
    // to 5, so the newest mark is the last to be overwritten. Nothing is reserved here: StartStrip
    // must set building before the next search, or two wheels could share a strip.
    for (int step = 0; step < kPoolSize; ++step) {
        const int index = (pool.nextFree + step) % kPoolSize;
        if (!pool.strips[size_t(index)].building) {
            pool.nextFree = (index + 1) % kPoolSize;
            return index;
        }
    }
    if (!pool.warnedFull) {
        DebugWarning("SkidMarks: all %d strips are building, a wheel lays no mark\n", kPoolSize);
        pool.warnedFull = true;
    }
    return -1;
}

void SkidMarks::StartStrip(int wheel) {
    strips[wheel] = TakeFreeStrip();
    if (strips[wheel] < 0)
        return;
    Strip& strip = pool.strips[size_t(strips[wheel])];
    strip.count = 0;
    strip.radius = 0.0f;
    strip.building = true;
}

void SkidMarks::Append(Strip& strip, const Vector3& at, uint32_t colour) {
    gfx::Im3DVertex& v = strip.vertices[strip.count++];
    v = gfx::Im3DVertex();
    v.position = Kit(at);
    v.colour = colour;
    // A growing strip has a provisional sphere centred on its first vertex, widened with each new
    // vertex, so RenderAll can cull it without a refit. It covers all vertices but is looser than
    // the one FitSphere makes later.
    if (strip.count == 2) {
        strip.position = FromKit(strip.vertices[0].position);
        strip.radius = 0.0f;
    }
    if (strip.count >= 2)
        strip.radius = std::max(strip.radius, (at - strip.position).Length());
}

void SkidMarks::AddPoint(int wheel, const Vector3& point, const Vector3& direction, float width,
                         float intensity, const Color& colour) {
    if (wheel < 0 || wheel > 1 || !pool.strips)
        return;
    if (strips[wheel] < 0)
        StartStrip(wheel); // the pool was full: try again
    if (strips[wheel] < 0)
        return;
    float e = intensity * colour.a;
    // The negated test also catches a NaN intensity, which then ends the mark like a weak one.
    if (!(e >= kMinIntensity))
        e = 0.0f;
    if (e == 0.0f) {
        // The strip keeps its provisional sphere, which still covers it. An empty strip is kept,
        // so a wheel that is not skidding does not use up the pool.
        if (pool.strips[size_t(strips[wheel])].count > 0) {
            pool.strips[size_t(strips[wheel])].building = false;
            StartStrip(wheel);
        }
        return;
    }
    // The direction without its height, turned a quarter: (0, 0, 2) gives (-2, 0, 0), scaled below
    // to (-1, 0, 0), so the vector's length does not affect the mark's width.
    Vector3 side(-direction.z, 0.0f, direction.x);
    const float length = side.Length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    side = side * (1.0f / length);
    // The half width grows with intensity, 0.15 at e = 1 and 0.2 at e = 2, until width caps it;
    // the alpha stops growing at 1.
    const float g = std::min(e * kHalfWidthPerIntensity + kHalfWidthBase, width);
    const uint32_t packed = Packed(colour, e);
    const Vector3 left = point - side * g, right = point + side * g;
    Strip* strip = &pool.strips[size_t(strips[wheel])];
    Append(*strip, left, packed);
    Append(*strip, right, packed);
    // Vertices come in pairs and the capacity is even, so the count meets 64 exactly and a strip
    // is replaced before a further write could pass the array's end.
    if (strip->count >= kStripVertices) {
        EndStrip(wheel);
        if (strips[wheel] < 0)
            return;
        strip = &pool.strips[size_t(strips[wheel])];
        Append(*strip, left, packed);
        Append(*strip, right, packed);
    }
}

void SkidMarks::EndStrip(int wheel) {
    if (wheel < 0 || wheel > 1 || !pool.strips)
        return;
    if (strips[wheel] < 0) {
        StartStrip(wheel);
        return;
    }
    Strip& strip = pool.strips[size_t(strips[wheel])];
    if (strip.count == 0)
        return;
    FitSphere(strip);
    // Clearing the flag first puts this strip back into the search. If the other 127 are all
    // building, the search returns this one and its mark is erased.
    strip.building = false;
    StartStrip(wheel);
}

void SkidMarks::EndStrips() {
    EndStrip(0);
    EndStrip(1);
}

const SkidMarks::Strip* SkidMarks::GetStrip(int index) {
    if (!pool.strips || index < 0 || index >= kPoolSize)
        return nullptr;
    return &pool.strips[size_t(index)];
}

int SkidMarks::GetPairCount() { return pool.pairs; }
int SkidMarks::GetDrawnCount() { return pool.drawn; }
int SkidMarks::GetCulledCount() { return pool.culled; }

bool SkidMarks::WithinDrawDistance(const Vector3& camera, const Vector3& centre, float radius) {
    // A centre 55 away with radius 6 gives 49 and is drawn; with radius 4 it gives 51 and is
    // culled. A camera inside the sphere gives a negative value and passes.
    return (camera - centre).Length() - radius <= kDrawDistance;
}

void SkidMarks::RenderAll(Camera* camera) {
    pool.drawn = 0;
    pool.culled = 0;
    if (!pool.strips || !camera || !camera->GetRwCamera())
        return;
    const Vector3 eye = camera->GetPosition();
    RenderStateSaver states;
    bool statesSet = false;
    Immediate3DCache* cache = Immediate3DCache::Instance();
    for (int i = 0; i < kPoolSize; ++i) {
        Strip& strip = pool.strips[size_t(i)];
        // Two cross sections make the first quad. Shorter strips count neither as drawn nor as
        // culled.
        if (strip.count < 4)
            continue;
        const bool inView = gfx::CameraFrustumTestSphere(camera->GetRwCamera(), Kit(strip.position),
                                                         strip.radius) != gfx::kFrustumOutside;
        if (!inView || !WithinDrawDistance(eye, strip.position, strip.radius)) {
            ++pool.culled;
            continue;
        }
        // States are set once, and only when some strip passes the culling.
        if (!statesSet) {
            states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
            states.Set(gfx::kStateTextureRaster, 0);
            states.Set(gfx::kStateVertexAlpha, 1);
            states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
            states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
            states.Set(gfx::kStateZWrite, 0);
            states.Set(gfx::kStateCullMode, gfx::kCullNone);
            statesSet = true;
        }
        cache->SetPrimitive(gfx::kPrimTriStrip, false);
        std::copy(strip.vertices, strip.vertices + strip.count, cache->AllocVertices(strip.count));
        // Flushed per strip, so that the end of one mark is not joined to the start of the next.
        cache->Flush();
        ++pool.drawn;
    }
}
