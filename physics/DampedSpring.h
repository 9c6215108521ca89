#pragma once
// A damped spring of one degree of freedom: the wobble and swerve of a hit bike, and
// the computer controller's steering smoothing. The stiffness is negative for a
// restoring spring (the tunables are written that way).
struct DampedSpring {
    float velocity = 0.0f;
    float damping = 0.0f;
    float stiffness = 1.0f;
    float position = 0.0f;

    // velocity += (stiffness x position - damping x velocity) x dt; position += dt x
    // velocity; gives the new position.
    float Update(float dt) {
        velocity += (stiffness * position - damping * velocity) * dt;
        position += dt * velocity;
        return position;
    }
};
