/*
 * Builds, inverts, combines and repairs the four-row matrices, where vectors multiply from the
 * left. Functions take their input by value or const reference and return a new result, so no
 * state is shared. Near-zero lengths and determinants are tested before dividing, and the fallback
 * is the unchanged vector or an identity.
 */
#include "kit/gfx/math.h"

#include <cmath>

namespace kit::gfx {

float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalize(V3 a) {
    float length = Length(a);
    return length > 0 ? a * (1.0f / length) : a;
}

Matrix OrthoNormalize(const Matrix& m) {
    constexpr float kTiny = 1e-12f;
    Matrix r;
    r.pos = m.pos;
    V3 at = m.at;
    // Compares a squared length, so the limit is a length of about 1e-6. A vanished at is rebuilt
    // from right and up; if that fails too, r still holds the identity rotation and the copied
    // position.
    if (Dot(at, at) < kTiny) {
        at = Cross(m.right, m.up);
    }
    if (Dot(at, at) < kTiny) {
        return r;
    }
    at = Normalize(at);
    V3 right = Cross(m.up, at);
    if (Dot(right, right) < kTiny) {
        // Up lies along at: the right vector gives the plane instead.
        V3 up = Cross(at, m.right);
        if (Dot(up, up) < kTiny) {
            // Takes an axis that cannot be parallel to at: with at = (0, 1, 0) it picks (1, 0, 0),
            // and right becomes (0, 0, 1).
            up = std::fabs(at.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
        }
        right = Cross(up, at);
    }
    r.right = Normalize(right);
    r.at = at;
    // Needs no normalizing, as at and r.right are already perpendicular unit vectors.
    r.up = Cross(at, r.right);
    return r;
}

Matrix Invert(const Matrix& m) {
    // Rows r0..r2 of the 3 x 3 part; the inverse's columns are the cross products.
    V3 c0 = Cross(m.up, m.at), c1 = Cross(m.at, m.right), c2 = Cross(m.right, m.up);
    float det = Dot(m.right, c0);
    // The determinant grows with the cube of a uniform scale: 1e-7 gives about 1e-21 and so the
    // identity.
    if (std::fabs(det) < 1e-20f) {
        return Identity();
    }
    float inv = 1.0f / det;
    Matrix r;
    r.right = {c0.x * inv, c1.x * inv, c2.x * inv};
    r.up = {c0.y * inv, c1.y * inv, c2.y * inv};
    r.at = {c0.z * inv, c1.z * inv, c2.z * inv};
    // Uses the inverted rows set just above, so it must come after them: undoing p * R + pos means
    // subtracting pos carried through the inverse.
    r.pos = TransformVector(r, m.pos) * -1.0f;
    return r;
}

Matrix TranslationMatrix(V3 offset) {
    Matrix r;
    r.pos = offset;
    return r;
}

Matrix RotationMatrix(V3 axis, float degrees) {
    V3 a = Normalize(axis);
    float rad = degrees * 3.14159265358979323846f / 180.0f;
    float c = std::cos(rad), s = std::sin(rad), t = 1 - c;
    // Row i is the image of basis vector i.
    Matrix r;
    // For 90 degrees about z, c is 0 and s is 1, so right becomes (0, 1, 0).
    r.right = {t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y};
    r.up = {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x};
    r.at = {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c};
    return r;
}

Matrix ScaleMatrix(V3 scale) {
    Matrix r;
    r.right = {scale.x, 0, 0};
    r.up = {0, scale.y, 0};
    r.at = {0, 0, scale.z};
    return r;
}

Matrix Combine(const Matrix& current, const Matrix& transform, CombineOp op) {
    switch (op) {
    case kCombinePreConcat:
        return Multiply(transform, current);
    case kCombinePostConcat:
        return Multiply(current, transform);
    default:
        return transform;
    }
}

} // namespace kit::gfx
