#include "app/RegisterAllClasses.h"

#include "core/Registries.h"
#include "elements/ElementClasses.h"
#include "game/GameClasses.h"
#include "game/GameParameters.h"
#include "game/ingame/GameBrisan.h"
#include "physics/HavokEngine.h"
#include "render/RwShellGraphics.h"

// One line per library, in folder order.
void RegisterAllClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    RegisterCoreClasses();
    RegisterRenderClasses();
    RegisterGameClasses();
    RegisterElementsClasses();
    // physics/ lies above game/: the physics rate of the game parameters is handed
    // over here, where both are known.
    HavokEngine::SetPhysicsRateSource(&GameParameters::GetPhysicsRate);
    RegisterIngameClasses();
}
