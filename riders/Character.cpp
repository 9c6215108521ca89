#include "riders/Character.h"

#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/Hud.h"

Character::~Character() {
    if (listening && MessageServer::Instance()->IsRunning())
        MessageServer::Instance()->UnregisterListener(this);
    if (controller)
        controller->Detach();
    delete controller;
    // The bike may outlive its rider (the biker manager deletes riders first).
    if (bike && bike->rider == this)
        bike->rider = nullptr;
}

void Character::StartListening() {
    MessageServer* server = MessageServer::Instance();
    if (listening || !server->IsRunning())
        return;
    server->RegisterListener(this);
    listening = true;
}

intptr_t Character::OnMessage(int messageId, void* data) {
    if (!MessageServer::Instance()->IsRunning())
        return 0;
    MessageServer* server = MessageServer::Instance();
    if (messageId == messages::kRaceStart.Id()) {
        if (state == CHAR_STATE_NONE)
            state = CHAR_STATE_RIDING;
        return 1;
    }
    const bool crash = messageId == messages::kBikeCrash.Id();
    const bool finishingMove = messageId == messages::kFinishingMoveBikeCrash.Id();
    if (crash || finishingMove) {
        if (crash) {
            ++bikeCrashes;
            lastCrashSeverity = data ? *static_cast<int*>(data) : 0;
        }
        crashedAlone = crash;
        if (state != CHAR_STATE_RIDING && state != CHAR_STATE_WOOSY)
            return 1;
        // Every crash counts as seen until the cameras can tell.
        if (bike) {
            int kind = crash && data ? *static_cast<int*>(data) : 0;
            int zero = 0;
            if (finishingMove)
                server->SendMessageTo(bike, messages::kActivateFinalCrashingBike.Id(), &zero);
            else
                server->SendMessageTo(bike, messages::kActivateCrashingBike.Id(), &kind);
        }
        crashTimer = kCrashTime;
        state = CHAR_STATE_CRASHED;
        Hud::Instance()->Shake(id, 1.0f);
        return 1;
    }
    return 0;
}

void Character::UpdateStates(float dt) {
    if (inactive || !bike)
        return;
    UpdateHud();
    if (state == CHAR_STATE_CRASHED) {
        crashTimer -= dt;
        if (crashTimer < 0.0f) {
            MessageServer* server = MessageServer::Instance();
            server->SendMessageTo(bike, messages::kDeactivateCrashingBike.Id(), nullptr);
            stamina = 1.0f;
            state = CHAR_STATE_RIDING;
        }
    }
}

// The HUD's weapon, stamina and, on the ground, the gear of the player's bike.
void Character::UpdateHud() {
    Hud* hud = Hud::Instance();
    hud->SetWeapon(id, weaponKind);
    hud->SetPlayerLevel(id, stamina);
    if (IsHuman() && bike->vehicleReadings.groundContact)
        hud->SetGear(id, bike->vehicleReadings.gear);
}

void Character::InitCheckpoints(float startPosition) {
    checkpointStart = startPosition;
    GameParameters* parameters = GameParameters::Instance();
    race.InitCheckpoints(startPosition,
                         TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints);
}

void Character::PlayVoice(const char* event, float) { lastVoice = event ? event : ""; }

bool Character::IsOnLeft(const BikeRider* other) const {
    const Bike* otherBike = other ? other->GetBike() : nullptr;
    if (!bike || !otherBike)
        return false;
    // The bike's right axis is its rotation applied to (0, 0, 1); left is the other side.
    const Vector3 right = bike->rotation.Rotate(Vector3(0.0f, 0.0f, 1.0f));
    return (otherBike->position - bike->position).Dot(right) < 0.0f;
}

void Character::SetBike(Bike* newBike) {
    if (controller)
        controller->Detach();
    if (bike && bike->rider == this)
        bike->rider = nullptr;
    bike = newBike;
    if (bike)
        bike->rider = this;
    if (controller) {
        controller->SetCharacter(this);
        controller->Attach();
    }
}

void Character::SetController(BikeController* newController) {
    if (controller == newController)
        return;
    if (controller)
        controller->Detach();
    delete controller;
    controller = newController;
    if (controller) {
        controller->SetCharacter(this);
        controller->Attach();
    }
}
