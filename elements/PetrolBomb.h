#pragma once
// A thrown petrol bomb: flies as its body trailing flame ("Projectile Particles 1-3")
// and bursts on its first contact into a RoadFireExplosion on the road below it (where
// it burst when the road is more than 45 m down), with a flash on the thrower's
// screen. Unburst, it is gone after its 5 s of life.
#include "elements/ProjectileElement.h"

class PetrolBomb : public ProjectileElement {
public:
    static constexpr const char* kFlightSound = "molotov flying";
    static constexpr const char* kBurstSound = "molotov explodes";
    // The ray for the fire's place goes this far down; a hit beyond 0.9 of it is not
    // taken, and the fire stands this high above the road.
    static constexpr float kRayLength = 50.0f;
    static constexpr float kRayReach = 0.9f;
    static constexpr float kFireHeight = 0.3f;

    PetrolBomb(Character* thrower, const Vector3& at, const Quaternion& turn, const Vector3& spin);

    const char* GetClassName() const override { return "PetrolBomb"; }
    void Update(float dt) override;
    int GetType() const override;
    intptr_t OnMessage(int messageId, void* data) override;

    // Where the fire of a bomb bursting at `at` burns.
    static Vector3 FirePlace(const Vector3& at);
    // The fire, the flash and the sound at the bomb's place.
    void Burst();
    // Trail source i's share of the frame, from the bottle's neck.
    void EmitTrail(int index, float dt);
};
