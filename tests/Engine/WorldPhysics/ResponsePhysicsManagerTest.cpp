// The collision pass: its lists, the pairs it tests and skips, children
// reached through their root, the single-object pass.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "Engine/WorldPhysics/ResponsePhysicsManager.h"
#include "PhysicsWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

// Exercises the collision pass through the global manager, which needs a living PhysicsWorld, so
// each test makes its own. Bodies enter the manager's lists as they are created, and the tests
// follow them by walking the list links or by watching what a tick does to positions, to the count
// of tested vertices and to the count of sphere queries. Those counters keep running, so they are
// compared with a value taken just before. A child leaves the rigid list while it has a parent and
// is handled through its root.
std::vector<IObject*> rigidListed()
{
    std::vector<IObject*> objects;
    const ResponseList& list = static_cast<ResponsePhysicsManager*>(responsePhysicsManager)->rigidList();
    for (IResponsePhysics* r = list.first(); r != nullptr; r = r->m_listLinks.next)
        objects.push_back(r->getObject());
    return objects;
}

TEST(ResponseList, ARemovedResponseCannotBeRemovedOrAppendedTwice)
{
    PhysicsWorld world;
    IObject* a = world.createBody(BodyKind::Rigid, Vec3());
    IObject* b = world.createBody(BodyKind::Rigid, Vec3());
    IObject* c = world.createBody(BodyKind::Rigid, Vec3());
    EXPECT_EQ(rigidListed(), (std::vector<IObject*>{a, b, c}));

    // b keeps its old links to a and c; a second removal must not relink them.
    responsePhysicsManager->removeObject(b);
    responsePhysicsManager->removeObject(a);
    // By now a is off the list too, so following the old links of b would tie c to a response that
    // is no longer listed. The list must still be c alone.
    responsePhysicsManager->removeObject(b);
    EXPECT_EQ(rigidListed(), (std::vector<IObject*>{c}));
    responsePhysicsManager->removeObject(c);
    EXPECT_TRUE(rigidListed().empty());

    // Appending the tail again would link it to itself.
    responsePhysicsManager->addObject(a);
    // This has to be ignored: a is the tail at this moment, and linked to itself the walk in
    // rigidListed would never end.
    responsePhysicsManager->addObject(a);
    responsePhysicsManager->addObject(b);
    EXPECT_EQ(rigidListed(), (std::vector<IObject*>{a, b}));
    const ResponseList& list = static_cast<ResponsePhysicsManager*>(responsePhysicsManager)->rigidList();
    // The tail must be right as well as the forward links, since the next response is appended to
    // it.
    EXPECT_EQ(list.last(), responseOf(b));
}

// A response of a class the manager does not know.
class OddResponse : public StaticResponse {
public:
    // The manager sorts by this id and not by the C++ type, so deriving from StaticResponse does
    // not make the response known.
    int32_t getClassId() override { return 12345; }
};

TEST(ResponsePhysicsManager, ListsResponsesByClass)
{
    PhysicsWorld world;
    MessageCapture capture;
    IObject* wall = world.createBody(BodyKind::Static, Vec3());
    IObject* shell = world.createBody(BodyKind::Point, Vec3());
    EXPECT_TRUE(rigidListed().empty());
    const ResponseList& points = static_cast<ResponsePhysicsManager*>(responsePhysicsManager)->pointList();
    EXPECT_EQ(points.first(), responseOf(shell));
    // A static body is on no list, as it has nothing to start a test for; it is met as the other
    // half of a pair.
    EXPECT_EQ(responseOf(wall)->m_listLinks.list, nullptr);

    auto* odd = new OddResponse();
    wall->setComponent(c_iidResponsePhysics, odd);
    // Gives back the reference that came with new. The wall holds its own, which keeps odd alive
    // for the checks below.
    odd->release();
    responsePhysicsManager->addObject(wall);
    EXPECT_TRUE(capture.contains(DTDebug, "Unknown ClassID in addObject()"));
    EXPECT_EQ(odd->m_listLinks.list, nullptr);
}

TEST(ResponsePhysicsManager, ObjectsThatShareAGroupBitPassThroughEachOther)
{
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        PhysicsWorld world;
        IObject* floor = world.createBody(BodyKind::Static, Vec3());
        IObject* crate = world.createBody(BodyKind::Rigid, Vec3(0.0f, 0.9f, 0.0f));
        // 0x6 has bits 1 and 2. The crate's 0x4 shares bit 2 and passes through; 0x8 shares none
        // and collides. One common bit is enough.
        responseOf(floor)->addToCollisionGroup(0x6);
        responseOf(crate)->addToCollisionGroup(shared ? 0x4 : 0x8);
        PhysicsWorld::tick();
        // The crate's bottom at 0.4 is 0.1 below the floor's top at 0.5. The static floor does not
        // give way, so the crate takes all of it and ends at 1.0.
        EXPECT_NEAR(crate->getAbsolutePosition().y, shared ? 0.9f : 1.0f, 1e-5f);
    }
}

TEST(ResponsePhysicsManager, TwoRestingBodiesAreNotTestedUntilOneWakes)
{
    PhysicsWorld world;
    IObject* lower = world.createBody(BodyKind::Rigid, Vec3());
    IObject* upper = world.createBody(BodyKind::Rigid, Vec3(0.0f, 0.9f, 0.0f));
    for (IObject* crate : {lower, upper})
        physicsNodeOf(crate)->putToRest();
    // The boxes overlap by 0.1, so a test of the pair would raise this count and push them apart.
    uint32_t tested = collisionStatistics.verticesTested;
    PhysicsWorld::tick();
    EXPECT_EQ(collisionStatistics.verticesTested, tested);
    EXPECT_EQ(upper->getAbsolutePosition().y, 0.9f);

    // One waking body is enough for the pair to be tested again.
    physicsNodeOf(upper)->wakeUp();
    PhysicsWorld::tick();
    EXPECT_GT(collisionStatistics.verticesTested, tested);
    EXPECT_GT(upper->getAbsolutePosition().y, 0.9f);
}

TEST(ResponsePhysicsManager, AChildIsReachedThroughItsRootAndQueriesOnlyWhenAsked)
{
    PhysicsWorld world;
    IObject* tank = world.createBody(BodyKind::Rigid, Vec3(0.0f, 5.0f, 0.0f));
    IObject* turret = world.createBody(BodyKind::Rigid, Vec3(0.0f, 5.0f, 0.0f));
    world.createBody(BodyKind::Static, Vec3(0.0f, 6.3f, 0.0f));
    tank->addChild(turret);
    // The position is now relative to the tank, so the turret spans y = 5.4 to 6.4 and reaches the
    // roof, which begins at 5.8. The tank itself ends at 5.5 and touches nothing.
    turret->setPosition(Vec3(0.0f, 0.9f, 0.0f));
    EXPECT_EQ(rigidListed(), (std::vector<IObject*>{tank}));

    int queries = ScanningCuller::sphereQueries();
    uint32_t tested = collisionStatistics.verticesTested;
    PhysicsWorld::tick();
    // One query serves the tank and its turret together.
    EXPECT_EQ(ScanningCuller::sphereQueries(), queries + 1);
    // The turret, reaching into the roof above it, was tested and pushed the tank down.
    EXPECT_GT(collisionStatistics.verticesTested, tested);
    EXPECT_LT(tank->getAbsolutePosition().y, 5.0f);

    // The request holds for one pass: the first update makes a query and the second works without
    // one.
    responsePhysicsManager->requestNewQuery();
    responsePhysicsManager->update(c_tick, turret);
    EXPECT_EQ(ScanningCuller::sphereQueries(), queries + 2);
    responsePhysicsManager->update(c_tick, turret);
    EXPECT_EQ(ScanningCuller::sphereQueries(), queries + 2);
    tank->removeChild(turret);
    // Once detached, the turret is a root again and joins the end of the list.
    EXPECT_EQ(rigidListed(), (std::vector<IObject*>{tank, turret}));
}

TEST(ResponsePhysicsManager, TheSingleObjectPassOnlyResetsAnObjectWithoutANode)
{
    PhysicsWorld world;
    MessageCapture capture;
    IObject* crate = world.createBody(BodyKind::Rigid, Vec3());
    // The node must leave its manager first, since it is looked up through the component that the
    // next line clears.
    physicsNodeManager->removeNode(physicsNodeOf(crate));
    crate->setComponent(c_iidPhysicsNode, nullptr);
    responsePhysicsManager->update(c_tick, crate);
    EXPECT_TRUE(capture.contains(
        DTWarning, "Making a seprarate collisionDetection test for not physicsNode object; only resetting."));
}

TEST(ResponsePhysicsManager, AProjectileOfThePointListHitsTheWaterInAWholePass)
{
    PhysicsWorld world;
    world.setFlatTerrain(-20.0f, 2, 0.0f);
    IObject* shell = world.createBody(BodyKind::Point, Vec3(0.0f, 0.5f, 0.0f), Vec3(-0.1f, -0.1f, -0.1f),
                                      Vec3(0.1f, 0.1f, 0.1f), world.makeRecorderTemplate("Shell", 38037));
    // At 30 m/s the shell covers 1 m in a tick, from 0.5 to -0.5, and so crosses the water at 0
    // and ends 0.5 deep.
    physicsNodeOf(shell)->setVelocity(Vec3(0.0f, -30.0f, 0.0f));
    PhysicsWorld::tick();
    auto& hits = static_cast<HitRecorder*>(shell)->hits;
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].otherMaterial, 1);
    EXPECT_NEAR(physicsNodeOf(shell)->getDepthInWater(), 0.5f, 1e-5f);
}

} // namespace
