// The credits in the menu state on the shipped screens and pictures: which lines and logo
// plates draw at which heights (null device), where their end leads and that the screen
// changes in the update after the drawing found them over, and on the GL device at
// 400 x 300 the credits mid-scroll and the silver end screen.
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "frontend/GameBrisanMenu.h"

#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "core/VideoPlayer.h"
#include "frontend/menu/Menu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "tests/frontend/MenuStateSetUp.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kSettleFrames = 60;
constexpr int kWidth = 400, kHeight = 300;
constexpr int kVkEscape = 27;
constexpr const char* kCreditsScreen = "credits";

class Credits : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CopyRunData();
        ASSERT_TRUE(SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt"));
        menutest::InstallDataPaths();
        *GameParameters::Instance() = GameParameters();
        RegisterFrontendClasses();
        VideoPlayer::Install(&noVideos);
        menutest::UseDevice(kit::gfx::kDeviceNull, &fakeWindow, kWidth, kHeight);
    }
    void TearDown() override {
        state.reset();
        VideoPlayer::Install(nullptr);
        menutest::ReleaseDevices();
        if (window) {
            testsupport::CloseHiddenWindow(window);
        }
        menutest::RemoveDataPaths();
    }
    void UseGL() {
        window = testsupport::OpenHiddenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        menutest::UseDevice(kit::gfx::kDeviceGL, window, kWidth, kHeight);
    }
    // The menus opened on `screen`, faded in.
    void Open(const char* screen) {
        GameParameters::Instance()->firstStart = false;
        GameParameters::Instance()->SetNextMenu(screen);
        state = std::make_unique<GameBrisanMenu>();
        state->Init();
        Frames(kSettleFrames);
        ASSERT_EQ(Screen(), screen);
        ASSERT_EQ(BrisanMenu::Instance()->GetScreen()->GetTransitionState(), Menu::kTransitionShown);
    }
    void Frame(float dt = kFrame) {
        KeyboardInput::Instance()->Update(dt);
        InputController::Instance()->Update(dt);
        state->Update(dt);
        state->Render();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    static std::string Screen() { return BrisanMenu::Instance()->menu; }
    static testsupport::Picture Window() {
        return testsupport::ReadPicture(RwGraphics::Instance()->GetPrimaryCamera()->GetRaster());
    }

    VideoPlayer noVideos; // the intro is not these tests' business
    int fakeWindow = 0;
    void* window = nullptr;
    std::unique_ptr<GameBrisanMenu> state;
};

// The draws of one rendered frame with the credits scrolled to `scroll`: logo plates
// (textured rectangles, two triangles each) and printed words (glyph batches).
struct Drawn {
    int quads = 0, prints = 0;
};
Drawn DrawAt(GameBrisanMenu& menus, float scroll) {
    BrisanMenu::Instance()->creditsScroll = scroll;
    kit::gfx::NullDeviceRecord() = {};
    menus.Render();
    Drawn drawn;
    for (const kit::gfx::NullDraw& draw : kit::gfx::NullDeviceRecord().draws) {
        const bool triangle = draw.vertexCount == 4 && draw.indexCount == 3;
        drawn.quads += triangle && draw.textureRaster != 0 ? 1 : 0;
        drawn.prints += triangle ? 0 : 1;
    }
    drawn.quads /= 2;
    return drawn;
}

// Lines 35 apart from 700 - scroll: a logo, a text line, a logo past the last plate, and
// logo 1, whose plate the second case takes away.
TEST_F(Credits, LinesAndLogosDrawOnlyInsideTheirHeights) {
    testsupport::WriteFile("data/pc/text_extra_english.csv",
                           "99999;LOGO 0\n99999;ONE LINE\n99999;LOGO 6\n99999;LOGO 1\n");
    for (bool withLogoOne : {true, false}) {
        SCOPED_TRACE(withLogoOne ? "every plate" : "no plate 1");
        if (!withLogoOne) {
            fs::remove("data/pc/Menu/Screens/Textures/logo_1.tga");
        }
        Open(kCreditsScreen);
        const int plates = withLogoOne ? 2 : 1;
        const Drawn none = DrawAt(*state, 0.0f); // every line below the window
        struct Case {
            const char* what;
            float scroll;
            int plates; // over `none`
            bool text;
        };
        const Case cases[] = {
            {"the first line at 600", 100.0f, 0, false},
            {"everything inside", 700.0f, plates, true},
            // Lines at -416, -381, -346 and -311: the first is out, the text line is too
            // high for text, logo 6 is none, logo 1 still draws.
            {"the first line at -416", 1116.0f, withLogoOne ? 1 : 0, false},
            {"all above the window", 2000.0f, 0, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Drawn drawn = DrawAt(*state, c.scroll);
            EXPECT_EQ(drawn.quads - none.quads, c.plates);
            EXPECT_EQ(drawn.prints > none.prints, c.text);
        }
        state.reset();
    }
}

TEST_F(Credits, ScrollFiftyASecondAndEndInTheNextUpdateWhereTheyWereOpenedFrom) {
    struct Case {
        const char* what;
        bool atTheEnd;
        int goldTracks;
        const char* next;
    };
    const Case cases[] = {
        {"from the options", false, 24, "options"},
        {"at the end with every gold", true, 24, "main"},
        {"at the end without every gold", true, 23, "endscreen_silver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(kCreditsScreen);
        BrisanMenu* menu = BrisanMenu::Instance();
        EXPECT_NEAR(menu->creditsScroll, kSettleFrames * kFrame * 50.0f, 0.1f);
        GameParameters* parameters = GameParameters::Instance();
        parameters->creditsAtEnd = c.atTheEnd;
        SaveData* record = parameters->GetSaveData(true);
        record->GetCurrentProfile().goldTracks = 0;
        for (int track = 1; track <= c.goldTracks; ++track) {
            record->SetGoldTrack(track);
        }
        menu->lastSubOption = 0;
        menu->creditsScroll = 5000.0f; // the last line far above the window
        state->Render();
        EXPECT_EQ(Screen(), kCreditsScreen);
        EXPECT_EQ(menu->GetPendingMenu(), "");
        Frames(kSettleFrames);
        EXPECT_EQ(Screen(), c.next);
        EXPECT_FALSE(parameters->creditsAtEnd);
        EXPECT_EQ(menu->lastSubOption, c.atTheEnd ? 0 : BrisanMenu::kCreditsOptionsRow);
        if (!c.atTheEnd) {
            EXPECT_EQ(menu->GetScreen()->GetSelectedItem()->GetName(), "suboption9");
        }
        state.reset();
        *parameters = GameParameters();
    }
}

TEST_F(Credits, TheOptionsOpenThemAndBackLeavesThemMidScroll) {
    BrisanMenu* menu = BrisanMenu::Instance();
    menu->lastSubOption = BrisanMenu::kCreditsOptionsRow; // the options open on CREDITS
    Open("options");
    ASSERT_EQ(menu->GetScreen()->GetSelectedItem()->GetName(), "suboption9");
    KeyboardInput::Instance()->OnKeyDown(13);
    Frame();
    KeyboardInput::Instance()->OnKeyUp(13);
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), kCreditsScreen);
    EXPECT_LT(menu->creditsScroll, 100.0f); // InitCredits started them afresh
    KeyboardInput::Instance()->OnKeyDown(kVkEscape);
    Frame();
    KeyboardInput::Instance()->OnKeyUp(kVkEscape);
    Frames(kSettleFrames);
    EXPECT_EQ(Screen(), "options");
    EXPECT_EQ(menu->GetScreen()->GetSelectedItem()->GetName(), "suboption9");
}

TEST_F(Credits, PicturesOfTheCreditsMidScrollAndTheSilverEnd) {
    UseGL();
    TimeInfo::Instance()->Reset();
    TimeInfo::Instance()->Update(0.25f); // the selected button's pulse at its peak
    Open(kCreditsScreen);
    BrisanMenu::Instance()->creditsScroll = 800.0f;
    state->Render();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_credits_scrolling", Window()));
    state.reset();
    Open("endscreen_silver");
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_endscreen_silver", Window()));
    TimeInfo::Instance()->Reset();
}

} // namespace
