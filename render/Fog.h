#pragma once
// The level's fog (one for a single player, one for the split screen). Stand-in until the weather
// effects land: a settings object that draws nothing.
#include "core/RenderObject.h"

class Fog : public RenderObject {
public:
    const char* GetClassName() const override { return "Fog"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}
};
