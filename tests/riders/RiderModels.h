#pragma once
// The riders' models for tests that build puppets and ragdolls: the run folder's
// character archive copied into the test's folder and added by its in-game name,
// alone or with the texture manager and the model paths.
#include "core/FileSystem.h"
#include "tests/physics/BikeArchive.h"
#include "tests/support/TestSupport.h"

namespace ridertest {

// The riders' models and ragdoll files (beside the bikes' archive, which sets the paths).
inline void AddCharacterArchive() {
    testsupport::WriteFile(
        testsupport::TestFolder() + "/data/characters.dat",
        testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/characters/characters.dat"));
    FileSystem::Instance()->AddDataFile("data\\characters.dat", false);
}

inline void RemoveCharacterArchive() { FileSystem::Instance()->RemoveDataFile("data\\characters.dat"); }

// The character archive with the texture manager and the model paths, for riders
// without bikes' models.
inline void AddRiderModels() {
    biketest::AddModelPaths();
    AddCharacterArchive();
}

inline void RemoveRiderModels() {
    RemoveCharacterArchive();
    biketest::RemoveModelPaths();
}

} // namespace ridertest
