#pragma once
// Rotations. Stored w first; the product is the Hamilton product; ToMatrix gives a
// row-major matrix that acts on column vectors.
#include "core/Vector.h"

struct Matrix3;

struct Quaternion {
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

    // axis must be of unit length.
    static Quaternion FromAxisAngle(float angle, const Vector3& axis);
    static Quaternion FromMatrix(const Matrix3& m);
    static Quaternion FromMatrixTransposed(const Matrix3& m);

    Quaternion operator*(const Quaternion& o) const;
    Quaternion operator*=(const Quaternion& o);
    Quaternion operator+(const Quaternion& o) const { return {w + o.w, x + o.x, y + o.y, z + o.z}; }
    Quaternion operator-() const { return {-w, -x, -y, -z}; }
    bool operator==(const Quaternion&) const = default;
    float Dot(const Quaternion& o) const { return w * o.w + x * o.x + y * o.y + z * o.z; }
    // (w, -x, -y, -z) / |q|^2; the zero quaternion gives zero.
    Quaternion Inverse() const;
    Matrix3 ToMatrix() const;
    Vector3 Rotate(const Vector3& v) const;
};

inline Quaternion operator*(float s, const Quaternion& q) { return {s * q.w, s * q.x, s * q.y, s * q.z}; }

inline constexpr Quaternion kQuaternionIdentity{1.0f, 0.0f, 0.0f, 0.0f};
// A quarter turn about +Y (the bike model against its physics chassis).
const Quaternion& QuarterTurnAboutY();

// PI for c <= -1, 0 for c >= 1, else acos(c).
float SafeAcos(float c);
// No shortest-arc flip: callers keep both quaternions in one hemisphere. Quaternions less
// than 0.001 rad apart give from exactly.
void Slerp(Quaternion& out, float t, const Quaternion& from, const Quaternion& to);
// Euler angles for the editor's orientation fields.
Vector3 QuaternionToEuler(const Quaternion& q);
// One Newton step from the classic bit-pattern guess (0.17 % error).
float FastInvSqrt(float v);

namespace PhysicsUtil {
// Angle 0 and axis (1, 0, 0) for a rotation without an axis.
void QuaternionToAxisAngle(const Quaternion& q, float& angle, Vector3& axis);
} // namespace PhysicsUtil
