#pragma once
// Falling rain around the camera. Stand-in until the weather
// effects land: a settings object that draws nothing.
#include "core/RenderObject.h"

class Rain : public RenderObject {
public:
    const char* GetClassName() const override { return "Rain"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}
};
