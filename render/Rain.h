#pragma once
// Falling rain around the camera. Stand-in until the weather
// effects land: a settings object that draws nothing.
#include "core/RenderObject.h"
#include "core/Vector.h"

class Rain : public RenderObject {
public:
    const char* GetClassName() const override { return "Rain"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}
    // Kept round the camera; the fade speed is negative inside tunnels (fading out).
    Vector3 position;
    float fadeSpeed = 2.5f;
};
