#pragma once
// Level 1 loaded by the in-game state from a copy of the run folder, drawn into a
// hidden window (160 x 120 unless the test chooses another size): the fixture of the
// level tests, with the read of what the window shows for the level pictures.
#include "app/RegisterAllClasses.h"
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/MainProgram.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "editor/DebugWindows.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "ingame/GameBrisan.h"
#include "kit/gfx/engine.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/CarTargetCameraControl.h"
#include "render/RwGraphics.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace gametest {

class GameBrisanLevel : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllClasses();
        // Without the editor's message window: its store of every log line would count
        // as memory the level keeps (tests of the window register it again).
        UnregisterDebugWindows();
        // The load timer stands still: the load's seeds, and the start poses drawn from
        // them, are the same however long a busy machine takes to load the level.
        GameBrisan::SetLoadCounter([] { return uint64_t(0); });
        testsupport::CopyRunData();
        ASSERT_TRUE(SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt"));
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc\\");
        files->SetPath("<TP>", "pc\\\\");
        files->SetPath("<CP>", commonPath.c_str());
        RwInstallFileSystem(); // the kits read the game's files through the file system
        *GameParameters::Instance() = GameParameters();
        window = testsupport::OpenHiddenWindow(windowWidth, windowHeight);
        ASSERT_NE(window, nullptr);
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(kit::gfx::kDeviceGL);
        graphics->SetWindow(window, -1);
        graphics->SetScreenSize(windowWidth, windowHeight);
        graphics->SetFullScreen(false);
    }
    void TearDown() override {
        state.reset();
        GameBrisan::SetLoadCounter(nullptr);
        RwAudio::Instance()->Shutdown();
        RwGraphics::Instance()->Exit();
        testsupport::CloseHiddenWindow(window);
        FileSystem* files = FileSystem::Instance();
        files->RemovePath("<PP>");
        files->RemovePath("<TP>");
        files->RemovePath("<CP>");
        RwUninstallFileSystem();
    }
    GameBrisan& Load() {
        state = std::make_unique<GameBrisan>();
        state->Init();
        return *state;
    }
    // Sets a start-up key in the copied configuration and reads it again.
    void SetConfig(const std::string& key, const std::string& value) {
        const std::string name = "data/pc/config.txt";
        std::string text = testsupport::ReadFile(name), kept;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(at, end - at);
            if (line.compare(0, key.size() + 1, key + " ") != 0) {
                kept += line;
            }
            at = end;
        }
        testsupport::WriteFile(name, key + " " + value + "\n" + kept);
        SettingsManager::Instance()->Clear();
        ASSERT_TRUE(SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt"));
    }
    void Unload() {
        state->Exit();
        state.reset();
    }
    // Enter typed on the menu screen shown over the race, as the player types it: the
    // screen slides in (the menu's frames alone, so the race is where it was), then the
    // key is down for one frame of the game (the keyboard and the input are updated as
    // the shell does) and up after it.
    static void TypeEnterOnTheMenu(GameBrisan& game, float dt) {
        constexpr int kVkReturn = 13;
        constexpr int kMaxSlideFrames = 600;
        BrisanMenu* menu = BrisanMenu::Instance();
        for (int frame = 0; frame < kMaxSlideFrames && menu->GetScreen() &&
                            menu->GetScreen()->GetTransitionState() != Menu::kTransitionShown;
             ++frame) {
            InputFrame(dt);
            menu->Update(dt);
        }
        ASSERT_NE(menu->GetScreen(), nullptr) << "no menu screen to type on";
        KeyboardInput::Instance()->OnKeyDown(kVkReturn);
        InputFrame(dt);
        game.Update(dt);
        KeyboardInput::Instance()->OnKeyUp(kVkReturn);
        InputFrame(dt);
    }
    static void InputFrame(float dt) {
        KeyboardInput::Instance()->Update(dt);
        InputController::Instance()->Update(dt);
    }
    static constexpr float kStartLine = 0.0f; // the start line's fraction of the lap
    // Player one's view from now on: a fixed camera at `position` watching the track at
    // `trackPosition` (a fraction of the lap).
    static void WatchTrackFrom(const Vector3& position, float trackPosition) {
        auto* camera =
            dynamic_cast<CarTargetCameraControl*>(CameraControlRegistry().Create("CarTargetCameraControl"));
        ASSERT_NE(camera, nullptr);
        camera->position = position;
        camera->trackPosition = trackPosition;
        CameraManager* cameras = CameraManager::Instance();
        cameras->cameraControls.push_back(camera);
        cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
        camera->Activate();
    }
    // What the window shows now (a failed read fails the test).
    static testsupport::Picture Shown() {
        return testsupport::ReadPicture(RwGraphics::Instance()->GetPrimaryCamera()->GetRaster());
    }
    // The game's frame drawn, and what the window shows then.
    static testsupport::Picture Drawn(GameBrisan& game) {
        game.Render();
        return Shown();
    }

    void* window = nullptr;
    int windowWidth = 160, windowHeight = 120; // a fixture's constructor may choose another size
    std::unique_ptr<GameBrisan> state;
};

} // namespace gametest
