#pragma once
// The 3 x 3 float matrix: row-major, acting on column vectors (v' = M v). Euler angles
// follow M = Ry(a) Rx(b) Rz(c).
#include "core/Vector.h"

struct Matrix3 {
    float m00 = 1.0f, m01 = 0.0f, m02 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f, m12 = 0.0f;
    float m20 = 0.0f, m21 = 0.0f, m22 = 1.0f;

    constexpr Matrix3() = default;
    constexpr Matrix3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
                      float a22)
        : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22) {}

    static Matrix3 FromEuler(float a, float b, float c);

    bool operator==(const Matrix3&) const = default;
    void Copy(const Matrix3& other) { *this = other; }
    void SetColumn(int j, float a, float b, float c);
    // this x other.
    Matrix3 Multiply(const Matrix3& other) const;
    Vector3 Transform(const Vector3& v) const;
    Matrix3 Transposed() const { return {m00, m10, m20, m01, m11, m21, m02, m12, m22}; }
    // out = the inverse; false (out holds the adjugate) when |det| <= tolerance.
    bool Invert(Matrix3& out, float tolerance) const;
    Matrix3 Inverse(float tolerance) const;
    // Inverse of FromEuler; false at the poles (b = +-PI/2, c = 0).
    bool ToEuler(float& a, float& b, float& c) const;

    float& At(int row, int column) { return (&m00)[row * 3 + column]; }
    float At(int row, int column) const { return (&m00)[row * 3 + column]; }
};
