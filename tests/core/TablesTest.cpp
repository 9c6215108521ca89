/*
 * Compares eight colour table entries with packed values: index 2, 0xFF0000FF, equals kColorRed,
 * so red is the low byte and alpha the top one.
 */
#include "core/Color.h"

#include <gtest/gtest.h>

TEST(Colors, TheEightConstantsAreSetAndOpaque) {
    const uint32_t expected[8] = {0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF00FF00,
                                  0xFFFF0000, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF00FF};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(kColorTable[i].IsSet()) << i;
        EXPECT_EQ(kColorTable[i].ToRGBA32(), expected[i]) << i;
    }
    EXPECT_EQ(kColorTable[2], kColorRed);
    EXPECT_EQ(kColorTable[7], kColorMagenta);
}
