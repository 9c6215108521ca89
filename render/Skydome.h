#pragma once
// The sky dome drawn around the camera. Stand-in until the weather
// effects land: a settings object that draws nothing.
#include "core/RenderObject.h"
#include "core/Vector.h"

class Skydome : public RenderObject {
public:
    const char* GetClassName() const override { return "Skydome"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}
    // Kept round the camera.
    Vector3 position;
};
