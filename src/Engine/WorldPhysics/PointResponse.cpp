/*
 * Finds what a point mass struck during a tick and reports it to its object. The tests run after
 * the node has moved: each sweeps back along the velocity from the present position and passes
 * what it finds to offerHit, which keeps only the earliest contact. applyCorrection then hands
 * that contact to handleCollision and clears it for the next round. The best squared distance is
 * the shared state, and a negative value means that no hit is held.
 */
#include "Engine/WorldPhysics/PointResponse.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"

namespace tovi::kov2::world {

namespace {

const char* const c_pointResponseSource = "Engine\\WorldPhysics\\PointResponse";
constexpr int32_t c_waterMaterial = 1;

// Set from outside and may be null; shots at soldiers are then tested without a firer, so with
// neither the own-soldier exemption nor lag compensation.
IShotQueries* s_shotQueries = nullptr;

} // namespace

void setShotQueries(IShotQueries* queries) { s_shotQueries = queries; }

PointResponse::PointResponse() : ContactlessResponse(DTError) {}

// Only logs the call; nothing is stored.
void PointResponse::setNextToCheck(IResponsePhysics*)
{
    DebugMessage(DTError, c_pointResponseSource, __LINE__) << "PointResponsePhysics shouldn't use setNextToCheck";
}

void PointResponse::resetNextToCheck()
{
    DebugMessage(DTError, c_pointResponseSource, __LINE__) << "PointResponsePhysics shouldn't use resetNextToCheck";
}

geom::IVectorCollider* PointResponse::getCollisionMesh(int32_t) { return cachedCollisionMesh(); }

geom::ICollisionLods* PointResponse::getGeometryInstance(int32_t) { return cachedGeometryInstance(); }

bool PointResponse::offerHit(const Hit& hit)
{
    Vec3 position = m_object->getAbsolutePosition();
    // The hit farthest from where the point is now is the first along the sweep.
    float d2 = distanceSquared(position, hit.point);
    // Written as a negated greater-than so that a NaN distance is refused as well. On a tie the
    // hit offered first stays.
    if (!(d2 > m_bestDistanceSquared))
        return false;
    m_bestDistanceSquared = d2;
    m_hitObject = hit.object;
    m_hitHasObject = hit.object != nullptr;
    m_hitPoint = hit.point;
    // Kept because the object may move before applyCorrection, which needs the hit relative to the
    // position at test time.
    m_ownPosition = position;
    m_hitObjectPosition = hit.objectPosition;
    m_hitVelocity = hit.velocity;
    m_hitWeight = 1.0f;
    m_hitDistance = hit.distance;
    m_hitNormal = hit.normal;
    m_ownMaterial = 0;
    m_otherMaterial = hit.material;
    return true;
}

void PointResponse::collisionTest(IObject* vertexObject, IObject* faceObject, float dt, float)
{
    if (vertexObject == nullptr || faceObject == nullptr)
        return;
    bool projectile = hasTemplateClass(vertexObject, c_templateClassProjectile);
    bool shotAtSoldier = projectile && hasTemplateClass(faceObject, c_templateClassSoldier);
    IPlayer* firer = nullptr;
    if (shotAtSoldier && s_shotQueries != nullptr)
        firer = s_shotQueries->getFiringPlayer(vertexObject);
    // A non-null firer implies that s_shotQueries is set, which the later uses rely on.
    if (firer != nullptr) {
        IObject* controlled = s_shotQueries->getControlledObject(firer);
        // Roots are compared, so a shot also passes through a soldier that shares a root with what
        // the firer controls, not just through the controlled object itself.
        if (controlled != nullptr && getRootParent(controlled) == getRootParent(faceObject))
            return;
    }
    IPhysicsNode* vertexNode = physicsNodeOf(vertexObject);
    if (vertexNode == nullptr) {
        DebugMessage(DTAssert, c_pointResponseSource, __LINE__, "vertexPhysicsNode") << "No physicsNodeComp!";
        return;
    }
    IResponsePhysics* faceResponse = responseOf(faceObject);
    geom::IVectorCollider* faceMesh = faceResponse != nullptr ? faceResponse->getCollisionMesh(1) : nullptr;
    if (faceMesh == nullptr)
        return;
    IPhysicsNode* faceRootNode = rootNodeOf(faceObject);
    if (faceRootNode == nullptr) {
        DebugMessage(DTAssert, c_pointResponseSource, __LINE__, "vertexRootPhysicsNode && faceRootPhysicsNode")
            << "No physicsNodeComp!";
        return;
    }

    // Relative velocity lets the face be treated as standing still. At 100 against 20 along one
    // axis and a dt of 0.05, the sweep covers 4 units.
    Vec3 displacement = (vertexNode->getVelocity() - faceRootNode->getVelocity()) * dt;
    Vec3 rootPosition = getRootParent(vertexObject)->getAbsolutePosition();
    Vec3 origin = rootPosition - displacement;
    // Makes the segment end exactly at the vertex object's present position, even when that object
    // is a child set off from its root.
    Vec3 direction = displacement + vertexObject->getAbsolutePosition() - rootPosition;
    ++collisionStatistics.pointsTested;

    Mat4 faceMatrix = faceObject->getAbsoluteMatrix();
    // Only the translation row is replaced; the face keeps its present rotation.
    if (firer != nullptr)
        faceMatrix.setRow(3, s_shotQueries->getLagCompensatedPosition(faceObject, firer));
    SegmentHit hit;
    hit.material = projectile ? 0 : -1;
    if (!testSegment(faceMesh, faceMatrix, origin, direction, hit) || hit.material == geom::c_materialSeeThrough)
        return;
    // Taken at the contact point, so a spinning body's surface speed enters the reported relative
    // velocity.
    Vec3 faceVelocity;
    faceRootNode->getVelocityAtPoint(faceVelocity, hit.point);
    offerHit({faceObject, hit.point, faceObject->getAbsolutePosition(), vertexNode->getVelocity() - faceVelocity,
              hit.distance, hit.normal, hit.material});
}

void PointResponse::collisionTestVsTerrain(float dt)
{
    // With this group bit set the terrain and water are skipped, and the node's water depth is
    // left untouched.
    if ((m_collisionGroups & 1) != 0 || m_object == nullptr)
        return;
    IPhysicsNode* node = physicsNodeOf(m_object);
    if (node == nullptr)
        return;
    // Cleared before any further exit, so a depth from an earlier tick cannot linger; only an
    // accepted water hit below sets it again.
    node->setDepthInWater(0.0f);
    geom::ITerrain* terrain = geom::terrainBase;
    if (terrain == nullptr)
        return;
    // One water level for the whole map.
    float water = terrain->getWaterLevel(0.0f, 0.0f);
    Vec3 velocity = node->getVelocity();
    Vec3 position = m_object->getAbsolutePosition();
    Vec3 sweep = velocity * dt;
    Vec3 start = position - sweep;

    SegmentHit ground;
    geom::IVectorCollider* collider = terrainCollider();
    if (collider != nullptr && testSegment(collider, Mat4::identity(), start, sweep, ground, false)) {
        // The terrain has no object, hence the null. The material comes from the map at the hit
        // point, as testSegment was told not to ask for it.
        offerHit({nullptr, ground.point, Vec3(), velocity, ground.distance, ground.normal,
                  terrain->getMaterial(ground.point.x, ground.point.z)});
        // Ground above the water stopped the point before it could reach the surface. Ground below
        // it does not end the test, since the water was crossed earlier and lies farther back, so
        // its hit replaces the ground's.
        if (ground.point.y > water)
            return;
    }
    // Crossing the surface downward in this step.
    if (position.y <= water && start.y >= water) {
        // From y = 3 to y = -1 with water at 0 this is 1 - (-1 / -4) = 0.75, and 3 - 4 * 0.75
        // lands on the surface. A level sweep exactly at water height divides zero by zero;
        // offerHit refuses the resulting NaN.
        float fraction = 1.0f - (position.y - water) / (position.y - start.y);
        Vec3 crossing = start + sweep * fraction;
        if (offerHit({nullptr, crossing, Vec3(), velocity, sweep.length() * (1.0f - fraction), Vec3(0.0f, 1.0f, 0.0f),
                      c_waterMaterial}))
            node->setDepthInWater(water - position.y);
    }
}

void PointResponse::applyCorrection(IPhysicsNode*)
{
    if (m_bestDistanceSquared < 0.0f || m_object == nullptr)
        return;
    Vec3 relative = m_hitPoint - m_ownPosition;
    IObject* other = m_hitObject.get();
    // A hit object freed since the sweep is no hit at all, not one on the terrain.
    if (other != nullptr || !m_hitHasObject)
        m_object->handleCollision(other, &m_hitVelocity, &m_hitNormal, &relative, m_ownMaterial, m_otherMaterial);
    // Without this reset the old distance would block nearer hits in the next round and the same
    // contact would be reported again.
    m_bestDistanceSquared = -1.0f;
}

} // namespace tovi::kov2::world
