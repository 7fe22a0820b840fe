/*
 * The two-bone limb solver: turns a chain of an upper joint, a middle joint
 * (elbow, knee) and an end point (hand, foot) so that the end reaches a
 * target. It returns the upper bone's rotation (bend, swing towards the
 * target, twist towards a pole vector, roll about the target axis) and the
 * middle joint's bend; both turn about axes through the world origin, so
 * the caller applies the upper one about the upper joint:
 *
 *     Mat4 upper, middle;
 *     solveTwoBoneLimb(Vec3(), shoulder, elbow, hand, grip, upper, middle);
 *
 * Everything is computed in double precision with the small set of
 * functions below. Conventions: "q1 then q2" is the Hamilton product q2*q1;
 * rotating v by q is the vector part of q*(v, 0)*conj(q); a row vector
 * times the matrix of q is the vector rotated by q. A chain the formulas
 * cannot take (a bone of zero length, the end on the upper joint) gives
 * identity rotations.
 */
#pragma once

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A homogeneous point; w = 1 for an ordinary point.
struct Point3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

struct Quatd {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

// Row-vector layout as Mat4; a new one is the identity.
struct Mat4d {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// Identity for an axis of squared length up to 1e-10.
Quatd axisAngle(const Vec3d& axis, double angle);
// The rotation turning a onto b; the identity when |a|*|b| <= 1e-5.
Quatd shortestArc(const Vec3d& a, const Vec3d& b);
// False (angle 0) for a rotation of nearly nothing.
bool toAxisAngle(const Quatd& q, Vec3d& axis, double& angle);
Mat4d quatToMatrix(const Quatd& q);
// Vector part of q*(v, 0)*conj(q).
Vec3d rotate(const Quatd& q, const Vec3d& v);

// The solver; roll turns the upper rotation about the target axis last.
void solveTwoBoneLimbD(const Point3d& upper, const Point3d& middle, const Point3d& end, const Point3d& target,
                       const Vec3d& pole, double roll, Quatd& upperRotation, Quatd& middleRotation);

// Single-precision entry: no roll; each result is a pure rotation matrix.
void solveTwoBoneLimb(const Vec3& pole, const Vec3& upper, const Vec3& middle, const Vec3& end, const Vec3& target,
                      Mat4& upperRotation, Mat4& middleRotation);

} // namespace tovi::kov2::geom
