#pragma once
// What the benches that load the game's models need without drawing them: the model
// and texture paths, and the game's graphics started on the kit's null device (a
// stand-in window, 160 x 120).
#include "core/FileSystem.h"
#include "kit/gfx/engine.h"
#include "render/RwGraphics.h"

namespace bench {

inline void SetModelPaths() {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc");
    files->SetPath("<CP>", "data\\common");
    files->SetPath("<TP>", "pc");
}

// False when the graphics engine does not start.
inline bool StartNullGraphics() {
    static int window = 0;
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->SetDevice(kit::gfx::kDeviceNull);
    graphics->SetWindow(&window, -1);
    graphics->SetScreenSize(160, 120);
    return graphics->Initialise();
}

inline void StopNullGraphics() { RwGraphics::Instance()->Exit(); }

} // namespace bench
