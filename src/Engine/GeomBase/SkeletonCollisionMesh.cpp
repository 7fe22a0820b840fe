#include "Engine/GeomBase/SkeletonCollisionMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassIds.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/Math/BoundingBox.h"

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

BoundingBox boxOf(const BspVertex* points, uint32_t count)
{
    BoundingBox box;
    box.min = box.max = points[0].position;
    for (uint32_t i = 1; i < count; ++i)
        box.expand(points[i].position);
    box.updateRadius();
    return box;
}

Vec3 lower(const Vec3& a, const Vec3& b)
{
    return Vec3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

Vec3 higher(const Vec3& a, const Vec3& b)
{
    return Vec3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

float largestMagnitude(const Vec3& v) { return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z))); }

// False when either box holds a NaN.
bool boxesMeet(const Vec3& lowA, const Vec3& highA, const Vec3& lowB, const Vec3& highB)
{
    return !(highA.x < lowB.x || lowA.x > highB.x || highA.y < lowB.y || lowA.y > highB.y || highA.z < lowB.z ||
             lowA.z > highB.z);
}

bool holds(const Vec3& low, const Vec3& high, const Vec3& p)
{
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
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
    m_pointBounds = boxOf(m_points, SkeletonCollisionMeshTemplate::c_pointCount);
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
    m_pointBounds = boxOf(m_points, SkeletonCollisionMeshTemplate::c_pointCount);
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
    m_reachesKept = false;
    m_boneLimitsKept = false;
    m_sweepKept = false;
    const std::vector<int32_t>& bones = m_skeleton->getCollisionBones();
    m_reaches.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const int32_t index = bones[i];
        if (index < 0 || index >= m_skeleton->getBoneCount())
            return; // the full test reports it
        const Bone& bone = m_skeleton->getBone(index);
        BoneReach& reach = m_reaches[i];
        boneAxis(bone, reach.a, reach.b);
        reach.middle = (reach.a + reach.b) * 0.5f;
        // A bone is hit below its radius, which the squared distance never is
        // for a radius of zero or less. The capsule lies within half the axis
        // plus the radius of the middle; rounding in the distances is left room.
        reach.reach = bone.collisionRadius > 0.0f
                          ? ((reach.b - reach.a).length() * 0.5f + std::sqrt(bone.collisionRadius)) * 1.01f + 0.01f
                          : -1.0f;
        // The capsule's box with the same room as its reach.
        const float room = std::sqrt(bone.collisionRadius) * 1.01f + 0.01f;
        reach.low = lower(reach.a, reach.b) - Vec3(room, room, room);
        reach.high = higher(reach.a, reach.b) + Vec3(room, room, room);
    }
    m_reachesKept = true;
    Vec3 low, high;
    bool any = false;
    for (size_t i = 0; i < bones.size(); ++i) {
        if (!(m_skeleton->getBone(bones[i]).collisionRadius > 0.0f))
            continue;
        const Vec3 a = m_reaches[i].a, b = m_reaches[i].b;
        if (!any) {
            low = high = a;
            any = true;
        }
        for (const Vec3& p : {a, b}) {
            low = lower(p, low);
            high = higher(p, high);
        }
    }
    if (!any)
        return;
    const Vec3 centre = (low + high) * 0.5f;
    float radius = 0.0f;
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& bone = m_skeleton->getBone(bones[i]);
        if (!(bone.collisionRadius > 0.0f))
            continue;
        const Vec3 a = m_reaches[i].a, b = m_reaches[i].b;
        const Vec3 toA = a - centre, toB = b - centre;
        const float far = std::sqrt(std::max(dot(toA, toA), dot(toB, toB))) + std::sqrt(bone.collisionRadius);
        if (!(far <= radius))
            radius = far;
    }
    m_boundCentre = centre;
    m_boundRadius = radius;
    m_boundUsable = true;
}

bool SkeletonCollisionMesh::missesAllBones(const Vec3& start, const Vec3& end, float& margin)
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
    if (m_nearStamp != m_boundStamp || std::memcmp(&m_nearStart, &start, sizeof(Vec3)) != 0)
        keepNearLimit(start, fromStart);
    // Shorter than the start's distance from the sphere (with room for
    // rounding), the segment cannot reach it.
    if (dd < m_nearLimitSquared)
        return true;
    const float slack = 1e-4f * (std::sqrt(dd) + std::sqrt(dot(fromStart, fromStart)));
    margin = slack + 1e-4f * m_boundRadius;
    const float radius = m_boundRadius * 1.01f + 0.01f + slack;
    float s = dd > 0.0f ? dot(fromStart, d) / dd : 0.0f;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    const Vec3 gap = fromStart - d * s;
    // False for NaNs and infinities, which the full test then meets as before.
    return dot(gap, gap) > radius * radius;
}

void SkeletonCollisionMesh::keepNearLimit(const Vec3& start, const Vec3& fromStart)
{
    // A segment from start of length l stays at least |fromStart| - l from the
    // centre; the full test's sphere grows by 1e-4 of l and |fromStart|. The
    // limit leaves 1e-3 of the distance and 0.01 more, far beyond rounding,
    // and none where anything is not finite.
    m_nearStamp = m_boundStamp;
    m_nearStart = start;
    m_boneLimitsKept = false;
    const float away = std::sqrt(dot(fromStart, fromStart));
    const float limit =
        (away * (1.0f - 1e-4f - 1e-3f) - m_boundRadius * 1.01f - 0.02f) / (1.0f + 1e-4f);
    m_nearLimitSquared = std::isfinite(limit) && limit > 0.0f ? limit * limit : -1.0f;
}

bool SkeletonCollisionMesh::keepBoneLimits(const Vec3& start)
{
    if (!m_boundUsable || !m_reachesKept || m_nearStamp != m_boundStamp ||
        std::memcmp(&m_nearStart, &start, sizeof(Vec3)) != 0)
        return false;
    if (m_boneLimitsKept)
        return true;
    // A segment of length l from start stays at least |middle - start| - l
    // from a bone's middle. The full test's room is the reach plus a margin
    // that, for any l below that distance, stays below the one taken here;
    // 1e-3 of the distance and 0.02 more are left for rounding.
    const Vec3 fromStart = m_boundCentre - start;
    const float centreAway = std::sqrt(dot(fromStart, fromStart));
    for (BoneReach& reach : m_reaches) {
        const Vec3 toMiddle = reach.middle - start;
        const float away = std::sqrt(dot(toMiddle, toMiddle));
        const float margin = 1e-4f * (away + centreAway + m_boundRadius);
        const float limit = away * (1.0f - 1e-3f) - reach.reach - margin - 0.02f;
        reach.nearSquared = reach.reach >= 0.0f && std::isfinite(limit) && limit > 0.0f ? limit * limit : -1.0f;
    }
    m_boneLimitsKept = true;
    return true;
}

void SkeletonCollisionMesh::takeFrame(const Mat4& world, const Vec3& start)
{
    // By bits, so the kept values are exactly what the same inputs give.
    if (m_frameKept && std::memcmp(&m_frameWorld, &world, sizeof(Mat4)) == 0 &&
        std::memcmp(&m_frameStart, &start, sizeof(Vec3)) == 0)
        return;
    m_frameWorld = world;
    m_frameStart = start;
    m_frameInverse.setInverseOrthonormal(world);
    m_frameLocalStart = m_frameInverse.transformVector(start - world.getTranslation());
    m_frameKept = true;
    m_sweepKept = false;
    // The inverse is the rotation R transposed, so |inverse v|^2 is at most
    // the largest eigenvalue of R R^T times |v|^2, and that is at most the
    // largest row sum of R R^T's magnitudes (its rows' dot products).
    const Vec3 rows[3] = {world.getRow(0), world.getRow(1), world.getRow(2)};
    float stretch = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < 3; ++j)
            sum += std::fabs(dot(rows[i], rows[j]));
        stretch = std::max(stretch, sum);
    }
    m_frameStretch = std::isfinite(stretch) ? stretch * (1.0f + 1e-4f) : -1.0f;
}

bool SkeletonCollisionMesh::isShortOfBones(const Vec3& direction) const
{
    // The near limit leaves far more room than the rounding of either
    // frame's length, so what passes here the full test rejects too.
    return m_frameStretch >= 0.0f && m_boundUsable && m_boundSkeleton == m_skeleton &&
           m_boundStamp == m_skeleton->getPoseStamp() && m_nearStamp == m_boundStamp &&
           std::memcmp(&m_nearStart, &m_frameLocalStart, sizeof(Vec3)) == 0 &&
           dot(direction, direction) * m_frameStretch < m_nearLimitSquared;
}

bool SkeletonCollisionMesh::isOutOfReach(const Mat4& world, const Vec3& start, const BoundingBox& directions)
{
    if (m_skeleton == nullptr)
        return true;
    // As the first segment from this start would make them: the frame, the
    // bones' sphere and the near limit.
    takeFrame(world, start);
    if (m_boundSkeleton != m_skeleton || m_boundStamp != m_skeleton->getPoseStamp())
        boundBones();
    if (!m_boundUsable)
        return false;
    if (m_nearStamp != m_boundStamp || std::memcmp(&m_nearStart, &m_frameLocalStart, sizeof(Vec3)) != 0)
        keepNearLimit(m_frameLocalStart, m_boundCentre - m_frameLocalStart);
    // The box's farthest corner is at least as long as any direction in it.
    const Vec3& lo = directions.min;
    const Vec3& hi = directions.max;
    const float lengthSquared =
        std::fmax(lo.x * lo.x, hi.x * hi.x) + std::fmax(lo.y * lo.y, hi.y * hi.y) + std::fmax(lo.z * lo.z, hi.z * hi.z);
    if (m_frameStretch >= 0.0f && lengthSquared * m_frameStretch < m_nearLimitSquared)
        return true;
    keepSweep(directions);
    return m_sweepKept && m_sweepBones == 0;
}

void SkeletonCollisionMesh::keepSweep(const BoundingBox& directions)
{
    m_sweepKept = false;
    if (!m_reachesKept || m_reaches.size() > 64)
        return;
    // The directions' box with the start's own zero, brought to the object's
    // frame as a box round the turned one, with room for the rounding of the
    // ends that collide works out one by one.
    const Vec3 zero;
    const Vec3 lo = lower(directions.min, zero), hi = higher(directions.max, zero);
    const Vec3 centre = m_frameLocalStart + m_frameInverse.transformVector((lo + hi) * 0.5f);
    const Vec3 half = m_frameInverse.transformExtent((hi - lo) * 0.5f);
    const float slack = 1e-4f * (largestMagnitude(centre) + largestMagnitude(half)) + 1e-3f;
    m_sweepLow = centre - half - Vec3(slack, slack, slack);
    m_sweepHigh = centre + half + Vec3(slack, slack, slack);
    if (!holds(m_sweepLow, m_sweepHigh, m_frameLocalStart))
        return;
    // A segment inside the box stays farther than the room from a capsule
    // box it does not meet; the room dwarfs any rounding of the distance at
    // these coordinates.
    const float room = 1e-4f * (std::fmax(largestMagnitude(m_sweepLow), largestMagnitude(m_sweepHigh)) +
                                largestMagnitude(m_boundCentre) + m_boundRadius) +
                       0.01f;
    const Vec3 grown(room, room, room);
    uint64_t bones = 0;
    for (size_t i = 0; i < m_reaches.size(); ++i) {
        const BoneReach& reach = m_reaches[i];
        if (reach.reach >= 0.0f && boxesMeet(reach.low - grown, reach.high + grown, m_sweepLow, m_sweepHigh))
            bones |= uint64_t(1) << i;
    }
    m_sweepBones = bones;
    m_sweepKept = true;
}

bool SkeletonCollisionMesh::collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                                    Vec3& position, float&, float& penetration, float& distance, int32_t* material)
{
    if (m_skeleton == nullptr)
        return false;
    // The segment in the object's frame, where the bones are.
    takeFrame(world, start);
    // The vertices of a body sent from one start: after the first, most end
    // here without being brought to the object's frame.
    if (isShortOfBones(direction))
        return false;
    const Vec3 localStart = m_frameLocalStart;
    Vec3 localEnd = localStart + m_frameInverse.transformVector(direction);
    float margin = 0.0f;
    if (missesAllBones(localStart, localEnd, margin))
        return false;

    const std::vector<int32_t>& bones = m_skeleton->getCollisionBones();
    const Vec3 d = localEnd - localStart;
    // The kept axes are those of this pose when the bones' sphere was made
    // for it (missesAllBones makes it first).
    const bool kept = m_reachesKept && m_reaches.size() == bones.size();
    // The body's other vertices come from the same start: the bones too far
    // from it for a segment this long go without the distance below.
    const bool limited = kept && keepBoneLimits(localStart);
    // Ending inside the box isOutOfReach kept, it can reach only the bones
    // whose capsule box meets it.
    const bool swept = kept && m_sweepKept && holds(m_sweepLow, m_sweepHigh, localEnd);
    if (swept && m_sweepBones == 0)
        return false;
    const float dd = dot(d, d);
    for (size_t i = 0; i < bones.size(); ++i) {
        const int32_t index = bones[i];
        if (index < 0 || index >= m_skeleton->getBoneCount())
            return false;
        const Bone& bone = m_skeleton->getBone(index);
        Vec3 a, b;
        if (kept) {
            if (swept && ((m_sweepBones >> i) & 1) == 0)
                continue;
            const BoneReach& reach = m_reaches[i];
            if (limited && dd < reach.nearSquared)
                continue;
            // Far from the sphere round its capsule, the bone's test cannot pass.
            const float room = reach.reach + margin;
            if (!(reach.reach >= 0.0f) || pointSegmentDistanceSquared(reach.middle, localStart, d) > room * room)
                continue;
            a = reach.a;
            b = reach.b;
        } else {
            boneAxis(bone, a, b);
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
