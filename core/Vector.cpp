/*
 * Holds the two vector operations that must handle a zero divisor.
 */
#include "core/Vector.h"

#include <limits>

Vector3 Vector3::Divide(float d) const {
    if (d == 0.0f) {
        constexpr float largest = std::numeric_limits<float>::max();
        return {largest, largest, largest};
    }
    // (2, 4, 6) divided by 2 is multiplied by 0.5.
    return *this * (1.0f / d);
}

Vector3& Vector3::Normalize() {
    float length = Length();
    if (length > 0.0f) {
        *this *= 1.0f / length;
    }
    return *this;
}
