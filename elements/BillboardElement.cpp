/*
 * Keeps one camera-facing quad in step with its settings, its blink and its parent. A read builds
 * a new quad and then reads the actions that work on it. Each update runs the actions, advances
 * the blink, sets the alpha, follows the parent and updates the quad, while Render adds the alpha
 * test and draws. Without a texture the updates go on but nothing is drawn.
 */
#include "elements/BillboardElement.h"

#include "core/Serializer.h"
#include "elements/ClumpElement.h"
#include "kit/gfx/engine.h"
#include "render/Billboard.h"
#include "render/RenderStateSaver.h"
#include "render/TextureManager.h"

#include <cmath>

BillboardElement::BillboardElement()
    : blendSource(kit::gfx::kBlendSrcAlpha), blendDestination(kit::gfx::kBlendInvSrcAlpha),
      billboard(std::make_unique<Billboard>()) {}

BillboardElement::~BillboardElement() { actions.clear(); }

void BillboardElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("BillboardElement", name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("position", position);
    serializer.Hint("filename", "");
    serializer.SerializeString("texture", textureFile);
    serializer.Hint("filename", "");
    serializer.SerializeString("texture alpha", textureAlphaFile);
    serializer.SerializeFloat("size", size);
    serializer.SerializeBool("only y axis", onlyYAxis);
    serializer.SerializeBool("write z", writeZ);
    serializer.SerializeIntInRange("alpha clip", alphaClip, 0, 255);
    SerializeBlendFunction(serializer, "blend src", blendSource);
    SerializeBlendFunction(serializer, "blend dest", blendDestination);
    serializer.SerializeColor("color", color);
    serializer.SerializeFloat("blink start delay", blinkStartDelay);
    serializer.SerializeFloat("blink on time", blinkOnTime);
    serializer.SerializeFloat("blink off time", blinkOffTime);
    serializer.SerializeBool("disableMipMapping", disableMipMapping);
    if (serializer.IsReading()) {
        MakeBillboard();
    }
    // Has to follow MakeBillboard, since the actions are handed the billboard and a read has just
    // replaced it.
    ElementActions::Serialize(serializer, *billboard, actions);
    serializer.EndSection();
    blinkTimer = -blinkStartDelay;
}

// Most settings reach the quad only here, so a later change to size or writeZ, for example, shows
// after the next read. The colour's alpha, the alpha clip and the blink times are looked up every
// frame instead.
void BillboardElement::MakeBillboard() {
    // An empty alpha name is passed as null; an empty texture name leaves the texture null, which
    // Render takes as nothing to draw.
    const char* alpha = textureAlphaFile.empty() ? nullptr : textureAlphaFile.c_str();
    texture = textureFile.empty() ? nullptr : TextureManager::Instance()->GetTexture(textureFile.c_str(), alpha, true);
    billboard = std::make_unique<Billboard>();
    billboard->Init(texture, blendSource, blendDestination);
    billboard->SetColor(color);
    billboard->size = size;
    billboard->SetUV(0, 0, 1, 1);
    billboard->zTest = true;
    billboard->zWrite = writeZ;
    billboard->SetPosition(position);
    billboard->SetAngle(kAngle);
    billboard->upright = onlyYAxis;
    billboard->mipmaps = !disableMipMapping;
}

// The field is kept as well as the quad's own position, because a parented update uses it as the
// offset from the parent.
void BillboardElement::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    billboard->SetPosition(newPosition);
}

void BillboardElement::ResetStatus() {
    GameElement::ResetStatus();
    blinkTimer = -blinkStartDelay;
}

float BillboardElement::AdvanceBlink(float timer, float dt, float onTime, float offTime) {
    timer += dt;
    const float period = onTime + offTime;
    // With 1 second on and 0.5 off, a timer of 1.4 plus 0.3 gives 1.7 and comes back as 0.2.
    // Negative times pass unchanged, so a start delay runs out in full.
    if (period > 0 && timer >= period) {
        timer = std::fmod(timer, period);
    }
    return timer;
}

void BillboardElement::Update(float dt) {
    ElementActions::Update(actions, dt);
    blinkTimer = AdvanceBlink(blinkTimer, dt, blinkOnTime, blinkOffTime);
    // The lit alpha is the colour's own, so a colour with alpha 0.5 blinks between 0.5 and 0.
    billboard->SetAlpha(IsLit(blinkTimer, blinkOnTime) ? color.a : 0.0f);
    if (isParented) {
        // Computed from the unchanged field each frame, so the parent's movement does not add up.
        billboard->SetPosition(GetParentPosition() + GetParentRotation().Rotate(position));
    }
    billboard->Update(dt);
}

void BillboardElement::Render() {
    if (!texture) {
        return;
    }
    RenderStateSaver states;
    if (alphaClip > 0) {
        states.Set(kit::gfx::kStateAlphaTestFunction, kit::gfx::kAlphaGreaterEqual);
        states.Set(kit::gfx::kStateAlphaTestRef, alphaClip);
    }
    billboard->Render();
}
