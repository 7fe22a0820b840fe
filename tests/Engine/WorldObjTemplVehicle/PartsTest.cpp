// The floating bundle, spring, wing and landing gear: their physics steps
// on a body, events, effects and sounds, and the saved lines of all five
// part templates read back to the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"
#include "Engine/WorldObjTemplVehicle/LandingGear.h"
#include "Engine/WorldObjTemplVehicle/Spring.h"
#include "Engine/WorldObjTemplVehicle/Wing.h"
#include "VehicleTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::EffectStandIn;
using halvo::test::EffectTemplateStandIn;
using halvo::test::linesOf;
using halvo::test::MessageCapture;
using halvo::test::TemplateTestWorld;
using halvo::test::TwoPatchSound;
using halvo::test::VehicleTestWorld;

namespace {

using halvo::test::c_dt;

// Each test builds a one-part body through partOnBody, drives the part by hand and compares what
// the body received with numbers worked out beforehand. Control runs along two paths that the
// tests call separately: updateInGroup on the object, for inputs, effects and sounds, and update
// on its physics node, which puts the resulting acceleration on the body's node. Nothing ticks the
// world here, so a test decides how many steps happen and in which order. Damage goes through the
// armor, which the body carries and which is looked up from the part. The landing gear tests reuse
// the fixture with a plane of their own, and the last test works on templates and their text
// alone.
class PartsTest : public ::testing::Test {
protected:
    // A body with a box from -1/-1/-1 to 1/1/1 carrying one part of the
    // class, made of the lines, at the part position.
    template <class T>
    T* partOnBody(const std::string& className, const std::vector<std::string>& partLines, const Vec3& bodyPosition,
                  const Vec3& partPosition = Vec3(), const std::vector<std::string>& bodyLines = {})
    {
        // The counter gives each call its own template names, for example SpringPart1 on Body1 and
        // then SpringPart2 on Body2, so a second call in one test does not reuse the first one's
        // templates.
        std::string part = className + "Part" + std::to_string(++m_count);
        // The part's template has to exist before the body's lines are run, because addTemplate
        // refers to it by name.
        VehicleTestWorld::make<IObjectTemplate>(className, part, partLines);
        // The order matters: setPosition follows addTemplate and places the child just added, not
        // the body.
        std::vector<std::string> lines = {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.mass 1",
                                          "ObjectTemplate.addTemplate " + part,
                                          "ObjectTemplate.setPosition " + halvo::test::text(partPosition)};
        // The caller's lines come last, after the part has been added and placed, and are meant
        // for settings of the body itself, such as armor.
        lines.insert(lines.end(), bodyLines.begin(), bodyLines.end());
        body = VehicleTestWorld::place(
            VehicleTestWorld::make<BundleTemplate>("Bundle", "Body" + std::to_string(m_count), lines), bodyPosition);
        // The box is given to the body alone. A float asks its parent for geometry when it steps,
        // so without this line it would report an error and lift nothing.
        VehicleTestWorld::giveBox(body, Vec3(-1, -1, -1), Vec3(1, 1, 1));
        bodyNode = physicsNodeOf(body);
        // The search starts at the body and gives back the part created from its template, which
        // is why tests check the result against null before using it.
        return VehicleTestWorld::find<T>(body);
    }

    // Called before a physics step so that the acceleration read afterwards comes from that one
    // step and holds nothing left from an earlier one.
    void clearAcceleration()
    {
        bodyNode->setPositionalAcceleration(Vec3());
        bodyNode->setRotationalAcceleration(Vec3());
    }

    // Declared first, so it is built before the pointers below and outlives them; the static
    // helpers are called while it exists.
    VehicleTestWorld world;
    // Both pointers describe the body of the latest partOnBody call and are replaced by the next
    // one.
    IObject* body = nullptr;
    IPhysicsNode* bodyNode = nullptr;

private:
    int m_count = 0;
};

// ---- Floating bundle ----

TEST_F(PartsTest, AFloatHalfAMetreBelowItsLineLiftsByHalf)
{
    // The first number is the ground's height and the second the water's: the bottom lies far
    // below, so the ground plays no part in the lift.
    VehicleTestWorld::setFlatTerrain(-50.0f, 0.0f);
    // The float sits at y 0.5: its line (hull height 1 above it) is 0.5 under water.
    auto* part = partOnBody<FloatingBundle>("FloatingBundle", {}, Vec3(0, 0.5f, 0));
    ASSERT_NE(part, nullptr);
    auto* node = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(part));
    ASSERT_NE(node, nullptr);
    clearAcceleration();
    // The depth is the hull height less the float's height over the water, 1 - 0.5 = 0.5, and the
    // lift is 1.5 x 0.5 x 10 = 7.5 with the default maximum lift of 10.
    node->update(c_dt);
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 7.5f, 1e-3f);

    // Out of the water nothing; deeper than a hull height as deep as one.
    const struct {
        float y;
        float lift;
    } cases[] = {{1.0f, 0.0f}, {1.5f, 0.0f}, {-3.0f, 15.0f}};
    // At y 1 the depth is exactly 0 and at 1.5 it would be negative, so both give no lift. At y -3
    // the depth would be 4 but counts as 1, giving 1.5 x 1 x 10 = 15.
    for (const auto& c : cases) {
        body->setAbsolutePosition(Vec3(0, c.y, 0));
        clearAcceleration();
        node->update(c_dt);
        EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, c.lift, 1e-3f) << c.y;
    }
}

TEST_F(PartsTest, AFloatWithoutGeometryOrParentLiftsNothing)
{
    VehicleTestWorld::setFlatTerrain(-50.0f, 0.0f);
    auto* part = partOnBody<FloatingBundle>("FloatingBundle", {}, Vec3(0, 0.5f, 0));
    // The geometry is taken away after the body was placed, so the float finds it missing during
    // its step. At this height it would otherwise lift by 7.5, which makes the zero below
    // meaningful.
    body->setComponent(c_iidGeometry, nullptr);
    MessageCapture capture;
    clearAcceleration();
    physicsNodeOf(part)->update(c_dt);
    EXPECT_TRUE(capture.contains(DTError, "No geometry for parent in floatingBundle."));
    EXPECT_EQ(bodyNode->getPositionalAcceleration(), Vec3());

    // A float used as a root object has no parent node to wake or lift.
    auto* alone = VehicleTestWorld::place<FloatingBundle>(
        VehicleTestWorld::make<FloatingBundleTemplate>("FloatingBundle", "Alone"), Vec3(0, -5, 0));
    auto* aloneNode = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(alone));
    aloneNode->m_dive = 1.0f;
    aloneNode->m_sinkSpeed = 0.03f;
    aloneNode->update(c_dt);
    // Sinking still advances by one step's 0.03 with no parent, so that part of the step must not
    // depend on finding one.
    EXPECT_FLOAT_EQ(aloneNode->m_sinkOffset, 0.03f);
}

// Sinking is a one-way state: the armor's change sets a speed, each physics step adds that speed
// to an offset, and repairing leaves both alone. The float does not count as destroyed meanwhile,
// unlike a wing after the same damage.
TEST_F(PartsTest, CriticalDamageSinksAFloatForGood)
{
    VehicleTestWorld::setFlatTerrain(-50.0f, 0.0f);
    auto* part = partOnBody<FloatingBundle>("FloatingBundle", {}, Vec3(0, 0.5f, 0), Vec3(),
                                            {"ObjectTemplate.hasArmor 1", "ObjectTemplate.maxHitPoints 100",
                                             "ObjectTemplate.hitPoints 100", "ObjectTemplate.criticalDamage 50"});
    auto* node = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(part));
    // Unconfirmed by an armor changing hit points, the event changes nothing.
    part->handleEvent(20, nullptr);
    EXPECT_FLOAT_EQ(node->m_sinkSpeed, 0.0f);
    auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(part)));
    ASSERT_NE(armor, nullptr);
    // 40 is below the critical 50, so the change of hit points itself brings the event to the
    // float, this time with an armor that bears it out.
    armor->setHitPoints(40.0f);
    // A float at the root's centre: e = 0.5, 0.03 m a step.
    EXPECT_NEAR(node->m_sinkSpeed, 0.03f, 1e-6f);
    node->update(c_dt);
    node->update(c_dt);
    // The speed is metres for each step and is not multiplied by the step's time: two steps make 2
    // x 0.03 = 0.06, and the third, after the repair, makes 0.09.
    EXPECT_NEAR(node->m_sinkOffset, 0.06f, 1e-6f);
    armor->setHitPoints(100.0f);
    node->update(c_dt);
    EXPECT_NEAR(node->m_sinkOffset, 0.09f, 1e-6f) << "repair does not stop the sinking";
    EXPECT_FALSE(part->isDestroyed());
}

TEST_F(PartsTest, TheDiveLeverRaisesTheLift)
{
    VehicleTestWorld::setFlatTerrain(-50.0f, 0.0f);
    auto* part = partOnBody<FloatingBundle>("FloatingBundle", {"ObjectTemplate.setFloatMaxLift 20"}, Vec3(0, 0.8f, 0));
    auto* node = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(part));
    // With no input the object's update leaves the lever at 0. The test writes the lever only
    // after this call and goes straight to the physics step, so no later update can change it in
    // between.
    part->updateInGroup(c_dt, 0);
    EXPECT_FLOAT_EQ(node->m_dive, 0.0f);
    // d = -0.2, dive 1: f = 1, the full maxLift.
    node->m_dive = 1.0f;
    clearAcceleration();
    node->update(c_dt);
    // At y 0.8 the depth is 1 - 0.8 = 0.2, so the expected lift is 1.5 x 0.2 x 20 = 6.
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 1.5f * 0.2f * 20.0f, 1e-3f);
}

// ---- Spring ----

TEST_F(PartsTest, ASpringPushesTheBodyBackAndResetsTheWheel)
{
    auto* part = partOnBody<Spring>("Spring", {}, Vec3(0, 10, 0), Vec3(1, -1, 2));
    ASSERT_NE(part, nullptr);
    auto* node = dynamic_cast<PhysicsSpring*>(physicsNodeOf(part));
    ASSERT_NE(node, nullptr);
    // The rest offset is already the part's position in the body before the first step;
    // displacements are measured from it.
    EXPECT_EQ(node->m_restOffset, Vec3(1, -1, 2));
    // A wheel that has not moved: no force.
    clearAcceleration();
    node->update(c_dt);
    EXPECT_EQ(bodyNode->getPositionalAcceleration(), Vec3());
    // Held 0.1 m above rest for two steps: the second step's force is the spring's alone.
    for (int step = 0; step < 2; ++step) {
        part->setPosition(Vec3(1, -0.9f, 2));
        clearAcceleration();
        node->update(c_dt);
        EXPECT_EQ(part->getPosition(), Vec3(1, -1, 2)) << "the wheel goes back to rest";
    }
    // The displacement is rest minus current position, -1 - (-0.9) = -0.1, so a wheel pressed up
    // gives a negative y and an upward push on the body of 1.5 x 0.1 = 0.15 at strength 1.
    halvo::test::expectNear(node->m_lastDisplacement, Vec3(0, -0.1f, 0), 1e-5f);
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 0.15f, 1e-4f);
    // No time passed: the damper adds nothing rather than dividing by zero.
    part->setPosition(Vec3(1, -0.8f, 2));
    clearAcceleration();
    node->update(0.0f);
    // The wheel is now 0.2 above rest, so the spring alone gives 1.5 x 0.2 = 0.3. The displacement
    // did change since the last step, but a rate of change over zero time has no value.
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 0.3f, 1e-4f);
}

TEST_F(PartsTest, SpringGripFollowsOccupancyAndDestructionWeakensIt)
{
    auto* part = partOnBody<Spring>("Spring", {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.grip 8"},
                                    Vec3(0, 10, 0), Vec3(), {"ObjectTemplate.hasArmor 1"});
    auto* node = dynamic_cast<PhysicsSpring*>(physicsNodeOf(part));
    IResponsePhysics* response = responseOf(part);
    ASSERT_NE(response, nullptr);
    node->update(c_dt);
    // The template's 8 is not what the response reports: it reads 9 while nobody is in the vehicle
    // and 10 after event 2. The event goes to the body and reaches the spring, and the test runs a
    // physics step before it reads the grip again.
    EXPECT_EQ(response->getGrip(), 9);
    body->handleEvent(2, nullptr);
    node->update(c_dt);
    EXPECT_EQ(response->getGrip(), 10);
    body->handleEvent(3, nullptr);
    EXPECT_FALSE(part->isOccupied());

    part->handleEvent(21, nullptr);
    EXPECT_FLOAT_EQ(node->m_strength, 1.0f) << "not confirmed by the armor";
    auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(part)));
    // Setting the hit points to 0 is what makes the destruction real for the spring; the same
    // event sent by hand above found the armor intact. Strength falls from 1 to a quarter, and the
    // part keeps its parent.
    armor->setHitPoints(0.0f);
    EXPECT_FLOAT_EQ(node->m_strength, 0.25f);
    EXPECT_FLOAT_EQ(node->m_damping, 0.125f);
    EXPECT_EQ(part->getParent(), body) << "the wheel stays on";
}

// A collision only notes the material touched, and the next updateInGroup starts or stops the
// effects by it. That update also uses the note up, so a wheel on the ground needs a new collision
// before each update to keep its dust running.
TEST_F(PartsTest, SpringEffectsFollowTheGround)
{
    auto* dust = VehicleTestWorld::make<EffectTemplateStandIn>("Effect", "Dust");
    // The accepted materials are set on the template before the spring is made and placed, so the
    // effect created from it knows them from the start.
    dust->materials = {5};
    auto* part = partOnBody<Spring>("Spring", {"ObjectTemplate.addTemplate Dust"}, Vec3(0, 10, 0));
    auto* effect = VehicleTestWorld::find<EffectStandIn>(part);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->running) << "stopped at init";
    part->handleCollision(nullptr, nullptr, nullptr, nullptr, -1, 5);
    part->updateInGroup(c_dt, 0);
    EXPECT_TRUE(effect->running);
    EXPECT_EQ(part->getLastMaterial(), 5);
    part->handleCollision(nullptr, nullptr, nullptr, nullptr, -1, 7);
    part->updateInGroup(c_dt, 0);
    EXPECT_FALSE(effect->running) << "not meant for material 7";
    part->handleCollision(nullptr, nullptr, nullptr, nullptr, -1, 5);
    part->updateInGroup(c_dt, 0);
    EXPECT_TRUE(effect->running);
    part->updateInGroup(c_dt, 0);
    EXPECT_FALSE(effect->running) << "off the ground for an update";
    // With no contact since the previous update, the last material goes back to -1, meaning none.
    EXPECT_EQ(part->getLastMaterial(), -1);
}

TEST_F(PartsTest, ASpringStepWithoutOwnerEndsAfterItsError)
{
    auto* part = partOnBody<Spring>("Spring", {}, Vec3(0, 10, 0));
    auto* node = dynamic_cast<PhysicsSpring*>(physicsNodeOf(part));
    // Cutting the node from its object makes the step meet a missing owner. It must report this
    // and return before using the owner, or the call would work through a null pointer.
    node->setObject(nullptr);
    MessageCapture capture;
    node->update(c_dt);
    EXPECT_TRUE(capture.contains(DTError, "Child in suspension not composite object."));
    // The link is put back before the fixture takes the world down, so that object and node are
    // taken apart as a complete pair.
    node->setObject(part);
}

// ---- Wing ----

TEST(WingLiftTest, LiftPeaksAtTwentyTwoAndAHalfDegreesAndStallsBeyondFortyFive)
{
    // Builds air moving along +z and tilted upwards by the angle, so a positive angle means air
    // striking the wing from below.
    auto flowAt = [](float degrees, float speed) {
        float r = degrees * c_degToRad;
        return Vec3(0.0f, std::sin(r), std::cos(r)) * speed;
    };
    const Vec3 up(0, 1, 0);
    // Air at rest has no direction to take an angle from and must give plain 0; air along the wing
    // gives 0 because the angle is 0.
    EXPECT_FLOAT_EQ(computeLift(Vec3(), up, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(computeLift(Vec3(0, 0, 10), up, 1.0f), 0.0f);
    EXPECT_NEAR(computeLift(flowAt(22.5f, 10.0f), up, 1.0f), 0.211418f, 1e-5f);
    // The third argument scales the result linearly, 3 x 0.211418 = 0.634254. At 50 degrees the
    // stalled lift is only about 0.048 against 0.211 at 22.5, and a negative angle gives the same
    // size with the opposite sign.
    EXPECT_NEAR(computeLift(flowAt(22.5f, 10.0f), up, 3.0f), 3.0f * 0.211418f, 1e-5f);
    EXPECT_NEAR(computeLift(flowAt(50.0f, 10.0f), up, 1.0f), 0.25f * std::sin(50.0f * c_degToRad) * 0.25f, 1e-5f);
    EXPECT_NEAR(computeLift(flowAt(-22.5f, 10.0f), up, 1.0f), -0.211418f, 1e-5f);
}

TEST_F(PartsTest, WingLiftFadesWithHeightAndGrowsUnderWater)
{
    VehicleTestWorld::setFlatTerrain(-500.0f, -100.0f);
    auto* wing = partOnBody<Wing>("Wing", {}, Vec3(0, 100, 0));
    ASSERT_NE(wing, nullptr);
    IPhysicsNode* node = physicsNodeOf(wing);
    wing->updateInGroup(c_dt, 0);
    // Air from below at 22.5 degrees, 10 m/s: lift factor 1.1 x 1.5.
    float r = 22.5f * c_degToRad;
    bodyNode->setVelocity(Vec3(0.0f, -std::sin(r), -std::cos(r)) * 10.0f);
    // The base value for this angle and speed times both factors: 0.211418 x 1.1 x 1.5 = 0.349.
    // The cases below are all multiples of it.
    float full = 0.211418f * 1.1f * 1.5f;
    clearAcceleration();
    node->update(c_dt);
    // The fade is linear in height, 1 - 100 / 1000 = 0.9, and reaches 0 at 1000.
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 0.9f * full, 1e-3f) << "90 % at 100 m of 1000";
    body->setAbsolutePosition(Vec3(0, 1000, 0));
    clearAcceleration();
    node->update(c_dt);
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 0.0f, 1e-6f);
    body->setAbsolutePosition(Vec3(0, -200, 0));
    clearAcceleration();
    node->update(c_dt);
    // At y -200 the body is below the water at -100, where the lift is ten times as large, about
    // 3.49.
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 10.0f * full, 1e-2f);
    // A lift beyond 200 is applied as 200.
    bodyNode->setVelocity(Vec3(0.0f, -std::sin(r), -std::cos(r)) * 1000.0f);
    clearAcceleration();
    node->update(c_dt);
    // The body is still under water and a hundred times as fast, so the lift would be about 3.49 x
    // 10000 without the cap.
    EXPECT_NEAR(bodyNode->getPositionalAcceleration().y, 200.0f, 1e-2f);
}

TEST_F(PartsTest, PlaneLiftGrowsWithTheSquareOfSpeed)
{
    VehicleTestWorld::setFlatTerrain(-500.0f, -100.0f);
    // The pitch offset tilts the wing against the level flight set below; without an angle the
    // lift would be 0 and the ratios would have no meaning.
    auto* wing = partOnBody<Wing>("Wing", {"ObjectTemplate.setPitchOffset 10"}, Vec3(0, 0, 0));
    IPhysicsNode* node = physicsNodeOf(wing);
    wing->updateInGroup(c_dt, 0);
    float lifts[3];
    const float speeds[3] = {10.0f, 20.0f, 40.0f};
    for (int i = 0; i < 3; ++i) {
        bodyNode->setVelocity(Vec3(0, 0, speeds[i]));
        clearAcceleration();
        node->update(c_dt);
        lifts[i] = bodyNode->getPositionalAcceleration().y;
    }
    EXPECT_GT(lifts[0], 0.0f);
    // Twice the speed gives 2 x 2 = 4 times the lift and four times gives 16. This holds only
    // while the lifts stay below the cap of 200, which matters when choosing other speeds.
    EXPECT_NEAR(lifts[1] / lifts[0], 4.0f, 1e-3f);
    EXPECT_NEAR(lifts[2] / lifts[0], 16.0f, 1e-3f);
}

TEST_F(PartsTest, WingDamageByHitSide)
{
    auto* wing = partOnBody<Wing>("Wing", {"ObjectTemplate.setWingLift 2"}, Vec3(0, 10, 0), Vec3(),
                                  {"ObjectTemplate.hasArmor 1", "ObjectTemplate.maxHitPoints 100",
                                   "ObjectTemplate.hitPoints 100", "ObjectTemplate.criticalDamage 50"});
    auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(wing)));
    ASSERT_NE(armor, nullptr);
    // A wing at the root's centre keeps half its lifts.
    armor->setHitPoints(40.0f);
    EXPECT_FLOAT_EQ(wing->m_wingLift, 1.0f);
    EXPECT_FLOAT_EQ(wing->m_flapLift, 0.05f);
    EXPECT_TRUE(wing->isDestroyed());
    // Unlike a float's sinking, a wing's damage is undone by repair: the lift goes back to the
    // template's 2, not to twice some rounded value, and the wing is no longer destroyed.
    armor->setHitPoints(100.0f);
    EXPECT_FLOAT_EQ(wing->m_wingLift, 2.0f);
    EXPECT_FALSE(wing->isDestroyed());
}

TEST_F(PartsTest, ARegulatedWingSteersItsFlapWithOneUpdatesDelay)
{
    VehicleTestWorld::setFlatTerrain(-500.0f, -100.0f);
    auto* wing = partOnBody<Wing>("Wing",
                                  {"ObjectTemplate.setRegulateToLift 4.91", "ObjectTemplate.setMaxSpeed 0/30/0",
                                   "ObjectTemplate.setAcceleration 0/300/0", "ObjectTemplate.setMaxRotation 0/20/0",
                                   "ObjectTemplate.setMinRotation 0/-20/0"},
                                  Vec3(0, 10, 0));
    IPhysicsNode* node = physicsNodeOf(wing);
    // This first update runs before the regulator has produced anything. The physics step then
    // computes the output, and only the next updateInGroup turns the flap by it, hence the order
    // of the three calls.
    wing->updateInGroup(c_dt, 0);
    bodyNode->setVelocity(Vec3(0, 0, 20));
    node->update(c_dt);
    // Level flight with no lift: the target lift alone, scaled by gravity, beyond the clamp.
    EXPECT_FLOAT_EQ(wing->m_regulatorOutput, -1.0f);
    // The rotation is taken after the physics step and before the second update, so the difference
    // shows that update's movement alone. The output of -1 has to lower the angle, within the
    // limits of -20 to 20.
    float before = wing->getRotation().y;
    wing->updateInGroup(c_dt, 0);
    EXPECT_LT(wing->getRotation().y, before) << "the regulator's output is the next pitch input";
}

// ---- Landing gear ----

class LandingGearTest : public PartsTest {
protected:
    // A gear below an engine on a plane at the height over flat ground (and
    // water far below); the engine's rpm set by the test.
    LandingGear* gearAt(float height)
    {
        VehicleTestWorld::setFlatTerrain(0.0f, -100.0f);
        // Templates are made from the inside out, gear, engine, plane, since each addTemplate
        // names one made before it. The gear hangs below the engine because it reads that engine's
        // speed.
        VehicleTestWorld::make<LandingGearTemplate>(
            "LandingGear", "Gear",
            {"ObjectTemplate.setMaxRotation 90/90/90", "ObjectTemplate.setMinRotation -90/-90/-90",
             "ObjectTemplate.setMaxSpeed 90/90/90", "ObjectTemplate.setAcceleration 1000/1000/1000",
             "ObjectTemplate.loadSoundScript gear.ssc"});
        VehicleTestWorld::make<EngineTemplate>("Engine", "PlaneEngine", {"ObjectTemplate.addTemplate Gear"});
        plane = VehicleTestWorld::place(VehicleTestWorld::make<BundleTemplate>(
                                            "Bundle", "Plane",
                                            {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.addTemplate PlaneEngine"}),
                                        Vec3(0, height, 0));
        engine = VehicleTestWorld::find<Engine>(plane);
        return VehicleTestWorld::find<LandingGear>(plane);
    }

    // Both are set by gearAt and stay null until it has run.
    IObject* plane = nullptr;
    Engine* engine = nullptr;
};

TEST_F(LandingGearTest, HysteresisByHeightAndEngineSpeed)
{
    VehicleTestWorld::useTwoPatchSounds();
    LandingGear* gear = gearAt(25.0f);
    ASSERT_NE(gear, nullptr);
    const struct {
        float rpm;
        bool up;
    } steps[] = {{0.9f, true}, {0.75f, true}, {0.5f, false}, {0.75f, false}, {0.9f, true}};
    // The steps build on each other, so their order counts: 0.75 leaves the gear up when coming
    // from 0.9 and down when coming from 0.5. A speed between the two limits keeps the present
    // state, which stops the gear from flapping to and fro.
    for (const auto& step : steps) {
        engine->engineNode()->m_rpm = step.rpm;
        gear->updateInGroup(c_dt, 0);
        EXPECT_EQ(gear->isGearUp(), step.up) << step.rpm;
    }
    auto* sound = dynamic_cast<TwoPatchSound*>(gear->getSoundObject());
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->patches[0].playing) << "retracting";
    // Once the gear reached its limit the retract sound stops.
    for (int i = 0; i < 100; ++i)
        gear->updateInGroup(c_dt, 0);
    EXPECT_FALSE(sound->patches[0].playing);
    // The updates stop exactly at the template's maximum of 90, and reaching it is what ends the
    // sound.
    EXPECT_FLOAT_EQ(gear->getRotation().x, 90.0f);
}

TEST_F(LandingGearTest, LowGearsStayDown)
{
    LandingGear* gear = gearAt(10.0f);
    // The engine turns at a speed that raises the gear at 25 m, so here height alone must keep it
    // down.
    engine->engineNode()->m_rpm = 1.0f;
    gear->updateInGroup(c_dt, 0);
    EXPECT_FALSE(gear->isGearUp()) << "below gearUpHeight";
}

// ---- Saved lines ----

TEST_F(PartsTest, AllFivePartTemplatesReadBackToTheSameLines)
{
    // The scripts use short spellings such as torque and gearUp, while saving writes setTorque and
    // setGearUp, so reading back also shows that both spellings set the same value.
    const std::vector<std::vector<std::string>> scripts = {
        {"ObjectTemplate.create Engine SavedEngine", "ObjectTemplate.setEngineType c_ETTank", "ObjectTemplate.torque 80",
         "ObjectTemplate.numberOfGears 4", "ObjectTemplate.gearUp 0.8", "ObjectTemplate.heatIncrement 0.01",
         "ObjectTemplate.coolingFactor 0.002", "ObjectTemplate.setHeatBarType G", "ObjectTemplate.inverseHeatBar 1",
         "ObjectTemplate.setMaxRotation 30/0/1"},
        {"ObjectTemplate.create FloatingBundle SavedFloat", "ObjectTemplate.setHullHeight 1.5",
         "ObjectTemplate.setFloatMaxLift 12", "ObjectTemplate.setDragModifier 300", "ObjectTemplate.setWaterHeight 2"},
        {"ObjectTemplate.create Spring SavedSpring", "ObjectTemplate.setPositionalFixation 0/0/2",
         "ObjectTemplate.strength 2", "ObjectTemplate.damping 0.7"},
        {"ObjectTemplate.create Wing SavedWing", "ObjectTemplate.setWingLift 2", "ObjectTemplate.setPitchOffset 3",
         "ObjectTemplate.setPositionOffset 0/0.5/1", "ObjectTemplate.setRegulateToLift 4"},
        {"ObjectTemplate.create LandingGear SavedGear", "ObjectTemplate.gearUpHeight 10",
         "ObjectTemplate.gearDownEngineInput 0.5"},
    };
    for (const std::vector<std::string>& script : scripts) {
        VehicleTestWorld::script(script);
        const std::string name = script[0].substr(script[0].rfind(' ') + 1);
        std::string first = TemplateTestWorld::saved(objectTemplateManager->getTemplateByName(name));
        // The first template is deleted so that the second is built from the saved text alone and
        // cannot keep values from the first. The second stays, because the checks after the loop
        // fetch it by name.
        objectTemplateManager->deleteTemplateByName(name);
        // The final newline is cut off before splitting, so the script does not end in an empty
        // line.
        VehicleTestWorld::script(linesOf(first.substr(0, first.size() - 1)));
        std::string second = TemplateTestWorld::saved(objectTemplateManager->getTemplateByName(name));
        EXPECT_EQ(second, first) << name;
    }
    // Comparing two saves would miss a value lost in both, so the text itself is checked too. The
    // differential of 10 appears although the script does not set it.
    EXPECT_NE(TemplateTestWorld::saved(objectTemplateManager->getTemplateByName("SavedEngine"))
                  .find("ObjectTemplate.setEngineType c_ETTank\nObjectTemplate.setTorque 80\n"
                        "ObjectTemplate.setDifferential 10\nObjectTemplate.setNumberOfGears 4\n"
                        "ObjectTemplate.setGearUp 0.8\nObjectTemplate.HeatIncrement 0.01\n"
                        "ObjectTemplate.CoolingFactor 0.002\nObjectTemplate.setHeatBarType G\n"
                        "ObjectTemplate.InverseHeatBar 1\n"),
              std::string::npos);
    const std::pair<const char*, const char*> tails[] = {
        {"SavedFloat", "ObjectTemplate.setWaterHeight 2\nObjectTemplate.setHullHeight 1.5\n"
                       "ObjectTemplate.setFloatMaxLift 12\nObjectTemplate.setDragModifier 300\n"},
        {"SavedSpring", "ObjectTemplate.setPositionalFixation 0/0/2\nObjectTemplate.setStrength 2\n"
                        "ObjectTemplate.setDamping 0.7\n"},
        {"SavedWing", "ObjectTemplate.setPitchOffset 3\nObjectTemplate.setPositionOffset 0/0.5/1\n"
                      "ObjectTemplate.setWingLift 2\nObjectTemplate.setRegulateToLift 4\n"
                      "ObjectTemplate.setWingToRegulatorRatio 1\n"},
        {"SavedGear", "ObjectTemplate.setGearUpHeight 10\nObjectTemplate.setGearDownEngineInput 0.5\n"},
    };
    for (const auto& [name, tail] : tails) {
        std::string text = TemplateTestWorld::saved(objectTemplateManager->getTemplateByName(name));
        // The part's own lines must come last and in the order of saving, not of the script: the
        // float's water height is set last but written first.
        EXPECT_TRUE(text.ends_with(tail)) << text;
    }
    // Defaults write no part lines; the spring joins collision group 8 by itself.
    auto* spring = VehicleTestWorld::make<SpringTemplate>("Spring", "DefaultSpring");
    EXPECT_EQ(TemplateTestWorld::saved(spring), "ObjectTemplate.create Spring DefaultSpring\n");
    // The group is set without being saved, so the default spring's text stays a single line even
    // though its groups are not empty.
    EXPECT_EQ(spring->m_collisionGroups, 8u);
    EXPECT_EQ(TemplateTestWorld::saved(VehicleTestWorld::make<FloatingBundleTemplate>("FloatingBundle", "DefaultFloat")),
              "ObjectTemplate.create FloatingBundle DefaultFloat\n");
}

} // namespace
