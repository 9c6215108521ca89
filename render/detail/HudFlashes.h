#pragma once
// Private to the HUD's own files (render/Hud*.cpp): the steps by which Hud::Update
// advances one player's timers, each over the player's state alone (HudFlashes.cpp).
#include "render/Hud.h"

namespace hud_detail {

inline constexpr float kNitroFlashSeconds = 0.5f; // the nitro icon's flash

// The popup's time left and its appearing time run down.
void CountDownPopup(Hud::PlayerState& state, float dt);
// A running shake runs down into a cool-down of `coolDown` seconds, which runs out.
void AdvanceShake(Hud::PlayerState& state, float dt, float coolDown);
// The nitro icon's flash runs down; the nitro, arrow and (while asked) position
// blinks swing.
void AdvanceBlinks(Hud::PlayerState& state, float dt);
// A nitro pick-up's message runs out into a flash of the nitro icon.
void LandNitroDeposit(Hud::PlayerState& state, float dt);
// The nitro flames start, loop while the nitro burns and end, twenty frames a second.
void AdvanceFlames(Hud::PlayerState& state, float dt);
// The silver and gold medals flash for a while after they are won.
void AdvanceMedalFlashes(Hud::PlayerState& state, float dt);

} // namespace hud_detail
