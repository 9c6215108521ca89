#pragma once
// A placed billboard particle system (a smoke plume): the system, its texture and the
// billboard factory that makes its particles (source alpha over inverse source alpha,
// a 1 x 1 sheet until the settings say otherwise), all owned. It is updated and drawn
// only within its display distance and while its texture has an image.
#include "elements/ParticleElement.h"
#include "render/ParticleSystem.h"
#include "render/Texture.h"

class GeParticleSystem : public ParticleElement {
public:
    GeParticleSystem();
    ~GeParticleSystem() override;
    GeParticleSystem(const GeParticleSystem&) = delete;
    GeParticleSystem& operator=(const GeParticleSystem&) = delete;

    const char* GetClassName() const override { return "GeParticleSystem"; }
    void Update(float dt) override;
    void Render() override;
    // Empties the system.
    void ResetStatus() override { system.Clear(); }
    RenderObject* GetSystem() const override { return const_cast<ParticleSystem*>(&system); }
    ParticleSystem* GetParticleSystem() { return &system; }
    BillboardParticleFactory* GetFactory() { return &factory; }
    Texture* GetTexture() { return &texture; }

private:
    bool HasImage() const { return texture.GetRaster() != nullptr; }

    Texture texture;
    BillboardParticleFactory factory;
    ParticleSystem system;
};
