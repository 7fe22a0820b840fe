/*
 * Answers where a moving point crosses a set of convex portal polygons. A segment is brought into
 * object space, tested against the plane and then the outline of each polygon, and the kept hit is
 * turned back into world space. Lookups with an index out of range give harmless defaults and
 * leave output lists as they were.
 */
#include "Engine/WorldObjTemplPortal/ConvexPortalMesh.h"

#include <cfloat>

#include "Engine/Math/MathUtil.h"

namespace tovi::kov2::world {

namespace {

// Whether the point of the polygon's plane lies inside the convex polygon:
// on one side of every edge.
bool insideConvex(const std::vector<Vec3>& polygon, const Vec3& normal, const Vec3& point)
{
    bool positive = false;
    bool negative = false;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec3& a = polygon[i];
        const Vec3& b = polygon[(i + 1) % polygon.size()];
        float side = dot(cross(b - a, point - a), normal);
        // A point exactly on an edge gives 0 and sets neither flag, so it counts as inside.
        // Accepting either sign makes the test independent of the winding.
        positive |= side > 0.0f;
        negative |= side < 0.0f;
    }
    return !(positive && negative);
}

} // namespace

int32_t ConvexPortalMesh::getPortalVertexCount(int32_t portal)
{
    return validPortal(portal) ? static_cast<int32_t>(m_polygons[static_cast<size_t>(portal)].size()) : 0;
}

void ConvexPortalMesh::getPortalPolygon(int32_t portal, std::vector<Vec3>& out)
{
    if (validPortal(portal))
        out = m_polygons[static_cast<size_t>(portal)];
}

const Vec3& ConvexPortalMesh::getPortalVertex(int32_t portal, int32_t vertex)
{
    if (!validPortal(portal))
        return Vec3::zero();
    const std::vector<Vec3>& polygon = m_polygons[static_cast<size_t>(portal)];
    if (vertex < 0 || static_cast<size_t>(vertex) >= polygon.size())
        return Vec3::zero();
    return polygon[static_cast<size_t>(vertex)];
}

bool ConvexPortalMesh::collide(int32_t& portal, Vec3& normal, Vec3& position, float& value, const Mat4& world,
                               const Vec3& p0, const Vec3& p1, bool forward)
{
    Vec3 start = forward ? p0 : p1;
    Vec3 end = forward ? p1 : p0;
    Mat4 inverse;
    inverse.setInverseOrthonormal(world);
    Vec3 localStart = inverse.transformPoint(start);
    Vec3 localEnd = localStart + inverse.transformVector(end - start);
    Vec3 segment = localEnd - localStart;
    // Written even on a miss; portal, normal and position change only when a polygon is hit.
    value = forward ? FLT_MAX : -FLT_MAX;
    bool hit = false;
    Vec3 keptNormal;
    Vec3 keptPoint;
    for (size_t k = 0; k < m_polygons.size(); ++k) {
        const std::vector<Vec3>& polygon = m_polygons[k];
        if (polygon.size() < 3)
            continue;
        Vec3 n = cross(polygon[2] - polygon[0], polygon[1] - polygon[0]);
        // If the first three vertices lie on one line there is no plane to test.
        if (n.normalize() == c_mathZeroVector)
            continue;
        float approach = dot(segment, n);
        // One-sided: only a segment running against the normal crosses.
        if (!(approach < 0.0f))
            continue;
        // With a plane at z = 0, normal +z and a segment from z = 1 to z = -3, approach is -4, t
        // is 0.25 and the depth below is -3.
        float t = dot(polygon[0] - localStart, n) / approach;
        if (t < 0.0f || t > 1.0f)
            continue;
        Vec3 point = localStart + segment * t;
        if (!insideConvex(polygon, n, point))
            continue;
        hit = true;
        float depth = dot(localEnd - polygon[0], n);
        // The depth is the signed distance of the segment's end from the plane, so it is zero or
        // negative for a hit.
        if (forward ? depth < value : depth > value) {
            value = depth;
            keptNormal = n;
            keptPoint = point;
            portal = static_cast<int32_t>(k);
        }
    }
    if (hit) {
        normal = world.transformVector(keptNormal);
        position = world.transformPoint(keptPoint);
    }
    return hit;
}

} // namespace tovi::kov2::world
