/*
 * Owns the running game state and switches between states by name. Init creates the shared
 * services, loads the settings, registers the path aliases and starts the first state; Update and
 * Render then pass each frame on to it. A change of state is only noted in requested and carried
 * out by SetGame at the end of Update. Exit ends the state before it clears the paths.
 */
#include "core/MainProgram.h"

#include "core/CastManager.h"
#include "core/DXInput.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/MouseInput.h"
#include "core/Registries.h"
#include "core/SettingsManager.h"
#include "core/StartupConfig.h"
#include "kit/os/disk.h"

#include <cstdlib>

std::string projectPath;
std::string textureSetPath;
std::string commonPath = "data\\common";

namespace {

void DefaultAbort(int code) { Debug::Exit(code); }

MainProgram::AbortHook abortHook = DefaultAbort;
VolumeDefaults noVolumeDefaults;
// Points at a default object until one is installed, and goes back to it on null, so Get can
// always dereference it.
VolumeDefaults* volumeDefaults = &noVolumeDefaults;

const StartupKey* const kVolumeRows[MainProgram::kVolumeKeyCount] = {
    &StartupKeys::kMasterMusicVolumeDefault, &StartupKeys::kMasterSfxVolumeDefault,
    &StartupKeys::kMasterBikesVolumeDefault, &StartupKeys::kMusicVolumeDefault,
    &StartupKeys::kSfxVolumeDefault,         &StartupKeys::kVoiceVolumeDefault,
    &StartupKeys::kBikesVolumeDefault,       &StartupKeys::kAiBikesVolumeDefault,
    &StartupKeys::kLevelSfxVolumeDefault,    &StartupKeys::kSynthSfxVolumeDefault,
};

} // namespace

void MainProgram::SetAbortHook(AbortHook hook) { abortHook = hook ? hook : DefaultAbort; }

VolumeDefaults& VolumeDefaults::Get() { return *volumeDefaults; }

void VolumeDefaults::Install(VolumeDefaults* defaults) {
    volumeDefaults = defaults ? defaults : &noVolumeDefaults;
}

// Picks the save folder in order: SavePath from the settings, then the user's data folder, then
// the project path. An empty SavePath counts as none. The last case also sets an empty save root,
// where the others set the folder itself.
void MainProgram::SetSavePath() {
    FileSystem* files = FileSystem::Instance();
    std::string folder =
        HasStartupKey(StartupKeys::kSavePath) ? GetStartupString(StartupKeys::kSavePath) : "";
    if (folder.empty()) {
        folder = kit::os::UserDataFolder();
    }
    files->RemovePath("<SP>");
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        DebugWarning("MainProgram: HOME (%s) names no folder and config.txt no SavePath; the save game goes to "
                     "%s\n",
                     home ? home : "unset", projectPath.c_str());
        files->SetPath("<SP>", projectPath.c_str());
        files->SetSaveRoot("");
        return;
    }
    DebugPrint("MainProgram: the save game lives in %s\n", folder.c_str());
    files->SetPath("<SP>", folder.c_str());
    files->SetSaveRoot(folder);
}

bool MainProgram::Init() {
    // The services the game states take for granted, made in this order.
    FileSystem::Instance();
    CastManager::Instance();
    KeyboardInput::Instance();
    MouseInput::Instance();
    DXInput::Instance();
    InputController::Instance();

    // Stays loaded for the game states' own keys.
    if (!SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt")) {
        return false;
    }
    std::string project = GetStartupString(StartupKeys::kProject);
    projectPath = GetStartupString(StartupKeys::kProjectPath);
    textureSetPath = GetStartupString(StartupKeys::kTextureSet) + "\\\\";

    // Only the volume keys the file has; the game parameters keep their own
    // defaults for the others.
    for (const StartupKey* row : kVolumeRows) {
        int value = 0;
        // A key that is absent or cannot be read as a number is skipped, so the 0 above is never
        // passed on as a volume.
        if (!HasStartupKey(*row) || !ReadStartupInt(*row, value)) {
            continue;
        }
        DebugPrint("MainProgram::Init - %s %d\n", row->name, value);
        VolumeDefaults::Get().SetVolumeDefault(row->name, value);
    }

    FileSystem::Instance()->SetPath("<PP>", projectPath.c_str());
    FileSystem::Instance()->SetPath("<TP>", textureSetPath.c_str());
    FileSystem::Instance()->SetPath("<CP>", commonPath.c_str());
    SetSavePath();

    // A game requested before Init wins over the settings; otherwise a project called Demo starts
    // the state registered as GameDemo.
    if (requested.empty()) {
        requested = "Game" + project;
    }
    SetGame();
    return true;
}

// Only stores the name, so a state may call it from its own Update. Of several requests in one
// frame the last one counts, and an empty name requests nothing.
void MainProgram::RequestGame(const std::string& name) { requested = name; }

void MainProgram::SetGame() {
    // The old state exits and is deleted before the new one is created, so the two never exist
    // side by side.
    if (current) {
        current->Exit();
        delete current;
        current = nullptr;
    }
    std::string name = requested;
    GameState* state = GameStateRegistry().Create(name, true);
    if (!state) {
        DebugMessageBox("MainProgram::SetGame Unknown Project <%s>", name.c_str());
        // If the hook returns, there is no current state, and the cleared request keeps Update
        // from trying the same unknown name every frame.
        requested.clear();
        abortHook(3);
        return;
    }
    current = state;
    // Cleared before Init, so that a request made during Init is served at the end
    // of the next Update.
    requested.clear();
    current->Init();
}

bool MainProgram::Update(float dt) {
    if (current) {
        current->Update(dt);
    }
    // Served after the state's Update has returned, because SetGame deletes that state.
    if (!requested.empty()) {
        SetGame();
    }
    return true;
}

bool MainProgram::Render() {
    if (!current) {
        return false;
    }
    current->Render();
    return true;
}

int MainProgram::SystemMessage(const char* command, void* first, void* second) {
    return current ? current->SystemMessage(command, first, second) : 0;
}

bool MainProgram::IsActive() { return current && current->IsRunning(); }

bool MainProgram::Exit() {
    // Clearing the pointer makes a second call skip the state, and Update, Render and
    // SystemMessage accept having none.
    if (current) {
        current->Exit();
        delete current;
        current = nullptr;
    }
    FileSystem::Instance()->ClearPaths();
    return true;
}
