// Rigid, point and static physics nodes: integration, drag, corrections of
// bad values, friction averaging, falling asleep, children.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "PhysicsWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

// NaN and infinity both fail, in whichever component they stand.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class PhysicsNodeTest : public ::testing::Test {
protected:
    // A rigid unit box at the position, without drag unless asked.
    IPhysicsNode* rigid(const Vec3& position = Vec3(), float drag = 0.0f)
    {
        // The pointer is borrowed: the object keeps the node's reference. Drag is set here so that
        // the expected speeds follow from the accelerations alone.
        IPhysicsNode* node = physicsNodeOf(world.createBody(BodyKind::Rigid, position));
        node->setDrag(drag);
        return node;
    }

    // One step of the node, as the manager's walk does it.
    static void step(IPhysicsNode* node, int count = 1)
    {
        // Calling update directly leaves out the manager and the collision pass, so nothing but
        // the node itself changes its state.
        for (int i = 0; i < count; ++i)
            node->update(c_tick);
    }

    PhysicsWorld world;
};

TEST_F(PhysicsNodeTest, FreeFallSeedsGravityForTheNextTick)
{
    // A step uses the acceleration left by the step before and then seeds gravity, so the first
    // one moves nothing. Velocity changes before position: the second step gives -14.73 / 30 =
    // -0.491 and moves by -0.491 / 30. After 30 steps gravity has acted 29 times, for a speed of
    // -14.239 and a fall of 0.0163667 * (1 + 2 + ... + 29) = 7.1195.
    IPhysicsNode* node = rigid();
    step(node);
    EXPECT_EQ(node->getVelocity(), Vec3());
    EXPECT_EQ(node->getAbsolutePosition(), Vec3());
    step(node);
    EXPECT_NEAR(node->getVelocity().y, -0.491f, 1e-6f);
    EXPECT_NEAR(node->getAbsolutePosition().y, -0.0163667f, 1e-6f);
    step(node, 28);
    EXPECT_NEAR(node->getVelocity().y, -14.239f, 1e-4f);
    EXPECT_NEAR(node->getAbsolutePosition().y, -7.1195f, 1e-4f);
}

TEST_F(PhysicsNodeTest, PointNodeIntegratesInFourSubsteps)
{
    IPhysicsNode* node = physicsNodeOf(world.createBody(BodyKind::Point, Vec3()));
    step(node);
    EXPECT_EQ(node->getAbsolutePosition(), Vec3());
    // The same seeded gravity as for a rigid node, but the fall is 10/16 of the rigid one:
    // 0.0163667 * 0.625 = 0.0102292.
    step(node);
    EXPECT_NEAR(node->getAbsolutePosition().y, -0.0102292f, 1e-6f);

    // Constant acceleration a from velocity v: v dt + a dt^2 10/16.
    node->setVelocity(Vec3(3.0f, 0.0f, 0.0f));
    node->setGravityModifier(0.0f);
    // Each quarter step raises the velocity before it moves the node, so the four moves add (1 + 2
    // + 3 + 4) / 16 of a dt^2. Here that is 0.1 + 0.0041667 in x, while the velocity gains the
    // full 0.2. Setting the acceleration also replaces the gravity seeded by the last step.
    node->setPositionalAcceleration(Vec3(6.0f, 0.0f, 0.0f));
    Vec3 before = node->getAbsolutePosition();
    step(node);
    EXPECT_NEAR(node->getAbsolutePosition().x - before.x, 3.0f * c_tick + 6.0f * c_tick * c_tick * 10.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(node->getVelocity().x, 3.0f + 6.0f * c_tick, 1e-6f);
    // A point mass never turns.
    node->addVelocityAtPoint(Vec3(5.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(node->getRotationalVelocity(), Vec3());
}

TEST_F(PhysicsNodeTest, WaterMultipliesTheDragOfASubmergedBox)
{
    // Unit box, drag 0.1, mass 1, moving at 1 m/s along x, fully under water:
    // the drag acts on 25 times the velocity.
    IPhysicsNode* node = rigid(Vec3(), 0.1f);
    node->setGravityModifier(0.0f);
    node->setVelocity(Vec3(1.0f, 0.0f, 0.0f));
    node->setDepthInWater(1.0f);
    step(node);
    // Drag grows with the square of the speed, so the factor 25 counts twice. The loss is 0.1 *
    // 625 * 0.785 / 30 = 1.635, more than the speed itself, and the box ends at about -0.635: the
    // drag of a step is not limited to stopping the body.
    EXPECT_NEAR(node->getVelocity().x, 1.0f - c_tick * 0.1f * 25.0f * 25.0f * 0.785f, 1e-5f);
}

TEST_F(PhysicsNodeTest, AFlatBoxUnderWaterDragsAsOnLand)
{
    // Without a height the submerged share would be 0/0 and wipe the tick's gravity.
    IObject* wet = world.createBody(BodyKind::Rigid, Vec3(), Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.5f, 0.0f, 0.5f));
    IObject* dry = world.createBody(BodyKind::Rigid, Vec3(), Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.5f, 0.0f, 0.5f));
    for (IObject* body : {wet, dry})
        physicsNodeOf(body)->setVelocity(Vec3(2.0f, 0.0f, 0.0f));
    physicsNodeOf(wet)->setDepthInWater(3.0f);
    // Two steps are needed, since gravity seeded in the first shows in the velocity only after the
    // second. A lost seed would leave y at 0 instead of -0.491.
    step(physicsNodeOf(wet), 2);
    step(physicsNodeOf(dry), 2);
    EXPECT_EQ(physicsNodeOf(wet)->getVelocity(), physicsNodeOf(dry)->getVelocity());
    EXPECT_NEAR(physicsNodeOf(wet)->getVelocity().y, -0.491f, 1e-5f);
}

TEST_F(PhysicsNodeTest, BadAccelerationsAreCorrectedOrClipped)
{
    MessageCapture capture;
    IPhysicsNode* node = rigid();
    node->setGravityModifier(0.0f);

    // A NaN is replaced by zero and reported as a debug message, so it does not count among the
    // warnings checked below.
    node->setPositionalAcceleration(Vec3(NAN, 0.0f, 0.0f));
    step(node);
    EXPECT_EQ(node->getVelocity(), Vec3());
    EXPECT_TRUE(capture.contains(DTDebug, "mPositionalAcceleration nan corrected"));

    // Length 2000 is integrated as length 1000.
    node->setPositionalAcceleration(Vec3(0.0f, 0.0f, 2000.0f));
    step(node);
    EXPECT_NEAR(node->getVelocity().z, 1000.0f * c_tick, 1e-3f);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);

    // A positional friction of length 300 is dropped whole.
    node->setVelocity(Vec3());
    // Friction differs from acceleration here: above its limit it is discarded, not shortened, so
    // the body stays still.
    node->setPositionalFriction(Vec3(300.0f, 0.0f, 0.0f));
    step(node);
    EXPECT_EQ(node->getVelocity(), Vec3());

    // Positions that are not numbers never reach the object.
    Vec3 before = node->getAbsolutePosition();
    // The bad position is refused by the setter itself; no step runs before the check.
    node->setAbsolutePosition(Vec3(INFINITY, 0.0f, 0.0f));
    EXPECT_EQ(node->getAbsolutePosition(), before);
}

TEST_F(PhysicsNodeTest, HugeAccelerationsAreClippedToLength1000)
{
    // Beyond about 1.8e19 the squared length is no longer a float. Gravity
    // seeds the acceleration of the step after.
    struct Case {
        Vec3 acceleration;
        float gravity;
        const char* clipped;
    };
    // The second row has two equal components, so each keeps 1000 / sqrt(2) = 707.107. The third
    // row reaches the limit through gravity and needs a second step. The last is an ordinary long
    // vector whose squared length still fits a float, and it must give the same result.
    const Case cases[] = {{Vec3(0.0f, -1e30f, 0.0f), 0.0f, "0/-1000/0"},
                          {Vec3(3e38f, 0.0f, 3e38f), 0.0f, "707.107/0/707.107"},
                          {Vec3(), -1e30f, "0/-1000/0"},
                          {Vec3(0.0f, -2000.0f, 0.0f), 0.0f, "0/-1000/0"}};
    // Gravity belongs to the physics system, not to a node, so it is saved here and put back after
    // the loop.
    const float gravity = physicsSystem->getGravity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipped);
        physicsSystem->setGravity(c.gravity);
        IPhysicsNode* node = rigid();
        node->setGravityModifier(c.gravity != 0.0f ? 1.0f : 0.0f);
        node->setPositionalAcceleration(c.acceleration);
        // A capture for each case keeps the warnings apart, so exactly one is expected every time.
        MessageCapture capture;
        step(node, c.gravity != 0.0f ? 2 : 1);
        EXPECT_NEAR(node->getVelocity().length(), 1000.0f * c_tick, 1e-3f);
        EXPECT_EQ(capture.texts(DTWarning),
                  std::vector<std::string>{std::string("Acceleration too big for (clipped): Crate: ") + c.clipped});
    }
    physicsSystem->setGravity(gravity);
}

TEST_F(PhysicsNodeTest, HugeRotationalAccelerationsAreClippedLikeLongOnes)
{
    IPhysicsNode* longOne = rigid();
    IPhysicsNode* hugeOne = rigid(Vec3(10.0f, 0.0f, 0.0f));
    longOne->setRotationalAcceleration(Vec3(2000.0f, 0.0f, 0.0f));
    hugeOne->setRotationalAcceleration(Vec3(1e30f, 0.0f, 0.0f));
    step(longOne);
    step(hugeOne);
    // Without this check the equality below would also hold if both bodies had failed to turn.
    EXPECT_GT(longOne->getRotationalVelocity().x, 0.0f);
    EXPECT_EQ(hugeOne->getRotationalVelocity(), longOne->getRotationalVelocity());
}

TEST_F(PhysicsNodeTest, MassAndDragFromScriptsNeverSpreadNaN)
{
    struct Case {
        float mass;
        float drag;
    };
    const Case cases[] = {{0.0f, 0.1f}, {-1.0f, 0.1f}, {1.0f, NAN}, {1.0f, 1e30f}, {0.0f, 1e30f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        for (BodyKind kind : {BodyKind::Rigid, BodyKind::Point}) {
            IPhysicsNode* node = physicsNodeOf(world.createBody(kind, Vec3(0.0f, 5.0f, 0.0f)));
            node->setMass(c.mass);
            node->setDrag(c.drag);
            node->setVelocity(Vec3(0.0f, 0.0f, 0.0f));
            // The body starts at rest and gains speed from gravity only from the second step, so a
            // bad mass or drag needs several steps to feed back through the velocity. Only finite
            // results are asked for, not particular values.
            step(node, 40);
            EXPECT_TRUE(finite(node->getVelocity()));
            EXPECT_TRUE(finite(node->getAbsolutePosition()));
        }
    }
}

TEST_F(PhysicsNodeTest, PointNodeDropsAccelerationThatIsNotANumber)
{
    IPhysicsNode* node = physicsNodeOf(world.createBody(BodyKind::Point, Vec3(1.0f, 2.0f, 3.0f)));
    node->setPositionalAcceleration(Vec3(0.0f, NAN, 0.0f));
    node->setVelocity(Vec3(INFINITY, 0.0f, 0.0f));
    // Velocity and acceleration are both unusable, so the node stays where it is. The second step
    // shows that the NaN in y was not kept for later.
    step(node);
    EXPECT_EQ(node->getAbsolutePosition(), Vec3(1.0f, 2.0f, 3.0f));
    step(node);
    EXPECT_TRUE(std::isfinite(node->getAbsolutePosition().y));
}

TEST_F(PhysicsNodeTest, FrictionOfATickIsTheMeanOfItsContacts)
{
    IPhysicsNode* node = rigid();
    Vec3 at = node->getAbsolutePosition();
    node->addFriction(at, Vec3(3.0f, 0.0f, 0.0f));
    node->addFriction(at, Vec3(6.0f, 0.0f, 0.0f));
    node->addFriction(at, Vec3(0.0f, 0.0f, 9.0f));
    // Three contacts share the sum: x is (3 + 6 + 0) / 3 and z is 9 / 3.
    EXPECT_EQ(node->getPositionalFriction(), Vec3(3.0f, 0.0f, 3.0f));
    // Off-centre friction turns the body: the mean of the torques.
    node->setPositionalFriction(Vec3());
    // The step starts a new count of contacts. The torque (0, 1, 0) x (3, 0, 0) = (0, 0, -3) is
    // then halved by the second contact, which counts although it adds nothing; with the three
    // earlier contacts it would be -0.6.
    step(node);
    node->addFriction(at + Vec3(0.0f, 1.0f, 0.0f), Vec3(3.0f, 0.0f, 0.0f));
    node->addFriction(at, Vec3());
    EXPECT_EQ(node->getRotationalFriction(), Vec3(0.0f, 0.0f, -1.5f));
}

TEST_F(PhysicsNodeTest, ABodyWhoseForcesCancelGravityFallsAsleepAfterAHundredSteps)
{
    IPhysicsNode* crate = rigid();
    IObject* soldier = world.createBody(BodyKind::Rigid, Vec3(10.0f, 0.0f, 0.0f), Vec3(-0.5f, -0.5f, -0.5f),
                                        Vec3(0.5f, 0.5f, 0.5f), world.makeTemplate("Soldier", 38035));
    IPhysicsNode* trooper = physicsNodeOf(soldier);
    trooper->setDrag(0.0f);
    // The push has to follow the step, because the step seeds gravity and the two then sum to
    // zero. The check at the top of the loop sees the crate still awake after 99 steps; the
    // hundredth puts it to sleep. The soldier gets the same forces but its template's class
    // differs, and it stays awake.
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(crate->isAtRest()) << i;
        for (IPhysicsNode* node : {crate, trooper}) {
            step(node);
            // The ground's push, as contacts give it after the step; the
            // collision pass leaves a sleeping body alone.
            if (!node->isAtRest())
                node->addAccelerationAtPoint(node->getAbsolutePosition(), Vec3(0.0f, 14.73f, 0.0f));
        }
    }
    EXPECT_TRUE(crate->isAtRest());
    EXPECT_FALSE(trooper->isAtRest());
    // Asleep, a slight drift is stopped; a body set moving wakes.
    crate->setVelocity(Vec3(0.1f, 0.0f, 0.0f));
    step(crate);
    EXPECT_EQ(crate->getVelocity(), Vec3());
    crate->setVelocity(Vec3(1.0f, 0.0f, 0.0f));
    crate->wakeUp();
    step(crate);
    EXPECT_GT(crate->getAbsolutePosition().x, 0.0f);
}

TEST_F(PhysicsNodeTest, AChildNodeFollowsItsRootAndNeverIntegrates)
{
    IObject* body = world.createBody(BodyKind::Rigid, Vec3());
    IObject* turret = world.createBody(BodyKind::Rigid, Vec3(0.0f, 2.0f, 0.0f));
    body->addChild(turret);
    IPhysicsNode* child = physicsNodeOf(turret);
    EXPECT_EQ(child->getParentNode(), physicsNodeOf(body));
    // The velocity is dropped, not passed on: the root later shows only the upward speed added
    // through the child.
    child->setVelocity(Vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(child->getVelocity(), Vec3());
    physicsNodeOf(body)->setRestCounter(42);
    // The child reports its root's rest counter, and no gravity is seeded in it as it would be in
    // a root.
    child->update(c_tick);
    EXPECT_EQ(child->getRestCounter(), 42);
    EXPECT_EQ(child->getPositionalAcceleration(), Vec3());
    // Calls on a child pass to the body it is combined with.
    child->addVelocityAtRelativePoint(Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(physicsNodeOf(body)->getVelocity(), Vec3(0.0f, 1.0f, 0.0f));
    body->removeChild(turret);
}

TEST_F(PhysicsNodeTest, RotationTurnsOnlyTheOrientationRows)
{
    IPhysicsNode* node = rigid(Vec3(1.0f, 2.0f, 3.0f));
    node->setRotationalVelocity(Vec3(0.0f, 0.0f, 0.0009f));
    Mat4 before = node->getAbsoluteMatrix();
    // The first step has no gravity yet, so the translation stays as well and the whole matrix can
    // be compared bit by bit.
    step(node);
    // Below the threshold the matrix is left alone.
    EXPECT_EQ(std::memcmp(&before, &node->getAbsoluteMatrix(), sizeof(Mat4)), 0);

    node->setRotationalVelocity(Vec3(0.0f, 0.0f, 3.0f));
    // The turn is 3 / 30 = 0.1 rad. Gravity from the step before now moves the body in y, so only
    // x of the translation is checked.
    step(node);
    const Mat4& after = node->getAbsoluteMatrix();
    // About +z: the x axis turns toward +y by 3 rad/s for one tick.
    EXPECT_NEAR(after.getRow(0).y, std::sin(3.0f * c_tick), 1e-5f);
    EXPECT_NEAR(after.getRow(1).x, -std::sin(3.0f * c_tick), 1e-5f);
    EXPECT_EQ(after.getRow(2), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(after.getTranslation().x, 1.0f, 1e-6f);
}

TEST_F(PhysicsNodeTest, StaticNodeNeverMovesAndIsAlmostInfinitelyHeavy)
{
    IObject* wall = world.createBody(BodyKind::Static, Vec3(4.0f, 0.0f, 0.0f));
    IPhysicsNode* node = physicsNodeOf(wall);
    // This is the float nearest to 1e12.
    EXPECT_EQ(node->getMass(), 999999995904.0f);
    EXPECT_EQ(node->getRestCounter(), -1);
    EXPECT_FALSE(node->isMobile());
    // A static node does not count as resting although it never moves, so isAtRest cannot tell
    // whether a body is fixed; isMobile does.
    EXPECT_FALSE(node->isAtRest());
    node->setVelocity(Vec3(1.0f, 1.0f, 1.0f));
    node->addAccelerationAtPoint(Vec3(), Vec3(9.0f, 0.0f, 0.0f));
    // A whole world tick, so that neither the manager nor the collision pass moves the wall
    // either.
    PhysicsWorld::tick();
    EXPECT_EQ(node->getVelocity(), Vec3());
    EXPECT_EQ(wall->getAbsolutePosition(), Vec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(node->getInertiaModifier(), Vec3(1.0f, 1.0f, 1.0f));
}

} // namespace
