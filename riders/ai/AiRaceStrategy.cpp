/*
 * Picks the speed profile and the extra trailing distance and pushes both into the navigation,
 * which keeps its own copies. The constructor sets the neutral profile and runs Init; Update then
 * renews the race target and, while a fall-back is active, advances it. Both the navigation and
 * the race target may be null, and the profile choice is recorded even then.
 */
#include "riders/ai/AiRaceStrategy.h"

#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiRaceNavigation.h"
#include "riders/ai/AiRaceStrategyParameters.h"
#include "riders/ai/ComputerBikeController.h"

namespace {

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }

float ProgressOf(const Character* rider) {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    return bike ? bike->trackPlace.totalTrackPosition : 0.0f;
}

} // namespace

AiRaceStrategy::AiRaceStrategy(Character* rider, AiRaceNavigation* navigation)
    : navigation(navigation), rider(rider) {
    SetNeutral();
    Init();
}

void AiRaceStrategy::Serialize(Serializer& s, const char* name) {
    s.BeginSection("AiRaceStrategy", name);
    s.EndSection();
}

bool AiRaceStrategy::TeamHoldsBandana() const {
    return rider && rider->team == BikerManager::Instance()->bandanaTeam;
}

bool AiRaceStrategy::TakeFlagExchangeRequest() {
    // These tests come before the request is taken, so a rider that does not fall back leaves it
    // in place.
    if (!IsGangWar() || !rider || rider->id != kFallBackRider || TeamHoldsBandana())
        return false;
    auto* controller = dynamic_cast<ComputerBikeController*>(rider->GetController());
    return controller && controller->TakeForceReplanRequest();
}

void AiRaceStrategy::Init() {
    // Must precede StartFallBack, whose distance it would otherwise wipe.
    fallBack = {};
    const BikerManager* manager = BikerManager::Instance();
    raceTarget = manager->GetRiderCount() > 0 ? manager->GetCharacter(kFirstRider) : nullptr;
    if (TakeFlagExchangeRequest())
        StartFallBack(manager->GetCharacter(kFirstRider));
}

void AiRaceStrategy::Update(float dt) {
    if (raceTarget && navigation)
        navigation->SetFollowTarget(0.0f, raceTarget, false);
    if (fallBack.IsActive())
        UpdateFallBack(dt);
}

void AiRaceStrategy::SetNeutral() {
    if (navigation)
        navigation->SetSpeedProfile(AiRaceStrategyParameters::Instance()->raceMode);
    profile = kProfileNeutral;
}

void AiRaceStrategy::SetLeading() {
    if (navigation)
        navigation->SetSpeedProfile(AiRaceStrategyParameters::Instance()->gangFlag.WithSpeeds(
            DifficultySettings::Instance()->GetGangwarSpeedWithFlag()));
    profile = kProfileLeading;
}

void AiRaceStrategy::SetTrailing() {
    if (navigation)
        navigation->SetSpeedProfile(AiRaceStrategyParameters::Instance()->gangNoFlag.WithSpeeds(
            DifficultySettings::Instance()->GetGangwarSpeedWithoutFlag()));
    profile = kProfileTrailing;
}

// The setters copy a profile into the navigation, so new parameter or difficulty values reach it
// only when a setter runs again.
void AiRaceStrategy::ReapplyMode() {
    switch (profile) {
    case kProfileNeutral:
        SetNeutral();
        break;
    case kProfileLeading:
        SetLeading();
        break;
    case kProfileTrailing:
        SetTrailing();
        break;
    }
}

void AiRaceStrategy::StartFallBack(Character* target) {
    const AiRaceStrategyParameters* p = AiRaceStrategyParameters::Instance();
    fallBack.Start(Random01(), p->initialFlagExchangeFallBackDistance,
                   DifficultySettings::Instance()->GetGangwarFlagSwapFallBack(), ProgressOf(target));
}

void AiRaceStrategy::UpdateFallBack(float dt) {
    const AiRaceStrategyParameters* p = AiRaceStrategyParameters::Instance();
    // The progress is measured against the mark StartFallBack took from its own target, so
    // raceTarget must be that same rider for the difference to mean travel.
    fallBack.Update(dt, p->flagExchangeRecoverRate, p->equilibriumSpeedKPH,
                    BikerManager::Instance()->trackLength, ProgressOf(raceTarget), TeamHoldsBandana());
    // Also runs in the update that ends the fall-back; without it the navigation would keep the
    // last distance, as Update then stops calling here.
    if (navigation)
        navigation->SetExtraTrailingDistance(fallBack.distance);
}
