/*
 * Colliders: what a moving point can hit. A collider intersects a segment
 * (a start point and a displacement) with its faces and reports the contact
 * point, the surface normal, how deep the segment's end lies behind the
 * face and the surface material. Collision meshes, the geometry instances
 * that carry them and the terrains answer IVectorCollider; a geometry
 * instance also answers ICollisionLods with its collision vertices and
 * levels of detail:
 *
 *     geom::IVectorCollider* faces = ...;   // the other object's geometry, asked for c_iid
 *     int32_t material = -1;
 *     if (faces->collide(0, other->getAbsoluteMatrix(), start, delta, normal, point, aux, depth, distance,
 *                        &material)) ...
 *
 * Collision meshes are made by class id (the GeomCollision module registers
 * them) and read their own data from a stream through IStreamable:
 *
 *     IVectorCollider* mesh = createInstance(classId, IVectorCollider::c_iid);
 *     IStreamable* data = queryInterfaceAs<IStreamable>(mesh);
 *     if (data != nullptr && !data->load(stream)) ...   // the mesh said why
 *
 * A geometry drawn with a scale of its own brackets the one query it forwards
 * with a ScopedCollisionQueryScale, and the mesh tests against its scaled
 * faces. The world's physics only calls these.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::geom {

// A collision vertex in the object's own frame with the material of its faces.
struct BspVertex {
    Vec3 position;
    uint16_t material = 0;
    uint16_t padding = 0;
};
static_assert(sizeof(BspVertex) == 16, "collision vertices are 16-byte records in mesh files");

// A triangle of a collision mesh: three vertex indexes and its material.
struct CollisionFace {
    uint16_t vertices[3] = {0, 0, 0};
    uint16_t material = 0;
};
static_assert(sizeof(CollisionFace) == 8, "collision faces are 8-byte records in mesh files");

// Faces whose material lets projectiles through when the caller passes material 0.
constexpr int32_t c_materialSeeThrough = 90;

class IVectorCollider : public IBase {
public:
    static constexpr uint32_t c_iid = 0xb54616fc;

    // Intersects the segment start .. start + direction with the collider
    // placed by world. On a hit: the world normal and point, the depth of the
    // segment's end behind the face (<= 0), and in distance the comparison
    // value (minus the distance from the hit to the segment's end); material,
    // when given, receives the face's material (a caller's 0 skips the
    // see-through faces). auxiliary is written by some colliders only.
    virtual bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                         Vec3& position, float& auxiliary, float& penetration, float& distance,
                         int32_t* material) = 0;

protected:
    ~IVectorCollider() = default;
};

// A collider that can rule out at once every segment from a start within a
// box of directions: a body's vertices are swept from one start, and against
// a nearby object most sweeps end short of its faces or beside them.
class ISegmentReach : public IBase {
public:
    static constexpr uint32_t c_iid = 0x2a6b51fe;

    // True when collide, given this world and start, would report no hit for
    // any direction within directions (min .. max in the world's axes; the
    // radii are not read). The collider may keep what it learns for the
    // collides that follow with the same world and start.
    virtual bool isOutOfReach(const Mat4& world, const Vec3& start, const BoundingBox& directions) = 0;

protected:
    ~ISegmentReach() = default;
};

// Collision vertices whose box their owner keeps up to date: a body swept
// against a collider is bounded without visiting each vertex.
class IVertexBounds : public IBase {
public:
    static constexpr uint32_t c_iid = 0x2a6b5200;

    // A box in the mesh's frame holding every vertex getVertices gives now.
    virtual const BoundingBox& getVertexBounds() = 0;

protected:
    ~IVertexBounds() = default;
};

// A collider, or any object, that reads and writes its own stream data.
class IStreamable : public IBase {
public:
    static constexpr uint32_t c_iid = 0x53ce75fe;
    static constexpr uint32_t c_iidAlt = 2;

    virtual uint32_t getClassId() = 0;
    // False on data it refuses (a wrong version, counts the stream cannot
    // hold); the reason is logged.
    virtual bool load(IStream* stream) = 0;
    virtual bool save(IStream* stream) = 0;
    virtual bool isStreamable() = 0;

protected:
    ~IStreamable() = default;
};

class ICollisionLods : public IBase {
public:
    static constexpr uint32_t c_iid = 0xd0867dfb;

    // The collision level every instance of the geometry uses.
    virtual void setCollisionLod(int32_t lod) = 0;
    virtual int32_t getCollisionLod() = 0;
    virtual int32_t getCollisionLodCount() = 0;
    // The current level's vertices and faces; 0 and null without a collision mesh.
    virtual uint32_t getVertexCount() = 0;
    virtual const BspVertex* getVertices() = 0;
    virtual uint32_t getFaceCount() = 0;
    virtual const CollisionFace* getFaces() = 0;

protected:
    ~ICollisionLods() = default;
};

// The scale of the one collision query running now, process-wide: set by a
// scaled geometry around the query it forwards, read by the collision mesh.
struct CollisionQueryScale {
    bool enabled = false;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};
extern CollisionQueryScale collisionQueryScale;

// Sets the scale for its lifetime (one query; main thread only).
class ScopedCollisionQueryScale {
public:
    explicit ScopedCollisionQueryScale(const Vec3& scale)
    {
        collisionQueryScale.enabled = true;
        collisionQueryScale.scale = scale;
    }
    ~ScopedCollisionQueryScale() { collisionQueryScale.enabled = false; }
    ScopedCollisionQueryScale(const ScopedCollisionQueryScale&) = delete;
    ScopedCollisionQueryScale& operator=(const ScopedCollisionQueryScale&) = delete;
};

} // namespace tovi::kov2::geom
