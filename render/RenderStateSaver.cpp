/*
 * Set reads a state before writing it, skips writes that change nothing and keeps the first old
 * value for Restore.
 */
#include "render/RenderStateSaver.h"

#include "core/Debug.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"

namespace {
constexpr int kTextureFilterReadBackQuirk = 13;
}

void RenderStateSaver::Set(int state, int32_t value) {
    int32_t current = 0;
    if (!kit::gfx::RenderStateGet(state, current)) {
        DebugWarning("RenderStateSaver::Set - unknown render state %d\n", state);
        return;
    }
    // Treats a read-back of 13 as linear, so that setting linear counts as no change and Restore
    // writes linear back.
    if (state == kit::gfx::kStateTextureFilter && current == kTextureFilterReadBackQuirk) {
        current = kit::gfx::kFilterLinear;
    }
    if (value == current) {
        return;
    }
    kit::gfx::RenderStateSet(state, value);
    if (state >= 0 && state < kMaxStateNumber && !recorded.test(size_t(state)) && count < kMaxEntries) {
        recorded.set(size_t(state));
        record[count++] = {state, current};
    }
}

void RenderStateSaver::Restore() {
    for (int i = 0; i < count; ++i) {
        kit::gfx::RenderStateSet(record[i].state, record[i].value);
    }
    count = 0;
    recorded.reset();
    // Marks state 0 again, as the constructor does, so it stays unrecorded.
    recorded.set(0);
}
