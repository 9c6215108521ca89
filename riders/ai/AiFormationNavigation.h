#pragma once
// Stand-in until the formation navigation land: one of the computer
// controller's strategies, which does nothing yet, so every rider stays on path steering.
#include "core/Object.h"
#include "core/Serializer.h"

class AiFormationNavigation : public Object {
public:
    const char* GetClassName() const override { return "AiFormationNavigation"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("AiFormationNavigation", name);
        serializer.EndSection();
    }
    void Update(float) {}
};
