#pragma once
// The camera a single-player scene is drawn into: a camera-texture camera whose raster
// feeds the glow (FullscreenEffects) and is finally drawn into its owner, the primary
// camera, by RenderMotionBlur: a textured ring round the screen centre whose alpha
// falls towards the edges, so that the last frame shows through outside the centre (a
// radial motion blur of the mode's shape and the strength's depth).
#include "render/Camera.h"

#include "kit/gfx/immediate.h"

#include <vector>

class EffectsCamera : public Camera {
public:
    enum Mode { kModeNormal = 0, kModeBoost = 1, kModeJacking = 2, kModeWoozy = 3 };
    static constexpr int kRingSteps = 32;
    static constexpr int kRingBands = 4;

    // The blur's shape on a W x H owner: the ring round the centre, from the inner to the
    // outer radius at 32 angles j x 2 pi / 31 (the last on the first), and the centre as
    // a fan. The ring blends once with the alpha that two blends of its mode's alpha a
    // give, 1 - (1 - a)^2: as a falls linearly from the inner to the outer radius, that
    // is a curve, so the ring is cut into bands at 1/4, 1/2 and 3/4 of the way out
    // (within one step of 255 at the game's strengths). `ring` holds first the vertices
    // by angle, each angle's kRingBands + 1 from the inside out, then the points the
    // bands need inside each step; `ringIndices` its triangles.
    struct BlurGeometry {
        float innerRadius = 0, outerRadius = 0, outerTextureRadius = 0;
        std::vector<kit::gfx::Im2DVertex> ring, centre;
        std::vector<uint16_t> ringIndices;
    };
    // The alpha (0-255) one blend needs to leave what two blends of `alpha` leave.
    static int OneBlendAlpha(float alpha);
    static BlurGeometry MakeBlurGeometry(float width, float height, int mode, float strength, float nearClip);

    explicit EffectsCamera(Camera* owner) : owner(owner) {}
    const char* GetClassName() const override { return "EffectsCamera"; }
    // strength 0 to 255: 0 draws this camera's picture over the owner opaquely. The
    // raster is sampled with its alphas read as 1 (the world's glow masks live there; the
    // blur's vertex alphas alone decide), so no MakeOpaque is needed first.
    void RenderMotionBlur(int mode, float strength);
    // Whether the blur lands each pixel on its own texel's centre (the raster of the
    // owner's size, no zoom), so that the nearest texel is what the linear filter gives,
    // at a quarter of the fetches.
    bool SamplesTexelForTexel(const BlurGeometry& g) const;
    // Every alpha of the raster becomes 1, the colours stay: a clear of the alpha, which
    // leaves the raster as a full-screen black rectangle of alpha 1 drawn with source
    // and destination blend one would, at a fraction of its cost.
    bool MakeOpaque();
    Camera* GetOwner() const { return owner; }

private:
    Camera* owner; // not owned
};
