#include "elements/ElementClasses.h"

#include "core/Registries.h"
#include "elements/GeFastHeatHazeParticleSystem.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/GeFastParticleTrailSystem.h"
#include "elements/GeParticleSystem.h"
#include "elements/PriorityCheckElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/ThrownWeaponLauncher.h"
#include "elements/TrafficVehicle.h"
#include "elements/TutorialMessage.h"

#include <cstring>
#include <new>

namespace {

template <class T> GameElement* Make() { return new (std::nothrow) T(); }

constexpr const char* kTransparentClasses[] = {
    "ArrowElement",
    "CurveGuide",
    "GeFastHeatHazeParticleSystem",
    "GeFastParticleSystem",
    "GeFastParticleTrailSystem",
    "GeParticleSystem",
    "WeaponCrate",
    "Lensflares",
};

} // namespace

void RegisterElementsClasses() {
    TrafficVehicle::InstallBikeLightQueue();
    ThrownWeaponLauncher::Install();
    Factory<GameElement>& registry = GameElementRegistry();
    registry.Register("GeFastHeatHazeParticleSystem", &Make<GeFastHeatHazeParticleSystem>);
    registry.Register("GeFastParticleSystem", &Make<GeFastParticleSystem>);
    registry.Register("GeFastParticleTrailSystem", &Make<GeFastParticleTrailSystem>);
    registry.Register("GeParticleSystem", &Make<GeParticleSystem>);
    registry.Register("PriorityCheckElement", &Make<PriorityCheckElement>);
    registry.Register("RigidBodyElement", &Make<RigidBodyElement>);
    registry.Register("TutorialMessage", &Make<TutorialMessage>);
}

bool IsTransparentElementClass(const char* className) {
    if (!className) {
        return false;
    }
    for (const char* name : kTransparentClasses) {
        if (std::strcmp(name, className) == 0) {
            return true;
        }
    }
    return false;
}
