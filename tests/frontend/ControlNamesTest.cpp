// The names of the controls: every kind of virtual key (the named ones as the screens'
// placeholders, a national letter by the character the layout types), the control of
// a key action with and without a pad attached, race times and pad buttons.
#include "frontend/BrisanMenu.h"
#include "core/InputParameters.h"
#include "frontend/KeyBindings.h"
#include "game/GameParameters.h"
#include "kit/input/null.h"
#include "kit/os/keys.h"
#include "render/TextManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

namespace {

constexpr const char* kTexts = "0;(none)\n"
                               "60100;Up\n60104;Ctrl\n60105;Shift\n60108;Enter\n60127;Num 0\n60143;F1\n"
                               "60200;Left stick left\n60208;Right trigger\n"
                               "3253;Button %d\n3254;No button\n"
                               "20727;min\n20728;s\n";

// A keyboard whose ";" key types "ñ" (Windows-1252 0xF1).
int Spanish(int scancode) {
    return scancode == SDL_SCANCODE_SEMICOLON ? 0xF1 : SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
}

class ControlNames : public ::testing::Test {
protected:
    void SetUp() override {
        kept = *parameters;
        TextManager::Instance()->Clear();
        TextManager::Instance()->LoadBytes(kTexts);
        kit::os::SetKeyboardLayoutQuery(Spanish);
        kit::input::UseFedPads(true);
    }
    void TearDown() override {
        kit::input::UseFedPads(false);
        kit::os::SetKeyboardLayoutQuery({});
        TextManager::Instance()->Clear();
        *parameters = kept;
    }
    GameParameters* parameters = GameParameters::Instance();
    GameParameters kept;
};

TEST_F(ControlNames, EveryKindOfKeyHasItsName) {
    const struct {
        int key;
        const char* name;
    } cases[] = {
        {-1, "---"},       {0, "-"},          {8, "%60109%"},    {13, "%60108%"},   {37, "%60102%"},
        {38, "%60100%"},   {39, "%60103%"},   {40, "%60101%"},   {96, "%60127%"},   {105, "%60136%"},
        {112, "%60143%"},  {123, "%60154%"},  {160, "%60137%"},  {161, "%60138%"},  {162, "%60139%"},
        {163, "%60140%"},  {164, "%60141%"},  {165, "%60142%"},  {187, "+"},        {188, ","},
        {189, "-"},        {190, "."},        {'A', "A"},        {'0', "0"},        {0xBA, "\xF1"},
        {0x1B, "?"},       {145, "?"},  {-2, "?"},         {300, "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrisanMenu::GetKeyName(c.key), c.name) << c.key;
    }
}

TEST_F(ControlNames, TheKeyOfTheLayoutNamesTheActionUntilAPadIsAttached) {
    // One player: layout 2 (boost Shift, jack W); two players: player 1's layout 1 (jack Shift).
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 4), "Shift");
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 13), "W");
    EXPECT_EQ(BrisanMenu::GetKeyText(1, 0), "Up");
    parameters->player_count = 2;
    EXPECT_EQ(BrisanMenu::GetKeyText(1, 13), "Shift");
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 13), "J");
    EXPECT_EQ(BrisanMenu::GetKeyText(1, 12), "2");
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 17), "---"); // no such action
    // An attached pad names its controls for every player and layout; a pad removed
    // again leaves the keys.
    const int pad = kit::input::AddFedPad();
    kit::input::Update();
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 13), "Button 2"); // the jack slot holds button 1
    EXPECT_EQ(BrisanMenu::GetKeyText(1, 4), "Button 3");
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 2), "Left stick left");
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 11), "Right trigger");
    struct CountedKeys : InputParameters {
        bool IsTwoPlayer() const override { return false; }
        int GetJoypadMode(int) const override { return 0; }
        int GetKey(int, int) const override { return ++reads, 'K'; }
        int GetPadButton(int, int slot) const override { return slot; }
        mutable int reads = 0;
    } keys;
    InputParameters::Install(&keys);
    for (int player = 0; player < 2; ++player) {
        for (int action = 0; action < InputParameters::kKeyActions; ++action) {
            BrisanMenu::GetKeyText(player, action);
        }
    }
    EXPECT_EQ(keys.reads, 0) << "the key map is not read while a pad is attached";
    InputParameters::Install(nullptr);
    kit::input::SetFedPadAttached(pad, false);
    kit::input::Update();
    EXPECT_EQ(BrisanMenu::GetKeyText(0, 13), "J");
}

TEST_F(ControlNames, PlaceholdersOfKeyNamesExpandToTheirTexts) {
    struct KeyLayout : InputParameters {
        bool IsTwoPlayer() const override { return false; }
        int GetJoypadMode(int) const override { return 0; }
        int GetKey(int, int action) const override { return kKeys[action]; }
        int GetPadButton(int, int) const override { return 0; }
        int kKeys[InputParameters::kKeyActions] = {13, 96, 112, 17, 0x1B, 0xBA, 'Q'};
    } keys;
    InputParameters::Install(&keys);
    const char* expected[] = {"Enter", "Num 0", "F1", "Ctrl", "?", "\xF1", "Q"};
    for (int action = 0; action < int(std::size(expected)); ++action) {
        EXPECT_EQ(BrisanMenu::GetKeyText(0, action), expected[action]) << action;
    }
    InputParameters::Install(nullptr);
}

TEST_F(ControlNames, RaceTimesAndButtons) {
    EXPECT_EQ(BrisanMenu::FormatRaceTime(75.5f), "1min 15.50s");
    EXPECT_EQ(BrisanMenu::FormatRaceTime(61.15f), "1min 01.15s"); // not 14 from 61.1499
    EXPECT_EQ(BrisanMenu::FormatRaceTime(599.99f), "9min 59.99s");
    EXPECT_EQ(BrisanMenu::FormatRaceTime(-1.0f), "---");
    EXPECT_EQ(BrisanMenu::FormatRaceTime(std::numeric_limits<float>::quiet_NaN()), "---");
    EXPECT_EQ(BrisanMenu::FormatButtonName(-1), "---");
    EXPECT_EQ(BrisanMenu::FormatButtonName(31), "No button");
    EXPECT_EQ(BrisanMenu::FormatButtonName(0), "Button 1");
    EXPECT_EQ(BrisanMenu::FormatButtonName(30), "Button 31");
    EXPECT_EQ(GetPadControlForKeyAction(0), 6);
    EXPECT_EQ(GetPadControlForKeyAction(16), 5);
    EXPECT_EQ(GetPadControlForKeyAction(17), kNoPadControl);
}

} // namespace
