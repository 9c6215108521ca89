// The static model element: the render states of its draw, its tint and its settings.
#include "elements/ClumpElement.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "tests/elements/ElementTestSupport.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

namespace gfx = kit::gfx;

// The states a model element may change, in this order.
constexpr std::array<int, 6> kDrawStates = {gfx::kStateSrcBlend,          gfx::kStateDestBlend,
                                            gfx::kStateCullMode,          gfx::kStateAlphaTestFunction,
                                            gfx::kStateAlphaTestRef,      gfx::kStateZWrite};
using DrawStates = std::array<int32_t, kDrawStates.size()>;
// Before the draw: 0 stands for whatever was set (no value the element sets), depth
// writes on.
constexpr DrawStates kBefore = {0, 0, 0, 0, 0, 1};

// Reads the states back in the order of kDrawStates, so a whole result compares with a table row
// in one EXPECT_EQ. The order is part of the rule: every DrawStates literal below depends on it.
DrawStates Current() {
    DrawStates values{};
    for (size_t i = 0; i < kDrawStates.size(); ++i)
        gfx::RenderStateGet(kDrawStates[i], values[i]);
    return values;
}

// The pre-render callback is a plain function that gets only the clump, so its findings go through
// these two variables. The states keep their last reading until the callback runs again, so they
// mean something only when `draws` is not 0.
DrawStates duringTheDraw;
int draws = 0;
// Runs inside element.Render(), when the element's own states should be in force; reading them
// after Render() would only show them put back.
void NoteTheStates(Clump*) {
    duringTheDraw = Current();
    ++draws;
}

class ClumpElementDraw : public NullGraphics {
protected:
    void SetUp() override { StartGraphics(160, 120); }
    // Draws the element with the states of kBefore; the states in force during the
    // draw.
    DrawStates Draw(ClumpElement& element) {
        // States outlast a draw, so each one starts from kBefore; otherwise a state left over from
        // the previous case could pass for one this element set.
        for (size_t i = 0; i < kDrawStates.size(); ++i)
            gfx::RenderStateSet(kDrawStates[i], kBefore[i]);
        // The callback belongs to one model, and each case makes a new element, so it is set again
        // for every draw.
        element.GetModel().SetPreRenderCallback(NoteTheStates);
        Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void and
        // this one returns the states.
        EXPECT_TRUE(camera->BeginUpdate());
        // Cleared after BeginUpdate and just before Render, so that what is counted and recorded
        // afterwards comes from the element's draw.
        gfx::NullDeviceRecord().draws.clear();
        draws = 0;
        element.Render();
        camera->EndUpdate();
        return duringTheDraw;
    }
};

TEST_F(ClumpElementDraw, StatesOfTheDrawAreSetAndPutBack) {
    using gfx::kAlphaGreaterEqual, gfx::kBlendOne, gfx::kBlendSrcAlpha, gfx::kBlendSrcColour;
    // `during` follows the order of kDrawStates, and a 0 in its first five places means the
    // element left that state alone. The blend factors count only with overrideBlend: the first
    // row names source alpha and one, yet expects kBefore. Cull mode 0 leaves culling as it was,
    // while 1, 2 and 3 select back, front and none. An alpha clip of 128 sets two states, the
    // comparison and its reference.
    struct Case {
        const char* what;
        bool overrideBlend;
        int blendSource, blendDestination;
        int cullMode;
        int alphaClip;
        bool zWrite;
        DrawStates during;
    } const cases[] = {
        {"nothing overridden", false, kBlendSrcAlpha, kBlendOne, 0, 0, true, kBefore},
        {"additive blend", true, kBlendSrcAlpha, kBlendOne, 0, 0, true, {kBlendSrcAlpha, kBlendOne, 0, 0, 0, 1}},
        {"colour blend", true, kBlendSrcColour, kBlendSrcColour, 0, 0, true, {3, 3, 0, 0, 0, 1}},
        {"backface culled", false, kBlendSrcAlpha, kBlendOne, 1, 0, true, {0, 0, gfx::kCullBack, 0, 0, 1}},
        {"frontface culled", false, kBlendSrcAlpha, kBlendOne, 2, 0, true, {0, 0, gfx::kCullFront, 0, 0, 1}},
        {"no culling", false, kBlendSrcAlpha, kBlendOne, 3, 0, true, {0, 0, gfx::kCullNone, 0, 0, 1}},
        {"alpha clip 128", false, kBlendSrcAlpha, kBlendOne, 0, 128, true, {0, 0, 0, kAlphaGreaterEqual, 128, 1}},
        {"no depth writes", false, kBlendSrcAlpha, kBlendOne, 0, 0, false, {0, 0, 0, 0, 0, 0}},
        {"all at once", true, kBlendOne, kBlendOne, 3, 128, false,
         {kBlendOne, kBlendOne, gfx::kCullNone, kAlphaGreaterEqual, 128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClumpElement element;
        element.overrideBlendMode = c.overrideBlend;
        element.blendSource = c.blendSource;
        element.blendDestination = c.blendDestination;
        element.cullMode = c.cullMode;
        element.alphaClip = c.alphaClip;
        element.zWrite = c.zWrite;
        // Draw has to come first: the checks after it look at the counter, the device record and
        // the states that it leaves behind.
        EXPECT_EQ(Draw(element), c.during);
        EXPECT_EQ(draws, 1);
        EXPECT_FALSE(gfx::NullDeviceRecord().draws.empty()) << "the model is drawn";
        // Read after the camera's update has ended. In the last row all six states differ from
        // kBefore during the draw, so this shows each of them restored.
        EXPECT_EQ(Current(), kBefore) << "every state is back";
    }
}

// The element stands at 11 with a display distance of 10. The states Draw returns are ignored
// here: the callback is not expected to run, so they would be those of an earlier draw.
TEST_F(ClumpElementDraw, NothingIsDrawnBeyondTheDisplayDistance) {
    ClumpElement element;
    element.displayDistance = 10;
    element.SetPosition(Vector3(0, 0, 11));
    Draw(element);
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(gfx::NullDeviceRecord().draws.empty());
}

// A settings block of the element "box" with these values and an empty "clump".
std::string Block(const std::string& values, const std::string& clump = "") {
    // Both arguments are pasted in as they stand, so each setting in them needs its own newline.
    // The values go between the nested GameElement section and the clump's.
    return "class type: \"class ClumpElement\"\n[ClumpElement] \"box\"\n{\n[GameElement] \"box\"\n{\n}\n" + values +
           "[Clump] \"clump\"\n{\n" + clump + "}\n}\n";
}

// The expected bytes are listed alpha first, then red, green and blue. Fractions are cut, not
// rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75 gives 63.
TEST(ClumpElement, TintTurnsTheColourOneChannelOnAndModulates) {
    struct Case {
        Color color;
        gfx::Rgba bytes;
    } const cases[] = {
        {Color::FromRGBA(1, 0, 0, 1), {255, 255, 0, 0}},
        {Color::FromRGBA(0.5f, 0.25f, 1, 0), {0, 127, 63, 255}},
    };
    for (const Case& c : cases) {
        ClumpElement element;
        element.modifyColor = true;
        element.color = c.color;
        // The element is written out and read back into itself, so the tint passes through a
        // settings read before the material is looked at.
        ASSERT_TRUE(testsupport::ReadSettings(testsupport::WrittenSettings(element, "box"), element, "box"));
        std::vector<gfx::Atomic*> atomics;
        ASSERT_EQ(element.GetModel().GetAtomics(atomics), 1);
        EXPECT_EQ(atomics[0]->geometry->materials[0]->colour, c.bytes);
        EXPECT_TRUE(atomics[0]->geometry->flags & gfx::kGeometryModulateMaterialColour);
    }
    // The counterpart without modifyColor: the same write and read must leave the modulate flag
    // off.
    ClumpElement plain;
    ASSERT_TRUE(testsupport::ReadSettings(testsupport::WrittenSettings(plain, "box"), plain, "box"));
    std::vector<gfx::Atomic*> atomics;
    plain.GetModel().GetAtomics(atomics);
    EXPECT_FALSE(atomics[0]->geometry->flags & gfx::kGeometryModulateMaterialColour);
}

// The file holds an index, 4 for source alpha and 1 for one, while the fields hold the gfx
// constants. Reading maps one way and writing maps back, so the same numbers must reappear in the
// written text.
TEST(ClumpElement, SettingsHoldBlendsAsIndicesAndRefuseWhatIsOutside) {
    ClumpElement element;
    ASSERT_TRUE(testsupport::ReadSettings(Block("\"Blend Src\" 4\n\"Blend Dest\" 1\n\"cull mode\" 3\n"), element, "box"));
    EXPECT_EQ(element.blendSource, gfx::kBlendSrcAlpha);
    EXPECT_EQ(element.blendDestination, gfx::kBlendOne);
    EXPECT_EQ(element.cullMode, ClumpElement::kCullNone);
    const std::string written = testsupport::WrittenSettings(element, "box");
    EXPECT_NE(written.find("\"Blend Src\" 4\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\"Blend Dest\" 1\n"), std::string::npos) << written;

    struct Case {
        const char* key;
        // Values outside the accepted ranges, on both sides. For the cull mode they are the
        // nearest ones, since 3 was accepted above.
        const char* value;
    } const refused[] = {{"Blend Src", "11"}, {"Blend Dest", "-1"}, {"cull mode", "4"}, {"cull mode", "-1"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        ClumpElement fresh;
        // The log is shared by the whole run and "cull mode" comes up twice in the table, so only
        // the increase is checked, not the total.
        const int before = elementtest::Reports(c.key);
        // A refused value does not fail the reading. The field keeps its default and so do the
        // other two, which is why all three are checked in every case.
        ASSERT_TRUE(testsupport::ReadSettings(Block(std::string("\"") + c.key + "\" " + c.value + "\n"), fresh, "box"));
        EXPECT_EQ(fresh.blendSource, gfx::kBlendSrcAlpha);
        EXPECT_EQ(fresh.blendDestination, gfx::kBlendInvSrcAlpha);
        EXPECT_EQ(fresh.cullMode, ClumpElement::kCullDefault);
        EXPECT_EQ(elementtest::Reports(c.key), before + 1) << "one warning naming the key";
    }
}

// The placement stands only in the clump's section, and the element's own position must follow it.
// SetPosition at the end goes the other way, from the element to its model.
TEST(ClumpElement, TheModelTakesThePlacementOfItsSettings) {
    ClumpElement element;
    ASSERT_TRUE(testsupport::ReadSettings(
        Block("", "\"Position\" 3 4 5\n\"Orientation\" 0 0 1 0\n"), element, "box"));
    EXPECT_EQ(*element.GetPosition(), Vector3(3, 4, 5));
    EXPECT_EQ(element.position, Vector3(3, 4, 5));
    EXPECT_TRUE(element.hasWorldTransform);
    EXPECT_EQ(element.GetWorldPosition(), Vector3(3, 4, 5)) << "the first atomic's place";
    element.SetPosition(Vector3(7, 0, 0));
    EXPECT_EQ(*element.GetModel().GetPosition(), Vector3(7, 0, 0));
}

} // namespace
