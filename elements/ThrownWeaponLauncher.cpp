/*
 * Turns a rider's throw into a projectile that lives in the world's render list. Throw maps the
 * weapon kind to a table index, checks it against the level's table, builds the matching object
 * and hands it over. One static launcher serves the whole program; Install and Uninstall just set
 * or empty the slot that ProjectileLauncher keeps.
 */
#include "elements/ThrownWeaponLauncher.h"

#include "elements/Grenade.h"
#include "elements/PetrolBomb.h"
#include "elements/ProjectileElement.h"
#include "elements/ThrowEffects.h"
#include "riders/Weapon.h"

namespace {

ThrownWeaponLauncher launcher;

// The table index of a thrown kind, or kNoType for any other kind.
int TypeOfKind(int kind) {
    if (kind == WEAPON_GRENADE)
        return ProjectileElement::kGrenadeType;
    if (kind == WEAPON_MOLOTOV)
        return ProjectileElement::kPetrolBombType;
    return ProjectileElement::kNoType;
}

} // namespace

bool ThrownWeaponLauncher::Throw(int kind, Character* thrower, const Vector3& position,
                                 const Quaternion& rotation, const Vector3& spin) {
    const int type = TypeOfKind(kind);
    // The level's table lacks the type (Init logged why): no throw.
    if (type == ProjectileElement::kNoType || type >= static_cast<int>(ProjectileElement::GetTypes().size()))
        return false;
    ProjectileElement* projectile = nullptr;
    if (kind == WEAPON_GRENADE)
        projectile = new Grenade(thrower, position, rotation, spin);
    else
        projectile = new PetrolBomb(thrower, position, rotation, spin);
    // Until the list accepts the projectile this function owns it, so a refusal must delete it
    // here.
    if (!throw_effects::JoinRenderList(projectile)) {
        delete projectile;
        return false;
    }
    return true;
}

bool ThrownWeaponLauncher::RenderTargetMarker(const Vector3& point, bool flying, bool humanColours,
                                              bool rotateChannels) {
    return ProjectileElement::RenderTargetMarker(point, flying, humanColours, rotateChannels);
}

void ThrownWeaponLauncher::Install() { ProjectileLauncher::Install(&launcher); }

void ThrownWeaponLauncher::Uninstall() {
    // Takes out this launcher alone; one that was installed in its place stays.
    if (ProjectileLauncher::Get() == &launcher)
        ProjectileLauncher::Install(nullptr);
}
