#pragma once
// A thrown grenade: flies as its body and bursts on its first contact, or once it fell
// 10 m below where it left the hand. The burst leaves an Explosion (fire and smoke for
// 5 s), flashes the thrower's screen (and the first player's in red when it is close)
// and blasts every riding rider but the thrower: near ones are blown off their bikes,
// farther ones wobble (Character::ApplyGrenadeBlast). Unburst, it is gone after its
// 5 s of life.
#include "elements/ProjectileElement.h"

class Grenade : public ProjectileElement {
public:
    static constexpr const char* kFlightSound = "grenade flying";
    static constexpr const char* kBurstSound = "grenade explodes";
    // Below its release height by more than this it bursts in the air (metres).
    static constexpr float kFallHeight = 10.0f;
    // The blast's force, and how near a rider must be to feel it.
    static constexpr float kBlastForce = 1000.0f;
    static constexpr float kBlastReach = 1000.0f;

    // Thrown by `thrower` (a rider on a bike) from `at`, turning at `spin` (rad/s).
    Grenade(Character* thrower, const Vector3& at, const Quaternion& turn, const Vector3& spin);

    const char* GetClassName() const override { return "Grenade"; }
    void Update(float dt) override;
    int GetType() const override;
    intptr_t OnMessage(int messageId, void* data) override;

    // The burst at the grenade's place: the Explosion, the flashes, the blast, the sound.
    void Explode();
    // Every riding rider within reach but the thrower (and, in gang war, the leader of
    // the thrower's team) feels the blast.
    void ApplyBlast();
};
