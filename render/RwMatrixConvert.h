#pragma once
// Conversions between the graphics kit's matrices (rows right, up, at, pos) and the
// game's math types: the kit's right, up and at vectors are the columns 0, 1 and 2
// of a Matrix3.
#include "core/Matrix3.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "kit/gfx/math.h"

inline Vector3 Vector3FromKit(const kit::gfx::V3& v) { return {v.x, v.y, v.z}; }
inline kit::gfx::V3 KitFromVector3(const Vector3& v) { return {v.x, v.y, v.z}; }

Matrix3 Matrix3FromRwMatrix(const kit::gfx::Matrix& matrix);
Quaternion QuaternionFromRwMatrix(const kit::gfx::Matrix& matrix);
void RwMatrixFromPositionRotation(const Vector3& position, const Quaternion& rotation,
                                  kit::gfx::Matrix& matrix);
