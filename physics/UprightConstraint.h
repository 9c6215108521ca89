#pragma once
// The lean holder of a Vehicle: a generic constraint between the fixed world and the
// chassis that allows no roll about the chassis' forward axis beyond +-0.01 rad of the
// target lean. Its world frame is rebuilt from the chassis heading at every update
// (forward, the up axis perpendicular to it, the horizontal side axis), so the roll is
// measured from the world vertical whatever the slope or the air time. Removing it
// lets the chassis fall.
//
// The frames must follow the chassis before every physics step: Create takes the
// chassis as it stands, and whoever places the chassis (the vehicle made anew, a bike
// put back on the road) updates them after. Frames of another heading are not only
// wrong: a quarter turn between the chassis and the world frame's forward is the
// constraint's singular angle, where the physics step divides by a zero length and
// the chassis's velocities turn into NaN (a bike put back at rest on a road along the
// world's z axis, facing exactly a quarter turn from the new constraint's x axis).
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
