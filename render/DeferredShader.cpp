/*
 * Runs full-screen effects as lists of small steps. A chain walks its steps in the order they were
 * added and hands each the same state saver and its own target camera, so a state set by one step
 * holds for the following ones until something changes it. A copy step finds its source by index
 * in the raster table of the chain that owns it, so it has to be added to a chain before it can
 * draw anything. Copies and blurs share one drawing helper; the add-back instead draws strips
 * inside an update of the effects camera that it opens and closes itself.
 */
#include "render/DeferredShader.h"

#include "core/StringUtil.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"

#include <algorithm>

namespace gfx = kit::gfx;

namespace {

constexpr float kAddStripScale = 80.0f; // the add-back's grey per unit of amount

// Draws `raster` over the target at an offset, through the 2-D routines' own states or
// (with `ownStates` false) the ones set by the caller.
void DrawOver(gfx::Raster* raster, Camera* target, float x, float y, const float uv[4], const Color& colour,
              bool ownStates) {
    const float rect[4] = {x, y, float(int(target->GetWidth())), float(int(target->GetHeight()))};
    // The switch is shared by the 2-D routines, so it goes back on after this one draw; left off,
    // later draws would run on whatever states were set last.
    RenderUtil::setRenderStates2D = ownStates;
    RenderUtil::DrawTexturedRect(raster, rect, uv, colour);
    RenderUtil::setRenderStates2D = true;
}

// The target's own raster redrawn at quarter strength at each offset (x, y).
template <size_t N> void BlurInPlace(RenderStateSaver& saver, Camera* target, const float (&offsets)[N][2]) {
    // The quarter strength sits in the colour's alpha, so vertex alpha is turned on before the
    // redraws.
    saver.Set(gfx::kStateVertexAlpha, 1);
    const float uv[4] = {0, 0, 1, 1};
    const Color quarter = Color::FromRGBA(1, 1, 1, 0.25f);
    for (const auto& offset : offsets) {
        DrawOver(target->GetRaster(), target, offset[0], offset[1], uv, quarter, true);
    }
}

} // namespace

DeferredShaderChain::DeferredShaderChain(Camera* target, gfx::Raster* const* table, int count)
    : target(target) {
    // Takes at most kRasterCount entries; a shorter table leaves the remaining slots null.
    for (int i = 0; i < std::min(count, kRasterCount); ++i) {
        rasters[i] = table[i];
    }
}

// The step must come from new and belong to one chain only, since each chain deletes its steps.
void DeferredShaderChain::Add(DeferredShader* step) {
    step->owner = this;
    steps.emplace_back(step);
}

void DeferredShaderChain::Execute(RenderStateSaver& saver) {
    for (const auto& step : steps) {
        step->Execute(saver, target);
    }
}

gfx::Raster* DeferredShaderChain::GetRaster(int index) const {
    return index >= 0 && index < kRasterCount ? rasters[index] : nullptr;
}

// One and zero as blend factors replace the target's pixels instead of mixing with them.
DSCopySource::DSCopySource(int index) : index(index), srcBlend(gfx::kBlendOne), destBlend(gfx::kBlendZero) {}

DSCopySource::DSCopySource(int index, const float uvRect[4], int srcBlend, int destBlend, const Color& colour)
    : index(index), srcBlend(srcBlend), destBlend(destBlend), colour(colour) {
    std::copy(uvRect, uvRect + 4, uv);
}

// DrawOver is called with its own states off, so the blend factors and the other states set here
// are the ones that apply. They go through the saver, which lets the caller restore them.
void DSCopySource::Execute(RenderStateSaver& saver, Camera* target) {
    gfx::Raster* raster = owner ? owner->GetRaster(index) : nullptr;
    saver.Set(gfx::kStateTextureRaster, gfx::RasterHandle(raster));
    saver.Set(gfx::kStateZTest, 0);
    saver.Set(gfx::kStateSrcBlend, srcBlend);
    saver.Set(gfx::kStateDestBlend, destBlend);
    saver.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
    saver.Set(gfx::kStateVertexAlpha, 1);
    saver.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    saver.Set(gfx::kStateZWrite, 0);
    DrawOver(raster, target, 0, 0, uv, colour, false);
}

std::string DSCopySource::Describe() const {
    return StringUtil::Format("CopySource %d uv %g %g %g %g blend %d %d", index, uv[0], uv[1], uv[2], uv[3],
                              srcBlend, destBlend);
}

void DSAddToScreen::Execute(RenderStateSaver& saver, Camera* target) {
    // Leaves before any state is touched; as the update did not begin, there is no EndUpdate to
    // match.
    if (!effectsCamera || !target || !effectsCamera->BeginUpdate()) {
        return;
    }
    saver.Set(gfx::kStateSrcBlend, destAlpha ? gfx::kBlendDestAlpha : gfx::kBlendSrcAlpha);
    // With a destination factor of one the screen keeps its full colour and the scaled source is
    // added on top.
    saver.Set(gfx::kStateDestBlend, gfx::kBlendOne);
    saver.Set(gfx::kStateFog, 0);
    saver.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
    saver.Set(gfx::kStateVertexAlpha, 1);
    saver.Set(gfx::kStateTextureRaster, gfx::RasterHandle(target->GetRaster()));
    // By the scene's alpha, the add lands only where the scene drew: the sky's alpha
    // (1 of 255) takes none of it, so its pixels are left out unshaded.
    saver.Set(gfx::kStateZTest, destAlpha ? 1 : 0);
    saver.Set(gfx::kStateOnlyWhereDrawn, destAlpha ? 1 : 0);
    saver.Set(gfx::kStateZWrite, 0);
    // An amount of 0.5 gives a grey of 40.
    RenderUtil::DrawStrips(amount * kAddStripScale, false);
    effectsCamera->EndUpdate();
}

std::string DSAddToScreen::Describe() const {
    return StringUtil::Format("AddToScreen %s %g", destAlpha ? "destAlpha" : "srcAlpha", amount);
}

// Clears the colour image only; depth is left as it is.
void DSClear::Execute(RenderStateSaver&, Camera* target) { target->Clear(colour, gfx::kClearImage); }

std::string DSClear::Describe() const {
    return StringUtil::Format("Clear %g %g %g %g", colour.r, colour.g, colour.b, colour.a);
}

void DSRenderState::Execute(RenderStateSaver& saver, Camera*) { saver.Set(state, value); }

std::string DSRenderState::Describe() const { return StringUtil::Format("RenderState %d %d", state, value); }

// The target passed in is ignored, as the inner chain has its own. A null chain does nothing. The
// inner chain must not lead back to this step, or the calls would never end.
void DSBranch::Execute(RenderStateSaver& saver, Camera*) {
    if (chain) {
        chain->Execute(saver);
    }
}

std::string DSBranch::Describe() const { return "Branch"; }

void DSBeginUpdate::Execute(RenderStateSaver&, Camera* target) { target->BeginUpdate(); }

void DSEndUpdate::Execute(RenderStateSaver&, Camera* target) { target->EndUpdate(); }

void DSBlur::Execute(RenderStateSaver& saver, Camera* target) {
    // Source and target are the same raster, so the order of the offsets matters: the two shifts
    // along y come first, then the sideways pair with an unshifted redraw between them.
    static constexpr float kOffsets[5][2] = {{0, 4}, {0, 2}, {-2, 0}, {0, 0}, {2, 0}};
    BlurInPlace(saver, target, kOffsets);
}

void DSBlurDownwards::Execute(RenderStateSaver& saver, Camera* target) {
    // Both shifts go the same way with none opposite to balance them, which gives the smear its
    // direction.
    static constexpr float kOffsets[2][2] = {{-1, 4}, {-1, 2}};
    BlurInPlace(saver, target, kOffsets);
}
