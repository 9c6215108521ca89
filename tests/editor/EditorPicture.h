#pragma once
// Editor pictures: the editor's windows drawn by kit/ui over a black game area on a
// hidden kit::os game window, read back from the window as the show step left it.
//
//     EditorPicture picture;                 // in a test's SetUp: OpenWindow(320, 240)
//     Picture shown = picture.Show(Draw, user);
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/raster.h"
#include "kit/os/window.h"
#include "kit/ui/ui.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace editortest {

// UI frames before the picture is read: ImGui measures a new window in its first frame.
constexpr int kSettleFrames = 3;

// Clears the camera's picture to black, shows it with the UI over it, and reads the
// window back.
inline testsupport::Picture ShowOverBlack(kit::gfx::Camera* camera) {
    using namespace kit::gfx;
    testsupport::Picture picture;
    if (!CameraBeginUpdate(camera)) {
        ADD_FAILURE() << "the camera does not draw";
        return picture;
    }
    CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
    CameraEndUpdate(camera);
    SetShowCapture(true);
    const bool shown = CameraShowRaster(camera, nullptr, 1) != nullptr;
    SetShowCapture(false);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ReadShownWindow(picture.rgba, picture.width, picture.height));
    return picture;
}

// Shows the draw function's UI kSettleFrames times; the last show's picture.
inline testsupport::Picture ShowUi(kit::gfx::Camera* camera, kit::ui::DrawFunction draw, void* user) {
    kit::ui::SetDraw(draw, user);
    testsupport::Picture picture;
    for (int frame = 0; frame < kSettleFrames; ++frame) {
        picture = ShowOverBlack(camera);
    }
    kit::ui::SetDraw(nullptr, nullptr);
    return picture;
}

// A game window of its own with the GL kit and a camera of the window's size. The
// windows' stored positions live in the test's folder (set before any window position
// of a derived fixture is made), so every picture shows a window where a first start
// puts it, whatever the user's own configuration holds.
class EditorPictureFixture : public ::testing::Test {
protected:
    EditorPictureFixture() {
        const std::string config = testsupport::TestFolder() + "/config";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~EditorPictureFixture() override { unsetenv("XDG_CONFIG_HOME"); }

    void OpenWindow(int width, int height) {
        using namespace kit::gfx;
        std::string error;
        kit::os::WindowDesc desc;
        desc.width = width;
        desc.height = height;
        desc.fullscreen = false;
        ASSERT_TRUE(kit::os::CreateGameWindow(desc, &error)) << error;
        ASSERT_TRUE(EngineInit(kDeviceGL, 2 << 20));
        ASSERT_TRUE(EngineOpen(kit::os::NativeWindow())) << "no GL 3.3 context on the offscreen window";
        ASSERT_TRUE(EngineStart());
        started = true;
        frame = FrameCreate();
        camera = CameraCreate();
        raster = RasterCreate(width, height, 0, kRasterCameraTexture);
        zRaster = RasterCreate(width, height, 24, kRasterZBuffer);
        CameraSetFrame(camera, frame);
        CameraSetRaster(camera, raster);
        CameraSetZRaster(camera, zRaster);
        ASSERT_TRUE(kit::ui::Start(kit::ui::Renderer::Window));
    }
    void TearDown() override {
        using namespace kit::gfx;
        kit::ui::SetDraw(nullptr, nullptr);
        kit::ui::Stop();
        if (started) {
            CameraDestroy(camera);
            FrameDestroy(frame);
            RasterDestroy(raster);
            RasterDestroy(zRaster);
            EngineStop();
            EngineClose();
            EngineTerm();
        }
        kit::os::ShutdownVideo();
    }
    testsupport::Picture Show(kit::ui::DrawFunction draw, void* user) { return ShowUi(camera, draw, user); }

    bool started = false;
    kit::gfx::Frame* frame = nullptr;
    kit::gfx::Camera* camera = nullptr;
    kit::gfx::Raster* raster = nullptr;
    kit::gfx::Raster* zRaster = nullptr;
};

} // namespace editortest
