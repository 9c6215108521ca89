#pragma once
// race_sim's --weapon <kind>: rider 0 is given the kind as a crate gives it ("picked up
// weapon"), again whenever it has dropped the empty one, and fires it through its
// command queue: at once on a lock (the shotgun's aim target, a rider in the stun gun's
// side cone) and otherwise every 2 s. At the end it prints what rider 0's weapons did
// and the bursts of the thrown weapons.
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "elements/ThrowEffects.h"
#include "physics/BikeController.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/WeaponSettings.h"

#include <cstdio>

namespace bench {

class WeaponFire {
public:
    static constexpr float kInterval = 2.0f;
    static constexpr int kLeft = -1;
    static constexpr int kRight = 1;

    explicit WeaponFire(int kind) : kind(kind), burstsBefore(throw_effects::GetBurstCount()) {}

    // Once per frame after the game's update, while the race runs.
    void Frame(Character& rider, float dt) {
        sinceFire += dt;
        if (!rider.IsRiding())
            return;
        if (rider.GetWeaponKind() != kind && !(rider.GetPuppet() && rider.GetPuppet()->IsWeaponBusy())) {
            int given = kind;
            MessageServer::Instance()->SendMessageTo(&rider, messages::kPickedUpWeapon.Id(), &given);
        }
        BikeController* controller = rider.GetController();
        if (!controller || rider.GetWeaponKind() != kind || Busy(rider))
            return;
        int command = -1;
        if (kind == WEAPON_SAWED_OFF_SHOTGUN) {
            if (rider.aimTarget || sinceFire >= kInterval)
                command = kCommandShotgun;
        } else if (Weapon::IsTazerKind(kind)) {
            const float range = WeaponSettings::Instance()->GetRange(kind);
            if (rider.FindAttackTarget(kLeft, range))
                command = kCommandAttackLeft;
            else if (rider.FindAttackTarget(kRight, range))
                command = kCommandAttackRight;
            else if (sinceFire >= kInterval)
                command = (++airShots % 2) ? kCommandAttackLeft : kCommandAttackRight;
        } else if (Weapon::IsThrownKind(kind) && sinceFire >= kInterval) {
            command = kCommandThrow;
        }
        if (command < 0)
            return;
        controller->PushCommand(CharacterCommand{command, 0.0f, 0});
        sinceFire = 0.0f;
    }

    void Print(const Character& rider) const {
        const Character::WeaponTally& tally = rider.tally;
        std::printf("weapon %d: shots %d, hits %d, arcs %d, throws %d, bursts %d\n", kind, tally.shots,
                    tally.hits, tally.arcs, tally.throws, throw_effects::GetBurstCount() - burstsBefore);
    }

private:
    // An attack under way, or the stun gun's arc still holding.
    static bool Busy(const Character& rider) {
        const CharacterPuppet* puppet = rider.GetPuppet();
        return (puppet && puppet->IsActionPlaying()) || rider.stunGunTime > 0.0f;
    }

    int kind;
    int burstsBefore;
    float sinceFire = kInterval;
    int airShots = 0;
};

} // namespace bench
