#include "riders/Character.h"

#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"

Character::~Character() {
    if (controller)
        controller->Detach();
    delete controller;
}

intptr_t Character::OnMessage(int messageId, void* data) {
    if (!MessageServer::Instance()->IsRunning())
        return 0;
    if (messageId == MessageServer::Instance()->GetMessageId("bike crash")) {
        ++bikeCrashes;
        lastCrashSeverity = data ? *static_cast<int*>(data) : 0;
        return 1;
    }
    return 0;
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
