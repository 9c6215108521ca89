#pragma once
// The platform's motion-blur settings ("MotionBlur" in cast "platform"): the blur
// strength per riding situation, and the factor the in-game state chooses each frame.
// The in-game state hands the chosen factor to the full-screen effects as their
// strength (factor x 255), and the effects camera draws the blur with it
// (EffectsCamera::RenderMotionBlur) over a single player's scene.
#include "core/Object.h"

class MotionBlur : public Object {
public:
    const char* GetClassName() const override { return "MotionBlur"; }
    void Serialize(Serializer& serializer, const char* name) override;

    float normalFactor = 0.3f;  // ordinary riding
    float boostFactor = 0.5f;   // the start of a boost
    float jackingFactor = 0.5f; // while the player jacks a bike
    float woozyFactor = 0.5f;   // while the player's rider is woozy
    float currentFactor = 0.3f; // chosen every frame, not a setting
};
