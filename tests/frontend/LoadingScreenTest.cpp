// The loading screen on the built pictures: what it draws and shows between Begin and End
// on the null device, the background by language and its fallbacks, the render states
// it leaves, and on the GL device at 320 x 240 the screen half loaded under level 1's
// title and description.
#include "frontend/LoadingScreen.h"

#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "frontend/KeyBindings.h"
#include "game/GameParameters.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The same relative path is used under the working folder and under the run folder in CopyBuilt,
// so both must keep this layout.
constexpr const char* kPictures = "data/pc/Menu/pc";
constexpr const char* kBackground = "generic_english.tga";
constexpr const char* kBar = "loading_bar.tga";

// Drives the LoadingScreen singleton on a real or a null graphics device. A test first copies the
// pictures it wants, then calls Start, because nothing is provided by default and a missing
// picture is itself a case under test. The screen, texts, textures and graphics are singletons
// shared by the tests of the process, so TearDown has to undo whatever a test set up.
class LoadingScreenTest : public ::testing::Test {
protected:
    // The three aliases together resolve the screen's paths into kPictures:
    // "<PP>\Menu\<TP>\generic_german.tga" becomes data\pc\Menu\pc\generic_german.tga. The game
    // parameters are reset so that a language set by an earlier test does not carry over.
    void SetUp() override {
        fs::create_directories(kPictures);
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<TP>", "pc");
        RwInstallFileSystem();
        *GameParameters::Instance() = GameParameters();
    }
    // The order runs from users to providers. The loading screen ends while there is still a
    // device to present on, the text display exits before the fonts it was given are freed,
    // textures go before the graphics, and the window closes only after the graphics have exited.
    void TearDown() override {
        LoadingScreen::Instance()->End();
        TextDisplay::Instance()->Exit();
        fonts.clear();
        TextManager::Instance()->Clear();
        TextureManager::Instance()->Clear();
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetCamera(nullptr, false);
        // Start can stop at a failed assertion before it creates the camera, so there may be none
        // to destroy.
        if (graphics->GetPrimaryCamera()) {
            graphics->DestroyCamera();
        }
        graphics->Exit();
        // Start may have switched the singleton to the null device; putting GL back keeps that
        // choice from reaching later tests.
        graphics->SetDevice(kit::gfx::kDeviceGL);
        if (window) {
            testsupport::CloseHiddenWindow(window);
        }
        FileSystem* files = FileSystem::Instance();
        for (const char* alias : {"<PP>", "<CP>", "<TP>"}) {
            files->RemovePath(alias);
        }
        RwUninstallFileSystem();
    }

    // Brings one picture from the run folder into the working folder. Overwriting is allowed so
    // that a test can copy the same picture again in a loop, and a missing source throws, which
    // fails the test.
    static void CopyBuilt(const char* picture) {
        fs::copy_file(testsupport::RunFolder() + "/" + kPictures + "/" + picture, std::string(kPictures) + "/" + picture,
                      fs::copy_options::overwrite_existing);
    }
    // Must run after the pictures are copied and before anything is drawn. An ASSERT that fails
    // here returns from Start only; the calling test goes on.
    void Start(kit::gfx::DeviceKind device, int width, int height) {
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(device);
        if (device == kit::gfx::kDeviceGL) {
            window = testsupport::OpenHiddenWindow(width, height);
            ASSERT_NE(window, nullptr);
        }
        // The null device gets the address of a dummy int, a pointer that is not null. The member
        // window stays null in that case, so TearDown does not try to close a window that was
        // never opened.
        graphics->SetWindow(window ? window : &fakeWindow, -1);
        graphics->SetScreenSize(width, height);
        graphics->SetFullScreen(false);
        ASSERT_TRUE(graphics->Initialise());
        graphics->CreateCamera();
        TextureManager::Instance()->Init();
    }
    // Returned by reference, so a test can assign {} to it and count only what the next call adds.
    static kit::gfx::NullRecord& Record() { return kit::gfx::NullDeviceRecord(); }
    // A textured rectangle is drawn as its two triangles.
    static int Rects() { return int(Record().draws.size()) / kDrawsPerRect; }
    // The caller's own frame, as a loading step paints it.
    template <typename Draw> static void InCallersFrame(Draw draw) {
        // ShowProgress called with false neither opens nor presents a frame, so the caller has to
        // supply the BeginUpdate and EndUpdate around it.
        PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        ASSERT_TRUE(camera->BeginUpdate());
        draw();
        camera->EndUpdate();
    }
    // Also serves as the index of the second rectangle's first draw in the record.
    static constexpr int kDrawsPerRect = 2;

    int fakeWindow = 0;
    void* window = nullptr;
    // Owns the fonts, of which the text display receives only plain pointers; they have to live
    // until its Exit.
    std::vector<std::unique_ptr<Font>> fonts;
};

TEST_F(LoadingScreenTest, DrawsOnlyBetweenBeginAndEndAndRedrawsTheBackgroundEachShownFrame) {
    CopyBuilt(kBackground);
    CopyBuilt(kBar);
    Start(kit::gfx::kDeviceNull, 800, 600);
    LoadingScreen* screen = LoadingScreen::Instance();
    Record() = {};
    // Without a Begin the call has no effect, even when asked to present.
    screen->ShowProgress(5, true);
    EXPECT_EQ(Record().shows, 0);
    EXPECT_TRUE(Record().draws.empty());

    screen->Begin(15.0f, false);
    EXPECT_TRUE(screen->active);
    EXPECT_EQ(Record().shows, 1);
    ASSERT_EQ(Rects(), 1); // the background
    const int32_t backgroundRaster = Record().draws[0].textureRaster;

    int overlays = 0;
    // The counter is captured by reference while the screen is a singleton, so the overlay must
    // not be run once this test has returned.
    screen->SetOverlay([&overlays] { ++overlays; });
    struct Step {
        int segments;
        bool present;
        int shows, rects; // added by the call
    };
    // A presented step repaints the background and then its segments, so 3 gives 1 + 3 rectangles.
    // The step drawn in the caller's frame adds its 4 segments alone and no show. Asking for 25 is
    // cut to the bar's 20 segments, giving 1 + 20.
    const Step steps[] = {{3, true, 1, 1 + 3}, {4, false, 0, 4}, {25, true, 1, 1 + 20}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.segments);
        Record() = {};
        if (step.present) {
            screen->ShowProgress(step.segments, step.present);
        } else {
            InCallersFrame([&] { screen->ShowProgress(step.segments, step.present); });
        }
        EXPECT_EQ(Record().shows, step.shows);
        ASSERT_EQ(Rects(), step.rects);
        if (step.present) {
            EXPECT_EQ(Record().draws[0].textureRaster, backgroundRaster);
        }
    }
    // Only the two presented steps run the overlay; the one in the caller's frame leaves it out.
    EXPECT_EQ(overlays, 2);
    EXPECT_EQ(screen->highestProgress, LoadingScreen::kSegments);

    Record() = {};
    screen->End();
    EXPECT_FALSE(screen->active);
    // End presents three frames with nothing drawn in them. The count staying at 3 after the next
    // ShowProgress proves that the screen is inactive again.
    EXPECT_EQ(Record().shows, 3);
    EXPECT_TRUE(Record().draws.empty());
    screen->ShowProgress(5, true);
    EXPECT_EQ(Record().shows, 3);
    EXPECT_TRUE(Record().draws.empty());
    EXPECT_EQ(overlays, 2);
}

// The segments: 20 x 4 of the virtual screen, 25 apart from (275, 205), scaled.
TEST_F(LoadingScreenTest, TheSegmentsSitOnTheBarScaledToTheWindow) {
    CopyBuilt(kBar);
    Start(kit::gfx::kDeviceNull, 400, 300);
    LoadingScreen* screen = LoadingScreen::Instance();
    screen->Begin(6.0f, true);
    // Drops whatever Begin recorded, so that the first draw below belongs to the first segment.
    Record() = {};
    InCallersFrame([&] { screen->ShowProgress(2, false); });
    ASSERT_EQ(Rects(), 2);
    // Clip x of the first vertex: the left edge, at 400 pixels wide.
    const auto left = [](const kit::gfx::NullDraw& draw) {
        float x = draw.clip[0];
        for (size_t v = 0; v < draw.clip.size(); v += 4) {
            // A vertex takes four floats, and x divided by the fourth lies between -1 and 1 on the
            // screen. The return below maps that to pixels: -0.3125 becomes 0.6875 * 0.5 * 400 =
            // 137.5.
            x = std::min(x, draw.clip[v] / draw.clip[v + 3]);
        }
        return (x + 1.0f) * 0.5f * 400.0f;
    };
    // At 400 pixels the scale is one half: 275 becomes 137.5, and the next segment, 25 further on,
    // starts at 300 / 2 = 150.
    EXPECT_NEAR(left(Record().draws[0]), 137.5f, 0.5f);
    EXPECT_NEAR(left(Record().draws[kDrawsPerRect]), 150.0f, 0.5f);
}

TEST_F(LoadingScreenTest, TheBackgroundFallsBackToEnglishThenToBlackWithWarnings) {
    struct Case {
        const char* what;
        int language;
        bool englishThere;
        bool drawn;
        // A part of the expected log text, not the whole line.
        const char* warning; // empty for none
    };
    const Case cases[] = {
        {"no picture at all", 1, false, false, "the screen stays black"},
        {"english", 0, true, true, ""},
        {"language 7", 7, true, true, ""},
        {"no German picture", 1, true, true, "no <PP>\\Menu\\<TP>\\generic_german.tga"},
    };
    // The German picture is never copied, so language 1 has to fall back in each of its cases.
    // Language 7 uses the English picture without any warning.
    CopyBuilt(kBar);
    Start(kit::gfx::kDeviceNull, 800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is not there is no error, so the first pass needs no check.
        fs::remove(std::string(kPictures) + "/" + kBackground);
        if (c.englishThere) {
            CopyBuilt(kBackground);
        }
        GameParameters::Instance()->language = c.language;
        // The log grows over the whole run; remembering its length limits the search to what this
        // case's Begin writes.
        const size_t logged = testsupport::ReadLog().size();
        Record() = {};
        LoadingScreen::Instance()->Begin(15.0f, false);
        EXPECT_EQ(Rects(), c.drawn ? 1 : 0);
        // One frame is presented even when there is no picture to draw in it.
        EXPECT_EQ(Record().shows, 1);
        const std::string log = testsupport::ReadLog().substr(logged);
        if (*c.warning) {
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        } else {
            // Only lines of the loading screen count here; other code may log freely.
            EXPECT_EQ(log.find("LoadingScreen:"), std::string::npos) << log;
        }
        LoadingScreen::Instance()->End();
    }
}

TEST_F(LoadingScreenTest, TheRenderStatesAfterEndAreThoseBeforeBegin) {
    CopyBuilt(kBackground);
    CopyBuilt(kBar);
    Start(kit::gfx::kDeviceNull, 800, 600);
    const int states[] = {kit::gfx::kStateFog, kit::gfx::kStateZWrite, kit::gfx::kStateZTest,
                          kit::gfx::kStateSrcBlend, kit::gfx::kStateDestBlend, kit::gfx::kStateTextureRaster};
    // Fog is switched on because Begin switches it off. Had it been off beforehand, a screen that
    // forgot to restore it would pass unnoticed.
    kit::gfx::RenderStateSet(kit::gfx::kStateFog, 1);
    kit::gfx::RenderStateSet(kit::gfx::kStateZWrite, 1);
    std::vector<int32_t> before;
    for (int state : states) {
        int32_t value = 0;
        kit::gfx::RenderStateGet(state, value);
        before.push_back(value);
    }
    LoadingScreen* screen = LoadingScreen::Instance();
    screen->Begin(15.0f, false);
    // Starts at 1 so that a read which leaves the value untouched cannot pass for fog being off.
    int32_t fog = 1;
    kit::gfx::RenderStateGet(kit::gfx::kStateFog, fog);
    EXPECT_EQ(fog, 0);
    screen->ShowProgress(8, true);
    screen->End();
    for (size_t i = 0; i < std::size(states); ++i) {
        int32_t value = 0;
        kit::gfx::RenderStateGet(states[i], value);
        EXPECT_EQ(value, before[i]) << "state " << states[i];
    }
}

// Half loaded under level 1's title and description, as the race's load shows it.
TEST_F(LoadingScreenTest, HalfLoadedUnderLevelOnesDescription) {
    constexpr int kWidth = 320, kHeight = 240;
    CopyBuilt(kBackground);
    CopyBuilt(kBar);
    for (const char* folder : {"data/common/misc/fonts"}) {
        fs::create_directories(folder);
        fs::copy(testsupport::RunFolder() + "/" + folder, folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    fs::copy_file(testsupport::RunFolder() + "/data/common/text_english.csv", "data/common/text_english.csv");
    Start(kit::gfx::kDeviceGL, kWidth, kHeight);
    TextManager::Instance()->LoadTexts("english");
    TextDisplay* display = TextDisplay::Instance();
    display->Init();
    auto font = std::make_unique<Font>();
    ASSERT_TRUE(font->Load("<CP>\\misc\\fonts\\<TP>\\normal.tga", Font::kDefaultCharset));
    // The display gets the plain pointer. Moving the unique_ptr into the fixture's vector
    // afterwards does not change the font's address, so the pointer stays valid until TearDown.
    display->AddFont(font.get(), "default");
    fonts.push_back(std::move(font));

    TextManager* texts = TextManager::Instance();
    std::string description = texts->GetText(80001);
    // Works in place and has to come before the description is wrapped in tags and handed over.
    // The returned flag is not needed, as a text without placeholders is fine too.
    ReplaceKeyPlaceholders(description);
    LoadingScreen* screen = LoadingScreen::Instance();
    screen->Begin(15.0f, false);
    screen->SetOverlay(LoadingScreen::TitleAndDescription(
        "<scale 0.8><color 167 182 225>" + texts->GetText(80000) + "</color></scale>",
        "<scale 0.5><color 200 200 200>" + description + "</color></scale>"));
    // 10 of the 20 segments make the half. Presenting also runs the overlay set above, so the text
    // is in the frame that is then read back from the camera's raster.
    screen->ShowProgress(10, true);
    EXPECT_TRUE(testsupport::MatchesStoredPicture(
        "loading_screen_half", testsupport::ReadPicture(RwGraphics::Instance()->GetPrimaryCamera()->GetRaster())));
}

} // namespace
