/*
 * Builds and runs the glow as four chains of deferred steps that share two work cameras and one
 * raster table. Init makes the cameras and the table, BuildChains records the steps against them,
 * and Render executes them, so the calls are needed in that order. The built flag guards it:
 * Render returns at once until BuildChains has finished.
 */
#include "render/FullscreenEffects.h"

#include "kit/gfx/engine.h"
#include "render/Camera.h"
#include "render/DeferredShader.h"
#include "render/FullscreenEffectsParams.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"

namespace gfx = kit::gfx;

namespace {

enum Chain { kChainGlow = 0, kChainReflection = 1, kChainRoadGlow = 2, kChainSkyGlow = 3 };
enum RasterIndex { kRasterScene = 0, kRasterA = 1, kRasterB = 2 };

constexpr int kGlowAlphaBelow = 5; // the scene's pixels that glow have alpha below this
constexpr float kRainRoadGlow = 0.5f;
const Color kGlowClear = Color::FromRGBA(0.0f, 0.01f, 0.05f, 0.1f);

} // namespace

// Constructor and destructor are defined here because the header only forward-declares Camera and
// DeferredShaderChain, and unique_ptr needs the full types to delete them.
FullscreenEffects::FullscreenEffects() = default;

FullscreenEffects::~FullscreenEffects() { Release(); }

void FullscreenEffects::Init(Camera* camera) {
    // Chains from an earlier Init point at the cameras about to be replaced, so Render stays off
    // until BuildChains runs again.
    built = false;
    effectsCamera = camera;
    CreateCameras();
    rasters[kRasterScene] = effectsRaster;
    rasters[kRasterA] = cameraA ? cameraA->GetRaster() : nullptr;
    rasters[kRasterB] = cameraB ? cameraB->GetRaster() : nullptr;
    rasters[3] = nullptr;
}

void FullscreenEffects::CreateCameras() {
    for (std::unique_ptr<Camera>* work : {&cameraA, &cameraB}) {
        *work = std::make_unique<Camera>();
        (*work)->Create(kWorkSize, kWorkSize, false, true, 24, 0);
    }
    effectsRaster = effectsCamera ? effectsCamera->GetRaster() : nullptr;
    // Drops any override, so GetStrength falls back to motionBlurAmount.
    strength = -1;
}

void FullscreenEffects::BuildChains(bool raining) {
    DestroyChains();
    const FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    // All four chains exist before any step is added, because the glow chain's branch takes the
    // reflection chain's pointer before that chain is filled.
    for (int c = 0; c < kChains; ++c) {
        Camera* target = c == kChainGlow || c == kChainSkyGlow ? cameraA.get() : cameraB.get();
        chains[c] = std::make_unique<DeferredShaderChain>(target, rasters, DeferredShaderChain::kRasterCount);
    }
    chains[kChainSkyGlow]->Add(new DSAddToScreen(false, params->skydomeGlowBrightness, effectsCamera));

    DeferredShaderChain& glow = *chains[kChainGlow];
    glow.Add(new DSClear(kGlowClear));
    glow.Add(new DSBeginUpdate);
    glow.Add(new DSRenderState(gfx::kStateFog, 0));
    glow.Add(new DSRenderState(gfx::kStateAlphaTestFunction, gfx::kAlphaLess));
    // With the "less" test, alpha 0 to 4 passes and 5 or more is rejected. The test goes back to
    // "always" after the copy so that it does not filter the blur too.
    glow.Add(new DSRenderState(gfx::kStateAlphaTestRef, kGlowAlphaBelow));
    glow.Add(new DSCopySource(kRasterScene));
    glow.Add(new DSRenderState(gfx::kStateAlphaTestFunction, gfx::kAlphaAlways));
    // The reflection chain updates camera B and reads A's raster, so A's update is closed around
    // the branch. In the rain it reads the unblurred A, otherwise the blurred one.
    if (raining) {
        glow.Add(new DSEndUpdate);
        glow.Add(new DSBranch(chains[kChainReflection].get()));
        glow.Add(new DSBeginUpdate);
        glow.Add(new DSBlur);
        glow.Add(new DSEndUpdate);
    } else {
        glow.Add(new DSBlur);
        glow.Add(new DSEndUpdate);
        glow.Add(new DSBranch(chains[kChainReflection].get()));
    }

    DeferredShaderChain& reflection = *chains[kChainReflection];
    reflection.Add(new DSBeginUpdate);
    reflection.Add(new DSCopySource(kRasterScene));
    reflection.Add(new DSBlurDownwards);
    const float flipped[4] = {0, 1, 1, -1};
    // Blending one to one adds the mirrored A to the smeared scene instead of replacing it.
    reflection.Add(
        new DSCopySource(kRasterA, flipped, gfx::kBlendOne, gfx::kBlendOne, Color::FromRGBA(1, 1, 1, 1)));
    reflection.Add(new DSEndUpdate);

    // Worked out once here: a finalBlendAlpha of 0.8 gives 0.4 in the rain, and a later change to
    // it needs another BuildChains.
    const float roadGlow = params->finalBlendAlpha * (raining ? kRainRoadGlow : 1.0f);
    chains[kChainRoadGlow]->Add(new DSAddToScreen(true, roadGlow, effectsCamera));
    built = true;
}

void FullscreenEffects::Render(bool runChain0) {
    if (!built) {
        return;
    }
    RenderStateSaver saver;
    Camera* current = RwGraphics::Instance()->GetCamera();
    // The chains begin updates on other cameras, so an open update is ended first and reopened
    // afterwards only if it was open.
    const bool wasUpdating = current && current->IsUpdating();
    if (wasUpdating) {
        current->EndUpdate();
    }
    if (runChain0) {
        chains[kChainGlow]->Execute(saver);
    }
    chains[kChainRoadGlow]->Execute(saver);
    chains[kChainSkyGlow]->Execute(saver);
    if (wasUpdating) {
        current->BeginUpdate();
    }
    saver.Restore();
}

float FullscreenEffects::GetStrength() const {
    // Zero counts as an override: 0 gives 0, while -1 gives motionBlurAmount, 50 by default.
    return strength >= 0 ? float(strength) : float(FullscreenEffectsParams::Instance()->motionBlurAmount);
}

void FullscreenEffects::DestroyChains() {
    for (std::unique_ptr<DeferredShaderChain>& chain : chains) {
        chain.reset();
    }
    built = false;
}

void FullscreenEffects::Release() {
    cameraA.reset();
    cameraB.reset();
    DestroyChains();
}
