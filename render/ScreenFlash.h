#pragma once
// The full-screen flash of hits and explosions: one slot per player. A flash starts at
// its colour's alpha and fades linearly to nothing over its duration (TimeInfo's total
// time). Each player sees their own slot at full strength and, in split screen, the
// other player's when it flashed within 800 units of their camera: fully up to 200,
// fading to nothing at 800.
#include "core/Color.h"
#include "core/Singleton.h"
#include "core/Vector.h"

class Camera;

class ScreenFlash : public Singleton<ScreenFlash> {
public:
    static constexpr int kSlots = 2;
    static constexpr float kFullDistance = 200.0f;
    static constexpr float kFarDistance = 800.0f;

    struct Slot {
        Color color;
        float alpha = 0.0f; // the current one
        float startAlpha = 0.0f;
        float startTime = 0.0f, endTime = 0.0f;
        Vector3 position;
    };

    ~ScreenFlash() override = default;
    // Every slot back to no flash.
    void Reset();
    // A slot other than 0 and 1 does nothing.
    void Flash(int slot, const Color& color, float duration, float x, float y, float z);
    void Update(float dt);
    void Render(int player, Camera* camera);
    // How strongly `player` sees slot `slot` from a camera at `eye` (0 to 1).
    float Factor(int player, int slot, const Vector3& eye) const;

    const Slot& GetSlot(int slot) const { return slots[slot]; }

private:
    friend class Singleton<ScreenFlash>;
    ScreenFlash() = default;
    void DrawSlot(const Slot& slot, float factor, Camera* camera);

    Slot slots[kSlots];
};
