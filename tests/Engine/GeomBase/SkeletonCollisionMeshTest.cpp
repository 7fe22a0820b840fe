#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "../BoneAnimation/AnimationFiles.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/SkeletonCollisionMesh.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Vector.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// hips at the origin, spine up to (0, 1, 0), right arm from (0, 1, 0) to (1, 1, 0).
Skeleton body()
{
    std::vector<halvo::test::SkeletonBone> bones = {{"Body Hips", 0xFFFF, Quat(), Vec3(0, 0, 0)},
                                                    {"Body Spine", 0, Quat(), Vec3(0, 1, 0)},
                                                    {"Body Arm", 1, Quat(), Vec3(1, 0, 0)}};
    Skeleton s;
    bool ok = false;
    s.load("body.ske", ok, halvo::test::memoryStream(halvo::test::skeletonFile(2, bones)).get());
    EXPECT_TRUE(ok);
    return s;
}

uint16_t name(const char* n) { return getBoneManager().getBoneNameIndex(n); }

struct Query {
    bool hit = false;
    Vec3 normal, position;
    float auxiliary = 7.0f, penetration = 0.0f, distance = 0.0f;
    int32_t material = -1;
};

Query collide(IVectorCollider* collider, const Mat4& world, const Vec3& start, const Vec3& direction)
{
    Query q;
    q.hit = collider->collide(0, world, start, direction, q.normal, q.position, q.auxiliary, q.penetration,
                              q.distance, &q.material);
    return q;
}

struct SkeletonMesh : ::testing::Test {
    RefPtr<SkeletonCollisionMeshTemplate> meshTemplate{new SkeletonCollisionMeshTemplate()};
    RefPtr<IGeometryInstance> geometry{meshTemplate->createGeometry()};
    ISkeletonCollisionMesh* mesh = queryInterfaceAs<ISkeletonCollisionMesh>(geometry.get());
    IVectorCollider* collider = queryInterfaceAs<IVectorCollider>(geometry.get());
    ICollisionLods* lods = queryInterfaceAs<ICollisionLods>(geometry.get());
};

} // namespace

TEST_F(SkeletonMesh, TemplateHoldsTheBodyPoints)
{
    EXPECT_EQ(meshTemplate->getClassId(), 2661752158u);
    EXPECT_FLOAT_EQ(meshTemplate->getRadius(), 1.0f);
    EXPECT_EQ(meshTemplate->getBoundingBox().min, Vec3(-0.4f, -1.0f, -0.4f));
    EXPECT_EQ(meshTemplate->getBoundingBox().max, Vec3(0.4f, 0.8f, 0.4f));
    ASSERT_NE(lods, nullptr);
    EXPECT_EQ(lods->getVertexCount(), 17u);
    EXPECT_EQ(lods->getFaceCount(), 0u);
    EXPECT_EQ(lods->getFaces(), nullptr);
    EXPECT_EQ(lods->getCollisionLodCount(), 0);
    for (uint32_t i = 0; i < 17; ++i)
        EXPECT_EQ(lods->getVertices()[i].material, 41);
    EXPECT_EQ(lods->getVertices()[16].position, Vec3(-0.4f, 0.8f, 0.0f));
    EXPECT_EQ(geometry->getRenderType(), 1);
    EXPECT_EQ(geometry->getTemplate(), static_cast<IGeometryTemplate*>(meshTemplate.get()));
    for (uint32_t iid : {1u, 0x281f41ffu, 0x492fe0feu, 0xadcbf4fcu, 0xb54616fcu, 0xd0867dfbu})
        EXPECT_NE(geometry->queryInterface(iid), nullptr) << std::hex << iid;
}

TEST_F(SkeletonMesh, SmallMovesLeaveThePointsWhereTheyAre)
{
    mesh->setPosition(Vec3(0.3f, 0, 0)); // 0.09: below the threshold
    EXPECT_EQ(lods->getVertices()[0].position, Vec3(0, -1, 0));
    mesh->setPosition(Vec3(0.32f, 0, 0));
    EXPECT_EQ(lods->getVertices()[0].position, Vec3(0.32f, -1, 0));
    EXPECT_EQ(lods->getVertices()[0].material, 41);
    mesh->setPosition(Vec3(0.32f, 0.3f, 0)); // measured from the stored position
    EXPECT_EQ(lods->getVertices()[0].position, Vec3(0.32f, -1, 0));
}

// The kept box of the points follows them wherever they move.
TEST_F(SkeletonMesh, TheVerticesBoxMovesWithThePoints)
{
    IVertexBounds* bounds = queryInterfaceAs<IVertexBounds>(geometry.get());
    ASSERT_NE(bounds, nullptr);
    for (const Vec3& position : {Vec3(), Vec3(0.1f, 0, 0), Vec3(5, -2, 3), Vec3(-40, 0, 0)}) {
        mesh->setPosition(position);
        const BoundingBox& box = bounds->getVertexBounds();
        Vec3 low = lods->getVertices()[0].position, high = low;
        for (uint32_t i = 0; i < lods->getVertexCount(); ++i) {
            const Vec3& p = lods->getVertices()[i].position;
            low = Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        EXPECT_EQ(box.min, low) << position.x;
        EXPECT_EQ(box.max, high) << position.x;
    }
}

TEST_F(SkeletonMesh, CapsuleTestComparesTheSquaredDistanceWithTheRadius)
{
    Skeleton s = body();
    EXPECT_FALSE(collide(collider, Mat4::identity(), Vec3(0, 0.5f, -1), Vec3(0, 0, 2)).hit); // no skeleton
    mesh->setSkeleton(&s);
    EXPECT_FALSE(collide(collider, Mat4::identity(), Vec3(0, 0.5f, -1), Vec3(0, 0, 2)).hit); // no collision bones
    s.addCollisionBone(name("body spine"), 0.1f, 0.0f, 12);

    // A segment along z passing the spine (hips to (0, 1, 0)) at a distance.
    Query near = collide(collider, Mat4::identity(), Vec3(0.3f, 0.5f, -1), Vec3(0, 0, 2));
    EXPECT_TRUE(near.hit); // 0.09 < 0.1
    EXPECT_FALSE(collide(collider, Mat4::identity(), Vec3(0.32f, 0.5f, -1), Vec3(0, 0, 2)).hit);
    EXPECT_EQ(near.position, Vec3(0, 1, 0));
    EXPECT_EQ(near.normal, Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(near.penetration, -0.1f);
    EXPECT_FLOAT_EQ(near.distance, -0.1f);
    EXPECT_FLOAT_EQ(near.auxiliary, 7.0f);
    EXPECT_EQ(near.material, 12);
    int32_t bone = -2;
    EXPECT_EQ(mesh->getLastHit(bone), Vec3(0, 0, 2));
    EXPECT_EQ(bone, 1);
}

TEST_F(SkeletonMesh, FirstListedBoneWinsAndTheWorldMatrixPlacesTheSegment)
{
    Skeleton s = body();
    mesh->setSkeleton(&s);
    s.addCollisionBone(name("body arm"), 0.5f, 0.0f, 3);
    s.addCollisionBone(name("body spine"), 0.5f, 0.0f, 4);
    // The object turned 90 degrees about y and moved to (10, 0, 0): its
    // local x axis points along world -z.
    Mat4 world;
    world.setIdentity();
    world.setRotationY(90.0f);
    world.setRow(3, Vec3(10, 0, 0));
    // Through both capsules near the shoulder: the arm is listed first.
    Query q = collide(collider, world, Vec3(10, 1.1f, 1), Vec3(0, 0, -2));
    ASSERT_TRUE(q.hit);
    EXPECT_EQ(q.material, 3);
    Vec3 hand = world.transformPoint(Vec3(1, 1, 0));
    EXPECT_NEAR(q.position.x, hand.x, 1e-5f);
    EXPECT_NEAR(q.position.z, hand.z, 1e-5f);
    EXPECT_EQ(q.normal, Vec3(1, 0, 0)); // object space, unturned
}

TEST_F(SkeletonMesh, ExtensionShiftsTheCapsuleAlongItsBone)
{
    Skeleton s = body();
    mesh->setSkeleton(&s);
    s.addCollisionBone(name("body spine"), 0.01f, 0.5f, 1);
    // The spine capsule now runs from (0, 0.5, 0) to (0, 1.5, 0).
    EXPECT_TRUE(collide(collider, Mat4::identity(), Vec3(0, 1.4f, -1), Vec3(0, 0, 2)).hit);
    EXPECT_FALSE(collide(collider, Mat4::identity(), Vec3(0, 0.3f, -1), Vec3(0, 0, 2)).hit);
}

// The sphere around the capsules only skips segments no bone test passes:
// random and grazing segments (a hair inside and outside each capsule, near
// and far, short and long) give what testing every listed bone gives.
TEST_F(SkeletonMesh, TheBoundingSphereNeverSkipsAHit)
{
    Skeleton s = body();
    mesh->setSkeleton(&s);
    s.addCollisionBone(name("body arm"), 0.04f, 0.25f, 3);
    s.addCollisionBone(name("body spine"), 0.09f, 0.0f, 4);
    s.addCollisionBone(name("body arm"), 0.0f, 0.0f, 5); // radius zero: never hit
    Mat4 world;
    world.setIdentity();
    world.setRotationY(30.0f);
    world.setRow(3, Vec3(100, 20, -50));
    Mat4 inverse;
    inverse.setInverseOrthonormal(world);

    // The first listed bone that passes, as the mesh has always chosen it.
    auto reference = [&](const Vec3& start, const Vec3& direction) {
        Vec3 a0 = inverse.transformVector(start - world.getTranslation());
        Vec3 a1 = a0 + inverse.transformVector(direction);
        for (int32_t index : s.getCollisionBones()) {
            const Bone& bone = s.getBone(index);
            Vec3 b = bone.worldMatrix.getTranslation();
            Vec3 a = bone.parent->worldMatrix.getTranslation();
            Vec3 shift = (b - a) * bone.collisionExtension;
            if (bone.collisionExtension != 0.0f) {
                a += shift;
                b += shift;
            }
            if (segmentSegmentDistanceSquared(a, b, a0, a1) < bone.collisionRadius)
                return bone.collisionMaterial;
        }
        return -1;
    };
    uint32_t state = 12345;
    auto random = [&](float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * float(state >> 8) / float(1u << 24);
    };
    int hits = 0, grazing = 0;
    for (int i = 0; i < 20000; ++i) {
        // Local segments: a point near the body, a direction, a length from a hand's width to 300 units.
        Vec3 through(random(-1.5f, 2.0f), random(-1.0f, 2.5f), random(-1.5f, 1.5f));
        Vec3 along(random(-1, 1), random(-1, 1), random(-1, 1));
        if (along.lengthSquared() < 1e-4f)
            continue;
        along.normalize();
        const float length = i % 3 == 0 ? random(0.05f, 2.0f) : random(2.0f, 300.0f);
        Vec3 localStart = through - along * (length * random(0.0f, 1.0f));
        // Every other one touches a capsule's end cap from any side (the
        // farthest of them touch the sphere), a hair inside or outside.
        if (i % 2 == 1) {
            const Bone& bone = s.getBone(s.getCollisionBones()[size_t(i / 2) % 2]);
            Vec3 b = bone.worldMatrix.getTranslation();
            Vec3 a = bone.parent->worldMatrix.getTranslation();
            Vec3 shift = (b - a) * bone.collisionExtension;
            const Vec3 cap = (i / 4) % 2 == 0 ? a + shift : b + shift;
            Vec3 out(random(-1, 1), random(-1, 1), random(-1, 1));
            if (out.lengthSquared() < 1e-2f)
                continue;
            out.normalize();
            Vec3 across;
            across.cross(out, along);
            if (across.lengthSquared() < 1e-2f)
                continue;
            across.normalize();
            along = across;
            const Vec3 touch = cap + out * (std::sqrt(bone.collisionRadius) * (1.0f + random(-1e-3f, 1e-3f)));
            localStart = touch - along * (length * random(0.0f, 1.0f));
            ++grazing;
        }
        const Vec3 start = world.transformPoint(localStart);
        const Vec3 direction = world.transformVector(along * length);
        const int32_t expected = reference(start, direction);
        const Query q = collide(collider, world, start, direction);
        ASSERT_EQ(q.hit, expected >= 0) << i;
        if (q.hit) {
            ASSERT_EQ(q.material, expected) << i;
        }
        hits += q.hit ? 1 : 0;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(grazing, 5000);

    // A body's vertices are swept from one start under one matrix, one call
    // each, as the collision response tests them; starts near and far, and
    // the matrix turned between the bodies (and scaled for some: the mesh
    // takes the transpose for its inverse all the same). Where the mesh
    // rules out a body's sweeps up to the longest at once, none hits.
    ISegmentReach* reach = queryInterfaceAs<ISegmentReach>(geometry.get());
    ASSERT_NE(reach, nullptr);
    auto boxOf = [](const Vec3* directions, size_t count) {
        BoundingBox box;
        box.min = box.max = directions[0];
        for (size_t i = 1; i < count; ++i)
            box.expand(directions[i]);
        return box;
    };
    int fanHits = 0, ruledOut = 0, strays = 0;
    for (int body = 0; body < 400; ++body) {
        if (body % 50 == 0) {
            world.setRotationY(random(0.0f, 360.0f));
            if (body % 200 == 100)
                world.scale(Vec3(1.5f, 0.5f, 1.0f));
            inverse.setInverseOrthonormal(world);
        }
        const float away = body % 4 == 0 ? random(0.0f, 1.5f) : random(1.5f, 40.0f);
        Vec3 from(random(-1, 1), random(-1, 1), random(-1, 1));
        if (from.lengthSquared() < 1e-4f)
            continue;
        from.normalize();
        const Vec3 start = world.transformPoint(Vec3(0, 1, 0) + from * away);
        // Twelve vertices of a body; the thirteenth leaves their box (a
        // caller that asks beyond what it ruled out gets the full test).
        Vec3 directions[13];
        for (Vec3& direction : directions) {
            const Vec3 toward = Vec3(random(-0.5f, 1.2f), random(-0.2f, 1.2f), random(-0.3f, 0.3f)) - from * away;
            // Most sweeps of a body end well short of the other.
            direction = world.transformVector(toward * (body % 2 == 0 ? random(0.3f, 1.3f) : random(0.01f, 0.9f)));
        }
        directions[12] = world.transformVector(Vec3(random(-0.5f, 1.2f), random(-0.2f, 1.2f), 0) - from * away);
        const BoundingBox box = boxOf(directions, 12);
        const bool out = reach->isOutOfReach(world, start, box);
        ruledOut += out ? 1 : 0;
        for (int vertex = 0; vertex < 13; ++vertex) {
            const Vec3& direction = directions[vertex];
            const bool inside = vertex < 12;
            const bool boxed = box.min.x <= direction.x && direction.x <= box.max.x && box.min.y <= direction.y &&
                               direction.y <= box.max.y && box.min.z <= direction.z && direction.z <= box.max.z;
            strays += !inside && !boxed && reference(start, direction) >= 0 ? 1 : 0;
            const int32_t expected = reference(start, direction);
            ASSERT_FALSE(inside && out && expected >= 0) << body;
            const Query q = collide(collider, world, start, direction);
            ASSERT_EQ(q.hit, expected >= 0) << body << " " << vertex;
            if (q.hit) {
                ASSERT_EQ(q.material, expected) << body << " " << vertex;
            }
            fanHits += q.hit ? 1 : 0;
        }
    }
    EXPECT_GT(fanHits, 200);
    EXPECT_GT(ruledOut, 100);
    EXPECT_GT(strays, 20);

    // A new pose moves the sphere with the bones: the spine now reaches up to y = 5.
    const Vec3 high = world.transformPoint(Vec3(0.2f, 4.5f, -1)), across = world.transformVector(Vec3(0, 0, 2));
    EXPECT_FALSE(collide(collider, world, high, across).hit);
    Mat4 raised = s.getWorldMatrix(s.findBone(name("body spine")));
    raised.setRow(3, Vec3(0, 5, 0));
    s.setWorldMatrix(s.findBone(name("body spine")), raised);
    ASSERT_GE(reference(high, across), 0);
    EXPECT_EQ(collide(collider, world, high, across).material, reference(high, across));
    EXPECT_FALSE(reach->isOutOfReach(world, high, boxOf(&across, 1)));
    // Broken input gets what the bone tests give it.
    const float nan = std::nanf("");
    for (const auto& [start, direction] : {std::pair{Vec3(nan, 0, 0), Vec3(0, 0, 1)},
                                           std::pair{Vec3(100, 21, -50), Vec3(INFINITY, 0, 0)},
                                           std::pair{Vec3(100, 21, -50), Vec3(0, -INFINITY, 0)}})
        EXPECT_EQ(collide(collider, world, start, direction).hit, reference(start, direction) >= 0);
}

TEST(SkeletonMeshPool, GeometriesComeFromTheModulePool)
{
    // The engine's start made the pool.
    uint32_t before = skeletonCollisionMeshPool.getLiveCount();
    RefPtr<SkeletonCollisionMeshTemplate> owner(new SkeletonCollisionMeshTemplate());
    RefPtr<IGeometryInstance> a(owner->createGeometry());
    RefPtr<IGeometryInstance> b(owner->createGeometry());
    EXPECT_EQ(skeletonCollisionMeshPool.getLiveCount(), before + 2);
    a.reset();
    b.reset();
    EXPECT_EQ(skeletonCollisionMeshPool.getLiveCount(), before);
}
