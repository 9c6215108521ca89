#pragma once
// The menu item classes made by name (MenuItemRegistry, "Menu" + a screen element's
// name), registered by the start-up's registration in folder order.

// Registers every menu item class of this library; a second call changes nothing.
void RegisterFrontendClasses();
