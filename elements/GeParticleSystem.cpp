/*
 * Runs a billboard particle system whose factory uses the element's own texture, linked up in the
 * constructor.
 */
#include "elements/GeParticleSystem.h"

#include "kit/gfx/engine.h"

GeParticleSystem::GeParticleSystem() {
    factory.Init(&texture, kit::gfx::kBlendSrcAlpha, kit::gfx::kBlendInvSrcAlpha, 1, 1);
    system.SetFactory(&factory);
}

GeParticleSystem::~GeParticleSystem() {
    // The particles go back to the factory before it goes.
    system.Clear();
    texture.Release();
}

void GeParticleSystem::Update(float dt) {
    // Comes before the checks, so the placement follows the parent even while nothing is
    // simulated.
    FollowParent();
    if (!IsInSortedDisplayRange() || !HasImage() || !PassesQuality())
        return;
    system.Update(dt);
}

void GeParticleSystem::Render() {
    if (IsInSortedDisplayRange() && HasImage())
        RenderSystem();
}
