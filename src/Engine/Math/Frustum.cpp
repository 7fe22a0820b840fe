/*
 * The shape setters write camera-space planes, while the sphere and point tests read world planes
 * that stay as they were until transform() runs again. Corners take another path: computeCorners()
 * combines the left and top planes, the stored near and far distances and the last matrix, and
 * getCenter() runs it first. After a change of shape the order is therefore setter, transform(),
 * then tests or corner queries.
 */
#include "Engine/Math/Frustum.h"

#include "Engine/Math/MathUtil.h"

#include <cmath>

namespace tovi::kov2 {

// n is stored unscaled, so it has to be a unit vector: transform() relies on that to find a point
// on the plane.
void Plane::set(const Vec3& n, const Vec3& point)
{
    normal = n;
    d = -dot(n, point);
}

void Plane::set(const Vec3& n, float distance)
{
    normal = n;
    normal.normalize();
    // Not rescaled along with the normal: n (0, 0, 2) with distance -6 gives the plane z = 6, not
    // z = 3.
    d = distance;
}

Frustum::Frustum()
{
    // An untouched frustum transforms nothing and rejects nothing.
    m_transform.setIdentity();
}

void Frustum::setPerspective(float fov, float aspect, float nearDistance, float farDistance)
{
    float a = fov * 0.5f;
    float b = a / aspect;
    float sinA = 0.0f, cosA = 0.0f, sinB = 0.0f, cosB = 0.0f;
    safeSinCos(a, sinA, cosA);
    safeSinCos(b, sinB, cosB);

    m_near = nearDistance;
    m_far = farDistance;
    m_planes[FPNear].set(Vec3(0.0f, 0.0f, -1.0f), Vec3(0.0f, 0.0f, nearDistance));
    m_planes[FPFar].set(Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, farDistance));
    const Vec3 origin;
    m_planes[FPLeft].set(Vec3(-cosB, 0.0f, -sinB), origin);
    m_planes[FPRight].set(Vec3(cosB, 0.0f, -sinB), origin);
    m_planes[FPTop].set(Vec3(0.0f, cosA, -sinA), origin);
    m_planes[FPBottom].set(Vec3(0.0f, -cosA, -sinA), origin);
}

void Frustum::setProjection(float fov, float aspect) { setPerspective(fov, aspect, m_near, m_far); }

void Frustum::setNear(float nearDistance)
{
    // The negated test turns NaN away too.
    if (!(nearDistance > 0.0f))
        return;
    m_planes[FPNear].set(Vec3(0.0f, 0.0f, -1.0f), Vec3(0.0f, 0.0f, nearDistance));
    m_near = nearDistance;
}

void Frustum::setFar(float farDistance)
{
    if (!(farDistance > 0.0f))
        return;
    m_far = farDistance;
    m_planes[FPFar].set(Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, farDistance));
}

void Frustum::setOrthographic(float width, float height, float nearDistance, float farDistance)
{
    m_planes[FPNear].set(Vec3(0.0f, 0.0f, -1.0f), -nearDistance);
    m_planes[FPFar].set(Vec3(0.0f, 0.0f, 1.0f), -farDistance);
    // For width 10, d is -5, and a point at x = -6 has distance 6 - 5 = 1, outside.
    m_planes[FPLeft].set(Vec3(-1.0f, 0.0f, 0.0f), -width * 0.5f);
    m_planes[FPRight].set(Vec3(1.0f, 0.0f, 0.0f), -width * 0.5f);
    m_planes[FPBottom].set(Vec3(0.0f, -1.0f, 0.0f), -height * 0.5f);
    m_planes[FPTop].set(Vec3(0.0f, 1.0f, 0.0f), -height * 0.5f);
    m_near = nearDistance;
    m_far = farDistance;
}

void Frustum::transform(const Mat4& m)
{
    for (int i = 0; i < c_planeCount; ++i) {
        const Plane& p = m_planes[i];
        // The plane's point nearest the origin. d depends on the translation, so it is rebuilt
        // from this point once moved: normal (0, 0, -1) with d 2, shifted by 10 along z, gives z =
        // 12 and d 12.
        Vec3 closest = p.normal * -p.d;
        Vec3 n = m.transformVector(p.normal);
        Vec3 point = m.transformPoint(closest);
        // Stays a unit vector only if m has no scale; otherwise isSphereInside() would compare
        // scaled distances with an unscaled radius.
        m_worldPlanes[i].normal = n;
        m_worldPlanes[i].d = -dot(n, point);
    }
    m_transform = m;
    m_position = m.getTranslation();
}

bool Frustum::isSphereInside(const Vec3& center, float radius) const
{
    for (const Plane& p : m_worldPlanes)
        if (p.distance(center) > radius)
            return false;
    return true;
}

uint32_t Frustum::classifyPoint(const Vec3& p) const
{
    // Points exactly on a plane count as inside; outside left and top gives 1 + 4 = 5.
    uint32_t outside = 0;
    for (int i = 0; i < c_planeCount; ++i)
        if (m_worldPlanes[i].distance(p) > 0.0f)
            outside |= 1u << i;
    return outside;
}

void Frustum::computeCorners()
{
    const Plane& left = m_planes[FPLeft];
    const Plane& top = m_planes[FPTop];
    const float depths[] = {m_near, m_far};
    int k = 0;
    for (float z : depths) {
        float fx = left.normal.z * z - left.d;
        float fy = top.normal.z * z - top.d;
        m_corners[k++] = Vec3(fx, fy, z);
        m_corners[k++] = Vec3(fx, -fy, z);
        m_corners[k++] = Vec3(-fx, fy, z);
        m_corners[k++] = Vec3(-fx, -fy, z);
    }
    for (int i = 0; i < c_cornerCount; ++i)
        m_worldCorners[i] = m_transform.transformPoint(m_corners[i]);
}

void Frustum::getCenter(Vec3& center, float& radius)
{
    computeCorners();
    Vec3 sum;
    for (const Vec3& c : m_worldCorners)
        sum += c;
    center = sum * 0.125f;
    float largest = 0.0f;
    for (const Vec3& c : m_worldCorners) {
        float d = distanceSquared(center, c);
        if (d > largest)
            largest = d;
    }
    radius = std::sqrt(largest);
}

} // namespace tovi::kov2
