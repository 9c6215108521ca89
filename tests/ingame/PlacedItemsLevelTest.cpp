// Level 1's loose items in the running level: every item has its own model and a body.
#include "elements/RigidBodyElement.h"
#include "render/Clump.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gametest::GameBrisanLevel;

constexpr size_t kLevelOneItems = 26; // 10 cones, 6 barrels, 4 boxes, 2 signs, 4 trash bags

template <class Element> std::vector<Element*> ElementsOf(GameBrisan& game) {
    std::vector<Element*> found;
    for (GameElement* element : game.GetElements()) {
        if (auto* each = dynamic_cast<Element*>(element))
            found.push_back(each);
    }
    return found;
}

TEST_F(GameBrisanLevel, EveryLooseItemHasItsOwnModelAndABody) {
    GameBrisan& game = Load();
    const std::vector<RigidBodyElement*> items = ElementsOf<RigidBodyElement>(game);
    EXPECT_EQ(items.size(), kLevelOneItems);
    for (const RigidBodyElement* item : items) {
        SCOPED_TRACE(item->GetName());
        ASSERT_NE(item->GetModel(), nullptr);
        EXPECT_FALSE(item->GetModel()->IsDummy());
        EXPECT_NE(item->GetBody(), nullptr);
    }
    Unload();
}

} // namespace
