#pragma once
// The built bikes' models and textures: a copy of the run folder's bike archive in
// the test's folder, added by its in-game name, with the texture manager started and
// the model and texture paths set.
#include "core/FileSystem.h"
#include "game/GameMissions.h"
#include "render/TextureManager.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

namespace biketest {

// The texture manager started and the model and texture paths set.
inline void AddModelPaths() {
    TextureManager::Instance()->Init();
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc");
    files->SetPath("<CP>", "data\\common");
    files->SetPath("<TP>", "pc");
}

inline void RemoveModelPaths() {
    FileSystem* files = FileSystem::Instance();
    files->RemovePath("<PP>");
    files->RemovePath("<CP>");
    files->RemovePath("<TP>");
    TextureManager::Instance()->Clear();
}

inline void AddBikeArchive() {
    testsupport::AddRunArchive("bikes");
    AddModelPaths();
}

inline void RemoveBikeArchive() {
    testsupport::RemoveRunArchive("bikes");
    RemoveModelPaths();
}

// The bikes' own settings files as committed, loose in the test's folder under <CP>.
inline void AddBikeFiles() {
    const std::string from = testsupport::FixturesFolder() + "/../../data/common/settings/global/";
    const std::string to = testsupport::TestFolder() + "/data/common/settings/global/";
    std::filesystem::create_directories(to);
    for (const char* name : GameMissions::kBikeNames)
        testsupport::WriteFile(to + name + ".txt", testsupport::ReadFile(from + name + ".txt"));
    FileSystem::Instance()->SetPath("<CP>", "data\\common");
}

inline void RemoveBikeFiles() { FileSystem::Instance()->RemovePath("<CP>"); }

} // namespace biketest
