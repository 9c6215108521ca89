/*
 * Draws one placed model under its own blend, cull, alpha-test and depth-write states. Serialize
 * fills the settings and the model, takes over the placement when reading, then tints; Render and
 * Update pass the work on to the model while the element is in display range. Blend functions are
 * held in the engine's numbering and shifted to a combobox index just for the settings.
 */
#include "elements/ClumpElement.h"

#include "core/Serializer.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "render/RenderStateSaver.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr const char* kBlendChoices = "[Zero][One][Source Color][Inv. Source Color][Source Alpha]"
                                      "[Inv. Source Alpha][Dest Alpha][Inv. Dest Alpha][Dest Color]"
                                      "[Inv. Dest Color][Source Alpha Sat.]";
constexpr const char* kCullChoices = "[Default][Backface][Frontface][None]";
// The settings hold a blend function as its combobox index.
constexpr int kBlendIndexOffset = 1;
// The engine's functions run from kBlendZero to kBlendSrcAlphaSat, which gives indices 0 to 10;
// kBlendChoices must list its entries in that same order.
constexpr int kFirstBlendIndex = kit::gfx::kBlendZero - kBlendIndexOffset;
constexpr int kLastBlendIndex = kit::gfx::kBlendSrcAlphaSat - kBlendIndexOffset;

// The device's cull state of a cull mode (Default: none, the state is left alone).
int32_t CullState(int cullMode) {
    switch (cullMode) {
    case ClumpElement::kCullBackface:
        return kit::gfx::kCullBack;
    case ClumpElement::kCullFrontface:
        return kit::gfx::kCullFront;
    // Default lands here together with None, but Render tests for Default first, so that choice
    // never reaches the device as "no culling".
    default:
        return kit::gfx::kCullNone;
    }
}

// The cast cuts the fraction off, so 0.5 gives 127; clamping first keeps a channel outside 0 to 1
// from wrapping in the byte.
uint8_t ColourByte(float channel) { return uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255.0f); }

} // namespace

void SerializeBlendFunction(Serializer& serializer, const char* key, int& blendFunction) {
    int index = blendFunction - kBlendIndexOffset;
    serializer.Hint("combobox", kBlendChoices);
    serializer.SerializeIntInRange(key, index, kFirstBlendIndex, kLastBlendIndex);
    blendFunction = index + kBlendIndexOffset;
}

ClumpElement::ClumpElement()
    : blendSource(kit::gfx::kBlendSrcAlpha), blendDestination(kit::gfx::kBlendInvSrcAlpha),
      clump(std::make_unique<Clump>()) {
    clump->CreateDummy();
}

// The actions are inherited and would outlive the clump, a member of this class; clearing them
// here ends them while the model still exists.
ClumpElement::~ClumpElement() { actions.clear(); }

void ClumpElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("ClumpElement", name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeIntInRange("alpha clip", alphaClip, 0, 255);
    serializer.SerializeBool("z-write", zWrite);
    serializer.SerializeBool("override blend mode", overrideBlendMode);
    SerializeBlendFunction(serializer, "Blend Src", blendSource);
    SerializeBlendFunction(serializer, "Blend Dest", blendDestination);
    serializer.Hint("combobox", kCullChoices);
    serializer.SerializeIntInRange("cull mode", cullMode, kCullDefault, kCullNone);
    serializer.SerializeBool("modify color", modifyColor);
    serializer.SerializeColor("color", color);
    serializer.SerializeObject("clump", clump.get());
    SerializeActions(serializer);
    if (serializer.IsReading()) {
        TakeModelPlacement();
    }
    // Tint writes into the materials the model has now, so it must follow the clump's own
    // settings.
    if (modifyColor) {
        Tint();
    }
    serializer.EndSection();
}

void ClumpElement::Tint() {
    const kit::gfx::Rgba bytes{ColourByte(color.a), ColourByte(color.r), ColourByte(color.g), ColourByte(color.b)};
    std::vector<kit::gfx::Atomic*> atomics;
    clump->GetAtomics(atomics);
    for (kit::gfx::Atomic* atomic : atomics) {
        kit::gfx::Geometry* geometry = atomic->geometry;
        if (!geometry) {
            continue;
        }
        for (kit::gfx::Material* material : geometry->materials) {
            material->colour = bytes;
        }
        geometry->flags |= kit::gfx::kGeometryModulateMaterialColour;
    }
}

void ClumpElement::Render() {
    if (!IsInDisplayRange()) {
        return;
    }
    // Has to stay in scope until the model is drawn: its destructor puts back the states set
    // through it.
    RenderStateSaver states;
    if (overrideBlendMode) {
        states.Set(kit::gfx::kStateSrcBlend, blendSource);
        states.Set(kit::gfx::kStateDestBlend, blendDestination);
    }
    if (cullMode != kCullDefault) {
        states.Set(kit::gfx::kStateCullMode, CullState(cullMode));
    }
    if (alphaClip > 0) {
        states.Set(kit::gfx::kStateAlphaTestFunction, kit::gfx::kAlphaGreaterEqual);
        states.Set(kit::gfx::kStateAlphaTestRef, alphaClip);
    }
    if (!zWrite) {
        states.Set(kit::gfx::kStateZWrite, 0);
    }
    clump->Render();
}

void ClumpElement::Update(float dt) {
    if (!IsInDisplayRange()) {
        return;
    }
    ElementActions::Update(actions, dt);
    clump->Update(dt);
}
