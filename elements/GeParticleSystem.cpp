#include "elements/GeParticleSystem.h"

#include <new>

GeParticleSystem* GeParticleSystem::Clone() const {
    auto* copy = new (std::nothrow) GeParticleSystem(*this);
    if (copy) {
        copy->name.clear();
        copy->listenerId = 0;
        copy->liveParticles = 0;
    }
    return copy;
}
