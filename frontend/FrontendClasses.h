#pragma once
// The menu item classes made by name (MenuItemRegistry, "Menu" + a screen element's
// name) and the menu game state ("GameBrisanMenu", GameStateRegistry), registered by the
// start-up's registration in folder order.

// Registers every menu item class and the game state; a second call changes nothing.
void RegisterFrontendClasses();
