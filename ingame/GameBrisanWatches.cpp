// The level's watches: what the editor's watches window lists while a level runs.
#include "core/Debug.h"
#include "core/StringUtil.h"
#include "ingame/GameBrisan.h"
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

namespace {

constexpr int kFirstPlayer = 0;
constexpr const char* kNoRider = "-";

Character* FirstPlayer() { return BikerManager::Instance()->GetCharacter(kFirstPlayer); }

// A missing rider also gives a null bike, so the one test at the end covers both cases and the
// watch shows a dash.
std::string FirstPlayerSpeed() {
    Character* rider = FirstPlayer();
    Bike* bike = rider ? rider->GetBike() : nullptr;
    return bike ? StringUtil::Format("%.1f km/h", bike->GetSpeed()) : kNoRider;
}

std::string FirstPlayerLap() {
    Character* rider = FirstPlayer();
    return rider ? StringUtil::FromInt(rider->GetLap()) : kNoRider;
}

std::string FirstPlayerPosition() {
    Character* rider = FirstPlayer();
    return rider ? StringUtil::FromInt(rider->racePosition) : kNoRider;
}

std::string RiderCount() { return StringUtil::FromInt(BikerManager::Instance()->GetRiderCount()); }

} // namespace

// Removing the old watches first means a second call replaces them instead of listing them twice.
void GameBrisan::AddLevelWatches() {
    RemoveLevelWatches();
    Debug& debug = *Debug::Instance();
    levelWatches.push_back(debug.AddWatch("player 1 speed", FirstPlayerSpeed));
    levelWatches.push_back(debug.AddWatch("player 1 lap", FirstPlayerLap));
    levelWatches.push_back(debug.AddWatch("player 1 position", FirstPlayerPosition));
    // This watch captures the object itself and counts its elements anew at each call, so it must
    // be removed before the object is destroyed.
    levelWatches.push_back(
        debug.AddWatch("elements", [this] { return StringUtil::FromInt(static_cast<int>(elements.size())); }));
    levelWatches.push_back(debug.AddWatch("riders", RiderCount));
}

// Uses the ids that AddLevelWatches kept. Emptying the list afterwards makes a second call do
// nothing, so no id is removed twice.
void GameBrisan::RemoveLevelWatches() {
    for (int id : levelWatches) {
        Debug::Instance()->RemoveWatch(id);
    }
    levelWatches.clear();
}
