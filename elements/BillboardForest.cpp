/*
 * Draws many camera-facing quads placed at the triangle centres of a position model. A read turns
 * the triangles into quads once and sorts them by their place along the lap. Each Render takes the
 * stretch of that list near the camera, fades the quads by their distance ahead and sends them out
 * in batches through the shared vertex cache. The window depends on the sort, so a new track view
 * means new keys and a new sort before a window is taken. Update only advances the blink timers.
 */
#include "elements/BillboardForest.h"

#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "elements/ClumpElement.h"
#include "game/GameParameters.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "physics/Track.h"
#include "render/ChaseSubjects.h"
#include "render/Clump.h"
#include "render/Immediate3DCache.h"
#include "render/RenderStateSaver.h"
#include "render/RwMatrixConvert.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/TrackView.h"
#include "render/WorldPVS.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

namespace gfx = kit::gfx;

constexpr int kOnePlayer = 1;
// Goes with kSizeStep, its reciprocal: 10000 steps of 0.0001 span the whole size range, so the two
// must change together.
constexpr int kSizeSteps = 10000;
constexpr float kSizeStep = 0.0001f;
constexpr float kHalfDiagonal = 0.70710678f; // sin 45 degrees: a corner of a unit quad
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
constexpr float kColourScale = 255.0f;

// Corners in camera space (right, up) and their texture coordinates.
constexpr float kCorners[kVerticesPerQuad][2] = {
    {kHalfDiagonal, kHalfDiagonal}, {-kHalfDiagonal, kHalfDiagonal}, {-kHalfDiagonal, -kHalfDiagonal},
    {kHalfDiagonal, -kHalfDiagonal}};
constexpr float kCornerUVs[kVerticesPerQuad][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Two triangles that share the diagonal between corners 0 and 2.
constexpr uint16_t kQuadIndices[kIndicesPerQuad] = {2, 1, 0, 0, 3, 2};

// The mean of the three corners as the geometry stores them, with no frame applied. The indices
// are not checked here, so NamesItsVertices must have accepted the triangle.
Vector3 TriangleCentre(const gfx::Geometry& g, const gfx::Triangle& t) {
    gfx::V3 sum{};
    for (uint16_t v : t.vertex) {
        sum = sum + g.positions[v];
    }
    return Vector3(sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f);
}

bool NamesItsVertices(const gfx::Geometry& g, const gfx::Triangle& t) {
    return std::all_of(std::begin(t.vertex), std::end(t.vertex),
                       [&g](uint16_t v) { return v < g.positions.size(); });
}

// The spot dropped onto the track's surface when a ray through it finds one.
Vector3 Projected(const Vector3& centre) {
    // The ray runs from the reach above the spot to the reach below it, so a fraction of 0.5 is
    // the spot itself and 0.25 lies half the reach above it. Only the height changes, and a miss
    // keeps the spot where it was.
    const Vector3 reach(0.0f, BillboardForest::kProjectionReach, 0.0f);
    const Vector3 from = centre + reach, to = centre - reach;
    const Track::RayResult ray = Track::Instance()->CastRay(from, to);
    return ray.hit ? from + (to - from) * ray.fraction : centre;
}

// Clamped before it is narrowed: 1.2 scales to 306, which would wrap to 50 in a byte but ends as
// 255. Fractions are cut, so 0.5 gives 127.
uint8_t ColourByte(float channel) { return uint8_t(std::clamp(int(channel * kColourScale), 0, 255)); }

// The camera's right and up, or only its turn about the vertical for upright quads.
bool CameraAxes(bool upright, Vector3& right, Vector3& up) {
    gfx::Camera* camera = gfx::CameraGetCurrent();
    if (!camera || !camera->frame) {
        return false;
    }
    const gfx::Matrix& view = gfx::FrameGetLTM(camera->frame);
    right = Vector3FromKit(view.right);
    up = Vector3FromKit(view.up);
    // Length of the right axis on the ground plane. Dividing by it restores length 1, so a rolled
    // camera does not make upright quads narrower: (0.6, 0.8, 0) becomes (1, 0, 0). When the axis
    // points straight up or down there is nothing to scale, and the camera's own axes are kept.
    const float level = std::sqrt(right.x * right.x + right.z * right.z);
    if (upright && level > 0) {
        right = Vector3(right.x / level, 0, right.z / level);
        up = Vector3(0, 1, 0);
    }
    return true;
}

} // namespace

BillboardForest::BillboardForest() : blendSource(gfx::kBlendSrcAlpha), blendDestination(gfx::kBlendInvSrcAlpha) {}

BillboardForest::~BillboardForest() = default;

void BillboardForest::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("BillboardForest", name);
    GameElement::Serialize(serializer, name);
    serializer.Hint("filename [Geometry|*.dff]", "");
    serializer.SerializeString("position clump", positionClumpFile);
    serializer.Hint("filename [Path|*.*]", "");
    serializer.SerializeString("texture", textureFile);
    serializer.Hint("filename [Path|*.*]", "");
    serializer.SerializeString("texture alpha", textureAlphaFile);
    serializer.SerializeFloat("min size", minSize);
    serializer.SerializeFloat("max size", maxSize);
    serializer.SerializeBool("only y axis", onlyYAxis);
    serializer.SerializeBool("write z", writeZ);
    serializer.SerializeIntInRange("alpha clip", alphaClip, 0, 255);
    SerializeBlendFunction(serializer, "Blend Src", blendSource);
    SerializeBlendFunction(serializer, "Blend Dest", blendDestination);
    serializer.Hint("combobox [Bottom][Center][Top]", "");
    serializer.SerializeIntInRange("align", align, kAlignBottom, kAlignTop);
    serializer.SerializeColor("Color", colour);
    serializer.SerializeBool("project on collision geometry", projectOnCollision);
    serializer.SerializeBool("isBlinking", isBlinking);
    serializer.SerializeFloat("blinkStartDelay", blinkStartDelay);
    serializer.SerializeFloat("blinkOnTime", blinkOnTime);
    serializer.SerializeFloat("blinkOffTime", blinkOffTime);
    serializer.SerializeBool("disableMipMapping", disableMipMapping);
    serializer.SerializeBool("disableVisibilityCheck", disableVisibilityCheck);
    serializer.SerializeBool("enable fog", enableFog);
    serializer.EndSection();
    // Sizes, alignment and projection are worked into the quads here, so changing those fields
    // later needs another build. Colour, blending, fog and the alpha clip are looked up when
    // drawing.
    if (serializer.IsReading()) {
        BuildQuads();
    }
    SeedBlink();
}

// The old quads go first, so a model that does not load or a missing texture leaves an empty list,
// on which Render returns early.
void BillboardForest::BuildQuads() {
    quads.clear();
    positionClump.reset();
    const char* alpha = textureAlphaFile.empty() ? nullptr : textureAlphaFile.c_str();
    texture = textureFile.empty() ? nullptr : TextureManager::Instance()->GetTexture(textureFile.c_str(), alpha, true);
    positionClump = std::make_unique<Clump>();
    if (!positionClump->LoadClump(positionClumpFile.c_str(), "", kLoadFlags) || positionClump->IsDummy()) {
        positionClump.reset();
        return;
    }
    positionClump->FreezeTransform();
    if (!texture) {
        return;
    }
    std::vector<gfx::Atomic*> atomics;
    positionClump->GetAtomics(atomics);
    // Remembered together with the keys made from it. It may be null; the keys are then 0 until
    // KeyForCurrentTrack finds a view.
    keyedFor = ChaseSubjects::Get()->GetTrackView();
    quads = QuadsOf(atomics, minSize, maxSize, align, projectOnCollision, keyedFor);
}

void BillboardForest::SeedBlink() {
    for (Quad& quad : quads) {
        // A positive delay starts the quads together at minus the delay. A negative one spreads
        // them at random: with -2 each timer starts somewhere from 0 to 2, so the quads blink out
        // of step. Zero starts them at 0.
        quad.blinkTimer = blinkStartDelay > 0 ? -blinkStartDelay : -(Random01() * blinkStartDelay);
    }
}

// Derives the size from the position, so the same spot gets the same size on every load while
// neighbours differ. A coordinate sum of 12.34567 gives step 3456, and between sizes 2 and 4 that
// makes 2.6912. The last step is 9999, so the upper size is approached but not reached. A sum that
// is not finite takes step 0, as it could not be converted to an int.
float BillboardForest::SizeAt(const Vector3& centre, float least, float most) {
    const double sum = std::fabs(double(centre.x) + double(centre.y) + double(centre.z));
    const int k = std::isfinite(sum) ? int(std::fmod(std::floor(sum * kSizeSteps), double(kSizeSteps))) : 0;
    return least + (most - least) * float(k) * kSizeStep;
}

Vector3 BillboardForest::Aligned(const Vector3& centre, float size, int how) {
    // Half the quad's height, since its corners lie 0.7071 times the size above and below the
    // centre. A quad of size 2 is moved by 1.414, which puts its lower or upper edge on the spot
    // when it stands upright.
    const float lift = size * kHalfDiagonal;
    switch (how) {
    case kAlignBottom:
        return centre + Vector3(0, lift, 0);
    case kAlignTop:
        return centre - Vector3(0, lift, 0);
    default:
        return centre;
    }
}

std::vector<BillboardForest::Quad> BillboardForest::QuadsOf(const std::vector<gfx::Atomic*>& atomics, float least,
                                                            float most, int how, bool project,
                                                            const TrackView* track) {
    std::vector<Quad> list;
    for (const gfx::Atomic* atomic : atomics) {
        const gfx::Geometry* g = atomic ? atomic->geometry : nullptr;
        if (!g) {
            continue;
        }
        list.reserve(list.size() + g->triangles.size());
        for (const gfx::Triangle& t : g->triangles) {
            // A triangle with an index beyond the vertex list is left out, as its centre would be
            // read from outside the positions.
            if (!NamesItsVertices(*g, t)) {
                continue;
            }
            Vector3 centre = TriangleCentre(*g, t);
            if (project) {
                centre = Projected(centre);
            }
            // Taken from the spot before alignment, because the lift itself depends on the size.
            const float size = SizeAt(centre, least, most);
            // The track position and blink timer start at 0; KeyQuads below and later SeedBlink
            // fill them in.
            list.push_back({Aligned(centre, size, how), size, 0.0f, 0.0f});
        }
    }
    KeyQuads(list, track);
    return list;
}

// Leaves the list in the order WindowAt needs. The sort is stable, so quads with equal keys keep
// their order; without a track every key is 0 and nothing moves. Whole records are sorted, so each
// blink timer stays with its quad.
void BillboardForest::KeyQuads(std::vector<Quad>& list, const TrackView* track) {
    for (Quad& quad : list) {
        quad.trackPosition = track ? track_window::WrapLapFraction(track->WorldToTrackSpace(quad.centre)) : 0.0f;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Quad& a, const Quad& b) { return a.trackPosition < b.trackPosition; });
}

void BillboardForest::SetQuads(std::vector<Quad> list, const TrackView* track) {
    KeyQuads(list, track);
    quads = std::move(list);
    // Marks the list as sorted for this view, so the next Render does not sort it again unless the
    // view differs.
    keyedFor = track;
}

// Works in fractions of a lap. If the window were 200 long with 20 of it behind the camera, on a
// lap of 1000, a camera at 0.01 would give a start of 0.99 and an end of 0.19, a stretch across
// the lap's start.
BillboardForest::Window BillboardForest::WindowAt(const std::vector<Quad>& list, float camera, float trackLength,
                                                  bool noVisibilityCheck) {
    Window window;
    window.camera = camera;
    const float length = trackLength > 0 ? kWindowLength / trackLength : 1.0f;
    // The whole list is taken when the check is off, the lap length is unknown or the window
    // covers the lap. Only the last case still sets a fade; the others keep the window's initial
    // fade values.
    if (noVisibilityCheck || trackLength <= 0 || length >= 1.0f) {
        window.everything = true;
        window.stretch.last = list.size();
        if (!noVisibilityCheck && trackLength > 0) {
            window.fadeStart = kFadeStart * length - kWindowBehind / trackLength;
            window.fadeLength = kFadeLength * length;
        }
        return window;
    }
    const float start = track_window::WrapLapFraction(camera - kWindowBehind / trackLength);
    const float end = track_window::WrapLapFraction(start + length);
    const auto key = [](const Quad& quad) { return quad.trackPosition; };
    window.stretch = track_window::StretchBetween(list, start, end, key);
    // The window begins behind the camera but the fade is measured from the camera, so the part
    // behind is subtracted. A start at half of a window of 0.2, with 0.02 behind, lies 0.08 ahead.
    window.fadeStart = kFadeStart * length - kWindowBehind / trackLength;
    window.fadeLength = kFadeLength * length;
    return window;
}

// Full strength up to the fade's start, then a straight fall to 0. With a start of 0.08 and a
// length of 0.1, a quad 0.13 ahead gets 0.5 and one 0.18 ahead gets 0.
float BillboardForest::FadeOf(const Quad& quad, const Window& window) {
    const float ahead = track_window::LapDistanceAhead(quad.trackPosition, window.camera);
    return std::clamp(1.0f - (ahead - window.fadeStart) / window.fadeLength, 0.0f, 1.0f);
}

float BillboardForest::AdvanceBlink(float timer, float dt, float onTime, float offTime) {
    timer += dt;
    const float period = onTime + offTime;
    // A timer below one period is left alone, so a negative start counts up through 0 first. With
    // 2 seconds on and 1 off, 3.5 comes back as 0.5.
    if (period > 0 && timer >= period) {
        timer = std::fmod(timer, period);
    }
    return timer;
}

void BillboardForest::Update(float dt) {
    if (!isBlinking) {
        return;
    }
    for (Quad& quad : quads) {
        quad.blinkTimer = AdvanceBlink(quad.blinkTimer, dt, blinkOnTime, blinkOffTime);
    }
}

void BillboardForest::KeyForCurrentTrack() {
    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    // Without a current view the old keys and order stay in use.
    if (track && track != keyedFor) {
        keyedFor = track;
        KeyQuads(quads, track);
    }
}

void BillboardForest::Render() {
    // Cleared before the early return, so a frame that draws nothing reports 0 and not the
    // previous frame's counts.
    drawnQuads = 0;
    drawnBatches = 0;
    if (GameParameters::Instance()->player_count != kOnePlayer || quads.empty() || !texture ||
        !texture->GetRaster()) {
        return;
    }
    // Must come before the window is taken: the window holds places in the sorted list, and its
    // lap length is that of keyedFor.
    KeyForCurrentTrack();
    const Window window = CurrentWindow();
    RenderStateSaver states;
    states.Set(gfx::kStateColourWriteMask, gfx::kWriteRgb);
    if (alphaClip > 0) {
        states.Set(gfx::kStateAlphaTestFunction, gfx::kAlphaGreaterEqual);
        states.Set(gfx::kStateAlphaTestRef, alphaClip);
    }
    states.Set(gfx::kStateTextureRaster, gfx::RasterHandle(texture->GetRaster()));
    // The distance fade travels in the alpha of the vertex colours.
    states.Set(gfx::kStateVertexAlpha, 1);
    // The four corners of a quad share one colour, so there is nothing to interpolate.
    states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
    states.Set(gfx::kStateSrcBlend, blendSource);
    states.Set(gfx::kStateDestBlend, blendDestination);
    states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    states.Set(gfx::kStateZWrite, writeZ ? 1 : 0);
    states.Set(gfx::kStateZTest, 1);
    states.Set(gfx::kStateTextureFilter, disableMipMapping ? gfx::kFilterLinear : gfx::kFilterLinearMipLinear);
    states.Set(gfx::kStateFog, enableFog ? 1 : 0);
    // The quads face the camera whichever way their corners run on the screen.
    states.Set(gfx::kStateCullMode, gfx::kCullNone);
    BuildWindow(window, true);
}

BillboardForest::Window BillboardForest::CurrentWindow() const {
    return WindowAt(quads, WorldPVS::GetCameraTrackPosition(), track_window::LapLength(keyedFor),
                    disableVisibilityCheck);
}

// Fills the cache with the window's quads and returns how many there were. With draw false the
// same quads are built and counted, but each batch is discarded. The render states are the
// caller's task.
int BillboardForest::BuildWindow(const Window& window, bool draw) {
    drawnQuads = 0;
    drawnBatches = 0;
    Vector3 right, up;
    if (!CameraAxes(onlyYAxis, right, up)) {
        return 0;
    }
    // Worked out once, since every quad faces the same way; each quad only scales these offsets by
    // its size.
    Vector3 corners[kVerticesPerQuad];
    for (int c = 0; c < kVerticesPerQuad; ++c) {
        corners[c] = right * kCorners[c][0] + up * kCorners[c][1];
    }
    const uint32_t rgb = uint32_t(ColourByte(colour.r)) << 16 | uint32_t(ColourByte(colour.g)) << 8 |
                         uint32_t(ColourByte(colour.b));
    const float alpha = float(ColourByte(colour.a));
    const bool parented = isParented;
    const Vector3 parentPosition = parented ? GetParentPosition() : Vector3();
    const Quaternion parentRotation = parented ? GetParentRotation() : Quaternion();
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->SetPrimitive(gfx::kPrimTriList, true);
    int batch = 0;
    const auto build = [&](size_t i) {
        const Quad& quad = quads[i];
        // A window of everything whose fade is longer than a lap means no fading at all.
        float k = window.everything && window.fadeLength > 1.0f ? 1.0f : FadeOf(quad, window);
        // Dark only after the on time, so a quad still in its start delay is lit.
        if (isBlinking && quad.blinkTimer > blinkOnTime) {
            k = 0.0f;
        }
        // An invisible quad takes no room in the batch and is not counted.
        if (k <= 0.0f) {
            return;
        }
        // The parent turns and moves the centre only; the corners are added afterwards in camera
        // axes, so the quad still faces the camera.
        const Vector3 centre = parented ? parentPosition + parentRotation.Rotate(quad.centre) : quad.centre;
        // Alpha goes in the top byte above red, green and blue: a fade of 0.5 on alpha 255 gives
        // 127.
        const uint32_t packed = uint32_t(int(k * alpha)) << 24 | rgb;
        gfx::Im3DVertex* v = cache->AllocVertices(kVerticesPerQuad);
        for (int c = 0; c < kVerticesPerQuad; ++c) {
            v[c] = gfx::Im3DVertex{};
            v[c].position = KitFromVector3(centre + corners[c] * quad.size);
            v[c].colour = packed;
            v[c].u = kCornerUVs[c][0];
            v[c].v = kCornerUVs[c][1];
        }
        uint16_t* index = cache->AllocIndices(kIndicesPerQuad);
        // Indices count from the batch's first vertex: the third quad starts at 8 and uses 10, 9,
        // 8, 8, 11, 10. They are 16 bits wide, so kMaxBatchQuads must not exceed 16384.
        const auto first = uint16_t(batch * kVerticesPerQuad);
        for (int n = 0; n < kIndicesPerQuad; ++n) {
            index[n] = uint16_t(first + kQuadIndices[n]);
        }
        if (++batch == kMaxBatchQuads) {
            EndBatch(batch, draw);
            batch = 0;
        }
    };
    track_window::ForEachIn(window.stretch, quads.size(), build);
    // Sends the last, partly filled batch; EndBatch ignores it when it is empty.
    EndBatch(batch, draw);
    return drawnQuads;
}

void BillboardForest::EndBatch(int quadCount, bool draw) {
    Immediate3DCache* cache = Immediate3DCache::Instance();
    if (quadCount == 0) {
        return;
    }
    if (draw) {
        cache->Flush(gfx::kIm3DVertexUV | gfx::kIm3DVertexRGBA);
    } else {
        // Emptied by hand in place of the flush, so the next user of the shared cache does not
        // find these quads in it.
        cache->vertexCount = 0;
        cache->indexCount = 0;
    }
    drawnQuads += quadCount;
    ++drawnBatches;
}
