#pragma once
// One camera-facing textured quad placed in a level (a lamp's glow, a sign): a
// Billboard with its texture, size, colour, blending and depth settings, element
// actions and an optional on/off blink. Settings (section "BillboardElement", after
// the element's block):
//   "position", "texture", "texture alpha", "size", "only y axis" (upright),
//   "write z", "alpha clip" 0-255 (0: no alpha test), "blend src" and "blend dest"
//   (index form, ClumpElement.h), "color", "blink start delay", "blink on time",
//   "blink off time" (seconds), "disableMipMapping", then the element actions.
// Each read makes a new billboard (texture rectangle 0..1, z test on, angle pi/4).
// Blink: the timer starts at minus the start delay (at every settings pass and reset)
// and runs on each update; once it reaches one period (on + off) it is brought back
// into [0, period) by the remainder, however long the frame; the quad has the colour's alpha
// while the timer is below the on time (so during the start delay, and always with no
// off time), else 0. A parented billboard stands at the parent's position plus the
// parent's rotation applied to its own. No display-range test.
#include "core/Color.h"
#include "elements/ElementAction.h"
#include "elements/GameElement.h"

#include <memory>
#include <string>

class Billboard;
class Texture;

class BillboardElement : public GameElement {
public:
    static constexpr float kAngle = 0.7853982f; // pi / 4: the quad turned in the view plane

    BillboardElement();
    ~BillboardElement() override;
    const char* GetClassName() const override { return "BillboardElement"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void SetPosition(const Vector3& newPosition) override;
    void Render() override;
    void Update(float dt) override;
    void ResetStatus() override;

    // The blink timer after `dt` more seconds, and whether the quad is lit at `timer`.
    static float AdvanceBlink(float timer, float dt, float onTime, float offTime);
    static bool IsLit(float timer, float onTime) { return timer < onTime; }

    Billboard& GetBillboard() { return *billboard; }
    float GetBlinkTimer() const { return blinkTimer; }

    std::string textureFile, textureAlphaFile;
    float size = 1.0f;
    bool onlyYAxis = true;
    bool writeZ = true;
    int alphaClip = 128;
    int blendSource;
    int blendDestination;
    Color color = Color::FromRGBA(1, 1, 1, 1);
    float blinkStartDelay = 0.0f;
    float blinkOnTime = 1.0f;
    float blinkOffTime = 0.0f;
    bool disableMipMapping = true;

private:
    void MakeBillboard();

    std::unique_ptr<Billboard> billboard;
    Texture* texture = nullptr; // the texture manager's
    float blinkTimer = 0.0f;
    ElementActionList actions;
};
