// Gang war on the rider: two leaders (riders 0 and 1) ride for the bandana, each with
// team members that spawn beside it, die and come back. The leader without the bandana
// takes it by reaching the holder while the holder is down, or when the holder's
// checkpoint timer runs out; a knocked-off member is killed when its leader's kind
// allows it, and a health pack brings the earliest killed one back.
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/TimeInfo.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxRidingMembers = 2;
// Spawned members appear this far ahead of their leader (metres).
constexpr float kSpawnAheadMetres = 100.0f;
// So large that taking a frame's seconds off a float with this value leaves it unchanged, so
// TryTakeBandana does not see it as run out.
constexpr float kTimerNotRunning = 1e15f;
constexpr float kKmhToMetresPerSecond = 0.2777778f;
constexpr float kTimerExtraSeconds = 2.0f;
constexpr float kBandanaPopupSeconds = 1.5f;
constexpr int kBandanaPopupPriority = 9;
// Base ids, one-player text first: the caller adds 1000 times the controller layout, so 3223
// becomes 5223 for layout 2.
constexpr int kTextBandanaLost = 3223, kTextBandanaLostTwoPlayers = 3247;
constexpr int kTextBandanaWon = 3224, kTextBandanaWonTwoPlayers = 3248;
constexpr int kTextBandanaTimedOut = 3226, kTextBandanaTimedOutTwoPlayers = 3249;
constexpr float kLoseBandanaVoiceDelay = 0.5f;
constexpr float kAcquireBandanaVoiceDelay = 1.0f;
constexpr float kAttackAnswerDelay = 1.5f;
constexpr const char* kScoutForward = "scout forward";
constexpr const char* kScoutBack = "scout back";
constexpr const char* kAttackVoices[] = {"attack_command_1", "attack_command_2", "attack_command_3",
                                         "attack_command_4"};

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }
bool IsTwoPlayers() { return GameParameters::Instance()->player_count == 2; }
int LayoutOf(int id) {
    const GameParameters* parameters = GameParameters::Instance();
    return id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
}
// The controller's answer comes first, so a human rider under computer control counts as a
// computer. IsHuman decides when there is no controller.
bool IsComputer(const Character& rider) {
    if (BikeController* controller = rider.GetController())
        return controller->IsComputerControlled() != 0;
    return !rider.IsHuman();
}
void Popup(int player, int text) {
    Hud::Instance()->ShowPopupMessage(player, TextManager::Instance()->GetText(text), kBandanaPopupSeconds,
                                      true, kBandanaPopupPriority, true);
}

} // namespace

bool Character::HasTeamBandana() const { return BikerManager::Instance()->bandanaTeam == team; }

// The range follows the other leader's kind, because that leader would be the one picking the
// bandana up. Members, with ids above 1, get false.
bool Character::IsNearOtherLeader() const {
    if (id > 1)
        return false;
    const Character* other = BikerManager::Instance()->GetCharacter(id ^ 1);
    if (!other)
        return false;
    const GameSettings& settings = *GameSettings::Instance();
    const float range =
        IsComputer(*other) ? settings.bandanaAiPickUpDistance : settings.bandanaHumanPickUpDistance;
    return (position - other->position).Length() < range;
}

// Asks about this rider's leader, not the rider itself: without a teamLeader the answer is false.
bool Character::IsComputerLeader() const { return teamLeader && IsComputer(*teamLeader); }

// [SECTION] members: killed, spawned, resurrected

void Character::MarkKilled() {
    const GameSettings& settings = *GameSettings::Instance();
    const bool killable =
        IsComputerLeader() ? settings.aiTeamMembersKillable : settings.humanTeamMembersKillable;
    // The flag excuses one knock-off. It is cleared below on either path, so the next one can
    // count as a kill.
    if (!crashedAlone && killable)
        killTime = TimeInfo::Instance()->GetTotalTime();
    crashedAlone = false;
}

// Takes the first match in rider order. A human leader's killed members are passed over, while a
// computer leader gets its killed members back as well.
Character* Character::FindSpawnableMember() const {
    const BikerManager* manager = BikerManager::Instance();
    const bool computer = IsComputer(*this);
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        Character* member = manager->GetCharacter(index);
        if (member && member != this && member->teamLeader == this && member->inactive &&
            (!member->IsKilled() || computer))
            return member;
    }
    return nullptr;
}

int Character::CountRidingMembers() const {
    const BikerManager* manager = BikerManager::Instance();
    int riding = 0;
    // Riders 0 and 1 are the leaders, so counting starts after them.
    for (int index = 2; index < manager->GetRiderCount(); ++index) {
        const Character* member = manager->GetCharacter(index);
        if (member && member->teamLeader == this && !member->inactive)
            ++riding;
    }
    return riding;
}

// With null, FindSpawnableMember chooses; a member passed in is used without that method's killed
// test. False means that nothing was spawned.
bool Character::SpawnTeamMember(Character* member) {
    if (state == CHAR_STATE_NONE)
        return false;
    BikerManager* manager = BikerManager::Instance();
    if (manager->GetRiderCount() > kMaxRidingMembers && CountRidingMembers() >= kMaxRidingMembers)
        return false;
    if (!member)
        member = FindSpawnableMember();
    if (!member)
        return false;
    // GiveBikeTo may have handed this member's bike to another rider, and the placement below
    // needs one.
    if (!member->bike && !GiveBikeTo(*member)) {
        DebugError("Character::SpawnTeamMember: could not get a bike for the spawned character\n");
        return false;
    }
    // Track positions are fractions of the track, so on a 4000 m track the 100 m become 0.025.
    // Without a leader's bike or a track length the member's bike is not moved.
    const float trackLength = manager->trackLength;
    if (bike && trackLength > 0.0f)
        member->bike->ResetBikeToTrackSpacePosition(
            bike->trackPlace.totalTrackPosition + kSpawnAheadMetres / trackLength, gangWarSpawnSidePos, true);
    if (member->controller)
        member->controller->OnCommand(kScoutBack);
    // This is a request: inactive, which the search and the count read, is not changed here.
    member->requestedInactive = false;
    return true;
}

// Takes the bike of the first inactive rider that has one, whatever its team.
bool Character::GiveBikeTo(Character& member) {
    BikerManager* manager = BikerManager::Instance();
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        Character* giver = manager->GetCharacter(index);
        if (!giver || giver == this || giver == &member || !giver->bike || !giver->inactive)
            continue;
        Bike* given = giver->bike;
        // The giver lets go before the member takes the bike, so the two do not hold it at once.
        giver->SetBike(nullptr);
        giver->requestedInactive = true;
        member.SetBike(given);
        return true;
    }
    return false;
}

void Character::RespawnAtLeader() {
    if (teamLeader)
        teamLeader->SpawnTeamMember(this);
}

// The smallest killTime marks the earliest kill. Resetting it does not spawn the member, it lets a
// later spawn choose it again.
void Character::ResurrectTeamMember() {
    const BikerManager* manager = BikerManager::Instance();
    Character* earliest = nullptr;
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        Character* member = manager->GetCharacter(index);
        if (member && member->teamLeader == this && member->inactive && member->IsKilled() &&
            (!earliest || member->killTime < earliest->killTime))
            earliest = member;
    }
    if (earliest) {
        earliest->killTime = -1.0f;
        PlaySound("resurrect team member", nullptr, 1.0f);
    }
    // This runs even when nobody was killed. Stamina stops at 1: 0.8 plus a recovery of 0.5 gives
    // 1.
    stamina = std::min(1.0f, stamina + GameSettings::Instance()->woosyRecoveryLevel);
}

// [SECTION] the bandana

void Character::UpdateBandana(float) {
    // Only a riding leader whose team lacks the bandana gets past this test, so the holder's side
    // does not call TryTakeBandana from here.
    if (inactive || !bike || !IsGangWar() || teamLeader || !IsRiding() || HasTeamBandana())
        return;
    TryTakeBandana();
}

bool Character::TryTakeBandana() {
    Character* holder = BikerManager::Instance()->GetCharacter(id ^ 1);
    if (!holder)
        return false;
    const GameSettings& settings = *GameSettings::Instance();
    // A crash that is not yet a fall counts as down only when the setting says so.
    const bool down = holder->state == CHAR_STATE_FALLEN || holder->inactive ||
                      (settings.loseBandanaIfCrashed && holder->state == CHAR_STATE_CRASHED);
    const float range = IsHuman() ? settings.bandanaHumanPickUpDistance : settings.bandanaAiPickUpDistance;
    const bool timedOut = holder->checkpointTimer <= 0.0f;
    // A timer that ran out hands the bandana over at any distance. Otherwise the holder must be
    // down and closer than the range.
    if (!timedOut && !(down && (position - holder->position).Length() < range))
        return false;
    // The losing side.
    if (!holder->IsHuman()) {
        if (holder->controller)
            holder->controller->ForceReplan(0.0f);
    } else {
        holder->PlayVoice("lose_bandana", kLoseBandanaVoiceDelay);
        PlaySound("bandana lose", nullptr, 1.0f);
        // If the holder is both down and out of time, the text for a lost bandana is used.
        const bool byTimer = timedOut && !down;
        const int text = byTimer ? (IsTwoPlayers() ? kTextBandanaTimedOutTwoPlayers : kTextBandanaTimedOut)
                                 : (IsTwoPlayers() ? kTextBandanaLostTwoPlayers : kTextBandanaLost);
        Popup(holder->id, text + 1000 * LayoutOf(id));
    }
    // The winning side.
    if (IsHuman()) {
        PlayVoice("acquire_bandana", kAcquireBandanaVoiceDelay);
        PlaySound("bandana gain", nullptr, 1.0f);
        Popup(id, (IsTwoPlayers() ? kTextBandanaWonTwoPlayers : kTextBandanaWon) + 1000 * LayoutOf(id));
    }
    // From here HasTeamBandana is true for this team, which ends this leader's attempts and opens
    // the other's.
    BikerManager::Instance()->bandanaTeam = team;
    const float now = TimeInfo::Instance()->GetTotalTime();
    bandanaChangeTime = now;
    holder->bandanaChangeTime = now;
    // The winner is now the holder whose timer the other leader tests. An old value at or below
    // zero would hand the bandana straight back.
    UpdateCheckpointTimer(0);
    return true;
}

// Gives the whole seconds allowed to reach the next checkpoint at the timer's speed in km/h. With
// 4 checkpoints, progress 0.25, none passed, a 4010 m track and 90 km/h, the target is 0.75, the
// way 2005 m at 25 m/s, and 80.2 plus 2 is cut to 82.
float Character::CheckpointSeconds(float progress, float nextCheckpointProgress, int passed, int checkpoints,
                                   float extra, float trackLength, float timerSpeed) {
    if (progress == -1.0f || timerSpeed <= 0.0f)
        return kTimerNotRunning;
    const float n = static_cast<float>(std::max(1, checkpoints));
    // Before the first checkpoint is passed, the target lies one checkpoint beyond the next one,
    // which gives a longer first stretch.
    const float next = passed > 0 ? nextCheckpointProgress : (std::trunc(progress * n) + 2.0f) / n;
    float distance = next - progress;
    // A positive extra adds one checkpoint's stretch whatever its size. In the example above the
    // way grows to 3007.5 m and the result to 122.
    if (extra > 0.0f)
        distance += 1.0f / n;
    return std::trunc(distance * trackLength / (timerSpeed * kKmhToMetresPerSecond) + kTimerExtraSeconds);
}

void Character::UpdateCheckpointTimer(float extra) {
    const GameParameters* parameters = GameParameters::Instance();
    const int checkpoints =
        TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints;
    const float speed = DifficultySettings::Instance()->GetGangwarTimerSpeed();
    // Static, so the warning is printed once for all riders together.
    static bool warned = false;
    if (speed <= 0.0f && !warned) {
        DebugWarning("Character::UpdateCheckpointTimer: gang-war timer speed %f, the timer does not run\n",
                     static_cast<double>(speed));
        warned = true;
    }
    checkpointTimer = CheckpointSeconds(totalTrackPosition, nextCheckpoint, checkpointsPassed, checkpoints,
                                        extra, BikerManager::Instance()->trackLength, speed);
}

// [SECTION] the leader's command

void Character::IssueAttackCommand() {
    const BikerManager* manager = BikerManager::Instance();
    Character* first = nullptr;
    bool notScouting = false;
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        Character* member = manager->GetCharacter(index);
        if (!member || member->teamLeader != this || member->inactive)
            continue;
        if (!first)
            first = member;
        bool forward = false;
        // Asked before the new command is sent, so the answer is about what the member was doing
        // until now. One member that was not scouting clears the cooldown, and the voices play at
        // once.
        if (member->controller && !member->controller->GetScoutDirection(&forward)) {
            attackCommandCooldown = 0.0f;
            notScouting = true;
        }
        if (member->controller)
            member->controller->OnCommand(kScoutForward);
    }
    if (notScouting)
        droneAlertTime = GameSettings::Instance()->dangerousDronesTime;
    // The cooldown holds back the voices only: by now the members have their command.
    if (attackCommandCooldown > 0.0f)
        return;
    PlayVoice("attack_command", 0.0f);
    if (first)
        first->PlayVoice(kAttackVoices[RandomInt(4)], kAttackAnswerDelay);
    attackCommandCooldown = GameSettings2::Instance()->attackCommandInterval;
}

// Any rider gets the sound, but only a human leader gets a member and stamina back.
void Character::PickUpHealthPack() {
    PlaySound("picked up healthpack", &position, 1.0f);
    if (IsHuman() && !teamLeader)
        ResurrectTeamMember();
}
