/*
 * Starts the game on a real GL context and takes it down again. Load sets up video, window,
 * settings, paths and graphics before it creates the game, and returns false as soon as video,
 * window or settings fail. The destructor then runs on a half-built rig too, so it tests the game
 * and window pointers that Load may have left null.
 */
#pragma once
// Level 1 loaded by the in-game state from the run folder (run the bench from there) on
// a hidden 800 x 600 GL window, one frame on: the rig of the benches that measure the
// real level.
#include "app/RegisterAllClasses.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "ingame/GameBrisan.h"
#include "kit/gfx/engine.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace bench {

struct LevelOne {
    static constexpr int kDrawWidth = 800, kDrawHeight = 600;
    static constexpr float kFrame = 1.0f / 60.0f;

    SDL_Window* window = nullptr;
    // This member also makes the rig uncopyable, so the window has one owner and is destroyed
    // once.
    std::unique_ptr<GameBrisan> game;

    bool Load() {
        // The final 0 keeps a value already in the environment, so the caller can still choose
        // another driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        // SDL applies these attributes to windows created afterwards, so they must come before
        // SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window =
            SDL_CreateWindow("bench", 0, 0, kDrawWidth, kDrawHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return false;
        RegisterAllClasses();
        GameBrisan::SetLoadCounter([] { return uint64_t(0); });
        if (!SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt"))
            return false;
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc\\");
        files->SetPath("<TP>", "pc\\\\");
        files->SetPath("<CP>", commonPath.c_str());
        RwInstallFileSystem();
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(kit::gfx::kDeviceGL);
        graphics->SetWindow(window, -1);
        graphics->SetScreenSize(kDrawWidth, kDrawHeight);
        graphics->SetFullScreen(false);
        game = std::make_unique<GameBrisan>();
        game->Init();
        game->Update(kFrame); // the camera where the grid puts it
        return graphics->GetPrimaryCamera() != nullptr;
    }
    ~LevelOne() {
        // The game leaves while audio, graphics and the file system are still up.
        if (game)
            game->Exit();
        game.reset();
        GameBrisan::SetLoadCounter(nullptr);
        RwAudio::Instance()->Shutdown();
        RwGraphics::Instance()->Exit();
        RwUninstallFileSystem();
        // Last, because graphics was given this window.
        if (window)
            SDL_DestroyWindow(window);
    }
};

} // namespace bench
