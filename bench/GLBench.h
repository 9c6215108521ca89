#pragma once
// The GL benches' context: a hidden window (headless unless SDL_VIDEODRIVER says
// otherwise) with the graphics kit started on it, or the bench skipped.
#include "kit/gfx/engine.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace benchgl {

// Null (and the bench skipped) without a GL 3.3 context.
inline SDL_Window* Open(benchmark::State& state, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_Window* window = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    if (!window || !kit::gfx::EngineInit(kit::gfx::kDeviceGL, 2 << 20) || !kit::gfx::EngineOpen(window) ||
        !kit::gfx::EngineStart()) {
        state.SkipWithError("no GL 3.3 context");
        kit::gfx::EngineTerm();
        if (window)
            SDL_DestroyWindow(window);
        return nullptr;
    }
    return window;
}

inline void Close(SDL_Window* window) {
    kit::gfx::EngineStop();
    kit::gfx::EngineClose();
    kit::gfx::EngineTerm();
    SDL_DestroyWindow(window);
}

} // namespace benchgl
