#include "Engine/Math/SegmentTriangle.h"

#include <cmath>

namespace tovi::kov2 {

namespace {

// The two axes the triangle is tested in: the normal's smallest projections.
void projectionAxes(const Vec3& n, float Vec3::*&u, float Vec3::*&v, float Vec3::*&dropped)
{
    if (std::fabs(n.y) >= 0.7f) {
        u = &Vec3::x, v = &Vec3::z, dropped = &Vec3::y;
    } else if (std::fabs(n.z) > 0.3f) {
        u = &Vec3::x, v = &Vec3::y, dropped = &Vec3::z;
    } else {
        u = &Vec3::y, v = &Vec3::z, dropped = &Vec3::x;
    }
}

float edge(const Vec3& from, const Vec3& to, const Vec3& p, float Vec3::*u, float Vec3::*v)
{
    return (to.*v - from.*v) * (p.*u - from.*u) - (to.*u - from.*u) * (p.*v - from.*v);
}


} // namespace

bool intersectSegmentTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n, const Vec3& start,
                              const Vec3& end, Vec3& hit, float& penetration, float& distance, bool twoSided)
{
    Vec3 d = end - start;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
        return false;
    float e = dot(end - a, n);
    if (e > 0.0f)
        return false;
    float s = dot(start - a, n);
    if (s <= 0.0f)
        return false;
    float dn = dot(d, n);
    if (!twoSided && dn >= 0.0f)
        return false;
    float t = -s / dn;
    float Vec3::*u = nullptr;
    float Vec3::*v = nullptr;
    float Vec3::*dropped = nullptr;
    projectionAxes(n, u, v, dropped);
    hit.*u = start.*u + t * d.*u;
    hit.*v = start.*v + t * d.*v;
    // Inside: no two edge values of opposite signs. Zero values pass, so a
    // point on an edge is inside; all three are compared, or a point on the
    // line through two corners would pass however far from the triangle.
    float e1 = edge(a, b, hit, u, v);
    float e2 = edge(b, c, hit, u, v);
    float e3 = edge(c, a, hit, u, v);
    bool negative = e1 < 0.0f || e2 < 0.0f || e3 < 0.0f;
    bool positive = e1 > 0.0f || e2 > 0.0f || e3 > 0.0f;
    if (negative && positive)
        return false;
    hit.*dropped = start.*dropped + t * d.*dropped;
    penetration = e;
    distance = (t - 1.0f) * d.length();
    return true;
}

} // namespace tovi::kov2
