// The key actions' names and the placeholders of texts: a name between two "%" becomes
// the first player's bound control, the chain stops at the first name that is no key
// action, and a text is never given more than 51 replacements.
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "game/GameParameters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kFire = 12, kJack = 13, kCamera = 16;

TEST(KeyBindings, TheNamesOfTheKeyActionsInOrder) {
    GameParameters* parameters = GameParameters::Instance();
    InitKeyBindings();
    EXPECT_EQ(parameters->keyActionNames[0], "KEY_ACCELERATE_WOOSY");
    EXPECT_EQ(parameters->keyActionNames[kFire], "KEY_FIRE");
    EXPECT_EQ(parameters->keyActionNames[kCamera], "KEY_CAMERA");
    for (int action = 0; action < GameParameters::kKeyActions; ++action)
        EXPECT_EQ(FindKeyActionByName(parameters->keyActionNames[action]), action);
    for (const char* name : {"key_fire", "KEY_FIRE ", "", "KEY"})
        EXPECT_EQ(FindKeyActionByName(name), -1) << '"' << name << '"';
}

TEST(KeyBindings, PlaceholdersBecomeTheBoundControls) {
    const std::string fire = BrisanMenu::GetKeyText(0, kFire);
    const std::string jack = BrisanMenu::GetKeyText(0, kJack);
    ASSERT_NE(fire, jack);
    std::string sixty, fiftyOneReplaced;
    for (int i = 0; i < 60; ++i) {
        sixty += "%KEY_FIRE%";
        fiftyOneReplaced += i < kMaxKeyPlaceholders ? fire : "%KEY_FIRE%";
    }
    struct Case {
        std::string text, result;
        bool replaced;
    };
    const Case cases[] = {
        {"Press %KEY_FIRE% to shoot", "Press " + fire + " to shoot", true},
        {"%KEY_FIRE% or %KEY_JACK%", fire + " or " + jack, true},
        {"%KEY_NITRO% then %KEY_JACK%", "KEY_NITRO then %KEY_JACK%", false},
        {"%KEY_FIRE%, %key_jack% and %KEY_JACK%", fire + ", key_jack and %KEY_JACK%", true},
        {"A 100% sure thing", "A 100% sure thing", false},
        {"No placeholder", "No placeholder", false},
        {"", "", false},
        {sixty, fiftyOneReplaced, true},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ReplaceKeyPlaceholders(text), c.replaced) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

} // namespace
