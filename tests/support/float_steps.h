#pragma once

// Single-precision steps written out one by one, as a user's key presses, drags and the idle
// handler make them: every result is stored as a float before the next step.

inline float steppedProduct(float start, float factor, int steps) {
    volatile float value = start;
    for (int i = 0; i < steps; ++i)
        value = value * factor;
    return value;
}

inline float steppedSum(float start, float step, int steps) {
    volatile float value = start;
    for (int i = 0; i < steps; ++i)
        value = value + step;
    return value;
}
