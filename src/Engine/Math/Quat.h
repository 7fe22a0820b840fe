/*
 * Rotation quaternion (x, y, z, w), a plain value. Conversion to and from the
 * 3x3 part of a Mat4 and spherical interpolation along the shorter arc.
 */
#pragma once

namespace tovi::kov2 {

struct Mat4;

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quat() = default;
    Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const Quat& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

    // From the 3x3 part of m.
    void fromMatrix(const Mat4& m);
    // Writes the rotation into m's 3x3 part; row 3 becomes (0, 0, 0, 1) and
    // column 3 zero above it. Scaled by 2 / length², so a quaternion that is
    // not unit length still gives a pure rotation.
    void toMatrix(Mat4& m) const;
    // this = interpolation from a (t = 0) to b (t = 1) along the shorter arc;
    // the result is not renormalised.
    void slerp(const Quat& a, const Quat& b, float t);
};

inline float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

} // namespace tovi::kov2
