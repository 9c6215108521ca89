#pragma once
// The tunable values of the full-screen effects ("Fullscreen Effects" in cast
// "display"). Stand-in until the full-screen effects land: it keeps what it is given.
#include "core/Object.h"
#include "core/Singleton.h"

class FullscreenEffects;
class RenderObject;
class World;

class FullscreenEffectsParams : public Singleton<FullscreenEffectsParams>, public Object {
public:
    const char* GetClassName() const override { return "FullscreenEffectsParams"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void SetEffects(FullscreenEffects* newEffects) { effects = newEffects; }
    void SetSkydomeAndWorld(RenderObject* newSkydome, World* newWorld) {
        skydome = newSkydome;
        world = newWorld;
    }
    // Forgets the effects, the sky dome and the world (none of them owned).
    void ReleaseEffects();

    // Both "<LP>\textures.dict" and "<LP>\items.dict" exist.
    bool levelTextures = false;
    FullscreenEffects* effects = nullptr;
    RenderObject* skydome = nullptr;
    World* world = nullptr;
};
