/*
 * Moves a desired gap to the leader at a constant rate and hands it to the race navigation, which
 * does the riding. Start measures the gap and fixes its direction; Update advances it and changes
 * phase at the run distance. An update before any Start begins a plain return run.
 */
#include "riders/ai/AiScoutStrategy.h"

#include "core/Serializer.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiRaceNavigation.h"

#include <cmath>

AiScoutStrategy::AiScoutStrategy(Character* rider, AiRaceNavigation* navigation)
    : navigation(navigation), rider(rider) {}

void AiScoutStrategy::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Ai Scout strategy", name);
    s.EndSection();
}

void AiScoutStrategy::Start(Kind runKind, float distance, float speed) {
    kind = runKind;
    phase = runKind == kKindBack ? kPhaseReturning : kPhaseRunningOut;
    runDistance = distance;
    leader = rider ? rider->teamLeader : nullptr;
    done = false;
    started = true;
    if (navigation)
        navigation->ClearFollowIntegrator();
    gap = leader ? BikerManager::Instance()->GetDistance(rider, leader) : 0.0f;
    if (phase == kPhaseRunningOut)
        gapSpeed = runDistance >= 0.0f ? speed : -speed;
    else
        gapSpeed = gap < 0.0f ? speed : -speed;
}

void AiScoutStrategy::Update(float dt) {
    if (!started)
        Start(kKindBack, 0.0f, kBackSpeed);
    if (!leader) {
        // Nobody to scout for.
        done = true;
        return;
    }
    gap += dt * gapSpeed;
    if (phase == kPhaseRunningOut && std::fabs(gap) > std::fabs(runDistance)) {
        if (kind == kKindOutAndBack) {
            phase = kPhaseReturning;
            gapSpeed = -gapSpeed;
        } else if (kind == kKindOutAndStay) {
            phase = kPhaseHolding;
            gapSpeed = 0.0f;
        }
    }
    if (phase == kPhaseReturning) {
        // The speed points at the leader, so the product turns positive once the gap passes zero:
        // 0.05 m at -6 m/s becomes -0.046 after 0.016 s and is set to 0, where it stays on later
        // updates.
        if (gap * gapSpeed >= 0.0f)
            gap = 0.0f;
        if (std::fabs(BikerManager::Instance()->GetDistance(rider, leader)) < kDoneDistance)
            done = true;
    }
    if (navigation)
        navigation->SetFollowTarget(gap, leader, true);
}
