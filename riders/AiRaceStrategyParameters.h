#pragma once
// How computer riders race a level ("AI Race Strategy Parameters" in cast "levelai"). Stand-in until the
// computer riders land: a settings object with no values yet.
#include "core/Object.h"
#include "core/Singleton.h"

class AiRaceStrategyParameters : public Singleton<AiRaceStrategyParameters>, public Object {
public:
    const char* GetClassName() const override { return "AiRaceStrategyParameters"; }
    void Serialize(Serializer& serializer, const char* name) override;
};
