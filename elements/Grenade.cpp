/*
 * Flies a thrown projectile and turns its end into effects and a blast. The constructor launches
 * the body and sets its speed; Update decides between a burst, asked for by the explode flag, and
 * a quiet end when the life time runs out. Explode makes the flashes, blast, sound and explosion
 * object, and the flag is cleared afterwards so that one request gives one burst.
 */
#include "elements/Grenade.h"

#include "core/Color.h"
#include "core/GameModes.h"
#include "elements/Explosion.h"
#include "elements/ThrowEffects.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "render/ScreenFlash.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/Weapon.h"

#include <algorithm>

namespace {

constexpr float kCloseFlashSeconds = 1.1f;
// The white flash is full within this distance of the first rider and fades beyond.
constexpr float kFlashDistance = 30.0f;
const Color kCloseFlashColour = Color::FromRGBA(1.0f, 0.4f, 0.4f, 0.7f);

} // namespace

Grenade::Grenade(Character* newThrower, const Vector3& at, const Quaternion& turn, const Vector3& spin) {
    const GameSettings* settings = GameSettings::Instance();
    Launch(kGrenadeType, at, turn, newThrower);
    Throw(settings->grenadeVelocity, settings->targettedGrenade, kFlightSound, spin);
}

int Grenade::GetType() const { return WEAPON_GRENADE; }

void Grenade::Update(float dt) {
    // Released at y = 12, it bursts once y is below 2.
    if (releasePosition.y - kFallHeight > position.y)
        explode = true;
    if (explode) {
        Explode();
        done = true;
        explode = false;
    }
    lifeTime -= dt;
    if (lifeTime <= 0.0f)
        done = true;
    FinishUpdate(dt);
}

void Grenade::Explode() {
    auto* explosion = new Explosion(position, rotation);
    const float d = throw_effects::FlashedRiderDistance(thrower, position);
    // Full strength up to 30 m, then falling with distance: 60 m gives 30 / 60 = 0.5. The floor on
    // d avoids a division by zero.
    throw_effects::FlashThrower(thrower, std::min(kFlashDistance / std::max(d, 1e-6f), 1.0f), position);
    if (throw_effects::FirstRiderDistance(position) < Character::humanGrenadeBlastRadius)
        ScreenFlash::Instance()->Flash(0, kCloseFlashColour, kCloseFlashSeconds, position.x, position.y,
                                       position.z);
    ApplyBlast();
    // The explosion owns itself only once it is in the list; if it cannot join, it has to be
    // deleted here.
    if (!throw_effects::JoinRenderList(explosion))
        delete explosion;
    throw_effects::PlaySound(kBurstSound, position, 1.0f);
    throw_effects::CountBurst();
}

void Grenade::ApplyBlast() {
    BikerManager* manager = BikerManager::Instance();
    const bool gangWar = GameParameters::Instance()->raceType == kRaceTypeGangWar;
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        Character* rider = manager->GetCharacter(index);
        if (!rider || rider == thrower || !rider->IsRiding())
            continue;
        if ((rider->GetPosition() - position).LengthSquared() >= kBlastReach * kBlastReach)
            continue;
        // In gang war a teammate is skipped unless GetTeamLeader gives a true value; without a
        // thrower no team is spared.
        if (gangWar && thrower && rider->team == thrower->team && !rider->GetTeamLeader())
            continue;
        rider->ApplyGrenadeBlast(position, kBlastForce, thrower);
    }
}

intptr_t Grenade::OnMessage(int messageId, void* data) {
    HandleThrownMessage(messageId, data);
    return 0;
}
