/*
 * Moves the effect settings through the serializer and copies those that concern texture
 * preparation into the shared TextureModgingParams. Reading the settings or switching
 * levelTextures triggers the copy. The other values stay here, where FullscreenEffects looks them
 * up: the glow amounts when it builds its chains, the motion blur strength at each GetStrength
 * call.
 */
#include "render/FullscreenEffectsParams.h"

#include "core/Serializer.h"
#include "render/FullscreenEffects.h"
#include "render/World.h"

void FullscreenEffectsParams::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("FullscreenEffectsParams", name);
    // This section and the one before it stay open around all the groups below; the last two
    // EndSection calls close them, so a new group needs its own balanced pair inside.
    serializer.BeginSection("Reflection effects", name);
    serializer.BeginSection("Motion Blur", name);
    serializer.SerializeBool("enableMotionBlur", enableMotionBlur);
    serializer.SerializeInt("motionBlurAmount", motionBlurAmount);
    serializer.EndSection();
    serializer.BeginSection("Bloom", name);
    serializer.SerializeFloat("Skydome glow Brightness", skydomeGlowBrightness);
    serializer.SerializeFloat("Skydome texture darkening", skydomeTextureDarkening);
    serializer.EndSection();
    serializer.BeginSection("Road Glow", name);
    serializer.SerializeFloat("Final Blend Alpha", finalBlendAlpha);
    serializer.SerializeFloat("Texture Darkening", textureDarkening);
    serializer.SerializeFloat("Building brightness", buildingBrightness);
    serializer.EndSection();
    serializer.BeginSection("Road Texture Modging", name);
    serializer.SerializeFloat("glow alpha brightness", glowAlphaBrightness);
    serializer.SerializeFloat("glow alpha contrast", glowAlphaContrast);
    serializer.SerializeFloat("glow alpha minimum", glowAlphaMinimum);
    serializer.SerializeFloat("glow alpha randomness", glowAlphaRandomness);
    serializer.EndSection();
    serializer.BeginSection("Gamecube Params", name);
    serializer.SerializeFloat("skyDarkenGC", skyDarkenGC);
    serializer.SerializeFloat("skyAlphaGC", skyAlphaGC);
    serializer.SerializeFloat("roadAlphaGC", roadAlphaGC);
    serializer.EndSection();
    serializer.BeginSection("Alpha from texture", name);
    serializer.SerializeFloat("Alpha multiplier", alphaMultiplier);
    serializer.EndSection();
    serializer.BeginSection("Brightness", name);
    // The colour arrays are stored as separate floats, with index 0, 1 and 2 as R, G and B.
    serializer.SerializeFloat("roadBrightnessR", roadBrightness[0]);
    serializer.SerializeFloat("roadBrightnessG", roadBrightness[1]);
    serializer.SerializeFloat("roadBrightnessB", roadBrightness[2]);
    serializer.SerializeFloat("worldBrightnessR", worldBrightness[0]);
    serializer.SerializeFloat("worldBrightnessG", worldBrightness[1]);
    serializer.SerializeFloat("worldBrightnessB", worldBrightness[2]);
    serializer.EndSection();
    serializer.EndSection();
    serializer.EndSection();
    // Only reading can change the values, so writing leaves the shared parameters alone.
    if (serializer.IsReading()) {
        FillTextureModgingParams();
    }
}

// Copies the whole set again, not just the switch, so fields changed directly since the last copy
// take effect here too.
void FullscreenEffectsParams::SetLevelTextures(bool on) {
    levelTextures = on;
    FillTextureModgingParams();
}

// It is const because it writes to the shared object behind the reference, not to this one.
// Assigning a public field does not reach that object until this runs. A new texture setting needs
// a line here as well as in Serialize.
void FullscreenEffectsParams::FillTextureModgingParams() const {
    TextureModgingParams& params = GetTextureModgingParams();
    params.enabled = levelTextures;
    params.textureDarkening = textureDarkening;
    params.glowAlphaBrightness = glowAlphaBrightness;
    params.glowAlphaContrast = glowAlphaContrast;
    params.glowAlphaMinimum = glowAlphaMinimum;
    params.glowAlphaRandomness = glowAlphaRandomness;
    params.alphaMultiplier = alphaMultiplier;
    for (int c = 0; c < 3; ++c) {
        params.roadBrightness[c] = roadBrightness[c];
        params.worldBrightness[c] = worldBrightness[c];
    }
}

// The held effects must still exist when this is called, since their chains are destroyed through
// the pointer. The objects themselves are not deleted, as they are not owned here. With no effects
// set, or on a second call, it just clears the pointers.
void FullscreenEffectsParams::ReleaseEffects() {
    if (effects) {
        effects->DestroyChains();
    }
    effects = nullptr;
    skydome = nullptr;
    world = nullptr;
}
