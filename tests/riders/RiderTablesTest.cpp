/*
 * Checks that the rider animation constants, their name table and the model names keep their sizes
 * and order, by sampling entries and looking up indices on both sides of the range.
 */
#include "riders/RiderTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(RiderTables, AnimationNamesFollowTheirIndices) {
    EXPECT_EQ(ANM_COUNT, 87);
    struct Case {
        int index;
        const char* name;
    };
    for (Case c : {Case{0, "ANM_RIDE_NORMAL"}, Case{9, "ANM_LOOK_RIGHT"}, Case{32, "ANM_JACK_LEFT"},
                   Case{59, "ANM_FINISHINGMOVE_RIGHT_LEAN_RIGHT"}, Case{81, "ANM_BEGIN_RACE"},
                   Case{82, "ANM_WIN_RACE1"}, Case{85, "ANM_LOSE_RACE2"}, Case{86, "ANM_TPOSE"}}) {
        EXPECT_STREQ(RiderAnimationName(c.index), c.name) << c.index;
    }
    EXPECT_EQ(ANM_BEGIN_RACE, 81);
    EXPECT_EQ(ANM_TPOSE, 86);
    EXPECT_EQ(RiderAnimationName(-1), nullptr);
    EXPECT_EQ(RiderAnimationName(87), nullptr);
    // A set keeps one copy of equal names, so 87 entries left means that no name occurs twice.
    std::set<std::string> unique(kRiderAnimationNames, kRiderAnimationNames + ANM_COUNT);
    EXPECT_EQ(unique.size(), 87u);
}

TEST(RiderTables, ModelNames) {
    ASSERT_EQ(kRiderModelCount, 6);
    EXPECT_STREQ(kRiderModelNames[0], "Male_1");
    EXPECT_STREQ(kRiderModelNames[5], "Male_6");
}
