/*
 * Checks the small text, token and time helpers by feeding them literal input and comparing exact
 * results, with most cases placed at the edges: empty text, positions past the end, bytes above
 * 127 and numbers too large for an int. The tokenizer tests depend on order, because each read
 * moves one shared position forward and later checks rely on where the earlier ones stopped.
 * TimeInfo is a shared instance and is reset before and after use, while the timer is tested only
 * for not running backwards.
 */
#include "core/PerformanceTimer.h"
#include "core/StringUtil.h"
#include "core/TimeInfo.h"
#include "core/Tokenizer.h"

#include <gtest/gtest.h>

TEST(StringUtil, CompareCaseAndPieces) {
    EXPECT_EQ(StringUtil::Compare("abc", "abd"), -1);
    EXPECT_EQ(StringUtil::Compare("b", "a"), 1);
    EXPECT_EQ(StringUtil::Compare("same", "same"), 0);
    // As a signed char 0xE9 would be -23 and sort before "z"; unsigned it is 233 against 122.
    EXPECT_EQ(StringUtil::Compare("\xe9", "z"), 1); // bytes compare unsigned
    EXPECT_TRUE(StringUtil::StartsWith("<PP>\\x", "<PP>"));
    EXPECT_FALSE(StringUtil::StartsWith("<P", "<PP>"));

    std::string text = "Data\\Menu\xc9.txt";
    StringUtil::ToUpper(text);
    EXPECT_EQ(text, "DATA\\MENU\xc9.TXT"); // bytes above 127 untouched
    StringUtil::ToLower(text);
    EXPECT_EQ(text, "data\\menu\xc9.txt");
    EXPECT_TRUE(StringUtil::EqualsNoCase("GameBrisan", "gamebrisan"));
    EXPECT_FALSE(StringUtil::EqualsNoCase("Game", "Games"));

    EXPECT_EQ(StringUtil::Mid("abcdef", 2, 3), "cde");
    EXPECT_EQ(StringUtil::Mid("abcdef", 4, 10), "ef");
    // A start beyond the end gives an empty string, where std::string::substr would throw.
    EXPECT_EQ(StringUtil::Mid("abc", 5, 1), "");
    EXPECT_EQ(StringUtil::Left("abc", 2), "ab");
    EXPECT_EQ(StringUtil::Left("abc", 9), "abc");
    EXPECT_EQ(StringUtil::Right("abc", 2), "bc");
    EXPECT_EQ(StringUtil::Right("abc", 9), "abc");
    // A negative count is treated as nothing to take.
    EXPECT_EQ(StringUtil::Right("abc", -1), "");
    EXPECT_EQ(StringUtil::FromInt(-42), "-42");
}

TEST(StringUtil, FormatHasNoLengthLimit) {
    EXPECT_EQ(StringUtil::Format("%s=%d %.2f", "x", 3, 0.5), "x=3 0.50");
    EXPECT_EQ(StringUtil::Format("%s", ""), "");
    // Long enough to show up a fixed buffer of the usual sizes, which would cut the text or
    // overflow.
    std::string big(40000, 'q');
    EXPECT_EQ(StringUtil::Format("<%s>", big.c_str()), "<" + big + ">");
}

TEST(StringUtil, TrimKeepsCarriageReturns) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only spaces, tabs and newlines are trimmed, and only at the ends, so "a b" keeps its inner
    // space.
    for (Case c :
         {Case{"  a b \t\n", "a b"}, Case{"a\r", "a\r"}, Case{"", ""}, Case{" \t\n", ""}, Case{"x", "x"}}) {
        std::string text = c.in;
        StringUtil::Trim(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(StringUtil, ReplaceNoCaseOneOccurrenceAtATime) {
    std::string path = "A/B/C";
    // The result is the position just after the inserted text, not that of the match: the slash is
    // at 1 and its replacement is one character long, which gives 2. A caller can thus loop until
    // -1.
    EXPECT_EQ(StringUtil::ReplaceNoCase(path, "/", "\\"), 2);
    EXPECT_EQ(path, "A\\B/C");
    EXPECT_EQ(StringUtil::ReplaceNoCase(path, "/", "\\"), 4);
    EXPECT_EQ(path, "A\\B\\C");
    EXPECT_EQ(StringUtil::ReplaceNoCase(path, "/", "\\"), -1);
    EXPECT_EQ(path, "A\\B\\C");

    std::string alias = "<pp>\\Levels";
    // The match is at 0 and the replacement has 7 characters, hence 7.
    EXPECT_EQ(StringUtil::ReplaceNoCase(alias, "<PP>", "data\\pc"), 7);
    EXPECT_EQ(alias, "data\\pc\\Levels");
    EXPECT_EQ(StringUtil::ReplaceNoCase(alias, "", "x"), -1); // would never end a loop
}

TEST(Tokenizer, SplitsReadsAndStopsAtTheEnd) {
    Tokenizer words("  1  2.5 x", " \t");
    // Leading and doubled separators produce no empty tokens.
    ASSERT_EQ(words.GetCount(), 3);
    EXPECT_EQ(words.NextInt(), 1);
    EXPECT_FLOAT_EQ(words.NextFloat(), 2.5f);
    EXPECT_EQ(words.NextString(), "x");
    EXPECT_EQ(words.GetRemaining(), 0);
    // Past the last token.
    EXPECT_EQ(words.NextString(), "");
    EXPECT_EQ(words.NextInt(), 0);
    EXPECT_EQ(words.NextFloat(), 0.0f);
    EXPECT_FALSE(words.NextBool());
    EXPECT_EQ(words.GetRemaining(), 0);

    // Empty fields vanish here too, so a token's index does not tell its column.
    Tokenizer csv("a,,b,", ",");
    EXPECT_EQ(csv.GetTokens(), (std::vector<std::string>{"a", "b"}));
    // Each character of the second argument separates on its own; it is not one two-character
    // separator.
    Tokenizer set("k=v;w", "=;");
    EXPECT_EQ(set.GetTokens(), (std::vector<std::string>{"k", "v", "w"}));
    EXPECT_EQ(Tokenizer("", " \t").GetCount(), 0);
    // A line end is dropped although the separators do not name it.
    EXPECT_EQ(Tokenizer(" \t \r\n", " \t").GetCount(), 0);
    EXPECT_EQ(Tokenizer("a\tb\r\n", " \t").GetTokens(), (std::vector<std::string>{"a", "b"}));
}

TEST(Tokenizer, NumbersSkipAndNonNumbers) {
    Tokenizer line("abc 7x 1 0 99999999999 -3.5e2 skip last");
    EXPECT_EQ(line.NextInt(), 0); // not a number
    EXPECT_EQ(line.NextInt(), 7); // leading digits count
    EXPECT_TRUE(line.NextBool());
    EXPECT_FALSE(line.NextBool());
    // A number too large for an int stops at the largest one instead of wrapping.
    EXPECT_EQ(line.NextInt(), 2147483647);
    EXPECT_FLOAT_EQ(line.NextFloat(), -350.0f);
    line.Skip(1);
    EXPECT_EQ(line.NextString(), "last");
    // Skipping back is allowed and stops at the first token, just as skipping forward stops after
    // the last.
    line.Skip(-100);
    EXPECT_EQ(line.GetRemaining(), line.GetCount());
    line.Skip(100);
    EXPECT_EQ(line.GetRemaining(), 0);
    EXPECT_EQ(Tokenizer("nope").NextFloat(), 0.0f);
}

TEST(TimeInfo, SumsFrameTimes) {
    TimeInfo* time = TimeInfo::Instance();
    time->Reset();
    for (int i = 0; i < 3; ++i) {
        time->Update(0.02f);
    }
    EXPECT_EQ(time->GetFrameCount(), 3);
    EXPECT_FLOAT_EQ(time->GetTotalTime(), 0.06f);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    // A long session keeps small steps: a million frames of 1 ms.
    time->Reset();
    // Near 1000 a float can only step by about 0.00006, so adding 0.001 to a float sum a million
    // times would build up a rounding error. The total has to be summed more finely to stay within
    // 0.01.
    for (int i = 0; i < 1000000; ++i) {
        time->Update(0.001f);
    }
    EXPECT_NEAR(time->GetTotalTime(), 1000.0f, 0.01f);
    time->Reset();
}

TEST(PerformanceTimer, MeasuresForward) {
    PerformanceTimer timer;
    timer.Start();
    double first = timer.GetSeconds();
    double second = timer.GetSeconds();
    EXPECT_GE(first, 0.0);
    // Equal is allowed, since two readings may fall on the same clock tick.
    EXPECT_GE(second, first);
    timer.Print("nothing"); // trace only
}
