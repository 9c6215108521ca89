#include "elements/GeFastParticleSystem.h"

#include <new>

GeFastParticleSystem* GeFastParticleSystem::Clone() const {
    auto* copy = new (std::nothrow) GeFastParticleSystem(*this);
    if (copy) {
        copy->name.clear();
        copy->listenerId = 0;
        copy->liveParticles = 0;
    }
    return copy;
}
