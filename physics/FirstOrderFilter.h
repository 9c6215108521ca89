#pragma once
// A first-order low-pass filter: value += (input x gain - damping x value) x dt. The
// computer controller smooths its steering through it.
struct FirstOrderFilter {
    float value = 0.0f;
    float damping = 0.0f;
    float gain = 0.0f;

    float Update(float input, float dt) {
        value += (input * gain - damping * value) * dt;
        return value;
    }
};
