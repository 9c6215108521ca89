// The menu commands' argument readers: each form read from a table of arguments, a
// missing or malformed value refused with one warning naming command and screen, and
// the outputs kept.
#include "core/Debug.h"
#include "frontend/MenuCommandArguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace args = MenuCommandArguments;
// Both names have to turn up in a warning, joined as "SetMenuEq on options", which the second test
// looks for.
constexpr args::Where kWhere = {"SetMenuEq", "options"};

class MenuCommandArgumentsTest : public ::testing::Test {
protected:
    // The recent lines belong to a singleton and outlive a test. Warnings() counts every line, not
    // only those of the readers, so each test starts from none.
    void SetUp() override { Debug::Instance()->ClearRecentLines(); }
    size_t Warnings() const { return Debug::Instance()->GetRecentLines().size(); }
};

TEST_F(MenuCommandArgumentsTest, EachFormReadsItsTokensAndIgnoresWhatFollows) {
    int a = -1, b = -1;
    std::string first, last;
    EXPECT_TRUE(args::ReadInt(kWhere, "  42 extra", a));
    EXPECT_EQ(a, 42);
    // A tab separates as well as a space does, and a minus sign belongs to the number: a becomes 3
    // and b becomes -7.
    EXPECT_TRUE(args::ReadTwoInts(kWhere, "3\t-7", a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, -7);
    EXPECT_TRUE(args::ReadIntWord(kWhere, "1 main", a, first));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(first, "main");
    EXPECT_TRUE(args::ReadWordIntWord(kWhere, "difficulty 2 options more", first, a, last));
    EXPECT_EQ(first, "difficulty");
    EXPECT_EQ(a, 2);
    EXPECT_EQ(last, "options");
    EXPECT_TRUE(args::ReadWord(kWhere, "left", first));
    EXPECT_EQ(first, "left");
    EXPECT_EQ(Warnings(), 0u);
}

TEST_F(MenuCommandArgumentsTest, AMissingOrMalformedValueWarnsAndKeepsTheOutputs) {
    // A number must fill its whole token, so "5x" is refused and not read as 5, and 99999999999 is
    // refused because it does not fit an int. In "1 y" the first value is good and the second is
    // not; a must still be 11 afterwards, so a reader may store nothing until every token has been
    // read.
    struct Case {
        const char* argument;
        int form; // 0 "%d", 1 "%d %d", 2 "%d %s", 3 "%s %d %s", 4 "%s"
    } cases[] = {
        {"", 0},     {"x", 0},       {"5x", 0},           {"99999999999", 0}, {"1", 1},
        {"1 y", 1},  {"7", 2},       {"a 1", 2},          {"a b c", 3},       {"a 1", 3},
        {"", 4},     {" \t ", 4},    {nullptr, 0},
    };
    for (const Case& c : cases) {
        Debug::Instance()->ClearRecentLines();
        int a = 11, b = 12;
        std::string first = "keep", last = "keep";
        // Starts as true, so only a reader that really returns false passes.
        bool read = true;
        switch (c.form) {
        case 0:
            read = args::ReadInt(kWhere, c.argument, a);
            break;
        case 1:
            read = args::ReadTwoInts(kWhere, c.argument, a, b);
            break;
        case 2:
            read = args::ReadIntWord(kWhere, c.argument, a, first);
            break;
        case 3:
            read = args::ReadWordIntWord(kWhere, c.argument, first, a, last);
            break;
        default:
            read = args::ReadWord(kWhere, c.argument, first);
            break;
        }
        // A null argument is one of the cases, and a std::string must not be built from a null
        // pointer.
        const std::string shown = c.argument ? c.argument : "(null)";
        EXPECT_FALSE(read) << shown;
        EXPECT_EQ(a, 11) << shown;
        EXPECT_EQ(b, 12) << shown;
        EXPECT_EQ(first, "keep") << shown;
        EXPECT_EQ(last, "keep") << shown;
        // An ASSERT, because front() below needs a line to exist.
        ASSERT_EQ(Warnings(), 1u) << shown;
        const std::string& line = Debug::Instance()->GetRecentLines().front();
        EXPECT_NE(line.find("SetMenuEq on options"), std::string::npos) << line;
    }
}

} // namespace
