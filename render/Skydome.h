#pragma once
// The level's sky: the model "<LP>\objects\skydome.dff" drawn round the camera, opaque,
// at the far plane with the z test on and without z write, under its own ambient light
// and with its own fog (section "Skydome Emitter", the fog nested as "Fog"): drawn first
// or after the opaque scene it shows only where nothing else was drawn, and after it
// only those pixels are shaded. With the level's glow textures on, its textures are
// made opaque and darkened for the glow.
#include "core/RenderObject.h"
#include "render/Fog.h"

#include <memory>

class AmbientLight;
class Clump;
class World;

class Skydome : public RenderObject {
public:
    // The level path alias must be set; the current World (RwGraphics) receives the
    // sky's light.
    Skydome();
    Skydome(const Skydome&) = delete;
    Skydome& operator=(const Skydome&) = delete;
    ~Skydome() override;

    const char* GetClassName() const override { return "Skydome"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void SetPosition(const Vector3& newPosition) override;
    void Render() override;
    // Places the sky at `position` (the frame keeps it at the camera).
    void Update(float dt) override;
    // Makes the sky's textures opaque, darkened by the glow settings when the level's
    // glow textures are on.
    virtual void PrepareTextures();

    Clump* GetClump() const { return clump.get(); }
    Fog& GetFog() { return fog; }
    AmbientLight* GetLight() const { return light; }

private:
    std::unique_ptr<Clump> clump;
    Fog fog;
    AmbientLight* light = nullptr; // owned; in the World that was current at construction
    World* lightWorld = nullptr;
};
