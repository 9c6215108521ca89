/*
 * Ties class names to functions that create the objects, so that code holding no more than a name
 * can make a menu item or the menu game state. A template supplies the creator for an item class,
 * a table pairs it with its name, and RegisterFrontendClasses hands the rows to the item registry
 * before it adds the game state to a registry of its own.
 */
#include "frontend/FrontendClasses.h"

#include "core/Registries.h"
#include "frontend/GameBrisanMenu.h"
#include "frontend/menu/MenuClump.h"
#include "frontend/menu/MenuCustomElement.h"
#include "frontend/menu/MenuGridButton.h"
#include "frontend/menu/MenuImage.h"
#include "frontend/menu/MenuItem.h"
#include "frontend/menu/MenuStaticText.h"
#include "frontend/menu/MenuTextButton.h"
#include "frontend/menu/MenuToggleButton.h"
#include "frontend/menu/MenuTwoWayButton.h"
#include "frontend/menu/MenuVirtualKeyboard.h"

namespace {

// Turns a class into a plain function pointer the table can hold; the object is returned as its
// MenuItem base.
template <class Item> MenuItem* Make() { return new Item(); }

struct ItemClass {
    const char* name;
    MenuItem* (*create)();
};
const ItemClass kItemClasses[] = {
    {"MenuClump", Make<MenuClump>},
    {"MenuCustomElement", Make<MenuCustomElement>},
    {"MenuGridButton", Make<MenuGridButton>},
    {"MenuImage", Make<MenuImage>},
    {"MenuOrigin", Make<MenuOrigin>},
    {"MenuStaticText", Make<MenuStaticText>},
    {"MenuTextArea", Make<MenuTextArea>},
    {"MenuTextButton", Make<MenuTextButton>},
    {"MenuToggleButton", Make<MenuToggleButton>},
    {"MenuTwoWayButton", Make<MenuTwoWayButton>},
    {"MenuVirtualKeyboard", Make<MenuVirtualKeyboard>},
};

} // namespace

void RegisterFrontendClasses() {
    Factory<MenuItem>& registry = MenuItemRegistry();
    for (const ItemClass& itemClass : kItemClasses) {
        registry.Register(itemClass.name, itemClass.create);
    }
    GameStateRegistry().Register(GameBrisanMenu::kStateName, &GameBrisanMenu::CreateInstance);
}
