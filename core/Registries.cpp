#include "core/Registries.h"

#include "core/MemTrack.h"

#define VOSTEK_REGISTRY(Family, Accessor)                                                                    \
    Factory<Family>& Accessor() {                                                                            \
        static Factory<Family> registry;                                                                     \
        return registry;                                                                                     \
    }

VOSTEK_REGISTRY(GameState, GameStateRegistry)
VOSTEK_REGISTRY(State, StateRegistry)
VOSTEK_REGISTRY(CameraControl, CameraControlRegistry)
VOSTEK_REGISTRY(GameElement, GameElementRegistry)
VOSTEK_REGISTRY(MenuItem, MenuItemRegistry)
VOSTEK_REGISTRY(ElementAction, ActionRegistry)
VOSTEK_REGISTRY(RenderObject, RenderObjectRegistry)
VOSTEK_REGISTRY(PositionEditorProxy, PositionEditorProxyRegistry)

#undef VOSTEK_REGISTRY

void RegisterCoreClasses() {
    // Core has no creatable class of its own; its constant tables are built by the
    // compiler. Allocation failures end the program with a clear line from here on.
    InstallOutOfMemoryHandler();
}
