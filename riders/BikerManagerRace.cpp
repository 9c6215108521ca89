// The biker manager's frame phases, drawing and race queries. Phases of parts still to
// come (the riders' animation and weapons, the computer opponents' planning and
// strategy) are empty here.
#include "riders/BikerManager.h"

#include "render/Camera.h"

#include "core/TimeInfo.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "physics/Vehicle.h"
#include "riders/Character.h"

#include <vector>

namespace {

void Pass(const char* name) {
    if (BikerManager::passObserver)
        BikerManager::passObserver(name);
}

} // namespace

void BikerManager::UpdateActiveStates() {
    for (size_t i = 0; i < riders.size(); ++i) {
        riders[i]->UpdateActiveState();
    }
}

void BikerManager::UpdateAfterPhysics() {
    Pass("UpdateFromPhysics");
    const float dt = TimeInfo::Instance()->GetDeltaTime();
    for (size_t i = 0; i < bikes.size(); ++i) {
        Bike* bike = bikes[i];
        // The post-physics pass places an active rider's bike and reads its track place.
        const bool placed = bike->chassis && !bike->IsRiderInactive();
        bike->UpdateFromPhysics(dt);
        bike->ReadVehicle();
        if (!placed)
            bike->UpdateTrackPosition();
    }
    for (size_t i = 0; i < riders.size(); ++i) {
        riders[i]->UpdateTransform();
    }
}

void BikerManager::UpdateAiPlanning(float) {}

void BikerManager::Update(float dt) {
    // 1. The controllers' early update.
    Pass("controllers");
    for (size_t i = 0; i < riders.size(); ++i) {
        if (BikeController* controller = riders[i]->GetController()) {
            controller->UpdateEarly(dt);
        }
    }
    // 2. The bike passes over the count taken at the start.
    const size_t bikeCount = bikes.size();
    struct NamedPhase {
        const char* name;
        void (*run)(Bike& bike, float dt);
    };
    static constexpr NamedPhase phases[] = {
        {"UpdateCrash", [](Bike& bike, float) { bike.UpdateCrash(); }},
        {"SyncModelToChassis", [](Bike& bike, float dt) { bike.SyncModelToChassis(dt); }},
        {"UpdateBoost", [](Bike& bike, float dt) { bike.UpdateBoost(dt); }},
        {"UpdateMassShift", [](Bike& bike, float dt) { bike.UpdateMassShift(dt); }},
        {"UpdateSkidMarks", [](Bike& bike, float) { bike.UpdateSkidMarks(); }},
        {"UpdateSfx", [](Bike& bike, float dt) { bike.UpdateSfx(dt); }},
        {"UpdateWheelParticles", [](Bike& bike, float dt) { bike.UpdateWheelParticles(dt); }},
        {"UpdateSparks", [](Bike& bike, float dt) { bike.UpdateSparks(dt); }},
        {"UpdateVehicle", [](Bike& bike, float dt) { bike.UpdateVehicle(dt); }}};
    for (const NamedPhase& phase : phases) {
        Pass(phase.name);
        for (size_t i = 0; i < bikeCount && i < bikes.size(); ++i) {
            phase.run(*bikes[i], dt);
        }
    }
    // 3. The bikes' own update.
    Pass("Update");
    for (size_t i = 0; i < bikes.size(); ++i) {
        bikes[i]->Update(dt);
    }
    // 5. Who drives: humans and computers with a bike, at most eight.
    constexpr size_t kMaxClassified = 8;
    std::vector<Character*> humans, computers;
    for (size_t i = 0; i < riders.size() && humans.size() + computers.size() < kMaxClassified; ++i) {
        Character* rider = riders[i];
        BikeController* controller = rider->GetController();
        if (rider->IsInactive() || !rider->GetBike() || !controller) {
            continue;
        }
        (controller->IsComputerControlled() ? computers : humans).push_back(rider);
    }
    // 6. The human controllers.
    Pass("human controllers");
    for (Character* rider : humans) {
        if (auto* human = dynamic_cast<HumanBikeController*>(rider->GetController())) {
            human->Update(dt);
        }
    }
    // 7. The computer riders' tuning.
    for (Character* rider : computers) {
        if (rider->GetBike() && rider->GetBike()->GetVehicle()) {
            rider->GetBike()->GetVehicle()->UpdateTuning();
        }
    }
    // 8. The rider passes.
    Pass("rider passes");
    for (size_t i = 0; i < riders.size(); ++i) {
        riders[i]->UpdateStates(dt);
    }
    for (size_t i = 0; i < riders.size(); ++i) {
        riders[i]->ProcessCommands(dt);
    }
    for (size_t i = 0; i < riders.size(); ++i) {
        riders[i]->UpdateRaceProgress(dt);
    }
    // 9. The shadows.
    Pass("UpdateShadow");
    for (size_t i = 0; i < bikes.size(); ++i) {
        bikes[i]->UpdateShadow(dt);
    }
}

void BikerManager::Render() {
    for (size_t i = 0; i < bikes.size(); ++i) {
        Bike* bike = bikes[i];
        BikeRider* rider = bike->rider;
        int id = rider ? rider->GetId() : -1;
        if (id >= 0 && id < 32 && (hiddenRiders & (1 << id))) {
            continue;
        }
        bike->Render();
    }
}

void BikerManager::RenderShadows(const Camera& camera) {
    for (Bike* bike : bikes) {
        bike->RenderShadow(camera.GetPosition());
    }
}

int BikerManager::UpdateRacePosition(Character* rider) {
    if (!rider) {
        return 0;
    }
    float own = ProgressOf(rider);
    int position = 1;
    for (const Character* other : riders) {
        if (other == rider) {
            continue;
        }
        float theirs = ProgressOf(other);
        if (theirs > own || (theirs == own && other->GetId() < rider->GetId())) {
            ++position;
        }
    }
    rider->racePosition = position;
    return position;
}

Character* BikerManager::GetCharacterByPosition(int position) const {
    for (Character* rider : riders) {
        if (rider->racePosition == position) {
            return rider;
        }
    }
    return nullptr;
}

int BikerManager::GetActiveRiderCount() const {
    int count = 0;
    for (const Character* rider : riders) {
        if (!rider->IsInactive()) {
            ++count;
        }
    }
    return count;
}

Character* BikerManager::GetRaceLeader(const Bike* excluded) const {
    Character* leader = nullptr;
    float best = -1.0f;
    for (Character* rider : riders) {
        Bike* bike = rider->GetBike();
        if (!rider->IsRiding() || !bike || bike == excluded) {
            continue;
        }
        if (bike->trackPlace.totalTrackPosition > best) {
            best = bike->trackPlace.totalTrackPosition;
            leader = rider;
        }
    }
    return leader;
}

float BikerManager::GetTimeBehindLeader(const Bike* bike) const {
    Character* rider = nullptr;
    for (Character* candidate : riders) {
        if (candidate->GetBike() == bike) {
            rider = candidate;
        }
    }
    Character* leader = GetRaceLeader(nullptr);
    if (!rider || !leader || leader == rider) {
        return -1.0f;
    }
    int lastLap = rider->GetLap() - 2;
    return rider->GetRaceTime(lastLap) - leader->GetRaceTime(lastLap);
}
