/*
 * Owns the casts by name and keeps them free of destroyed objects. The constructor registers a
 * destroy listener, which goes through liveManager to call Forget on every cast.
 */
#include "core/CastManager.h"

#include "core/Cast.h"
#include "core/Debug.h"
#include "core/Object.h"

namespace {
CastManager* liveManager = nullptr; // set once the manager exists

void DropFromCasts(Object* object, void* /*user*/) { CastManager::ObjectDestroyed(object); }
} // namespace

CastManager::CastManager() {
    liveManager = this;
    Object::AddDestroyListener(&DropFromCasts, nullptr);
}

CastManager::~CastManager() {
    // Unhooked first, so no destroyed object is looked up while the casts are being deleted.
    Object::RemoveDestroyListener(&DropFromCasts, nullptr);
    Clear();
    liveManager = nullptr;
}

Cast* CastManager::CreateCast(const char* name) {
    // The index operator adds a null entry for a new name, and deleting null does nothing, so both
    // cases share this path.
    Cast*& slot = casts[name];
    delete slot;
    slot = new Cast();
    return slot;
}

Cast* CastManager::GetCast(const char* name) { return casts[name]; }

Cast* CastManager::GetCastByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(casts.size())) {
        return nullptr;
    }
    auto it = casts.begin();
    std::advance(it, index);
    return it->second;
}

void CastManager::Clear() {
    for (auto& entry : casts) {
        delete entry.second;
    }
    casts.clear();
}

void CastManager::Dump() const {
    DebugTrace("Casts:\n");
    for (const auto& entry : casts) {
        DebugTrace("%s\n", entry.first.c_str());
        if (entry.second) {
            entry.second->Dump();
        }
    }
}

void CastManager::ObjectDestroyed(Object* object) {
    if (!liveManager) {
        return;
    }
    for (auto& entry : liveManager->casts) {
        // GetCast leaves null entries for unknown names, so each pointer is tested.
        if (entry.second) {
            entry.second->Forget(object);
        }
    }
}
