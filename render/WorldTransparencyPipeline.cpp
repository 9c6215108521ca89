/*
 * Splits the world's drawing by material transparency: a predicate installed on the world compares
 * each material it is asked about with the current pass number.
 */
#include "render/WorldTransparencyPipeline.h"

#include "kit/gfx/world.h"
#include "render/World.h"
#include "render/WorldPVS.h"

namespace {

int pass = 0;

bool InThisPass(const kit::gfx::Material* material) {
    return WorldPVS::IsMaterialTransparent(const_cast<kit::gfx::Material*>(material)) == (pass == 1);
}

} // namespace

int WorldTransparencyPipeline::GetPass() { return pass; }

void WorldTransparencyPipeline::Create(World* newWorld) {
    world = newWorld;
    if (world && world->GetRpWorld())
        kit::gfx::WorldSetMaterialPassPredicate(world->GetRpWorld(), InThisPass);
}

void WorldTransparencyPipeline::RenderTransparent() {
    if (!world)
        return;
    // The pass must return to 0 after Render, or the next opaque drawing would pick the
    // transparent materials.
    pass = 1;
    world->Render();
    pass = 0;
}

void WorldTransparencyPipeline::Destroy() {
    if (world && world->GetRpWorld())
        kit::gfx::WorldSetMaterialPassPredicate(world->GetRpWorld(), nullptr);
    world = nullptr;
    pass = 0;
}
