#pragma once
// Soft shadows thrown onto the track. ProjectedShadow draws its casters from the
// light's direction into a small texture with a parallel camera (flat black through
// fog, then inverted: white silhouettes on black), blurs it, and hands it to a
// ProjectedTexture, which lays a texture onto the upward-facing collision triangles
// of the track around a point (through TrackTriangles). A ProjectedTexture is also a
// render object of its own ("ProjectedTexture" in the render object registry).
//
// All shadows share an atlas: pages of tiles of one size, a tile a shadow, in three
// rasters of the same layout (the casters' image, its z buffer, the softened image the
// shadow is thrown with). A frame's due shadows draw their casters into their tiles one
// after the other into the one page, and the blur softens each tile in one draw of the
// texture kernel (kit::gfx::kKernelBinomial5, the two blur passes at once): so a frame
// of shadows costs the device two passes, not several for each shadow. At most
// kMostDrawsPerFrame shadows draw in a frame; the others keep last frame's tile.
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
    // The most shadows that draw their casters in one DrawDue (a frame's): the due ones
    // that have waited longest since they last drew (those never drawn first, then in
    // the order given); the others stay due and keep their last texture.
    static constexpr int kMostDrawsPerFrame = 2;

    ProjectedShadow();
    ~ProjectedShadow() override;
    ProjectedShadow(const ProjectedShadow&) = delete;
    ProjectedShadow& operator=(const ProjectedShadow&) = delete;

    const char* GetClassName() const override { return "ProjectedShadow"; }
    void Serialize(Serializer&, const char*) override {}
    // The shadow camera and the atlas tiles of a size x size shadow; false (what was
    // made is freed by the destructor) on the first that cannot be made.
    bool Create(int size);
    // Moves the shadow camera with the casters and, with doRender and count > 0, draws
    // the first `count` casters into the shadow texture and softens it.
    void Update(bool doRender, RenderObject* const* casters, int count, const Sphere& sphere,
                const Vector3& shadowPosition);
    // Update in parts, for the bikes. Place fits the shadow camera to the sphere at the
    // shadow position and, with doRender, leaves the texture due; `anchor` is the point
    // Follow moves the shadow with afterwards (the shadow position itself when not given).
    void Place(bool doRender, const Sphere& sphere, const Vector3& shadowPosition, const Vector3& anchor);
    void Place(bool doRender, const Sphere& sphere, const Vector3& shadowPosition) {
        Place(doRender, sphere, shadowPosition, shadowPosition);
    }
    // Between fittings: the shadow moves by as much as the anchor moved since the last
    // Place (its texture is the one drawn then), and with doRender the texture is due.
    void Follow(bool doRender, const Vector3& anchor);
    bool IsDrawDue() const { return drawDue; }
    // The due shadows among `shadows` that DrawDue would draw now, as indices into it
    // (at most kMostDrawsPerFrame; see there).
    static std::vector<int> PickDue(ProjectedShadow* const* shadows, int count);
    // Draws the casters of the due shadows PickDue picks (one caster each, may be null:
    // nothing drawn, the last texture stays and the shadow is no longer due): all
    // casters first, then each softening step across them.
    static void DrawDue(ProjectedShadow* const* shadows, RenderObject* const* casters, int count);
    // The shadow on the track (nothing before the first drawn update).
    void Render() override;
    void Update(float) override {}
    void SetAlpha(float value) { shadowAlpha = value; }

    // The level's light angles (radians about x, then the up axis).
    static void SetLightAngles(float angleX, float angleY);
    static const Quaternion& GetShadowRotation();

    kit::gfx::Camera* GetShadowCamera() const { return shadowCamera; }
    // The tile thrown onto the track: a sub-raster of an atlas page (null until drawn).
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

    // A shadow's place in the atlas (defined with the atlas).
    struct Tile;

private:
    void PlaceCamera();
    void DrawCasters(RenderObject* const* casters, int count);
    // The softening of the drawn casters: the antialiasing filter into the half-size
    // tile, then the blur into the softened image; each does nothing when off.
    void Antialias();
    void Blur();

    kit::gfx::Camera* shadowCamera = nullptr;
    kit::gfx::Frame* shadowFrame = nullptr;
    std::unique_ptr<Tile> tile;         // size x size: the casters' image, z, softened image
    std::unique_ptr<Tile> halfTile;     // antialiasing: the filtered image and its softening
    kit::gfx::Raster* result = nullptr; // a raster of one of the tiles
    float sphereRadius = 0.0f;
    Vector3 shadowPosition;
    Vector3 anchorOffset; // the shadow position less the anchor, at the last Place
    std::unique_ptr<ProjectedTexture> texture;
    bool created = false;
    bool drawDue = false;
    long long lastDrawn = kNeverDrawn; // the DrawDue round that last drew the casters
    static constexpr long long kNeverDrawn = -1;
};
