// The fast particle systems: pool and free list, colour table, emission and motion,
// and the batched draws of the three kinds.
//
// [SECTION] pool, table and emission
// [SECTION] settings
// [SECTION] drawing
#include "render/FastParticleSystem.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "render/Immediate3DCache.h"
#include "render/RenderStateSaver.h"
#include "render/RwMatrixConvert.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace {

// These bounds apply to a blend value after SerializeBlends has added one to the list index it
// read.
constexpr int kFirstBlend = kit::gfx::kBlendZero;
constexpr int kLastBlend = kit::gfx::kBlendSrcAlphaSat;
// The order matters: the entry at index n, counted from 0, stands for blend value n + 1, so index
// 4, Source Alpha, is stored as 5.
constexpr const char* kBlendNames = "[Zero][One][Source Color][Inv. Source Color][Source Alpha][Inv. Source "
                                    "Alpha][Dest Alpha][Inv. Dest Alpha][Dest Color][Inv. Dest Color][Source "
                                    "Alpha Sat.]";

// The clamp comes before the conversion, since a float outside the byte's range has no defined
// result there. Fractions are cut off: 0.5 gives 127.
uint8_t ChannelByte(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// Alpha takes the top byte, then red, green and blue, so opaque red is 0xFFFF0000. The heat haze
// masks out the alpha by relying on this layout.
uint32_t Pack(const Color& c) {
    return uint32_t(ChannelByte(c.a)) << 24 | uint32_t(ChannelByte(c.r)) << 16 |
           uint32_t(ChannelByte(c.g)) << 8 | uint32_t(ChannelByte(c.b));
}

Color Blend(const Color& from, const Color& to, float t) {
    return Color::FromRGBA(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                           from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t);
}

// A stretch of no length counts as not begun. With both fade factors 0, table entry 0 has c = 1
// and reaches the last stretch as 0 / 0, which becomes 0 and gives colours[2].
float Fraction(float part, float whole) { return whole != 0.0f ? part / whole : 0.0f; }

// The current camera's right and up axes in world space (false without a camera).
bool CameraAxes(Vector3& right, Vector3& up, kit::gfx::Camera** cameraOut = nullptr) {
    kit::gfx::Camera* camera = kit::gfx::CameraGetCurrent();
    // A camera without a frame has no axes, so it counts as no camera. The outputs are left
    // untouched then, and the callers draw nothing.
    if (!camera || !camera->frame)
        return false;
    const kit::gfx::Matrix& view = kit::gfx::FrameGetLTM(camera->frame);
    right = Vector3FromKit(view.right);
    up = Vector3FromKit(view.up);
    if (cameraOut)
        *cameraOut = camera;
    return true;
}

// The batch buffers of the immediate cache, given back (emptied) when it ends.
class BatchBuffers {
public:
    // The old counts are noted first so that the destructor can hand the space back. The pointers
    // are taken only after both allocations, because a buffer that grows may move; for the same
    // reason nothing else should allocate from the cache while this object is in use.
    BatchBuffers(int vertexCount, int indexCount) : cache(Immediate3DCache::Instance()) {
        firstVertex = cache->vertexCount;
        firstIndex = cache->indexCount;
        cache->AllocVertices(vertexCount);
        cache->AllocIndices(indexCount);
        vertices = cache->vertices.data() + firstVertex;
        indices = cache->indices.data() + firstIndex;
    }
    ~BatchBuffers() {
        cache->vertexCount = firstVertex;
        cache->indexCount = firstIndex;
    }
    // A copy would set the cache's counts back a second time, perhaps below space that someone
    // else has taken since.
    BatchBuffers(const BatchBuffers&) = delete;
    BatchBuffers& operator=(const BatchBuffers&) = delete;

    // Draws the first `vertexCount` vertices with `indexCount` indices as triangles.
    void Draw(int vertexCount, int indexCount) const {
        if (vertexCount == 0)
            return;
        // Im3DEnd belongs to a successful transform only; when the transform fails, the batch is
        // dropped.
        if (kit::gfx::Im3DTransform(vertices, vertexCount, nullptr,
                                    kit::gfx::kIm3DVertexUV | kit::gfx::kIm3DVertexRGBA)) {
            kit::gfx::Im3DRenderIndexedPrimitive(kit::gfx::kPrimTriList, indices, indexCount);
            kit::gfx::Im3DEnd();
        }
    }

    kit::gfx::Im3DVertex* vertices;
    uint16_t* indices;

private:
    Immediate3DCache* cache;
    int firstVertex, firstIndex;
};

// The texture coordinates are left alone on purpose: the billboard and trail draws write them in
// the first batch only and count on them surviving here.
void SetVertex(kit::gfx::Im3DVertex& vertex, const Vector3& at, uint32_t colour) {
    vertex.position = KitFromVector3(at);
    vertex.colour = colour;
}

} // namespace

// [SECTION] pool, table and emission

FastParticlePool::FastParticlePool() { BuildColourTable(); }

void FastParticlePool::BuildPool() {
    // Live particles do not survive a rebuild. The old records go before the new ones are made,
    // along with the free list that points into them.
    ReleasePool();
    if (numParticles > 0) {
        pool.assign(size_t(numParticles), Record());
        // Links each record to the one after it, so particles are handed out from the front. The
        // links are raw pointers into the vector, which therefore must not be resized without
        // building the list again.
        for (size_t i = 0; i + 1 < pool.size(); ++i)
            pool[i].next = &pool[i + 1];
        freeList = pool.data();
    }
    // Done for an empty pool too, so that colours and fade factors just read always reach the
    // table.
    BuildColourTable();
}

void FastParticlePool::ReleasePool() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<Record>().swap(pool);
    freeList = nullptr;
    liveCount = 0;
    accumulator = 0.0f;
}

void FastParticlePool::BuildColourTable() {
    const float fi = fadeInTimeFactor, fo = fadeOutTimeFactor;
    for (int i = 0; i < kColourEntries; ++i) {
        // Entries run by remaining life, so i = 255 is a newborn particle and i = 0 the end of its
        // life. With both fade factors 0.25, entry 128 has c = 0.498, which is 0.496 of the way
        // from colours[1] to colours[2].
        const float c = 1.0f - float(i) / 255.0f; // the part of its life a particle has lived
        Color colour;
        if (c < fi)
            colour = Blend(colours[0], colours[1], Fraction(c, fi));
        else if (c < 1.0f - fo)
            colour = Blend(colours[1], colours[2], Fraction(c - fi, 1.0f - fo - fi));
        else
            colour = Blend(colours[2], colours[3], Fraction(c - (1.0f - fo), fo));
        colourTable[i] = Pack(colour);
    }
}

uint32_t FastParticlePool::ColourOf(const Record& record) const {
    // The share of life left picks the entry: 1.5 seconds of 2 give 0.75 x 255 = 191.25, so entry
    // 191. The clamp keeps the index inside the table.
    const int entry = std::clamp(int(record.remaining * record.inverseLife * 255.0f), 0, kColourEntries - 1);
    return colourTable[entry];
}

FastParticlePool::Record* FastParticlePool::EmitParticle() {
    // A full pool refuses new particles; no live one is replaced.
    if (!freeList)
        return nullptr;
    const float life = lifeTimeEmitter.GetValue();
    // Checked before a record is taken. A remaining time of 0 or less marks a free record, so
    // Update would skip such a particle and never put it back on the free list. It also keeps 1 /
    // life below from dividing by zero.
    if (life <= 0.0f)
        return nullptr;
    Record* record = freeList;
    freeList = record->next;
    record->next = nullptr;
    record->position = positionEmitter.GetValue();
    record->velocity = velocityEmitter.GetValue();
    // Here the placing is done once, at birth, so later moves of the system leave the particle
    // where it is. The velocity is a direction and is only turned, not shifted.
    if (PlacesNewParticles()) {
        record->position = rotation.Rotate(record->position) + position;
        record->velocity = rotation.Rotate(record->velocity);
    }
    record->angle = angleEmitter.GetValue();
    record->angleSpeed = deltaAngleEmitter.GetValue();
    record->size = sizeEmitter.GetValue();
    record->sizeSpeed = deltaSizeEmitter.GetValue();
    record->life = record->remaining = life;
    record->inverseLife = 1.0f / life;
    ++liveCount;
    return record;
}

bool FastParticlePool::Emit(const EmittedParticle& particle) {
    Record* record = EmitParticle();
    if (!record)
        return false;
    // The emitter's own offset is kept before the caller's position is added, so that the trail
    // can be shifted by the same amount. With an offset of (1, 0, 0), a given trail point (9, 0,
    // 0) becomes (10, 0, 0).
    const Vector3 drawn = record->position;
    record->position += particle.position;
    record->velocity += particle.velocity;
    if (particle.lifeFactor > 0.0f) {
        record->life *= particle.lifeFactor;
        record->inverseLife = 1.0f / record->life;
    }
    record->size *= particle.sizeFactor;
    record->sizeSpeed *= particle.sizeSpeedFactor;
    for (int i = 0; i < 3; ++i)
        record->trail[i] = particle.hasTrail ? particle.trail[i] + drawn : record->position;
    return true;
}

void FastParticlePool::Update(float dt) {
    if (autoGenerateParticles) {
        // The accumulator holds the particles due. At rate 30 and dt 0.05 it rises to 1.5, emits
        // two and ends at -0.5; the next step brings it to 1.0 and emits one. The debt carried
        // over keeps the average at the rate.
        accumulator += dt * rate;
        while (accumulator > 0.0f) {
            // The result is ignored: a full pool or a refused life still uses up its turn, so no
            // backlog builds up to burst out later.
            EmitParticle();
            accumulator -= 1.0f;
        }
    }
    // An empty pool has nothing to age (most pools are empty most of the time).
    if (liveCount == 0)
        return;
    // Particles emitted just above are aged in this same step, so one whose life is no longer than
    // dt ends before it is drawn.
    const Vector3 g = gravity * dt;
    int live = 0;
    for (Record& record : pool) {
        // Live and free records lie mixed in the pool, and the remaining time tells them apart.
        // Skipping the free ones also keeps a record from entering the free list twice, which
        // would give it to two particles.
        if (record.remaining <= 0.0f)
            continue;
        record.remaining -= dt;
        if (record.remaining <= 0.0f) {
            record.next = freeList;
            freeList = &record;
            continue;
        }
        // The position moves with the velocity from before this step's gravity. With gravity -10
        // and dt 0.5, a particle at rest stays put in the first step and falls 2.5 in the second.
        record.position += record.velocity * dt;
        record.velocity += g;
        record.angle += dt * record.angleSpeed;
        record.size += dt * record.sizeSpeed;
        ++live;
    }
    // The fresh count replaces the one EmitParticle raised, as it also leaves out the particles
    // that ended in this step.
    liveCount = live;
}

void FastParticlePool::Clear() {
    freeList = nullptr;
    // Walking backwards makes the free list start at the first record, as BuildPool leaves it. The
    // records are kept, unlike in ReleasePool, and an empty pool passes through without a step.
    for (size_t i = pool.size(); i-- > 0;) {
        pool[i].remaining = 0.0f;
        pool[i].next = freeList;
        freeList = &pool[i];
    }
    liveCount = 0;
    accumulator = 0.0f;
}

void FastParticlePool::Translate(const Vector3& offset) {
    if (liveCount == 0)
        return;
    for (Record& record : pool) {
        if (record.remaining > 0.0f) {
            record.position += offset;
            // The trail points are absolute positions too; left behind, they would stretch the
            // trail by the offset.
            for (Vector3& point : record.trail)
                point += offset;
        }
    }
}

// Read at each draw, so the particles move along with the followed object while their records stay
// unchanged.
Vector3 FastParticlePool::FollowedOffset() const { return followed ? *followed->GetPosition() : Vector3(); }

FastParticlePool::Record* FastParticleTrailSystem::EmitParticle() {
    Record* record = FastParticlePool::EmitParticle();
    if (record) {
        // A reused record still holds the trail of its former particle, and the first triangle
        // would reach back to it.
        for (Vector3& point : record->trail)
            point = record->position;
    }
    return record;
}

void FastParticleTrailSystem::Update(float dt) {
    // The particles must move first, so that trail[0] takes the new position.
    FastParticlePool::Update(dt);
    if (liveCount == 0)
        return;
    for (Record& record : pool) {
        if (record.remaining > 0.0f) {
            // Shifted from the oldest end, or the newest point would be copied into all three.
            // After a step trail[0] is the current position and trail[2] the one two updates ago,
            // so the trail's length depends on the step time as well as on the speed.
            record.trail[2] = record.trail[1];
            record.trail[1] = record.trail[0];
            record.trail[0] = record.position;
        }
    }
}

// [SECTION] settings

void FastParticlePool::SerializeCommon(Serializer& serializer) {
    serializer.SerializeBool("autoGenerateParticles", autoGenerateParticles);
    serializer.SerializeInt("numParticles", numParticles);
    // Limits the count before BuildPool turns it into an allocation.
    if (serializer.IsReading() && (numParticles < 0 || numParticles > kMaxPoolSize)) {
        DebugWarning("FastParticleSystem: \"numParticles\" %d is outside 0 to %d\n", numParticles,
                     kMaxPoolSize);
        numParticles = std::clamp(numParticles, 0, kMaxPoolSize);
    }
    // The key "emitter" holds the rate in particles per second that Update adds up.
    serializer.SerializeFloat("emitter", rate);
    serializer.SerializeObject("position", &positionEmitter);
    serializer.SerializeObject("velocity", &velocityEmitter);
    serializer.Hint("children angle", "");
    serializer.SerializeObject("angle", &angleEmitter);
    serializer.Hint("children angle", "");
    serializer.SerializeObject("deltaAngle", &deltaAngleEmitter);
    serializer.SerializeObject("size", &sizeEmitter);
    serializer.SerializeObject("deltaSize", &deltaSizeEmitter);
    serializer.SerializeObject("lifeTime", &lifeTimeEmitter);
    serializer.SerializeVector3("gravity", gravity);
    // The fade factors are shares of a life, not seconds. They and the colours take effect only
    // once the colour table is rebuilt.
    serializer.SerializeFloat("fadeInTimeFactor", fadeInTimeFactor);
    serializer.SerializeFloat("fadeOutTimeFactor", fadeOutTimeFactor);
    // The four colours are the stops of a life: birth, end of the fade-in, start of the fade-out
    // and end.
    const char* const colourKeys[4] = {"Color 1", "Color 2", "Color 3", "Color 4"};
    for (int i = 0; i < 4; ++i)
        serializer.SerializeColor(colourKeys[i], colours[i]);
}

void FastParticlePool::SerializeBlends(Serializer& serializer) {
    struct Row {
        const char* key;
        int* blend;
        int fallback;
    } const rows[2] = {{"Blend Src", &sourceBlend, kit::gfx::kBlendSrcAlpha},
                       {"Blend Dest", &destinationBlend, kit::gfx::kBlendInvSrcAlpha}};
    for (const Row& row : rows) {
        // The settings store the position in the name list, which is one less than the blend
        // value.
        int index = *row.blend - 1;
        serializer.Hint("combobox", kBlendNames);
        serializer.SerializeInt(row.key, index);
        if (!serializer.IsReading())
            continue;
        // An index outside the list would hand the device an undefined blend, so the row's
        // fallback is taken. The warning prints the fallback as a list index too.
        if (index + 1 < kFirstBlend || index + 1 > kLastBlend) {
            DebugWarning("FastParticleSystem: \"%s\" %d is outside 0 to 10; %d kept\n", row.key, index,
                         row.fallback - 1);
            *row.blend = row.fallback;
        } else {
            *row.blend = index + 1;
        }
    }
}

void FastParticleSystem::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("FastParticleSystem", name);
    SerializeCommon(serializer);
    serializer.BeginSection("Billboard", "Billboard");
    serializer.Hint("filename", "");
    serializer.SerializeString("texture", textureName);
    serializer.Hint("filename", "");
    serializer.SerializeString("texture alpha", textureAlphaName);
    SerializeBlends(serializer);
    serializer.SerializeBool("PS2 Blend enable", ps2BlendEnable);
    serializer.SerializeInt("A of (a-b)*c + d", ps2A);
    serializer.SerializeInt("B of (a-b)*c + d", ps2B);
    serializer.SerializeInt("C of (a-b)*c + d", ps2C);
    serializer.SerializeInt("D of (a-b)*c + d", ps2D);
    serializer.SerializeInt("FIX value when C is FIX", ps2Fix);
    serializer.SerializeBool("Z Write", zWrite);
    serializer.SerializeBool("Z Test", zTest);
    serializer.EndSection();
    serializer.SerializeBool("absolutePosition", absolutePosition);
    serializer.EndSection();
    // Comes last because the build needs the particle count, the colours and the texture names
    // read above.
    if (serializer.IsReading())
        BuildPool();
}

void FastParticleSystem::BuildPool() {
    FastParticlePool::BuildPool();
    texture = nullptr;
    // A system without particles or without a texture name looks up nothing. Without a texture,
    // Render returns early, though Update still runs the particles.
    if (!pool.empty() && !textureName.empty()) {
        texture = TextureManager::Instance()->GetTexture(
            textureName.c_str(), textureAlphaName.empty() ? nullptr : textureAlphaName.c_str(), false);
        if (!texture)
            DebugWarning("FastParticleSystem %s: no texture \"%s\"\n", GetName().c_str(),
                         textureName.c_str());
    }
}

void FastHeatHazeParticleSystem::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("FastParticleSystem", name);
    SerializeCommon(serializer);
    serializer.BeginSection("Billboard", "Billboard");
    SerializeBlends(serializer);
    serializer.SerializeBool("Z Write", zWrite);
    serializer.SerializeBool("Z Test", zTest);
    serializer.EndSection();
    serializer.EndSection();
    if (serializer.IsReading())
        BuildPool();
}

// [SECTION] drawing

Vector3 FastParticleSystem::DrawPosition(const Vector3& point) const {
    // Turned about the origin first, then moved. With no rotation, position (5, 0, 0) and a
    // followed object at (0, 2, 0), the point (1, 0, 0) is drawn at (6, 2, 0), or at (1, 2, 0)
    // with absolutePosition.
    const Vector3 placed = absolutePosition ? point : rotation.Rotate(point) + position;
    return placed + FollowedOffset();
}

void FastParticleSystem::SetDrawStates(RenderStateSaver& states) const {
    // Callers must have checked the texture and its raster before this.
    states.Set(kit::gfx::kStateTextureRaster, kit::gfx::RasterHandle(texture->GetRaster()));
    states.Set(kit::gfx::kStateVertexAlpha, 1);
    // Flat shading is enough, as all corners of a particle share one colour.
    states.Set(kit::gfx::kStateShadeMode, kit::gfx::kShadeFlat);
    states.Set(kit::gfx::kStateSrcBlend, sourceBlend);
    states.Set(kit::gfx::kStateDestBlend, destinationBlend);
    states.Set(kit::gfx::kStateTextureAddress, kit::gfx::kAddressClamp);
    states.Set(kit::gfx::kStateZWrite, zWrite ? 1 : 0);
    states.Set(kit::gfx::kStateZTest, zTest ? 1 : 0);
    states.Set(kit::gfx::kStateFog, 0);
    // Particles face the camera whichever way their corners run on the screen.
    states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
}

void FastParticleSystem::Render() {
    if (pool.empty() || !texture || !texture->GetRaster() || liveCount == 0)
        return;
    Vector3 right, up;
    if (!CameraAxes(right, up))
        return;
    // Space for one batch, filled again and again however many particles live.
    BatchBuffers batch(kBatchParticles * 4, kBatchParticles * 6);
    RenderStateSaver states;
    SetDrawStates(states);
    static constexpr float kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    bool firstBatch = true;
    int queued = 0;
    for (const Record& record : pool) {
        if (record.remaining <= 0.0f)
            continue;
        const Vector3 centre = DrawPosition(record.position);
        const float c = std::cos(record.angle), s = std::sin(record.angle);
        // The corners lie along these two axes, so at angle 0 they are at the right, top, left and
        // bottom of the centre. The size is thus half the diagonal, not half an edge.
        const Vector3 r = (right * c + up * s) * record.size;
        const Vector3 u = (up * c - right * s) * record.size;
        const uint32_t colour = ColourOf(record);
        kit::gfx::Im3DVertex* v = batch.vertices + queued * 4;
        SetVertex(v[0], centre + r, colour);
        SetVertex(v[1], centre + u, colour);
        SetVertex(v[2], centre - r, colour);
        SetVertex(v[3], centre - u, colour);
        // Texture coordinates and indices depend only on the slot in the batch, so the first pass
        // writes them and later batches reuse them. A later batch cannot reach a slot that is
        // still unwritten, since the first one was full.
        if (firstBatch) {
            // Indices have 16 bits, so the vertices of one batch must stay within 65536. Slot 1
            // starts at vertex 4 and gives the triangles 4, 6, 5 and 4, 7, 6.
            const uint16_t n = uint16_t(queued * 4);
            for (int k = 0; k < 4; ++k) {
                v[k].u = kCornerUV[k][0];
                v[k].v = kCornerUV[k][1];
            }
            const uint16_t quad[6] = {n, uint16_t(n + 2), uint16_t(n + 1),
                                      n, uint16_t(n + 3), uint16_t(n + 2)};
            std::copy(quad, quad + 6, batch.indices + queued * 6);
        }
        if (++queued == kBatchParticles) {
            batch.Draw(queued * 4, queued * 6);
            queued = 0;
            firstBatch = false;
        }
    }
    // Draws the partly filled last batch; Draw does nothing when it is empty.
    batch.Draw(queued * 4, queued * 6);
}

void FastParticleTrailSystem::Render() {
    if (pool.empty() || !texture || !texture->GetRaster() || liveCount == 0)
        return;
    Vector3 right, up;
    if (!CameraAxes(right, up))
        return;
    // The same three offsets serve all particles, scaled by size; the particle's angle plays no
    // part. At size 2 the base corners lie 2 left and 2 right, both 2 down, and the tip 1 right
    // and 2 up.
    const Vector3 a = -right - up, b = right - up, tip = right * 0.5f + up;
    BatchBuffers batch(kBatchParticles * 3, kBatchParticles * 3);
    RenderStateSaver states;
    SetDrawStates(states);
    static constexpr float kCornerUV[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
    bool firstBatch = true;
    int queued = 0;
    for (const Record& record : pool) {
        if (record.remaining <= 0.0f)
            continue;
        const Vector3 now = DrawPosition(record.trail[0]);
        // The base sits at the current position and the tip at the one from two updates ago, so a
        // moving particle is drawn out along its path. trail[1] only carries positions on to
        // trail[2].
        const Vector3 twoAgo = DrawPosition(record.trail[2]);
        const uint32_t colour = ColourOf(record);
        const float s = record.size;
        kit::gfx::Im3DVertex* v = batch.vertices + queued * 3;
        SetVertex(v[0], now + a * s, colour);
        SetVertex(v[1], now + b * s, colour);
        SetVertex(v[2], twoAgo + tip * s, colour);
        if (firstBatch) {
            const uint16_t n = uint16_t(queued * 3);
            for (int k = 0; k < 3; ++k) {
                v[k].u = kCornerUV[k][0];
                v[k].v = kCornerUV[k][1];
            }
            const uint16_t triangle[3] = {n, uint16_t(n + 2), uint16_t(n + 1)};
            std::copy(triangle, triangle + 3, batch.indices + queued * 3);
        }
        if (++queued == kBatchParticles) {
            batch.Draw(queued * 3, queued * 3);
            queued = 0;
            firstBatch = false;
        }
    }
    batch.Draw(queued * 3, queued * 3);
}

void FastHeatHazeParticleSystem::Render() {
    if (pool.empty() || liveCount == 0)
        return;
    Vector3 right, up;
    kit::gfx::Camera* camera = nullptr;
    if (!CameraAxes(right, up, &camera))
        return;
    const kit::gfx::Matrix view = kit::gfx::CameraGetViewMatrix(camera);
    BatchBuffers batch(kBatchParticles * 4, kBatchParticles * 9);
    RenderStateSaver states;
    states.Set(kit::gfx::kStateTextureRaster, 0);
    states.Set(kit::gfx::kStateVertexAlpha, 1);
    // Unlike the billboards, the corners differ in alpha, so the colour must be blended across
    // each triangle.
    states.Set(kit::gfx::kStateShadeMode, kit::gfx::kShadeGouraud);
    states.Set(kit::gfx::kStateSrcBlend, sourceBlend);
    states.Set(kit::gfx::kStateDestBlend, destinationBlend);
    states.Set(kit::gfx::kStateTextureAddress, kit::gfx::kAddressClamp);
    states.Set(kit::gfx::kStateZWrite, 0);
    states.Set(kit::gfx::kStateZTest, zTest ? 1 : 0);
    states.Set(kit::gfx::kStateFog, 0);
    states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
    // The first entry is the centre, the other three a triangle around it: one corner below and
    // two above.
    static constexpr float kCorners[4][2] = {{0, 0}, {0, -1}, {1, 1}, {-1, 1}};
    const Vector3 follow = FollowedOffset();
    bool firstBatch = true;
    int queued = 0;
    for (const Record& record : pool) {
        if (record.remaining <= 0.0f)
            continue;
        const Vector3 centre = record.position + follow;
        // Only the alpha of the colour table is used; the colour itself is white. Alpha 0x80 gives
        // a centre of 0x80FFFFFF, and the outer corners have alpha 0, so the shape fades out to
        // its edge.
        const uint32_t alpha = ColourOf(record) & 0xFF000000u;
        kit::gfx::Im3DVertex* v = batch.vertices + queued * 4;
        for (int k = 0; k < 4; ++k) {
            const Vector3 at = centre + (right * kCorners[k][0] + up * kCorners[k][1]) * record.size;
            SetVertex(v[k], at, k == 0 ? (alpha | 0x00FFFFFFu) : 0x00FFFFFFu);
            // Screen coordinates of the corner, for a device that binds a copy of the frame.
            const kit::gfx::V3 p = kit::gfx::TransformPoint(view, KitFromVector3(at));
            // Avoids dividing by zero for a corner at depth 0.
            const float depth = p.z != 0.0f ? p.z : 1.0f;
            // Only the centre is shifted, so a picture bound here would be displaced most in the
            // middle and not at all at the edge. These coordinates follow the particle's place, so
            // they are written for every batch.
            v[k].u = p.x / depth + (k == 0 ? 0.012f : 0.0f);
            v[k].v = p.y / depth + (k == 0 ? 0.012f : 0.0f);
        }
        if (firstBatch) {
            const uint16_t n = uint16_t(queued * 4);
            // Three triangles share the centre and close the ring: slot 1 gives 4, 5, 6, then 4,
            // 6, 7, then 4, 7, 5.
            const uint16_t fan[9] = {n, uint16_t(n + 1), uint16_t(n + 2), n, uint16_t(n + 2), uint16_t(n + 3),
                                     n, uint16_t(n + 3), uint16_t(n + 1)};
            std::copy(fan, fan + 9, batch.indices + queued * 9);
        }
        if (++queued == kBatchParticles) {
            batch.Draw(queued * 4, queued * 9);
            queued = 0;
            firstBatch = false;
        }
    }
    batch.Draw(queued * 4, queued * 9);
}
