#pragma once
// MenuClump ("Clump"): a 3-D model drawn over a screen, at a place of its own, scaled by
// "uniscale", in up to two material colours; half transparent while disabled. The menu
// manager places some itself (SetPosition). It takes no input and has no rectangle.
//
// Models are loose files of "<CP>\Menu\Screens\Clumps\" with their textures in
// "<PP>\Menu\Screens\Textures\", loaded once per file into a cache that the game state
// starts (StaticInit) and ends (StaticShutdown); items only borrow them, so the model's
// first two materials carry the colours of the item that wrote them last: at its Create
// ("color", "color2": bytes "r,g,b" or "r,g,b,a"; a slot without one adopts the
// material's colour as the item's), when its disabled look changes at a render (alpha
// 128, or its own colours back) and when it is destroyed (its own colours back). Every
// atomic's geometry gets its material colours modulating the model.
//
// Drawing (while visible; the slide does not move models): the model is placed at
// position + (0.4, 0.3, 0.5), turned half a turn about y, alpha-blended without an
// alpha test. With the own camera (the in-game state) the world's lights are switched off
// for the cache's ambient light and the model is drawn by a parallel camera over the
// whole current one (view window 0.4 x 0.3, depth cleared first); without it the current
// camera is switched to a parallel projection for the model. Lights, current camera,
// projection and render states are as they were afterwards.
//
// An item made while no cache is started (a test, the fuzz target) loads nothing and
// draws nothing, with one log line.
#include "frontend/menu/MenuItem.h"
#include "kit/gfx/raster.h"

#include <string>

class Clump;

class MenuClump : public MenuItem {
public:
    static constexpr const char* kClumpFolder = "<CP>\\Menu\\Screens\\Clumps\\";
    static constexpr const char* kTextureFolder = "<PP>\\Menu\\Screens\\Textures\\";
    static constexpr int kLoadFlags = 9; // as the riders' models are loaded
    static constexpr int kColourSlots = 2;
    static constexpr uint8_t kDisabledAlpha = 128;

    // The cache, and with ownCamera the parallel camera and ambient light (on the current
    // camera of RwGraphics). A second call starts afresh.
    static void StaticInit(bool ownCamera);
    // Deletes every cached model, the camera and the light.
    static void StaticShutdown();
    static bool IsStarted();
    static int GetCachedModelCount();

    ~MenuClump() override;
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;
    virtual void SetPosition(float x, float y, float z);
    // The shared model; null without a cache.
    virtual Clump* GetClump() const { return clump; }

    const kit::gfx::Rgba& GetColour(int slot) const { return colours[slot]; }
    float GetUniformScale() const { return uniscale; }
    const std::string& GetClumpPath() const { return clumpPath; }

private:
    // The model's first two materials of every atomic: `disabled` gives each its colour
    // with the disabled alpha, otherwise the item's colours.
    void Recolour(bool disabled);
    // Whether the model is still the cache's (none once the cache has ended).
    bool OwnsLiveModel() const;
    void PlaceModel();
    void DrawModel();
    void RenderThroughOwnCamera();
    void RenderThroughCurrentCamera();

    std::string clumpPath;
    Clump* clump = nullptr;
    int cacheGeneration = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    kit::gfx::Rgba colours[kColourSlots] = {{0, 0, 0, 255}, {0, 0, 0, 255}};
    float uniscale = 1.0f;
    bool drawnDisabled = false;
};
