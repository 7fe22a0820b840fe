/*
 * View frustum: the culling volume of a camera. Six planes are built in
 * camera space (x right, y up, z forward; normals point out of the volume),
 * transform() carries them into world space with the camera's matrix, and
 * isSphereInside tests against those world planes only, so a frustum is
 * transformed at least once before it is tested. computeCorners and
 * getCenter give its eight corners and their bounding sphere.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

struct Plane {
    Vec3 normal;
    float d = 0.0f;

    // Through the point with that normal: d = -dot(normal, point).
    void set(const Vec3& n, const Vec3& point);
    // The normal is normalised; d is taken as given.
    void set(const Vec3& n, float distance);
    // Positive outside.
    float distance(const Vec3& p) const { return dot(normal, p) + d; }
};

enum FrustumPlane {
    FPLeft = 0,
    FPRight = 1,
    FPTop = 2,
    FPBottom = 3,
    FPNear = 4,
    FPFar = 5,
};

class Frustum {
public:
    static constexpr int c_planeCount = 6;
    static constexpr int c_cornerCount = 8;

    Frustum();

    // fov in radians; the horizontal half angle is the vertical one divided
    // by aspect. The near plane lies at z = near.
    void setPerspective(float fov, float aspect, float nearDistance, float farDistance);
    // setPerspective with the stored distances.
    void setProjection(float fov, float aspect);
    // A value not greater than 0 is ignored.
    void setNear(float nearDistance);
    void setFar(float farDistance);
    // A box; its near plane lies at z = -near (behind the camera for a
    // positive value), unlike the perspective near plane.
    void setOrthographic(float width, float height, float nearDistance, float farDistance);

    // Carries the planes into world space with m and remembers m.
    void transform(const Mat4& m);
    // False as soon as one world plane has the centre further out than the
    // radius; a sphere straddling a plane counts as inside.
    bool isSphereInside(const Vec3& center, float radius) const;
    // Bit i (FrustumPlane) set when p lies outside world plane i.
    uint32_t classifyPoint(const Vec3& p) const;

    // Near corners, then far corners, in camera and in world space.
    void computeCorners();
    // Bounding sphere of the world corners (computes the corners first).
    void getCenter(Vec3& center, float& radius);

    const Plane& getPlane(int i) const { return m_planes[i]; }
    const Plane& getWorldPlane(int i) const { return m_worldPlanes[i]; }
    const Vec3& getPosition() const { return m_position; }
    const Mat4& getTransform() const { return m_transform; }
    float getNear() const { return m_near; }
    float getFar() const { return m_far; }
    const Vec3& getCorner(int i) const { return m_corners[i]; }
    const Vec3& getWorldCorner(int i) const { return m_worldCorners[i]; }

private:
    Plane m_planes[c_planeCount];
    Plane m_worldPlanes[c_planeCount];
    Vec3 m_position;
    Mat4 m_transform;
    float m_near = 0.0f;
    float m_far = 0.0f;
    Vec3 m_corners[c_cornerCount];
    Vec3 m_worldCorners[c_cornerCount];
};

} // namespace tovi::kov2
