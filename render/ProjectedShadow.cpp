// Projected textures on the track and the bikes' soft shadows.
//
// [SECTION] projected texture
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

// [SECTION] shadow: creation

ProjectedShadow::ProjectedShadow() = default;

ProjectedShadow::~ProjectedShadow() {
    for (kit::gfx::Camera* camera : {shadowCamera, filterCamera}) {
        if (camera)
            kit::gfx::CameraDestroy(camera);
    }
    for (kit::gfx::Frame* frame : {shadowFrame, filterFrame}) {
        if (frame)
            kit::gfx::FrameDestroy(frame);
    }
    for (kit::gfx::Raster* raster : {shadowZ, filterZ, shadowRaster, antialiasRaster, workRaster}) {
        if (raster)
            kit::gfx::RasterDestroy(raster);
    }
}

void ProjectedShadow::SetLightAngles(float angleX, float angleY) {
    shadowRotation = RotationY(angleY) * RotationX(angleX);
}

const Quaternion& ProjectedShadow::GetShadowRotation() { return shadowRotation; }

bool ProjectedShadow::CreateCamera(kit::gfx::Camera*& camera, kit::gfx::Frame*& frame,
                                   kit::gfx::Raster*& zRaster, int size) {
    camera = kit::gfx::CameraCreate();
    frame = kit::gfx::FrameCreate();
    zRaster = kit::gfx::RasterCreate(size, size, 0, kit::gfx::kRasterZBuffer);
    if (!camera || !frame || !zRaster)
        return false;
    kit::gfx::CameraSetFrame(camera, frame);
    kit::gfx::CameraSetZRaster(camera, zRaster);
    kit::gfx::CameraSetProjection(camera, kit::gfx::kParallel);
    kit::gfx::CameraSetFarClipPlane(camera, kFarClip);
    kit::gfx::CameraSetNearClipPlane(camera, kNearClip);
    kit::gfx::CameraSetViewWindow(camera, {kViewWindow, kViewWindow});
    return true;
}

bool ProjectedShadow::Create(int size) {
    created = false;
    if (size <= 0 || !CreateCamera(shadowCamera, shadowFrame, shadowZ, size))
        return false;
    rotation = shadowRotation;
    PlaceCamera();
    const int filterSize = antialiasing ? size / 2 : size;
    if (!CreateCamera(filterCamera, filterFrame, filterZ, filterSize))
        return false;
    const int colourRaster = kit::gfx::kRasterCameraTexture | kit::gfx::kFormat888;
    shadowRaster = kit::gfx::RasterCreate(size, size, 0, colourRaster);
    if (!shadowRaster) {
        DebugTrace("could not create camera raster\n");
        return false;
    }
    kit::gfx::CameraSetRaster(shadowCamera, shadowRaster);
    if (antialiasing) {
        antialiasRaster = kit::gfx::RasterCreate(size / 2, size / 2, 0, colourRaster);
        if (!antialiasRaster) {
            DebugTrace("could not create antialiasing camera raster\n");
            return false;
        }
    }
    workRaster = kit::gfx::RasterCreate(filterSize, filterSize, 0, colourRaster);
    if (!workRaster) {
        DebugTrace("could not create temp raster\n");
        return false;
    }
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

void ProjectedShadow::Place(bool doRender, const Sphere& sphere, const Vector3& newPosition) {
    if (!created)
        return;
    sphereRadius = sphere.radius;
    shadowPosition = newPosition;
    const float c = (sphere.radius + kSphereMargin) * kSphereScale;
    kit::gfx::CameraSetFarClipPlane(shadowCamera, 2.0f * c);
    kit::gfx::CameraSetNearClipPlane(shadowCamera, kNearFactor * c);
    kit::gfx::CameraSetViewWindow(shadowCamera, {c, c});
    rotation = shadowRotation;
    PlaceCamera();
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

void ProjectedShadow::DrawDue(ProjectedShadow* const* shadows, RenderObject* const* casters, int count) {
    // The casters of every due shadow first, then each softening stage across them.
    std::vector<ProjectedShadow*> drawn;
    for (int i = 0; i < count; ++i) {
        ProjectedShadow* shadow = shadows[i];
        if (!shadow || !shadow->drawDue)
            continue;
        shadow->drawDue = false;
        if (!casters[i])
            continue;
        shadow->DrawCasters(&casters[i], 1);
        ++shadow->draws;
        shadow->result = shadow->shadowRaster;
        drawn.push_back(shadow);
    }
    for (int stage = 0; stage < kSoftenStages; ++stage) {
        for (ProjectedShadow* shadow : drawn)
            shadow->Soften(stage);
    }
}

void ProjectedShadow::Soften(int stage) {
    if (stage == 0) {
        if (antialiasing) {
            Filter(shadowRaster, antialiasRaster, 0.5f);
            result = antialiasRaster;
        }
        return;
    }
    if (!blur)
        return;
    // Each blur pass: into the work raster one texel over, and back without offset.
    if (stage % 2 == 1)
        Filter(result, workRaster, 1.0f);
    else
        Filter(workRaster, result, 0.0f);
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
        DrawScreenQuad(shadowRaster->width, shadowRaster->height, 0xFFFFFFFFu, 0.0f, 0.0f);
    }
    kit::gfx::CameraEndUpdate(shadowCamera);
}

void ProjectedShadow::Filter(kit::gfx::Raster* source, kit::gfx::Raster* target, float offset) {
    kit::gfx::CameraSetRaster(filterCamera, target);
    if (!kit::gfx::CameraBeginUpdate(filterCamera))
        return;
    {
        RenderStateSaver states;
        states.Set(kit::gfx::kStateTextureRaster, kit::gfx::RasterHandle(source));
        states.Set(kit::gfx::kStateTextureFilter, kit::gfx::kFilterLinear);
        states.Set(kit::gfx::kStateTextureAddress, kit::gfx::kAddressClamp);
        states.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendOne);
        states.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendZero);
        states.Set(kit::gfx::kStateZTest, 0);
        states.Set(kit::gfx::kStateZWrite, 0);
        states.Set(kit::gfx::kStateVertexAlpha, 0); // a plain copy
        const float texel = offset / float(source->width);
        DrawScreenQuad(target->width, target->height, 0xFFFFFFFFu, texel, texel);
    }
    kit::gfx::CameraEndUpdate(filterCamera);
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
