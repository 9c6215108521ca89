#include "app/RegisterAllClasses.h"

#include "ads/BannerAdManager.h"
#include "core/Registries.h"
#include "editor/EditorFrame.h"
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
    done = true;
    RegisterCoreClasses();
    RegisterRenderClasses();
    RegisterGameClasses();
    RegisterElementsClasses();
    RegisterFrontendClasses();
    RegisterEditorFrame();
    RegisterAdsClasses();
    RegisterIngameClasses();
}
