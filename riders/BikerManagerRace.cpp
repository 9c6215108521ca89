// The biker manager's frame phases and drawing. Each pass runs over the whole list
// before the next starts; the observer is told each pass's name as it starts.
#include "riders/BikerManager.h"

#include "core/Color.h"
#include "core/TimeInfo.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/DisplaySettings.h"
#include "render/Light.h"
#include "render/WorldPVS.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"

#include <algorithm>
#include <vector>

namespace {

// A bike or rider is drawn within this much of the camera along the track, the
// camera's place taken this far ahead (metres).
constexpr float kViewRange = 300.0f;
constexpr float kViewOffset = 100.0f;

// With no observer installed the call does nothing, so the passes announce themselves without
// testing for one.
void Pass(const char* name) {
    if (BikerManager::passObserver)
        BikerManager::passObserver(name);
}

// Null when the rider has no controller, since the cast passes null through, and when its
// controller is of another class. Callers must test the result.
ComputerBikeController* ComputerController(Character* rider) {
    return dynamic_cast<ComputerBikeController*>(rider->GetController());
}

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. The order of the rows is the order in which the passes run.
struct BikePhase {
    const char* name;
    void (*run)(Bike& bike, float dt);
};

// Phase 2, each its own pass over the bikes.
constexpr BikePhase kBikePhases[] = {
    {"UpdateCrash", [](Bike& bike, float) { bike.UpdateCrash(); }},
    {"SyncModelToChassis", [](Bike& bike, float dt) { bike.SyncModelToChassis(dt); }},
    {"UpdateBoost", [](Bike& bike, float dt) { bike.UpdateBoost(dt); }},
    {"UpdateMassShift", [](Bike& bike, float dt) { bike.UpdateMassShift(dt); }},
    {"UpdateSkidMarks", [](Bike& bike, float) { bike.UpdateSkidMarks(); }},
    {"UpdateSfx", [](Bike& bike, float dt) { bike.UpdateSfx(dt); }},
    {"UpdateWheelParticles", [](Bike& bike, float dt) { bike.UpdateWheelParticles(dt); }},
    {"UpdateSparks", [](Bike& bike, float dt) { bike.UpdateSparks(dt); }},
    {"UpdateVehicle", [](Bike& bike, float dt) { bike.UpdateVehicle(dt); }}};

// The controller arrives already cast, and Update tests both it and the bike just before each
// call, so a row may use either without a test.
struct ComputerPass {
    const char* name;
    void (*run)(Character& rider, ComputerBikeController& controller, float dt);
};

// Phase 7, each its own pass over the driven computer riders.
constexpr ComputerPass kComputerPasses[] = {
    {"UpdateTuning",
     [](Character& rider, ComputerBikeController&, float) {
         // The bike was tested by the caller; its vehicle was not, so a bike without one is passed
         // over here.
         if (Vehicle* vehicle = rider.GetBike()->GetVehicle())
             vehicle->UpdateTuning();
     }},
    {"UpdateStrategy", [](Character&, ComputerBikeController& c, float dt) { c.UpdateStrategy(dt); }},
    {"UpdateLeanOver", [](Character&, ComputerBikeController& c, float dt) { c.UpdateLeanOver(dt); }},
    {"UpdateSteering", [](Character&, ComputerBikeController& c, float dt) { c.UpdateSteering(dt); }},
    {"PostUpdate", [](Character&, ComputerBikeController& c, float dt) { c.PostUpdate(dt); }}};

// Unlike the computer passes, these are called for every rider in the list, inactive ones and
// those without a bike included. Each method must therefore make its own test, as
// Character::UpdateStates does at its top.
struct RiderPass {
    const char* name;
    void (*run)(Character& rider, float dt);
};

// Phase 8, each its own pass over the riders.
constexpr RiderPass kRiderPasses[] = {
    {"UpdateStamina", [](Character& r, float dt) { r.UpdateStamina(dt); }},
    {"UpdateGunAim", [](Character& r, float) { r.UpdateGunAim(); }},
    {"UpdateActions", [](Character& r, float dt) { r.UpdateActions(dt); }},
    {"UpdateStates", [](Character& r, float dt) { r.UpdateStates(dt); }},
    {"ProcessCommands", [](Character& r, float dt) { r.ProcessCommands(dt); }},
    {"UpdateAnimation", [](Character& r, float dt) { r.UpdateAnimation(dt); }},
    {"UpdateBandana", [](Character& r, float dt) { r.UpdateBandana(dt); }},
    {"UpdateWeaponTransform", [](Character& r, float dt) { r.UpdateWeaponTransform(dt); }},
    {"UpdateRaceProgress", [](Character& r, float dt) { r.UpdateRaceProgress(dt); }},
    {"UpdateSoundPositions", [](Character& r, float) { r.UpdateSoundPositions(); }},
    {"UpdateTazer", [](Character& r, float dt) { r.UpdateTazer(dt); }}};

// A light's colour and intensity, put back after a tinted draw.
struct SavedLight {
    // A null light leaves the default members in place, and the destructor then has nothing to put
    // back.
    explicit SavedLight(Light* light) : light(light) {
        if (light) {
            color = light->GetColor();
            intensity = light->GetIntensity();
        }
    }
    ~SavedLight() {
        if (light)
            light->SetColor(color, intensity);
    }
    // A copy would restore the light a second time from its own destructor, perhaps after someone
    // else had changed it.
    SavedLight(const SavedLight&) = delete;
    SavedLight& operator=(const SavedLight&) = delete;

    // Not owned; the light must outlive this object, whose destructor writes to it.
    Light* light;
    Color color;
    float intensity = 1.0f;
};

} // namespace

// Phase 5 of Update calls the controller without testing it, and relies on the controller test
// here.
bool BikerManager::IsDrivenRider(const Character* rider) const {
    return !rider->IsInactive() && rider->GetBike() && rider->GetController();
}

void BikerManager::UpdateActiveStates() {
    // The size is read again at each step and no iterator is held across the call, so a list that
    // grows meanwhile does not upset the loop.
    for (size_t i = 0; i < riders.size(); ++i)
        riders[i]->UpdateActiveState();
}

// Takes its frame time from TimeInfo, not from a parameter. The riders follow in a second loop, so
// every bike has taken in the physics step before the first rider places itself.
void BikerManager::UpdateAfterPhysics() {
    Pass("UpdateFromPhysics");
    const float dt = TimeInfo::Instance()->GetDeltaTime();
    for (size_t i = 0; i < bikes.size(); ++i) {
        Bike* bike = bikes[i];
        // The post-physics pass places an active rider's bike and reads its track place.
        const bool placed = bike->chassis && !bike->IsRiderInactive();
        // `placed` was settled before this call, so a change the call makes to the chassis or the
        // rider does not alter the choice below.
        bike->UpdateFromPhysics(dt);
        bike->ReadVehicle();
        // A bike without a chassis, or with an inactive rider, was not given its track place
        // above. It gets it here, since drawing tests that place against the camera's.
        if (!placed)
            bike->UpdateTrackPosition();
    }
    Pass("UpdateTransform");
    for (size_t i = 0; i < riders.size(); ++i)
        riders[i]->UpdateTransform();
    Pass(nullptr);
}

// The tests go from the slot to the planner to its rider, each guarding the next. The slot itself
// is not checked and must lie in 0 to kPlannerSlots - 1.
bool BikerManager::IsPlannerRiding(int slot) const {
    const ComputerBikeAi* planner = planners[slot];
    return planner && planner->GetRider() && planner->GetRider()->IsRiding();
}

void BikerManager::UpdateAiPlanning(float dt) {
    Pass("UpdateAiPlanning");
    AStar::ClearFrameExpansions();
    PlanRoundRobin(dt);
    Pass(nullptr);
}

void BikerManager::PlanRoundRobin(float dt) {
    // Every riding rider's planner plans; a frame in which one did gets no background
    // step.
    bool planned = false;
    // The loop does not stop at the first planner that planned: the flag only records it, and the
    // later slots still get their update.
    for (int slot = 0; slot < kPlannerSlots; ++slot)
        if (IsPlannerRiding(slot) && planners[slot]->Update(dt))
            planned = true;
    // Leaving here does not touch the turn, so the planner holding it waits for the next frame in
    // which no riding rider planned.
    if (planned)
        return;
    // One background step; a planner that is not done keeps the turn.
    if (roundRobinPlanner != kNoPlanner && IsPlannerRiding(roundRobinPlanner) &&
        !planners[roundRobinPlanner]->Replan(dt))
        return;
    // The turn goes on to the next planner of a rider that takes part.
    int slot = roundRobinPlanner;
    // From slot 8 the search tries 9, 0, 1 and so on; its tenth step reaches 8 again, so a lone
    // candidate can keep the turn. From kNoPlanner (-1) it begins at slot 0.
    for (int step = 0; step < kPlannerSlots; ++step) {
        slot = slot + 1 >= kPlannerSlots ? 0 : slot + 1;
        const ComputerBikeAi* planner = planners[slot];
        // Being active is enough to receive the turn, though a background step also needs a riding
        // rider. A holder that is not riding gets no step and loses the turn at the next search.
        if (planner && planner->GetRider() && !planner->GetRider()->IsInactive()) {
            roundRobinPlanner = slot;
            return;
        }
    }
    // Nobody qualifies, so the next search begins at slot 0 again.
    roundRobinPlanner = kNoPlanner;
}

void BikerManager::Update(float dt) {
    // 1. The controllers' early update.
    Pass("UpdateEarly");
    // This reaches every rider with a controller, whether or not it is active or has a bike.
    for (size_t i = 0; i < riders.size(); ++i)
        if (BikeController* controller = riders[i]->GetController())
            controller->UpdateEarly(dt);
    // 2. The bike passes over the count taken at the start.
    const size_t bikeCount = bikes.size();
    for (const BikePhase& phase : kBikePhases) {
        Pass(phase.name);
        // The first bound keeps out a bike added during these passes; the second keeps the index
        // valid if the list shrinks. Phase 3 reads the size afresh, so a newly added bike does get
        // its Update in the same frame.
        for (size_t i = 0; i < bikeCount && i < bikes.size(); ++i)
            phase.run(*bikes[i], dt);
    }
    // 3. The bikes' own update.
    Pass("Update");
    for (size_t i = 0; i < bikes.size(); ++i)
        bikes[i]->Update(dt);
    // 4. The riders' own update.
    Pass("Character::Update");
    for (size_t i = 0; i < riders.size(); ++i)
        riders[i]->Update(dt);
    // 5. Who drives: humans and computers with a bike, at most kMaxRiders.
    std::vector<Character*> humans, computers;
    // The limit counts the drivers taken, not the indices, so a rider passed over uses up no
    // place. Choosing after phase 4 leaves out a rider whom its own update made inactive.
    for (size_t i = 0; i < riders.size() && humans.size() + computers.size() < size_t(kMaxRiders); ++i) {
        Character* rider = riders[i];
        if (IsDrivenRider(rider))
            (rider->GetController()->IsComputerControlled() ? computers : humans).push_back(rider);
    }
    // 6. The human controllers.
    Pass("HumanBikeController::Update");
    for (Character* rider : humans)
        if (auto* human = dynamic_cast<HumanBikeController*>(rider->GetController()))
            human->Update(dt);
    // 7. The computer riders' tuning and controller passes.
    for (const ComputerPass& pass : kComputerPasses) {
        Pass(pass.name);
        // The lists were filled in phase 5, and an earlier pass may since have changed a rider's
        // controller or bike. Looking both up again for each pass avoids calling through an old
        // pointer.
        for (Character* rider : computers)
            if (ComputerBikeController* controller = ComputerController(rider);
                controller && rider->GetBike())
                pass.run(*rider, *controller, dt);
    }
    // 8. The rider passes.
    for (const RiderPass& pass : kRiderPasses) {
        Pass(pass.name);
        for (size_t i = 0; i < riders.size(); ++i)
            pass.run(*riders[i], dt);
    }
    // 9. The shadows.
    Pass("UpdateShadow");
    for (size_t i = 0; i < bikes.size(); ++i)
        bikes[i]->UpdateShadow(dt);
    Pass(nullptr);
}

// Recolours both lights, draws, and lets the two saved copies restore them on return. `what` loses
// its type on the way, so `draw` must cast it back to exactly the type the caller passed.
void BikerManager::RenderTinted(const Bike& bike, void (*draw)(void* what), void* what) {
    // Both lights are needed: with only one set, it keeps its colour and the draw is untinted.
    if (!firstLight || !secondLight) {
        draw(what);
        return;
    }
    // These must be taken before the first SetColor below, or the tint itself would be saved and
    // would build up from draw to draw.
    const SavedLight first(firstLight), second(secondLight);
    const float f = DisplaySettings::Instance()->bikeAmbientLightingFactor;
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; higher
    // bits are ignored. 0xFF8000 gives 255, 128, 0.
    const int bikeBytes[3] = {int(bike.trackPlace.shadowColor >> 16 & 0xFF),
                              int(bike.trackPlace.shadowColor >> 8 & 0xFF),
                              int(bike.trackPlace.shadowColor & 0xFF)};
    const float own[3] = {first.color.r, first.color.g, first.color.b};
    int tinted[3];
    // The factor f blends from white (0) to the bike's colour (1), and the light's own colour then
    // scales the result. With f = 0.5, a bike byte of 128 and an own channel of 0.8: (127.5 + 64)
    // x 0.8 = 153.2, cut to 153. The clamp holds a channel whose light colour exceeds 1.
    for (int c = 0; c < 3; ++c)
        tinted[c] = std::clamp(int(((1.0f - f) * 255.0f + float(bikeBytes[c]) * f) * own[c]), 0, 255);
    firstLight->SetColor(Color::FromBytes(tinted[0], tinted[1], tinted[2], 255), 1.0f);
    secondLight->SetColor(Color::FromBytes(bikeBytes[0], bikeBytes[1], bikeBytes[2], 255), 1.0f);
    draw(what);
}

void BikerManager::Render() {
    // The range test keeps the shift valid and lets -1, a bike without a rider, count as not
    // hidden. A mask of 5 has bits 0 and 2 set and hides riders 0 and 2.
    const auto hidden = [this](int id) { return id >= 0 && id < 32 && (hiddenRiders & (1 << id)) != 0; };
    const auto inView = [](const Bike& bike) {
        return WorldPVS::IsInViewRange(bike.trackPlace.lapFraction, kViewRange, kViewOffset);
    };
    for (size_t i = 0; i < bikes.size(); ++i) {
        Bike* bike = bikes[i];
        const BikeRider* rider = bike->rider;
        if (!inView(*bike) || hidden(rider ? rider->GetId() : -1))
            continue;
        RenderTinted(
            *bike, [](void* b) { static_cast<Bike*>(b)->Render(); }, bike);
    }
    // A rider is judged by its bike's place on the track, so one without a bike is not drawn. The
    // list index serves as the id for the mask.
    for (size_t i = 0; i < riders.size(); ++i) {
        Character* rider = riders[i];
        const Bike* bike = rider->GetBike();
        if (!bike || !inView(*bike) || hidden(static_cast<int>(i)))
            continue;
        RenderTinted(
            *bike, [](void* r) { static_cast<Character*>(r)->Render(); }, rider);
    }
}

void BikerManager::RenderIndicators() {
    for (auto bike = bikes.rbegin(); bike != bikes.rend(); ++bike) {
        (*bike)->RenderIndicator();
        (*bike)->RenderLights();
    }
}

void BikerManager::DrawShadowTextures() { Bike::DrawShadowTextures(bikes.data(), int(bikes.size())); }

// Neither the hidden mask nor the view range is applied here, so a bike that Render left out still
// reaches RenderShadow.
void BikerManager::RenderShadows(const Camera& camera) {
    for (Bike* bike : bikes)
        bike->RenderShadow(camera.GetPosition());
}
