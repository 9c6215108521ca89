// The link control: its colours, what it hands the opener and what a failed opening
// shows.
#include "editor/CHyperLink.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// The child number FakeOpener hands out on success; Poll checks that the link asks about this same
// child.
constexpr int kChild = 4242;

// Starts nothing: records the addresses and answers with a chosen outcome.
class FakeOpener : public LinkOpener {
public:
    std::vector<std::string> started;
    // A non-zero startError makes Start fail without a child. Otherwise exitStatus is what Poll
    // reports, and running holds the opening unfinished until the test clears it. With the
    // defaults every opening succeeds at the first Poll.
    int startError = 0;
    int exitStatus = 0;
    bool running = false;
    kit::os::Opening Start(const std::string& address) override {
        started.push_back(address);
        kit::os::Opening opening;
        opening.error = startError;
        opening.child = startError ? -1 : kChild;
        return opening;
    }
    // True means the child has ended. The status is written in either case, so a caller has to go
    // by the return value.
    bool Poll(int child, int* status) override {
        EXPECT_EQ(child, kChild);
        *status = exitStatus;
        return !running;
    }
};

} // namespace

TEST(HyperLinkColours, ChosenByHoverFocusAndVisited) {
    struct Case {
        unsigned options;
        bool over, active, visited;
        CHyperLink::Colour colour;
    };
    const unsigned kDefault = CHyperLink::kDefaultOptions;
    const unsigned kHover = kDefault | CHyperLink::kUseHoverColour;
    const unsigned kNoFocus = kDefault | CHyperLink::kNeverFocusColour;
    // Hover wins over focus and visited, but only with kUseHoverColour; without it the pointer
    // changes nothing. With kNeverFocusColour an active link falls through to the visited colour
    // or, if it was not visited, to the plain link colour.
    const Case cases[] = {
        {kDefault, false, false, false, CHyperLink::kLinkColour},
        {kDefault, true, false, false, CHyperLink::kLinkColour},
        {kHover, true, false, false, CHyperLink::kHoverColour},
        {kHover, true, true, true, CHyperLink::kHoverColour},
        {kDefault, false, true, false, CHyperLink::kFocusColour},
        {kNoFocus, false, true, false, CHyperLink::kLinkColour},
        {kNoFocus, false, true, true, CHyperLink::kVisitedColour},
        {kDefault, false, false, true, CHyperLink::kVisitedColour},
    };
    for (const Case& c : cases) {
        FakeOpener opener;
        CHyperLink link(&opener);
        link.options = c.options;
        link.Attach("README.md", "file:///x");
        // A link becomes visited only through a finished opening, so the case runs one: Open
        // starts it and Update polls the fake, which reports success at once.
        if (c.visited) {
            link.Open();
            link.Update();
        }
        // Puts every case on the same footing without focus, so that only the ButtonDown below can
        // give it. No ButtonUp follows, so the press does not become a click.
        link.FocusLost();
        if (c.active) {
            link.ButtonDown();
        }
        link.PointerOver(c.over);
        EXPECT_EQ(link.TextColour(), c.colour) << c.options << " " << c.over << c.active << c.visited;
    }
    CHyperLink link;
    EXPECT_TRUE(link.IsUnderlined());
    EXPECT_TRUE(link.UsesHandCursor());
}

// An opening can fail in two places: when the opener does not start (an errno value) or when it
// ends with a non-zero status. ENOENT and status 3 share one text, status 2 has its own, and the
// other codes tried here appear as a number, so EACCES shows as 13.
TEST(HyperLinkOpening, FailuresShowTheirTextsAndSuccessMarksVisited) {
    struct Case {
        int startError;
        int exitStatus;
        const char* shown; // null: opened
    };
    const Case cases[] = {
        {0, 0, nullptr},
        {ENOENT, 0, "Can't open link:\n\nThere is no application associated\nwith the given filename extension."},
        {0, 3, "Can't open link:\n\nThere is no application associated\nwith the given filename extension."},
        {0, 2, "Can't open link:\n\nThe specified file was not found."},
        {0, 4, "Can't open link:\n\nUnknown Error (4) occurred."},
        {0, 5, "Can't open link:\n\nUnknown Error (5) occurred."},
        {EACCES, 0, "Can't open link:\n\nUnknown Error (13) occurred."},
    };
    for (const Case& c : cases) {
        // The recorded boxes are shared by all cases, so a box from the case before would be
        // counted again.
        testsupport::ClearRecordedBoxes();
        FakeOpener opener;
        opener.startError = c.startError;
        opener.exitStatus = c.exitStatus;
        CHyperLink link(&opener);
        link.Attach("", "https://example.org");
        // Space starts the opening; the outcome is only taken in by Update, which shows the box or
        // marks the link visited.
        link.SpacePressed();
        link.Update();
        EXPECT_EQ(link.IsVisited(), c.shown == nullptr) << c.exitStatus;
        const std::vector<std::string>& boxes = testsupport::RecordedBoxes();
        if (c.shown) {
            ASSERT_EQ(boxes.size(), 1u) << c.exitStatus;
            EXPECT_NE(boxes[0].find(c.shown), std::string::npos) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST(HyperLinkOpening, TheAddressReachesTheOpenerUnchangedAndOneOpeningRunsAtATime) {
    FakeOpener opener;
    opener.running = true;
    CHyperLink link(&opener);
    // Spaces, quotes and a semicolon would show up any quoting or splitting on the way to the
    // opener.
    const std::string address = "file:///tmp/a b/\"quoted\";rm -rf x.html";
    link.Attach("", address);
    EXPECT_EQ(link.Text(), address) << "an empty text shows the address";
    link.ButtonDown();
    link.ButtonUp();
    // The click has already started an opening that is still running, so this second request must
    // be dropped; the single entry in started proves it.
    link.SpacePressed();
    link.Update();
    EXPECT_EQ(opener.started, std::vector<std::string>{address});
    EXPECT_FALSE(link.IsVisited()) << "still running";
    opener.running = false;
    link.Update();
    EXPECT_TRUE(link.IsVisited());
}

TEST(HyperLinkOpening, TheSystemOpenerReapsItsChild) {
    // An empty address makes the opener print its usage and end: nothing is opened.
    kit::os::Opening opening = kit::os::OpenUrl("");
    // A machine without the opener program has no child to wait for, so the test ends here once
    // the reason is confirmed.
    if (opening.child < 0) {
        EXPECT_EQ(opening.error, ENOENT) << "only a missing opener may fail to start";
        return;
    }
    int status = -2;
    // Polls about once a millisecond for at most 2000 tries, so a child that never ends fails the
    // test instead of hanging it. status keeps its starting -2 unless PollOpening writes one.
    for (int tries = 0; tries < 2000 && !kit::os::PollOpening(opening.child, &status); ++tries) {
        usleep(1000);
    }
    EXPECT_NE(status, -2) << "the child was reaped";
}
