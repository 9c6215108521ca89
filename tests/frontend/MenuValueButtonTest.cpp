// The value buttons: the stepping loop with an owner that answers scripted results, and
// what the toggle, two-way and grid buttons do to their bound values, the selection and
// the sounds; the arrows they show.
#include "core/Debug.h"
#include "core/MessageNames.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/MenuGridButton.h"
#include "frontend/menu/MenuToggleButton.h"
#include "frontend/menu/MenuTwoWayButton.h"
#include "frontend/menu/MenuValueStep.h"
#include "tests/frontend/MenuTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using menutest::RecordingMenu;
using menutest::RecordingOwner;
using menutest::Screen;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each case scripts the owner's answers and checks the stepping loop's three results: the final
// value, the attempts and whether the start came back. With {always, always, 0} the value goes 10,
// 11 (refused), 12 (refused), 13 (kept), so three attempts and no restore.
TEST(MenuValueStep, TheOwnersAnswersKeepRestoreOrSkipAndTheTwentyFirstAttemptGivesUp) {
    constexpr int kStart = 10;
    const int always = MenuValueStep::kStepAgain;
    // The attempts field is checked against both the loop's own count and the number of times the
    // owner was asked, so a case fails if the two drift apart.
    struct Case {
        std::vector<int> answers; // the last one repeats
        int value;
        int attempts;
        bool restored;
    } cases[] = {
        {{0}, 11, 1, false},
        {{5}, 11, 1, false},                    // any other answer keeps the value
        {{MenuValueStep::kRestore}, kStart, 1, true},
        {{always, always, 0}, 13, 3, false},    // two values skipped
        {{always, MenuValueStep::kRestore}, kStart, 2, true},
        {{always}, kStart, MenuValueStep::kMaxAttempts, true},
    };
    for (const Case& c : cases) {
        int value = kStart;
        size_t asked = 0;
        // The index stops at the last answer while asked goes on counting, so a one-entry list
        // answers for as many attempts as the loop makes and asked still gives the number of
        // calls. A case needs at least one answer, because size() - 1 wraps round on an empty
        // list.
        const MenuValueStep::Outcome outcome = MenuValueStep::Run(
            value, [](int& v) { ++v; },
            [&] { return c.answers[std::min(asked++, c.answers.size() - 1)]; });
        EXPECT_EQ(value, c.value) << c.answers.size();
        EXPECT_EQ(outcome.attempts, c.attempts);
        EXPECT_EQ(int(asked), c.attempts);
        EXPECT_EQ(outcome.restored, c.restored);
    }
}

// Jumped goes to the opposite end however far the value overshot, so 130 in 0..100 gives 0. Walked
// counts the overshoot round the range: 0..8 holds nine values, so 19 becomes 19 - 18 = 1. Without
// wrap both stop at the nearer end.
TEST(MenuValueStep, RangesJumpOrWalkRoundAndHoldWithoutWrapEvenAtTheEndsOfInt) {
    EXPECT_EQ(MenuValueStep::Jumped(-5, 0, 100, true), 100);
    EXPECT_EQ(MenuValueStep::Jumped(130, 0, 100, true), 0);
    EXPECT_EQ(MenuValueStep::Jumped(130, 0, 100, false), 100);
    EXPECT_EQ(MenuValueStep::Walked(-1, 0, 8, true), 8);
    EXPECT_EQ(MenuValueStep::Walked(19, 0, 8, true), 1);
    EXPECT_EQ(MenuValueStep::Walked(19, 0, 8, false), 8);
    // The full int range holds 2^32 values, a count that does not fit in an int, so the walk has
    // to be reckoned in a wider type or this case breaks.
    EXPECT_EQ(MenuValueStep::Walked(INT_MIN, INT_MIN, INT_MAX, true), INT_MIN);
    // The argument is a long long, so the sum one past INT_MAX reaches Held intact and is brought
    // back into int range there.
    EXPECT_EQ(MenuValueStep::Held(1LL + INT_MAX), INT_MAX);
}

// Shared ground for the button tests: v and b are the bound integers, owner records the commands
// and answers them, and screen holds the menu under test. A test sets v and b, calls Load, sends
// an input and then reads the values, the selection, the sounds and the commands.
class MenuValueButtons : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        // Lines() reads a log shared through the Debug singleton, so it is emptied here to keep an
        // earlier test's warnings out of the exact comparisons.
        Debug::Instance()->ClearRecentLines();
    }
    void TearDown() override { MessageServer::Instance()->Shutdown(); }

    // A fresh screen: a text button each side of the value button "button" and a text
    // "shown" its arrows stand beside; the button selected.
    RecordingMenu& Load(const std::string& button) {
        // Replacing the screen destroys the previous menu and its items, so references obtained
        // from Button() before a second Load no longer hold. The owner is reset in place just
        // after, which keeps its address and clears both its record and its scripted answers.
        screen = std::make_unique<RecordingMenu>();
        owner = RecordingOwner();
        screen->SetOwner(&owner);
        // The variables are registered before the XML is loaded because a button's value attribute
        // names them, and a bound value outside its range is already clamped when this helper
        // returns. Tests therefore set v and b before calling Load.
        screen->RegisterVariable("v", &v);
        screen->RegisterVariable("b", &b);
        EXPECT_TRUE(screen->Load(Screen("<Screen><TextButton name=\"before\"/>" + button +
                                        "<TextButton name=\"after\"/><StaticText name=\"shown\"/></Screen>")));
        // Inputs start from the middle item, so a move of the selection shows up as "before" or
        // "after".
        screen->SelectItem("button");
        return *screen;
    }
    // Needs a preceding Load whose XML names its item "button", since the lookup result is
    // dereferenced unchecked.
    MenuItem& Button() { return *screen->GetItem("button"); }
    // The message goes straight to the button, so what happens is the button's own reaction and
    // not the screen's routing of input.
    void Send(const MessageName& input) { Button().OnMessage(input.Id(), nullptr); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& line : Debug::Instance()->GetRecentLines()) {
            lines.push_back(line);
        }
        return lines;
    }

    // These are declared before screen, so on destruction the menu goes first and its pointers to
    // the variables and the owner stay valid until then.
    int v = 0;
    int b = 0;
    RecordingOwner owner;
    std::unique_ptr<RecordingMenu> screen;
};

// One input per case on a toggle from 0 to 100 in steps of 10. Left and right step the value while
// up and down move the selection; tiltControls swaps the two axes, invertDirection turns the
// value's direction round, and lockSelector makes the selection's axis dead and silent.
TEST_F(MenuValueButtons, ATogglesRolesEndsAndWrap) {
    // The attribute string is left open so that each case can append its flags and the closing of
    // the tag. The step of 10 makes the kind of wrap visible: 100 + 10 jumps to 0, where walking
    // round the 101 values would give 9.
    const char* kToggle = R"(<ToggleButton name="button" value="v" minValue="0" maxValue="100" valueStep="10" )"
                          R"(target="shown" OnChange="Changed" )";
    struct Case {
        const char* flags;
        int from;
        const MessageName& input;
        int value;
        const char* selected;
        bool sound;
    } cases[] = {
        {"", 100, messages::kMenuRight, 100, "button", false}, // at its end: nothing
        {"", 95, messages::kMenuRight, 100, "button", true},   // held at the end
        {"", 50, messages::kMenuLeft, 40, "button", true},
        {"", 50, messages::kMenuUp, 50, "before", true},       // the selection's toggle
        {"", 50, messages::kMenuDown, 50, "after", true},
        {R"(wrap="1")", 100, messages::kMenuRight, 0, "button", true},
        {R"(wrap="1")", 0, messages::kMenuLeft, 100, "button", true},
        {R"(invertDirection="true")", 50, messages::kMenuLeft, 60, "button", true},
        {R"(tiltControls="true" invertDirection="true")", 50, messages::kMenuUp, 40, "button", true},
        {R"(tiltControls="true" invertDirection="true")", 50, messages::kMenuDown, 60, "button", true},
        {R"(tiltControls="true" invertDirection="true")", 50, messages::kMenuRight, 50, "before", true},
        {R"(tiltControls="true" invertDirection="true")", 50, messages::kMenuLeft, 50, "after", true},
        {R"(lockSelector="true")", 50, messages::kMenuUp, 50, "button", false},
        {R"(lockSelector="true")", 50, messages::kMenuDown, 50, "button", false},
        {R"(tiltControls="true" lockSelector="true")", 50, messages::kMenuRight, 50, "button", false},
        {R"(noSound="true")", 50, messages::kMenuRight, 60, "button", false},
    };
    for (const Case& c : cases) {
        // The start value is set before Load, and Load also gives a new owner and a new menu, so
        // the counts below belong to this one input.
        v = c.from;
        Load(std::string(kToggle) + c.flags + "/>");
        Send(c.input);
        EXPECT_EQ(v, c.value) << c.flags << " " << c.from << " " << c.input.Text();
        EXPECT_EQ(screen->GetSelectedItemName(), c.selected) << c.flags << " " << c.input.Text();
        EXPECT_EQ(screen->sounds.size(), c.sound ? 1u : 0u) << c.flags << " " << c.input.Text();
        // OnChange reaches the owner only when the value moved. The sound is counted separately,
        // because moving the selection sounds without a command and noSound changes the value in
        // silence.
        const bool changed = c.value != c.from;
        EXPECT_EQ(owner.sent.size(), changed ? 1u : 0u) << c.flags << " " << c.input.Text();
    }
    // The log is cleared only in SetUp, so this covers the loads and inputs of all the cases
    // together.
    EXPECT_TRUE(Lines().empty());
}

// The arrow that leads past an end turns grey. At 0 that is the left one, but with invertDirection
// the right arrow leads downwards and is grey instead; with wrap there is no end, so neither is.
// The XML gives no minValue, and the greying at 0 shows that 0 serves as the minimum.
TEST_F(MenuValueButtons, AToggleGreysTheArrowTowardsItsEndOnTheSideInvertDirectionGives) {
    const std::string grey = "<color 128 128 128 128>";
    struct Case {
        const char* flags;
        int value;
        bool leftGrey;
        bool rightGrey;
    } cases[] = {
        {"", 0, true, false},
        {"", 100, false, true},
        {"", 50, false, false},
        {R"(invertDirection="true")", 0, false, true},
        {R"(invertDirection="true")", 100, true, false},
        {R"(wrap="1")", 0, false, false},
    };
    for (const Case& c : cases) {
        v = c.value;
        Load(std::string(R"(<ToggleButton name="button" value="v" maxValue="100" )") + c.flags + "/>");
        std::string left, right;
        // The cast is unchecked and relies on the XML above having created a ToggleButton.
        static_cast<MenuToggleButton&>(Button()).GetArrowLabels(left, right);
        EXPECT_EQ(left.starts_with(grey), c.leftGrey) << c.flags << c.value << left;
        EXPECT_EQ(right.starts_with(grey), c.rightGrey) << c.flags << c.value << right;
        // The arrows are written as entities because the label is itself markup, where a bare
        // angle bracket would open a tag. The grey colour is only a prefix, so this part is there
        // in both states.
        EXPECT_THAT(left, HasSubstr("<font normal>&lt;</font>"));
        EXPECT_THAT(right, HasSubstr("<font normal>&gt;</font>"));
    }
}

// The same checks run on all three kinds of button: first the inputs during a slide, which must
// leave no trace, then one select at rest, which must run the command and sound once.
TEST_F(MenuValueButtons, NoValueButtonReactsDuringASlideAndSelectSoundsOnlyWithACommand) {
    const char* kButtons[] = {
        R"(<ToggleButton name="button" value="v" maxValue="9" OnChange="C" OnSelect="S 1"/>)",
        R"(<TwoWayButton name="button" valueA="v" maxAValue="9" valueB="b" maxBValue="9" OnChangeA="C" OnSelect="S 1"/>)",
        R"(<GridButton name="button" value="v" maxValue="9" gridWidth="3" OnChange="C" OnSelect="S 1"/>)",
    };
    for (const char* xml : kButtons) {
        // 4 lies inside each range, and in the three-wide grid it has neighbours on all sides, so
        // an input that slipped through would show in a value.
        v = b = 4;
        Load(xml);
        // The loop relies on the fade states being consecutive numbers with the resting state
        // after the sliding ones.
        for (int state = MenuItem::kFadeWaitingIn; state < MenuItem::kFadeStatic; ++state) {
            Button().SetFadeState(state);
            for (const MessageName* input : {&messages::kMenuSelect, &messages::kMenuUp, &messages::kMenuDown,
                                             &messages::kMenuLeft, &messages::kMenuRight}) {
                Send(*input);
            }
        }
        EXPECT_TRUE(owner.sent.empty()) << xml;
        EXPECT_TRUE(screen->sounds.empty()) << xml;
        EXPECT_EQ(v, 4);
        EXPECT_EQ(b, 4);
        EXPECT_EQ(screen->GetSelectedItemName(), "button");

        // The same button is used again at rest, which also shows that the inputs sent during the
        // slide were dropped and not kept for later.
        Button().SetFadeState(MenuItem::kFadeStatic);
        Send(messages::kMenuSelect);
        EXPECT_THAT(owner.Commands(), ElementsAre("S")) << xml;
        EXPECT_THAT(screen->sounds, ElementsAre("select")) << xml;
    }
    // Without an OnSelect, select is silent.
    Load(R"(<ToggleButton name="button" value="v"/>)");
    Send(messages::kMenuSelect);
    EXPECT_TRUE(screen->sounds.empty());
}

// Left and right step A, up and down step B, with down raising B: 5 becomes 6. A wraps, so 3 goes
// to 0 and 0 to 3, while B stops at 0 and 17 without a sound.
TEST_F(MenuValueButtons, ATwoWayButtonWrapsAClampsBAndGivesUpAfterTwentyOneRefusals) {
    const char* kButton = R"(<TwoWayButton name="button" target="shown" valueA="v" minAValue="0" maxAValue="3" )"
                          R"(wrapA="1" valueB="b" minBValue="0" maxBValue="17" OnChangeA="A" OnChangeB="B"/>)";
    struct Case {
        int a, b;
        const MessageName& input;
        int expectedA, expectedB;
        size_t sounds;
    } cases[] = {
        {3, 0, messages::kMenuRight, 0, 0, 1},
        {0, 0, messages::kMenuLeft, 3, 0, 1},
        {1, 17, messages::kMenuDown, 1, 17, 0}, // B at its maximum: silent
        {1, 0, messages::kMenuUp, 1, 0, 0},
        {1, 5, messages::kMenuDown, 1, 6, 1},
    };
    for (const Case& c : cases) {
        v = c.a;
        b = c.b;
        Load(kButton);
        Send(c.input);
        EXPECT_EQ(v, c.expectedA) << c.a << " " << c.input.Text();
        EXPECT_EQ(b, c.expectedB) << c.b << " " << c.input.Text();
        EXPECT_EQ(screen->sounds.size(), c.sounds) << c.input.Text();
        EXPECT_EQ(screen->GetSelectedItemName(), "button"); // never moves the selection
    }

    // An owner that refuses every B: 21 attempts, then the start is back, and "toggle".
    b = 5;
    Load(kButton);
    // The answer is set after Load because Load replaces the owner's contents. B is only 12 steps
    // below its maximum, yet 21 requests arrive, so it is the count of attempts and not the end of
    // the range that stops the loop.
    owner.answers["B"] = MenuValueStep::kStepAgain;
    Send(messages::kMenuDown);
    EXPECT_EQ(owner.sent.size(), size_t(MenuValueStep::kMaxAttempts));
    EXPECT_EQ(b, 5);
    EXPECT_THAT(screen->sounds, ElementsAre("toggle"));

    // The commands' run-time operations.
    auto& button = static_cast<MenuTwoWayButton&>(Button());
    // The flag picks the value: true is A, false is B.
    button.SetMaxValue(false, 7);
    button.Update(0.0f);
    // The variable is written directly, past the button, and the next Update brings it down from
    // 12 to the new maximum of 7.
    b = 12;
    button.Update(0.0f);
    EXPECT_EQ(button.GetValue(false), 7);
    // A still stands at 1 from the last case, so the reset has something to change.
    button.ResetToMin(true);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(Lines().empty());
}

// The name "class" is not registered, so A has no variable behind it: reading it gives its minimum
// and stepping it does nothing. B is bound and keeps working, as its clamp from 40 to 17 shows.
TEST_F(MenuValueButtons, AnUnboundValueWarnsOncePerButtonAndAnUnboundAStillClampsB) {
    b = 40; // past the 18 bikes
    Load(R"(<TwoWayButton name="button" valueA="class" maxAValue="3" valueB="b" maxBValue="17" OnChangeA="A"/>)");
    EXPECT_EQ(b, 17);
    auto& button = static_cast<MenuTwoWayButton&>(Button());
    // Several frames pass so that a warning repeated on each update would turn up in the exact
    // list below.
    for (int frame = 0; frame < 3; ++frame) {
        screen->Update(0.1f);
    }
    EXPECT_EQ(button.GetValue(true), 0); // the minimum of A
    Send(messages::kMenuRight);          // nothing to step
    EXPECT_TRUE(owner.sent.empty());
    EXPECT_TRUE(screen->sounds.empty());
    EXPECT_THAT(Lines(), ElementsAre("***WARNING: Edit Value class does not exist!"));

    // Loading a new screen does not clear the log, so the first button's warning has to be removed
    // before the second is counted.
    Debug::Instance()->ClearRecentLines();
    Load(R"(<ToggleButton name="button" value="gone" target="missing"/>)");
    for (int frame = 0; frame < 3; ++frame) {
        screen->Update(0.1f);
    }
    const std::vector<std::string> lines = Lines();
    // The count is asserted first because the next lines index the vector. The missing value is
    // reported before the missing target, and neither is repeated over the three frames.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "***WARNING: Edit Value gone does not exist!");
    EXPECT_THAT(lines[1], HasSubstr("target \"missing\""));
}

// Values 0 to 8 at width 3 form three rows of three: right adds 1 within the row, down adds 3
// within the column. With wrap, 5 to the right returns to 3, the start of its own row, and 7
// downwards returns to 1, the top of its own column.
TEST_F(MenuValueButtons, AGridWalksRowsAndColumnsWithAndWithoutWrap) {
    struct Case {
        bool wrap;
        int from;
        const MessageName& input;
        int value;
        size_t changes; // OnChange runs, each with "toggle" after
    } cases[] = {
        {false, 4, messages::kMenuRight, 5, 1},
        {false, 4, messages::kMenuDown, 7, 1},
        {false, 4, messages::kMenuLeft, 3, 1},
        {false, 4, messages::kMenuUp, 1, 1},
        {false, 5, messages::kMenuRight, 5, 1}, // the column is held, yet the owner is asked
        {false, 8, messages::kMenuRight, 8, 0}, // at the maximum: nothing
        {false, 8, messages::kMenuDown, 8, 0},
        {false, 0, messages::kMenuUp, 0, 0},
        {false, 7, messages::kMenuDown, 7, 1},
        {true, 5, messages::kMenuRight, 3, 1},
        {true, 7, messages::kMenuDown, 1, 1},
        {true, 0, messages::kMenuLeft, 2, 1},
        {true, 1, messages::kMenuUp, 7, 1},
    };
    for (const Case& c : cases) {
        v = c.from;
        Load(std::string(R"(<GridButton name="button" value="v" minValue="0" maxValue="8" gridWidth="3" OnChange="C" )") +
             (c.wrap ? R"(wrap="1"/>)" : "/>"));
        Send(c.input);
        EXPECT_EQ(v, c.value) << c.wrap << " " << c.from << " " << c.input.Text();
        // Commands and sounds follow the request and not the result: 5 to the right and 7
        // downwards stay put without wrap, yet each runs OnChange once. Only at the range's own
        // end, 8 or 0, is the input dropped.
        EXPECT_EQ(owner.sent.size(), c.changes) << c.wrap << " " << c.from << " " << c.input.Text();
        EXPECT_EQ(screen->sounds.size(), c.changes);
    }
    // Refused at once: the start is back and "toggle" still plays.
    v = 4;
    Load(R"(<GridButton name="button" value="v" maxValue="8" gridWidth="3" OnChange="C"/>)");
    // The step takes 4 to 5, and the owner's answer puts 4 back after a single attempt.
    owner.answers["C"] = MenuValueStep::kRestore;
    Send(messages::kMenuRight);
    EXPECT_EQ(v, 4);
    EXPECT_THAT(screen->sounds, ElementsAre("toggle"));
    EXPECT_TRUE(Lines().empty());
}

// At 0 without wrap the left arrow is hidden through its colour, its text still in the label. One
// step right makes it plain again and puts the right arrow in the selected font for a limited
// time.
TEST_F(MenuValueButtons, AGridHighlightsTheArrowOfItsLastStepAndHidesTheArrowAtAnEnd) {
    v = 0;
    Load(R"(<GridButton name="button" value="v" maxValue="8" gridWidth="3" target="shown"/>)");
    auto& grid = static_cast<MenuGridButton&>(Button());
    std::string left, right;
    grid.GetArrowLabels(left, right);
    EXPECT_EQ(left, "<color 0 0 0 0>&lt;</color>");
    EXPECT_EQ(right, "&gt;");
    Send(messages::kMenuRight);
    grid.GetArrowLabels(left, right);
    EXPECT_EQ(left, "&lt;");
    EXPECT_EQ(right, "<font selected>&gt;</font>");
    // 0.1 s is shorter than the highlight, so it is still on; the full kHighlightSeconds added
    // next certainly outlasts it.
    grid.Update(0.1f);
    grid.GetArrowLabels(left, right);
    EXPECT_EQ(right, "<font selected>&gt;</font>");
    grid.Update(MenuGridButton::kHighlightSeconds);
    grid.GetArrowLabels(left, right);
    EXPECT_EQ(right, "&gt;");
    // With wrap neither arrow hides.
    v = 0;
    Load(R"(<GridButton name="button" value="v" maxValue="8" gridWidth="3" wrap="1"/>)");
    // The button is looked up again because grid refers to an item of the screen that Load has
    // just replaced.
    static_cast<MenuGridButton&>(Button()).GetArrowLabels(left, right);
    EXPECT_EQ(left, "&lt;");
    EXPECT_EQ(right, "&gt;");
}

// A maximum of 2 below the minimum of 5 is raised to 5 and a width of 0 becomes 1, which leaves a
// grid of one cell. The bound 50 is clamped to 5, and even with wrap both steps come back to 5.
TEST_F(MenuValueButtons, AGridRefusesARangeBelowItsMinimumAndAWidthBelowOne) {
    v = 50;
    Load(R"(<GridButton name="button" value="v" minValue="5" maxValue="2" gridWidth="0" wrap="1"/>)");
    auto& grid = static_cast<MenuGridButton&>(Button());
    EXPECT_EQ(grid.GetMaxValue(), 5);
    EXPECT_EQ(grid.GetGridWidth(), 1);
    EXPECT_EQ(v, 5);
    Send(messages::kMenuDown);
    Send(messages::kMenuRight);
    EXPECT_EQ(v, 5);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("test.xml line 1: maxValue=\"2\""));
    EXPECT_THAT(lines[1], HasSubstr("test.xml line 1: gridWidth=\"0\""));
}

} // namespace
