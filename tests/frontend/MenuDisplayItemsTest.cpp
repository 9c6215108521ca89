// The display items of a screen: the label looks, images, origins, static texts and
// text areas, on the kit's null device with a two-glyph font.
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/TimeInfo.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/MenuImage.h"
#include "frontend/menu/MenuLabel.h"
#include "frontend/menu/MenuStaticText.h"
#include "kit/gfx/image.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/RenderUtil.h"
#include "render/TextDisplay.h"
#include "render/TextureManager.h"
#include "tests/frontend/MenuTestSupport.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// At this size one menu unit is one pixel, so a position written in an element can be compared
// directly with a drawn pixel. The camera, the text viewport and the default scale of the fixture
// all take these two values and must agree.
constexpr int kScreenWidth = 800, kScreenHeight = 600;

// The first element of a one-element screen, kept alive with its tree.
struct OneElement {
    // The element is parsed as the only child of a Screen root, which is why Get can ask for child
    // 0.
    explicit OneElement(const std::string& element)
        : root(menutest::Screen(std::string("<Screen>\n") + element + "</Screen>")) {}
    // The reference points into the tree that root owns, and an item keeps a pointer to the node
    // it was created from. A OneElement is therefore declared before the item, so that it is
    // destroyed after it.
    const XmlNode& Get() const { return root->GetChild(0); }
    std::unique_ptr<XmlNode> root;
};

// Counts the lines since the last ClearRecentLines. A test that clears just before a Create can
// read the result as that element's number of warnings.
size_t LogLines() { return Debug::Instance()->GetRecentLines().size(); }

// A screen of the registered item classes on the null device at 800 x 600, a font of
// glyphs "a" (4 x 5 pixels) and "b" (2 x 5) as "default", the primary camera drawing.
class MenuDisplayItems : public NullGraphics {
protected:
    // The graphics come up first because the font, the texture manager and the camera below are
    // used on top of them. The log is cleared last, so that a test counts none of the lines
    // written during the set-up.
    void SetUp() override {
        StartGraphics(kScreenWidth, kScreenHeight);
        RegisterFrontendClasses();
        // A 32-bit image takes four bytes a pixel, which is where the factor 4 in the pixel offset
        // below comes from.
        kit::gfx::Image* image = kit::gfx::ImageCreate(16, 6, 32);
        kit::gfx::ImageAllocatePixels(image);
        for (int y = 0; y <= 4; ++y) {
            // Columns 0 to 3 become the glyph "a" and columns 8 and 9 the glyph "b". The empty
            // columns between keep the two apart, and row 5 stays without ink below them.
            for (int x : {0, 1, 2, 3, 8, 9}) {
                // Just the fourth byte of a pixel, its alpha, is set. With a stride of 64, the
                // pixel at x = 8, y = 1 has its alpha at byte 64 + 32 + 3 = 99.
                image->pixels[size_t(y) * image->stride + size_t(x) * 4 + 3] = 255;
            }
        }
        ASSERT_TRUE(font.CreateFromImage(*image, "ab.tga", "ab"));
        kit::gfx::ImageDestroy(image);
        TextDisplay* display = TextDisplay::Instance();
        display->Init();
        display->AddFont(&font, "default");
        display->SetViewport(0.0f, 0.0f, float(kScreenWidth), float(kScreenHeight));
        TextureManager::Instance()->Init();
        camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(camera, false);
        // The update stays open until TearDown, so each render a test makes falls between
        // BeginUpdate and EndUpdate.
        ASSERT_TRUE(camera->BeginUpdate());
        ScaleTo(float(kScreenWidth), float(kScreenHeight));
        TimeInfo::Instance()->Reset();
        Debug::Instance()->ClearRecentLines();
    }
    // Undoes SetUp while the device still exists: the camera's update ends first and the base
    // class takes the graphics down last. The shared instances are emptied here because they
    // outlive the fixture, and a later test would otherwise find this one's font, textures and
    // time.
    void TearDown() override {
        camera->EndUpdate();
        TextDisplay::Instance()->Exit();
        TextureManager::Instance()->Clear();
        TimeInfo::Instance()->Reset();
        NullGraphics::TearDown();
    }
    // Takes a screen size in pixels and turns it into the menu's two scale factors. With 1600 by
    // 1200 an area at 100,100 is placed at 200,200.
    void ScaleTo(float width, float height) {
        screen.SetScale(width * Menu::kScalePerWidth, height * Menu::kScalePerHeight);
    }
    // Goes straight to the shown state, so the items stand in place without a slide offset and can
    // be checked at the positions written in their elements. A test of the slide starts its own
    // transition afterwards.
    void Load(const std::string& items) {
        ASSERT_TRUE(screen.Load(menutest::Screen("<Screen>\n" + items + "</Screen>")));
        screen.StartTransition(Menu::kTransitionShown);
    }
    // What one render of the screen draws.
    std::vector<kit::gfx::NullDraw> Render() {
        // The device record keeps growing from draw to draw, so it is emptied first. The result is
        // a copy, which a later render leaves untouched.
        kit::gfx::NullDeviceRecord().draws.clear();
        screen.Render();
        return kit::gfx::NullDeviceRecord().draws;
    }
    // The leftmost vertex of a 2-D draw in pixels of the 800 x 600 camera.
    static float Left(const kit::gfx::NullDraw& draw) {
        // Starts beyond any screen position so that the first vertex replaces it. A draw without
        // vertices would return this value.
        float left = 1e9f;
        for (size_t i = 0; i < draw.clip.size(); i += 4) {
            // Each vertex has four clip values, x, y, z and w. Dividing x by w gives -1 at the
            // left edge and 1 at the right, so -0.75 becomes 0.25 * 0.5 * 800 = 100 pixels.
            left = std::min(left, (draw.clip[i] / draw.clip[i + 3] + 1.0f) * 0.5f * float(kScreenWidth));
        }
        return left;
    }
    // Within a pixel (the 2-D draws sit on pixel centres).
    static constexpr float kPixel = 1.0f;
    // A rectangle is drawn as two triangles, the first holding its left edge.
    static constexpr size_t kDrawsPerRectangle = 2;
    static int Alpha(const kit::gfx::NullDraw& draw) { return int(draw.colours.front() >> 24); }

    // The text display is given the address of this font. It has to stay alive until TearDown
    // calls Exit on the display, which a fixture member does.
    Font font;
    Camera* camera = nullptr;
    menutest::RecordingMenu screen;
};

// ---------------------------------------------------------------------------------------
// Label looks

TEST(MenuLabel, ColourTagsAreNeutralisedInAnyCaseAndTheLooksWrapTheLabel) {
    // Just the tag's name is replaced; its numbers and the text around it stay. This lets an outer
    // colour win, since the label's own colour tags no longer count as colour.
    EXPECT_EQ(MenuLabel::Neutralised("<COLOR 1 2 3>a</Color> <color 4 5 6>b</color>"),
              "<ignore 1 2 3>a</ignore> <ignore 4 5 6>b</ignore>");
    EXPECT_EQ(MenuLabel::Neutralised("<color>"), "<ignore>");
    EXPECT_EQ(MenuLabel::Neutralised("no tags"), "no tags");

    const std::string red = "<color 255 0 0>Go</color>";
    // The looks rank as the cases show. Alter wraps the label in white and leaves its own tags
    // alone, even when disabled. Highlight and disabled neutralise the inner tags so that their
    // colour covers the whole label. The fourth number is the pulse: 255 at 0.25 seconds, 55 at
    // 0.75 and 155 at 0. With noglow an altered label stays at 255 even at 0.75 seconds, where the
    // pulse would give 55.
    struct Case {
        const char* what;
        // An empty look means enabled with nothing else set, as the plain case relies on it
        // returning the label unchanged.
        MenuLabel::Look look;
        float seconds;
        std::string shown;
    } cases[] = {
        {"plain", {}, 0.25f, red},
        {"alter pulses white at its peak", {.alter = true}, 0.25f,
         "<color 255 255 255 255>" + red + "</color>"},
        {"alter without glow is steady white", {.alter = true, .noglow = true}, 0.75f,
         "<color 255 255 255 255>" + red + "</color>"},
        {"highlight pulses whatever noglow says", {.noglow = true, .highlight = true}, 0.75f,
         "<color 255 255 255 55><ignore 255 0 0>Go</ignore></color>"},
        {"disabled with tags is rust", {.enabled = false}, 0.0f,
         "<color 101 38 0><ignore 255 0 0>Go</ignore></color>"},
        {"disabled alter keeps the glow", {.alter = true, .enabled = false}, 0.0f,
         "<color 255 255 255 155>" + red + "</color>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuLabel::Decorated(red, c.look, c.seconds), c.shown) << c.what;
    }
    // A disabled label without colour tags turns grey at half alpha, whereas the same look on a
    // tagged label gives the rust colour above.
    EXPECT_EQ(MenuLabel::Decorated("Go", {.enabled = false}, 0.0f), "<color 128 128 128 128>Go</color>");
}

TEST(MenuLabel, ThePulseSwingsBetween55And255OnceASecond) {
    // The values fit 155 + 100 * sin(2 * pi * seconds): 155 at 0, 255 a quarter of a second in, 55
    // at three quarters. The entry at 1.25 repeats the one at 0.25 and so proves the period of one
    // second.
    struct Case {
        float seconds;
        int alpha;
    } cases[] = {{0.0f, 155}, {0.25f, 255}, {0.5f, 155}, {0.75f, 55}, {1.25f, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(MenuLabel::PulseAlpha(c.seconds), c.alpha) << c.seconds;
    }
}

// ---------------------------------------------------------------------------------------
// Attributes

TEST_F(MenuDisplayItems, ImagesReadTheirAttributesAndKeepAMalformedNumber) {
    // A malformed attribute is dropped as a whole with one warning: "255,0" leaves the colour
    // white instead of taking over its red. Three numbers are a full colour with alpha 255, while
    // five numbers or a value above 255 are refused. The filter mode is matched by exact case, and
    // "Nearest" falls back to the default without a warning.
    struct Case {
        const char* element;
        MenuRect rect;
        int rgba[4];
        bool nearest;
        int fadeMode;
        size_t warnings;
    } cases[] = {
        {R"(<Image position="10,20" size="30,40"/>)", {10, 20, 30, 40}, {255, 255, 255, 255}, false,
         MenuItem::kFadeScrollRight, 0},
        {R"(<Image color="255,0,0"/>)", {}, {255, 0, 0, 255}, false, MenuItem::kFadeScrollRight, 0},
        {R"(<Image color="10,20,30,40" fademode="none"/>)", {}, {10, 20, 30, 40}, false, MenuItem::kFadeNone, 0},
        {R"(<Image filtermode="nearest"/>)", {}, {255, 255, 255, 255}, true, MenuItem::kFadeScrollRight, 0},
        {R"(<Image filtermode="Nearest"/>)", {}, {255, 255, 255, 255}, false, MenuItem::kFadeScrollRight, 0},
        {R"(<Image position="12;5"/>)", {}, {255, 255, 255, 255}, false, MenuItem::kFadeScrollRight, 1},
        {R"(<Image color="255,0"/>)", {}, {255, 255, 255, 255}, false, MenuItem::kFadeScrollRight, 1},
        {R"(<Image color="256,0,0"/>)", {}, {255, 255, 255, 255}, false, MenuItem::kFadeScrollRight, 1},
        {R"(<Image color="1,2,3,4,5"/>)", {}, {255, 255, 255, 255}, false, MenuItem::kFadeScrollRight, 1},
    };
    for (const Case& c : cases) {
        OneElement element(c.element);
        // Cleared for each case, so that the count at the end of the loop belongs to this element
        // alone.
        Debug::Instance()->ClearRecentLines();
        MenuImage image;
        image.Create(element.Get());
        const MenuRect rect = image.GetRect();
        EXPECT_EQ(rect.x, c.rect.x) << c.element;
        EXPECT_EQ(rect.y, c.rect.y) << c.element;
        EXPECT_EQ(rect.width, c.rect.width) << c.element;
        EXPECT_EQ(rect.height, c.rect.height) << c.element;
        // Both sides pass through the same byte conversion, which is why exact equality can be
        // asked of the floats.
        const Color expected = Color::FromBytes(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
        EXPECT_EQ(image.GetColour().r, expected.r) << c.element;
        EXPECT_EQ(image.GetColour().g, expected.g) << c.element;
        EXPECT_EQ(image.GetColour().a, expected.a) << c.element;
        EXPECT_EQ(image.HasNearestFilter(), c.nearest) << c.element;
        // An item that has just been created is static, and a static item has no slide offset
        // whatever its fade mode.
        EXPECT_EQ(image.GetFadeOffset(), 0.0f) << c.element;
        EXPECT_EQ(LogLines(), c.warnings) << c.element;
    }
}

TEST_F(MenuDisplayItems, StaticTextsReadTheirAttributesInOrder) {
    // Square brackets stand for the angle brackets of a tag. Without an alter attribute the alter
    // text is the text with its colour tags neutralised, and a given one is taken as it is. Case
    // matters for noglow, where "TRUE" does not count, but not for halign, where "RIGHT" does. An
    // unknown halign warns once and leaves the alignment as not given.
    struct Case {
        const char* element;
        std::string text, alterText;
        bool halignGiven;
        int halign;
        bool noglow;
        float minArea[2];
        size_t warnings;
    } cases[] = {
        {R"(<StaticText text="[color 255 0 0]Go[/COLOR]"/>)", "<color 255 0 0>Go</COLOR>",
         "<ignore 255 0 0>Go</ignore>", false, 0, false, {0, 0}, 0},
        {R"(<StaticText text="a" alter="b" noglow="true"/>)", "a", "b", false, 0, true, {0, 0}, 0},
        {R"(<StaticText noglow="TRUE" halign="RIGHT"/>)", "", "", true, MenuStaticText::kAlignRight, false, {0, 0}, 0},
        {R"(<StaticText halign="Center" minArea="200,40"/>)", "", "", true, MenuStaticText::kAlignCenter, false,
         {200, 40}, 0},
        {R"(<StaticText halign="middle"/>)", "", "", false, 0, false, {0, 0}, 1},
        {R"(<StaticText minArea="wide"/>)", "", "", false, 0, false, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        OneElement element(c.element);
        Debug::Instance()->ClearRecentLines();
        MenuStaticText text;
        text.Create(element.Get());
        EXPECT_EQ(text.GetText(), c.text) << c.element;
        EXPECT_EQ(text.GetAlterText(), c.alterText) << c.element;
        EXPECT_EQ(text.IsHalignGiven(), c.halignGiven) << c.element;
        EXPECT_EQ(text.GetHalign(), c.halign) << c.element;
        EXPECT_EQ(text.HasNoGlow(), c.noglow) << c.element;
        EXPECT_EQ(text.GetMinArea()[0], c.minArea[0]) << c.element;
        EXPECT_EQ(text.GetMinArea()[1], c.minArea[1]) << c.element;
        // Stops the test on a wrong count. The check after the loop takes the first log line for
        // the "middle" element, and this has already shown that there is one.
        ASSERT_EQ(LogLines(), c.warnings) << c.element;
    }
    // The loop checks how many warnings come, not their wording, so one failing element is created
    // again with an empty log to read its message.
    Debug::Instance()->ClearRecentLines();
    OneElement unknown(R"(<StaticText halign="middle"/>)");
    MenuStaticText text;
    text.Create(unknown.Get());
    EXPECT_NE(Debug::Instance()->GetRecentLines().front().find(
                  "MenuStaticText::Create: Unknown halign parameter: middle"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Images

TEST_F(MenuDisplayItems, AnImagePulsesWithItsAlterFlagOverTheDisabledHalfAlpha) {
    OneElement element(R"(<Image color="255,0,0"/>)");
    MenuImage image;
    image.Create(element.Get());
    // The three stages build on one image: enabled it is opaque, disabled it takes the fixed lower
    // alpha, and with the alter flag the pulse replaces that alpha although the image is still
    // disabled.
    EXPECT_EQ(image.GetDrawnColour(0.25f).a, 1.0f);
    image.Disable();
    EXPECT_EQ(image.GetDrawnColour(0.25f).a, MenuImage::kDisabledAlpha);
    image.SetAlter(true);
    struct Case {
        float seconds;
        int alpha;
    } cases[] = {{0.0f, 155}, {0.25f, 255}, {0.75f, 55}};
    for (const Case& c : cases) {
        // The added 0.5 rounds to the nearest byte. A float for 55 / 255 may multiply back to
        // slightly less than 55, which a plain cast would cut to 54.
        EXPECT_EQ(int(image.GetDrawnColour(c.seconds).a * 255.0f + 0.5f), c.alpha) << c.seconds;
    }
    // What is drawn: the red tint at the running time's pulse.
    Load(R"(<Image color="255,0,0" size="100,100"/>)");
    screen.GetItemAt(0).Disable();
    screen.GetItemAt(0).SetAlter(true);
    // SetUp reset the clock, so the running time is now 0.75 seconds, the low point of the pulse.
    TimeInfo::Instance()->Update(0.75f);
    const std::vector<kit::gfx::NullDraw> draws = Render();
    ASSERT_EQ(draws.size(), kDrawsPerRectangle);
    // The colour is packed with alpha in the top byte, then red, green and blue. 0x37 is 55, the
    // pulse's lowest value, over full red.
    EXPECT_EQ(draws[0].colours.front(), 0x37FF0000u);
}

TEST_F(MenuDisplayItems, ImagesWithoutATextureAreTheirColourAndAMissingTextureDrawsNothing) {
    Load(R"(<Image size="100,100" color="0,0,255,128"/>
            <Image texture="none_such.tga" size="100,100"/>)");
    const auto& lines = Debug::Instance()->GetRecentLines();
    // Asserted before the line is read, because front() needs a list that is not empty. The image
    // without a texture attribute adds no line of its own.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("Menu\\Screens\\<TP>\\none_such.tga does not load"), std::string::npos)
        << lines.front();
    const std::vector<kit::gfx::NullDraw> draws = Render();
    // Just the first image's two triangles are there; the one whose texture is missing adds none,
    // not even a plain rectangle.
    ASSERT_EQ(draws.size(), kDrawsPerRectangle);
    EXPECT_EQ(draws[0].textureRaster, 0);
    // Alpha 128 is 0x80 and blue 255 is 0xFF, so the element's colour arrives unchanged.
    EXPECT_EQ(draws[0].colours.front(), 0x800000FFu);
    EXPECT_EQ(LogLines(), 1u); // nothing more at a render
}

TEST_F(MenuDisplayItems, SetTextureFetchesOnlyWhenThePathChanges) {
    OneElement element(R"(<Image texture="first.tga"/>)");
    MenuImage image;
    image.Create(element.Get());
    ASSERT_EQ(LogLines(), 1u); // every fetch of a missing texture says so
    // The same name again causes no second fetch, even though the first one found nothing. A
    // failed load is therefore not retried until the path changes.
    image.SetTexture("first.tga");
    EXPECT_EQ(LogLines(), 1u);
    // The stored path includes the screens folder in front of the name, and its path tokens are
    // still unexpanded.
    EXPECT_EQ(image.GetTexturePath(), "<PP>\\Menu\\Screens\\<TP>\\first.tga");
    image.SetTexture("second.tga");
    EXPECT_EQ(LogLines(), 2u);
    EXPECT_EQ(image.GetTexturePath(), "<PP>\\Menu\\Screens\\<TP>\\second.tga");
}

TEST_F(MenuDisplayItems, OriginsMoveTheImagesAfterThemUpToTheNextOrigin) {
    Load(R"(<Image position="10,0" size="5,5"/>
            <Origin position="100,0"/>
            <Image position="10,0" size="5,5"/>
            <Origin position="200,0"/>
            <Image position="10,0" size="5,5"/>
            <StaticText position="10,0" text="a"/>)");
    screen.GetItemAt(3).Hide(); // an Origin moves the screen shown or not
    // The second frame shows that the origin starts afresh with each render. If the last one
    // carried over, the first image would be drawn at 210 instead of 10.
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<kit::gfx::NullDraw> draws = Render();
        // Three images of two triangles each and one draw for the text's single glyph make seven.
        ASSERT_EQ(draws.size(), 3 * kDrawsPerRectangle + 1);
        EXPECT_NEAR(Left(draws[0]), 10.0f, kPixel) << frame;
        EXPECT_NEAR(Left(draws[kDrawsPerRectangle]), 110.0f, kPixel) << frame;
        // An origin replaces the one before it: 200 + 10 = 210, not 310.
        EXPECT_NEAR(Left(draws[2 * kDrawsPerRectangle]), 210.0f, kPixel) << frame;
        EXPECT_NEAR(Left(draws.back()), 10.0f, kPixel) << frame; // texts take no origin
    }
}

TEST_F(MenuDisplayItems, TheSlideMovesAnImage) {
    Load(R"(<Image position="300,0" size="5,5"/>)");
    // No update follows, so the slide is still at its very start and the image stands the whole
    // fade distance to the left of its place.
    screen.StartTransition(Menu::kTransitionFadingIn);
    std::vector<kit::gfx::NullDraw> draws = Render();
    ASSERT_EQ(draws.size(), kDrawsPerRectangle);
    EXPECT_NEAR(Left(draws[0]), 300.0f - MenuItem::kFadeDistance, kPixel);
}

// ---------------------------------------------------------------------------------------
// Texts

TEST_F(MenuDisplayItems, AStaticTextIsAtLeastItsMinimumAreaAndItsAlignmentHoldsForItself) {
    Load(R"(<StaticText position="100,50" text="ab" minArea="200,40"/>
            <StaticText position="0,100" text="ab" halign="right"/>
            <StaticText position="0,200" text="abababab abababab abababab"/>)");
    // The rectangles below are read after a render because drawing a text is what lays it out.
    Render();
    const MenuRect small = screen.GetItemAt(0).GetRect();
    EXPECT_FLOAT_EQ(small.x, 100.0f);
    EXPECT_FLOAT_EQ(small.y, 50.0f);
    // The two small glyphs take far less than 200 by 40, so the rectangle is exactly the minimum
    // area.
    EXPECT_FLOAT_EQ(small.width, 200.0f);
    EXPECT_FLOAT_EQ(small.height, 40.0f);
    // Right-aligned in the whole screen, then back to the left for the next text.
    const MenuRect right = screen.GetItemAt(1).GetRect();
    // The element's x is 0, yet the text's right edge lies at 800: the alignment works against the
    // whole print rectangle.
    EXPECT_FLOAT_EQ(right.x + right.width, float(kScreenWidth));
    EXPECT_FLOAT_EQ(screen.GetItemAt(2).GetRect().x, 0.0f);
    // Twelve of each glyph come to 12 * 4 + 12 * 2 = 72 pixels at the fixture's glyph sizes, so 40
    // is a loose lower bound.
    EXPECT_GT(screen.GetItemAt(2).GetRect().width, 40.0f);
}

TEST_F(MenuDisplayItems, ATextAreaScalesItsRectangleForTheTextsAfterIt) {
    struct Case {
        float width, height;
        float expected[4];
    } cases[] = {
        {800, 600, {100, 100, 600, 400}},
        {1600, 1200, {200, 200, 1200, 800}},
    };
    // Loaded once, before the scale changes. The second case therefore passes only if the area
    // applies the scale when it renders and not when it loads.
    Load(R"(<TextArea position="100,100" size="600,400"/>
            <StaticText text="ab"/>)");
    for (const Case& c : cases) {
        ScaleTo(c.width, c.height);
        // The area is in force while the text after it draws...
        screen.GetItemAt(0).Render();
        float rect[4];
        // Rendering the area by itself leaves its rectangle set, which is what makes it readable
        // here. A render of the whole screen puts the earlier rectangle back at its end.
        TextDisplay::Instance()->GetPrintRect(rect);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(rect[i], c.expected[i]) << c.width << " " << i;
        }
        // ...which is laid out inside it.
        TextDisplay::Instance()->SetPrintRect(0, 0, 800, 600);
        // The print rectangle was just set back to the full screen, so the text's position must
        // come from the area drawn in this render and not from the direct call above.
        Render();
        EXPECT_FLOAT_EQ(screen.GetItemAt(1).GetRect().x, c.expected[0]) << c.width;
        EXPECT_FLOAT_EQ(screen.GetItemAt(1).GetRect().y, c.expected[1]) << c.width;
    }
}

TEST_F(MenuDisplayItems, TheScreenPutsBackThePrintRectangleAndAlignmentItFound) {
    Load(R"(<TextArea position="100,100" size="600,400"/>
            <StaticText text="ab" halign="center"/>)");
    TextDisplay* display = TextDisplay::Instance();
    // Four odd values that neither the area nor a reset to the full screen would produce, so a
    // match means that they were really put back.
    display->SetPrintRect(1, 2, 3, 4);
    // Differs from the centre alignment of the text, so an alignment left behind by the text would
    // be noticed.
    display->defaultHorizontalAlignment = TextDisplay::kAlignRight;
    Render();
    float rect[4];
    display->GetPrintRect(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(display->defaultHorizontalAlignment, TextDisplay::kAlignRight);
}

TEST_F(MenuDisplayItems, AStaticTextShowsItsLooksWithTheScreensVariables) {
    Load(R"(<StaticText text="[color 255 0 0]%who%[/color]"/>)");
    // Set after Load, so the name has to be replaced when the label is asked for, not when the
    // element is read.
    screen.textVariables["%who%"] = "ab";
    auto& text = static_cast<MenuStaticText&>(screen.GetItemAt(0));
    text.SetAlter(true);
    // An altered item shows its alter text, in which the tags were neutralised at Create. That is
    // why the inner tag is "ignore" here, although the alter look itself leaves a label's tags
    // alone.
    EXPECT_EQ(text.GetLabel(0.25f), "<color 255 255 255 255><ignore 255 0 0>ab</ignore></color>");
    text.SetAlter(false);
    text.Disable();
    EXPECT_EQ(text.GetLabel(0.25f), "<color 101 38 0><ignore 255 0 0>ab</ignore></color>");
    // Enabled again before the highlight is set, so the last label tests the highlight by itself.
    text.Enable();
    text.SetHighlight(true);
    EXPECT_EQ(text.GetLabel(0.75f), "<color 255 255 255 55><ignore 255 0 0>ab</ignore></color>");
    // Hidden, it draws nothing.
    text.Hide();
    // Checked last, with the highlight still on: being hidden wins over the looks.
    EXPECT_TRUE(Render().empty());
}

// Two missing ids, one after the other, so that the log's count of repeats cannot
// hide a line per draw.
TEST_F(MenuDisplayItems, ATextIdMissingFromTheTableIsLoggedOncePerScreenHoweverOftenItIsDrawn) {
    // Fetches the log anew at each call, so it can be used again after more renders. It counts
    // lines, and the log is not cleared in between, so the numbers add up over the test.
    const auto reports = [](const std::string& id) {
        const auto& lines = Debug::Instance()->GetRecentLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find("Text #" + id) != std::string::npos; });
    };
    Load(R"(<StaticText text="%99901%"/><StaticText text="%99902% b"/>)");
    for (int frame = 0; frame < 600; ++frame) {
        Render();
    }
    EXPECT_EQ(reports("99901"), 1);
    EXPECT_EQ(reports("99902"), 1);
    const std::string shown = static_cast<MenuStaticText&>(screen.GetItemAt(1)).GetLabel(0.0f);
    // A missing id is shown as its number in brackets, and the rest of the label stays behind it.
    EXPECT_NE(shown.find("(#99902) b"), std::string::npos) << shown;
    // The memory of what was reported belongs to a screen's load. A second menu with the same id
    // adds one line in its two renders, which takes the count from 1 to 2.
    menutest::RecordingMenu again;
    ASSERT_TRUE(again.Load(menutest::Screen(R"(<Screen><StaticText text="%99901%"/></Screen>)")));
    again.StartTransition(Menu::kTransitionShown);
    again.Render();
    again.Render();
    EXPECT_EQ(reports("99901"), 2) << "a screen loaded again says it again";
}

TEST_F(MenuDisplayItems, AHiddenValueButtonDrawsNothingAndKeepsItsRectangle) {
    int value = 1;
    // Both buttons refer to this variable by the name "v" in their value attribute, so it is
    // registered before they are loaded.
    screen.RegisterVariable("v", &value);
    Load(R"(<StaticText name="shown" position="300,0" text="ab"/>
            <ToggleButton name="toggle" position="100,100" text="ab" selectedText="ab" value="v" maxValue="2" target="shown"/>
            <GridButton name="grid" position="100,200" text="ab" selectedText="ab" value="v" maxValue="2" target="shown"/>)");
    for (const char* name : {"toggle", "grid"}) {
        MenuItem& button = *screen.GetItem(name);
        screen.SelectItem(name);
        // The button is rendered by itself and not through the fixture's Render, so the record has
        // to be emptied by hand here and again after the Hide.
        kit::gfx::NullDeviceRecord().draws.clear();
        button.Render();
        EXPECT_FALSE(kit::gfx::NullDeviceRecord().draws.empty()) << name;
        // A copy, so that the comparison after the hidden render is with the old values and not
        // with the button's current rectangle.
        const MenuRect drawn = button.GetRect();
        // Without a real width the later comparison could pass on two rectangles of zeros.
        EXPECT_GT(drawn.width, 0.0f) << name;
        button.Hide();
        kit::gfx::NullDeviceRecord().draws.clear();
        button.Render();
        EXPECT_TRUE(kit::gfx::NullDeviceRecord().draws.empty()) << name;
        EXPECT_EQ(button.GetRect().x, drawn.x) << name;
        EXPECT_EQ(button.GetRect().width, drawn.width) << name;
        EXPECT_TRUE(button.IsSelectable()) << name; // hidden, still selectable
    }
}

} // namespace

// As the fuzz target runs them: no graphics, no font, no model cache.
TEST(MenuDisplayItemsHeadless, AScreenOfEveryItemLoadsUpdatesAndRendersWithoutGraphics) {
    // No fixture runs for this test, so it registers the item classes itself.
    RegisterFrontendClasses();
    // The path is set on the shared file system and taken away again at the end, so that other
    // tests do not inherit it.
    FileSystem::Instance()->SetPath("<CP>", "data\\common");
    menutest::RecordingMenu screen;
    ASSERT_TRUE(screen.Load(
        XmlParser::ParseGameFile(testsupport::FixturesFolder() + "/menu/screen_every_item.xml", true)));
    // Guards against a screen that loads but drops items, which would let the renders below pass
    // without exercising them.
    EXPECT_GT(screen.GetItemCount(), 20);
    // Each phase gets one update and one render. There is nothing to compare afterwards: the test
    // passes if no item depends on the missing graphics.
    for (int transition : {Menu::kTransitionFadingIn, Menu::kTransitionShown, Menu::kTransitionFadingOut}) {
        screen.StartTransition(transition);
        screen.Update(0.1f);
        screen.Render();
    }
    FileSystem::Instance()->RemovePath("<CP>");
}
