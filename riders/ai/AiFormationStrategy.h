#pragma once
// Stand-in until the formation, combat and scout strategies land: one of the computer
// controller's strategies, which does nothing yet, so every rider stays on path steering.
#include "core/Object.h"
#include "core/Serializer.h"

class AiFormationStrategy : public Object {
public:
    const char* GetClassName() const override { return "AiFormationStrategy"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("AiFormationStrategy", name);
        serializer.EndSection();
    }
    void Update(float) {}
};
