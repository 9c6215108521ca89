#pragma once
// The tunable clip planes and view window of the primary camera, saved with the
// cast "display" under the object name "RenderWare". Reading them applies them to
// the primary camera.
#include "core/Object.h"

class RwGraphicsSettings : public Object {
public:
    const char* GetClassName() const override { return "RwGraphicsSettings"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // Clip planes and view window on the primary camera, the height widened for
    // rasters wider than 4:3.
    void Apply();

    float nearClip = 0.1f;
    float farClipLow = 500.0f;
    float farClipMedium = 500.0f;
    float farClipHigh = 500.0f;
    float viewX = 0.8f;
    float viewY = 0.8f;
};

extern RwGraphicsSettings rwGraphicsSettings;
