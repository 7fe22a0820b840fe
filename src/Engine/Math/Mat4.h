/*
 * 4x4 float matrix, used as an affine transform in the row-vector
 * convention: a point v becomes v * M. Rows 0, 1 and 2 are the transformed
 * x (right), y (up) and z (forward) axes, row 3 is the translation, and an
 * affine matrix has column 3 equal to (0, 0, 0, 1). Element m[i][j] is row i,
 * column j.
 *
 * The default constructor leaves the elements unset, as the matrix is built
 * in hot paths; call setIdentity or one of the set operations first.
 */
#pragma once

#include <cmath>

#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

struct Mat4 {
    float m[4][4];

    Mat4() = default;

    Vec3 getRow(int i) const { return Vec3(m[i][0], m[i][1], m[i][2]); }
    // Sets the first three elements of row i; column 3 is untouched.
    void setRow(int i, const Vec3& v) { m[i][0] = v.x; m[i][1] = v.y; m[i][2] = v.z; }
    Vec3 getTranslation() const { return getRow(3); }

    void setRows(const Vec4& r0, const Vec4& r1, const Vec4& r2, const Vec4& r3);
    void setIdentity();
    static const Mat4& identity();
    // Only the 3x3 part becomes identity.
    void setRotationIdentity();
    // Rows 0-2 = the axes with w = 0, row 3 = (0, 0, 0, 1).
    void setAxes(const Vec3& x, const Vec3& y, const Vec3& z);
    void setTranspose(const Mat4& src);
    void transpose();

    // 3x3 part = a's 3x3 part * b's; the rest untouched.
    void setRotationProduct(const Mat4& a, const Mat4& b);
    // Affine product: apply a, then b. Column 3 becomes (0, 0, 0, 1).
    void setProduct(const Mat4& a, const Mat4& b);
    // this = this * other (affine).
    Mat4& operator*=(const Mat4& other);
    void setProduct4x4(const Mat4& a, const Mat4& b);

    // Inverse of a rigid transform: rotation transposed, translation
    // t'j = -(t . row j of src).
    void setInverseOrthonormal(const Mat4& src);
    void inverseOrthonormalInPlace();

    // Inline: the physics and the bone passes call them per vertex.
    Vec3 transformPoint(const Vec3& v) const
    {
        return Vec3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
                    v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
                    v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]);
    }
    // Without the translation.
    Vec3 transformVector(const Vec3& v) const
    {
        return Vec3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                    v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
    }
    // The half extents of the box a box of half extents h becomes under the
    // 3x3 part: each output axis takes the magnitudes of its column.
    Vec3 transformExtent(const Vec3& h) const
    {
        return Vec3(h.x * std::fabs(m[0][0]) + h.y * std::fabs(m[1][0]) + h.z * std::fabs(m[2][0]),
                    h.x * std::fabs(m[0][1]) + h.y * std::fabs(m[1][1]) + h.z * std::fabs(m[2][1]),
                    h.x * std::fabs(m[0][2]) + h.y * std::fabs(m[1][2]) + h.z * std::fabs(m[2][2]));
    }
    void transformInPlace(Vec3& v) const { v = transformPoint(v); }
    void rotateInPlace(Vec3& v) const { v = transformVector(v); }

    void addTranslation(const Vec3& v);
    // Column 0 of every row times v.x, column 1 times v.y, column 2 times v.z
    // (the translation is scaled too).
    void scale(const Vec3& v);
    void scaleUniform(float s) { scale(Vec3(s, s, s)); }

    void setRotationX(float degrees);
    void setRotationY(float degrees);
    void setRotationZ(float degrees);
    // 3x3 part = 3x3 part * the rotation of setRotationY.
    void rotateY(float degrees);
    // 3x3 part = 3x3 part * the rotation about the axis; an angle of exactly 0
    // changes nothing.
    void rotateAroundAxis(const Vec3& axis, float radians);
    // Rotation reset, then rotations about the current row 1 by v.x, the
    // current row 0 by v.y and the current row 2 by v.z (radians).
    void setRotationYawPitchRoll(const Vec3& v);
    // The right axis made horizontal, up and forward rebuilt square to it
    // (the translation kept): a camera that never rolls.
    void removeRoll();
    // Camera placement at from looking at to. Identity when from and to
    // coincide; only row 2 set when the view direction is parallel to up.
    void setLookAt(const Vec3& from, const Vec3& to, const Vec3& up);
};

// Yaw (x), pitch (y) and roll (z) in degrees of the rotation part of m.
Vec3 getRotationFromMatrix(const Mat4& m);

} // namespace tovi::kov2
