/*
 * Solves a two-bone limb analytically, so that its end reaches a target and its middle joint leans
 * towards a pole direction. solveTwoBoneLimbD works in double precision in four steps: bend the
 * middle joint to the right reach, swing that reach onto the target, twist about the target line
 * towards the pole, then add the roll. solveTwoBoneLimb wraps it for float vectors and matrices
 * with no roll. The quaternion helpers treat a near-zero axis or vector as no usable direction and
 * return a default Quatd.
 */
#include "Engine/BoneAnimation/LimbSolver.h"

#include <cmath>

namespace tovi::kov2::geom {

namespace {

constexpr double c_pi = 3.141592653589793;
// The single-precision 1e-5 the arc and twist tests compare against.
constexpr double c_arcEpsilon = static_cast<double>(1e-5f);

double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3d cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3d add(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3d subtract(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d scale(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double lengthSquared(const Vec3d& a) { return dot(a, a); }
double length(const Vec3d& a) { return std::sqrt(lengthSquared(a)); }

// Vectors that are (nearly) zero or already unit stay as they are.
Vec3d normalized(Vec3d v)
{
    double s = lengthSquared(v);
    if (s <= 1e-20 || std::fabs(s - 1.0) <= 2e-10)
        return v;
    return scale(v, 1.0 / std::sqrt(s));
}

bool isParallel(const Vec3d& a, const Vec3d& b, double eps)
{
    // The outer fabs makes opposite directions count as parallel too. A zero vector gives a dot
    // product of 0 and so is not parallel to anything for the small eps used here.
    return std::fabs(std::fabs(dot(normalized(a), normalized(b))) - 1.0) <= eps;
}

double angleBetween(const Vec3d& a, const Vec3d& b)
{
    double d = dot(normalized(a), normalized(b));
    if (d >= 1.0)
        return 0.0;
    if (d <= -1.0)
        return c_pi;
    return std::acos(d);
}

// Rounding can push a cosine slightly past 1, where acos would return NaN.
double clampUnit(double v) { return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v); }

// 0, 1 or 2; y wins a tie with x, z a tie with the larger of the two.
int largestAxis(const Vec3d& v)
{
    const double c[3] = {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
    int k = c[1] >= c[0] ? 1 : 0;
    return c[2] >= c[k] ? 2 : k;
}

double component(const Vec3d& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
void setComponent(Vec3d& v, int k, double value) { (k == 0 ? v.x : (k == 1 ? v.y : v.z)) = value; }

Vec3d toVector(const Point3d& p)
{
    // Homogeneous points count from their dehomogenised form.
    if (p.w != 1.0 && p.w != 0.0)
        return {p.x / p.w, p.y / p.w, p.z / p.w};
    return {p.x, p.y, p.z};
}

Vec3d difference(const Point3d& a, const Point3d& b) { return subtract(toVector(a), toVector(b)); }

// The Hamilton product b * a: a applied first, then b.
Quatd multiply(const Quatd& b, const Quatd& a)
{
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

} // namespace

Quatd axisAngle(const Vec3d& axis, double angle)
{
    // The axis need not be unit length: for (0, 0, 2) s is 4, so f is halved and the result is
    // still a unit quaternion.
    double s = lengthSquared(axis);
    if (s <= 1e-10)
        return {};
    double half = angle * 0.5;
    double f = std::sin(half);
    if (std::fabs(s - 1.0) > 1e-10)
        f /= std::sqrt(s);
    return {axis.x * f, axis.y * f, axis.z * f, std::cos(half)};
}

Quatd shortestArc(const Vec3d& a, const Vec3d& b)
{
    double lengths = length(a) * length(b);
    if (std::fabs(lengths) <= c_arcEpsilon)
        return {};
    double c = dot(a, b) / lengths;
    double angle = std::acos(clampUnit(c));
    Vec3d axis = cross(a, b);
    if (c < 0.0 && length(axis) < c_arcEpsilon) {
        // Opposite vectors: any axis at right angles to a serves.
        int k = largestAxis(a);
        // Swapping two components and negating one gives a zero dot product with a, and starting
        // from the largest keeps the axis from vanishing. For a = (1, 0, 0) the axis becomes (0,
        // 1, 0).
        int k1 = (k + 1) % 3;
        setComponent(axis, k, -component(a, k1));
        setComponent(axis, k1, component(a, k));
        setComponent(axis, (k + 2) % 3, 0.0);
    }
    return axisAngle(axis, angle);
}

bool toAxisAngle(const Quatd& q, Vec3d& axis, double& angle)
{
    if (std::fabs(q.w - 1.0) <= 1e-10) {
        angle = 0.0;
        // axis is also an input here: without a rotation the caller's axis is kept, and z replaces
        // it only when it is nearly zero, so it must be initialised before the call.
        if (length(axis) < 1e-10)
            axis = {0.0, 0.0, 1.0};
        return false;
    }
    double half = std::acos(clampUnit(q.w));
    angle = 2.0 * half;
    double s = std::sin(half);
    axis = {q.x / s, q.y / s, q.z / s};
    return true;
}

Mat4d quatToMatrix(const Quatd& q)
{
    // Dividing by the squared length lets q be of any non-zero length. The rows are the rotated x,
    // y and z axes, so the matrix suits row vectors.
    double f = 2.0 / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    Mat4d r;
    r.m[0][0] = 1.0 - f * (q.y * q.y + q.z * q.z);
    r.m[0][1] = f * (q.x * q.y + q.w * q.z);
    r.m[0][2] = f * (q.x * q.z - q.w * q.y);
    r.m[1][0] = f * (q.x * q.y - q.w * q.z);
    r.m[1][1] = 1.0 - f * (q.x * q.x + q.z * q.z);
    r.m[1][2] = f * (q.y * q.z + q.w * q.x);
    r.m[2][0] = f * (q.x * q.z + q.w * q.y);
    r.m[2][1] = f * (q.y * q.z - q.w * q.x);
    r.m[2][2] = 1.0 - f * (q.x * q.x + q.y * q.y);
    return r;
}

Vec3d rotate(const Quatd& q, const Vec3d& v)
{
    // The conjugate stands in for the inverse, which holds only for a unit q.
    Quatd p = multiply(multiply(q, Quatd{v.x, v.y, v.z, 0.0}), Quatd{-q.x, -q.y, -q.z, q.w});
    return {p.x, p.y, p.z};
}

void solveTwoBoneLimbD(const Point3d& upper, const Point3d& middle, const Point3d& end, const Point3d& target,
                       const Vec3d& pole, double roll, Quatd& upperRotation, Quatd& middleRotation)
{
    upperRotation = {};
    middleRotation = {};
    Vec3d a = difference(middle, upper);
    Vec3d b = difference(end, middle);
    Vec3d c = difference(target, upper);
    Vec3d d = difference(end, upper);
    double lenA = length(a);
    double lenB = length(b);
    double lenC = length(c);
    // The bend and reach formulas divide by these; such a chain stays as it
    // is (also for non-finite input, which fails both tests).
    if (!(lenA * lenB > 1e-12) || !(dot(d, d) > 1e-20))
        return;

    // The part of the upper bone at right angles to the current reach.
    Vec3d bendDirection = subtract(a, scale(d, dot(d, a) / dot(d, d)));
    double current = angleBetween(a, b);
    Vec3d normal = cross(a, b);
    // Law of cosines: the angle between the bones at which they span lenC.
    double needed = std::acos(clampUnit((lenC * lenC - lenA * lenA - lenB * lenB) / (2.0 * lenA * lenB)));

    // Both angles are measured between the bone directions, so 0 is a straight limb. With two
    // bones of length 1 and a target at distance 1, needed is acos(-0.5), or 120 degrees. At
    // distance 3 the cosine 3.5 is clamped to 1, so the limb stretches straight towards a target
    // it cannot reach.
    Quatd bend = axisAngle(normal, needed - current);
    Vec3d reach = add(a, rotate(bend, b));
    Quatd swing = shortestArc(reach, c);
    Vec3d swungUpper = rotate(swing, a);
    // An upper bone lying along the target line would leave nothing to project for the twist, so
    // the swung bend direction takes its place.
    if (isParallel(swungUpper, c, 1e-10))
        swungUpper = rotate(swing, bendDirection);

    Quatd twist;
    double lenC2 = lenC * lenC;
    if (!isParallel(pole, c, 1e-10) && lenC2 != 0.0) {
        // Removing the parts along c leaves both vectors in the plane across the target line, so
        // the arc between them turns about c and the end stays on target.
        Vec3d w1 = subtract(swungUpper, scale(c, dot(c, swungUpper) / lenC2));
        Vec3d w2 = subtract(pole, scale(c, dot(c, pole) / lenC2));
        double lengths = length(w2) * length(w1);
        // For opposite vectors shortestArc would pick some axis across w1, which need not be c and
        // could swing the end off the target, so the half turn is made about c explicitly.
        bool opposite = lengths != 0.0 && std::fabs(dot(w2, w1) / lengths + 1.0) < c_arcEpsilon;
        twist = opposite ? axisAngle(c, c_pi) : shortestArc(w1, w2);
    }
    Quatd rollRotation = axisAngle(c, roll);

    // The rightmost factor applies first: swing, twist, roll. middleRotation acts on the lower
    // bone before upperRotation turns the whole limb, as in the sum that forms reach.
    upperRotation = multiply(rollRotation, multiply(twist, swing));
    middleRotation = bend;
}

namespace {

Point3d toPoint(const Vec3& v) { return {v.x, v.y, v.z, 1.0}; }

void toMat4(const Quatd& q, Mat4& out)
{
    Mat4d m = quatToMatrix(q);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = static_cast<float>(m.m[i][j]);
}

} // namespace

void solveTwoBoneLimb(const Vec3& pole, const Vec3& upper, const Vec3& middle, const Vec3& end, const Vec3& target,
                      Mat4& upperRotation, Mat4& middleRotation)
{
    Quatd upperQ;
    Quatd middleQ;
    solveTwoBoneLimbD(toPoint(upper), toPoint(middle), toPoint(end), toPoint(target),
                      Vec3d{pole.x, pole.y, pole.z}, 0.0, upperQ, middleQ);
    toMat4(upperQ, upperRotation);
    toMat4(middleQ, middleRotation);
}

} // namespace tovi::kov2::geom
