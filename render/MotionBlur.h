#pragma once
// The platform's motion-blur settings ("MotionBlur" in cast "platform"): the blur
// strength per riding situation, and the factor the in-game state chooses each frame.
// The effects camera that draws the blur is not there yet.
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
