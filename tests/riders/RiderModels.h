#pragma once
// The riders' models for tests that build puppets and ragdolls: the run folder's
// character archive copied into the test's folder and added by its in-game name,
// alone or with the texture manager and the model paths.
#include "tests/physics/BikeArchive.h"
#include "tests/support/TestSupport.h"

namespace ridertest {

// The riders' models and ragdoll files (beside the bikes' archive, which sets the paths).
inline void AddCharacterArchive() { testsupport::AddRunArchive("characters"); }

inline void RemoveCharacterArchive() { testsupport::RemoveRunArchive("characters"); }

// The character archive with the texture manager and the model paths, for riders
// without bikes' models.
inline void AddRiderModels() {
    testsupport::AddModelPaths();
    AddCharacterArchive();
}

inline void RemoveRiderModels() {
    RemoveCharacterArchive();
    testsupport::RemoveModelPaths();
}

} // namespace ridertest
