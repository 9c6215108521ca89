/*
 * Keeps one fading colour per player and blends it over the camera's whole picture. Flash stores
 * the colour with its start and end time, Update works out the current alpha from the clock, and
 * Render weighs that alpha by Factor before DrawSlot draws the rectangle. A slot whose alpha has
 * reached 0 is not drawn.
 */
#include "render/ScreenFlash.h"

#include "core/TimeInfo.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"

void ScreenFlash::Reset() {
    for (Slot& slot : slots) {
        slot.alpha = 0.0f;
        slot.endTime = 0.0f;
    }
}

void ScreenFlash::Flash(int index, const Color& color, float duration, float x, float y, float z) {
    if (index < 0 || index >= kSlots) {
        return;
    }
    Slot& slot = slots[index];
    const float now = TimeInfo::Instance()->GetTotalTime();
    slot.color = color;
    slot.position = Vector3(x, y, z);
    slot.startTime = now;
    slot.endTime = now + duration;
    slot.startAlpha = slot.alpha = color.a;
}

void ScreenFlash::Update(float) {
    const float now = TimeInfo::Instance()->GetTotalTime();
    for (Slot& slot : slots) {
        // Worked out afresh from the clock, not counted down: a flash of 2 seconds from alpha 0.8
        // stands at 1.5 / 2 x 0.8 = 0.6 after half a second. A length of 0 gives 0 and is never
        // divided by.
        const float length = slot.endTime - slot.startTime;
        slot.alpha =
            now >= slot.endTime || length <= 0.0f ? 0.0f : (slot.endTime - now) / length * slot.startAlpha;
    }
}

float ScreenFlash::Factor(int player, int slot, const Vector3& eye) const {
    if (slot == player) {
        return 1.0f;
    }
    const float d = (slots[slot].position - eye).Length();
    if (d >= kFarDistance) {
        return 0.0f;
    }
    // At 500 units this gives (800 - 500) / 600 = 0.5.
    return d <= kFullDistance ? 1.0f : (kFarDistance - d) / (kFarDistance - kFullDistance);
}

void ScreenFlash::Render(int player, Camera* camera) {
    if (!camera) {
        return;
    }
    const Vector3 eye = camera->GetPosition();
    for (int slot = 0; slot < kSlots; ++slot) {
        const float factor = Factor(player, slot, eye);
        if (factor > 0.0f) {
            DrawSlot(slots[slot], factor, camera);
        }
    }
}

void ScreenFlash::DrawSlot(const Slot& slot, float factor, Camera* camera) {
    if (slot.alpha <= 0.0f) {
        return;
    }
    RenderStateSaver states;
    states.Set(kit::gfx::kStateShadeMode, kit::gfx::kShadeFlat);
    states.Set(kit::gfx::kStateTextureRaster, 0);
    states.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendSrcAlpha);
    states.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendInvSrcAlpha);
    states.Set(kit::gfx::kStateVertexAlpha, 1);
    states.Set(kit::gfx::kStateTextureAddress, kit::gfx::kAddressWrap);
    states.Set(kit::gfx::kStateZWrite, 0);
    states.Set(kit::gfx::kStateZTest, 0);
    const float rect[4] = {0.0f, 0.0f, camera->GetWidth(), camera->GetHeight()};
    // A copy, so the slot keeps its own colour for the next camera.
    Color colour = slot.color;
    colour.SetAlpha(factor * slot.alpha);
    // The switch is shared by the users of RenderUtil, so it must be true again after this draw.
    RenderUtil::setRenderStates2D = false;
    RenderUtil::DrawBlendedRect(rect, colour);
    RenderUtil::setRenderStates2D = true;
}
