// The rider's commands: the controllers queue them, the rider carries them out once per
// frame. An attack starts the held weapon's animation in the lean variant of the moment
// and arms the animation's hit event; the hit event does the damage later
// (UpdateActions). An attack key pressed while another attack plays waits, once, until
// that attack is 70 % through.
//
// [SECTION] the command tables
// [SECTION] the queue and the deferred command
// [SECTION] carrying out one command
// [SECTION] the looks and the camera
#include "riders/Character.h"

#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/DriverCameraControl2.h"
#include "riders/CharacterPuppet.h"
#include "riders/RiderTables.h"

namespace {

// [SECTION] the command tables

// Rider commands the rider makes of the attack keys by the held weapon.
constexpr int kCommandPunchLeft = 0;
constexpr int kCommandPunchRight = 1;
constexpr int kCommandClubLeft = 11;
constexpr int kCommandClubRight = 12;
constexpr int kCommandStrikeLeft = 28;
constexpr int kCommandStrikeRight = 29;
constexpr int kCommandStunGunLeft = 30;
constexpr int kCommandStunGunRight = 31;
constexpr int kCommandAimLeft = 25;
constexpr int kCommandAimRight = 26;
constexpr int kCommandAimAhead = 27;

constexpr float kLeanThreshold = 0.2f;
constexpr int kLeanLeftOffset = 1;
constexpr int kLeanRightOffset = 2;
constexpr float kPunchEventTime = 0.2f;
constexpr float kWeaponEventTime = 0.3f;

// One attack: the animation family (the base slot; + the lean offset gives the variant),
// the time of its hit event (whose code is the family), whether the weapon is busy
// while it plays, and the club's swing side (0: no swing).
struct AttackRow {
    int command;
    int family;
    float eventTime;
    bool busy;
    int swingSide;
};

constexpr AttackRow kAttacks[] = {
    {kCommandPunchLeft, ANM_PUNCH_LEFT, kPunchEventTime, false, 0},
    {kCommandPunchRight, ANM_PUNCH_RIGHT, kPunchEventTime, false, 0},
    {kCommandClubLeft, ANM_SWING_CLUB_LEFT, kWeaponEventTime, true, Weapon::kSwingLeft},
    {kCommandClubRight, ANM_SWING_CLUB_RIGHT, kWeaponEventTime, true, Weapon::kSwingRight},
    {kCommandStrikeLeft, ANM_SHOTGUN_STRIKE_LEFT, kWeaponEventTime, true, 0},
    {kCommandStrikeRight, ANM_SHOTGUN_STRIKE_RIGHT, kWeaponEventTime, true, 0},
    {kCommandStunGunLeft, ANM_TAZER_OUT_LEFT, kWeaponEventTime, true, 0},
    {kCommandStunGunRight, ANM_TAZER_OUT_RIGHT, kWeaponEventTime, true, 0},
};

const AttackRow* FindAttack(int command) {
    for (const AttackRow& row : kAttacks)
        if (row.command == command)
            return &row;
    return nullptr;
}

// The attack families on each side, with their two lean variants.
constexpr int kLeftAttackFamilies[] = {ANM_PUNCH_LEFT, ANM_SWING_CLUB_LEFT, ANM_SHOTGUN_STRIKE_LEFT,
                                       ANM_TAZER_OUT_LEFT, ANM_TAZER_LOOP_LEFT};
constexpr int kRightAttackFamilies[] = {ANM_PUNCH_RIGHT, ANM_SWING_CLUB_RIGHT, ANM_SHOTGUN_STRIKE_RIGHT,
                                        ANM_TAZER_OUT_RIGHT, ANM_TAZER_LOOP_RIGHT};
constexpr int kFamilySize = 3;

template <size_t N> bool InFamilies(int animation, const int (&families)[N]) {
    for (int family : families)
        if (animation >= family && animation < family + kFamilySize)
            return true;
    return false;
}

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }

} // namespace

int Character::TranslateAttack(int command, int heldKind) {
    if (command != kCommandAttackLeft && command != kCommandAttackRight)
        return command;
    const bool left = command == kCommandAttackLeft;
    if (Weapon::IsClubKind(heldKind))
        return left ? kCommandClubLeft : kCommandClubRight;
    if (Weapon::IsTazerKind(heldKind))
        return left ? kCommandStunGunLeft : kCommandStunGunRight;
    if (heldKind == WEAPON_SAWED_OFF_SHOTGUN)
        return left ? kCommandStrikeLeft : kCommandStrikeRight;
    return left ? kCommandPunchLeft : kCommandPunchRight;
}

int Character::LeanOffset(float lean) {
    if (lean > kLeanThreshold)
        return kLeanLeftOffset;
    if (lean < -kLeanThreshold)
        return kLeanRightOffset;
    return 0;
}

bool Character::IsLeftAttackPlaying() const {
    return puppet && InFamilies(puppet->GetCurrentAnimation(), kLeftAttackFamilies);
}

bool Character::IsRightAttackPlaying() const {
    return puppet && InFamilies(puppet->GetCurrentAnimation(), kRightAttackFamilies);
}

// [SECTION] the queue and the deferred command

void Character::ProcessCommands(float) {
    if (inactive || !bike || !controller)
        return;
    CharacterCommand entry;
    while (controller->PopCommand(entry))
        ExecuteCommand(entry.command, entry.argument, entry.flag, false);
    if (deferredCommand == kNoCommand)
        return;
    const bool sameAction = puppet && puppet->GetCurrentAnimation() == deferredAnimation;
    if (sameAction && puppet->GetActionProgress() <= kDeferredProgress)
        return; // it keeps waiting
    const int command = deferredCommand;
    const float argument = deferredArgument;
    const int flag = deferredFlag;
    ClearDeferredCommand();
    if (sameAction)
        ExecuteCommand(command, argument, flag, true);
}

void Character::DeferCommand(int command, float argument, int flag) {
    deferredCommand = command;
    deferredArgument = argument;
    deferredFlag = flag;
    deferredAnimation = puppet ? puppet->GetCurrentAnimation() : -1;
}

void Character::ClearDeferredCommand() {
    deferredCommand = kNoCommand;
    deferredArgument = 0.0f;
    deferredFlag = 0;
    deferredAnimation = -1;
}

// [SECTION] carrying out one command

void Character::ExecuteCommand(int command, float argument, int flag, bool resumed) {
    // 1. The attack keys by the held weapon; one pressed during an attack waits for it.
    if (command == kCommandAttackLeft || command == kCommandAttackRight) {
        if (!resumed && (IsLeftAttackPlaying() || IsRightAttackPlaying())) {
            DeferCommand(command, argument, flag);
            return;
        }
        command = TranslateAttack(command, weapon.GetKind());
    }
    // 2. The lean of the moment.
    const float lean = bike ? bike->GetLeanAngle() : 0.0f;
    // 3. The command.
    if (FindAttack(command)) {
        ExecuteAttack(command, lean, resumed);
        return;
    }
    switch (command) {
    case kCommandJack:
        StartJack(resumed);
        break;
    case kCommandLookNearLeft:
    case kCommandLookNearRight:
    case kCommandLookFarLeft:
    case kCommandLookFarRight:
        ExecuteLook(command);
        break;
    case kCommandScout:
        if (IsGangWar())
            IssueAttackCommand();
        break;
    case kCommandSpawnTeamMember:
        if (IsGangWar() && SpawnTeamMember(nullptr) && IsHuman())
            PlaySound("spawn team member", nullptr, 1.0f);
        break;
    case kCommandFinishLeft:
    case kCommandFinishRight:
        StartFinishingMove(command, lean);
        break;
    case kCommandShotgun:
        FireShotgun(lean, resumed);
        break;
    case kCommandThrow:
        if (resumed || !puppet || !puppet->IsActionPlaying())
            StartThrow(lean, resumed);
        break;
    case kCommandCamera:
        SwitchCamera();
        break;
    case kCommandAimLeft:
    case kCommandAimRight:
    case kCommandAimAhead:
    case kCommandFireHeld:
    default:
        break; // the computer controller aims by itself; the second fire key does nothing
    }
}

void Character::ExecuteAttack(int command, float lean, bool resumed) {
    const AttackRow* row = FindAttack(command);
    if (!row || !puppet)
        return;
    if (!resumed && puppet->IsActionPlaying())
        return;
    puppet->PlayAction(row->family + LeanOffset(lean));
    puppet->SetHitEvent(row->eventTime, row->family, false);
    if (row->busy)
        puppet->SetWeaponBusy(true);
    if (row->swingSide != 0) {
        weapon.swingSide = row->swingSide;
        weapon.swingValue = 0.0f;
    }
}

// [SECTION] the looks and the camera

void Character::ExecuteLook(int command) {
    if (!puppet || puppet->IsActionPlaying() || state == CHAR_STATE_NONE)
        return;
    switch (command) {
    case kCommandLookNearLeft:
        puppet->PlayActionPingPong(ANM_LOOK_LEFT);
        break;
    case kCommandLookNearRight:
        puppet->PlayActionPingPong(ANM_LOOK_RIGHT);
        break;
    case kCommandLookFarLeft:
        puppet->PlayAction(ANM_LOOK_BACK_LEFT);
        break;
    default:
        puppet->PlayAction(ANM_LOOK_BACK_RIGHT);
        break;
    }
}

void Character::SwitchCamera() {
    if (!IsHuman() || id < 0 || id >= CameraManager::kPlayers)
        return;
    if (state == CHAR_STATE_CRASHED || state == CHAR_STATE_FALLEN || state == CHAR_STATE_JACKING)
        return;
    CameraManager* cameras = CameraManager::Instance();
    const bool twoPlayers = GameParameters::Instance()->player_count == 2;
    const int active = cameras->activeIndex[id];
    if (CameraControl* current = cameras->GetCameraControl(active))
        current->Deactivate();
    const int next = NextChaseCameraIndex(active, id, cameras->activeIndex[1 - id], twoPlayers);
    cameras->activeIndex[id] = next;
    if (CameraControl* control = cameras->GetCameraControl(next))
        control->Activate();
}
