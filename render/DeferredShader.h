#pragma once
// The steps of the full-screen effects: a DeferredShaderChain runs its steps in order
// on its target camera; each step draws, clears, sets a render state (through the
// chain's saver, so the caller puts everything back), begins or ends the target's
// update, or runs another chain. A chain keeps its own copy of the raster table it is
// built with ([0] the scene, [1] and [2] the work cameras', [3] none).
#include "core/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace kit::gfx {
class Raster;
}

class Camera;
class DeferredShaderChain;
class RenderStateSaver;

class DeferredShader {
public:
    virtual ~DeferredShader() = default;
    virtual void Execute(RenderStateSaver& saver, Camera* target) = 0;
    // The step as a line ("CopySource 0", "RenderState 14 0"; tests and traces).
    virtual std::string Describe() const = 0;

    DeferredShaderChain* owner = nullptr; // set when the step is added
};

class DeferredShaderChain {
public:
    static constexpr int kRasterCount = 4;

    DeferredShaderChain(Camera* target, kit::gfx::Raster* const* rasters, int count);
    DeferredShaderChain(const DeferredShaderChain&) = delete;
    DeferredShaderChain& operator=(const DeferredShaderChain&) = delete;

    // Appends the step (the chain owns it) and makes itself its owner.
    void Add(DeferredShader* step);
    void Execute(RenderStateSaver& saver);
    kit::gfx::Raster* GetRaster(int index) const;
    Camera* GetTarget() const { return target; }
    const std::vector<std::unique_ptr<DeferredShader>>& GetSteps() const { return steps; }

private:
    Camera* target;
    kit::gfx::Raster* rasters[kRasterCount] = {};
    std::vector<std::unique_ptr<DeferredShader>> steps;
};

// Draws raster [index] of the chain over the whole target, with its blend factors,
// texture rectangle and colour.
class DSCopySource : public DeferredShader {
public:
    explicit DSCopySource(int index);
    DSCopySource(int index, const float uvRect[4], int srcBlend, int destBlend, const Color& colour);
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override;

    int index;
    float uv[4] = {0, 0, 1, 1};
    int srcBlend, destBlend;
    Color colour = Color::FromRGBA(1, 1, 1, 1);
};

// Adds the target's raster onto the effects camera in 16-pixel strips, by source alpha
// (or, with the mode flag, by the scene's own alpha, only where the scene drew since its
// z clear) times the amount.
class DSAddToScreen : public DeferredShader {
public:
    DSAddToScreen(bool destAlpha, float amount, Camera* effectsCamera)
        : destAlpha(destAlpha), amount(amount), effectsCamera(effectsCamera) {}
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override;

    bool destAlpha;
    float amount;
    Camera* effectsCamera; // not owned
};

class DSClear : public DeferredShader {
public:
    explicit DSClear(const Color& colour) : colour(colour) {}
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override;
    Color colour;
};

class DSRenderState : public DeferredShader {
public:
    DSRenderState(int state, int value) : state(state), value(value) {}
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override;
    int state, value;
};

// Runs another chain (on its own target) with the same saver.
class DSBranch : public DeferredShader {
public:
    explicit DSBranch(DeferredShaderChain* chain) : chain(chain) {}
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override;
    DeferredShaderChain* chain; // not owned
};

class DSBeginUpdate : public DeferredShader {
public:
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override { return "BeginUpdate"; }
};

class DSEndUpdate : public DeferredShader {
public:
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override { return "EndUpdate"; }
};

// Blurs the target's raster in place: five quarter-strength redraws of itself, shifted
// by up to 4 pixels.
class DSBlur : public DeferredShader {
public:
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override { return "Blur"; }
};

// Smears the target's raster downwards in place: two redraws of itself.
class DSBlurDownwards : public DeferredShader {
public:
    void Execute(RenderStateSaver& saver, Camera* target) override;
    std::string Describe() const override { return "BlurDownwards"; }
};
