#pragma once
// Stand-in until the formation, combat and scout strategies land: one of the computer
// controller's strategies, which does nothing yet, so every rider stays on path steering.
#include "core/Object.h"
#include "core/Serializer.h"

class AiCombatStrategy : public Object {
public:
    const char* GetClassName() const override { return "AiCombatStrategy"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("AiCombatStrategy", name);
        serializer.EndSection();
    }
    void Update(float) {}
};
