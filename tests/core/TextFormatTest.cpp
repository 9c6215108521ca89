/*
 * Checks the filling of printf-like texts: values go in only when the conversions fit them in
 * number, order and kind, and otherwise the text comes back unchanged. The first test covers the
 * form that takes one string, the second the form that takes a list of ints and reals. The second
 * also reads the log to see how often a mismatch is reported.
 */
#include "core/TextFormat.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(TextFormatTest, InsertsOnlyWhereConversionsMatchTheValues) {
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"New bike: %s!", "New bike: kestov!"},
        {"%-8s|", "kestov  |"},
        {"100%% %s", "100% kestov"},
        {"no conversion", "no conversion"},
        {"%d%n", "%d%n"},
        {"%s and %s", "%s and %s"}, // too many conversions
        {"%*s", "%*s"},
        {"%1$s", "%1$s"},
        {"%ls", "%ls"},
        {"%.1f m", "%.1f m"}, // a real conversion for a string
        {"cut %", "cut %"},
        {"%99999s", "%99999s"}, // a width no text needs
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTextWithString(c.text, "kestov"), c.expected) << c.text;
    // Null is accepted on both sides: a null text gives an empty result, and a null value is
    // inserted as nothing.
    EXPECT_EQ(FormatTextWithString(nullptr, "kestov"), "");
    EXPECT_EQ(FormatTextWithString("x%sy", nullptr), "xy");
}

TEST(TextFormatTest, IntsAndRealsInOrderAndEveryMismatchShownAsItStands) {
    const char* nitro = "<scale %.2f>+%d%%</scale> <scale %.2f>NITRO</scale>";
    EXPECT_EQ(FormatText(nitro, {1.3, 25, 0.8}), "<scale 1.30>+25%</scale> <scale 0.80>NITRO</scale>");
    EXPECT_EQ(FormatText("%03d km/h %c", {87, 'k'}), "087 km/h k");
    // 2.25 is exact in binary, so one decimal is a tie that goes to the even digit: 2.2, padded to
    // five columns.
    EXPECT_EQ(FormatText("%5.1f|%-3d|%x", {2.25, 7, 255}), "  2.2|7  |ff");
    EXPECT_TRUE(FormatMatches(nitro, {TextArgument::kReal, TextArgument::kInt, TextArgument::kReal}));
    EXPECT_FALSE(FormatMatches(nitro, {TextArgument::kInt, TextArgument::kInt, TextArgument::kReal}));

    struct Case {
        const char* text;
    } mismatches[] = {
        {"%n"}, {"%*d"}, {"%1$d %2$d"}, {"%d %d %d"}, {"%d"}, {"%s %d"}, {"%lld %d"}, {"%p %d"},
    };
    for (const Case& c : mismatches)
        EXPECT_EQ(FormatText(c.text, {1, 2}), c.text) << c.text;
    // One warning per text, however often it is shown.
    EXPECT_EQ(FormatText("%n", {1, 2}), "%n");
    const std::string log = testsupport::ReadLog();
    size_t warnings = 0;
    // The warning quotes its text in angle brackets. The loop above has already formatted %n once,
    // so a warning per call would make the count 2.
    for (size_t at = log.find("<%n>"); at != std::string::npos; at = log.find("<%n>", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << log;
}
