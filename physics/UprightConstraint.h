#pragma once
// The lean holder of a Vehicle: a generic constraint between the fixed world and the
// chassis that allows no roll about the chassis' forward axis beyond +-0.01 rad of the
// target lean. Its world frame is rebuilt from the chassis heading at every update
// (forward, the up axis perpendicular to it, the horizontal side axis), so the roll is
// measured from the world vertical whatever the slope or the air time. Removing it
// lets the chassis fall.
namespace kit::phys {
class Constraint;
class World;
} // namespace kit::phys
class RigidBody;

class UprightConstraint {
public:
    static constexpr float kRollLimit = 0.01f;
    static constexpr float kMaxHoldingSlope = 0.9f; // |forward . up| above this: no hold

    UprightConstraint() = default;
    ~UprightConstraint();
    UprightConstraint(const UprightConstraint&) = delete;
    UprightConstraint& operator=(const UprightConstraint&) = delete;

    void Create(RigidBody* chassis);
    void Update(float dt);
    void Add();
    void Remove();
    void Destroy();
    bool IsInWorld() const { return world != nullptr; }

    float targetLean = 0; // radians; positive leans to the left
    int frameAIndex = 0;
    int frameBIndex = 1;
    bool holds = true;

private:
    kit::phys::Constraint* constraint = nullptr;
    RigidBody* chassis = nullptr;
    kit::phys::World* world = nullptr;
};
