#pragma once
// What a rider's throw needs of the thrown weapons, which live above riders/ with the
// game elements: the elements install their launcher at start-up (beside their class
// registration) and take it out at exit. Until then the default answers: it throws
// nothing (one warning for the whole run) and draws no marker.
//
// The rider decides when and from where to throw (ThrowProjectile) and where a marker
// stands; the launcher makes the flying body, which from then on lives in the world's
// render list and deletes itself.
#include "core/Quaternion.h"
#include "core/Vector.h"

class Character;

class ProjectileLauncher {
public:
    virtual ~ProjectileLauncher() = default;

    // A projectile of weapon kind `kind` (6 the petrol bomb, 7 the grenade) thrown by
    // `thrower` from `position` with `rotation`, turning at `spin` (radians per second).
    // True when one was made.
    virtual bool Throw(int kind, Character* thrower, const Vector3& position, const Quaternion& rotation,
                       const Vector3& spin);
    // The throw target marker at the ground below `point` for the camera being drawn:
    // `flying` blinks it (a projectile in the air) instead of cycling its bands,
    // `humanColours` picks the players' colour set, `rotateChannels` the second player's
    // tint. True when it was drawn.
    virtual bool RenderTargetMarker(const Vector3& /*point*/, bool /*flying*/, bool /*humanColours*/,
                                    bool /*rotateChannels*/) {
        return false;
    }

    // The installed launcher, or the default.
    static ProjectileLauncher* Get();
    // Null puts the default back.
    static void Install(ProjectileLauncher* launcher);
};
