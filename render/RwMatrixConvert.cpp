/*
 * Copies between the kit's matrices and Matrix3, Quaternion and Vector3 by moving whole axes as
 * columns, so that reading a matrix back gives the rotation that was written.
 */
#include "render/RwMatrixConvert.h"

Matrix3 Matrix3FromRwMatrix(const kit::gfx::Matrix& matrix) {
    Matrix3 m;
    m.SetColumn(0, matrix.right.x, matrix.right.y, matrix.right.z);
    m.SetColumn(1, matrix.up.x, matrix.up.y, matrix.up.z);
    m.SetColumn(2, matrix.at.x, matrix.at.y, matrix.at.z);
    return m;
}

Quaternion QuaternionFromRwMatrix(const kit::gfx::Matrix& matrix) {
    return Quaternion::FromMatrix(Matrix3FromRwMatrix(matrix));
}

void RwMatrixFromPositionRotation(const Vector3& position, const Quaternion& rotation,
                                  kit::gfx::Matrix& matrix) {
    Matrix3 m = rotation.ToMatrix();
    // m10 and m20 lie in column 0 like m00, so right takes a column of m, not a row.
    matrix.right = {m.m00, m.m10, m.m20};
    matrix.up = {m.m01, m.m11, m.m21};
    matrix.at = {m.m02, m.m12, m.m22};
    matrix.pos = KitFromVector3(position);
}
