/*
 * Finds the contacts of a moving object with the terrain, the water and other objects, and turns
 * them into position corrections, accelerations and friction. The two collision tests feed
 * recordContact, which merges the corrections and keeps running means of normal, point and
 * velocity. applyCorrection then spends the corrections, and frictionUpdate uses the means and
 * clears them, so friction has to come after the correction and before resetContacts. Two soldiers
 * are the exception: they are pushed apart directly, without a recorded contact. Children usually
 * act through their root node, which carries the mass and the velocity.
 */
#include "Engine/WorldPhysics/ResponsePhysics.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_responsePhysicsSource = "Engine\\WorldPhysics\\ResponsePhysics";

// Turns a velocity change per tick into an acceleration, and per-second limits into limits per
// tick.
constexpr float c_tickRate = 30.0f;
// Contacts slower than about 0.32 are not reported to handleCollision, though they are still
// recorded.
constexpr float c_contactSpeedSquared = 0.1f;
// Shares m_contactFlags with the grip bits and tells whether the last friction update held or
// slid.
constexpr uint8_t c_grippingBit = 0x80;
// Mass shares beyond these go wholly to one side.
constexpr float c_fullShare = 0.95f;
constexpr float c_noShare = 0.05f;
// Below this root radius (and for soldiers) the other side's coarser faces suffice.
constexpr float c_smallBodyRadius = 4.0f;
// Start value for the lowest vertex; an object without vertices keeps it and so lies above any
// lower water level.
constexpr float c_noGroundLevel = 9999.0f;
constexpr uint32_t c_terrainEarlyOutVertices = 10;
constexpr float c_terrainEarlyOutRadiusFactor = 1.43f;
constexpr float c_terrainEarlyOutMaxRadius = 30.0f;
constexpr uint32_t c_soldierTerrainVertices = 5;
constexpr float c_soldierWallSlope = 0.65f;
constexpr float c_maxWheelTurn = 10000.0f;
constexpr float c_minWheelRadius = 0.05f;
constexpr int32_t c_responseWaterMaterial = 1;

// Every vertex is swept from the origin: a collider that no sweep within the
// box of all of them can reach is passed by all of them. A mesh that keeps
// its vertices' box gives that box without a walk over them.
bool isOutOfReach(geom::IVectorCollider* faceMesh, const Mat4& faceMatrix, const Vec3& origin,
                  geom::ICollisionLods* vertexMesh, const Mat4& vertexMatrix, const geom::BspVertex* vertices,
                  uint32_t count, const Vec3& offset)
{
    if (count < 2)
        return false;
    // False is the cautious answer wherever the box cannot be had: the caller then sweeps the
    // vertices one by one.
    auto* reach = queryInterfaceAs<geom::ISegmentReach>(faceMesh);
    if (reach == nullptr)
        return false;
    BoundingBox directions;
    if (auto* bounds = queryInterfaceAs<geom::IVertexBounds>(vertexMesh)) {
        const BoundingBox& box = bounds->getVertexBounds();
        // The offset shifts the centre only; the half size depends on the matrix alone.
        const Vec3 centre = vertexMatrix.transformVector(box.getCenter()) + offset;
        const Vec3 half = vertexMatrix.transformExtent(box.getSize() * 0.5f);
        directions.min = centre - half;
        directions.max = centre + half;
    } else {
        // Seeded with a real vertex, so the box does not take in a point that no vertex has. The
        // loop starts at 0 again to give that vertex its NaN check as well.
        directions.min = directions.max = vertexMatrix.transformVector(vertices[0].position) + offset;
        for (uint32_t i = 0; i < count; ++i) {
            const Vec3 direction = vertexMatrix.transformVector(vertices[i].position) + offset;
            // The box would leave a NaN out.
            if (std::isnan(dot(direction, direction)))
                return false;
            directions.expand(direction);
        }
    }
    return reach->isOutOfReach(faceMatrix, origin, directions);
}

bool isSoldier(IObject* object) { return hasTemplateClass(object, c_templateClassSoldier); }
bool isProjectile(IObject* object) { return hasTemplateClass(object, c_templateClassProjectile); }

// An object without a node counts as standing still.
Vec3 velocityOf(IPhysicsNode* node) { return node != nullptr ? node->getVelocity() : Vec3(); }

Vec3 velocityAt(IPhysicsNode* node, const Vec3& point)
{
    Vec3 velocity;
    if (node != nullptr)
        node->getVelocityAtPoint(velocity, point);
    return velocity;
}

// The material values of a contact: the mean of both sides, or the values
// without any material while there is no material manager.
struct SurfaceValues {
    float friction = 1.0f;
    float elasticity = 1.0f;
    float resistance = 1.0f;
};

// Friction values of 0.8 and 0.4 give 0.6, for instance.
SurfaceValues surfaceValues(int32_t a, int32_t b)
{
    SurfaceValues values;
    IMaterialManager* materials = materialManager;
    if (materials == nullptr)
        return values;
    auto ua = static_cast<uint32_t>(a);
    auto ub = static_cast<uint32_t>(b);
    values.friction = (materials->getMaterialFriction(ua) + materials->getMaterialFriction(ub)) / 2.0f;
    values.elasticity = (materials->getMaterialElasticity(ua) + materials->getMaterialElasticity(ub)) / 2.0f;
    values.resistance = (materials->getMaterialResistance(ua) + materials->getMaterialResistance(ub)) / 2.0f;
    return values;
}

// Moves an object by an offset, through its node when it has one.
void moveBy(IObject* object, const Vec3& offset)
{
    if (IPhysicsNode* node = physicsNodeOf(object))
        node->setAbsolutePosition(node->getAbsolutePosition() + offset);
    else
        object->setAbsolutePosition(object->getAbsolutePosition() + offset);
}

// Turns the object's orientation in its parent's frame about one of its own
// axes (0 x, 2 z); an angle of 0 changes nothing.
void rotateAboutOwnAxis(IObject* object, int axis, float degrees)
{
    Mat4 matrix = getWorldMatrix(object);
    matrix.rotateAroundAxis(matrix.getRow(axis), degrees * c_degToRad);
    setWorldMatrix(object, matrix);
}

// Speed along a direction, horizontal components only.
float horizontalSpeedAlong(IObject* object, const Vec3& direction)
{
    Vec3 v = velocityOf(physicsNodeOf(object));
    // The sign is dropped, so moving away counts as much as moving closer.
    return std::fabs(v.x * direction.x + v.z * direction.z);
}

template <class T>
T* nodeAs(IPhysicsNode* node)
{
    return queryInterfaceAs<T>(node);
}

} // namespace

CollisionStatistics collisionStatistics;

// Merges two pushes on one axis: 0.2 and 0.5 give 0.5, 0.5 and -0.2 give 0.3, and a zero leaves
// the other as it is.
float combineCorrection(float a, float b)
{
    if (a == 0.0f)
        return b;
    if ((a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f))
        return std::fabs(b) > std::fabs(a) ? b : a;
    return a + b;
}

// Works axis by axis, so pushes on different axes both survive: (0.2, 0, 0) and (0, 0.3, 0) give
// (0.2, 0.3, 0).
Vec3 combineCorrection(const Vec3& a, const Vec3& b)
{
    return Vec3(combineCorrection(a.x, b.x), combineCorrection(a.y, b.y), combineCorrection(a.z, b.z));
}

// A mesh of one to three vertices is tested by its first vertex alone; from four on all are used,
// and an empty mesh gives 0.
uint32_t testedVertexCount(uint32_t count) { return count <= 3 ? std::min<uint32_t>(count, 1) : count; }

ResponsePhysics::ResponsePhysics() : ResponseBase(DTAssert) {}

// Leaves m_contactFlags alone, so whether the object was gripping carries over to the next tick.
void ResponsePhysics::resetContacts()
{
    m_positionCorrection = Vec3();
    m_rootPositionCorrection = Vec3();
    m_velocityCorrection = Vec3();
    m_contactCount = 0;
    m_averageNormal = Vec3();
    m_soldierGroundNormal = Vec3();
    m_averageVelocity = Vec3();
    m_averagePoint = Vec3();
}

// The point is relative to the owner's position, and depth is negative inside the surface: a
// normal of (0, 1, 0) with depth -0.2 asks for a lift of 0.2. The normal must have unit length for
// that distance to be right.
void ResponsePhysics::recordContact(const Vec3& point, const Vec3& velocity, const Vec3& normal, float depth,
                                    int32_t ownMaterial, int32_t otherMaterial)
{
    // Contacts pushing the same way do not add up; opposing ones cancel.
    m_positionCorrection = combineCorrection(m_positionCorrection, normal * -depth);
    // Only the part of the velocity along the normal is cancelled; the part along the surface is
    // left to frictionUpdate.
    m_velocityCorrection = combineCorrection(m_velocityCorrection, projectOn(-velocity, normal));
    // Running means: with two earlier contacts the old mean counts twice and the sum is divided by
    // three. The count may go up only after all three means are updated.
    auto k = static_cast<float>(m_contactCount);
    m_averageNormal = (m_averageNormal * k + normal) / (k + 1.0f);
    m_averagePoint = (m_averagePoint * k + point) / (k + 1.0f);
    m_averageVelocity = (m_averageVelocity * k + velocity) / (k + 1.0f);
    ++m_contactCount;
    // The grip bits are taken afresh from m_grip while the gripping bit is carried over; losing it
    // would put a holding object back on the lower sliding limit.
    m_contactFlags = static_cast<uint8_t>(m_grip | (m_contactFlags & c_grippingBit));
    SurfaceValues values = surfaceValues(ownMaterial, otherMaterial);
    // The material values are overwritten, not averaged, so the last contact recorded decides them
    // for frictionUpdate.
    m_friction = values.friction;
    m_elasticity = values.elasticity;
    m_resistance = values.resistance;
    // Copies the root's correction as it stands at this contact; applyCorrection takes it off a
    // wheel's lift.
    IResponsePhysics* root = getRootResponse();
    if (root != nullptr && root != this)
        m_rootPositionCorrection = root->getPositionCorrection();
}

// Elasticity scales the response between half and full: a velocity correction of 2 gives 30 at
// elasticity 0 and 60 at 1.
Vec3 ResponsePhysics::correctionAcceleration() const
{
    return m_velocityCorrection * (0.5f * (1.0f + m_elasticity) * c_tickRate);
}

// Tilts the projectile by up to 10 degrees about its x and z axes, according to how far the normal
// points along its z and x axes; a share of 0.5 gives 5 degrees. Both angles are worked out before
// the first turn, which changes the matrix they are read from.
void ResponsePhysics::turnProjectile()
{
    const Mat4& absolute = m_object->getAbsoluteMatrix();
    float pitch = 10.0f * std::clamp(dot(m_averageNormal, absolute.getRow(2)), -1.0f, 1.0f);
    float roll = -10.0f * std::clamp(dot(m_averageNormal, absolute.getRow(0)), -1.0f, 1.0f);
    rotateAboutOwnAxis(m_object, 0, pitch);
    rotateAboutOwnAxis(m_object, 2, roll);
}

// Spends the corrections gathered since the last call. The contact count and the mean normal and
// velocity stay, because frictionUpdate still needs them.
void ResponsePhysics::applyCorrection(IPhysicsNode* node)
{
    if (node != nullptr && m_object != nullptr) {
        if (hasTemplateClass(m_object, c_templateClassSpring)) {
            // A wheel only lifts along the contact normal, by at most a metre.
            float h = std::clamp(dot(m_averageNormal, m_positionCorrection) -
                                     dot(m_averageNormal, m_rootPositionCorrection),
                                 0.0f, 1.0f);
            // Only the lift beyond the root's own correction is left: 0.3 along the normal against
            // 0.2 for the root gives 0.1. The lower clamp keeps a wheel from being pulled into the
            // ground, and a wheel gets no acceleration here.
            Vec3 lift = m_averageNormal * h;
            if (!(lift == Vec3()))
                node->setAbsolutePosition(node->getAbsolutePosition() + lift);
        } else if (!(m_positionCorrection == Vec3())) {
            if (getRootParent(m_object) == m_object) {
                node->setAbsolutePosition(node->getAbsolutePosition() + m_positionCorrection);
                bool projectile = isProjectile(m_object);
                if (projectile)
                    turnProjectile();
                // With the contact point at zero the acceleration acts at the object's own
                // position, so the contact gives no turning lever.
                if (projectile || isSoldier(m_object))
                    m_averagePoint = Vec3();
                node->addAccelerationAtPoint(node->getAbsolutePosition() + m_averagePoint, correctionAcceleration());
            } else if (IPhysicsNode* root = rootNodeOf(m_object)) {
                // A child hands its whole correction to the root. The point of attack is still
                // built from the child's node, since m_averagePoint is relative to the child.
                root->setAbsolutePosition(root->getAbsolutePosition() + m_positionCorrection);
                root->addAccelerationAtPoint(node->getAbsolutePosition() + m_averagePoint, correctionAcceleration());
            }
        }
    }
    // Cleared even when nothing was applied, so a correction cannot leak into a later tick.
    m_positionCorrection = Vec3();
    m_rootPositionCorrection = Vec3();
    m_velocityCorrection = Vec3();
}

// Searches upwards from the parent, so the node itself is not considered; the nearest engine wins,
// and null means there is none. The node must not be null.
IPhysicsNode* ResponsePhysics::findEngineNode(IPhysicsNode* node)
{
    for (IPhysicsNode* parent = node->getParentNode(); parent != nullptr; parent = parent->getParentNode()) {
        if (hasTemplateClass(parent->getObject(), c_templateClassEngine))
            return parent;
    }
    return nullptr;
}

// Works out the velocity change that would give the wanted motion along the surface, clips it to
// what the grip can carry and applies it to the topmost node as friction. The mean normal, point
// and velocity of the tick's contacts are its input.
void ResponsePhysics::frictionUpdate(IPhysicsNode* node, float, float, float, float, int32_t, int32_t)
{
    if (node == nullptr)
        return;
    // A dummy wheel only turns with its engine.
    if ((m_grip & PGFEngineDummyGrip) == PGFEngineDummyGrip) {
        if (node->isAtRest())
            return;
        auto* engine = nodeAs<IEngineDrive>(findEngineNode(node));
        if (engine != nullptr && !engine->isBraking())
            rotateWheel(engine->getDrive(node->getRelativePosition().x) * engine->getGearFactor());
        return;
    }
    // Without contact or grip the gripping bit goes too, so the next touch starts out sliding.
    if (m_contactCount == 0 || m_grip == 0) {
        m_contactFlags = 0;
        return;
    }
    bool soldier = isSoldier(m_object);
    bool spring = hasTemplateClass(m_object, c_templateClassSpring);
    Vec3 n = soldier ? m_soldierGroundNormal : m_averageNormal;
    float mu = m_friction;
    // Velocity changes a tick may take: sliding (kinetic) and sticking (static).
    float kinetic = 14.73f * mu * n.y / c_tickRate;
    // Holding allows 1.5 times the sliding limit. With friction 1 on level ground a tick may
    // change the velocity by 0.491 while sliding and by 0.7365 while gripping; both fall to 0 as
    // the normal tips to horizontal.
    float sticking = 22.095f * mu * n.y / c_tickRate;
    if (soldier) {
        // The fifth power makes a soldier lose hold quickly on slopes: a normal height of 0.9
        // leaves 0.59 of the limit, 0.7 only 0.17.
        float slope = std::pow(n.y, 5.0f);
        kinetic = 47.136f * mu * slope / c_tickRate;
        sticking = 70.704f * mu * slope / c_tickRate;
    }
    IPhysicsNode* root = topmostNode(node);
    if (getRootResponse() == nullptr)
        DebugMessage(DTAssert, c_responsePhysicsSource, __LINE__, "physicsRoot && rootResponse")
            << "Not physics and response for root in frictionUpdate for" << nameOf(m_object);

    // The sliding velocity in the contact plane, this tick's fall included.
    Vec3 u = m_averageVelocity - m_frictionVelocityOffset;
    u.y += worldGravity() / c_tickRate;
    Vec3 t = u - projectOn(u, n);
    IPhysicsNode* parentNode = node->getParentNode();
    // Taken from the parent where there is one, because rotateWheel turns the wheel's own z axis
    // about its axle.
    Vec3 forward = (parentNode != nullptr ? parentNode : node)->getAbsoluteMatrix().getRow(2);
    // Resistance slows the sliding in addition to friction and is not clipped by the grip limits.
    if (m_resistance > 0.0f)
        root->addAccelerationAtRelativePoint(Vec3(), t * -m_resistance);

    // By default all sliding is to be stopped. A driving engine or roll grip replaces this below;
    // a braking engine keeps it, with rolling left at zero.
    Vec3 change = -t;
    Vec3 rolling;
    IEngineDrive* engine = nullptr;
    IWheelLoad* wheel = nullptr;
    if ((m_grip & PGFEngineGrip) != 0) {
        engine = nodeAs<IEngineDrive>(findEngineNode(node));
        wheel = spring ? nodeAs<IWheelLoad>(node) : nullptr;
        // Zeroed first, so a wheel that finds no engine does not keep the load of an earlier tick.
        if (wheel != nullptr)
            wheel->setWheelLoad(0.0f);
        if (engine != nullptr && !engine->isBraking()) {
            Vec3 drive = forward * (engine->getDrive(node->getRelativePosition().x) * engine->getGearFactor());
            // The gear timer mixes the present speed into the drive speed: with a timer of 1, a
            // drive of 10 and a forward speed of 4 give a target of 7. At 0 the drive counts in
            // full.
            float blend = 0.5f * engine->getGearTimer();
            Vec3 target = drive * (1.0f - blend) + projectOn(t, forward) * blend;
            // Put into the contact plane like t, so the change asks for nothing along the normal.
            target -= projectOn(target, n);
            rolling = target;
            change = target - t;
        }
    } else if ((m_grip & PGFRollGrip) != 0) {
        // Only the sideways sliding is cancelled.
        Vec3 side = node->getAbsoluteMatrix().getRow(0);
        side -= projectOn(side, n);
        // What is not sideways is free rolling: sliding 1 to the side and 5 forward cancels the 1
        // and rolls with the 5.
        rolling = t - projectOn(t, side);
        change = -projectOn(t, side);
    }
    if (spring)
        rotateWheel(dot(rolling, forward));

    Vec3 friction;
    // The two limits keep the state from flickering. With friction 1 on level ground, a needed
    // change of 0.6 is met in full while gripping, but a sliding object gets 0.491 and goes on
    // sliding. Breaking loose drops to the sliding limit in the same tick.
    if ((m_contactFlags & c_grippingBit) != 0) {
        if (change.length() > sticking) {
            m_contactFlags &= static_cast<uint8_t>(~c_grippingBit);
            friction = clipLength(change, kinetic);
        } else {
            friction = clipLength(change, sticking);
        }
    } else {
        friction = clipLength(change, kinetic);
        if (change.length() <= kinetic)
            m_contactFlags |= c_grippingBit;
    }
    if (engine != nullptr) {
        // The engine is given the clipped friction, which is what the ground really takes, not the
        // change that was wanted.
        float load = engine->addLoad(friction, forward);
        if (wheel != nullptr)
            wheel->setWheelLoad(load);
    }
    // A soldier's friction acts at its own position and so does not turn it; others take it at the
    // mean contact point.
    Vec3 point = node->getAbsolutePosition();
    if (!soldier)
        point += m_averagePoint;
    root->addFriction(point, friction * c_tickRate);
    // Slow contacts must not wake the root, or a body resting on the ground would be kept awake by
    // its own contacts.
    if (m_averageVelocity.lengthSquared() > c_contactSpeedSquared && root->getRestCounter() >= 0)
        root->wakeUp();

    // Starts the next tick's means from a count of 0. The velocity offset holds for one update and
    // has to be set again for the next.
    m_frictionVelocityOffset = Vec3();
    m_contactCount = 0;
    m_averageNormal = Vec3();
    m_soldierGroundNormal = Vec3();
    m_averageVelocity = Vec3();
    m_averagePoint = Vec3();
}

void ResponsePhysics::rotateWheel(float distance)
{
    if ((m_grip & (PGFEngineGrip | PGFRollGrip)) == 0)
        return;
    BoundingBox box;
    if (!geometryBox(m_object, box))
        return;
    float height = box.max.y - box.min.y;
    // A turn that is not a number is as unusable as a huge one.
    if (!(std::fabs(distance) <= c_maxWheelTurn)) {
        DebugMessage(DTDebug, c_responsePhysicsSource, __LINE__)
            << nameOf(m_object) << ": CPFIX angle:" << distance << " boundingBoxSize:" << height;
        distance = 0.0f;
    }
    // Half the box height serves as the radius. The lower bound keeps a flat box from causing a
    // division by zero.
    float radius = std::max(height / 2.0f, c_minWheelRadius);
    m_wheelAngle += distance / radius;
    if (m_wheelAngle > 360.0f)
        m_wheelAngle -= 360.0f;
    else if (m_wheelAngle < -360.0f)
        m_wheelAngle += 360.0f;
    rotateAboutOwnAxis(m_object, 0, m_wheelAngle);
}

// Writes the point in either case; it is a world position, unlike the relative points of
// recordContact, and means something only when the result is true.
bool ResponsePhysics::getTerrainContact(Vec3& out)
{
    out = m_terrainContactPoint;
    return m_terrainContact;
}

// Tests the vertices against the ground height straight below or above them, then the lowest
// vertex against the water. Collision group bit 0 takes the object out of both tests.
void ResponsePhysics::collisionTestVsTerrain(float)
{
    if ((m_collisionGroups & 1) != 0 || m_object == nullptr)
        return;
    geom::ICollisionLods* mesh = getGeometryInstance(0);
    if (mesh == nullptr)
        return;
    Vec3 position = m_object->getAbsolutePosition();
    IPhysicsNode* node = physicsNodeOf(m_object);
    if (node == nullptr) {
        DebugMessage(DTError, c_responsePhysicsSource, __LINE__) << "Not physicsNode in collisionTest vs. terrain.";
        return;
    }
    IPhysicsNode* top = topmostNode(node);
    geom::ITerrain* terrain = geom::terrainBase;
    // Cleared before the terrain is checked, so without a terrain no old contact is reported.
    m_terrainContact = false;
    m_terrainContactPoint = Vec3();
    if (terrain == nullptr)
        return;

    const geom::BspVertex* vertices = mesh->getVertices();
    uint32_t all = vertices != nullptr ? mesh->getVertexCount() : 0;
    uint32_t count = testedVertexCount(all);
    if (isSoldier(m_object))
        count = std::min(count, c_soldierTerrainVertices);
    // A copy, like the position, so all vertices are placed by one pose even if handleCollision
    // changes the object midway.
    const Mat4 matrix = m_object->getAbsoluteMatrix();

    // A large mesh whose bounding sphere ends clear of the ground at its
    // front and back is not tested against it (it still counts for water).
    bool testVertices = true;
    BoundingBox box;
    if (all > c_terrainEarlyOutVertices && geometryBox(m_object, box)) {
        float extent = std::max(std::max(std::fabs(box.min.x), std::fabs(box.max.x)),
                                std::max(std::fabs(box.min.y), std::fabs(box.max.y)));
        // The box's z range is left to the two sphere centres; only x and y set the radius. An
        // extent of 2 gives 2.86, and both ends must be higher than that above their ground.
        float r = std::min(c_terrainEarlyOutRadiusFactor * extent, c_terrainEarlyOutMaxRadius);
        Vec3 front = position + matrix.getRow(2) * box.max.z;
        Vec3 back = position + matrix.getRow(2) * box.min.z;
        if (front.y - r > terrain->getHeight(front.x, front.z) && back.y - r > terrain->getHeight(back.x, back.z))
            testVertices = false;
    }

    float lowest = c_noGroundLevel;
    Vec3 contactSum;
    int contacts = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Vec3 world = position + matrix.transformVector(vertices[i].position);
        if (testVertices) {
            Vec3 normal;
            float ground = terrain->getHeightAndNormal(world.x, world.z, normal);
            if (world.y - ground <= 0.0f) {
                // The contact lies on the ground at the vertex's x and z, not at the sunken
                // vertex. A vertex at height 9.8 over ground at 10 gives a depth of -0.2; one
                // exactly on the ground counts as a contact of depth 0.
                Vec3 contact(world.x, ground, world.z);
                Vec3 velocity = velocityAt(top, contact);
                int32_t own = vertices[i].material;
                int32_t other = terrain->getMaterial(world.x, world.z);
                Vec3 relative = contact - position;
                // A null object stands for the terrain. The result is ignored, so unlike in
                // collisionTest the object cannot refuse the contact.
                if (velocity.lengthSquared() > c_contactSpeedSquared)
                    m_object->handleCollision(nullptr, &velocity, &normal, &relative, own, other);
                recordContact(relative, velocity, normal, world.y - ground, own, other);
                contactSum += contact;
                ++contacts;
            }
        }
        // Followed even when the ground test is skipped, because the water test needs it.
        lowest = std::min(lowest, world.y);
    }

    float water = terrain->getWaterLevel(position.x, position.z);
    if (lowest < water) {
        // Depth is measured from the lowest vertex: 3 under a water level of 5 gives 2. The level
        // is read at the object's position only.
        node->setDepthInWater(water - lowest);
        Vec3 velocity = velocityOf(top);
        Vec3 up(0.0f, 1.0f, 0.0f);
        Vec3 surface(0.0f, water - position.y, 0.0f);
        int32_t own = count > 0 ? vertices[0].material : 0;
        // Reported whatever the speed and without recordContact, so water gives no correction
        // here.
        m_object->handleCollision(nullptr, &velocity, &up, &surface, own, c_responseWaterMaterial);
    } else {
        node->setDepthInWater(0.0f);
    }
    m_terrainContact = contacts > 0;
    if (contacts > 0)
        m_terrainContactPoint = contactSum / static_cast<float>(contacts);
}

// Keeps two soldiers a distance of 1 apart by moving them at once, along the horizontal line
// between them.
void ResponsePhysics::separateSoldiers(IObject* vertexObject, IObject* faceObject)
{
    Vec3 v = vertexObject->getAbsoluteMatrix().getTranslation();
    Vec3 f = faceObject->getAbsoluteMatrix().getTranslation();
    BoundingBox box;
    float minY = 0.0f;
    float maxY = 0.0f;
    if (geometryBox(vertexObject, box)) {
        minY = box.min.y;
        maxY = box.max.y;
    }
    // Spans that do not overlap in height, as with soldiers on different floors, are left alone.
    if (maxY + f.y < v.y + minY || f.y + minY > maxY + v.y)
        return;
    Vec3 d = f - v;
    if (d.lengthSquared() > 1.0f)
        return;
    float s = d.length();
    // Points from the vertex soldier to the face soldier. Soldiers on almost the same spot have no
    // usable direction, so they are parted along z instead of dividing by nearly zero.
    Vec3 direction = s < 0.01f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(d.x / s, 0.0f, d.z / s);
    Vec3 push = direction * (1.0f - s);
    // A soldier with a parent is not moved: the free one takes the whole push, and if both have
    // parents nothing happens.
    if (vertexObject->getParent() != nullptr) {
        if (faceObject->getParent() == nullptr)
            moveBy(faceObject, push);
        return;
    }
    if (faceObject->getParent() != nullptr) {
        moveBy(vertexObject, -push);
        return;
    }
    // The one moving into the other takes the larger share.
    float least = 0.9f * push.length();
    // The floor gives a standing soldier a share as well. A push of 0.4 sets it to 0.36; against a
    // speed of 1.08 the shares are 0.75 and 0.25, so the two move 0.3 and 0.1.
    float a = std::max(horizontalSpeedAlong(vertexObject, direction), least);
    float b = std::max(least, horizontalSpeedAlong(faceObject, direction));
    // Both are zero only when the push is, and the shares would then be 0 / 0.
    if (a == 0.0f && b == 0.0f)
        return;
    moveBy(vertexObject, push * -(a / (a + b)));
    moveBy(faceObject, push * (b / (a + b)));
}

// Sweeps the vertices of one object against the faces of the other and records each accepted hit
// on the sides that can move. Only the vertex object's vertices are used, so the result depends on
// the order of the pair.
void ResponsePhysics::collisionTest(IObject* vertexObject, IObject* faceObject, float dt, float weight)
{
    if (vertexObject == nullptr || faceObject == nullptr)
        return;
    bool soldier = isSoldier(vertexObject);
    bool projectile = isProjectile(vertexObject);
    if (soldier) {
        if (isProjectile(faceObject))
            return;
        if (isSoldier(faceObject)) {
            separateSoldiers(vertexObject, faceObject);
            return;
        }
    }
    IResponsePhysics* vertexResponse = responseOf(vertexObject);
    if (vertexResponse == nullptr) {
        DebugMessage(DTAssert, c_responsePhysicsSource, __LINE__, "vertexResponsePhysics")
            << "Not vertex response in collisionTest for:" << nameOf(vertexObject);
        return;
    }
    geom::ICollisionLods* vertexMesh = vertexResponse->getGeometryInstance(0);
    if (vertexMesh == nullptr)
        return;
    IResponsePhysics* faceResponse = responseOf(faceObject);
    if (faceResponse == nullptr) {
        DebugMessage(DTAssert, c_responsePhysicsSource, __LINE__, "faceResponsePhysics")
            << "Not face response in collisionTest for:" << nameOf(faceObject);
        return;
    }
    IObject* vertexRoot = getRootParent(vertexObject);
    // The radius is that of the whole root object, so a small part of a large vehicle still meets
    // level 0.
    int32_t lod = vertexRoot->getBoundingRadius() < c_smallBodyRadius || soldier ? 1 : 0;
    geom::IVectorCollider* faceMesh = faceResponse->getCollisionMesh(lod);
    if (faceMesh == nullptr)
        return;

    // Each side's share of the correction follows the masses.
    IPhysicsNode* vertexRootNode = rootNodeOf(vertexObject);
    IPhysicsNode* faceRootNode = rootNodeOf(faceObject);
    IPhysicsNode* faceNode = physicsNodeOf(faceObject);
    float vertexShare = 1.0f;
    float faceShare = 0.0f;
    if (vertexRootNode != nullptr) {
        if (faceNode != nullptr && faceRootNode != nullptr) {
            float faceMass = faceRootNode->getMass();
            // The lighter side moves more: masses of 1000 for the vertex side and 3000 for the
            // face side give 0.75 and -0.25. At 100 against 9900 the share of 0.99 becomes 1 and
            // the face side gets nothing.
            vertexShare = faceMass / (vertexRootNode->getMass() + faceMass);
            if (vertexShare > c_fullShare)
                vertexShare = 1.0f;
            else if (vertexShare < c_noShare)
                vertexShare = 0.0f;
            faceShare = -(1.0f - vertexShare);
        }
    } else {
        // With no node on either side nothing could take the correction.
        if (faceNode == nullptr || faceRootNode == nullptr) {
            DebugMessage(DTAssert, c_responsePhysicsSource, __LINE__, "facePhysicsNode && faceRootPhysicsNode")
                << "Neither vertexObject nor faceObject physicsNode.";
            return;
        }
        vertexShare = 0.0f;
        faceShare = -1.0f;
    }
    float vertexWeight = vertexShare * weight;
    float faceWeight = faceShare * weight;

    // Sweep each vertex from where the relative motion of this tick started.
    Vec3 displacement = (velocityOf(vertexRootNode) - velocityOf(faceRootNode)) * dt;
    Vec3 rootPosition = vertexRoot->getAbsolutePosition();
    Vec3 origin = rootPosition - displacement;
    Vec3 vertexPosition = vertexObject->getAbsolutePosition();
    // Makes origin plus direction end at the vertex's present place. With the object at z 10, a
    // displacement of 1 and a vertex 2 ahead, the sweep starts at 9, is 3 long and ends at 12.
    Vec3 offset = vertexPosition - rootPosition + displacement;
    const Mat4 vertexMatrix = vertexObject->getAbsoluteMatrix();
    const Mat4 faceMatrix = faceObject->getAbsoluteMatrix();
    Vec3 facePosition = faceMatrix.getTranslation();
    const geom::BspVertex* vertices = vertexMesh->getVertices();
    uint32_t count = vertices != nullptr ? testedVertexCount(vertexMesh->getVertexCount()) : 0;
    // Counted before the reach test, so the figure includes vertices that are then skipped
    // together.
    collisionStatistics.verticesTested += count;
    if (isOutOfReach(faceMesh, faceMatrix, origin, vertexMesh, vertexMatrix, vertices, count, offset))
        return;

    for (uint32_t i = 0; i < count; ++i) {
        Vec3 direction = vertexMatrix.transformVector(vertices[i].position) + offset;
        SegmentHit hit;
        // A projectile asks the mesh to pass over its see-through faces.
        hit.material = projectile ? 0 : -1;
        if (!testSegment(faceMesh, faceMatrix, origin, direction, hit))
            continue;
        // Drops a see-through face that the mesh returned in spite of the request.
        if (hit.material == geom::c_materialSeeThrough && projectile)
            continue;
        Vec3& normal = hit.normal;
        const Vec3& point = hit.point;
        float depth = hit.depth;
        int32_t material = hit.material;
        int32_t vertexMaterial = vertices[i].material;
        // Velocity of the vertex side relative to the face side at the hit, with the spin of both
        // roots included.
        Vec3 velocity = velocityAt(vertexRootNode, point) - velocityAt(faceRootNode, point);
        if (velocity.lengthSquared() > c_contactSpeedSquared) {
            Vec3 vertexRelative = point - vertexPosition;
            // Either object can refuse the contact by returning false, and then neither records
            // it. The vertex object is asked first; if it refuses, the face object is not told.
            if (!vertexObject->handleCollision(faceObject, &velocity, &normal, &vertexRelative, vertexMaterial, material))
                continue;
            Vec3 reverse = -velocity;
            Vec3 faceRelative = point - facePosition;
            if (!faceObject->handleCollision(vertexObject, &reverse, &normal, &faceRelative, material, vertexMaterial))
                continue;
        }
        if (soldier && i > 0) {
            // A soldier's body vertices push sideways unless the face is steep under them.
            normal = origin - point;
            // Origin plus displacement is the root's present position, so this sum is its height
            // relative to the hit. A root at 1.0 and a hit at 0.7 give 0.3, and the push becomes
            // horizontal.
            if (std::fabs(normal.y + displacement.y) < c_soldierWallSlope)
                normal.y = 0.0f;
            else
                depth = hit.distance;
            // Needed after the y part may have been removed, since recordContact multiplies the
            // normal by a distance.
            normal.normalize();
        }
        if (vertexRootNode != nullptr && vertexWeight != 0.0f)
            vertexResponse->recordContact(point - vertexPosition, velocity * vertexWeight, normal,
                                          depth * vertexWeight, vertexMaterial, material);
        // The negative face weight turns the push round: a depth of -0.2 with weights 0.75 and
        // -0.25 moves the vertex side 0.15 along the normal and the face side 0.05 against it.
        if (faceNode != nullptr && faceWeight != 0.0f)
            faceResponse->recordContact(point - facePosition, velocity * faceWeight, normal, depth * faceWeight,
                                        material, vertexMaterial);
    }
}

} // namespace tovi::kov2::world
