#include "frontend/FrontendClasses.h"

#include "core/Registries.h"
#include "frontend/menu/MenuItem.h"

void RegisterFrontendClasses() {
    // Each item class joins here as it is built.
    [[maybe_unused]] Factory<MenuItem>& registry = MenuItemRegistry();
}
