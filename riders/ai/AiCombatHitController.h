#pragma once
// Stand-in until the combat hit controller lands: the computer controller's source of
// attack commands, which has none to give.
#include "core/Object.h"
#include "core/Serializer.h"

class Character;

class AiCombatHitController : public Object {
public:
    static constexpr int kNoCommand = 0xffff;

    const char* GetClassName() const override { return "AiCombatHitController"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("AiCombatHitController", name);
        serializer.EndSection();
    }
    void Update(float, bool /*inCombat*/, Character* /*target*/) {}
    // The pending attack command, taken; kNoCommand when there is none.
    int TakeCommand() { return kNoCommand; }
};
