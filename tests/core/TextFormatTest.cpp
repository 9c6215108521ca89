#include "core/TextFormat.h"

#include <gtest/gtest.h>

TEST(TextFormatTest, InsertsIntoOneStringConversionOnly) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"New bike: %s!", "New bike: cbr!"},
        {"%-5s|", "cbr  |"},
        {"100%% %s", "100% cbr"},
        {"no conversion", "no conversion"},
        {"%d%n", "%d%n"},
        {"%s and %s", "%s and %s"},
        {"%*s", "%*s"},
        {"%.1f m", "%.1f m"},
        {"cut %", "cut %"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTextWithString(c.text, "cbr"), c.expected) << c.text;
    EXPECT_EQ(FormatTextWithString(nullptr, "cbr"), "");
    EXPECT_EQ(FormatTextWithString("x%sy", nullptr), "xy");
}
