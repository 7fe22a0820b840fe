/*
 * Float vectors of two, three and four components: plain values with no
 * ownership. Axes: x to the right, y up, z forward.
 *
 * Text form (console arguments and results, template and settings lines): the
 * components in order with "/" between them and nothing around, each written
 * as a standard stream writes a float (6 significant digits): 1/2.5/0. Reading
 * takes a float, any one non-blank character as separator, the next float and
 * so on; blanks before each float and separator are skipped. A component whose
 * text does not parse becomes 0 and the stream's fail bit is set.
 */
#pragma once

#include <iosfwd>

namespace tovi::kov2 {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2& operator+=(const Vec2& v) { x += v.x; y += v.y; return *this; }
    Vec2& operator-=(const Vec2& v) { x -= v.x; y -= v.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }

    float lengthSquared() const { return x * x + y * y; }
    float length() const;
    // In place; c_mathOk or c_mathZeroVector (the vector then becomes zero).
    int normalize();
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vec3& operator+=(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vec3& operator-=(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Multiplies by 1/s.
    Vec3& operator/=(float s) { return *this *= 1.0f / s; }
    // Exact comparison of all three components.
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }

    // other - this
    Vec3 vectorTo(const Vec3& other) const { return Vec3(other.x - x, other.y - y, other.z - z); }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const;
    float distance(const Vec3& other) const { return vectorTo(other).length(); }

    // this = a x b
    void cross(const Vec3& a, const Vec3& b);
    // this = this x v
    void crossInPlace(const Vec3& v);
    void setComponentProduct(const Vec3& a, const Vec3& b) { x = a.x * b.x; y = a.y * b.y; z = a.z * b.z; }
    // this += (to - this) * t
    void lerpTo(const Vec3& to, float t);
    void setLerp(const Vec3& a, const Vec3& b, float t) { *this = a; lerpTo(b, t); }

    // In place; c_mathOk, or c_mathZeroVector when the squared length is below
    // the epsilon (the vector then becomes zero). Unit vectors stay untouched.
    int normalize();
    // Projection of this onto v; zero when v is zero.
    void project(const Vec3& v);
    // Each component set to trunc(c * 1000 + 0.5) * 0.001.
    void quantize(float x_, float y_, float z_);

    static const Vec3& zero();
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vec4() = default;
    Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vec4(const Vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    Vec4& operator+=(const Vec4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vec4& operator-=(const Vec4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vec4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
};

// A pair of counts (a tessellation, a grid size); text form "8/8".
template <class T>
struct BaseVector2 {
    T x{};
    T y{};

    BaseVector2() = default;
    BaseVector2(T x_, T y_) : x(x_), y(y_) {}
    bool operator==(const BaseVector2& v) const { return x == v.x && y == v.y; }
};

// Three counts (a resolution and a count); text form "128/128/8".
template <class T>
struct BaseVector3 {
    T x{};
    T y{};
    T z{};

    BaseVector3() = default;
    BaseVector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    bool operator==(const BaseVector3& v) const { return x == v.x && y == v.y && z == v.z; }
};

static_assert(sizeof(Vec3) == 12, "Vec3 is three packed floats (file and wire images rely on it)");

inline Vec2 operator+(Vec2 a, const Vec2& b) { return a += b; }
inline Vec2 operator-(Vec2 a, const Vec2& b) { return a -= b; }
inline Vec2 operator*(Vec2 a, float s) { return a *= s; }

inline Vec3 operator+(Vec3 a, const Vec3& b) { return a += b; }
inline Vec3 operator-(Vec3 a, const Vec3& b) { return a -= b; }
inline Vec3 operator-(const Vec3& a) { return Vec3(-a.x, -a.y, -a.z); }
inline Vec3 operator*(Vec3 a, float s) { return a *= s; }
inline Vec3 operator*(float s, Vec3 a) { return a *= s; }
inline Vec3 operator/(Vec3 a, float s) { return a /= s; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// a x b
Vec3 cross(const Vec3& a, const Vec3& b);
float distanceSquared(const Vec3& a, const Vec3& b);
// Squared distance from p to the segment a + s * d, s in [0, 1].
float pointSegmentDistanceSquared(const Vec3& p, const Vec3& a, const Vec3& d);
// Squared minimum distance between the segments p0-p1 and q0-q1 (never negative).
float segmentSegmentDistanceSquared(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1);

inline Vec4 operator+(Vec4 a, const Vec4& b) { return a += b; }
inline Vec4 operator-(Vec4 a, const Vec4& b) { return a -= b; }
inline Vec4 operator*(Vec4 a, float s) { return a *= s; }

// Makes a, b, c orthonormal (b and c lead); c_mathOk or c_mathDegenerateBasis.
int orthonormalizeBasis(Vec3& a, Vec3& b, Vec3& c);

std::ostream& operator<<(std::ostream& out, const Vec2& v);
std::ostream& operator<<(std::ostream& out, const Vec3& v);
std::ostream& operator<<(std::ostream& out, const Vec4& v);
std::istream& operator>>(std::istream& in, Vec2& v);
std::istream& operator>>(std::istream& in, Vec3& v);
std::istream& operator>>(std::istream& in, Vec4& v);

} // namespace tovi::kov2
