// A profile that was never given its key and pad maps (a record that holds none) gets
// the defaults; a profile with maps of its own keeps them.
#include "game/SaveData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void ClearMaps(SaveProfile& profile) {
    std::memset(profile.keyMap, 0, sizeof profile.keyMap);
    std::memset(profile.buttonMap, 0, sizeof profile.buttonMap);
}

TEST(ControlMaps, EmptyMapsGetTheDefaultsAndOwnMapsStay) {
    SaveData save;
    SaveProfile& profile = save.profiles[0];
    ClearMaps(profile);
    ASSERT_TRUE(profile.FillEmptyControlMaps());
    EXPECT_EQ(profile.keyMap[2][0], 38);  // accelerate: up arrow
    EXPECT_EQ(profile.keyMap[2][4], 16);  // boost: shift
    EXPECT_EQ(profile.keyMap[2][7], 'W'); // duck and jack share W on layout 2
    EXPECT_EQ(profile.keyMap[2][13], 'W');
    EXPECT_EQ(profile.keyMap[2][16], 116); // camera: F5
    EXPECT_EQ(profile.keyMap[1][16], 120); // F9
    EXPECT_EQ(profile.buttonMap[0][0], 2);
    EXPECT_EQ(profile.buttonMap[1][5], 8);
    EXPECT_FALSE(profile.FillEmptyControlMaps());

    SaveProfile& own = save.profiles[1];
    ClearMaps(own);
    own.keyMap[2][0] = 'Z';
    ASSERT_TRUE(own.FillEmptyControlMaps()); // only the pads were empty
    EXPECT_EQ(own.keyMap[2][0], 'Z');
    EXPECT_EQ(own.keyMap[2][1], 0);
    EXPECT_EQ(own.buttonMap[0][7], 4);
}

} // namespace
