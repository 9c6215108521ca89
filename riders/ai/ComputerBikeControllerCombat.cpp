// The computer controller's combat and gang-team rules: the mode choice each frame (the
// gang leader's profile and summoning, the members' scout runs, the end of a run),
// when a fight starts and ends, and the gang members' orders.
//
// Index: [SECTION] orders and hits, [SECTION] mode choice, [SECTION] gang team,
// [SECTION] combat role, [SECTION] combat
#include "riders/ai/ComputerBikeController.h"

#include "core/GameModes.h"
#include "core/RiderStates.h"
#include "core/TimeInfo.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiCombatStrategy.h"
#include "riders/ai/AiFormationNavigation.h"
#include "riders/ai/AiFormationStrategy.h"
#include "riders/ai/AiRaceRules.h"
#include "riders/ai/AiRaceStrategy.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiScoutStrategy.h"
#include "riders/ai/ComputerBikeAi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// OnCommand compares these texts whole and case-sensitively, and a text that matches none of them
// has no effect there.
constexpr const char* kOrderScoutForward = "scout forward";
constexpr const char* kOrderChangeFormation = "change formation";
constexpr const char* kOrderScoutBack = "scout back";

RaceType CurrentRaceType() { return RaceType(GameParameters::Instance()->raceType); }

// The controller in charge decides, so a character steered by a computer controller counts as a
// computer whatever IsHuman says. IsHuman is asked only when there is no controller.
bool IsComputer(const BikeRider& rider) {
    BikeController* controller = rider.GetController();
    return controller ? controller->IsComputerControlled() != 0 : !rider.IsHuman();
}

// Null both for a rider without a controller and for one steered by another kind, so callers need
// a single test.
ComputerBikeController* ComputerControllerOf(const Character& rider) {
    return dynamic_cast<ComputerBikeController*>(rider.GetController());
}

bool TeamHoldsBandana(const Character& rider) { return BikerManager::Instance()->bandanaTeam == rider.team; }

// Metres between two bikes on the road: across by the own bike's track width, along
// the track within half a lap.
float RoadDistance(const Bike& own, const Bike& other) {
    // Example: laterals 0.5 and -0.25 on a 10 m wide track are 7.5 m apart across. Along the
    // track, positions 0.98 and 2.01 differ by 1.03 laps, which wraps to 0.03, or 60 m on a 2000 m
    // lap.
    const float across = (own.trackPlace.lateral - other.trackPlace.lateral) * own.trackPlace.trackWidth;
    const float along =
        airace::WrapLaps(own.trackPlace.totalTrackPosition - other.trackPlace.totalTrackPosition) *
        BikerManager::Instance()->trackLength;
    return std::sqrt(across * across + along * along);
}

} // namespace

// [SECTION] orders and hits

void ComputerBikeController::ClearCombat() {
    std::fill(std::begin(combatInterest), std::end(combatInterest), 0.0f);
    lastOpponent = kNoOpponent;
    combatTime = 0.0f;
    combatEndTimer = 0.0f;
    hitCount = 0.0f;
    retargetCooldown = 0.0f;
    // Leave combat without its consequences.
    inCombat = false;
    // EndCombat leaves combatTarget in place and lets inCombat mark it as stale, whereas here it
    // is dropped too. No cooldown is started and requestedMode keeps its value.
    combatTarget = nullptr;
    summoningLevel = 0.0f;
}

void ComputerBikeController::OnHit(float strength, BikeRider* attacker, bool mirrored) {
    // Only hits from riders that are not computers feed hitCount and lastHumanAttacker, from which
    // LookForCombat starts a retaliation. The base class still handles every hit.
    if (attacker && !IsComputer(*attacker)) {
        hitCount += 1.0f;
        lastHumanAttacker = attacker;
    }
    BikeController::OnHit(strength, attacker, mirrored);
}

void ComputerBikeController::OnCommand(const char* text) {
    // Orders set requestedMode and leave currentMode alone. The scout run is started before its
    // mode is requested, so the strategy already holds the new run when the mode changes.
    if (!text || !rider || rider->IsInactive() || !scoutStrategy)
        return;
    if (std::strcmp(text, kOrderScoutForward) == 0) {
        scoutStrategy->Start(AiScoutStrategy::kKindOutAndBack, settings.scoutDistance, kScoutCommandSpeed);
        requestedMode = AI_MODE_SCOUT;
    }
    // Honoured only while riding in formation. In another mode the order is dropped, not kept for
    // later.
    if (std::strcmp(text, kOrderChangeFormation) == 0 && currentMode == AI_MODE_FORMATION &&
        formationStrategy)
        formationStrategy->ApplySlotColumn();
    if (std::strcmp(text, kOrderScoutBack) == 0) {
        scoutStrategy->Start(AiScoutStrategy::kKindBack, 0.0f, kScoutCommandSpeed);
        requestedMode = AI_MODE_SCOUT;
    }
}

bool ComputerBikeController::GetScoutDirection(bool* forward) {
    // The result tells whether the rider is scouting at all. The out parameter may be null and is
    // left untouched when the result is false.
    if (currentMode != AI_MODE_SCOUT || !scoutStrategy)
        return false;
    if (forward)
        *forward = scoutStrategy->GetPhase() == AiScoutStrategy::kPhaseRunningOut;
    return true;
}

// [SECTION] mode choice

void ComputerBikeController::ChooseMode(float dt) {
    // Hits fade with time, so only hits that arrive faster than kHitCountDecay per second add up
    // towards a retaliation.
    hitCount = std::max(0.0f, hitCount - kHitCountDecay * dt);
    const RaceType raceType = CurrentRaceType();
    if (raceType == kRaceTypeGangWar && rider) {
        // A rider without a team leader is itself the leader. Its profile is chosen anew on each
        // call, so a change of bandana holder takes effect at once.
        if (rider->GetTeamLeader() == nullptr) {
            if (raceStrategy)
                ChooseGangLeaderProfile();
            Summon();
        } else if (currentMode == AI_MODE_FORMATION) {
            ScoutInTraffic();
        }
    }
    if (currentMode == AI_MODE_SCOUT && scoutStrategy && scoutStrategy->IsDone())
        EndScoutRun();
    // Combat comes after the scouting rules because the last write to requestedMode wins: a fight
    // that starts now replaces a scout or formation request made earlier in the same call.
    UpdateCombat(dt);
    // While the cooldown runs, MayInterest turns down lastOpponent. Once it reaches zero the id is
    // forgotten and that rider can draw interest again.
    retargetCooldown = std::max(0.0f, retargetCooldown - dt);
    if (retargetCooldown <= 0.0f)
        lastOpponent = kNoOpponent;
}

void ComputerBikeController::EndScoutRun() {
    switch (CurrentRaceType()) {
    case kRaceTypeGangWar:
        if (formationStrategy)
            formationStrategy->Reset();
        requestedMode = AI_MODE_FORMATION;
        break;
    // Time attack requests nothing, so requestedMode stays as it was.
    case kRaceTypeTimeAttack:
        break;
    default:
        requestedMode = AI_MODE_RACE;
        break;
    }
}

// [SECTION] gang team

void ComputerBikeController::ChooseGangLeaderProfile() {
    // Leading while the own team holds the bandana, otherwise trailing the other team's
    // leader (the rider whose id is the holding team's).
    const int bandanaTeam = BikerManager::Instance()->bandanaTeam;
    // Relies on ChooseMode having checked both rider and raceStrategy, as neither is tested here.
    if (Rider()->team == bandanaTeam) {
        raceStrategy->SetLeading();
        return;
    }
    raceStrategy->SetRaceTarget(BikerManager::Instance()->GetCharacter(bandanaTeam));
    raceStrategy->SetTrailing();
}

void ComputerBikeController::Summon() {
    const Character* own = Rider();
    const Bike* ownBike = own ? own->GetBike() : nullptr;
    if (!ownBike)
        return;
    const BikerManager* manager = BikerManager::Instance();
    float nervousness = 0.0f;
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        const Character* other = manager->GetCharacter(index);
        // The team test also skips the leader itself, so only active rivals with a bike add to the
        // nervousness.
        if (!other || other->team == own->team || other->IsInactive() || !other->GetBike())
            continue;
        const float distance = (other->GetBike()->position - ownBike->position).Length();
        // Nearness counts inversely: a rival at 10 m adds twice as much as one at 20 m. The floor
        // on the distance prevents a division by zero and caps what a touching rival can add.
        nervousness += settings.summoningNervousness / std::max(distance, kMinSummonDistance);
    }
    summoningLevel += nervousness;
    if (summoningLevel > kSummonLevel) {
        Rider()->SpawnTeamMember(nullptr);
        summoningLevel = 0.0f;
    }
}

bool ComputerBikeController::IsScoutWindow(int id, float totalTime) {
    // Time is cut into windows of kScoutWindow seconds. In the first window (number 0) even ids
    // may scout, in the next odd ids, and so on, so members with ids of different parity do not
    // set out in the same window.
    const int window = int(std::floor(totalTime / kScoutWindow));
    return id % 2 == window % 2;
}

void ComputerBikeController::ScoutInTraffic() {
    // A route may run round the whole lap and make all of it a traffic zone: a member
    // scouts only with a vehicle on its line within the run's reach.
    if (!scoutStrategy || !Rider()->IsInTrafficZone() ||
        !AStar::TrafficAhead(*Rider(), kTrafficScoutDistance) ||
        !IsScoutWindow(rider->GetId(), TimeInfo::Instance()->GetTotalTime()))
        return;
    // ChooseMode comes here only in formation mode, so a run under way is not restarted once
    // currentMode has changed to scouting.
    scoutStrategy->Start(AiScoutStrategy::kKindOutAndBack, kTrafficScoutDistance, kTrafficScoutSpeed);
    requestedMode = AI_MODE_SCOUT;
}

// [SECTION] combat role

ComputerBikeController::CombatRole ComputerBikeController::GetCombatRole() const {
    const DifficultySettings* difficulty = DifficultySettings::Instance();
    // The race values are the default. In a gang war they are replaced according to who leads the
    // rider (nobody, a computer or a human) and whether its team holds the bandana.
    CombatRole role{difficulty->GetAggressionRace(), difficulty->GetCombatTimeRace()};
    const Character* own = Rider();
    if (CurrentRaceType() == kRaceTypeGangWar && own) {
        const bool bandana = TeamHoldsBandana(*own);
        const Character* leader = own->teamLeader;
        if (!leader) {
            role = bandana ? CombatRole{difficulty->GetGangAILeaderFlagAggression(),
                                        difficulty->GetGangAILeaderFlagCombatTime()}
                           : CombatRole{difficulty->GetGangAILeaderNoFlagAggression(),
                                        difficulty->GetGangAILeaderNoFlagCombatTime()};
        } else if (IsComputer(*leader)) {
            role = bandana ? CombatRole{difficulty->GetGangAIMemberFlagAggression(),
                                        difficulty->GetGangAIMemberFlagCombatTime()}
                           : CombatRole{difficulty->GetGangAIMemberNoFlagAggression(),
                                        difficulty->GetGangAIMemberNoFlagCombatTime()};
        } else {
            role = bandana ? CombatRole{difficulty->GetGangHumanMemberFlagAggression(),
                                        difficulty->GetGangHumanMemberFlagCombatTime()}
                           : CombatRole{difficulty->GetGangHumanMemberNoFlagAggression(),
                                        difficulty->GetGangHumanMemberNoFlagCombatTime()};
            // The human leader has run far ahead of the other team's leader with the
            // bandana: its members hardly fight.
            const BikerManager* manager = BikerManager::Instance();
            // Flipping the lowest bit pairs ids 0 and 1, so leader 0 finds 1 and leader 1 finds 0.
            // This depends on the two leaders having those ids.
            const Character* otherLeader = manager->GetCharacter(leader->GetId() ^ 1);
            if (bandana && otherLeader &&
                manager->GetDistance(leader, otherLeader) >
                    GameSettings::Instance()->maxGwSeparationForAiCombat)
                role = CombatRole{kMinAggression, kSeparatedCombatTime};
        }
    }
    // LookForCombat divides its thresholds by the aggression, so it must stay above zero.
    // Aggression 0.5 doubles both thresholds and halves the distance at which KeepCombat gives up.
    if (role.aggression <= 0.0f)
        role.aggression = kMinAggression;
    return role;
}

// [SECTION] combat

void ComputerBikeController::UpdateCombat(float dt) {
    // The role is worked out on every call, so winning or losing the bandana changes the limits of
    // a fight already under way. A fight begun by LookForCombat first meets KeepCombat's tests on
    // the next call.
    const CombatRole role = GetCombatRole();
    if (!inCombat) {
        LookForCombat(role, dt);
        return;
    }
    if (!KeepCombat(role, dt))
        EndCombat();
}

bool ComputerBikeController::MayInterest(const Character& other, RaceType raceType) const {
    const Character* own = Rider();
    // LookForCombat uses the other rider's bike without a further test, so the bike check here
    // must stay.
    if (&other == own || other.GetId() == lastOpponent || !other.IsRiding() || !other.GetBike())
        return false;
    if (raceType != kRaceTypeGangWar && IsComputer(other))
        return false; // in a race only humans are attacked
    if (raceType == kRaceTypeGangWar) {
        if (other.team == own->team)
            return false;
        // The rule is one-sided: a member may take on the other team's leader as well as its
        // members.
        if (!own->teamLeader && other.teamLeader)
            return false; // a leader fights leaders
    }
    return true;
}

void ComputerBikeController::LookForCombat(const CombatRole& role, float dt) {
    combatTime = std::max(0.0f, combatTime - dt);
    const Bike* bike = RiddenBike();
    const GameSettings* game = GameSettings::Instance();
    // Returning here also freezes combatInterest, which neither grows nor fades while the rider is
    // slow or its planned path has such an offset.
    if (!bike || bike->GetSpeed() < game->minCombatModeSpeedKph ||
        (plannedPath && plannedPath->GetOffsetLength() >= 1.0f))
        return;
    // Retaliation skips MayInterest, so it can pick the last opponent even during the cooldown.
    // The count is cleared even if StartCombat refuses, and a null attacker is refused there. With
    // aggression 2, half of kHitThreshold is enough.
    if (hitCount > kHitThreshold / role.aggression) {
        hitCount = 0.0f;
        StartCombat(dynamic_cast<Character*>(lastHumanAttacker));
        return;
    }
    const RaceType raceType = CurrentRaceType();
    const BikerManager* manager = BikerManager::Instance();
    const float vicinity = settings.combatVicinity;
    for (int index = 0; index < manager->GetRiderCount() && !inCombat; ++index) {
        Character* other = manager->GetCharacter(index);
        const int id = other ? other->GetId() : -1;
        // The id indexes combatInterest, hence the range test. Riders turned down by MayInterest
        // keep their stored interest unchanged.
        if (!other || id < 0 || id >= kMaxRiders || !MayInterest(*other, raceType))
            continue;
        float& interest = combatInterest[id];
        // Interest drains by 1 per second and grows with closeness. With a vicinity of 20 m, a
        // rival at 5 m gives (20 - 5) / 20 = 0.75, a net change of 0.75 * kInterestRate - 1 per
        // second. Beyond the vicinity it only drains, and a vicinity of zero skips the division.
        interest = std::max(0.0f, interest - dt);
        if (vicinity > 0.0f)
            interest += std::max(0.0f, (vicinity - RoadDistance(*bike, *other->GetBike())) / vicinity) * dt *
                        kInterestRate;
        // The interests are wiped only when the fight really starts. After a refusal they stay, so
        // the attempt is repeated on the next call while the interest remains above the threshold.
        if (interest > kInterestThreshold / role.aggression && StartCombat(other))
            std::fill(std::begin(combatInterest), std::end(combatInterest), 0.0f);
    }
}

bool ComputerBikeController::KeepCombat(const CombatRole& role, float dt) {
    // Only reports whether the fight goes on, and UpdateCombat calls EndCombat on false. Step 1
    // arms combatEndTimer only when it is not already running, otherwise a tired rider would
    // restart the delay on every call and step 7 would never see it expire.
    const Character* own = Rider();
    const Bike* bike = RiddenBike();
    const GameSettings* game = GameSettings::Instance();
    // 1. Tired: the fight ends soon.
    if ((own->IsWoosy() || own->GetStamina() < kTiredStamina) && combatEndTimer <= 0.0f)
        combatEndTimer = kTiredEndDelay;
    // 2. Both on their bikes.
    if (!bike || !combatTarget || !own->IsRiding() || !combatTarget->IsRiding() || !combatTarget->GetBike())
        return false;
    // 3. The clock runs once the rider has slid to its side point, fast while the
    // target boosts away.
    if (!formationNavigation || !formationNavigation->IsSliding()) {
        // Time spent sliding into position is free, so role.combatTime measures the fight beside
        // the target and not the approach.
        const BikeController* targetController = combatTarget->GetController();
        const bool boosting = targetController && targetController->IsBoostButtonDown();
        combatTime += boosting ? kBoostingTargetClock * dt : dt;
    }
    if (combatTime > role.combatTime)
        return false;
    // 4. Too far apart.
    const BikerManager* manager = BikerManager::Instance();
    // The distance is signed, so fabs applies the limit ahead and behind alike: aggression 0.5
    // with a 60 m maximum allows 30 m. Step 6 uses the unwrapped lap difference instead, so a
    // leader a whole lap ahead counts as far away and one behind never ends the fight.
    if (std::fabs(manager->GetWrappedDistance(own, combatTarget)) >
        role.aggression * game->maxCombatDistanceMetres)
        return false;
    // 5. Too slow.
    if (bike->GetSpeed() < game->minCombatModeSpeedKph)
        return false;
    // 6. A member whose leader has got far ahead.
    if (CurrentRaceType() == kRaceTypeGangWar && own->teamLeader && own->teamLeader->GetBike() &&
        (own->teamLeader->GetBike()->trackPlace.totalTrackPosition - bike->trackPlace.totalTrackPosition) *
                manager->trackLength >
            kLeaderAheadLimit)
        return false;
    // 7. The tired rider's delay.
    if (combatEndTimer > 0.0f) {
        combatEndTimer -= dt;
        if (combatEndTimer <= 0.0f)
            return false;
    }
    return true;
}

bool ComputerBikeController::MayAttack(const Character* target) const {
    // First rule, for all race types: a target already fought by another active computer rider is
    // taken. The inCombat test matters because combatTarget outlives a fight.
    const BikerManager* manager = BikerManager::Instance();
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        const Character* other = manager->GetCharacter(index);
        const ComputerBikeController* controller = other ? ComputerControllerOf(*other) : nullptr;
        if (controller && controller != this && !other->IsInactive() && controller->inCombat &&
            controller->combatTarget == target)
            return false;
    }
    if (CurrentRaceType() != kRaceTypeGangWar)
        return true;
    // Follow the fights from the target on; each rider is visited at most once.
    const Character* link = target;
    // Prevents rings of attackers. If B fights C and C fights this rider, the walk from B goes B,
    // C, this rider, and the attack on B is refused. It is allowed once the chain reaches a rider
    // who is not a fighting computer. The step limit ends the walk in a ring that does not include
    // this rider.
    for (int step = 0; step < kMaxRiders && link; ++step) {
        if (link == rider)
            return false;
        const ComputerBikeController* controller = ComputerControllerOf(*link);
        if (!controller || link->IsInactive() || !controller->inCombat)
            return true;
        link = controller->combatTarget;
    }
    return link != rider;
}

bool ComputerBikeController::StartCombat(Character* target) {
    // A refusal changes nothing, and callers rely on the result. MayAttack comes last because it
    // loops over the riders and needs the target and rider already checked.
    if (!settings.enableCombatMode || noAttacks || !target || !rider || rider->IsWoosy() ||
        !MayAttack(target))
        return false;
    combatTarget = target;
    if (combatStrategy)
        combatStrategy->SetTarget(target);
    combatTime = 0.0f;
    inCombat = true;
    requestedMode = AI_MODE_COMBAT;
    return true;
}

void ComputerBikeController::EndCombat() {
    // The cooldown and the next mode apply only if there was a fight to end, while the counters
    // below are reset in any case.
    if (inCombat && combatTarget) {
        retargetCooldown = GameSettings::Instance()->minTimeBetweenCombatWithSameCharacter;
        lastOpponent = combatTarget->GetId();
        const RaceType raceType = CurrentRaceType();
        if (raceType == kRaceTypeGangWar && rider && rider->GetTeamLeader()) {
            // A gang member first rides back with a scout run, and when that is done EndScoutRun
            // puts it into formation again. Everyone else returns straight to racing.
            requestedMode = AI_MODE_SCOUT;
            if (scoutStrategy)
                scoutStrategy->Start(AiScoutStrategy::kKindBack, 0.0f, kScoutCommandSpeed);
        } else {
            requestedMode = AI_MODE_RACE;
        }
    }
    hitCount = 0.0f;
    // A leftover tired delay would otherwise cut the next fight short in KeepCombat.
    combatEndTimer = 0.0f;
    inCombat = false;
}
