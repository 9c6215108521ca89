#pragma once
// The menu state's tests on a copy of the run folder's data: the file system's paths to
// it and to the save folder, the graphics device the state draws on, and both let go
// again at the end.
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/engine.h"
#include "render/RwGraphics.h"

namespace menutest {

// The copied data's project, texture and common folders, the save folder, the game's
// files read through them.
inline void InstallDataPaths() {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc\\");
    files->SetPath("<TP>", "pc\\");
    files->SetPath("<CP>", "data\\common\\");
    files->SetPath("<SP>", "save\\");
    RwInstallFileSystem();
}

// The paths gone, the game's files read from the disk again, the settings forgotten.
inline void RemoveDataPaths() {
    FileSystem* files = FileSystem::Instance();
    for (const char* alias : {"<PP>", "<TP>", "<CP>", "<SP>"}) {
        files->RemovePath(alias);
    }
    RwUninstallFileSystem();
    SettingsManager::Instance()->Clear();
}

// The graphics on `device`, drawing into `window` at width x height.
inline void UseDevice(kit::gfx::DeviceKind device, void* window, int width, int height) {
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->SetDevice(device);
    graphics->SetWindow(window, -1);
    graphics->SetScreenSize(width, height);
    graphics->SetFullScreen(false);
}

// The sound and the graphics shut down, the graphics back on the GL device.
inline void ReleaseDevices() {
    RwAudio::Instance()->Shutdown();
    RwGraphics::Instance()->Exit();
    RwGraphics::Instance()->SetDevice(kit::gfx::kDeviceGL);
}

} // namespace menutest
