/*
 * Keeps one installed access for the whole program and falls back to a do-nothing default.
 */
#include "core/GameElementAccess.h"

namespace {
GameElementAccess defaultAccess;
GameElementAccess* installed = nullptr;
} // namespace

GameElementAccess& GameElementAccess::Get() { return installed ? *installed : defaultAccess; }

void GameElementAccess::Install(GameElementAccess* access) { installed = access; }
