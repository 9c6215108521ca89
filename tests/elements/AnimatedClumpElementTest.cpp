// The animated model element on a model with one bone frame and two clips: its
// settings block, the count of clips, the start animation, the restart message and the
// display range.
#include "elements/AnimatedClumpElement.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "elements/AnimationControls.h"
#include "tests/elements/ElementTestSupport.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Settings text is read into an animated model element, which is then updated, edited or sent a
// message, and the outcome is checked on the element and on the model it owns. SetUp writes one
// model and two clips to disk and maps the path prefix used in the settings, so reading a block
// loads real files. Clip 0 lasts 4 s, which the tests on time rely on. The expected times are
// plain sums of the steps passed to Update, as long as the element is within its display distance.
class AnimatedElement : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        // The settings name their files as "<PP>\mill.dff", which this mapping leads to the
        // data/pc folder filled below.
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        testsupport::WriteFile("data/pc/mill.dff", elementtest::BoneModelFile());
        testsupport::WriteFile("data/pc/turn.anm", elementtest::ClipFile(4));
        testsupport::WriteFile("data/pc/stop.anm", elementtest::ClipFile(1));
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, with the graphics last.
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    // The element "mill" with the two clips, read from its settings.
    static std::string Settings(int startAnimation, int mode, float speed, int displayDistance = 0) {
        // The order of the fields matters: the clip count comes before the file rows it announces,
        // and the start animation, an index into those rows, follows them.
        return "class type: \"class AnimatedClumpElement\"\n[AnimatedClumpElement] \"mill\"\n{\n"
               "[GameElement] \"mill\"\n{\n\"displayDistance\" " +
               std::to_string(displayDistance) +
               "\n}\n\"alpha clip\" 40\n[Clump] \"clump\"\n{\n\"geometry\" \"<PP>\\mill.dff\"\n"
               "\"Position\" 1 2 3\n}\n\"anim count\" 2\n\"animation 00\" \"<PP>\\turn.anm\"\n"
               "\"animation 01\" \"<PP>\\stop.anm\"\n\"start animation\" " +
               std::to_string(startAnimation) + "\n\"animation mode\" " + std::to_string(mode) +
               "\n\"animation speed\" " + std::to_string(speed) + "\n}\n";
    }
};

TEST_F(AnimatedElement, ABlockRoundTripsAndStartsItsAnimation) {
    AnimatedClumpElement element;
    ASSERT_TRUE(testsupport::ReadSettings(Settings(1, kAnimationLoop, 2), element, "mill"));
    AnimatedClump& model = element.GetAnimatedModel();
    EXPECT_FALSE(model.IsDummy());
    EXPECT_EQ(model.GetAnimationCount(), 2);
    EXPECT_EQ(model.GetAnimation(), 1);
    // The mode in the settings decides the class of the control, so the cast checks the mode. The
    // speed is then read through it, hence the assertion before going on.
    auto* control = dynamic_cast<AnimationControlLooping*>(model.GetAnimationControl());
    ASSERT_NE(control, nullptr);
    EXPECT_FLOAT_EQ(control->GetSpeed(), 2);
    EXPECT_EQ(element.alphaClip, 40);
    EXPECT_EQ(element.position, Vector3(1, 2, 3));
    EXPECT_TRUE(element.hasWorldTransform);
    EXPECT_EQ(element.GetWorldPosition(), Vector3(1, 2, 3));

    // The copy is compared with the element's own output, not with the text first read, so a
    // number may be written in another format than the one above.
    const std::string written = testsupport::WrittenSettings(element, "mill");
    AnimatedClumpElement copy;
    ASSERT_TRUE(testsupport::ReadSettings(written, copy, "mill"));
    EXPECT_EQ(testsupport::WrittenSettings(copy, "mill"), written);
    EXPECT_NE(written.find("\"animation 01\" \"<PP>\\stop.anm\""), std::string::npos) << written;
}

TEST_F(AnimatedElement, TheClipCountRebuildsTheRowsAndStaysWithinItsRange) {
    AnimatedClumpElement element;
    ASSERT_TRUE(testsupport::ReadSettings(Settings(0, kAnimationLoop, 1), element, "mill"));
    // Each case starts from two clips. Asking for 2 again is no change and gives no hint; -3 is
    // raised to 0 and 100 cut to 64, each with one warning.
    struct Case {
        int count;
        int rows;
        bool changed;
        int warnings;
    } const cases[] = {{2, 2, false, 0}, {3, 3, true, 0}, {1, 1, true, 0}, {-3, 0, true, 1}, {100, 64, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        AnimatedClumpElement edited;
        ASSERT_TRUE(testsupport::ReadSettings(Settings(0, kAnimationLoop, 1), edited, "mill"));
        // Reports adds up over the whole loop, so each case counts from where the one before it
        // ended.
        const int before = elementtest::Reports("\"anim count\"");
        elementtest::EditingSerializer editor;
        editor.ints["anim count"] = c.count;
        edited.Serialize(editor, "mill");
        EXPECT_EQ(int(edited.animationFiles.size()), c.rows);
        // The last row's number is one less than the count, so 3 rows end at "animation 02". With
        // no rows the name is meaningless, and the check below passes without looking for it.
        char last[32];
        std::snprintf(last, sizeof last, "animation %02d", c.rows - 1);
        EXPECT_EQ(c.rows == 0 || editor.Saw(last), true);
        // The "changed" hint is attached to the field that follows the count. That is the first
        // clip row or, when no rows are left, the start animation.
        const auto hints = c.rows > 0 ? editor.HintsOf("animation 00") : editor.HintsOf("start animation");
        EXPECT_EQ(std::count(hints.begin(), hints.end(), "changed"), c.changed ? 1 : 0);
        EXPECT_EQ(elementtest::Reports("\"anim count\""), before + c.warnings);
    }
}

TEST_F(AnimatedElement, AStartAnimationOutsideTheClipsSetsNoneWithOneWarning) {
    AnimatedClumpElement element;
    ASSERT_TRUE(testsupport::ReadSettings(Settings(5, kAnimationForward, 1), element, "mill"));
    // Two clips allow 0 and 1, so 5 is refused, yet the rest of the block still takes effect.
    EXPECT_EQ(elementtest::Reports("\"start animation\" 5"), 1);
    EXPECT_NE(dynamic_cast<AnimationControlForward*>(element.GetAnimatedModel().GetAnimationControl()), nullptr)
        << "the control is attached as usual";
}

TEST_F(AnimatedElement, TheResetMessageRestartsTheStartAnimationWithAFreshControl) {
    AnimatedClumpElement element;
    ASSERT_TRUE(testsupport::ReadSettings(Settings(0, kAnimationForward, 1), element, "mill"));
    AnimatedClump& model = element.GetAnimatedModel();
    // 50 steps of 0.125 s make 6.25 s, enough for the forward control to reach the end of the 4 s
    // clip and finish.
    for (int frame = 0; frame < 50; ++frame)
        element.Update(0.125f); // past the 4 s clip
    EXPECT_TRUE(model.IsControlFinished());
    // Moves to the other clip, so that finding clip 0 after the reset proves the start animation
    // was chosen again.
    model.SetAnimation(1, 0);
    const AnimationControl* old = model.GetAnimationControl();
    // Cleared first, so that any bit found after the message must have been set by it.
    element.statusFlags = 0;

    element.OnMessage(GameElement::kMessageReset, nullptr);
    EXPECT_EQ(model.GetAnimation(), 0);
    EXPECT_FLOAT_EQ(model.GetTime(), 0);
    EXPECT_NE(model.GetAnimationControl(), old);
    EXPECT_FALSE(model.IsControlFinished());
    EXPECT_EQ(element.statusFlags, 0) << "the status bits are not copied";
    // The fresh control has to run as well: half a second from the restart gives 0.5, with nothing
    // left of the earlier 6.25 s.
    element.Update(0.5f);
    EXPECT_FLOAT_EQ(model.GetTime(), 0.5f);
}

TEST_F(AnimatedElement, BeyondItsDisplayDistanceTheAnimationTimeStands) {
    AnimatedClumpElement element;
    ASSERT_TRUE(testsupport::ReadSettings(Settings(0, kAnimationLoop, 1, 10), element, "mill"));
    AnimatedClump& model = element.GetAnimatedModel();
    element.Update(0.5f);
    EXPECT_FLOAT_EQ(model.GetTime(), 0.5f);
    element.SetPosition(Vector3(0, 0, 20));
    // At 20 against a limit of 10 this whole second is dropped, not saved up. Back in range the
    // time goes on from 0.5 to 0.75, where catching up would have given 1.75.
    element.Update(1);
    EXPECT_FLOAT_EQ(model.GetTime(), 0.5f);
    element.SetPosition(Vector3(0, 0, 5)); // back in range
    element.Update(0.25f);
    EXPECT_FLOAT_EQ(model.GetTime(), 0.75f);
}

} // namespace
