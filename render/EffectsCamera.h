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

    // The blur's shape on a W x H owner: the ring as one closed strip of (inner,
    // outer) pairs, drawn twice, and the centre as a fan.
    struct BlurGeometry {
        float innerRadius = 0, outerRadius = 0, outerTextureRadius = 0;
        std::vector<kit::gfx::Im2DVertex> ring, centre;
    };
    static BlurGeometry MakeBlurGeometry(float width, float height, int mode, float strength, float nearClip);

    explicit EffectsCamera(Camera* owner) : owner(owner) {}
    const char* GetClassName() const override { return "EffectsCamera"; }
    // strength 0 to 255: 0 draws this camera's picture over the owner opaquely.
    void RenderMotionBlur(int mode, float strength);
    // Every alpha of the raster becomes 1, the colours stay (the world's glow masks live
    // in the alpha; the blur's vertex alphas alone must decide): a clear of the alpha,
    // which leaves the raster as a full-screen black rectangle of alpha 1 drawn with
    // source and destination blend one would, at a fraction of its cost.
    bool MakeOpaque();
    Camera* GetOwner() const { return owner; }

private:
    Camera* owner; // not owned
};
