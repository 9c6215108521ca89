#pragma once
// The riders' launcher of thrown weapons (riders/ProjectileLauncher.h), installed at
// start-up beside the element classes: a rider's throw of a grenade (kind 7) or a petrol
// bomb (kind 6) becomes a Grenade or a PetrolBomb in the world's render list. Without
// the level's projectile table (or a world) nothing is thrown. The throw target marker
// is ProjectileElement's (ProjectileElement.h).
#include "riders/ProjectileLauncher.h"

class ThrownWeaponLauncher : public ProjectileLauncher {
public:
    bool Throw(int kind, Character* thrower, const Vector3& position, const Quaternion& rotation,
               const Vector3& spin) override;
    bool RenderTargetMarker(const Vector3& point, bool flying, bool humanColours, bool rotateChannels) override;

    // The one launcher, installed (at start-up) or taken out.
    static void Install();
    static void Uninstall();
};
