#pragma once
// The built bikes' models and textures: a copy of the run folder's bike archive in
// the test's folder, added by its in-game name, with the texture manager started and
// the model and texture paths set (testsupport::AddModelPaths); picture tests get the
// same from testsupport::ContentPicture.
#include "core/FileSystem.h"
#include "game/GameMissions.h"
#include "tests/support/ContentPicture.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

namespace biketest {

inline void AddBikeArchive() {
    testsupport::AddRunArchive("bikes");
    testsupport::AddModelPaths();
}

inline void RemoveBikeArchive() {
    testsupport::RemoveRunArchive("bikes");
    testsupport::RemoveModelPaths();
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
