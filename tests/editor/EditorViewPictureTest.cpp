// What the editor draws over the game picture, read back from the shown window: a
// 320 x 240 window whose top strip holds the menu bar, a black game area below it.
#include "editor/EditorFrame.h"
#include "editor/EditorView.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/raster.h"
#include "kit/os/window.h"
#include "kit/ui/ui.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 240;
// The Debug menu's label on the bar ("File Edit Misc Memory Debug Help" in ImGui's
// 7-pixel font).
constexpr int kDebugMenuX = 200;
// Auto-sized windows measure themselves in their first frame and show in the next.
constexpr int kSettleFrames = 4;
// A modal dims the rest of the window over a sixth of a second of UI time: frames this
// far apart reach the full dimming by the last.
constexpr unsigned kDimmingFrameGapMs = 80;

class EditorViewPictures : public ::testing::Test {
protected:
    void SetUp() override {
        strip = kit::ui::MenuStripHeight();
        kit::os::WindowDesc desc;
        desc.width = kWindowWidth;
        desc.height = kWindowHeight - strip;
        desc.menuStrip = strip;
        std::string error;
        ASSERT_TRUE(kit::os::CreateGameWindow(desc, &error)) << error;
        using namespace kit::gfx;
        ASSERT_TRUE(EngineInit(kDeviceGL, 2 << 20));
        ASSERT_TRUE(EngineOpen(kit::os::NativeWindow())) << "no GL 3.3 context on the offscreen window";
        ASSERT_TRUE(EngineStart());
        cameraFrame = FrameCreate();
        camera = CameraCreate();
        raster = RasterCreate(kWindowWidth, kWindowHeight - strip, 0, kRasterCameraTexture);
        CameraSetFrame(camera, cameraFrame);
        CameraSetRaster(camera, raster);
        ASSERT_TRUE(kit::ui::Start(kit::ui::Renderer::Window));
        kit::ui::SetDraw(DrawEditorFrame, &frame);
        SetShowCapture(true);
    }
    void TearDown() override {
        using namespace kit::gfx;
        SetShowCapture(false);
        kit::ui::SetDraw(nullptr, nullptr);
        kit::ui::Stop();
        CameraDestroy(camera);
        FrameDestroy(cameraFrame);
        RasterDestroy(raster);
        EngineStop();
        EngineClose();
        EngineTerm();
        kit::os::ShutdownVideo();
    }

    // Reads the waiting events, then shows `count` black game frames with the editor
    // over them; what the window shows after the last.
    testsupport::Picture Show(int count = kSettleFrames, unsigned gapMs = 0) {
        using namespace kit::gfx;
        kit::os::Message message;
        while (kit::os::PollMessage(&message)) {
        }
        for (int i = 0; i < count; ++i) {
            SDL_Delay(gapMs);
            EXPECT_TRUE(CameraBeginUpdate(camera));
            CameraClear(camera, {0, 0, 0, 255}, kClearImage);
            CameraEndUpdate(camera);
            EXPECT_TRUE(CameraShowRaster(camera, nullptr, 0));
        }
        testsupport::Picture shown;
        EXPECT_TRUE(ReadShownWindow(shown.rgba, shown.width, shown.height));
        return shown;
    }
    void Click(int x, int y) {
        kit::ui::TestMouseButton(x, y, true);
        Show(1);
        kit::ui::TestMouseButton(x, y, false);
    }

    int strip = 0;
    EditorFrame frame{testsupport::TestFolder() + "/positions.txt"};
    kit::gfx::Frame* cameraFrame = nullptr;
    kit::gfx::Camera* camera = nullptr;
    kit::gfx::Raster* raster = nullptr;
};

// The share of the picture's pixels in rows [top, bottom) that are not black.
double LitShare(testsupport::Picture& picture, int top, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            lit += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
        }
    }
    return double(lit) / double((bottom - top) * picture.width);
}

} // namespace

TEST_F(EditorViewPictures, TheBarWithTheDebugMenuOpenSitsAboveTheGameArea) {
    testsupport::Picture closed = Show();
    ASSERT_EQ(closed.width, kWindowWidth);
    ASSERT_EQ(closed.height, kWindowHeight);
    EXPECT_GT(LitShare(closed, 0, strip), 0.9) << "the bar fills the strip";
    EXPECT_EQ(LitShare(closed, strip, kWindowHeight), 0.0) << "nothing of the editor over the game area";

    Click(kDebugMenuX, strip / 2);
    testsupport::Picture open = Show();
    EXPECT_GT(LitShare(open, strip, strip + 40), 0.0) << "the popup hangs below the bar";
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_bar_debug_menu", open));
}

TEST_F(EditorViewPictures, ThePanelRunningAndPaused) {
    frame.Panel().Show();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_panel_running", Show()));
    frame.Panel().PressPause();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_panel_paused", Show()));
}

TEST_F(EditorViewPictures, TheHelpDialog) {
    frame.Help().Open();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_help_dialog", Show(kSettleFrames, kDimmingFrameGapMs)));
}
