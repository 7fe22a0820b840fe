// The point response: the first hit along a swept point among faces,
// terrain and water; shots and the soldiers of their own player.
#include <gtest/gtest.h>

#include "Engine/Core/DebugMessage.h"
#include "PhysicsWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

// Checks how a point body finds the nearest hit along its last step and reports it once. The tests
// place a projectile where its step ends and call the collision tests by hand instead of running a
// whole tick. Faces and terrain compete for one stored hit, which applyCorrection hands to the
// object and then clears. A negative best squared distance stands for no hit. The shot queries are
// installed through a hook outside the fixture, so the test that sets them also has to take them
// out.
constexpr uint32_t c_projectile = 38037;
constexpr uint32_t c_soldier = 38035;

// The cast is unchecked, so the object must have been made with BodyKind::Point.
PointResponse* pointResponseOf(IObject* object) { return static_cast<PointResponse*>(responseOf(object)); }

class PointResponseTest : public ::testing::Test {
protected:
    // A projectile at the position that moved by step during the last tick.
    IObject* shot(const Vec3& position, const Vec3& step)
    {
        IObject* object = world.createBody(BodyKind::Point, position, Vec3(-0.05f, -0.05f, -0.05f),
                                           Vec3(0.05f, 0.05f, 0.05f), projectiles);
        // The response sweeps back from the current position by velocity times tick, so dividing
        // by c_tick makes the sweep exactly step long: it starts at position - step and ends at
        // position.
        physicsNodeOf(object)->setVelocity(step / c_tick);
        return object;
    }

    PhysicsWorld world;
    // Members are initialised in the order they are declared, so world must stay above this line,
    // which already calls it.
    TestTemplate* projectiles = world.makeRecorderTemplate("Shell", c_projectile);
};

TEST_F(PointResponseTest, AProjectileFallingIntoWaterReportsTheSurface)
{
    const float water = 10.0f;
    world.setFlatTerrain(water - 100.0f, 3, water);
    // The step runs from y = 11 down to y = 9 and crosses the water at 10 halfway, 1 m from its
    // start. The ground at -90 is far out of reach.
    IObject* projectile = shot(Vec3(4.0f, water - 1.0f, 6.0f), Vec3(0.0f, -2.0f, 0.0f));
    PointResponse* response = pointResponseOf(projectile);
    response->collisionTestVsTerrain(c_tick);
    // Water has no object behind it; it is told from the ground by material 1, where the ground
    // here has 3.
    EXPECT_EQ(response->getHitObject(), nullptr);
    EXPECT_EQ(response->getHitMaterial(), 1);
    EXPECT_EQ(response->getHitPoint(), Vec3(4.0f, water, 6.0f));
    EXPECT_EQ(response->getHitDistance(), 1.0f);
    // Depth is taken at the end of the step, not at the hit: 10 - 9 = 1.
    EXPECT_EQ(physicsNodeOf(projectile)->getDepthInWater(), 1.0f);

    response->applyCorrection(physicsNodeOf(projectile));
    auto& hits = static_cast<HitRecorder*>(projectile)->hits;
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].otherMaterial, 1);
    EXPECT_EQ(hits[0].normal, Vec3(0.0f, 1.0f, 0.0f));
    // The hit point relative to the projectile's present position: y = 10 - 9 = 1.
    EXPECT_EQ(hits[0].relativePosition, Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_LT(response->getBestHitDistanceSquared(), 0.0f);
    // The first report used up the hit, so a second call without a new collision test must add
    // nothing to the list.
    response->applyCorrection(physicsNodeOf(projectile));
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(PointResponseTest, TheFirstHitAlongTheSweepWinsAndSeeThroughFacesLetShotsPass)
{
    world.setFlatTerrain(0.0f, 7, -50.0f);
    IObject* wall = world.createBody(BodyKind::Static, Vec3(0.0f, 2.0f, 0.0f));
    for (int32_t faceMaterial : {0, 90}) {
        SCOPED_TRACE(faceMaterial);
        PhysicsWorld::boxOf(wall)->faceMaterial = faceMaterial;
        // The sweep goes from y = 4.5 to -0.5. It meets the top of the wall at 2.5 after 2 m and
        // the ground at 0 after 4.5 m, so a solid wall wins and the later terrain test must not
        // replace it.
        IObject* projectile = shot(Vec3(0.0f, -0.5f, 0.0f), Vec3(0.0f, -5.0f, 0.0f));
        PointResponse* response = pointResponseOf(projectile);
        response->collisionTest(projectile, wall, c_tick, 1.0f);
        response->collisionTestVsTerrain(c_tick);
        if (faceMaterial == 0) {
            EXPECT_EQ(response->getHitObject(), wall);
            EXPECT_EQ(response->getHitPoint(), Vec3(0.0f, 2.5f, 0.0f));
        } else {
            // Material 90 lets the shot through, so the wall leaves no hit and the ground behind
            // it is found.
            EXPECT_EQ(response->getHitObject(), nullptr);
            EXPECT_EQ(response->getHitMaterial(), 7);
            EXPECT_EQ(response->getHitPoint(), Vec3(0.0f, 0.0f, 0.0f));
        }
    }
}

// A hit its owner could not take in its own pass waits for a later tick;
// the object hit may be freed by then, and is no hit any more.
TEST_F(PointResponseTest, AHitObjectFreedBeforeTheReportIsNotReported)
{
    world.setFlatTerrain(0.0f, 7, -50.0f);
    IObject* wall = world.createBody(BodyKind::Static, Vec3(0.0f, 2.0f, 0.0f));
    IObject* projectile = shot(Vec3(0.0f, -0.5f, 0.0f), Vec3(0.0f, -5.0f, 0.0f));
    PointResponse* response = pointResponseOf(projectile);
    response->collisionTest(projectile, wall, c_tick, 1.0f);
    ASSERT_EQ(response->getHitObject(), wall);
    // The terrain is not tested here, so the wall is the sole hit that could be reported.
    world.forget(wall);
    wall->removeFromWorld();
    objectManager->processRemovalList();
    EXPECT_EQ(response->getHitObject(), nullptr);
    response->applyCorrection(physicsNodeOf(projectile));
    EXPECT_TRUE(static_cast<HitRecorder*>(projectile)->hits.empty());
    // The lost hit is cleared as well as left unreported, so that it cannot block a hit of a later
    // sweep.
    EXPECT_LT(response->getBestHitDistanceSquared(), 0.0f);
}

// The player who fired every shot controls one soldier; the other soldier
// is seen half a metre behind where it stands.
class ShotQueries : public IShotQueries {
public:
    IPlayer* getFiringPlayer(IObject*) override { return firer; }
    IObject* getControlledObject(IPlayer*) override { return controlled; }
    Vec3 getLagCompensatedPosition(IObject* soldier, IPlayer*) override
    {
        return soldier->getAbsolutePosition() + Vec3(-0.5f, 0.0f, 0.0f);
    }

    IPlayer* firer = nullptr;
    IObject* controlled = nullptr;
};

TEST_F(PointResponseTest, AShotNeverHitsItsOwnSoldierAndSeesOthersWhereItsPlayerSawThem)
{
    TestTemplate* soldiers = world.makeTemplate("Trooper", c_soldier);
    IObject* own = world.createBody(BodyKind::Rigid, Vec3(0.0f, 0.0f, 0.0f), Vec3(-0.3f, -1.0f, -0.3f),
                                    Vec3(0.3f, 1.0f, 0.3f), soldiers);
    IObject* other = world.createBody(BodyKind::Rigid, Vec3(10.5f, 0.0f, 0.0f), Vec3(-0.3f, -1.0f, -0.3f),
                                      Vec3(0.3f, 1.0f, 0.3f), soldiers);
    ShotQueries queries;
    int player = 0;
    // ShotQueries never reads through this pointer; the address of a local merely serves as a
    // non-null identity for the player.
    queries.firer = reinterpret_cast<IPlayer*>(&player);
    queries.controlled = own;
    setShotQueries(&queries);

    // The sweep from z = -1.5 to 0.5 runs through the place where its own soldier stands, z = -0.3
    // to 0.3.
    IObject* pointBlank = shot(Vec3(0.0f, 0.0f, 0.5f), Vec3(0.0f, 0.0f, 2.0f));
    pointResponseOf(pointBlank)->collisionTest(pointBlank, own, c_tick, 1.0f);
    EXPECT_LT(pointResponseOf(pointBlank)->getBestHitDistanceSquared(), 0.0f);

    // The sweep passes x = 10, where the other soldier stood as its firer saw it.
    IObject* passing = shot(Vec3(10.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 2.0f));
    pointResponseOf(passing)->collisionTest(passing, other, c_tick, 1.0f);
    EXPECT_EQ(pointResponseOf(passing)->getHitObject(), other);
    // The shift by half a metre is for the test alone: the soldier itself must not have been
    // moved.
    EXPECT_EQ(other->getAbsolutePosition(), Vec3(10.5f, 0.0f, 0.0f));

    // Without queries the soldier is tested where it stands, x = 10.2 to 10.8, and the same sweep
    // at x = 10 misses. This also drops the pointer to the local queries before they go out of
    // scope.
    setShotQueries(nullptr);
    IObject* unseen = shot(Vec3(10.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 2.0f));
    pointResponseOf(unseen)->collisionTest(unseen, other, c_tick, 1.0f);
    EXPECT_LT(pointResponseOf(unseen)->getBestHitDistanceSquared(), 0.0f);
}

TEST_F(PointResponseTest, APointResponseHasNoChain)
{
    MessageCapture capture;
    IObject* projectile = shot(Vec3(), Vec3());
    IObject* crate = world.createBody(BodyKind::Rigid, Vec3());
    // Both calls must log an error and leave the response without a successor, even though a real
    // response is passed in.
    responseOf(projectile)->setNextToCheck(responseOf(crate));
    responseOf(projectile)->resetNextToCheck();
    EXPECT_EQ(responseOf(projectile)->peekNextToCheck(), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "PointResponsePhysics shouldn't use setNextToCheck"));
    EXPECT_TRUE(capture.contains(DTError, "PointResponsePhysics shouldn't use resetNextToCheck"));
}

} // namespace
