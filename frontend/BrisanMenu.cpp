#include "frontend/BrisanMenu.h"

void BrisanMenu::Shutdown() {
    menu.clear();
    textVariables.clear();
}
