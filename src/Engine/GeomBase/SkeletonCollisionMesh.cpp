#include "Engine/GeomBase/SkeletonCollisionMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// The bone's capsule axis in the object's frame: from its parent's joint
// to its own, moved along itself by its extension.
void boneAxis(const Bone& bone, Vec3& a, Vec3& b)
{
    b = bone.worldMatrix.getTranslation();
    a = bone.parent->worldMatrix.getTranslation();
    if (bone.collisionExtension != 0.0f) {
        Vec3 shift = (b - a) * bone.collisionExtension;
        a += shift;
        b += shift;
    }
}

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

void SkeletonCollisionMesh::boundBones()
{
    // A sphere around every capsule that can be hit: its centre the middle of
    // their axes' box, its radius the farthest axis end plus that bone's reach.
    // A bone with a NaN end never passes its test, so the sphere may leave it
    // out; infinities make the centre or radius infinite or NaN, which skips
    // nothing.
    m_boundSkeleton = m_skeleton;
    m_boundStamp = m_skeleton->getPoseStamp();
    m_boundUsable = false;
    const std::vector<int32_t>& bones = m_skeleton->getCollisionBones();
    Vec3 low, high;
    bool any = false;
    for (int32_t index : bones) {
        if (index < 0 || index >= m_skeleton->getBoneCount())
            return; // the full test reports it
        const Bone& bone = m_skeleton->getBone(index);
        // A bone is hit below its radius, which the squared distance never is
        // for a radius of zero or less.
        if (!(bone.collisionRadius > 0.0f))
            continue;
        Vec3 a, b;
        boneAxis(bone, a, b);
        if (!any) {
            low = high = a;
            any = true;
        }
        for (const Vec3& p : {a, b}) {
            low = Vec3(p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z);
            high = Vec3(p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z);
        }
    }
    if (!any)
        return;
    const Vec3 centre = (low + high) * 0.5f;
    float radius = 0.0f;
    for (int32_t index : bones) {
        const Bone& bone = m_skeleton->getBone(index);
        if (!(bone.collisionRadius > 0.0f))
            continue;
        Vec3 a, b;
        boneAxis(bone, a, b);
        const Vec3 toA = a - centre, toB = b - centre;
        const float far = std::sqrt(std::max(dot(toA, toA), dot(toB, toB))) + std::sqrt(bone.collisionRadius);
        if (!(far <= radius))
            radius = far;
    }
    m_boundCentre = centre;
    m_boundRadius = radius;
    m_boundUsable = true;
}

bool SkeletonCollisionMesh::missesAllBones(const Vec3& start, const Vec3& end)
{
    if (m_boundSkeleton != m_skeleton || m_boundStamp != m_skeleton->getPoseStamp())
        boundBones();
    if (!m_boundUsable)
        return false;
    // Rounding in either distance must not drop a grazing hit: a generous
    // margin, growing with the segment's length and distance.
    const Vec3 d = end - start;
    const Vec3 fromStart = m_boundCentre - start;
    const float dd = dot(d, d);
    const float radius =
        m_boundRadius * 1.01f + 0.01f + 1e-4f * (std::sqrt(dd) + std::sqrt(dot(fromStart, fromStart)));
    float s = dd > 0.0f ? dot(fromStart, d) / dd : 0.0f;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    const Vec3 gap = fromStart - d * s;
    // False for NaNs and infinities, which the full test then meets as before.
    return dot(gap, gap) > radius * radius;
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
    if (missesAllBones(localStart, localEnd))
        return false;

    for (int32_t index : m_skeleton->getCollisionBones()) {
        if (index < 0 || index >= m_skeleton->getBoneCount())
            return false;
        const Bone& bone = m_skeleton->getBone(index);
        Vec3 a, b;
        boneAxis(bone, a, b);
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
