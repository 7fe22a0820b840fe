/*
 * Converts between quaternions and rotation matrices and blends two rotations. Both conversions
 * use the same sign layout, so a matrix written by toMatrix reads back as the same rotation,
 * though perhaps with all four signs flipped. fromMatrix expects a pure rotation and slerp unit
 * quaternions; toMatrix only needs a nonzero length.
 */
#include "Engine/Math/Quat.h"

#include "Engine/Math/Mat4.h"

#include <cmath>

namespace tovi::kov2 {

void Quat::fromMatrix(const Mat4& mat)
{
    const auto& m = mat.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        // For a rotation, trace + 1 is 4w^2, so s is 2w here and 1 / (4w) after the next division.
        float s = std::sqrt(trace + 1.0f);
        w = s * 0.5f;
        s = 0.5f / s;
        x = (m[2][1] - m[1][2]) * s;
        y = (m[0][2] - m[2][0]) * s;
        z = (m[1][0] - m[0][1]) * s;
        return;
    }
    // Build from the largest diagonal element to keep s away from zero.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    // A half turn about x has the diagonal 1, -1, -1: s is 2, x becomes 1 and w 0.
    float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    float q[3];
    q[i] = s * 0.5f;
    s = 0.5f / s;
    w = (m[k][j] - m[j][k]) * s;
    q[j] = (m[j][i] + m[i][j]) * s;
    q[k] = (m[k][i] + m[i][k]) * s;
    x = q[0];
    y = q[1];
    z = q[2];
}

void Quat::toMatrix(Mat4& mat) const
{
    float e = 2.0f / (x * x + y * y + z * z + w * w);
    float xe = x * e, ye = y * e, ze = z * e;
    float xx = x * xe, yy = y * ye, zz = z * ze;
    float xy = x * ye, xz = x * ze, yz = y * ze;
    float wx = w * xe, wy = w * ye, wz = w * ze;
    auto& m = mat.m;
    m[0][0] = 1.0f - (yy + zz);
    m[0][1] = xy - wz;
    m[0][2] = xz + wy;
    m[1][0] = xy + wz;
    m[1][1] = 1.0f - (xx + zz);
    m[1][2] = yz - wx;
    m[2][0] = xz - wy;
    m[2][1] = yz + wx;
    m[2][2] = 1.0f - (xx + yy);
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

void Quat::slerp(const Quat& a, const Quat& b, float t)
{
    float d = dot(a, b);
    // A quaternion and its negative are the same rotation; flipping one takes the shorter arc.
    bool flip = d < 0.0f;
    if (flip)
        d = -d;
    float wa = 1.0f - t;
    float wb = t;
    // Nearly identical rotations: the sine ratio would divide by ~0.
    if (1.0f - d > 1e-6f) {
        float th = std::acos(d);
        float st = std::sin(th);
        wa = std::sin((1.0f - t) * th) / st;
        wb = std::sin(t * th) / st;
    }
    if (flip)
        wb = -wb;
    // Built apart, since a or b may be this object.
    Quat r(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
    *this = r;
}

} // namespace tovi::kov2
