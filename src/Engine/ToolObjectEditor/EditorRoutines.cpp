#include "Engine/ToolObjectEditor/EditorRoutines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/Random.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObjectEditor/ObjectEditing.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

using world::IObject;

namespace {

const char* const c_intersectionSource = "Engine\\ToolObjectEditor\\IntersectionRoutines";
const char* const c_utilitySource = "Engine\\ToolObjectEditor\\UtilityRoutines";

// How far the cursor's point lies beyond the near plane.
constexpr float c_cursorDepth = 10.0f;
// The ray of a pick reaches this many times the cursor ray's length.
constexpr float c_pickReach = 10000.0f;
// The sphere that stands for an object without a collision mesh.
constexpr float c_pickSphereRadius = 3.0f;

// The collider of the terrain it came from: looked up again when the live
// terrain is another one (a level change frees the old one with its collider).
struct TerrainCollider {
    geom::ITerrain* terrain = nullptr;
    geom::IVectorCollider* collider = nullptr;
};
TerrainCollider g_terrainCollider;

geom::IVectorCollider* terrainCollider()
{
    if (geom::terrainBase == nullptr) {
        // Forgetting the pair here forces a fresh lookup for the next terrain, even if it is
        // allocated at the same address as the old one.
        g_terrainCollider = {};
        return nullptr;
    }
    // A terrain that gave no collider is asked again on each call, because a null collider does
    // not count as cached.
    if (g_terrainCollider.terrain != geom::terrainBase || g_terrainCollider.collider == nullptr) {
        g_terrainCollider.terrain = geom::terrainBase;
        g_terrainCollider.collider =
            static_cast<geom::IVectorCollider*>(geom::terrainBase->queryInterface(geom::IVectorCollider::c_iid));
    }
    return g_terrainCollider.collider;
}

geom::IVectorCollider* colliderOf(IObject* object)
{
    return static_cast<geom::IVectorCollider*>(
        object->getComponent(world::c_iidGeometry, geom::IVectorCollider::c_iid));
}

// Linear between the ends: low 0.5, high 2 and a draw of 0.5 give 1.25. One draw is used up even
// when both ends are equal.
float between(float low, float high) { return low + sharedRandom.nextFloat() * (high - low); }

IObject* pick(const Vec3& start, const Vec3& end, rend::IRenderView& view, bool exact)
{
    if (world::objectManager == nullptr)
        return nullptr;
    world::ObjectList candidates;
    world::ObjectFlagFilter all(0);
    world::objectManager->getVisibleObjects(*view.getFrustum(), candidates, &all, true, 0.0f);
    const Vec3 d = (end - start) * c_pickReach;
    const float reach = d.lengthSquared();
    // Written as a negated comparison so that a NaN length is refused along with a zero one; reach
    // is a divisor further down.
    if (!(reach > 0.0f))
        return nullptr;
    IObject* best = nullptr;
    float bestT = 0.0f;
    for (IObject* candidate : candidates) {
        // Removed this tick, it only waits for the manager to free it.
        if (candidate->isRemoved())
            continue;
        const Vec3 c = start - candidate->getAbsolutePosition();
        const float r = candidate->getBoundingRadius();
        float t = 0.0f;
        // The bounding sphere is a cheap rejection ahead of the mesh test. An object whose
        // bounding sphere contains the ray's start is passed over, so standing inside a large
        // object does not pick it.
        if (c.length() <= r || !intersectRaySphere(c, d, r, t))
            continue;
        geom::IVectorCollider* collider = colliderOf(candidate);
        Vec3 hit;
        // A mesh hit is projected onto d to give the same kind of fraction as the sphere test:
        // with d 1000 long, a hit 250 along it gives 0.25. When the mesh is missed, exact drops
        // the candidate, while the other mode falls back to the small sphere, as it does for an
        // object without a collider. Either way t is overwritten, so the bounding sphere's root
        // never takes part in the comparison below.
        if (collider != nullptr && intersectRayCollider(candidate->getAbsoluteMatrix(), collider, start, d, hit))
            t = dot(hit - start, d) / reach;
        else if ((collider != nullptr && exact) || !intersectRaySphere(c, d, c_pickSphereRadius, t))
            continue;
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (best == nullptr || t < bestT) {
            best = candidate;
            bestT = t;
        }
    }
    return best;
}

} // namespace

Mat4 cameraMatrixOf(rend::IRenderView& view)
{
    Mat4 camera;
    camera.setInverseOrthonormal(*view.getViewMatrix());
    return camera;
}

Vec3 screenToViewPoint(rend::IRenderView& view, float x, float y)
{
    const float halfHeight = std::tan(view.getFov() * 0.5f);
    const float depth = view.getNear() + c_cursorDepth;
    const float aspect = view.getAspect();
    // The field of view is vertical and in radians, and the aspect divides x, so it is height over
    // width. With a 90 degree view, near 1 and aspect 0.75, the cursor (1, 1) gives depth 11 and
    // the point (14.67, 11, 11).
    return Vec3(aspect != 0.0f ? halfHeight * x / aspect * depth : 0.0f, halfHeight * y * depth, depth);
}

CursorRay cursorRay(rend::IRenderView& view, float x, float y)
{
    const Mat4 camera = cameraMatrixOf(view);
    return {camera.getTranslation(), camera.transformPoint(screenToViewPoint(view, x, y))};
}

bool intersectRaySphere(const Vec3& c, const Vec3& d, float r, float& t)
{
    const float a = d.lengthSquared();
    if (!(a > 0.0f))
        return false;
    const float b = 2.0f * dot(c, d);
    // This is the quadratic divided through by a, so the root needs no further scaling. For c =
    // (0, 0, -10), d = (0, 0, 20) and r = 2, a is 400 and b is -400; disc is 0.25 - 0.24 = 0.01
    // and t is 0.5 - 0.1 = 0.4, the point at z = -2. An origin inside the sphere gives a negative
    // t.
    const float disc = b * b / (4.0f * a * a) - (c.lengthSquared() - r * r) / a;
    if (!(disc >= 0.0f))
        return false;
    t = -b / (2.0f * a) - std::sqrt(disc);
    return true;
}

bool intersectRayCube(const Vec3& origin, const Vec3& direction, float halfSize, float& t)
{
    static const Vec3 normals[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        const Vec3& n = normals[face];
        const float along = dot(n, direction);
        // A face parallel to the ray is never crossed.
        if (along == 0.0f)
            continue;
        // Solves for the point where the ray meets this face's plane. From (-5, 0, 0) along (10,
        // 0, 0) with half size 1, the +x face is tried first and gives 0.6, which is returned
        // although the ray enters through -x at 0.4.
        const float at = -(dot(n, origin) - halfSize) / along;
        const Vec3 p = origin + direction * at;
        bool inside = true;
        // The face itself is left out, since rounding could put the crossing slightly outside its
        // own plane.
        for (int other = 0; other < 6 && inside; ++other)
            if (other != face && dot(normals[other], p) - halfSize > 0.0f)
                inside = false;
        if (inside) {
            t = at;
            return true;
        }
    }
    return false;
}

bool intersectRayCollider(const Mat4& world, geom::IVectorCollider* collider, const Vec3& origin,
                          const Vec3& direction, Vec3& hit)
{
    if (collider == nullptr)
        return false;
    Mat4 inverse;
    inverse.setInverseOrthonormal(world);
    Vec3 normal, local;
    float auxiliary = 0.0f, penetration = 0.0f, distance = 0.0f;
    // The ray is moved into the collider's space instead of moving the mesh. The origin goes
    // through as a point and the direction as a vector, without the translation; the rigid inverse
    // keeps its length, and so the reach. The inverse is right only for a matrix without scale.
    if (!collider->collide(0, Mat4::identity(), inverse.transformPoint(origin), inverse.transformVector(direction),
                           normal, local, auxiliary, penetration, distance, nullptr))
        return false;
    hit = world.transformPoint(local);
    return true;
}

bool intersectRayTerrain(const Vec3& origin, const Vec3& direction, Vec3& hit)
{
    geom::IVectorCollider* collider = terrainCollider();
    if (collider == nullptr)
        return false;
    DebugMessage(DTDebug, c_intersectionSource, __LINE__)
        << "Found terrainCollider, testing origin: " << origin << "   direction: " << direction;
    return intersectRayCollider(Mat4::identity(), collider, origin, direction, hit);
}

bool intersectRayPlane(const Vec3& origin, const Vec3& direction, const Vec3& point, const Vec3& normal, Vec3& hit)
{
    const float along = dot(direction, normal);
    if (along == 0.0f)
        return false;
    // The factor is not limited to 0..1, so the hit may lie behind the origin or beyond the
    // direction's end. From (0, 10, 0) along (0, -5, 0), the plane y = 0 gives a factor of 2.
    hit = origin + direction * (dot(point - origin, normal) / along);
    return true;
}

IObject* pickObject(const Vec3& start, const Vec3& end, rend::IRenderView& view)
{
    return pick(start, end, view, false);
}

IObject* pickObjectExact(const Vec3& start, const Vec3& end, rend::IRenderView& view)
{
    return pick(start, end, view, true);
}

float maxAlongAxis(IObject* object, const Vec3& direction)
{
    Mat4 inverse;
    inverse.setInverseOrthonormal(object->getAbsoluteMatrix());
    // Turning the direction into the object's space once spares transforming every vertex. The
    // direction is not normalized, so its length scales the result.
    const Vec3 local = inverse.transformVector(direction);
    DebugMessage(DTDebug, c_utilitySource, __LINE__) << "(maxAlongAxis)";
    auto* mesh = static_cast<geom::ICollisionLods*>(
        object->getComponent(world::c_iidGeometry, geom::ICollisionLods::c_iid));
    if (mesh == nullptr) {
        DebugMessage(DTDebug, c_utilitySource, __LINE__) << "No collision mesh";
        return 0.0f;
    }
    const uint32_t count = mesh->getVertexCount();
    const geom::BspVertex* vertices = mesh->getVertices();
    if (count == 0 || vertices == nullptr) {
        DebugMessage(DTDebug, c_utilitySource, __LINE__) << "No vertices";
        return 0.0f;
    }
    // Starting from the lowest float rather than 0 lets a mesh that lies wholly behind its origin
    // return a negative extent.
    float most = -std::numeric_limits<float>::max();
    for (uint32_t i = 0; i < count; ++i)
        most = std::max(most, dot(local, vertices[i].position));
    return most;
}

void applyRandomization(IObject* object, const EditorSettings& settings)
{
    if (object == nullptr)
        return;
    // Ranges come from scripts: a draw that overflows is left out.
    if (settings.randScale) {
        // An object without this interface uses no draws here, so the later draws take earlier
        // numbers from the generator.
        if (geom::IScalable* scalable = geometryScaleOf(object)) {
            Vec3 scale;
            scale.x = between(settings.minScale.x, settings.maxScale.x);
            scale.y = between(settings.minScale.y, settings.maxScale.y);
            scale.z = between(settings.minScale.z, settings.maxScale.z);
            if (isFinite(scale))
                scalable->setScale(scale);
        }
    }
    world::setObjectRotation(object, Vec3(0.0f, 0.0f, 0.0f));
    if (settings.randTilt) {
        // Spreads the draw evenly about zero: a maximum of 10 and a draw of 0.75 give 5 degrees.
        const float tilt = -settings.maxTilt + sharedRandom.nextFloat() * 2.0f * settings.maxTilt;
        if (std::isfinite(tilt))
            world::turnAboutOwnAxis(object, 0, tilt);
    }
    if (settings.randRotation)
        world::turnAboutOwnAxis(object, 1, sharedRandom.nextFloat() * 360.0f - 180.0f);
    if (settings.randColor) {
        if (auto* colorable = static_cast<geom::IColorable*>(
                object->getComponent(world::c_iidGeometry, geom::IColorable::c_iid))) {
            Vec3 colour;
            // The components are drawn in the order y, x, z; changing it would give other colours
            // for the same generator state.
            colour.y = between(settings.minColor.y, settings.maxColor.y);
            colour.x = between(settings.minColor.x, settings.maxColor.x);
            colour.z = between(settings.minColor.z, settings.maxColor.z);
            if (isFinite(colour))
                colorable->setColor(colour);
        }
    }
}

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace tovi::kov2
