/*
 * Builds, combines, inverts and takes apart 3 x 3 matrices. FromEuler multiplies three axis
 * rotations and ToEuler reads the angles back from single elements of that product, so a changed
 * order or sign in one must be matched in the other. Inverse wraps Invert and drops its success
 * flag.
 */
#include "core/Matrix3.h"

#include "core/MathUtil.h"

Matrix3 Matrix3::FromEuler(float a, float b, float c) {
    Matrix3 ry(std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a));
    Matrix3 rx(1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b));
    Matrix3 rz(std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1);
    return ry.Multiply(rx).Multiply(rz);
}

void Matrix3::SetColumn(int j, float a, float b, float c) {
    At(0, j) = a;
    At(1, j) = b;
    At(2, j) = c;
}

Matrix3 Matrix3::Multiply(const Matrix3& o) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.At(i, j) = At(i, 0) * o.At(0, j) + At(i, 1) * o.At(1, j) + At(i, 2) * o.At(2, j);
        }
    }
    return r;
}

Vector3 Matrix3::Transform(const Vector3& v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
            m20 * v.x + m21 * v.y + m22 * v.z};
}

bool Matrix3::Invert(Matrix3& out, float tolerance) const {
    Matrix3 adj(m11 * m22 - m12 * m21, m02 * m21 - m01 * m22, m01 * m12 - m02 * m11, m12 * m20 - m10 * m22,
                m00 * m22 - m02 * m20, m02 * m10 - m00 * m12, m10 * m21 - m11 * m20, m01 * m20 - m00 * m21,
                m00 * m11 - m01 * m10);
    // The determinant is taken from this matrix before out is written, so out may be this matrix
    // itself.
    float det = m00 * adj.m00 + m01 * adj.m10 + m02 * adj.m20;
    out = adj;
    if (std::fabs(det) <= tolerance) {
        return false;
    }
    float inv = 1.0f / det;
    for (int i = 0; i < 9; ++i) {
        (&out.m00)[i] *= inv;
    }
    return true;
}

Matrix3 Matrix3::Inverse(float tolerance) const {
    Matrix3 out;
    Invert(out, tolerance);
    return out;
}

bool Matrix3::ToEuler(float& a, float& b, float& c) const {
    // In FromEuler's product m12 is -sin(b), m02 and m22 are sin(a) and cos(a) times cos(b), and
    // m10 and m11 are sin(c) and cos(c) times cos(b).
    if (m12 > -1.0f && m12 < 1.0f) {
        a = std::atan2(m02, m22);
        // asin(-m12) as an arc tangent: asin loses half the float's digits within a few
        // ulps of the poles, where a quarter turn built in floats lands.
        b = std::atan2(-m12, std::hypot(m02, m22));
        c = std::atan2(m10, m11);
        return true;
    }
    // At a pole cos(b) is 0 and only a - c (here) or a + c (below) can be recovered; a takes all
    // of it.
    if (m12 <= -1.0f) {
        a = std::atan2(m01, m00);
        b = kHalfPi;
    } else {
        a = std::atan2(-m01, m00);
        b = -kHalfPi;
    }
    c = 0.0f;
    return false;
}
