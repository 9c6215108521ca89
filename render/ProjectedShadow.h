#pragma once
// Soft shadows thrown onto the track. ProjectedShadow draws its casters from the
// light's direction into a small texture with a parallel camera (flat black through
// fog, then inverted: white silhouettes on black), blurs it, and hands it to a
// ProjectedTexture, which lays a texture onto the upward-facing collision triangles
// of the track around a point (through TrackTriangles). A ProjectedTexture is also a
// render object of its own ("ProjectedTexture" in the render object registry).
//
// The shadow rasters are 888 (no alpha): the inverting step would otherwise leave
// alpha 0 in the silhouettes and the projected texture's alpha test would drop them.
// Every shadow shares one light rotation, taken from the level's "Shadow Light Angle"
// values at each shadow render (SetLightAngles).
#include "core/Quaternion.h"
#include "core/RenderObject.h"
#include "core/Vector.h"
#include "kit/gfx/math.h"

#include <memory>
#include <vector>

namespace kit::gfx {
class Camera;
class Frame;
class Raster;
} // namespace kit::gfx

namespace RenderWare {
// A kit matrix with the rotation's right, up and at axes and the position.
kit::gfx::Matrix MakeMatrix(const Vector3& position, const Quaternion& rotation);
} // namespace RenderWare

class ProjectedTexture : public RenderObject {
public:
    // Track triangles steeper than this (the cosine of 45 degrees) get nothing.
    static constexpr float kMinUp = 0.70710678f;
    // The sphere searched for triangles around the position (whatever "radius" is).
    static constexpr float kSearchRadius = 4.0f;

    const char* GetClassName() const override { return "ProjectedTexture"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // The texture on the track triangles around the position, in one batch.
    void Render() override;
    void Update(float) override {}

    // World point to texture coordinates (x, y are u, v): the projector's origin maps
    // to (0.5, 0.5), a point "radius" along its right axis to u = 0.
    kit::gfx::Matrix TextureMatrix() const;
    // The triangles (three corners each) whose front faces up within 45 degrees.
    static std::vector<Vector3> FacingUp(const std::vector<Vector3>& corners);

    kit::gfx::Raster* raster = nullptr; // not owned
    float alpha = 0.35f;
    float fadeDist = 0.0f;
    float projectionZoneRadius = 130.0f;
    float startRadius = 5.0f;
    float radius = 3.0f;
    int sourceBlend = 1;      // zero
    int destinationBlend = 6; // inverse source alpha
};

class ProjectedShadow : public RenderObject {
public:
    // The casters' bounding sphere.
    struct Sphere {
        Vector3 centre;
        float radius = 0.0f;
    };

    ProjectedShadow();
    ~ProjectedShadow() override;
    ProjectedShadow(const ProjectedShadow&) = delete;
    ProjectedShadow& operator=(const ProjectedShadow&) = delete;

    const char* GetClassName() const override { return "ProjectedShadow"; }
    void Serialize(Serializer&, const char*) override {}
    // Cameras and rasters of a size x size shadow; false (what was made is freed by
    // the destructor) on the first that cannot be made.
    bool Create(int size);
    // Moves the shadow camera with the casters and, with doRender and count > 0, draws
    // the first `count` casters into the shadow texture and softens it.
    void Update(bool doRender, RenderObject* const* casters, int count, const Sphere& sphere,
                const Vector3& shadowPosition);
    // Update in two halves, for the bikes: Place moves the shadow camera and, with
    // doRender, leaves the texture due; the frame's render draws the due textures of
    // all bikes at once (DrawDue) before its scene, so a frame that is never drawn draws
    // no shadow and the simulation's update draws nothing.
    void Place(bool doRender, const Sphere& sphere, const Vector3& shadowPosition);
    bool IsDrawDue() const { return drawDue; }
    // Draws every due shadow's casters (one each, may be null: nothing drawn, the last
    // texture stays), stage by stage across the shadows, so no stage waits on the one
    // just drawn before it.
    static void DrawDue(ProjectedShadow* const* shadows, RenderObject* const* casters, int count);
    // The shadow on the track (nothing before the first drawn update).
    void Render() override;
    void Update(float) override {}
    void SetAlpha(float value) { shadowAlpha = value; }

    // The level's light angles (radians about x, then the up axis).
    static void SetLightAngles(float angleX, float angleY);
    static const Quaternion& GetShadowRotation();

    kit::gfx::Camera* GetShadowCamera() const { return shadowCamera; }
    kit::gfx::Raster* GetResultRaster() const { return result; }
    ProjectedTexture* GetTexture() const { return texture.get(); }
    bool IsCreated() const { return created; }

    bool antialiasing = false;
    bool blur = true;
    float shadowAlpha = 0.7f;
    // Updates asked to draw the casters, the casters drawn, and Render calls.
    int refreshes = 0;
    int draws = 0;
    int renders = 0;

private:
    struct FilterPass;
    bool CreateCamera(kit::gfx::Camera*& camera, kit::gfx::Frame*& frame, kit::gfx::Raster*& zRaster,
                      int size);
    void PlaceCamera();
    void DrawCasters(RenderObject* const* casters, int count);
    // The softening of the drawn casters: the antialiasing filter (stage 0), then the
    // blur's draws (stages 1 to kSoftenStages - 1); stages of a disabled step do nothing.
    static constexpr int kBlurPasses = 2;
    static constexpr int kSoftenStages = 1 + 2 * kBlurPasses;
    void Soften(int stage);
    // Draws `source` into `target` through the filter camera, texture coordinates
    // moved by `offset` texels.
    void Filter(kit::gfx::Raster* source, kit::gfx::Raster* target, float offset);

    kit::gfx::Camera* shadowCamera = nullptr;
    kit::gfx::Frame* shadowFrame = nullptr;
    kit::gfx::Raster* shadowZ = nullptr;
    kit::gfx::Camera* filterCamera = nullptr;
    kit::gfx::Frame* filterFrame = nullptr;
    kit::gfx::Raster* filterZ = nullptr;
    kit::gfx::Raster* shadowRaster = nullptr;
    kit::gfx::Raster* antialiasRaster = nullptr;
    kit::gfx::Raster* workRaster = nullptr;
    kit::gfx::Raster* result = nullptr; // one of the above
    float sphereRadius = 0.0f;
    Vector3 shadowPosition;
    std::unique_ptr<ProjectedTexture> texture;
    bool created = false;
    bool drawDue = false;
};
