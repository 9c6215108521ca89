// The controls of the current profile: key bindings of three layouts, the pads' button
// slots, joypad modes, layouts and vibration; an index out of range stores nothing.
#include "game/SaveData.h"
#include "tests/game/GameTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Checks the control settings of a save record that the test owns, apart from the game's
// singletons. The fixture makes profile 1 current, so setters and getters must work there while
// profile 0 keeps its defaults. Valid calls are checked by reading back, refused ones by comparing
// the whole record with a copy.
class SaveDataControls : public gametest::SecondProfileRecord {};

TEST_F(SaveDataControls, KeyInUseSearchesTheSharedKeyboardsLayoutsTogether) {
    // 'Y' is in none of the default maps, so the binding above all decides where it is found; 'X'
    // is never bound here and is found through the defaults of layout 2.
    constexpr int kOnlyLayout1 = 'Y', kOnlyLayout2 = 'X';
    record->SetKeyBinding(1, 5, kOnlyLayout1);
    EXPECT_EQ(record->GetKeyBinding(1, 5), kOnlyLayout1);
    EXPECT_EQ(record->profiles[0].keyMap[1][5], 'S') << "the other profiles stay";
    EXPECT_TRUE(record->IsKeyUsed(0, kOnlyLayout1)) << "player 2's key is not free for player 1";
    EXPECT_TRUE(record->IsKeyUsed(1, kOnlyLayout1));
    EXPECT_FALSE(record->IsKeyUsed(2, kOnlyLayout1)) << "one player ignores the two-player layouts";
    EXPECT_TRUE(record->IsKeyUsed(2, kOnlyLayout2));
    EXPECT_FALSE(record->IsKeyUsed(0, kOnlyLayout2));
    EXPECT_FALSE(record->IsKeyUsed(1, kOnlyLayout2));

    record->ResetKeyBindings();
    EXPECT_EQ(record->GetKeyBinding(1, 5), 'S');
    EXPECT_FALSE(record->IsKeyUsed(0, kOnlyLayout1));
}

TEST_F(SaveDataControls, APadBindingMovesTheButtonAndAPlainStoreDoesNot) {
    // Default slots: 2, 0, 1, 3, 6, 8, 5, 4.
    record->SetButtonBinding(0, 0, 0);
    EXPECT_EQ(record->GetButtonBinding(0, 0), 0);
    EXPECT_EQ(record->GetButtonBinding(0, 1), 0) << "a plain store leaves the other slot";
    record->ResetPadBindings();
    EXPECT_EQ(record->GetButtonBinding(0, 0), 2);

    // Button 0 stood in slot 1, so that slot is emptied. It does not get button 2, which slot 0
    // held before: the binding moves a button and does not swap two.
    record->SetPadBinding(0, 0, 0);
    EXPECT_EQ(record->GetButtonBinding(0, 0), 0);
    EXPECT_EQ(record->GetButtonBinding(0, 1), SaveData::kNoButton);
    EXPECT_EQ(record->GetButtonBinding(1, 1), 0) << "the other pad keeps its button";
    record->SetPadBinding(0, 2, 7);
    EXPECT_EQ(record->GetButtonBinding(0, 2), 7);
    EXPECT_EQ(record->GetButtonBinding(0, 0), 0) << "a button no other slot holds moves nothing";
}

TEST_F(SaveDataControls, OptionsOfThePlayersAndControllers) {
    record->SetJoypadMode(1, 1);
    record->SetLayout(0, 1);
    record->SetVibration(3, 0);
    EXPECT_EQ(Current().joypadMode[1], 1);
    EXPECT_EQ(Current().layout[0], 1);
    EXPECT_EQ(record->GetVibration(3), 0);
    EXPECT_EQ(record->GetVibration(0), 1);
}

TEST_F(SaveDataControls, IndicesOutOfRangeAreRefused) {
    const std::vector<std::function<void(SaveData&)>> setters = {
        [](SaveData& r) { r.SetKeyBinding(3, 0, 'Z'); },   [](SaveData& r) { r.SetKeyBinding(-1, 0, 'Z'); },
        [](SaveData& r) { r.SetKeyBinding(0, 17, 'Z'); },  [](SaveData& r) { r.SetKeyBinding(2, -1, 'Z'); },
        [](SaveData& r) { r.SetButtonBinding(2, 0, 7); },  [](SaveData& r) { r.SetButtonBinding(0, 8, 7); },
        [](SaveData& r) { r.SetPadBinding(-1, 0, 0); },    [](SaveData& r) { r.SetPadBinding(1, 8, 0); },
        [](SaveData& r) { r.SetJoypadMode(2, 1); },        [](SaveData& r) { r.SetLayout(-1, 1); },
        [](SaveData& r) { r.SetVibration(4, 0); },         [](SaveData& r) { r.SetVibration(-1, 0); },
    };
    // Comparing all bytes also catches a bad index that lands in a neighbouring field. The copy is
    // not renewed in the loop, so after one setter has changed the record the later ones fail too;
    // look at the first.
    const auto before = std::make_unique<SaveData>(*record);
    for (size_t i = 0; i < setters.size(); ++i) {
        setters[i](*record);
        EXPECT_EQ(std::memcmp(before.get(), record.get(), sizeof(SaveData)), 0) << "setter " << i;
    }
    EXPECT_EQ(record->GetKeyBinding(3, 0), 0);
    EXPECT_EQ(record->GetKeyBinding(0, 17), 0);
    // A refused read gives kNoButton here and not 0, because 0 is a real button.
    EXPECT_EQ(record->GetButtonBinding(0, -1), SaveData::kNoButton);
    EXPECT_EQ(record->GetVibration(4), 0);
    // Key 38 is in the default map of layout 2, so the answer depends on layout 3 being refused.
    EXPECT_FALSE(record->IsKeyUsed(3, 38));
}

} // namespace
