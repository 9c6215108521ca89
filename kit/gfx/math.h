#pragma once
// kit::gfx matrices: four rows (right, up, at, pos). A point p goes to
// p.x * right + p.y * up + p.z * at + pos, so Multiply(a, b) applies a first.
namespace kit::gfx {

struct V2 {
    float x = 0, y = 0;
};

struct V3 {
    float x = 0, y = 0, z = 0;
};

// The small operations are inline: bones, frames and skins run them in their loops.
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a);
V3 Normalize(V3 a);

struct Matrix {
    V3 right{1, 0, 0};
    V3 up{0, 1, 0};
    V3 at{0, 0, 1};
    V3 pos{0, 0, 0};
};

// How a transform meets a frame's matrix: replace it, apply it before (in the
// frame's own space) or after (in its parent's space).
enum CombineOp { kCombineReplace = 0, kCombinePreConcat = 1, kCombinePostConcat = 2 };

inline Matrix Identity() { return Matrix{}; }
inline V3 TransformVector(const Matrix& m, V3 v) { return m.right * v.x + m.up * v.y + m.at * v.z; }
inline V3 TransformPoint(const Matrix& m, V3 p) { return TransformVector(m, p) + m.pos; }
inline Matrix Multiply(const Matrix& first, const Matrix& then) {
    Matrix r;
    r.right = TransformVector(then, first.right);
    r.up = TransformVector(then, first.up);
    r.at = TransformVector(then, first.at);
    r.pos = TransformPoint(then, first.pos);
    return r;
}
// Inverse of an affine matrix (general 3 x 3 part); a singular one gives the identity.
Matrix Invert(const Matrix& m);
// The rotation part made orthonormal, keeping the direction of `at`, then the plane of
// at and up; the position stays. A rotation part that names no direction gives the
// identity rotation.
Matrix OrthoNormalize(const Matrix& m);
Matrix TranslationMatrix(V3 offset);
// Rotation about an axis through the origin, in degrees, counter-clockwise when the
// axis points at the viewer (right-handed).
Matrix RotationMatrix(V3 axis, float degrees);
Matrix ScaleMatrix(V3 scale);
// Combines a transform into a matrix as the frame operations do.
Matrix Combine(const Matrix& current, const Matrix& transform, CombineOp op);

} // namespace kit::gfx
