#pragma once
// The tunable values of the full-screen effects ("Fullscreen Effects" in cast
// "display"): the glow amounts, the motion blur's default strength and the values the
// level's textures are prepared with for the glow. `levelTextures` (both
// "<LP>\textures.dict" and "<LP>\items.dict" exist, set at level load) switches that
// preparation on; the values and the switch fill GetTextureModgingParams() whenever
// either changes. It also keeps, not owned, the running level's effects, sky dome and
// World.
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
    void SetLevelTextures(bool on);
    // Destroys the held effects' chains and forgets the effects, the sky dome and the
    // world.
    void ReleaseEffects();
    // The texture preparation's values from these settings and the switch.
    void FillTextureModgingParams() const;

    bool levelTextures = false;
    FullscreenEffects* effects = nullptr;
    RenderObject* skydome = nullptr;
    World* world = nullptr;

    // "Motion Blur"
    bool enableMotionBlur = true; // kept for the files
    int motionBlurAmount = 50;    // the strength while nothing overrides it
    // "Bloom"
    float skydomeGlowBrightness = 1.0f;   // the sky glow's add
    float skydomeTextureDarkening = 1.0f; // the sky textures' tint
    // "Road Glow"
    float finalBlendAlpha = 1.0f; // the road glow's add, halved in the rain
    float textureDarkening = 0.8f;
    float buildingBrightness = 1.0f; // kept for the files
    // "Road Texture Modging"
    float glowAlphaBrightness = 2.5f;
    float glowAlphaContrast = 1.8f;
    float glowAlphaMinimum = 0.03f;
    float glowAlphaRandomness = 0.2f;
    // "Gamecube Params", kept for the files
    float skyDarkenGC = 1.0f;
    float skyAlphaGC = 1.0f;
    float roadAlphaGC = 1.0f;
    // "Alpha from texture"
    float alphaMultiplier = 1.0f;
    // "Brightness"
    float roadBrightness[3] = {1.2f, 1.2f, 1.2f};
    float worldBrightness[3] = {1.2f, 1.2f, 1.2f};
};
