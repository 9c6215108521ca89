/*
 * Copies a heat shimmer whole, then clears name, listener id and particle count, which belong to
 * the original.
 */
#include "elements/GeFastHeatHazeParticleSystem.h"

#include <new>

GeFastHeatHazeParticleSystem* GeFastHeatHazeParticleSystem::Clone() const {
    auto* copy = new (std::nothrow) GeFastHeatHazeParticleSystem(*this);
    if (copy) {
        copy->name.clear();
        copy->listenerId = 0;
        copy->liveParticles = 0;
    }
    return copy;
}
