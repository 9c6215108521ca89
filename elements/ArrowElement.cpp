/*
 * Shows a guide board whose arrow texture flips between two horizontal offsets. A read throws away
 * the old model and transform, checks the type and loads the new model. Update places the model
 * and writes the offset into one transform shared by the materials, so a single write shifts them
 * together. A null model means that there is nothing to draw.
 */
#include "elements/ArrowElement.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "core/TimeInfo.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "render/Clump.h"
#include "render/RenderStateSaver.h"

#include <cmath>
#include <vector>

namespace {

namespace gfx = kit::gfx;

constexpr int kJumpsPerSecond = 2;

} // namespace

ArrowElement::ArrowElement() = default;

// The UV transform is a plain pointer owned by this class, so it has to be released by hand.
ArrowElement::~ArrowElement() { Unload(); }

void ArrowElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("ArrowElement", name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("position", position);
    serializer.SerializeQuaternion("rotation", rotation);
    serializer.Hint("combobox [left][right][both]", "");
    serializer.SerializeInt("type", type);
    serializer.EndSection();
    // Writing the settings leaves the loaded model as it is.
    if (!serializer.IsReading()) {
        return;
    }
    Unload();
    // Load uses the type as an index into kModelFiles, so it must be checked first.
    if (type < kLeft || type >= kTypeCount) {
        DebugWarning("ArrowElement: \"type\" %d is outside 0..%d: no board (%s)\n", type, kTypeCount - 1,
                     serializer.SourceName().c_str());
        return;
    }
    Load();
}

void ArrowElement::Unload() {
    clump.reset(); // its materials first, so that the transform goes with none set
    gfx::UVTransformDestroy(uvTransform);
    // Load creates a transform only when this is null, and a second Unload must not meet the old
    // pointer.
    uvTransform = nullptr;
}

void ArrowElement::Load() {
    clump = std::make_unique<Clump>();
    if (!clump->LoadClump(kModelFiles[type], kTextureFolder, kLoadFlags) || clump->IsDummy()) {
        clump.reset();
        return;
    }
    std::vector<gfx::Atomic*> atomics;
    clump->GetAtomics(atomics);
    for (gfx::Atomic* atomic : atomics) {
        if (!atomic || !atomic->geometry) {
            continue;
        }
        for (gfx::Material* material : atomic->geometry->materials) {
            if (!material || !material->texture) {
                continue;
            }
            // Made at the first textured material; a model without one keeps null, and Update then
            // skips the texture work.
            if (!uvTransform) {
                uvTransform = gfx::UVTransformCreate();
            }
            gfx::MaterialSetUVTransform(material, uvTransform);
        }
    }
}

float ArrowElement::TextureOffset(float totalTime) {
    // Infinity or NaN has no fraction that could be converted to an int.
    if (!std::isfinite(totalTime)) {
        return 0.0f;
    }
    // At 3.7 seconds the fraction 0.7 doubles to 1.4, cut to 1, giving 0.5; at 3.2 it gives 0.
    const float fraction = totalTime - std::floor(totalTime);
    return float(int(fraction * kJumpsPerSecond)) * kJump;
}

void ArrowElement::Update(float dt) {
    if (clump && IsInDisplayRange()) {
        clump->SetPosition(position);
        clump->SetRotation(rotation);
        clump->Update(dt);
    }
    if (uvTransform) {
        // Rebuilt from identity each frame, so the shift depends on the current time alone.
        gfx::UVTransformIdentity(uvTransform);
        gfx::UVTransformTranslate(uvTransform, TextureOffset(TimeInfo::Instance()->GetTotalTime()), 0.0f);
    }
}

void ArrowElement::Render() {
    if (!clump || !IsInDisplayRange()) {
        return;
    }
    RenderStateSaver states;
    states.Set(gfx::kStateAlphaTestFunction, gfx::kAlphaGreaterEqual);
    states.Set(gfx::kStateAlphaTestRef, kAlphaRef);
    clump->Render();
}
