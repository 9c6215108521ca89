/*
 * Runs the registration function of each library in turn, behind a flag that lasts for the whole
 * process.
 */
#include "app/RegisterAllClasses.h"

#include "ads/BannerAdManager.h"
#include "core/Registries.h"
#include "editor/EditorClasses.h"
#include "elements/ElementClasses.h"
#include "frontend/FrontendClasses.h"
#include "game/GameClasses.h"
#include "ingame/GameBrisan.h"
#include "render/RwShellGraphics.h"

// One line per library, in folder order.
void RegisterAllClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    // Set before the calls, not after them, so a call that came back here during registration
    // would return at once.
    done = true;
    RegisterCoreClasses();
    RegisterRenderClasses();
    RegisterGameClasses();
    RegisterElementsClasses();
    RegisterFrontendClasses();
    RegisterEditorClasses();
    RegisterAdsClasses();
    RegisterIngameClasses();
}
