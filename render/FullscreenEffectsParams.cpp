#include "render/FullscreenEffectsParams.h"

#include "core/Serializer.h"

void FullscreenEffectsParams::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("FullscreenEffectsParams", name);
    serializer.EndSection();
}

void FullscreenEffectsParams::ReleaseEffects() {
    effects = nullptr;
    skydome = nullptr;
    world = nullptr;
}
