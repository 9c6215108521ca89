// Projected textures on the track and the bikes' soft shadows.
//
// [SECTION] projected texture
// [SECTION] shadow atlas
// [SECTION] shadow: creation
// [SECTION] shadow: update and render
#include "render/ProjectedShadow.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "render/RenderStateSaver.h"
#include "render/RwMatrixConvert.h"
#include "render/TrackTriangles.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <vector>

namespace {

constexpr float kFarClip = 20.0f;
constexpr float kNearClip = 0.005f;
constexpr float kViewWindow = 5.0f;
constexpr float kSphereMargin = 0.1f;
constexpr float kSphereScale = 1.35f;
constexpr float kNearFactor = 0.001f;
// Every caster pixel lies far beyond the fog's start, so it draws black.
constexpr float kCasterFogPlane = -1000.0f;
constexpr int kAlphaReference = 20;
constexpr float kFadeDist = 5.0f;
constexpr float kZoneRadius = 10.0f;
// The atlas pages: four by four tiles (a race has at most ten bikes).
constexpr int kPageColumns = 4;
constexpr int kPageRows = 4;
constexpr int kPageTiles = kPageColumns * kPageRows;
constexpr int kShadowColourRaster = kit::gfx::kRasterCameraTexture | kit::gfx::kFormat888;
// The blur's texture coordinates move by half a texel: with the half-pixel offset each
// pixel then samples its texel's centre, where the kernel is centred (as the two blur
// passes' alternated one-texel and no offsets centred theirs). The antialiasing filter
// moves its coordinates by half a texel too.
constexpr float kBlurOffset = 0.5f;
constexpr float kAntialiasOffset = 0.5f;
// DrawDue calls so far: the shadows that waited longest draw first.
long long drawRounds = 0;

Quaternion RotationX(float angle) { return Quaternion::FromAxisAngle(angle, Vector3(1, 0, 0)); }
Quaternion RotationY(float angle) { return Quaternion::FromAxisAngle(angle, Vector3(0, 1, 0)); }

Quaternion shadowRotation = RotationX(75.0f * kDegToRad) * RotationY(-45.0f * kDegToRad);

void SetFrame(kit::gfx::Frame* frame, const Vector3& position, const Quaternion& rotation) {
    *kit::gfx::FrameGetMatrix(frame) = RenderWare::MakeMatrix(position, rotation);
    kit::gfx::FrameUpdateObjects(frame);
}

// A screen quad over the current camera's whole raster.
void DrawScreenQuad(int width, int height, uint32_t colour, float uOffset, float vOffset) {
    kit::gfx::Im2DVertex quad[4];
    const float w = float(width), h = float(height);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        quad[i].z = kit::gfx::Im2DGetNearScreenZ();
        quad[i].colour = colour;
        quad[i].u = corners[i][0] / w + uOffset;
        quad[i].v = corners[i][1] / h + vOffset;
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    kit::gfx::Im2DRenderIndexedPrimitive(kit::gfx::kPrimTriList, quad, 4, indices, 6);
}

} // namespace

kit::gfx::Matrix RenderWare::MakeMatrix(const Vector3& position, const Quaternion& rotation) {
    kit::gfx::Matrix matrix;
    RwMatrixFromPositionRotation(position, rotation, matrix);
    return matrix;
}

// [SECTION] projected texture

void ProjectedTexture::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Projected Texture", name);
    serializer.SerializeVector3("Position:", position);
    serializer.SerializeQuaternion("Rotation:", rotation);
    serializer.SerializeFloat("alpha", alpha);
    serializer.SerializeFloat("fadeDist", fadeDist);
    serializer.SerializeFloat("projectionZoneRadius", projectionZoneRadius);
    serializer.SerializeFloat("startRadius", startRadius);
    serializer.SerializeFloat("radius", radius);
    serializer.EndSection();
}

kit::gfx::Matrix ProjectedTexture::TextureMatrix() const {
    const kit::gfx::Matrix projector = RenderWare::MakeMatrix(position, rotation);
    const float s = radius != 0.0f ? -0.5f / radius : 0.0f;
    const float depth = fadeDist + radius != 0.0f ? 1.0f / (fadeDist + radius) : 0.0f;
    kit::gfx::Matrix m =
        kit::gfx::Multiply(kit::gfx::Invert(projector), kit::gfx::ScaleMatrix({s, s, depth}));
    return kit::gfx::Multiply(m, kit::gfx::TranslationMatrix({0.5f, 0.5f, 0.0f}));
}

std::vector<Vector3> ProjectedTexture::FacingUp(const std::vector<Vector3>& corners) {
    std::vector<Vector3> kept;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        // A triangle's front is the side its corners run clockwise on, as the scene
        // draws it: (c - a) x (b - a) points out of the front.
        const Vector3& a = corners[i];
        Vector3 normal = (corners[i + 2] - a).Cross(corners[i + 1] - a);
        const float length = normal.Length();
        if (length <= 0.0f || normal.y / length <= kMinUp)
            continue;
        kept.insert(kept.end(), corners.begin() + long(i), corners.begin() + long(i) + 3);
    }
    return kept;
}

void ProjectedTexture::Render() {
    std::vector<Vector3> corners;
    TrackTriangles::Get().QuerySphere(position, kSearchRadius, corners);
    const std::vector<Vector3> triangles = FacingUp(corners);
    if (triangles.empty())
        return;
    RenderStateSaver states;
    // Stored for a device that draws with z test; ours draws this without.
    states.Set(kit::gfx::kStateDepthBias, 1);
    states.Set(kit::gfx::kStateTextureRaster, kit::gfx::RasterHandle(raster));
    states.Set(kit::gfx::kStateZWrite, 0);
    states.Set(kit::gfx::kStateZTest, 0);
    states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
    states.Set(kit::gfx::kStateTextureAddress, kit::gfx::kAddressClamp);
    states.Set(kit::gfx::kStateBorderColour, int32_t(0xFFFFFFFFu));
    states.Set(kit::gfx::kStateVertexAlpha, 1);
    states.Set(kit::gfx::kStateTextureFilter, kit::gfx::kFilterLinear);
    states.Set(kit::gfx::kStateFog, 0);
    states.Set(kit::gfx::kStateAlphaTestFunction, kit::gfx::kAlphaGreaterEqual);
    states.Set(kit::gfx::kStateAlphaTestRef, kAlphaReference);
    states.Set(kit::gfx::kStateSrcBlend, sourceBlend);
    states.Set(kit::gfx::kStateDestBlend, destinationBlend);
    const kit::gfx::Matrix texture = TextureMatrix();
    const uint32_t k = uint32_t(int(alpha * 255.0f) & 0xFF);
    const uint32_t colour = k << 24 | k << 16 | k << 8 | k;
    std::vector<kit::gfx::Im3DVertex> vertices(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const kit::gfx::V3 at = KitFromVector3(triangles[i]);
        const kit::gfx::V3 uv = kit::gfx::TransformPoint(texture, at);
        vertices[i].position = at;
        vertices[i].colour = colour;
        vertices[i].u = uv.x;
        vertices[i].v = uv.y;
    }
    if (kit::gfx::Im3DTransform(vertices.data(), int(vertices.size()), nullptr,
                                kit::gfx::kIm3DVertexUV | kit::gfx::kIm3DVertexRGBA)) {
        kit::gfx::Im3DRenderPrimitive(kit::gfx::kPrimTriList);
        kit::gfx::Im3DEnd();
    }
    states.Set(kit::gfx::kStateDepthBias, 0);
}

// [SECTION] shadow atlas

// A page of the atlas: its three rasters, the filter camera that draws into its tiles,
// and which tiles are taken. A page is made with its first tile and goes with its last.
struct ShadowPage {
    int tileSize = 0;
    kit::gfx::Raster* casters = nullptr;  // the casters' image, white on black
    kit::gfx::Raster* z = nullptr;        // its z buffer
    kit::gfx::Raster* softened = nullptr; // the blurred image the shadows are thrown with
    kit::gfx::Camera* filterCamera = nullptr;
    kit::gfx::Frame* filterFrame = nullptr;
    std::bitset<kPageTiles> taken;
};

struct ProjectedShadow::Tile {
    ShadowPage* page = nullptr;
    int index = 0;
    // Sub-rasters of the page's rasters, at the tile's place.
    kit::gfx::Raster* casters = nullptr;
    kit::gfx::Raster* z = nullptr;
    kit::gfx::Raster* softened = nullptr;
};

namespace {

std::vector<ShadowPage*>& Pages() {
    static std::vector<ShadowPage*> pages;
    return pages;
}

void DestroyPage(ShadowPage* page) {
    if (page->filterCamera)
        kit::gfx::CameraDestroy(page->filterCamera);
    if (page->filterFrame)
        kit::gfx::FrameDestroy(page->filterFrame);
    for (kit::gfx::Raster* raster : {page->casters, page->z, page->softened}) {
        if (raster)
            kit::gfx::RasterDestroy(raster);
    }
    delete page;
}

// A new page of tiles of `size`, or null (the trace line names the raster) when one of
// its rasters or its camera cannot be made.
ShadowPage* MakePage(int size) {
    auto* page = new ShadowPage;
    page->tileSize = size;
    const int width = size * kPageColumns, height = size * kPageRows;
    page->z = kit::gfx::RasterCreate(width, height, 0, kit::gfx::kRasterZBuffer);
    page->casters = page->z ? kit::gfx::RasterCreate(width, height, 0, kShadowColourRaster) : nullptr;
    if (!page->casters) {
        DebugTrace("could not create camera raster\n");
        DestroyPage(page);
        return nullptr;
    }
    page->softened = kit::gfx::RasterCreate(width, height, 0, kShadowColourRaster);
    if (!page->softened) {
        DebugTrace("could not create temp raster\n");
        DestroyPage(page);
        return nullptr;
    }
    page->filterCamera = kit::gfx::CameraCreate();
    page->filterFrame = kit::gfx::FrameCreate();
    if (!page->filterCamera || !page->filterFrame) {
        DestroyPage(page);
        return nullptr;
    }
    kit::gfx::CameraSetFrame(page->filterCamera, page->filterFrame);
    kit::gfx::CameraSetProjection(page->filterCamera, kit::gfx::kParallel);
    return page;
}

kit::gfx::Raster* MakeSubRaster(kit::gfx::Raster* parent, int type, int x, int y, int size) {
    kit::gfx::Raster* sub = kit::gfx::RasterCreate(0, 0, 0, type);
    if (sub && !kit::gfx::RasterSubRaster(sub, parent, x, y, size, size)) {
        kit::gfx::RasterDestroy(sub);
        return nullptr;
    }
    return sub;
}

void GiveBack(ProjectedShadow::Tile& tile) {
    for (kit::gfx::Raster* raster : {tile.casters, tile.z, tile.softened}) {
        if (raster)
            kit::gfx::RasterDestroy(raster);
    }
    tile.casters = tile.z = tile.softened = nullptr;
    ShadowPage* page = tile.page;
    tile.page = nullptr;
    if (!page)
        return;
    page->taken.reset(size_t(tile.index));
    if (page->taken.none()) {
        std::erase(Pages(), page);
        DestroyPage(page);
    }
}

// A free tile of `size` (on a new page when every page of that size is full), or false
// when a page or a tile's raster cannot be made.
bool Take(int size, ProjectedShadow::Tile& tile) {
    ShadowPage* page = nullptr;
    for (ShadowPage* each : Pages()) {
        if (each->tileSize == size && !each->taken.all()) {
            page = each;
            break;
        }
    }
    if (!page) {
        page = MakePage(size);
        if (!page)
            return false;
        Pages().push_back(page);
    }
    int index = 0;
    while (page->taken.test(size_t(index)))
        ++index;
    page->taken.set(size_t(index));
    tile.page = page;
    tile.index = index;
    const int x = index % kPageColumns * size, y = index / kPageColumns * size;
    tile.casters = MakeSubRaster(page->casters, kShadowColourRaster, x, y, size);
    tile.z = tile.casters ? MakeSubRaster(page->z, kit::gfx::kRasterZBuffer, x, y, size) : nullptr;
    tile.softened = tile.z ? MakeSubRaster(page->softened, kShadowColourRaster, x, y, size) : nullptr;
    if (!tile.softened) {
        DebugTrace("could not create shadow tile\n");
        GiveBack(tile);
        return false;
    }
    return true;
}

} // namespace

// [SECTION] shadow: creation

ProjectedShadow::ProjectedShadow() = default;

ProjectedShadow::~ProjectedShadow() {
    if (shadowCamera)
        kit::gfx::CameraDestroy(shadowCamera);
    if (shadowFrame)
        kit::gfx::FrameDestroy(shadowFrame);
    for (std::unique_ptr<Tile>* each : {&tile, &halfTile}) {
        if (*each)
            GiveBack(**each);
    }
}

void ProjectedShadow::SetLightAngles(float angleX, float angleY) {
    shadowRotation = RotationY(angleY) * RotationX(angleX);
}

const Quaternion& ProjectedShadow::GetShadowRotation() { return shadowRotation; }

bool ProjectedShadow::Create(int size) {
    created = false;
    if (size <= 0 || (antialiasing && size / 2 <= 0))
        return false;
    shadowCamera = kit::gfx::CameraCreate();
    shadowFrame = kit::gfx::FrameCreate();
    if (!shadowCamera || !shadowFrame)
        return false;
    tile = std::make_unique<Tile>();
    if (!Take(size, *tile))
        return false;
    if (antialiasing) {
        halfTile = std::make_unique<Tile>();
        if (!Take(size / 2, *halfTile)) {
            DebugTrace("could not create antialiasing camera raster\n");
            return false;
        }
    }
    kit::gfx::CameraSetFrame(shadowCamera, shadowFrame);
    kit::gfx::CameraSetRaster(shadowCamera, tile->casters);
    kit::gfx::CameraSetZRaster(shadowCamera, tile->z);
    kit::gfx::CameraSetProjection(shadowCamera, kit::gfx::kParallel);
    kit::gfx::CameraSetFarClipPlane(shadowCamera, kFarClip);
    kit::gfx::CameraSetNearClipPlane(shadowCamera, kNearClip);
    kit::gfx::CameraSetViewWindow(shadowCamera, {kViewWindow, kViewWindow});
    rotation = shadowRotation;
    PlaceCamera();
    texture = std::make_unique<ProjectedTexture>();
    texture->SetPosition(Vector3(0, 20, 0));
    texture->SetRotation(shadowRotation);
    DebugTrace("projected shadow ok\n");
    created = true;
    return true;
}

// [SECTION] shadow: update and render

void ProjectedShadow::PlaceCamera() {
    // Back from the shadow position along the view by half the far clip distance.
    const Vector3 at = rotation.Rotate(Vector3(0, 0, 1));
    const float back = kit::gfx::CameraGetFarClipPlane(shadowCamera) * 0.5f;
    SetFrame(shadowFrame, shadowPosition - at * back, rotation);
}

void ProjectedShadow::Place(bool doRender, const Sphere& sphere, const Vector3& newPosition,
                            const Vector3& anchor) {
    if (!created)
        return;
    sphereRadius = sphere.radius;
    shadowPosition = newPosition;
    anchorOffset = newPosition - anchor;
    const float c = (sphere.radius + kSphereMargin) * kSphereScale;
    kit::gfx::CameraSetFarClipPlane(shadowCamera, 2.0f * c);
    kit::gfx::CameraSetNearClipPlane(shadowCamera, kNearFactor * c);
    kit::gfx::CameraSetViewWindow(shadowCamera, {c, c});
    rotation = shadowRotation;
    PlaceCamera();
    Follow(doRender, anchor);
}

void ProjectedShadow::Follow(bool doRender, const Vector3& anchor) {
    if (!created)
        return;
    shadowPosition = anchor + anchorOffset;
    if (doRender) {
        ++refreshes;
        drawDue = true;
    }
}

void ProjectedShadow::Update(bool doRender, RenderObject* const* casters, int count, const Sphere& sphere,
                             const Vector3& newPosition) {
    Place(doRender, sphere, newPosition);
    if (!drawDue)
        return;
    RenderObject* caster = count > 0 && casters ? casters[0] : nullptr;
    ProjectedShadow* self = this;
    DrawDue(&self, &caster, 1);
}

std::vector<int> ProjectedShadow::PickDue(ProjectedShadow* const* shadows, int count) {
    std::vector<int> due;
    for (int i = 0; i < count; ++i) {
        if (shadows[i] && shadows[i]->drawDue)
            due.push_back(i);
    }
    std::stable_sort(due.begin(), due.end(),
                     [shadows](int a, int b) { return shadows[a]->lastDrawn < shadows[b]->lastDrawn; });
    if (due.size() > size_t(kMostDrawsPerFrame))
        due.resize(size_t(kMostDrawsPerFrame));
    return due;
}

void ProjectedShadow::DrawDue(ProjectedShadow* const* shadows, RenderObject* const* casters, int count) {
    const long long round = drawRounds++;
    // The casters of every picked shadow first, into their pages' casters' images; then
    // the filters across them, each step drawing into pages the step before drew.
    std::vector<ProjectedShadow*> drawn;
    for (int i : PickDue(shadows, count)) {
        ProjectedShadow* shadow = shadows[i];
        shadow->drawDue = false;
        if (!casters[i])
            continue;
        shadow->DrawCasters(&casters[i], 1);
        ++shadow->draws;
        shadow->lastDrawn = round;
        shadow->result = shadow->tile->casters;
        drawn.push_back(shadow);
    }
    for (ProjectedShadow* shadow : drawn)
        shadow->Antialias();
    for (ProjectedShadow* shadow : drawn)
        shadow->Blur();
}

void ProjectedShadow::DrawCasters(RenderObject* const* casters, int count) {
    rotation = shadowRotation;
    PlaceCamera();
    texture->SetRotation(shadowRotation);
    if (!kit::gfx::CameraBeginUpdate(shadowCamera))
        return;
    kit::gfx::CameraClear(shadowCamera, {255, 255, 255, 0}, kit::gfx::kClearImage | kit::gfx::kClearZ);
    {
        RenderStateSaver states;
        states.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendOne);
        states.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendZero);
        states.Set(kit::gfx::kStateZWrite, 0);
        states.Set(kit::gfx::kStateFog, 1);
        states.Set(kit::gfx::kStateFogColour, int32_t(0xFF000000u));
        states.Set(kit::gfx::kStateFogType, kit::gfx::kFogLinear);
        const float fogDistance = shadowCamera->fogDistance;
        kit::gfx::CameraSetFogDistance(shadowCamera, kCasterFogPlane);
        for (int i = 0; i < count; ++i) {
            if (casters[i])
                casters[i]->Render();
        }
        kit::gfx::CameraSetFogDistance(shadowCamera, fogDistance);
        states.Set(kit::gfx::kStateZWrite, 1);
        states.Set(kit::gfx::kStateFog, 0);
        // White silhouettes on black.
        states.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendInvDestColour);
        states.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendZero);
        states.Set(kit::gfx::kStateZTest, 0);
        states.Set(kit::gfx::kStateTextureRaster, 0);
        states.Set(kit::gfx::kStateVertexAlpha, 1); // blends
        DrawScreenQuad(tile->casters->width, tile->casters->height, 0xFFFFFFFFu, 0.0f, 0.0f);
    }
    kit::gfx::CameraEndUpdate(shadowCamera);
}

namespace {

// Draws `source` into `target` (a tile of `page`) through the page's filter camera,
// texture coordinates moved by `offset` texels, sampled through `kernel`.
void Filter(const ShadowPage& page, kit::gfx::Raster* source, kit::gfx::Raster* target, float offset,
            int kernel) {
    kit::gfx::CameraSetRaster(page.filterCamera, target);
    if (!kit::gfx::CameraBeginUpdate(page.filterCamera))
        return;
    {
        RenderStateSaver states;
        states.Set(kit::gfx::kStateTextureRaster, kit::gfx::RasterHandle(source));
        states.Set(kit::gfx::kStateTextureFilter, kit::gfx::kFilterLinear);
        states.Set(kit::gfx::kStateTextureAddress, kit::gfx::kAddressClamp);
        states.Set(kit::gfx::kStateTextureKernel, kernel);
        states.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendOne);
        states.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendZero);
        states.Set(kit::gfx::kStateZTest, 0);
        states.Set(kit::gfx::kStateZWrite, 0);
        states.Set(kit::gfx::kStateVertexAlpha, 0); // a plain copy
        const float texel = offset / float(source->width);
        DrawScreenQuad(target->width, target->height, 0xFFFFFFFFu, texel, texel);
    }
    kit::gfx::CameraEndUpdate(page.filterCamera);
}

} // namespace

void ProjectedShadow::Antialias() {
    if (!antialiasing || !halfTile)
        return;
    Filter(*halfTile->page, tile->casters, halfTile->casters, kAntialiasOffset, kit::gfx::kKernelNone);
    result = halfTile->casters;
}

void ProjectedShadow::Blur() {
    if (!blur)
        return;
    // The result's own tile holds the softened image beside it.
    Tile& softening = antialiasing && halfTile ? *halfTile : *tile;
    Filter(*softening.page, result, softening.softened, kBlurOffset, kit::gfx::kKernelBinomial5);
    result = softening.softened;
}

void ProjectedShadow::Render() {
    ++renders;
    if (!result || !texture)
        return;
    texture->radius = shadowCamera->viewWindow.x;
    texture->fadeDist = kFadeDist;
    texture->projectionZoneRadius = kZoneRadius;
    texture->alpha = shadowAlpha;
    texture->raster = result;
    texture->SetPosition(shadowPosition);
    texture->sourceBlend = kit::gfx::kBlendZero;
    texture->destinationBlend = kit::gfx::kBlendInvSrcColour;
    texture->startRadius = sphereRadius + kSphereMargin;
    texture->Render();
}
