/*
 * Builds a rider in separate steps: CreateRider makes it on its bike, CreateController and SetTeam
 * complete it, and AddRider hands it to the biker manager, from which GetRiders lists it. The
 * Object pointers are cast without a run-time check, so each rider passed in must be a Character
 * and each bike a Bike.
 */
#include "game/ingame/LevelRacers.h"

#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <new>

// Gives null when memory runs out; test for that first, as the other methods use the rider
// directly. humanPlayers is copied here, so a later change does not reach riders already made.
Object* LevelRacers::CreateRider(int id, int, Object* bike) {
    Character* rider = new (std::nothrow) Character();
    if (!rider) {
        return nullptr;
    }
    rider->id = id;
    rider->humanPlayers = humanPlayers;
    rider->SetBike(static_cast<Bike*>(bike));
    return rider;
}

void LevelRacers::CreateController(Object* rider, bool human, int) {
    if (human) {
        static_cast<Character*>(rider)->SetController(new (std::nothrow) HumanBikeController());
    }
}

void LevelRacers::SetTeam(Object* rider, int team, bool) { static_cast<Character*>(rider)->team = team; }

void LevelRacers::AddRider(Object* rider) {
    BikerManager::Instance()->AddRider(static_cast<Character*>(rider));
}

// A new list in the manager's index order; changing it does not change the manager.
std::vector<Object*> LevelRacers::GetRiders() {
    std::vector<Object*> riders;
    BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        riders.push_back(manager->GetCharacter(i));
    }
    return riders;
}
