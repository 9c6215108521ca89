// Fighting from the saddle: a punch, club swing or shotgun-butt blow fires its hit
// event part-way through the attack animation; UpdateActions then strikes a short
// segment across the bike's side (Strike). Every other bike whose middle plane the
// segment crosses within reach is pushed and hit: sounds, voices, the victim's hit
// reaction and wobble, and lost stamina. A rider with no stamina left turns woosy;
// further hits on a woosy computer rider knock it off its bike, a woosy human's
// recovery bar is set back instead. Computer riders regain stamina over time. The
// finishing move is the club blow that crashes its target's bike outright.
//
// [SECTION] strikes
// [SECTION] hits on the victim
// [SECTION] stamina and woosy
// [SECTION] the finishing move

#include "riders/Character.h"

#include "core/Debug.h"
#include "core/ForceFeedback.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TextFormat.h"
#include "core/TimeInfo.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "physics/Vehicle.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/CharacterPuppet.h"
#include "riders/RiderTables.h"
#include "riders/WeaponSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Negative so the striker's bike is pushed back against its own blow, with half the impulse each
// victim's bike takes.
constexpr float kRecoilShare = -0.5f;
constexpr int kRumbleHit = 4;
// Rumble strength is half the raw damage, capped at 1, so damage 1.2 gives 0.6 and anything from 2
// up gives full strength.
constexpr float kRumbleHitScale = 0.5f;
// A knocked-off body is thrown sideways away from the blow, a little forward and up.
constexpr float kKnockOffThrow = 20.0f;
const Vector3 kKnockOffDirection(0.1f, 0.5f, 1.0f);
constexpr int kFinishingMoveText = 3213;
constexpr float kFinishingMovePopupSeconds = 1.0f;
constexpr int kFinishingMovePopupPriority = 9;
// Popup texts for the controller layouts lie this far apart: layout 0 reads 3213, layout 1 reads
// 4213, layout 2 reads 5213.
constexpr int kLayoutTextStep = 1000;
constexpr float kFullStamina = 1.0f;
// Start value for the squared distance in FindNearestOpponent, so a search that finds nobody
// reports its root, 1e10.
constexpr float kNoOpponentDistance = 1e20f;

const char* const kPainVoices[] = {"hurt_pain_1", "hurt_pain_2", "hurt_pain_3"};
const char* const kPunchSounds[] = {"punch hit 1", "punch hit 2", "punch hit 3"};
const char* const kClubSounds[] = {"club hit 1", "club hit 2", "club hit 3"};
constexpr const char* kBikeHitSound = "fight take hit bike";

template <size_t N> const char* PickOne(const char* const (&names)[N]) {
    // With three names a draw of 0.5 gives index 1; a draw of exactly 1.0 would give 3, one past
    // the end, so the index is held at N - 1.
    const size_t pick = std::min(N - 1, static_cast<size_t>(Random01() * float(N)));
    return names[pick];
}

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }
// Any count but 2 is treated as one player; the profile's knock-off, woozy and finishing counters
// advance only then.
bool IsOnePlayer() { return GameParameters::Instance()->player_count != 2; }
// A null rider, or one without a controller, counts as not human-controlled.
bool IsHumanControlled(const Character* rider) {
    return rider && rider->controller && !rider->controller->IsComputerControlled();
}
SaveProfile& CurrentProfile() { return GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile(); }
// The cast drops the fraction, so 2.9 points are added as 2.
void AddProfilePoints(float points) {
    GameParameters::Instance()->GetSaveData(true)->AddPoints(static_cast<int>(points), false);
}
constexpr int kWoosyText = 3215;
constexpr float kWoosyPopupSeconds = 0.1f;
constexpr int kWoosyPopupPriority = 5;
constexpr int kKeyAccelerateWoosy = 0;
constexpr int kRumbleWoosy = 2;

// The hit events of the melee attacks: the strike's side and weapon, and the sound.
enum class Blow { kPunch, kClub, kShotgunButt };
struct BlowRow {
    int event;
    Blow blow;
    float side; // -1: the rider's left
    const char* sound;
};
// MeleeHitEvent looks its event up here and ignores one that has no row, apart from the finishing
// moves it handles first. A new melee attack needs one row per side.
constexpr BlowRow kBlows[] = {
    {ANM_PUNCH_LEFT, Blow::kPunch, -1.0f, "fight punch"},
    {ANM_PUNCH_RIGHT, Blow::kPunch, 1.0f, "fight punch"},
    {ANM_SWING_CLUB_LEFT, Blow::kClub, -1.0f, "use club"},
    {ANM_SWING_CLUB_RIGHT, Blow::kClub, 1.0f, "use club"},
    {ANM_SHOTGUN_STRIKE_LEFT, Blow::kShotgunButt, -1.0f, "gun strike"},
    {ANM_SHOTGUN_STRIKE_RIGHT, Blow::kShotgunButt, 1.0f, "gun strike"},
};

void CancelPuppetHitEvent(CharacterPuppet* puppet) {
    if (puppet)
        puppet->CancelHitEvent();
}
void SetPuppetWeaponBusy(CharacterPuppet* puppet, bool busy) {
    if (puppet)
        puppet->SetWeaponBusy(busy);
}

} // namespace

// [SECTION] strikes

void Character::MeleeHitEvent(int event) {
    // The finishing move makes no strike segment: its target was chosen when the swing started, so
    // it is dealt with before the table.
    if (event == ANM_FINISHINGMOVE_LEFT || event == ANM_FINISHINGMOVE_RIGHT) {
        FinishingMoveHit();
        PlaySound("finishing move", &position, 1.0f);
        return;
    }
    for (const BlowRow& row : kBlows) {
        if (row.event != event)
            continue;
        const WeaponSettings* weapons = WeaponSettings::Instance();
        const int held = weapon.GetKind();
        // A punch counts as bare-handed even with a weapon in hand; the other blows use the held
        // weapon's kind. Strike takes the particles, sound and damage from this value.
        const int kind = row.blow == Blow::kPunch ? int(WEAPON_NONE) : held;
        // Only a club uses its own range; the shotgun butt reaches as far as a punch.
        const float reach = row.blow == Blow::kClub ? weapons->GetRange(held) : weapons->character.punchRange;
        // The segment starts on the bike's middle plane and runs straight out at one height. With
        // a reach of 1.2, a left blow ends at z = -1.2.
        Strike(Vector3(0.0f, kStrikeHeight, 0.0f), Vector3(0.0f, kStrikeHeight, row.side * reach), false,
               kind);
        PlaySound(row.sound, &position, 1.0f);
        return;
    }
}

// Start and end are in the axes of the striker's bike. One strike can hit several bikes, and each
// victim gets its own push, effects, damage and reward. Returns whether at least one rider was
// hit.
bool Character::Strike(const Vector3& start, const Vector3& end, bool kick, int kind) {
    if (!bike)
        return false;
    const GameSettings* settings = GameSettings::Instance();
    const Vector3 strikeStart = bike->position + bike->rotation.Rotate(start);
    const Vector3 strikeEnd = bike->position + bike->rotation.Rotate(end);
    const Vector3 blow = strikeEnd - strikeStart;
    // The lift grows with the length of the blow: a level blow 1.5 long with an upComponent of 0.2
    // gets 0.3 added to y before scaling. A longer reach therefore also pushes harder.
    const Vector3 impulse = Vector3(blow.x, blow.y + blow.Length() * settings->upComponent, blow.z) *
                            settings->impulseHitStrength;
    const bool fromLeft = end.z - start.z < 0.0f;
    bool hitAny = false;
    for (Bike* other : BikerManager::Instance()->GetBikes()) {
        // Reach is measured from the start of the strike to the other bike's centre; comparing
        // squares avoids a root for each bike.
        if (other == bike || (strikeStart - other->position).LengthSquared() >= kStrikeReach * kStrikeReach)
            continue;
        // The segment in the other bike's axes must cross its middle plane (z = 0).
        const Quaternion toOther = other->rotation.Inverse();
        const Vector3 s = toOther.Rotate(strikeStart - other->position);
        const Vector3 e = toOther.Rotate(strikeEnd - other->position);
        // The ends must lie strictly on opposite sides, so an end exactly on the plane is no hit.
        // This also keeps e.z - s.z away from zero for the division below.
        if (!(s.z * e.z < 0.0f))
            continue;
        // With s.z = 0.6 and e.z = -0.2 the fraction is 0.6 / 0.8 = 0.75, so the plane is met
        // three quarters of the way along the segment.
        const Vector3 hitPoint = s + (e - s) * std::fabs(s.z / (e.z - s.z));
        // The impulse and particles need the world position; hitPoint stays in the victim bike's
        // axes because PlayHitReaction compares its height.
        const Vector3 worldHit = other->position + other->rotation.Rotate(hitPoint);
        Character* victim = BikerManager::Instance()->GetCharacterByBike(other);
        // This comes before the impulse, so a bike without a riding rider is not even pushed.
        if (!victim || victim == this || !victim->IsRiding())
            continue;
        if (other->chassis)
            other->chassis->ApplyPointImpulse(impulse, worldHit);
        EmitParticles(kind == WEAPON_NONE ? kPunchParticles : kWeaponHitParticles, worldHit);
        PlayHitReaction(*victim, hitPoint, fromLeft, kind);
        // A blow the victim had under way loses its pending hit event.
        CancelPuppetHitEvent(victim->puppet);
        // The butt must not arrive as the shotgun kind: ReceiveHit skips the stamina loss for that
        // kind and counts it as the last hit needed to knock a woosy computer rider off.
        const bool made =
            victim->ReceiveHit(this, kind == WEAPON_SAWED_OFF_SHOTGUN ? 0 : kind, kick, fromLeft);
        if (made)
            PlayVoice("made_woosy", 0.0f);
        else if (Random01() > settings->thresholdForRandomLaughter)
            PlayVoice("laugh", 0.0f);
        RewardStrike(*victim);
        // Applied once per victim, so a strike that lands on two bikes recoils twice.
        if (bike->chassis)
            bike->chassis->ApplyLinearImpulse(impulse * kRecoilShare);
        hitAny = true;
    }
    return hitAny;
}

// The reward follows the weapon in hand, not the kind of blow. Kinds outside the three branches
// earn nothing.
void Character::RewardStrike(const Character& victim) {
    // In a gang war, hitting one's own team earns nothing; in other race types the team is not
    // looked at.
    if (!IsHumanControlled(this) || (IsGangWar() && victim.team == team))
        return;
    const GameSettings* settings = GameSettings::Instance();
    const int held = weapon.GetKind();
    if (Weapon::IsClubKind(held)) {
        AddProfilePoints(settings->pointsHitEnemyClub);
        // The next test is a range, so it depends on the order of the weapon constants from the
        // tazer to the grenade.
        bike->AddBoost(settings->boostAddWeapon, true);
    } else if (held >= WEAPON_TAZER && held <= WEAPON_GRENADE) {
        AddProfilePoints(settings->pointsHitEnemySpecial);
        bike->AddBoost(settings->boostAddWeapon, true);
    } else if (held == WEAPON_NONE) {
        bike->AddBoost(settings->boostAddKick, true);
        AddProfilePoints(settings->pointsPunch);
    }
}

void Character::PlayHitReaction(Character& victim, const Vector3& hitPoint, bool fromLeft, int kind) {
    // The victim is the one hurt.
    victim.PlayVoice(PickOne(kPainVoices), 0.0f);
    // Stays null for a hit above bodyHeight with a kind that is neither bare-handed nor a club; no
    // impact sound is played then.
    const char* sound = nullptr;
    if (hitPoint.y <= GameSettings::Instance()->bodyHeight)
        sound = kBikeHitSound;
    else if (kind == WEAPON_NONE)
        sound = PickOne(kPunchSounds);
    else if (Weapon::IsClubKind(kind))
        sound = PickOne(kClubSounds);
    if (sound)
        PlaySound(sound, &position, 1.0f);
    victim.PlayPuppetAction(fromLeft ? ANM_HIT_FROM_LEFT : ANM_HIT_FROM_RIGHT);
}

// [SECTION] hits on the victim

bool Character::ReceiveHit(Character* attacker, int kind, bool kick, bool fromLeft) {
    // Riders already off the bike or busy jacking ignore the hit entirely. The result is true only
    // when this hit turned the rider woosy, which Strike uses to choose the attacker's voice line.
    if (state == CHAR_STATE_CRASHED || state == CHAR_STATE_FALLEN || state == CHAR_STATE_JACKING)
        return false;
    timeSinceHit = 0.0f;
    if (!IsWoosy() && kind != WEAPON_SAWED_OFF_SHOTGUN) {
        // Cleared by each ordinary hit before woosy, so the count toward falling off starts from
        // zero once the rider is woosy.
        woosyHitCount = 0;
        const WeaponSettings* weapons = WeaponSettings::Instance();
        // Without an attacker the victim's own rider type selects the bare-handed damage.
        const int attackerType = attacker ? attacker->riderType : riderType;
        float damage = weapons->GetDamage(kind);
        if (kind == WEAPON_NONE)
            damage = kick ? weapons->GetEffectiveKickDamage(attackerType)
                          : weapons->GetEffectivePunchDamage(attackerType);
        if (IsHuman()) {
            const float strength = std::min(1.0f, kRumbleHitScale * damage);
            ForceFeedback::Instance()->Rumble(id, kRumbleHit, strength, strength, 0);
        }
        // Stamina is taken before the controller hears of the hit, so OnHit already sees a rider
        // that has turned woosy. It receives the raw damage, not the share of stamina lost.
        const bool made = TakeHit(GetHitDamage(damage), attacker);
        if (controller)
            controller->OnHit(damage, attacker, fromLeft);
        return made;
    }
    // The multiplier scales the bar's distance from -1: at 0.5 with a multiplier of 0.8 it becomes
    // 1.5 * 0.8 - 1 = 0.2. A multiplier between 0 and 1 moves the bar toward -1 but never past it.
    if (IsHuman()) {
        // The human's recovery bar ends woosy at +1 and throws the rider off at -1.
        if (auto* human = dynamic_cast<HumanBikeController*>(controller))
            human->woosyBar =
                (human->woosyBar + 1.0f) * GameSettings::Instance()->woozyRecoveryHitMultiply - 1.0f;
        return false;
    }
    const int hitsToFall = GameSettings::Instance()->numWoozyHitsToFallOff;
    // One short of the limit, so the increment below reaches it and a single shotgun hit is
    // enough.
    if (kind == WEAPON_SAWED_OFF_SHOTGUN)
        woosyHitCount = hitsToFall - 1;
    ++woosyHitCount;
    // A rider being jacked must not fall off in the middle of it, so the hit is taken back. With a
    // limit of 3, a shotgun hit sets 2, counts to 3 and returns to 2, leaving the next hit to
    // finish the job.
    if (IsJackVictim()) {
        --woosyHitCount;
        return false;
    }
    if (woosyHitCount >= hitsToFall)
        KnockOff(attacker, fromLeft);
    return false;
}

// Takes the rider from the bike to the fallen state: ragdoll, lost weapon, respawn data for the
// controller, the throw, then reset counters and credit to the attacker. The ragdoll is started
// first because the throw acts on its spine body.
void Character::KnockOff(Character* attacker, bool fromLeft) {
    const GameSettings* settings = GameSettings::Instance();
    StartRagdoll(lastFrameTime, settings->ragdollStiffnessDefault, true);
    SetPuppetWeaponBusy(puppet, false);
    gunReady = false;
    weapon.SetKind(WEAPON_NONE);
    PlayVoice("falling_off", 0.0f);
    if (controller) {
        controller->knockedOff = true;
        controller->storedLapFraction = bike ? bike->trackPlace.lapFraction : 0.0f;
    }
    if (RigidBody* spine = ragdoll ? ragdoll->GetSpineBody() : nullptr) {
        const Vector3 push(kKnockOffDirection.x, kKnockOffDirection.y,
                           fromLeft ? kKnockOffDirection.z : -kKnockOffDirection.z);
        // The direction is in the rider's axes and is not unit length: it measures about 1.12, so
        // the impulse is about 22.4, with 20 of it sideways.
        spine->ApplyLinearImpulse(rotation.Rotate(push) * kKnockOffThrow);
    }
    woosyHitCount = 0;
    SetRespawnDelay();
    SetState(CHAR_STATE_FALLEN);
    // Refilled because MakeWoosy acts on any rider at zero stamina who is not woosy; an empty bar
    // would make the rider woosy again at the next hit.
    stamina = kFullStamina;
    if (attacker && attacker->IsHuman()) {
        attacker->CountKnockOff();
        if (IsOnePlayer())
            ++CurrentProfile().koCount;
    }
}

// Turns raw damage into a share of the full stamina bar. Damage 10 at a rate of 0.5 and a
// difficulty factor of 1.2 costs 6; against a stamina of 30 that is 0.2, or five such hits from
// full.
float Character::GetHitDamage(float damage) const {
    const GameSettings* settings = GameSettings::Instance();
    const DifficultySettings* difficulty = DifficultySettings::Instance();
    const bool gang = IsGangWar();
    // In a gang war the whole team of a human-controlled leader takes damage at the human rate; a
    // rider without a leader is judged by its own controller.
    const bool humanSide = gang && IsHumanControlled(teamLeader ? teamLeader : this);
    float cost;
    // Only this branch applies the difficulty factor; computer riders outside a human's team use
    // the enemy rates alone.
    if (IsHuman() || humanSide)
        cost = damage * (gang ? settings->hitHealthDamageGang : settings->hitHealthDamageRace) *
               (gang ? difficulty->GetGangwarHitDamage() : difficulty->GetRaceHitDamage());
    else
        cost = damage * (gang ? settings->enemyHitHealthDamageGang : settings->enemyHitHealthDamageRace);
    const WeaponSettings* weapons = WeaponSettings::Instance();
    const float staminaOf = IsHuman() ? weapons->character.stamina : weapons->GetEffectiveStamina(riderType);
    // The lower bound prevents a division by zero when a rider type has no stamina set.
    return cost / std::max(staminaOf, kMinStaminaDivisor);
}

bool Character::TakeHit(float damage, Character* attacker) {
    const bool alert = IsGangWar() && teamLeader && teamLeader->droneAlertTime > 0.0f;
    // A hit between two computer riders costs no stamina unless the victim's gang leader is on
    // alert, so they do not wear each other down out of the player's hands.
    if (IsHuman() || (attacker && attacker->IsHuman()) || alert)
        ReduceStamina(damage);
    // Called after every hit; it does nothing while stamina is left or the rider is already woosy.
    const bool made = MakeWoosy(attacker);
    lastHitTime = TimeInfo::Instance()->GetTotalTime();
    return made;
}

// [SECTION] stamina and woosy

bool Character::MakeWoosy(BikeRider* by) {
    // A rider already woosy stays as it is (a scraping bike would restart it).
    if (stamina > 0.0f || IsWoosy())
        return false;
    const GameSettings* settings = GameSettings::Instance();
    // Null when the cause is missing or is not a Character; then no woozy count is credited and no
    // taunt is considered.
    Character* attacker = dynamic_cast<Character*>(by);
    // Removes any overshoot below zero, so recovery starts from an empty bar.
    stamina = 0.0f;
    SetState(CHAR_STATE_WOOSY);
    woosyAttacker = attacker;
    const bool gang = IsGangWar();
    const float low = gang ? settings->minAiJackTimeGangWar : settings->minAiJackTime;
    const float high = gang ? settings->maxAiJackTimeGangWar : settings->maxAiJackTime;
    // A random wait between the two limits: from 2 to 5 seconds, a draw of 0.5 gives 3.5.
    // UpdateStamina counts it down.
    aiJackDelay = low + Random01() * (high - low);
    if (attacker && attacker->IsHuman() && IsOnePlayer())
        ++CurrentProfile().woozyCount;
    if (controller) {
        // A bike rolling backwards gives a negative speed, which is raised to zero.
        controller->woosyTargetSpeed = std::max(0.0f, bike ? bike->GetSpeed() : 0.0f);
        controller->woosyTimer = 0.0f;
    }
    const bool taunt = attacker && Random01() > settings->thresholdForHithardTaunt;
    PlayVoice(taunt ? "hithard" : "woosy", 0.0f);
    return true;
}

// Advances the hit timers, refills computer riders and ends the woosy state. The order matters:
// stamina is refilled and capped before it is compared with full.
void Character::UpdateStamina(float dt) {
    if (inactive || !bike)
        return;
    if (timeSinceHit < kMaxTimeSinceHit)
        timeSinceHit += dt;
    aiJackDelay = std::max(0.0f, aiJackDelay - dt);
    const GameSettings* settings = GameSettings::Instance();
    const bool gang = IsGangWar();
    // A human gains nothing here. At a rate of 0.1 a computer rider needs ten seconds from empty
    // to full.
    if (!IsHuman())
        stamina += dt * (gang ? settings->healthRecRateAiGang : settings->healthRecRateAiRace);
    stamina = std::min(stamina, kFullStamina);
    if (!IsWoosy())
        return;
    // In a gang war a woosy rider recovers at once when its attacker is too far away, whatever its
    // stamina.
    const bool far = gang && woosyAttacker &&
                     std::fabs(BikerManager::Instance()->GetWrappedDistance(woosyAttacker, this)) >
                         gangWarSpecialRecoveryDistance;
    if (stamina < kFullStamina && !far)
        return;
    // Being jacked keeps the rider woosy: stamina is set back instead of returning to the riding
    // state.
    if (IsJackVictim())
        stamina = kJackedWoosyStamina;
    else
        SetState(CHAR_STATE_RIDING);
}

void Character::UpdateWoosy() {
    CharacterCommand dropped;
    // Commands are discarded as they arrive; left in the queue they would run once the rider
    // recovered.
    while (controller && controller->PopCommand(dropped)) {
    }
    if (!IsHuman())
        return;
    if (!IsJackVictim()) {
        const std::string text = FormatTextWithString(TextManager::Instance()->GetText(kWoosyText).c_str(),
                                                      GetKeyText(id, kKeyAccelerateWoosy).c_str());
        // The popup lives only 0.1 seconds, so it stays up while this method keeps being called
        // and vanishes soon after.
        Hud::Instance()->ShowPopupMessage(id, text, kWoosyPopupSeconds, false, kWoosyPopupPriority, true);
    }
    ForceFeedback::Instance()->Rumble(id, kRumbleWoosy, 1.0f, 1.0f, 1);
}

// [SECTION] the finishing move

void Character::StartFinishingMove(int command, float lean) {
    if (!HasClub() || !puppet)
        return;
    const bool left = command == kCommandFinishLeft;
    const int family = left ? ANM_FINISHINGMOVE_LEFT : ANM_FINISHINGMOVE_RIGHT;
    // The lean offset picks the animation within the family, while the hit event below carries the
    // bare family value, which is what MeleeHitEvent compares.
    puppet->PlayAction(family + LeanOffset(lean));
    const bool found = FindFinishingMoveTarget();
    // The event is set only if the target is on the side of the swing, so otherwise the animation
    // plays without a hit.
    if (found && (left ? jackSide < 0 : jackSide >= 0))
        puppet->SetHitEvent(kFinishingMoveEventTime, family, false);
    // A miss or no target keeps the club busy until the swing ends.
    puppet->SetWeaponBusy(true);
}

// Compares squared distances and takes one root at the end; on a tie the earlier rider stays.
// Fallen riders still count, while inactive and crashed ones do not. excludeTeam has an effect
// only in a gang war.
Character* Character::FindNearestOpponent(float* distance, bool excludeTeam) const {
    const bool gang = IsGangWar();
    float best = kNoOpponentDistance;
    Character* nearest = nullptr;
    BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* other = manager->GetCharacter(i);
        if (!other || other == this || other->inactive || other->state == CHAR_STATE_CRASHED)
            continue;
        if (excludeTeam && gang && other->team == team)
            continue;
        const float squared = (other->position - position).LengthSquared();
        if (squared < best) {
            best = squared;
            nearest = other;
        }
    }
    if (distance)
        *distance = std::sqrt(best);
    return nearest;
}

bool Character::FindFinishingMoveTarget() {
    float distance = 0.0f;
    Character* opponent = FindNearestOpponent(&distance, true);
    // Returns before the jack fields are written, so a failed search leaves their earlier values.
    // The caller must not use jackSide then.
    if (!opponent || distance > GameSettings2::Instance()->finishingMoveDistanceWindows)
        return false;
    jackTargetBike = opponent->bike;
    jackTimer = 0.0f;
    jackSide = IsOnLeft(opponent) ? -1 : 1;
    return true;
}

void Character::FinishingMoveHit() {
    // Checked again because the club can be lost between the start of the swing and its hit, for
    // example in KnockOff.
    if (!HasClub()) {
        DebugTrace(
            "Character (id=%d) has tried to do a finishing move, but doesn't have the correct weapon.\n", id);
        return;
    }
    // The rider is looked up from the bike at the moment of the hit, so whoever is on it now is
    // the one crashed.
    Character* target =
        jackTargetBike ? BikerManager::Instance()->GetCharacterByBike(jackTargetBike) : nullptr;
    // Without a rider on the target bike there is nobody to crash.
    if (target && target != this)
        MessageServer::Instance()->SendMessageTo(target->GetListener(),
                                                 messages::kFinishingMoveBikeCrash.Id(), nullptr);
    PlayVoice("finishing", 0.0f);
    FinishingMoveDone();
    for (Bike* involved : {bike, jackTargetBike}) {
        // The target bike may be missing, and the attacker's own bike is still reset.
        if (!involved)
            continue;
        if (Vehicle* vehicle = involved->GetVehicle())
            vehicle->ClearEngineLimit();
        involved->InitSfx();
    }
    if (IsHuman()) {
        CountKnockOff();
        if (IsOnePlayer())
            ++CurrentProfile().koCount;
    }
}

void Character::FinishingMoveDone() {
    const GameSettings* settings = GameSettings::Instance();
    if (bike)
        bike->AddBoost(settings->boostAddFinishMove, true);
    if (IsHuman() && IsOnePlayer()) {
        AddProfilePoints(settings->pointsFinishingMove);
        ++CurrentProfile().finishSuccess;
    }
    PlayVoice("finish", 0.0f);
    if (!IsHuman())
        return;
    GameParameters* parameters = GameParameters::Instance();
    // Only id 0 uses the first layout setting; any other id uses the second.
    const int layout = id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
    Hud::Instance()->ShowPopupMessage(
        id, TextManager::Instance()->GetText(kFinishingMoveText + kLayoutTextStep * layout),
        kFinishingMovePopupSeconds, true, kFinishingMovePopupPriority, true);
}
