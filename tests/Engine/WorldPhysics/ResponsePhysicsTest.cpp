// The rigid body's collision response: combining contacts, mass shares,
// soldiers, wheels, terrain and water, friction, the chain of collidable
// descendants, and a box resting on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "PhysicsWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

// Follows the rigid body's response from single contacts up to whole ticks. A collision test
// between two bodies, or with the terrain, records contacts and gathers a position correction in
// the responses, and applyCorrection then moves each body by its own share. Soldiers are the
// exception, as their test moves them at once and records no contact. The tests with a single pair
// call these steps directly to see the values in between, while the resting and sliding boxes run
// full ticks. Material values come from a OneMaterial for as long as it is in scope.
ResponsePhysics* rigidResponseOf(IObject* object) { return static_cast<ResponsePhysics*>(responseOf(object)); }

TEST(CombineCorrection, SameSignKeepsTheLargerOppositeSignsAdd)
{
    struct Case {
        std::vector<float> values;
        float combined;
    };
    // Corrections of one sign describe the same overlap, so the largest covers them all: 0.1, 0.3
    // and 0.2 give 0.3. Opposite signs pull against each other and add up: 0.3 and -0.1 give 0.2.
    // Zero changes nothing on either side.
    const Case cases[] = {
        {{0.1f, 0.3f, 0.2f}, 0.3f}, {{0.3f, -0.1f}, 0.2f}, {{-0.2f, -0.5f}, -0.5f},
        {{0.0f, -0.4f}, -0.4f},     {{0.4f, 0.0f}, 0.4f},
    };
    for (const Case& c : cases) {
        // Zero is the neutral start, so the first value is taken as it is whatever its sign.
        float a = 0.0f;
        for (float b : c.values)
            a = combineCorrection(a, b);
        EXPECT_NEAR(a, c.combined, 1e-6f);
    }
}

class ResponseTest : public ::testing::Test {
protected:
    // Two unit boxes: the first sits 0.1 deep on the second's top face.
    void stackBoxes(float upperMass, float lowerMass)
    {
        upper = world.createBody(BodyKind::Rigid, Vec3(0.0f, 0.9f, 0.0f));
        lower = world.createBody(BodyKind::Rigid, Vec3());
        // The two masses decide who gives way, so the tests below differ in little but these.
        physicsNodeOf(upper)->setMass(upperMass);
        physicsNodeOf(lower)->setMass(lowerMass);
    }

    PhysicsWorld world;
    IObject* upper = nullptr;
    IObject* lower = nullptr;
};

TEST_F(ResponseTest, ContactsWithoutAMaterialManagerTakeTheNoMaterialValues)
{
    ResponsePhysics* response = rigidResponseOf(world.createBody(BodyKind::Rigid, Vec3()));
    response->recordContact(Vec3(), Vec3(), Vec3(0.0f, 1.0f, 0.0f), -0.1f, 3, 4);
    EXPECT_EQ(response->getFriction(), 1.0f);
    EXPECT_EQ(response->getElasticity(), 1.0f);
    EXPECT_EQ(response->getResistance(), 1.0f);

    // From here on contacts find a material. Its arguments are friction, elasticity and
    // resistance, in that order.
    OneMaterial materials(0.5f, 0.2f, 0.03f);
    response->recordContact(Vec3(), Vec3(), Vec3(0.0f, 1.0f, 0.0f), -0.1f, 3, 4);
    // The values of the latest contact replace the earlier 1.0; an average of the two would give
    // 0.75.
    EXPECT_EQ(response->getFriction(), 0.5f);
    EXPECT_EQ(response->getElasticity(), 0.2f);
    EXPECT_EQ(response->getResistance(), 0.03f);
}

TEST_F(ResponseTest, AMuchHeavierFaceBodyLeavesTheWholeCorrectionToTheVertexBody)
{
    stackBoxes(1.0f, 100.0f);
    responseOf(upper)->collisionTest(upper, lower, c_tick, 1.0f);
    // One contact for each lower corner of the upper box. The heavy body records none, so nothing
    // will move it.
    EXPECT_EQ(rigidResponseOf(upper)->getContactCount(), 4);
    EXPECT_NEAR(responseOf(upper)->getPositionCorrection().y, 0.1f, 1e-5f);
    EXPECT_EQ(rigidResponseOf(lower)->getContactCount(), 0);
}

TEST_F(ResponseTest, AMuchLighterFaceBodyIsPushedTheOtherWay)
{
    stackBoxes(50.0f, 1.0f);
    responseOf(upper)->collisionTest(upper, lower, c_tick, 1.0f);
    // The roles turn round: the body whose corners made the contacts is left alone, and the lower
    // box gets all four with the correction pointing down.
    EXPECT_EQ(rigidResponseOf(upper)->getContactCount(), 0);
    EXPECT_EQ(rigidResponseOf(lower)->getContactCount(), 4);
    EXPECT_NEAR(responseOf(lower)->getPositionCorrection().y, -0.1f, 1e-5f);
}

TEST_F(ResponseTest, SimilarBodiesShareTheCorrectionByMass)
{
    stackBoxes(1.0f, 3.0f);
    responseOf(upper)->collisionTest(upper, lower, c_tick, 1.0f);
    // Each body moves by the other's part of the total mass: 0.1 * 3 / 4 = 0.075 up for the light
    // one and 0.1 * 1 / 4 = 0.025 down for the heavy one.
    EXPECT_NEAR(responseOf(upper)->getPositionCorrection().y, 0.075f, 1e-5f);
    EXPECT_NEAR(responseOf(lower)->getPositionCorrection().y, -0.025f, 1e-5f);
    // A response moves its own body alone, so both have to be applied to close the overlap.
    responseOf(upper)->applyCorrection(physicsNodeOf(upper));
    responseOf(lower)->applyCorrection(physicsNodeOf(lower));
    // 0.975 and -0.025 are exactly one box height apart, so the faces just touch.
    EXPECT_NEAR(upper->getAbsolutePosition().y, 0.975f, 1e-5f);
    EXPECT_NEAR(lower->getAbsolutePosition().y, -0.025f, 1e-5f);
}

TEST_F(ResponseTest, SoldiersPushEachOtherApartBySpeed)
{
    struct Case {
        float speed;
        float firstMoves;
    };
    // The two are pushed 0.5 apart in total. Standing still they take 0.25 each. At speed 2 the
    // first takes 0.5 * 2 / 2.45, about 0.41, and the second the remaining 0.09, so the faster one
    // gives way more.
    const Case cases[] = {{0.0f, -0.25f}, {2.0f, -0.5f * 2.0f / 2.45f}};
    for (const Case& c : cases) {
        TestTemplate* soldier = world.makeTemplate("Soldier", 38035);
        IObject* a = world.createBody(BodyKind::Rigid, Vec3(10.0f, 0.0f, 0.0f), Vec3(-0.3f, 0.0f, -0.3f),
                                      Vec3(0.3f, 1.8f, 0.3f), soldier);
        IObject* b = world.createBody(BodyKind::Rigid, Vec3(10.5f, 0.0f, 0.0f), Vec3(-0.3f, 0.0f, -0.3f),
                                      Vec3(0.3f, 1.8f, 0.3f), soldier);
        physicsNodeOf(a)->setVelocity(Vec3(c.speed, 0.0f, 0.0f));
        // The pair is tested directly, so the soldiers left over from the first round play no part
        // in the second.
        responseOf(a)->collisionTest(a, b, c_tick, 1.0f);
        EXPECT_NEAR(a->getAbsolutePosition().x, 10.0f + c.firstMoves, 1e-5f);
        // What the first does not take of the 0.5 falls to the second: with -0.25 it ends at
        // 10.75, 1 m from the first at 9.75.
        EXPECT_NEAR(b->getAbsolutePosition().x, 10.5f + 0.5f + c.firstMoves, 1e-5f);
        EXPECT_EQ(rigidResponseOf(a)->getContactCount(), 0);
        // Heights that do not overlap keep them where they are.
        b->setAbsolutePosition(Vec3(10.6f, 2.0f, 0.0f));
        Vec3 before = a->getAbsolutePosition();
        // The first reaches up to 1.8 and the second now starts at 2.0.
        responseOf(a)->collisionTest(a, b, c_tick, 1.0f);
        EXPECT_EQ(a->getAbsolutePosition(), before);
    }
}

TEST_F(ResponseTest, TheWheelAngleStaysWithinAFullTurn)
{
    IObject* wheel = world.createBody(BodyKind::Rigid, Vec3(), Vec3(-0.2f, -1.0f, -1.0f), Vec3(0.2f, 1.0f, 1.0f));
    ResponsePhysics* response = rigidResponseOf(wheel);
    response->rotateWheel(10.0f);
    EXPECT_EQ(response->getWheelAngle(), 0.0f); // no rolling grip
    response->setGrip(PGFRollGrip);
    // Angles are in degrees and lose their full turns: 361 becomes 1.
    response->rotateWheel(361.0f);
    EXPECT_NEAR(response->getWheelAngle(), 1.0f, 1e-4f);
    Mat4 turned;
    turned.setRotationX(1.0f);
    // The angle must also reach the object's matrix, as a turn about its x axis.
    EXPECT_NEAR(wheel->getAbsoluteMatrix().getRow(2).y, turned.getRow(2).y, 1e-5f);
    // 1 - 362 = -361, which wraps to -1: the sign is kept, and the range runs from minus to plus
    // one turn.
    response->rotateWheel(-362.0f);
    EXPECT_NEAR(response->getWheelAngle(), -1.0f, 1e-4f);
    // Turns beyond reason, or no number at all, are ignored.
    response->rotateWheel(20000.0f);
    response->rotateWheel(NAN);
    EXPECT_NEAR(response->getWheelAngle(), -1.0f, 1e-4f);
    // A single NaN in the matrix would spread to everything computed from it, so the matrix is
    // checked as well as the angle.
    EXPECT_TRUE(std::isfinite(wheel->getAbsoluteMatrix().getRow(1).y));
}

TEST_F(ResponseTest, GroundAndWaterUnderABox)
{
    IObject* box = world.createBody(BodyKind::Rigid, Vec3(3.0f, 0.4f, 0.0f));
    ResponsePhysics* response = rigidResponseOf(box);
    Vec3 contact;
    response->collisionTestVsTerrain(c_tick);
    EXPECT_FALSE(response->getTerrainContact(contact)) << "no terrain, no ground";
    EXPECT_EQ(response->getContactCount(), 0);

    world.setFlatTerrain(0.0f, 7, 0.3f);
    response->collisionTestVsTerrain(c_tick);
    EXPECT_TRUE(response->getTerrainContact(contact));
    // The point on the ground straight below the middle of the box, not one of its corners.
    EXPECT_EQ(contact, Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(response->getContactCount(), 4);
    // The bottom of the box is at 0.4 - 0.5 = -0.1, so all four lower corners are 0.1 under the
    // ground.
    EXPECT_NEAR(response->getPositionCorrection().y, 0.1f, 1e-5f);
    // The depth is measured from the bottom of the box: 0.3 - (-0.1) = 0.4.
    EXPECT_NEAR(physicsNodeOf(box)->getDepthInWater(), 0.4f, 1e-5f);

    // Group bit 0 keeps an object off the ground.
    response->applyCorrection(physicsNodeOf(box));
    response->addToCollisionGroup(1);
    // The box is now sunk to its middle, 0.5 deep, so a correction of zero means that the ground
    // was passed over.
    box->setAbsolutePosition(Vec3(3.0f, 0.0f, 0.0f));
    response->collisionTestVsTerrain(c_tick);
    EXPECT_EQ(response->getPositionCorrection(), Vec3());
}

TEST_F(ResponseTest, ABoxDroppedOnTheGroundComesToRestOnItAndStaysAwake)
{
    OneMaterial materials(1.0f, 0.0f, 0.01f);
    const float ground = 2.0f;
    world.setFlatTerrain(ground, 0, -50.0f);
    IObject* box = world.createBody(BodyKind::Rigid, Vec3(1.0f, ground + 5.5f, 1.0f));
    // The bottom starts 5 m above the ground. Under the default gravity the fall takes about 25
    // ticks, which leaves the rest of the 60 for settling.
    for (int i = 0; i < 60; ++i)
        PhysicsWorld::tick();
    for (int i = 0; i < 60; ++i) {
        PhysicsWorld::tick();
        ASSERT_NEAR(lowestCorner(box), ground, 0.001f) << i;
        // The axes are compared exactly: contacts at four corners must not add even a slight turn
        // that could build up over time.
        ASSERT_EQ(box->getAbsoluteMatrix().getRow(0), Vec3(1.0f, 0.0f, 0.0f)) << i;
        ASSERT_EQ(box->getAbsoluteMatrix().getRow(2), Vec3(0.0f, 0.0f, 1.0f)) << i;
        ASSERT_NEAR(box->getAbsolutePosition().x, 1.0f, 1e-5f);
        // Lying still is not the same as being put to rest; the node has to stay awake through all
        // these ticks.
        ASSERT_FALSE(physicsNodeOf(box)->isAtRest());
    }
}

TEST_F(ResponseTest, GripFrictionStopsASlidingBox)
{
    // Elasticity and resistance are zero, so of the material's values friction alone is left to
    // hold the box.
    OneMaterial materials(1.0f, 0.0f, 0.0f);
    world.setFlatTerrain(0.0f, 0, -50.0f);
    IObject* box = world.createBody(BodyKind::Rigid, Vec3(0.0f, 0.5f, 0.0f));
    // The grip has to be set for friction to hold the box; the response then shows it in bit 0x80
    // of its contact flags.
    responseOf(box)->setGrip(PGFContactGrip);
    physicsNodeOf(box)->setVelocity(Vec3(1.0f, 0.0f, 0.0f));
    // Free, it would slide 1.3 m in these 40 ticks; held, it only rocks on its edges.
    for (int i = 0; i < 40; ++i)
        PhysicsWorld::tick();
    EXPECT_LT(std::fabs(box->getAbsolutePosition().x), 0.1f);
    EXPECT_NE(rigidResponseOf(box)->getContactFlags() & 0x80, 0) << "gripping";
}

TEST_F(ResponseTest, TheChainOfARootListsItsCollidableDescendantsDepthFirst)
{
    IObject* root = world.createBody(BodyKind::Rigid, Vec3());
    IObject* first = world.createBody(BodyKind::Rigid, Vec3());
    IObject* grandchild = world.createBody(BodyKind::Rigid, Vec3());
    IObject* second = world.createBody(BodyKind::Rigid, Vec3());
    IObject* hidden = world.createBody(BodyKind::Rigid, Vec3());
    // Clears the flag: the second argument names the bits to change and the first gives their new
    // value.
    hidden->setFlags(0, OFCollidable);
    root->addChild(first);
    first->addChild(grandchild);
    root->addChild(hidden);
    root->addChild(second);

    std::vector<IObject*> chain;
    // The chain begins with the root's own response and ends in null. Each child is followed by
    // its own descendants before the next sibling, and hidden is left out though it stands between
    // first and second.
    for (IResponsePhysics* r = responseOf(root); r != nullptr; r = r->getNextToCheck())
        chain.push_back(r->getObject());
    EXPECT_EQ(chain, (std::vector<IObject*>{root, first, grandchild, second}));

    root->removeChild(first);
    chain.clear();
    for (IResponsePhysics* r = responseOf(root); r != nullptr; r = r->getNextToCheck())
        chain.push_back(r->getObject());
    // Removing first takes its whole branch out of the root's chain, grandchild included.
    EXPECT_EQ(chain, (std::vector<IObject*>{root, second}));
    // The branch keeps its own order, so first can serve as the root of a chain at once.
    EXPECT_EQ(responseOf(first)->getNextToCheck(), responseOf(grandchild));
    // The tree is taken apart before the fixture's world ends, each child by its own parent.
    first->removeChild(grandchild);
    root->removeChild(hidden);
    root->removeChild(second);
}

} // namespace
