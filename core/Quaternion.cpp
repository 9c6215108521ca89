/*
 * Converts rotations between axis-angle, matrix, Euler and quaternion form, and composes and
 * blends them, with angles in radians. Inverse divides by the squared length, but ToMatrix, Rotate
 * (which goes through it), Slerp and QuaternionToAxisAngle expect unit length. Products are not
 * renormalised here, so rounding adds up over long chains.
 */
#include "core/Quaternion.h"

#include "core/MathUtil.h"
#include "core/Matrix3.h"

#include <algorithm>
#include <cstring>

Quaternion Quaternion::FromAxisAngle(float angle, const Vector3& axis) {
    float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), s * axis.x, s * axis.y, s * axis.z};
}

Quaternion Quaternion::FromMatrix(const Matrix3& m) {
    Quaternion q;
    float t = m.m00 + m.m11 + m.m22;
    // With a positive trace, s is 2w and safe to divide by. The identity has t = 3, so s = 2, w =
    // 1 and k = 0.25.
    if (t > 0.0f) {
        float s = std::sqrt(t + 1.0f);
        float k = 0.5f / s;
        q.w = s * 0.5f;
        q.x = k * (m.m21 - m.m12);
        q.y = k * (m.m02 - m.m20);
        q.z = k * (m.m10 - m.m01);
        return q;
    }
    // Cyclic successor of an axis: i = 1 gives j = 2 and k = 0.
    static constexpr int next[3] = {1, 2, 0};
    int i = 0;
    if (m.m11 > m.m00) {
        i = 1;
    }
    // Compares with the larger of the first two, so i ends on the largest diagonal element. For a
    // rotation matrix this keeps s at 1 or more, so the division stays accurate.
    if (m.m22 > m.At(i, i)) {
        i = 2;
    }
    int j = next[i];
    int k = next[j];
    float s = std::sqrt(m.At(i, i) - m.At(j, j) - m.At(k, k) + 1.0f);
    float* v[3] = {&q.x, &q.y, &q.z};
    *v[i] = s * 0.5f;
    float h = 0.5f / s;
    q.w = h * (m.At(k, j) - m.At(j, k));
    *v[j] = h * (m.At(i, j) + m.At(j, i));
    *v[k] = h * (m.At(i, k) + m.At(k, i));
    return q;
}

Quaternion Quaternion::FromMatrixTransposed(const Matrix3& m) { return FromMatrix(m.Transposed()); }

// The product turns by o first, then by this quaternion.
Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
}

Quaternion Quaternion::operator*=(const Quaternion& o) {
    *this = *this * o;
    return *this;
}

Quaternion Quaternion::Inverse() const {
    float n = w * w + x * x + y * y + z * z;
    if (n > 0.0f) {
        return {w / n, -x / n, -y / n, -z / n};
    }
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

Matrix3 Quaternion::ToMatrix() const {
    return {1 - 2 * (y * y + z * z), 2 * x * y - 2 * w * z,   2 * x * z + 2 * w * y,
            2 * x * y + 2 * w * z,   1 - 2 * (x * x + z * z), 2 * y * z - 2 * w * x,
            2 * x * z - 2 * w * y,   2 * y * z + 2 * w * x,   1 - 2 * (x * x + y * y)};
}

Vector3 Quaternion::Rotate(const Vector3& v) const { return ToMatrix().Transform(v); }

const Quaternion& QuarterTurnAboutY() {
    static const Quaternion quarter = Quaternion::FromAxisAngle(1.5707963f, Vector3(0.0f, 1.0f, 0.0f));
    return quarter;
}

float SafeAcos(float c) {
    if (c <= -1.0f) {
        return kPi;
    }
    if (c >= 1.0f) {
        return 0.0f;
    }
    return std::acos(c);
}

void Slerp(Quaternion& out, float t, const Quaternion& from, const Quaternion& to) {
    // For unit quaternions the dot product is the cosine of the angle between them.
    float angle = SafeAcos(from.Dot(to));
    if (std::fabs(angle) < 0.001f) {
        out = from;
        return;
    }
    // The weights run from (1, 0) at t = 0 to (0, 1) at t = 1. Halfway across a right angle both
    // are about 0.707, which keeps unit length.
    float s = 1.0f / std::sin(angle);
    out = (std::sin((1.0f - t) * angle) * s) * from + (std::sin(t * angle) * s) * to;
}

Vector3 QuaternionToEuler(const Quaternion& q) {
    float w = q.w, x = q.x, y = q.y, z = q.z;
    float first = std::atan2(2 * (x * y + z * w), x * x - y * y - z * z + w * w);
    float second = std::atan2(2 * (y * z + x * w), w * w - x * x - y * y + z * z);
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    float third = std::asin(std::clamp(-2 * (x * z - y * w), -1.0f, 1.0f));
    return {first, second, third};
}

float FastInvSqrt(float v) {
    int32_t bits;
    // Copying the bytes reads the float's bits without breaking the aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    bits = 0x5F375A86 - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    return y * (1.5f - 0.5f * v * y * y);
}

namespace PhysicsUtil {

void QuaternionToAxisAngle(const Quaternion& q, float& angle, Vector3& axis) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z;
    if (n > 0.0f) {
        // w is the cosine of half the angle: 0.7071 gives 2 * 0.7854, a quarter turn.
        angle = 2.0f * SafeAcos(q.w);
        axis = Vector3(q.x, q.y, q.z) * FastInvSqrt(n);
    } else {
        angle = 0.0f;
        axis = Vector3(1.0f, 0.0f, 0.0f);
    }
}

} // namespace PhysicsUtil
