#pragma once
// The glow of a level: the finished scene in the effects camera's raster is reduced into
// two 256 x 256 work cameras, blurred and added back onto the scene by four chains of
// deferred-shader steps (DeferredShader.h):
//   chain 3 (camera A): adds A back by source alpha times "Skydome glow Brightness";
//   chain 0 (camera A): clears A, copies the scene's pixels of alpha below 5 and blurs
//            them; it runs chain 1 (before the blur when it rains, after it otherwise);
//   chain 1 (camera B): the scene smeared downwards plus A mirrored vertically (the
//            wet-road reflection of the glow);
//   chain 2 (camera B): adds B back by the scene's own alpha times "Final Blend Alpha"
//            (half of it in the rain), only where the scene drew since its z clear
//            (the sky's alpha of 1 takes none of it).
// The in-game state sets `mode` (0 normal, 1 boost, 2 jacking, 3 woozy) and the
// strength override `strength` every frame; GetStrength gives the override, or
// "motionBlurAmount" while it is below 0.
#include <memory>

namespace kit::gfx {
class Raster;
}

class Camera;
class DeferredShaderChain;

class FullscreenEffects {
public:
    static constexpr int kWorkSize = 256;
    static constexpr int kChains = 4;

    FullscreenEffects();
    ~FullscreenEffects();
    FullscreenEffects(const FullscreenEffects&) = delete;
    FullscreenEffects& operator=(const FullscreenEffects&) = delete;

    // Keeps the scene camera (the effects camera, or the primary one without it),
    // makes the work cameras and fills the raster table.
    void Init(Camera* effectsCamera);
    void CreateCameras();
    // After the level settings are read: the chains depend on whether it rains.
    void BuildChains(bool raining);
    // Chain 0 (when asked), then chains 2 and 3, between the end and a new begin of the
    // current camera's update; every render state a step set is put back.
    void Render(bool runChain0);
    float GetStrength() const;
    void DestroyChains();
    // The work cameras and the chains.
    void Release();

    bool IsBuilt() const { return built; }
    DeferredShaderChain* GetChain(int index) const { return chains[index].get(); }
    Camera* GetEffectsCamera() const { return effectsCamera; }
    Camera* GetWorkCamera(int index) const { return index == 0 ? cameraA.get() : cameraB.get(); }
    kit::gfx::Raster* GetRaster(int index) const { return rasters[index]; }

    int mode = 0;      // the motion blur's: 0 normal, 1 boost, 2 jacking, 3 woozy
    int strength = -1; // the override, 0 to 255; below 0 none

private:
    std::unique_ptr<DeferredShaderChain> chains[kChains];
    bool built = false;
    Camera* effectsCamera = nullptr; // not owned
    std::unique_ptr<Camera> cameraA, cameraB;
    kit::gfx::Raster* effectsRaster = nullptr;
    kit::gfx::Raster* rasters[4] = {};
};
