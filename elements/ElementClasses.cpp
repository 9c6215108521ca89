/*
 * Ties class names to element classes in two ways: creator functions put into the registry, and a
 * constant table that gives the render group and cast for a name. RegisterElementsClasses fills
 * the registry and installs the access object through which the menu state creates, tests and
 * resets elements, so it has to run before elements are made by name. The table needs no set-up.
 * The two lists are matched by spelling alone, so a new class needs an entry in both.
 */
#include "elements/ElementClasses.h"

#include "core/GameElementAccess.h"
#include "core/Registries.h"
#include "elements/AnimatedClumpElement.h"
#include "elements/ArrowElement.h"
#include "elements/BillboardElement.h"
#include "elements/BillboardForest.h"
#include "elements/ClumpElement.h"
#include "elements/ClumpForest.h"
#include "elements/CurveGuide.h"
#include "elements/GeFastHeatHazeParticleSystem.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/GeFastParticleTrailSystem.h"
#include "elements/GeParticleSystem.h"
#include "elements/Lensflares.h"
#include "elements/PriorityCheckElement.h"
#include "elements/RampElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/SfxElement.h"
#include "elements/ThrownWeaponLauncher.h"
#include "elements/TutorialMessage.h"
#include "elements/WeaponCrate.h"
#include "elements/traffic/TrafficRoute.h"
#include "elements/traffic/TrafficVehicle.h"

#include <cstring>
#include <new>

namespace {

// One plain function per class, so its address can serve as a creator. T needs a default
// constructor, and a failed allocation gives null instead of throwing.
template <class T> GameElement* Make() { return new (std::nothrow) T(); }

constexpr const char* kObjectsCast = "objects";

// Every element class of the game: whether it is drawn with the transparent objects,
// and its cast.
struct ElementClassRow {
    const char* className;
    bool transparent;
    const char* cast;
};

// Searched from the top, so with a repeated name only the first row would count; otherwise the
// order is free. BannerAdElement has a row although no creator is registered for it below.
constexpr ElementClassRow kElementClassRows[] = {
    {"AnimatedClumpElement", false, kObjectsCast},
    {"ArrowElement", true, kObjectsCast},
    {"BillboardElement", false, kObjectsCast},
    {"BillboardForest", false, kObjectsCast},
    {"ClumpElement", false, kObjectsCast},
    {"ClumpForest", false, kObjectsCast},
    {"CurveGuide", true, kObjectsCast},
    {"GeFastHeatHazeParticleSystem", true, kObjectsCast},
    {"GeFastParticleSystem", true, "levelparticles"},
    {"GeFastParticleTrailSystem", true, kObjectsCast},
    {"GeParticleSystem", true, "levelparticles"},
    {"Lensflares", true, kObjectsCast},
    {"BannerAdElement", false, "banner"},
    {"PriorityCheckElement", false, kObjectsCast},
    {"RampElement", false, kObjectsCast},
    {"RigidBodyElement", false, kObjectsCast},
    {"SfxElement", false, kObjectsCast},
    {"TrafficRoute", false, "traffic"},
    {"TutorialMessage", false, "tutorials"},
    {"WeaponCrate", true, kObjectsCast},
};

// The comparison includes case: "geparticlesystem" finds nothing. A null name must be stopped
// here, since strcmp requires a valid string. The row returned is static and stays valid.
const ElementClassRow* FindRow(const char* className) {
    if (!className) {
        return nullptr;
    }
    for (const ElementClassRow& row : kElementClassRows) {
        if (std::strcmp(row.className, className) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// The elements as the menu state, below this library, handles them.
class ElementAccess : public GameElementAccess {
public:
    RenderObject* Create(const char* className) override {
        return className ? GameElementRegistry().Create(className, true) : nullptr;
    }
    RenderObject* AsRenderObject(GameElement* element) override { return element; }
    bool IsGameElement(Object* object) override { return dynamic_cast<GameElement*>(object) != nullptr; }
    bool IsTransparentClass(const char* className) override {
        return className && IsTransparentElementClass(className);
    }
    void Reset(RenderObject* object) override {
        // The status is restored first, so an element's own message handler already sees the reset
        // state. The message carries null data, which the base OnMessage answers with 0, so it
        // matters only to classes that override it.
        if (auto* element = dynamic_cast<GameElement*>(object)) {
            element->ResetStatus();
            element->OnMessage(GameElement::kMessageReset, nullptr);
        }
    }
};
ElementAccess elementAccess;

} // namespace

void RegisterElementsClasses() {
    TrafficVehicle::InstallBikeLightQueue();
    ThrownWeaponLauncher::Install();
    GameElementAccess::Install(&elementAccess);
    Factory<GameElement>& registry = GameElementRegistry();
    // Each name must be spelled as in the table above. A name registered but not listed there
    // would still create its element, yet count as not transparent and fall into "objects".
    registry.Register("AnimatedClumpElement", &Make<AnimatedClumpElement>);
    registry.Register("ArrowElement", &Make<ArrowElement>);
    registry.Register("BillboardElement", &Make<BillboardElement>);
    registry.Register("BillboardForest", &Make<BillboardForest>);
    registry.Register("ClumpElement", &Make<ClumpElement>);
    registry.Register("ClumpForest", &Make<ClumpForest>);
    registry.Register("CurveGuide", &Make<CurveGuide>);
    registry.Register("GeFastHeatHazeParticleSystem", &Make<GeFastHeatHazeParticleSystem>);
    registry.Register("GeFastParticleSystem", &Make<GeFastParticleSystem>);
    registry.Register("GeFastParticleTrailSystem", &Make<GeFastParticleTrailSystem>);
    registry.Register("GeParticleSystem", &Make<GeParticleSystem>);
    registry.Register("Lensflares", &Make<Lensflares>);
    registry.Register("PriorityCheckElement", &Make<PriorityCheckElement>);
    registry.Register("RampElement", &Make<RampElement>);
    registry.Register("RigidBodyElement", &Make<RigidBodyElement>);
    registry.Register("SfxElement", &Make<SfxElement>);
    registry.Register("TrafficRoute", &Make<TrafficRoute>);
    registry.Register("TutorialMessage", &Make<TutorialMessage>);
    registry.Register("WeaponCrate", &Make<WeaponCrate>);
}

bool IsTransparentElementClass(const char* className) {
    const ElementClassRow* row = FindRow(className);
    return row && row->transparent;
}

const char* CastOfElementClass(const char* className) {
    const ElementClassRow* row = FindRow(className);
    // Never null: "TrafficRoute" gives "traffic", while an unknown or null name gives "objects".
    // The string is static, so the caller does not free it.
    return row ? row->cast : kObjectsCast;
}
