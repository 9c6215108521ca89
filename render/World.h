#pragma once
// The World of a level or of the menus: the kit world, two lists of render objects
// (opaque and transparent, not owned), the lights (not owned; light i is bit i of
// a light-state bit set), the per-material settings the editor tunes, and the
// texture modging pass that prepares the level textures for the road glow.
// The in-game state loads "<LP>\objects\level.bsp"; the menu state creates an
// empty world.
#include "core/RenderObject.h"

#include <map>
#include <string>
#include <vector>

namespace kit::gfx {
class Material;
class Texture;
class World;
class WorldSector;
} // namespace kit::gfx

class Light;
class World;

namespace RenderWare {
// An empty kit world with the box -1000..1000 (the menus).
bool CreateWorld(World* world);
// The level's world from `path`, its textures from `texturePath`. False with the
// world loaded when a texture was missing.
bool LoadWorld(World* world, const char* path, const char* texturePath);
} // namespace RenderWare

// The values of the road-glow preparation (the full-screen effects' parameters
// fill it; `enabled` is off until they do).
struct TextureModgingParams {
    bool enabled = false;
    float textureDarkening = 0.8f;
    float glowAlphaBrightness = 2.5f;
    float glowAlphaContrast = 1.8f;
    float glowAlphaMinimum = 0.03f;
    float glowAlphaRandomness = 0.2f;
    float alphaMultiplier = 1.0f;
    float roadBrightness[3] = {1.2f, 1.2f, 1.2f};
    float worldBrightness[3] = {1.2f, 1.2f, 1.2f};
};
TextureModgingParams& GetTextureModgingParams();

struct TextureDescription {
    std::string name;
    bool road = false;
};

namespace TextureModging {
// One record per line of "TextureDescription.txt" (a name listed twice counts
// with its last line).
std::vector<TextureDescription> ReadDescriptions(const std::string& text);
// The road-glow alpha of a texel (bytes), with `random` in 0..1.
int RoadGlowAlpha(int r, int g, int b, int a, const TextureModgingParams& params, float random);
// A colour byte tinted by factor k (1 leaves it), clamped to 255.
int TintByte(int byte, float k);
// The alpha-weighted factor of a texel with alpha byte a.
float WeightedFactor(float factor, int a);
} // namespace TextureModging

class World : public RenderObject {
public:
    // Told before (done false) and after (done true) each object's update in Update,
    // and with no object (done true) as each list's walk ends; the harness times the
    // game elements' share of a frame with it. None by default.
    using UpdateObserver = void (*)(RenderObject* object, bool done);
    static void SetUpdateObserver(UpdateObserver observer);

    struct MaterialSettings {
        std::string name = "not set";
        bool isTransparent = false;
        int cullMode = 0;
    };

    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World() override;

    const char* GetClassName() const override { return "World"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float dt) override;
    virtual void RenderOpaque();
    virtual void RenderTransparent();
    virtual void DestroyRwWorld();
    virtual void OnLoaded() {}
    virtual void OnMaterialNamed(std::string, std::string) {}
    virtual bool CanBeInstanced() { return true; }

    bool AddRenderObject(RenderObject* object, bool transparent);
    bool RemoveRenderObject(RenderObject* object);
    bool AddLight(Light* light, bool attach);
    bool RemoveLight(Light* light);
    int UpdateLights();
    void DisableLights();
    void GetLightStates(std::vector<bool>& states) const;
    void SetLightStates(const std::vector<bool>& states);
    int GetSectors(std::vector<kit::gfx::WorldSector*>& sectors) const;
    void ApplyTextureModging();

    kit::gfx::World* GetRpWorld() const { return rpWorld; }
    bool IsInstanced() const { return instanced; }
    void SetInstanced(bool on) { instanced = on; }
    const std::vector<RenderObject*>& GetOpaqueObjects() const { return opaque; }
    const std::vector<RenderObject*>& GetTransparentObjects() const { return transparent; }
    const std::vector<Light*>& GetLights() const { return lights; }
    std::map<kit::gfx::Material*, MaterialSettings>& GetMaterialSettings() { return materialSettings; }

private:
    friend bool RenderWare::CreateWorld(World* world);
    friend bool RenderWare::LoadWorld(World* world, const char* path, const char* texturePath);
    void ModgeTexture(kit::gfx::Material* material, const std::vector<TextureDescription>& descriptions);
    // Updates every object; the next one is taken before the call, so an object may
    // remove itself (or another one already updated).
    void UpdateList(std::vector<RenderObject*>& list, float dt);

    kit::gfx::World* rpWorld = nullptr;
    bool instanced = false;
    std::vector<RenderObject*> opaque;
    std::vector<RenderObject*> transparent;
    unsigned listChanges = 0; // counts the additions to and removals from the lists
    std::vector<Light*> lights;
    std::map<kit::gfx::Material*, MaterialSettings> materialSettings;
    int alphaClip = 0;
    bool singlePlayer = true;
};
