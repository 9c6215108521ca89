/*
 * Collects light sprites in three static queues during the frame and draws them as glowing quads
 * facing the camera. Bikes reach the same queues through a small adapter installed as their light
 * queue. InitKinds must run before drawing, since a queue without its texture is skipped. Drawing
 * leaves the queues full, so ClearLights has to follow or the sprites are drawn again next time.
 */
#include "elements/TrafficVehicle.h"

#include "core/Matrix3.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "physics/BikeLights.h"
#include "render/Immediate3DCache.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

namespace gfx = kit::gfx;

constexpr const char* kLightTextureFolder = "<PP>\\bikes\\lights\\<TP>\\";
constexpr const char* kLightTextureNames[TrafficVehicle::kLightQueues] = {"front", "rear", "brake"};

std::vector<LightSprite> lightQueues[TrafficVehicle::kLightQueues];
Texture* lightTextures[TrafficVehicle::kLightQueues] = {nullptr, nullptr, nullptr};
// InitKinds calls not yet matched by ShutdownKinds; the textures are held while it is above 0.
int kindsCount = 0;

// Passes the bikes' lights on, with their kind used directly as the queue index.
class TrafficLightQueue : public LightSpriteQueue {
public:
    void AddLight(int kind, const Vector3& position, float size, float brightness) override {
        TrafficVehicle::AddLight(kind, position, size, brightness);
    }
};
TrafficLightQueue bikeLightQueue;

void LookUpLightTextures() {
    for (int i = 0; i < TrafficVehicle::kLightQueues; ++i) {
        const std::string name = std::string(kLightTextureFolder) + kLightTextureNames[i];
        lightTextures[i] = TextureManager::Instance()->GetTexture(name.c_str(), nullptr, false);
    }
}

gfx::V3 Kit(const Vector3& v) { return {v.x, v.y, v.z}; }

// The corners of a sprite, in the order the two triangles (0, 2, 1) and (0, 3, 2) use.
constexpr float kCornerU[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// With kCornerU the corners run round the texture's edge: (1, 0), (0, 0), (0, 1), (1, 1).
constexpr float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr uint16_t kSpriteIndices[6] = {0, 2, 1, 0, 3, 2};

} // namespace

void TrafficVehicle::InitKinds() {
    if (++kindsCount == 1)
        LookUpLightTextures();
    // The kind list of the traffic is read here once the traffic lands.
}

void TrafficVehicle::ShutdownKinds() {
    // The first test keeps an unmatched call from taking the count below 0. The pointers are just
    // dropped, not released.
    if (kindsCount > 0 && --kindsCount == 0) {
        for (Texture*& texture : lightTextures)
            texture = nullptr;
    }
    // Runs on every call, even while the count stays above 0. The swap also gives back the memory
    // that clear would keep.
    ClearLights();
    for (std::vector<LightSprite>& queue : lightQueues)
        std::vector<LightSprite>().swap(queue);
}

int TrafficVehicle::GetKindsCount() { return kindsCount; }

void TrafficVehicle::AddLight(int queue, const Vector3& position, float size, float brightness) {
    // Written as !(size > 0) so that a NaN size is refused as well.
    if (queue < 0 || queue >= kLightQueues || !(size > 0.0f))
        return;
    // The braces follow the order of LightSprite's fields, brightness before size, unlike the
    // parameters.
    lightQueues[queue].push_back({position, brightness, size});
}

// Keeps each queue's capacity, so the next frame can refill it without allocating.
void TrafficVehicle::ClearLights() {
    for (std::vector<LightSprite>& queue : lightQueues)
        queue.clear();
}

const std::vector<LightSprite>& TrafficVehicle::GetLights(int queue) {
    // An index out of range falls back to queue 0, so there is a list to refer to.
    return lightQueues[queue >= 0 && queue < kLightQueues ? queue : 0];
}

Texture* TrafficVehicle::GetLightTexture(int queue) {
    return queue >= 0 && queue < kLightQueues ? lightTextures[queue] : nullptr;
}

void TrafficVehicle::InstallBikeLightQueue() { LightSpriteQueue::Install(&bikeLightQueue); }

void TrafficVehicle::RenderLights() {
    for (int i = 0; i < kLightQueues; ++i)
        RenderLightQueue(i, lightTextures[i]);
}

void TrafficVehicle::RenderLightQueue(int queue, Texture* texture) {
    if (queue < 0 || queue >= kLightQueues || !texture || !texture->GetRaster() || lightQueues[queue].empty())
        return;
    RenderStateSaver states;
    states.Set(gfx::kStateTextureRaster, gfx::RasterHandle(texture->GetRaster()));
    states.Set(gfx::kStateVertexAlpha, 1);
    states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    // Each sprite adds its colour times alpha to what is there, so overlapping lights brighten and
    // need no sorting.
    states.Set(gfx::kStateDestBlend, gfx::kBlendOne);
    states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    // With the depth test still on, solid things hide the lights, but the quads don't cut into one
    // another.
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateZTest, 1);
    // Seen from either side (the camera's axes may turn the corners either way round).
    states.Set(gfx::kStateCullMode, gfx::kCullNone);

    // The camera's right and up axes span the quads that face it.
    const Matrix3& camera = RwGraphics::Instance()->GetCurrentCameraMatrix();
    const Vector3 a(camera.m00, camera.m10, camera.m20);
    const Vector3 b(camera.m01, camera.m11, camera.m21);
    // The corners lie on the axes themselves, so the quad stands on its point: size 0.5 gives a
    // diagonal of 1 and a side of about 0.71.
    const Vector3 corners[4] = {a, b, a * -1.0f, b * -1.0f};

    Immediate3DCache* cache = Immediate3DCache::Instance();
    const std::vector<LightSprite>& sprites = lightQueues[queue];
    // 600 sprites go out as batches of 256, 256 and 88. A full batch has 1024 vertices, so its
    // highest index, 1023, fits in 16 bits.
    for (size_t first = 0; first < sprites.size(); first += kLightBatch) {
        const size_t count = std::min(sprites.size() - first, size_t(kLightBatch));
        cache->SetPrimitive(gfx::kPrimTriList, true);
        gfx::Im3DVertex* vertices = cache->AllocVertices(int(count) * 4);
        uint16_t* indices = cache->AllocIndices(int(count) * 6);
        for (size_t k = 0; k < count; ++k) {
            const LightSprite& sprite = sprites[first + k];
            // Clamped first, so the alpha can't spill out of its byte; 0.5 becomes 127. The other
            // three bytes are white and leave the tint to the texture.
            const uint32_t alpha = uint32_t(std::clamp(sprite.brightness, 0.0f, 1.0f) * 255.0f);
            const uint32_t colour = alpha << 24 | 0x00FFFFFFu;
            for (int c = 0; c < 4; ++c) {
                gfx::Im3DVertex& v = vertices[4 * k + size_t(c)];
                v.position = Kit(sprite.position + corners[c] * sprite.size);
                v.colour = colour;
                v.u = kCornerU[c];
                v.v = kCornerV[c];
            }
            // Indices count from the batch's own first vertex: sprite 1 gives 4, 6, 5 and 4, 7, 6.
            for (int j = 0; j < 6; ++j)
                indices[6 * k + size_t(j)] = uint16_t(4 * k + kSpriteIndices[j]);
        }
        // Draws this batch before the next one sets its primitive and allocates again.
        cache->Flush();
    }
}
