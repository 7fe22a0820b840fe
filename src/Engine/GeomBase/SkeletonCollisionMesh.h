/*
 * The collision geometry of animated characters. It draws nothing; it
 * offers 17 fixed body points (moved with the character) for point
 * collisions, and answers segment queries against the collision bones of
 * the character's skeleton, each bone a capsule around the segment from its
 * parent's joint to its own:
 *
 *     GeometryTemplate.create SkeletonCollisionMesh Body     (script)
 *
 *     auto* mesh = queryInterfaceAs<ISkeletonCollisionMesh>(geometry);
 *     mesh->setSkeleton(skeleton);                 // the owner's, not counted
 *     mesh->setPosition(position);                 // every update
 *     collider->collide(0, matrix, start, delta, normal, point, aux, depth, distance, &material);
 *
 * Kept as the design has it: a bone is hit when the squared distance of
 * the segment from its axis is below the bone's radius (the radius itself,
 * not its square); the first listed bone that passes wins, not the
 * nearest; the normal is the bone's row 0 in the object's frame.
 */
#pragma once

#include <vector>

#include <cstdint>
#include <string>

#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/PlainGeometryInstance.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::geom {

class Skeleton;

class ISkeletonCollisionMesh : public IBase {
public:
    static constexpr uint32_t c_iid = 0x281f41ff;

    // The skeleton whose collision bones the queries test, or null.
    virtual void setSkeleton(const Skeleton* skeleton) = 0;
    // Kept for its slot; does nothing.
    virtual void unused() = 0;
    // The direction of the last query that hit, and in bone that bone (-1: none yet).
    virtual const Vec3& getLastHit(int32_t& bone) = 0;
    // Moves the body points; moves below sqrt(0.1) are ignored.
    virtual void setPosition(const Vec3& position) = 0;

protected:
    ~ISkeletonCollisionMesh() = default;
};

class SkeletonCollisionMeshTemplate final : public RefCounted<IGeometryTemplate> {
public:
    static constexpr uint32_t c_classId = 2661752158u;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.SkeletonCollisionMesh";
    static constexpr uint32_t c_pointCount = 17;
    static constexpr uint16_t c_pointMaterial = 41;

    SkeletonCollisionMeshTemplate();

    IBase* queryInterface(uint32_t iid) override;

    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    // Null when the geometry pool does not exist.
    IGeometryInstance* createGeometry() override;

    const BoundingBox& getBoundingBox() const { return m_box; }
    float getRadius() const { return m_radius; }
    const BspVertex* getPoints() const { return m_points; }

private:
    std::string m_name;
    BoundingBox m_box;
    float m_radius = 0.0f;
    BspVertex m_points[c_pointCount];
};

class SkeletonCollisionMesh final
    : public RefCounted<PlainGeometryInstance, ISkeletonCollisionMesh, IVectorCollider, ISegmentReach, ICollisionLods,
                        IVertexBounds> {
public:
    // Geometries come from the module's pool of skeleton collision geometries.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    explicit SkeletonCollisionMesh(SkeletonCollisionMeshTemplate* owner);

    IBase* queryInterface(uint32_t iid) override;

    void render(rend::IRenderView*, IDrawContext*) override {}
    int32_t getRenderType() override { return 1; }
    bool acceptsContext(IDrawContext*) override { return true; }
    IGeometryTemplate* getTemplate() override { return m_template; }
    const BoundingBox* getBoundingBox() override { return &m_template->getBoundingBox(); }
    float getRadius() override { return m_template->getRadius(); }
    void setTransform(const Mat4*) override {}

    void setSkeleton(const Skeleton* skeleton) override { m_skeleton = skeleton; }
    void unused() override {}
    const Vec3& getLastHit(int32_t& bone) override
    {
        bone = m_lastHitBone;
        return m_lastHitDirection;
    }
    void setPosition(const Vec3& position) override;

    // The segment start .. start + direction against the collision bones;
    // flag and auxiliary are not used.
    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;

    bool isOutOfReach(const Mat4& world, const Vec3& start, const BoundingBox& directions) override;
    const BoundingBox& getVertexBounds() override { return m_pointBounds; }

    void setCollisionLod(int32_t) override {}
    int32_t getCollisionLod() override { return 0; }
    int32_t getCollisionLodCount() override { return 0; }
    uint32_t getVertexCount() override { return SkeletonCollisionMeshTemplate::c_pointCount; }
    const BspVertex* getVertices() override { return m_points; }
    uint32_t getFaceCount() override { return 0; }
    const CollisionFace* getFaces() override { return nullptr; }

private:
    ~SkeletonCollisionMesh() override;

    // True when the segment (in the object's frame) passes outside a sphere
    // around every bone that can be hit, so no bone test could pass; else
    // margin is what rounding may take off distances along the segment.
    bool missesAllBones(const Vec3& start, const Vec3& end, float& margin);
    // The sphere of the skeleton's present pose.
    void boundBones();
    // The squared length below which a segment from start misses the bones' sphere.
    void keepNearLimit(const Vec3& start, const Vec3& fromStart);
    // Makes the bones' near limits for start when the near limit is kept for
    // it; false when it is not.
    bool keepBoneLimits(const Vec3& start);
    // The bones whose capsule a segment within the kept frame's box of
    // directions could reach.
    void keepSweep(const BoundingBox& directions);
    // Brings the kept frame to the world matrix and start given.
    void takeFrame(const Mat4& world, const Vec3& start);
    // True when a segment from the kept start along direction (in the world)
    // is too short to reach the bones' sphere kept for that start and pose.
    bool isShortOfBones(const Vec3& direction) const;

    SkeletonCollisionMeshTemplate* m_template;
    const Skeleton* m_skeleton = nullptr;
    Vec3 m_position;
    Vec3 m_lastHitDirection;
    int32_t m_lastHitBone = -1;
    BspVertex m_points[SkeletonCollisionMeshTemplate::c_pointCount];
    BoundingBox m_pointBounds;
    // The bones' sphere, kept for the skeleton and pose stamp it was made from.
    const Skeleton* m_boundSkeleton = nullptr;
    uint64_t m_boundStamp = 0;
    bool m_boundUsable = false;
    Vec3 m_boundCentre;
    float m_boundRadius = 0.0f;
    // Each collision bone's axis for the same pose, and a sphere around its
    // capsule with room for rounding (reach below 0: the bone is never hit).
    // nearSquared: the squared length below which a segment from the near
    // start (m_nearStart) cannot reach that sphere, below 0 for none.
    // low .. high: a box round the capsule with the same room.
    struct BoneReach {
        Vec3 a, b, middle, low, high;
        float reach;
        float nearSquared;
    };
    std::vector<BoneReach> m_reaches;
    bool m_reachesKept = false;
    // The reaches' nearSquared hold for the near start and stamp.
    bool m_boneLimitsKept = false;
    // keepNearLimit's answer for a start and the sphere of a pose stamp.
    uint64_t m_nearStamp = 0;
    Vec3 m_nearStart;
    float m_nearLimitSquared = -1.0f;
    // A body tested against this mesh sends each of its vertices from one
    // start with one world matrix: their inverse and the start in the
    // object's frame are kept for the next call with the same bits.
    bool m_frameKept = false;
    Mat4 m_frameWorld;
    Vec3 m_frameStart;
    Mat4 m_frameInverse;
    Vec3 m_frameLocalStart;
    // How much the frame's inverse may lengthen a vector, squared (with room
    // for rounding); below 0 when no bound is known.
    float m_frameStretch = -1.0f;
    // For the kept frame and pose: a box in the object's frame holding the
    // start and every end within the directions isOutOfReach was given, and
    // the bones (by their place in the list) whose capsule box it meets; a
    // segment from the start ending in the box can hit no other bone.
    bool m_sweepKept = false;
    Vec3 m_sweepLow, m_sweepHigh;
    uint64_t m_sweepBones = 0;
};

} // namespace tovi::kov2::geom
