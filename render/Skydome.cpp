/*
 * Draws the sky model round the current camera and lights it with one ambient light of its own.
 * The constructor loads the clump, hooks the drawing of its atomics, prepares the textures and
 * leaves the light switched off in the current World. Render then moves the clump to the camera,
 * swaps the World's lights for the sky's, draws the fog and the clump with the depth states of a
 * backdrop, and puts lights and render states back. Those are shared with the rest of the scene,
 * so a state newly changed in Render needs its counterpart at the end.
 */
#include "render/Skydome.h"

#include "core/Serializer.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/Clump.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Light.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"
#include "render/RwTextureUtil.h"
#include "render/World.h"

#include <set>

namespace {

constexpr const char* kSkyModel = "<LP>\\objects\\skydome.dff";
constexpr const char* kSkyTextures = "<LP>\\<TP>";
constexpr float kSkyLightIntensity = 0.5f;
constexpr uint8_t kSkyGlowAlpha = 1;

// The atomics' own drawing, called after the sky's blend states (one for all).
kit::gfx::AtomicRenderCallBack previousRenderCallBack = nullptr;

// Blending with one and zero writes the sky's colour over what was there, so it stays opaque
// whatever its alpha bytes hold. The states are set here, right before the atomic draws, to
// outlast those set on the way to it.
kit::gfx::Atomic* SkyAtomicRender(kit::gfx::Atomic* atomic) {
    kit::gfx::RenderStateSet(kit::gfx::kStateVertexAlpha, 0);
    kit::gfx::RenderStateSet(kit::gfx::kStateSrcBlend, kit::gfx::kBlendOne);
    kit::gfx::RenderStateSet(kit::gfx::kStateDestBlend, kit::gfx::kBlendZero);
    return previousRenderCallBack ? previousRenderCallBack(atomic)
                                  : kit::gfx::AtomicDefaultRenderCallBack(atomic);
}

int32_t StateOf(int state) {
    int32_t value = 0;
    kit::gfx::RenderStateGet(state, value);
    return value;
}

} // namespace

Skydome::Skydome() : clump(std::make_unique<Clump>()) {
    clump->LoadClump(kSkyModel, kSkyTextures, Clump::kLoadBindPose);
    if (kit::gfx::Clump* rpClump = clump->GetRpClump()) {
        kit::gfx::ClumpForAllAtomics(rpClump, [](kit::gfx::Atomic* atomic) {
            kit::gfx::AtomicRenderCallBack own = kit::gfx::AtomicGetRenderCallBack(atomic);
            // Storing SkyAtomicRender here would make it call itself without end.
            if (own != SkyAtomicRender) {
                previousRenderCallBack = own;
            }
            kit::gfx::AtomicSetRenderCallBack(atomic, SkyAtomicRender);
        });
    }
    // Called from a constructor, so a derived class's own PrepareTextures does not run here.
    PrepareTextures();
    light = new AmbientLight();
    light->Create();
    light->SetColor(Color::FromRGBA(1, 1, 1, 1), kSkyLightIntensity);
    light->SetFlags(Light::kDynamicLighting | Light::kLightWorld | Light::kLightAtomics);
    // Off outside Render, so the sky's light does not reach the rest of the World.
    light->Disable();
    lightWorld = RwGraphics::Instance()->GetWorld();
    if (lightWorld) {
        lightWorld->AddLight(light, true);
    }
}

Skydome::~Skydome() {
    // A World that is gone has taken the light out of its kit world already.
    if (lightWorld && RwGraphics::Instance()->GetWorld() == lightWorld) {
        // The World has to let go of the light before the light is deleted.
        lightWorld->RemoveLight(light);
    }
    delete light;
}

void Skydome::PrepareTextures() {
    kit::gfx::Clump* rpClump = clump ? clump->GetRpClump() : nullptr;
    if (!rpClump) {
        return;
    }
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    // A set, since materials can share a texture: a factor of 0.5 applied twice would leave a
    // quarter of the brightness.
    std::set<kit::gfx::Texture*> textures;
    for (kit::gfx::Atomic* atomic : rpClump->atomics) {
        if (!atomic->geometry) {
            continue;
        }
        for (kit::gfx::Material* material : atomic->geometry->materials) {
            if (material && material->texture) {
                textures.insert(material->texture);
            }
        }
    }
    for (kit::gfx::Texture* texture : textures) {
        if (params->levelTextures) {
            // Alpha 1 of 255: the sky is among the glow's sources (alpha below 5), which
            // the wet road reflects, and the road glow adds nothing onto it.
            RwTextureUtil::SetAlphaFromColor(texture, [](const Color&) { return kSkyGlowAlpha; });
            const float k = params->skydomeTextureDarkening;
            RwTextureUtil::TintTexture(texture, k, k, k, false);
        }
        // Looked up after the passes, which may have given the texture a new raster.
        if (texture->raster) {
            kit::gfx::RasterSetHasAlpha(kit::gfx::RasterGetRoot(texture->raster), false);
        }
    }
}

void Skydome::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Skydome Emitter", name);
    serializer.Hint("popup", nullptr);
    serializer.SerializeObject("Fog", &fog);
    serializer.EndSection();
}

void Skydome::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    if (clump) {
        clump->SetPosition(newPosition);
    }
}

void Skydome::Update(float dt) {
    SetPosition(position);
    if (clump) {
        clump->Update(dt);
    }
}

void Skydome::Render() {
    RwGraphics* graphics = RwGraphics::Instance();
    SetPosition(graphics->GetCurrentCameraPosition());
    Update(0.0f);
    World* world = graphics->GetWorld();
    std::vector<bool> lightStates;
    if (world) {
        // The states are read before the lights go off, and the sky's light goes on after that,
        // since it can belong to this same World and would be switched off with the others.
        world->GetLightStates(lightStates);
        world->DisableLights();
    }
    light->SetEnabled(true);
    if (world) {
        world->UpdateLights();
    }
    light->SetColor(Color::FromRGBA(1, 1, 1, 1), 1.0f);

    const int32_t zWrite = StateOf(kit::gfx::kStateZWrite);
    const int32_t zTest = StateOf(kit::gfx::kStateZTest);
    const int32_t atFarPlane = StateOf(kit::gfx::kStateDepthAtFarPlane);
    // The atomics' callback sets these directly, past the saver.
    const int32_t vertexAlpha = StateOf(kit::gfx::kStateVertexAlpha);
    const int32_t srcBlend = StateOf(kit::gfx::kStateSrcBlend);
    const int32_t destBlend = StateOf(kit::gfx::kStateDestBlend);
    // At the far plane behind everything: drawn after the opaque scene it shades only
    // the pixels nothing covers, and drawn first it leaves the z buffer cleared.
    kit::gfx::RenderStateSet(kit::gfx::kStateZWrite, 0);
    kit::gfx::RenderStateSet(kit::gfx::kStateZTest, 1);
    kit::gfx::RenderStateSet(kit::gfx::kStateDepthAtFarPlane, 1);
    fog.Render();
    {
        // The block ends the saver's life before the values read above are written back, so those
        // writes come last.
        RenderStateSaver saver;
        saver.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendOne);
        saver.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendZero);
        saver.Set(kit::gfx::kStateVertexAlpha, 1);
        saver.Set(kit::gfx::kStateShadeMode, kit::gfx::kShadeFlat);
        clump->Render();
    }
    kit::gfx::RenderStateSet(kit::gfx::kStateZWrite, zWrite);
    kit::gfx::RenderStateSet(kit::gfx::kStateZTest, zTest);
    kit::gfx::RenderStateSet(kit::gfx::kStateDepthAtFarPlane, atFarPlane);
    kit::gfx::RenderStateSet(kit::gfx::kStateVertexAlpha, vertexAlpha);
    kit::gfx::RenderStateSet(kit::gfx::kStateSrcBlend, srcBlend);
    kit::gfx::RenderStateSet(kit::gfx::kStateDestBlend, destBlend);
    // Off before the World gets its former lights back, and outside the test so that it also goes
    // off without a World.
    light->SetEnabled(false);
    if (world) {
        world->SetLightStates(lightStates);
        world->UpdateLights();
    }
}
