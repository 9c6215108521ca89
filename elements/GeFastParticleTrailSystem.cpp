/*
 * Copies a spark trail whole, then resets the name, listener id and live particle count.
 */
#include "elements/GeFastParticleTrailSystem.h"

#include <new>

GeFastParticleTrailSystem* GeFastParticleTrailSystem::Clone() const {
    auto* copy = new (std::nothrow) GeFastParticleTrailSystem(*this);
    if (copy) {
        copy->name.clear();
        copy->listenerId = 0;
        copy->liveParticles = 0;
    }
    return copy;
}
