/*
 * Holds the vector operations that need more than a line, distance tests between points and
 * segments, and the text form of vectors. The normalising methods report through a status code,
 * and a vector too short to normalise becomes zero; orthonormalizeBasis relies on that code to
 * detect axes that span no basis. The distance functions work on squared lengths and need no
 * square root. The stream operators pass their components in order to one shared writer and
 * reader.
 */
#include "Engine/Math/Vector.h"

#include "Engine/Math/MathUtil.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace tovi::kov2 {

float Vec2::length() const { return std::sqrt(lengthSquared()); }

int Vec2::normalize()
{
    // A vector already close to unit length is left exactly as it is, so repeated calls do not
    // make it drift.
    float s = lengthSquared();
    if (std::fabs(s - 1.0f) < c_epsilon)
        return c_mathOk;
    // Unlike Vec3, the zero test uses the squared epsilon.
    if (std::fabs(s) < c_epsilon * c_epsilon) {
        x = y = 0.0f;
        return c_mathZeroVector;
    }
    *this *= 1.0f / std::sqrt(s);
    return c_mathOk;
}

float Vec3::length() const { return std::sqrt(lengthSquared()); }

void Vec3::cross(const Vec3& a, const Vec3& b)
{
    // Through locals, so that a or b may be this.
    float cx = a.y * b.z - a.z * b.y;
    float cy = a.z * b.x - a.x * b.z;
    float cz = a.x * b.y - a.y * b.x;
    x = cx;
    y = cy;
    z = cz;
}

void Vec3::crossInPlace(const Vec3& v) { cross(*this, v); }

// t is not clamped: 0 leaves the vector as it is, and values outside 0 .. 1 extrapolate.
void Vec3::lerpTo(const Vec3& to, float t)
{
    x += (to.x - x) * t;
    y += (to.y - y) * t;
    z += (to.z - z) * t;
}

int Vec3::normalize()
{
    float s = lengthSquared();
    if (std::fabs(s - 1.0f) < c_epsilon)
        return c_mathOk;
    if (std::fabs(s) < c_epsilon) {
        x = y = z = 0.0f;
        return c_mathZeroVector;
    }
    *this *= 1.0f / std::sqrt(s);
    return c_mathOk;
}

void Vec3::project(const Vec3& v)
{
    // Dividing by the squared length lets v have any nonzero length: (3, 4, 0) on (2, 0, 0) has
    // the factor 6 / 4 = 1.5 and gives (3, 0, 0).
    float s = v.lengthSquared();
    if (s == 0.0f) {
        x = y = z = 0.0f;
        return;
    }
    *this = v * (dot(*this, v) / s);
}

namespace {
// Truncation toward zero: the rounding is half-up for non-negative values only.
float quantizeComponent(float c) { return std::trunc(c * 1000.0f + 0.5f) * 0.001f; }
} // namespace

// Snaps to steps of 0.001: 1.2346 becomes about 1.235, but -1.2346 becomes about -1.234.
void Vec3::quantize(float x_, float y_, float z_)
{
    x = quantizeComponent(x_);
    y = quantizeComponent(y_);
    z = quantizeComponent(z_);
}

const Vec3& Vec3::zero()
{
    static const Vec3 c_zero;
    return c_zero;
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    Vec3 r;
    r.cross(a, b);
    return r;
}

float distanceSquared(const Vec3& a, const Vec3& b) { return a.vectorTo(b).lengthSquared(); }

namespace {

float clampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

// The segment runs from a to a + d, so d is an offset and not the second end. With a at the
// origin, d = (2, 0, 0) and p = (3, 4, 0), s is 1.5, clamped to 1, and the result is 1 + 16 = 17.
// A zero d measures the distance to a.
float pointSegmentDistanceSquared(const Vec3& p, const Vec3& a, const Vec3& d)
{
    float dd = dot(d, d);
    float s = dd > 0.0f ? clampUnit(dot(p - a, d) / dd) : 0.0f;
    return distanceSquared(p, a + d * s);
}

float segmentSegmentDistanceSquared(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1)
{
    Vec3 d1 = p1 - p0;
    Vec3 d2 = q1 - q0;
    Vec3 r = p0 - q0;
    float a = dot(d1, d1);
    float b = dot(d1, d2);
    float c = dot(d2, d2);
    float d = dot(d1, r);
    float e = dot(d2, r);
    // This is the squared length of the cross product of d1 and d2, near zero when they are
    // parallel or one is tiny. Past the test below, a and c are both nonzero, so the divisions by
    // them hold.
    float det = a * c - b * b;
    float result = 0.0f;
    if (std::fabs(det) < 0.00001f) {
        // Parallel (or a segment shrunk to a point): the nearest end-point projection.
        float best = pointSegmentDistanceSquared(p0, q0, d2);
        best = std::fmin(best, pointSegmentDistanceSquared(p1, q0, d2));
        best = std::fmin(best, pointSegmentDistanceSquared(q0, p0, d1));
        result = std::fmin(best, pointSegmentDistanceSquared(q1, p0, d1));
    } else {
        // The closest parameters of the two lines, then each clamped to its
        // segment with the other recomputed for the clamped one.
        float s = clampUnit((b * e - c * d) / det);
        float t = (b * s + e) / c;
        if (t < 0.0f) {
            t = 0.0f;
            // With t held at an end of the second segment, s is the projection of that end on the
            // first line, clamped again.
            s = clampUnit(-d / a);
        } else if (t > 1.0f) {
            t = 1.0f;
            s = clampUnit((b - d) / a);
        }
        result = distanceSquared(p0 + d1 * s, q0 + d2 * t);
    }
    return std::fabs(result);
}

// b keeps its direction, c is turned to be perpendicular to it, and a is only an output, with a =
// b x c. For b = (0, 1, 0) and c = (0, 1, 1) the result is a = (1, 0, 0) and c = (0, 0, 1).
// Parallel b and c fail, and on failure the vectors may already be changed.
int orthonormalizeBasis(Vec3& a, Vec3& b, Vec3& c)
{
    if (b.normalize() != c_mathOk || c.normalize() != c_mathOk)
        return c_mathDegenerateBasis;
    a.cross(b, c);
    if (a.normalize() != c_mathOk)
        return c_mathDegenerateBasis;
    c.cross(a, b);
    c.normalize(); // cannot fail once a and b are unit and orthogonal
    b.cross(c, a);
    if (b.normalize() != c_mathOk)
        return c_mathDegenerateBasis;
    return c_mathOk;
}

namespace {

void writeComponents(std::ostream& out, const float* c, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out << '/';
        out << c[i];
    }
}

// Each component is stored as soon as it is read; once the stream has failed
// the remaining components become 0.
void readComponents(std::istream& in, float* const* c, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Takes any one non-blank character, not just the slash that the writer puts out.
            char separator = 0;
            in >> separator;
        }
        // Starts at 0 because a stream that has already failed leaves it untouched: "1/2" read
        // into three components gives 1, 2, 0 and sets the fail bit.
        float value = 0.0f;
        in >> value;
        *c[i] = value;
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Vec2& v)
{
    const float c[] = {v.x, v.y};
    writeComponents(out, c, 2);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Vec3& v)
{
    const float c[] = {v.x, v.y, v.z};
    writeComponents(out, c, 3);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Vec4& v)
{
    const float c[] = {v.x, v.y, v.z, v.w};
    writeComponents(out, c, 4);
    return out;
}

std::istream& operator>>(std::istream& in, Vec2& v)
{
    float* const c[] = {&v.x, &v.y};
    readComponents(in, c, 2);
    return in;
}

std::istream& operator>>(std::istream& in, Vec3& v)
{
    float* const c[] = {&v.x, &v.y, &v.z};
    readComponents(in, c, 3);
    return in;
}

std::istream& operator>>(std::istream& in, Vec4& v)
{
    float* const c[] = {&v.x, &v.y, &v.z, &v.w};
    readComponents(in, c, 4);
    return in;
}

} // namespace tovi::kov2
