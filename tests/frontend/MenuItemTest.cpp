// The item base: its slide in and out, and the attributes every item reads.
#include "core/Debug.h"
#include "tests/frontend/MenuTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using menutest::TestItem;

TEST(MenuItem, FadeOffsetByModeStateAndProgress) {
    // Progress is 1 in place and 0 fully out, and the offset is 1000 times the square of what is
    // left. At 0.5 that is 1000 * 0.25 = 250, and at 0.75 it is 1000 * 0.0625 = 62.5. "Scroll
    // right" enters from the left and so has a negative offset, "scroll left" a positive one.
    // Waiting to come in and gone give the full distance, and a state number outside the known
    // ones counts as no offset.
    struct Case {
        const char* what;
        int mode;
        int state;
        float progress;
        float offset;
    } cases[] = {
        {"scroll right half way", MenuItem::kFadeScrollRight, MenuItem::kFadeComingIn, 0.5f, -250.0f},
        {"scroll left half way", MenuItem::kFadeScrollLeft, MenuItem::kFadeComingIn, 0.5f, 250.0f},
        {"no slide", MenuItem::kFadeNone, MenuItem::kFadeComingIn, 0.5f, 0.0f},
        {"waiting to come in", MenuItem::kFadeScrollRight, MenuItem::kFadeWaitingIn, 0.0f, -1000.0f},
        {"in place", MenuItem::kFadeScrollRight, MenuItem::kFadeInPlace, 1.0f, 0.0f},
        {"going out", MenuItem::kFadeScrollLeft, MenuItem::kFadeGoingOut, 0.75f, 62.5f},
        {"gone", MenuItem::kFadeScrollRight, MenuItem::kFadeGone, 0.0f, -1000.0f},
        {"static", MenuItem::kFadeScrollRight, MenuItem::kFadeStatic, 0.0f, 0.0f},
        {"a state beyond the machine", MenuItem::kFadeScrollRight, 7, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        TestItem item;
        item.SetFadeMode(c.mode);
        item.SetFadeState(c.state);
        item.SetFadeProgress(c.progress);
        EXPECT_FLOAT_EQ(item.GetFadeOffset(), c.offset) << c.what;
    }
}

TEST(MenuItem, SlidesInAfterItsDelayAndOutFromInPlace) {
    TestItem item;
    EXPECT_EQ(item.GetFadeState(), MenuItem::kFadeStatic);
    item.SetFadeState(MenuItem::kFadeWaitingIn);
    // The delay and the steps are binary fractions that a float holds exactly, so two steps of
    // 0.125 reach 0.25 without a rounding error.
    item.StartFade(0.25f);
    item.UpdateFade(0.125f);
    EXPECT_EQ(item.GetFadeState(), MenuItem::kFadeWaitingIn);
    EXPECT_FLOAT_EQ(item.GetFadeOffset(), -1000.0f); // in from the left by default
    // This update uses up the delay and changes the state but adds no progress; the slide begins
    // with the next one.
    item.UpdateFade(0.125f);
    EXPECT_EQ(item.GetFadeState(), MenuItem::kFadeComingIn);
    item.UpdateFade(0.125f);
    // Progress runs at 3 a second: 0.125 * 3 = 0.375.
    EXPECT_FLOAT_EQ(item.GetFadeProgress(), 0.375f);
    item.UpdateFade(0.25f);
    EXPECT_EQ(item.GetFadeState(), MenuItem::kFadeInPlace);
    // The last step would lead to 0.375 + 0.75 = 1.125, so progress is held at 1.
    EXPECT_FLOAT_EQ(item.GetFadeProgress(), 1.0f);

    // A fade-out started while static waits in place for its delay, then slides out.
    item.SetFadeState(MenuItem::kFadeStatic);
    item.SetFadeState(MenuItem::kFadeWaitingOut);
    item.StartFade(0.25f);
    item.UpdateFade(0.125f);
    EXPECT_EQ(item.GetFadeState(), MenuItem::kFadeWaitingOut);
    EXPECT_FLOAT_EQ(item.GetFadeOffset(), 0.0f);
    item.UpdateFade(0.125f);
    EXPECT_EQ(item.GetFadeState(), MenuItem::kFadeGoingOut);
    item.UpdateFade(0.125f);
    // Going out, progress falls from 1 to 0.625. The part gone is 0.375, and its square times 1000
    // is about 141 units to the left.
    EXPECT_FLOAT_EQ(item.GetFadeOffset(), -1000.0f * 0.375f * 0.375f);
    // Longer than the slide has left, so progress stops at its end and the item is gone at the
    // full distance instead of beyond it.
    item.UpdateFade(0.5f);
    EXPECT_EQ(item.GetFadeState(), MenuItem::kFadeGone);
    EXPECT_FLOAT_EQ(item.GetFadeOffset(), -1000.0f);
}

TEST(MenuItem, ReadsTheCommonAttributesAndKeepsAMalformedNumber) {
    // The offset needs exactly two finite numbers, with spaces around them allowed. One bad number
    // drops the pair: "1,1e39" leaves 0,0 although its first number is good, because 1e39 is
    // beyond the range of a float. A fade mode must match in case, and an unknown one keeps the
    // default without a warning.
    struct Case {
        const char* element;
        int fadeMode;
        float left[2];
        bool warned;
    } cases[] = {
        {R"(<TestItem name="play"/>)", MenuItem::kFadeScrollRight, {0, 0}, false},
        {R"(<TestItem fademode="none"/>)", MenuItem::kFadeNone, {0, 0}, false},
        {R"(<TestItem fademode="scroll left"/>)", MenuItem::kFadeScrollLeft, {0, 0}, false},
        {R"(<TestItem fademode="scroll right"/>)", MenuItem::kFadeScrollRight, {0, 0}, false},
        {R"(<TestItem fademode="Scroll Left"/>)", MenuItem::kFadeScrollRight, {0, 0}, false},
        {R"(<TestItem targetLOffset="1.5,-2"/>)", MenuItem::kFadeScrollRight, {1.5f, -2}, false},
        {R"(<TestItem targetLOffset=" 1.5 , 2 "/>)", MenuItem::kFadeScrollRight, {1.5f, 2}, false},
        {R"(<TestItem targetLOffset="x,2"/>)", MenuItem::kFadeScrollRight, {0, 0}, true},
        {R"(<TestItem targetLOffset="3"/>)", MenuItem::kFadeScrollRight, {0, 0}, true},
        {R"(<TestItem targetLOffset="1,2,3"/>)", MenuItem::kFadeScrollRight, {0, 0}, true},
        {R"(<TestItem targetLOffset="nan,1"/>)", MenuItem::kFadeScrollRight, {0, 0}, true},
        {R"(<TestItem targetLOffset="1,1e39"/>)", MenuItem::kFadeScrollRight, {0, 0}, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XmlNode> root = menutest::Screen(std::string("<S>\n") + c.element + "</S>");
        ASSERT_NE(root, nullptr) << c.element;
        Debug::Instance()->ClearRecentLines();
        TestItem item;
        item.Create(root->GetChild(0));
        // The item keeps the address of its node, so the tree has to outlive it. Here root is
        // declared first and is destroyed last.
        EXPECT_EQ(item.GetNode(), &root->GetChild(0));
        EXPECT_EQ(item.FadeMode(), c.fadeMode) << c.element;
        EXPECT_FLOAT_EQ(item.GetTargetLOffsetX(), c.left[0]) << c.element;
        EXPECT_FLOAT_EQ(item.GetTargetLOffsetY(), c.left[1]) << c.element;
        const auto& lines = Debug::Instance()->GetRecentLines();
        // An assertion, because the front() below needs a line to be there.
        ASSERT_EQ(lines.size(), c.warned ? 1u : 0u) << c.element;
        if (c.warned) {
            EXPECT_NE(lines.front().find("test.xml line 2: targetLOffset"), std::string::npos)
                << lines.front();
        }
    }
}

TEST(MenuItem, AnIntegerAttributeKeepsItsValueWhenMalformed) {
    std::unique_ptr<XmlNode> root = menutest::Screen(R"(<S><T a="12" b="1x" c="99999999999"/></S>)");
    ASSERT_NE(root, nullptr);
    const XmlNode& element = root->GetChild(0);
    // Starts at a value that no attribute holds, so that 12 can only come from the first read.
    int value = 5;
    EXPECT_TRUE(MenuItem::ReadInt(element, "a", value));
    EXPECT_EQ(value, 12);
    // Trailing characters make the whole number invalid; the leading 1 is not taken. The next read
    // fails because its number does not fit an int, and neither touches the value.
    EXPECT_FALSE(MenuItem::ReadInt(element, "b", value));
    EXPECT_FALSE(MenuItem::ReadInt(element, "c", value));
    EXPECT_EQ(value, 12);
}
