#pragma once
// The one owner of the physics kit inside the game. For each level Init builds one
// kit world with fixed settings and the collision-layer table, Update steps it with
// equal sub-steps from the frame time, and Shutdown tears it down at level exit.
// Bodies, shapes and listeners are built by their owners and reach the world
// through AddRigidBody or GetWorld.
//
// While the editor holds the physics (IsHeld: its "Physics Simulation" box is cleared)
// Update steps nothing and runs up no debt, and the bikes' vehicles take no step, so
// everything in the world stands where it is and goes on from there, without a jump,
// when the hold ends.
//
// Layers: 0 default (game elements, projectiles), 1 the track body, 3 bikes and their
// wheel spheres, 5 road traffic, 7 crash pieces and ragdoll bones; the pairs (5, 5),
// (5, 1), (7, 7), (3, 7) and (6, 7) never collide.
#include "core/Singleton.h"

namespace kit::phys {
class World;
class LayerFilter;
} // namespace kit::phys

class RigidBody;

class PhysicsEngine : public Singleton<PhysicsEngine> {
public:
    static constexpr int kDefaultPhysicsRate = 50;
    static constexpr float kWorldHalfExtent = 3000.0f;
    static constexpr float kGravity = -9.8f;

    bool Init();
    void Update(float dt);
    static bool IsHeld();
    bool Shutdown();
    void AddRigidBody(RigidBody* body);
    void RemoveRigidBody(RigidBody* body);
    kit::phys::World* GetWorld() const { return world; }

    bool IsInitialised() const { return initialised; }
    float GetSimulatedTime() const { return simulatedTime; }
    float GetLeftover() const { return leftover; }

    // The layer table of Init.
    static kit::phys::LayerFilter MakeLayerFilter();

private:
    friend class Singleton<PhysicsEngine>;
    PhysicsEngine() = default;

    bool initialised = false;
    float simulatedTime = 0;
    float leftover = 0;
    kit::phys::World* world = nullptr;
};
