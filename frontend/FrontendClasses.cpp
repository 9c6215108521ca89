#include "frontend/FrontendClasses.h"

#include "core/Registries.h"
#include "frontend/menu/MenuClump.h"
#include "frontend/menu/MenuCustomElement.h"
#include "frontend/menu/MenuImage.h"
#include "frontend/menu/MenuItem.h"
#include "frontend/menu/MenuStaticText.h"
#include "frontend/menu/MenuTextButton.h"

namespace {

template <class Item> MenuItem* Make() { return new Item(); }

struct ItemClass {
    const char* name;
    MenuItem* (*create)();
};
const ItemClass kItemClasses[] = {
    {"MenuClump", Make<MenuClump>},
    {"MenuCustomElement", Make<MenuCustomElement>},
    {"MenuImage", Make<MenuImage>},
    {"MenuOrigin", Make<MenuOrigin>},
    {"MenuStaticText", Make<MenuStaticText>},
    {"MenuTextArea", Make<MenuTextArea>},
    {"MenuTextButton", Make<MenuTextButton>},
};

} // namespace

void RegisterFrontendClasses() {
    Factory<MenuItem>& registry = MenuItemRegistry();
    for (const ItemClass& itemClass : kItemClasses) {
        registry.Register(itemClass.name, itemClass.create);
    }
}
