/*
 * Makes a level's riders and passes them to the biker manager. Callers hold each rider as a plain
 * Object pointer, so every rider method casts it back to Character before use. A rider is built in
 * steps: CreateRider gives it a puppet and a bike, CreateController needs that finished rider for
 * its planner, and AddRider activates it and gives it away.
 */
#include "ingame/LevelRacers.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiRaceRules.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"

#include <new>

void LevelRacers::ResetRaceCounters() { BikerManager::Instance()->Reset(); }

void LevelRacers::AssignAbilities(int playerCount, bool gangBattle, const std::vector<int>& ranks) {
    const bool jackBike = GameParameters::Instance()->game_mode == kGameModeJackBike;
    airace::AbilityTable::Assign(playerCount, gangBattle, ranks, jackBike);
}

void LevelRacers::CreateRagdollPool(Object* rider, int count) {
    Character::CreateRagdollPool(dynamic_cast<Character*>(rider), count);
}

void LevelRacers::AssignRagdoll(Object* rider, int index) {
    if (auto* character = dynamic_cast<Character*>(rider)) {
        character->AssignRagdoll(index);
    }
}

// The nothrow allocation turns lack of memory into a null return, which the caller must test. The
// player count is copied into the rider here, so humanPlayers has to be set before the riders are
// made.
Object* LevelRacers::CreateRider(int id, int riderModel, Object* bike) {
    Character* rider = new (std::nothrow) Character();
    if (!rider) {
        return nullptr;
    }
    rider->id = id;
    rider->humanPlayers = humanPlayers;
    rider->CreatePuppet(riderModel);
    rider->SetBike(static_cast<Bike*>(bike));
    rider->SetStartingBike(static_cast<Bike*>(bike));
    return rider;
}

// The object must really be a Character, since the cast is unchecked. For a human the planner slot
// is ignored; for a computer rider the manager's slot and the controller hold the same planner
// pointer.
void LevelRacers::CreateController(Object* object, bool human, int plannerSlot) {
    Character* rider = static_cast<Character*>(object);
    if (human) {
        rider->SetController(new (std::nothrow) HumanBikeController());
        return;
    }
    auto* planner = new ComputerBikeAi(rider);
    BikerManager::Instance()->SetPlanner(plannerSlot, planner);
    rider->SetController(new ComputerBikeController(planner));
}

void LevelRacers::SetTeam(Object* rider, int team, bool gangMember) {
    Character* character = static_cast<Character*>(rider);
    character->team = team;
    character->gangMember = gangMember;
}

void LevelRacers::SetLeader(Object* rider, Object* leader) {
    static_cast<Character*>(rider)->teamLeader = static_cast<Character*>(leader);
}

void LevelRacers::SetFormation(Object* rider, int formation) {
    static_cast<Character*>(rider)->formation = formation;
}

// After a refusal the caller's pointer is dangling. The rider is taken out of the cast before the
// delete so that the cast keeps no pointer to it.
void LevelRacers::AddRider(Object* object) {
    Character* rider = static_cast<Character*>(object);
    rider->Activate();
    if (BikerManager::Instance()->AddRider(rider)) {
        return;
    }
    // Refused: the rider leaves the cast it was named in and is deleted here.
    if (Cast* bikes = CastManager::Instance()->GetCast("bikes")) {
        bikes->Remove(rider);
    }
    delete rider;
}

void LevelRacers::SetBandanaTeam(int team) { BikerManager::Instance()->bandanaTeam = team; }

void LevelRacers::UpdateCheckpointTimer(Object* rider, int extra) {
    if (auto* character = dynamic_cast<Character*>(rider)) {
        character->UpdateCheckpointTimer(static_cast<float>(extra));
    }
}

std::vector<Object*> LevelRacers::GetRiders() {
    std::vector<Object*> riders;
    BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        riders.push_back(manager->GetCharacter(i));
    }
    return riders;
}
