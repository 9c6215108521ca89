#pragma once
// Stand-in until the race strategy land: one of the computer
// controller's strategies, which does nothing yet, so every rider stays on path steering.
#include "core/Object.h"
#include "core/Serializer.h"

class AiRaceStrategy : public Object {
public:
    const char* GetClassName() const override { return "AiRaceStrategy"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("AiRaceStrategy", name);
        serializer.EndSection();
    }
    void Update(float) {}
};
