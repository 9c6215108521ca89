#include "core/MainProgram.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/Registries.h"

#include <utility>
#include <vector>

std::string projectPath;
std::string textureSetPath;
std::string commonPath = "data\\common";

namespace {

void DefaultAbort(int code) { Debug::Exit(code); }

MainProgram::AbortHook abortHook = DefaultAbort;
MainProgram::VolumeHook volumeHook = nullptr;

// The project keys of "data\\pc\\config.txt". Stand-in until the start-up
// configuration lands: no file can be read yet.
struct ProjectSettings {
    std::string project;
    std::string projectPath;
    std::string textureSet;
    // The volume keys present in the file, in the order they are stored.
    std::vector<std::pair<std::string, int>> volumes;
};

bool LoadProjectSettings(ProjectSettings* settings) {
    (void)settings;
    return false;
}

} // namespace

void MainProgram::SetAbortHook(AbortHook hook) { abortHook = hook ? hook : DefaultAbort; }

void MainProgram::SetVolumeHook(VolumeHook hook) { volumeHook = hook; }

bool MainProgram::Init() {
    // The services the game states take for granted, made in this order.
    FileSystem::Instance();

    ProjectSettings settings;
    if (!LoadProjectSettings(&settings)) {
        return false;
    }
    projectPath = settings.projectPath;
    textureSetPath = settings.textureSet + "\\\\";
    for (const auto& [key, value] : settings.volumes) {
        DebugPrint("MainProgram::Init - %s %d\n", key.c_str(), value);
        if (volumeHook) {
            volumeHook(key.c_str(), value);
        }
    }

    FileSystem::Instance()->SetPath("<PP>", projectPath.c_str());
    FileSystem::Instance()->SetPath("<TP>", textureSetPath.c_str());
    FileSystem::Instance()->SetPath("<CP>", commonPath.c_str());

    if (requested.empty()) {
        requested = "Game" + settings.project;
    }
    SetGame();
    return true;
}

void MainProgram::RequestGame(const std::string& name) { requested = name; }

void MainProgram::SetGame() {
    if (current) {
        current->Exit();
        delete current;
        current = nullptr;
    }
    std::string name = requested;
    GameState* state = GameStateRegistry().Create(name, true);
    if (!state) {
        DebugMessageBox("MainProgram::SetGame Unknown Project <%s>", name.c_str());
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
    if (current) {
        current->Exit();
        delete current;
        current = nullptr;
    }
    FileSystem::Instance()->ClearPaths();
    return true;
}
