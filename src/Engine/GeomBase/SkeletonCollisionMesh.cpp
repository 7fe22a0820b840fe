#include "Engine/GeomBase/SkeletonCollisionMesh.h"

#include <cmath>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassIds.h"
#include "Engine/GeomBase/GeometryPools.h"

namespace tovi::kov2::geom {

namespace {

// The body points in the object's frame: feet, hips, waist and shoulders.
const Vec3 c_bodyPoints[SkeletonCollisionMeshTemplate::c_pointCount] = {
    {0.0f, -1.0f, 0.0f},  {-0.2f, -0.6f, -0.2f}, {-0.2f, -0.6f, 0.2f}, {0.2f, -0.6f, 0.2f}, {0.2f, -0.6f, -0.2f},
    {-0.2f, 0.0f, -0.4f}, {-0.4f, 0.0f, -0.2f},  {-0.4f, 0.0f, 0.2f},  {-0.2f, 0.0f, 0.4f}, {0.2f, 0.0f, 0.4f},
    {0.4f, 0.0f, 0.2f},   {0.4f, 0.0f, -0.2f},   {0.2f, 0.0f, -0.4f},  {0.0f, 0.8f, -0.4f}, {0.0f, 0.8f, 0.4f},
    {0.4f, 0.8f, 0.0f},   {-0.4f, 0.8f, 0.0f}};

// Moves below the square root of this leave the points where they are, so
// that standing characters do not rewrite them.
constexpr float c_positionThresholdSquared = 0.1f;
// What a hit reports as penetration and distance.
constexpr float c_hitDepth = -0.1f;

} // namespace

SkeletonCollisionMeshTemplate::SkeletonCollisionMeshTemplate()
{
    float radiusSquared = 0.0f;
    for (uint32_t i = 0; i < c_pointCount; ++i) {
        m_points[i].position = c_bodyPoints[i];
        m_points[i].material = c_pointMaterial;
        if (i == 0) {
            m_box.min = m_box.max = c_bodyPoints[0];
        }
        m_box.expand(c_bodyPoints[i]);
        radiusSquared = std::fmax(radiusSquared, c_bodyPoints[i].lengthSquared());
    }
    m_box.updateRadius();
    m_radius = std::sqrt(radiusSquared);
}

IBase* SkeletonCollisionMeshTemplate::queryInterface(uint32_t iid)
{
    return RefCounted::queryInterface(iid == 2 ? IGeometryTemplate::c_iid : iid);
}

IGeometryInstance* SkeletonCollisionMeshTemplate::createGeometry() { return new SkeletonCollisionMesh(this); }

void* SkeletonCollisionMesh::operator new(size_t size) noexcept
{
    return size <= sizeof(SkeletonCollisionMesh) ? skeletonCollisionMeshPool.alloc() : nullptr;
}

void SkeletonCollisionMesh::operator delete(void* memory) { skeletonCollisionMeshPool.free(memory); }

SkeletonCollisionMesh::SkeletonCollisionMesh(SkeletonCollisionMeshTemplate* owner) : m_template(owner)
{
    owner->addRef();
    for (uint32_t i = 0; i < SkeletonCollisionMeshTemplate::c_pointCount; ++i)
        m_points[i] = owner->getPoints()[i];
}

SkeletonCollisionMesh::~SkeletonCollisionMesh() { m_template->release(); }

IBase* SkeletonCollisionMesh::queryInterface(uint32_t iid)
{
    return RefCounted::queryInterface(iid == c_iidGeometryBase ? IGeometryInstance::c_iid : iid);
}

void SkeletonCollisionMesh::setPosition(const Vec3& position)
{
    if (distanceSquared(position, m_position) < c_positionThresholdSquared)
        return;
    m_position = position;
    const BspVertex* points = m_template->getPoints();
    for (uint32_t i = 0; i < SkeletonCollisionMeshTemplate::c_pointCount; ++i) {
        m_points[i].position = points[i].position + position;
        m_points[i].material = points[i].material;
    }
}

bool SkeletonCollisionMesh::collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                                    Vec3& position, float&, float& penetration, float& distance, int32_t* material)
{
    if (m_skeleton == nullptr)
        return false;
    // The segment in the object's frame, where the bones are.
    Mat4 inverse;
    inverse.setInverseOrthonormal(world);
    Vec3 localStart = inverse.transformVector(start - world.getTranslation());
    Vec3 localEnd = localStart + inverse.transformVector(direction);

    for (int32_t index : m_skeleton->getCollisionBones()) {
        if (index < 0 || index >= m_skeleton->getBoneCount())
            return false;
        const Bone& bone = m_skeleton->getBone(index);
        Vec3 b = bone.worldMatrix.getTranslation();
        Vec3 a = bone.parent->worldMatrix.getTranslation();
        if (bone.collisionExtension != 0.0f) {
            Vec3 shift = (b - a) * bone.collisionExtension;
            a += shift;
            b += shift;
        }
        if (!(segmentSegmentDistanceSquared(a, b, localStart, localEnd) < bone.collisionRadius))
            continue;
        position = world.transformVector(b) + world.getTranslation();
        normal = bone.worldMatrix.getRow(0);
        penetration = c_hitDepth;
        distance = c_hitDepth;
        if (material != nullptr)
            *material = bone.collisionMaterial;
        m_lastHitDirection = direction;
        m_lastHitBone = index;
        return true;
    }
    return false;
}

} // namespace tovi::kov2::geom
