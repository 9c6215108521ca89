/*
 * Simulates rain in Update and draws it in Render as four layers: world-space streaks, a fog
 * sphere, scrolling sheets and screen drops. Construction and every read of the settings go
 * through Init, which limits the counts before it sizes the vectors and respawns everything, so
 * the update loops can index by those counts. Update advances fogClock and intensity first,
 * because the respawns it triggers and the later drawing read both. fogClock times the sphere's
 * pulse, the sheets' alpha and the sheets' lifetimes. Sheets and drops are drawn last, over the 3D
 * layers.
 */
#include "render/Rain.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "core/TimeInfo.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace gfx = kit::gfx;

int Rain::liveCount = 0;
Texture* Rain::dropsTexture = nullptr;
Texture* Rain::sheetTexture = nullptr;

namespace {

constexpr const char* kDropsFile = "<PP>\\HUD\\Textures\\rain1.tga";
constexpr const char* kSheetFile = "<PP>\\HUD\\Textures\\rain2.tga";
constexpr int kBatch = 256; // streaks per line-list draw
constexpr float kSphereRadius = 10.0f;
// The sphere's angle steps are written out as pi / 6 (12 steps round the full circle) and pi / 5
// (6 points from pole to pole), so changing either count means changing its divisor in
// RenderSphere too.
constexpr int kMeridians = 12, kPoints = 6;

// Works on a copy, so the stored setting keeps its own alpha while intensity fades the drawn
// colour: alpha 0.6 at intensity 0.5 packs as 0.3.
uint32_t Pack(const Color& c, float alphaScale) {
    Color scaled = c;
    scaled.SetAlpha(c.a * alphaScale);
    return RenderUtil::PackColour(scaled);
}

// The key serves only the warning text. With a limit of 256, a count of 300 comes back as 256 and
// -4 as 0.
int CheckedCount(int count, int most, const char* key) {
    if (count < 0) {
        DebugWarning("Rain: \"%s\" %d is negative; read as 0\n", key, count);
        return 0;
    }
    if (count > most) {
        DebugWarning("Rain: \"%s\" %d is more than %d; capped\n", key, count, most);
        return most;
    }
    return count;
}

// The shared textures stay null if the manager returned none, so the test keeps the draw code from
// dereferencing them.
kit::gfx::Raster* RasterOf(Texture* texture) { return texture ? texture->GetRaster() : nullptr; }

} // namespace

Rain::Rain() {
    ++liveCount;
    Init();
}

Rain::~Rain() {
    // The pointers go back to null so that a Rain built later finds them missing in Init and loads
    // the textures again.
    if (--liveCount == 0) {
        for (Texture** shared : {&dropsTexture, &sheetTexture}) {
            if (*shared) {
                TextureManager::Instance()->DeleteTexture(*shared);
                *shared = nullptr;
            }
        }
    }
}

void Rain::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Rain", name);
    s.SerializeInt("Num particles", numParticles);
    s.SerializeVector3("Particle Direction", particleDirection);
    s.SerializeFloat("Particle Speed", particleSpeed);
    s.SerializeFloat("Particle Length", particleLength);
    s.SerializeFloat("rain area x", areaX);
    s.SerializeFloat("rain area z", areaZ);
    s.SerializeFloat("start height", startHeight);
    s.SerializeFloat("start height random", startHeightRandom);
    s.SerializeFloat("minimum height", minimumHeight);
    s.SerializeColor("particle start color", startColor);
    s.SerializeColor("particle end color", endColor);
    s.SerializeBool("display rain sphere", displaySphere);
    s.SerializeFloat("Fog frequency", fogFrequency);
    s.SerializeFloat("Fog time speed", fogTimeSpeed);
    s.SerializeFloat("Fog position speed", fogPositionSpeed);
    s.SerializeColor("Fog color", fogColor);
    s.SerializeInt("Num drops", numDrops);
    s.SerializeFloat("Drops scale", dropsScale);
    s.SerializeInt("Num Sheets", numSheets);
    s.SerializeFloat("Sheet Alpha", sheetAlpha);
    s.SerializeFloat("Sheet Move Scale", sheetMoveScale);
    s.EndSection();
    // After a read the vectors still have the sizes of the old counts, so Init limits the new
    // counts and rebuilds them. Writing leaves the running rain untouched.
    if (s.IsReading()) {
        Init();
    }
}

void Rain::ClampCounts() {
    numParticles = CheckedCount(numParticles, kMaxParticles, "Num particles");
    numDrops = CheckedCount(numDrops, kMaxDrops, "Num drops");
    numSheets = CheckedCount(numSheets, kMaxSheets, "Num Sheets");
}

void Rain::Init() {
    TextureManager* textures = TextureManager::Instance();
    if (!dropsTexture) {
        dropsTexture = textures->GetTexture(kDropsFile, nullptr, false);
    }
    if (!sheetTexture) {
        sheetTexture = textures->GetTexture(kSheetFile, nullptr, false);
    }
    // Must come before the vectors are sized: a negative count cast to size_t would ask for an
    // enormous allocation. It also keeps numSheets within the fixed sheets array.
    ClampCounts();
    drops.assign(size_t(numDrops), Drop{});
    particles.assign(size_t(numParticles), Vector3());
    for (int i = 0; i < numParticles; ++i) {
        RespawnStreak(i);
    }
    for (int k = 0; k < numDrops; ++k) {
        RespawnDrop(k);
    }
    // Sets up all kMaxSheets sheets, not just numSheets, so one brought in by a later rise of the
    // count already has speeds. The reset zeroes the scroll offset, which RespawnSheet leaves
    // alone.
    for (int k = 0; k < kMaxSheets; ++k) {
        sheets[k] = Sheet{};
        RespawnSheet(k);
    }
}

int Rain::NextStreakRandom() {
    // Unsigned arithmetic wraps by definition, which the generator relies on; with a signed state
    // the multiplication could overflow.
    streakState = ((streakState << 1) | (streakState >> 31)) * 22695477u + 1u;
    return int(streakState >> 16);
}

void Rain::RespawnStreak(int i) {
    // Separate initialisers run from left to right, so x, y and z take their draws in a fixed
    // order. r / 32768 - 1 spans -1 to just under 1: with areaX 30, a draw of 49152 gives 0.5 and
    // puts the streak 15 units to the +x side.
    const float r1 = float(NextStreakRandom()), r2 = float(NextStreakRandom()),
                r3 = float(NextStreakRandom());
    Vector3& p = particles[size_t(i)];
    p.x = position.x + areaX * (r1 / 32768.0f - 1.0f);
    p.y = position.y + startHeight + startHeightRandom * r2 / 65536.0f;
    p.z = position.z + areaZ * (r3 / 32768.0f - 1.0f);
}

void Rain::RespawnDrop(int k) {
    Drop& d = drops[size_t(k)];
    d.x = float(Rand() % 800);
    d.y = float(Rand() % 800);
    d.life = Random01() * 4.0f + 0.5f;
    if (k > kFirstPassDrops) {
        d.life *= 3.0f;
    }
    d.lifeAtStart = d.life;
    // Width is 35 to 44 virtual pixels and height differs from it by -4 to +3, both before
    // dropsScale, so drops are nearly square.
    const float width = float(Rand() % 10 + 35);
    d.width = width * dropsScale;
    d.height = (width + float(Rand() % 8 - 4)) * dropsScale;
    d.u = Rand() % 32 <= 16 ? 0.5f : 0.0f;
    d.v = Rand() % 32 <= 16 ? 0.5f : 0.0f;
    // u and v pick one quarter of the atlas. The quarter at (0.5, 0.5) is swapped for the one at
    // (0, 0), so only three of the four are used.
    if (d.u == 0.5f && d.v == 0.5f) {
        d.u = d.v = 0.0f;
    }
    // Zero width marks the drop as hidden for this whole life. Drops already running when
    // intensity falls therefore finish their run, and hidden ones come back only at their next
    // respawn after it has risen again.
    if (intensity < kShowAbove) {
        d.width = 0.0f;
    }
}

// Picks new speeds but keeps x and y, so the picture changes course without a jump. The sideways
// speed grows with k: sheet 0 starts with none, sheet 2 with up to 0.6 either way.
void Rain::RespawnSheet(int k) {
    Sheet& s = sheets[k];
    s.xSpeed = (Random01() * 0.3f - 0.15f) * 2.0f * float(k);
    s.ySpeed = -(Random01() * 0.2f + 0.2f);
    s.xAcceleration = Random01() * 0.3f - 0.15f;
    s.yAcceleration = Random01() * 0.3f - 0.15f;
    // The lifetime is in fogClock units, not seconds: with fogTimeSpeed at 2, four units pass in
    // two seconds.
    s.endTime = fogClock + Random01() * 4.0f;
}

void Rain::Update(float dt) {
    fogClock += dt * fogTimeSpeed;
    intensity = std::clamp(intensity + dt * fadeSpeed, 0.0f, 1.0f);
    // Even-numbered streaks move on even frames and odd ones on odd frames, which halves the work
    // per frame. The step does not depend on dt: by default a streak falls 2 units every second
    // frame, so one starting 10 above the position needs 8 moves to pass -5 and respawn.
    const int parity = TimeInfo::Instance()->GetFrameCount() & 1;
    for (int i = parity; i < int(particles.size()); i += 2) {
        particles[size_t(i)] += particleDirection * particleSpeed;
        if (particles[size_t(i)].y < position.y + minimumHeight) {
            RespawnStreak(i);
        }
    }
    for (int k = 0; k < int(drops.size()); ++k) {
        drops[size_t(k)].life -= dt;
        if (drops[size_t(k)].life < 0.0f) {
            RespawnDrop(k);
        }
    }
    for (int k = 0; k < numSheets; ++k) {
        Sheet& s = sheets[k];
        s.x += dt * s.xSpeed * sheetMoveScale;
        s.y += dt * s.ySpeed * sheetMoveScale;
        // The texture repeats every 1.0, so shifting an offset by a whole unit does not show, and
        // it keeps the values small.
        for (float* offset : {&s.x, &s.y}) {
            if (*offset > 1.0f) {
                *offset -= 1.0f;
            } else if (*offset < -1.0f) {
                *offset += 1.0f;
            }
        }
        s.xSpeed += dt * s.xAcceleration;
        s.ySpeed += dt * s.yAcceleration;
        if (fogClock > s.endTime) {
            RespawnSheet(k);
        }
    }
}

void Rain::Render() {
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (!camera) {
        return;
    }
    // Scales the 800 x 800 virtual screen to the camera, each axis by itself: at 1280 x 720 the
    // factors are 1.6 and 0.9.
    const float sx = camera->GetWidth() / kVirtualScreen, sy = camera->GetHeight() / kVirtualScreen;
    if (!particles.empty()) {
        RenderStreaks();
    }
    if (displaySphere && intensity > kShowAbove) {
        RenderSphere(kSphereRadius, false);
    }
    // Sheets come after the 3D layers and fade smoothly with intensity, without the 0.8 threshold
    // that governs the sphere and the drops.
    RenderSheets(sx, sy);
    RenderDrops(sx, sy);
}

void Rain::RenderStreaks() {
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->SetPrimitive(gfx::kPrimLineList, false);
    // One block of 512 vertices serves all batches. The colours are the same for every streak, so
    // they are filled in once and each batch rewrites only the positions.
    gfx::Im3DVertex* v = cache->AllocVertices(2 * kBatch);
    const uint32_t head = Pack(startColor, intensity), tail = Pack(endColor, intensity);
    for (int j = 0; j < kBatch; ++j) {
        v[2 * j] = gfx::Im3DVertex{};
        v[2 * j + 1] = gfx::Im3DVertex{};
        v[2 * j].colour = head;
        v[2 * j + 1].colour = tail;
    }
    {
        RenderStateSaver states;
        states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
        states.Set(gfx::kStateTextureRaster, 0);
        states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        // Additive blending: streaks only brighten what is behind them, so they need no sorting.
        states.Set(gfx::kStateDestBlend, gfx::kBlendOne);
        states.Set(gfx::kStateVertexAlpha, 1);
        const Vector3 trail = particleDirection * particleLength;
        for (size_t first = 0; first < particles.size(); first += kBatch) {
            // The last batch may be short: 1000 streaks go out as 256, 256, 256 and 232.
            const int count = int(std::min<size_t>(kBatch, particles.size() - first));
            for (int j = 0; j < count; ++j) {
                const Vector3& p = particles[first + size_t(j)];
                // The far end lies ahead in the direction of fall, 5 units below p by default, so
                // endColor is at the leading end and startColor at the trailing one.
                const Vector3 q = p + trail;
                v[2 * j].position = {p.x, p.y, p.z};
                v[2 * j + 1].position = {q.x, q.y, q.z};
            }
            // A failed transform skips this batch's draw and its matching Im3DEnd.
            if (gfx::Im3DTransform(v, 2 * count, nullptr, 0)) {
                gfx::Im3DRenderPrimitive(gfx::kPrimLineList);
                gfx::Im3DEnd();
            }
        }
    }
    // The batches were drawn straight from the cache's memory without Flush, so the counts are
    // cleared to keep these vertices out of a later flush.
    cache->vertexCount = 0;
    cache->indexCount = 0;
}

void Rain::RenderSphere(float radius, bool zTest) {
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->SetPrimitive(gfx::kPrimTriList, true);
    gfx::Im3DVertex* v = cache->AllocVertices(kMeridians * kPoints);
    const float pi = kPi;
    const float t = fogClock, f = fogFrequency, p = fogPositionSpeed;
    for (int e = 0; e < kMeridians; ++e) {
        const float longitude = float(e) * pi / 6.0f;
        for (int m = 0; m < kPoints; ++m) {
            const float colatitude = float(m) * pi / 5.0f;
            const Vector3 d(std::sin(colatitude) * std::sin(longitude), std::cos(colatitude),
                            std::sin(colatitude) * std::cos(longitude));
            const Vector3 at = position + d * radius;
            // The pattern is sampled by direction, not by distance, so the radius does not alter
            // it. Adding the scaled position makes the fog drift past as the camera moves.
            const float ax = f * d.x + p * position.x, ay = f * d.y + p * position.y,
                        az = f * d.z + p * position.z;
            // Three sines add up to -3 to 3, so w stays within 0 to 1. It scales the fog's alpha
            // byte: 200 at w = 0.75 becomes 150.
            const float w =
                (std::sin(t / 2 + ax / 4) + std::sin(t / 3 + az / 4) + std::sin(ay + t)) / 6 + 0.5f;
            Color c = fogColor;
            c.SetAlphaByte(int(float(int(fogColor.a * 255.0f)) * w));
            gfx::Im3DVertex& vertex = v[kPoints * e + m];
            vertex = gfx::Im3DVertex{};
            vertex.position = {at.x, at.y, at.z};
            vertex.colour = RenderUtil::PackColour(c);
        }
    }
    uint16_t* index = cache->AllocIndices(kMeridians * kPoints * 6);
    for (int e = 0; e < kMeridians; ++e) {
        const int next = (e + 1) % kMeridians;
        for (int m = 0; m < kPoints; ++m) {
            // The wrap keeps the index on the same meridian. At m = 5 it joins the bottom pole to
            // the top one, and as all meridians meet at the poles, those triangles have
            // practically no area.
            const int below = (m + 1) % kPoints;
            const uint16_t triangles[6] = {uint16_t(kPoints * e + m),        uint16_t(kPoints * e + below),
                                           uint16_t(kPoints * next + below), uint16_t(kPoints * e + m),
                                           uint16_t(kPoints * next + below), uint16_t(kPoints * next + m)};
            std::copy(triangles, triangles + 6, index);
            index += 6;
        }
    }
    RenderStateSaver states;
    states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
    states.Set(gfx::kStateTextureRaster, 0);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    states.Set(gfx::kStateVertexAlpha, 1);
    // The camera sits inside the sphere and sees its faces from within, so culling must be off.
    states.Set(gfx::kStateCullMode, gfx::kCullNone);
    states.Set(gfx::kStateZTest, zTest ? 1 : 0);
    states.Set(gfx::kStateZWrite, 0);
    cache->Flush();
}

void Rain::RenderSheets(float sx, float sy) {
    const float full[4] = {0, 0, kVirtualScreen * sx, kVirtualScreen * sy};
    for (int k = 0; k < numSheets; ++k) {
        const Sheet& sheet = sheets[k];
        // A higher k shows a smaller part of the texture, so its rain looks larger and nearer: at
        // scale 3 the sizes are 1.5, 0.5 and 0.3.
        const float size = 0.5f / float(2 * k + 1) * sheetMoveScale;
        const float uv[4] = {sheet.x, sheet.y, size, size};
        const float t = fogClock;
        // The product of sine and cosine lies in -1 to 1, so the base alpha pulses between 0.1 and
        // 0.2. Subtracting k keeps the sheets from pulsing in step.
        const float a = ((std::sin(t) * std::cos(2 * std::cos(t - float(k))) + 1) * 0.05f + 0.1f) *
                        sheetAlpha * intensity;
        RenderStateSaver states;
        states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
        states.Set(gfx::kStateTextureRaster, gfx::RasterHandle(RasterOf(sheetTexture)));
        states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
        states.Set(gfx::kStateVertexAlpha, 1);
        states.Set(gfx::kStateTextureAddress, gfx::kAddressWrap);
        states.Set(gfx::kStateZWrite, 0);
        states.Set(gfx::kStateZTest, 0);
        // DrawTexturedRect would otherwise set clamp addressing, and the sheets need wrap because
        // their coordinates run beyond 0 to 1. The flag is global, so it must be true again before
        // other 2D drawing.
        RenderUtil::setRenderStates2D = false;
        RenderUtil::DrawTexturedRect(RasterOf(sheetTexture), full, uv,
                                     Color::FromRGBA(0.95f, 0.95f, 1.0f, a));
        RenderUtil::setRenderStates2D = true;
    }
}

void Rain::RenderDrops(float sx, float sy) {
    gfx::Raster* raster = RasterOf(dropsTexture);
    // The first pass: the first drops (at most kFirstPassDrops) bright and long.
    const int first = std::min(kFirstPassDrops, int(drops.size()));
    for (int k = 0; k < first; ++k) {
        const Drop& d = drops[size_t(k)];
        if (d.width == 0.0f) {
            continue; // hidden
        }
        // f stays 1 until the last third of the life, then falls to 0. With a sixth of the life
        // left it is 0.5: the drop is 11 narrower, 100 longer and at half its alpha.
        const float f = std::min(3.0f * d.life / d.lifeAtStart, 1.0f);
        const float rect[4] = {sx * d.x, sy * d.y, sx * (d.width - 22 * (1 - f)),
                               sy * (d.height + 200 * (1 - f))};
        const float uv[4] = {d.u + 0.5f, d.v + 0.5f, -0.5f, -0.5f};
        RenderUtil::DrawTexturedRect(raster, rect, uv, Color::FromRGBA(0.7f, 0.7f, 0.7f, 0.55f * f));
    }
    // The second pass: every drop, faint, wobbling as it runs.
    for (int k = 0; k < int(drops.size()); ++k) {
        const Drop& d = drops[size_t(k)];
        if (d.width == 0.0f) {
            continue;
        }
        const float n = d.life / d.lifeAtStart, f = std::min(3.0f * n, 1.0f), n2 = n * n;
        float rect[4] = {sx * d.x, sy * (d.y + 150 * (1 - f)), sx * (d.width - 18 * (1 - f)),
                         sy * (d.height + 50 * (1 - f))};
        const float key = float(k);
        // The wobble fades with the square of the remaining life, a quarter as strong at half
        // life. The index in the frequency keeps drops out of step. These offsets are in real
        // pixels, as sx and sy are not applied.
        rect[0] -= 2 * n2 * std::sin((key + 21.2f) * d.life);
        rect[2] += 8 * n2 * std::sin((key + 21.3f) * d.life);
        rect[1] -= 2 * n2 * std::cos((key + 21.4f) * d.life);
        rect[3] += 8 * n2 * std::cos((key + 21.5f) * d.life);
        // Starting at the far edge with a negative size mirrors the atlas quarter on both axes but
        // still covers just that quarter.
        const float uv[4] = {d.u + 0.5f, d.v + 0.5f, -0.5f, -0.5f};
        RenderUtil::DrawTexturedRect(raster, rect, uv, Color::FromRGBA(0.55f, 0.55f, 0.6f, 0.25f * f));
    }
}
