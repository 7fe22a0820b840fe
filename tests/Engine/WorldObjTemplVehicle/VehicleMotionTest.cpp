// Whole vehicles under the world tick, with box meshes standing in for
// their geometry: a car driven by its engine through four sprung wheels on
// flat ground, and a boat on its floats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"
#include "Engine/WorldObjTemplVehicle/Spring.h"
#include "VehicleTestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::PhysicsWorld;
using halvo::test::VehicleTestWorld;

namespace {

// Builds complete vehicles from script lines, lets the world tick and checks where they end up, so
// forces, collisions, gravity and part updates act together instead of being called one by one.
// Each test sets the terrain, creates the templates from the inside out, places the vehicle a
// little above its resting height and gives it boxes before the first tick. The results are
// checked with tolerances or lower limits, as they come from many steps rather than one formula.
class VehicleMotionTest : public ::testing::Test {
protected:
    // Boxes on every object of the vehicle: the body's, and a small one on each part.
    static void giveBoxes(IObject* object, const Vec3& bodyHalf, float partHalf)
    {
        // Having no parent marks the body, so the recursion can pass both sizes down unchanged and
        // each object picks its own.
        bool root = object->getParent() == nullptr;
        Vec3 half = root ? bodyHalf : Vec3(partHalf, partHalf, partHalf);
        VehicleTestWorld::giveBox(object, -half, half);
        // Goes down through all levels, which the car needs: its wheels are children of the
        // engine, not of the body.
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            giveBoxes(child, bodyHalf, partHalf);
    }

    VehicleTestWorld world;
    halvo::test::OneMaterial material{1.0f, 0.0f, 0.0f};
};

TEST_F(VehicleMotionTest, ACarAtFullThrottleDrivesForward)
{
    VehicleTestWorld::setFlatTerrain(0.0f, -100.0f);
    // Lines after a create act on that template until the next create, and a setPosition acts on
    // the child added just before it. The same Wheel template is used four times, each time with
    // its own position.
    VehicleTestWorld::script({
        "ObjectTemplate.create Spring Wheel",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.grip 4",
        "ObjectTemplate.create Engine Motor",
        "ObjectTemplate.setEngineType c_ETCar",
        "ObjectTemplate.setMaxRotation 0/0/1",
        "ObjectTemplate.setMaxSpeed 0/0/1",
        "ObjectTemplate.setAcceleration 0/0/10",
        "ObjectTemplate.automaticReset 1",
        "ObjectTemplate.addTemplate Wheel",
        "ObjectTemplate.setPosition -1/-0.6/1.5",
        "ObjectTemplate.addTemplate Wheel",
        "ObjectTemplate.setPosition 1/-0.6/1.5",
        "ObjectTemplate.addTemplate Wheel",
        "ObjectTemplate.setPosition -1/-0.6/-1.5",
        "ObjectTemplate.addTemplate Wheel",
        "ObjectTemplate.setPosition 1/-0.6/-1.5",
        "ObjectTemplate.create Bundle Car",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.mass 10",
        "ObjectTemplate.addTemplate Motor",
    });
    IObject* car = VehicleTestWorld::place(objectTemplateManager->getTemplateByName("Car"), Vec3(100, 1.2f, 100));
    ASSERT_NE(car, nullptr);
    // A wheel's centre starts at 1.2 - 0.6 = 0.6 and its box reaches 0.3 lower, so the car falls
    // 0.3 before the wheels touch, while the body's underside is still 0.5 above the ground.
    giveBoxes(car, Vec3(1.2f, 0.4f, 2.0f), 0.3f);
    Engine* engine = VehicleTestWorld::find<Engine>(car);
    ASSERT_NE(engine, nullptr);
    engine->handleEvent(c_eventEngineStart, nullptr);
    // Settle on the wheels first.
    for (int i = 0; i < 60; ++i)
        PhysicsWorld::tick();
    // The start is taken after settling, so the drop and any shift while landing do not count as
    // driving.
    Vec3 start = car->getAbsolutePosition();
    EXPECT_GT(start.y, 0.3f) << "the car rests on its wheels";
    for (int i = 0; i < 90; ++i) {
        // The throttle is written again before each tick, so it stays at full input for the whole
        // drive.
        engine->rotationState().input.z = 1.0f;
        PhysicsWorld::tick();
    }
    Vec3 end = car->getAbsolutePosition();
    EXPECT_GT(engine->engineNode()->m_rpm, 0.3f);
    EXPECT_GT(end.z - start.z, 1.0f) << "forward is +z";
    EXPECT_LT(std::fabs(end.x - start.x), 0.5f);
    EXPECT_GT(end.y, 0.3f);
}

TEST_F(VehicleMotionTest, ABoatFloatsAtItsWaterline)
{
    VehicleTestWorld::setFlatTerrain(-50.0f, 0.0f);
    VehicleTestWorld::script({
        "ObjectTemplate.create FloatingBundle Float",
        "ObjectTemplate.create Bundle Boat",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.mass 10",
        "ObjectTemplate.drag 0.002",
        "ObjectTemplate.addTemplate Float",
        "ObjectTemplate.setPosition -1/-1/1",
        "ObjectTemplate.addTemplate Float",
        "ObjectTemplate.setPosition 1/-1/1",
        "ObjectTemplate.addTemplate Float",
        "ObjectTemplate.setPosition -1/-1/-1",
        "ObjectTemplate.addTemplate Float",
        "ObjectTemplate.setPosition 1/-1/-1",
    });
    IObject* boat = VehicleTestWorld::place(objectTemplateManager->getTemplateByName("Boat"), Vec3(100, 3, 100));
    ASSERT_NE(boat, nullptr);
    // Only the boat gets a box; the floats need the geometry of their parent, not one of their
    // own.
    VehicleTestWorld::giveBox(boat, Vec3(-1.5f, -1, -2), Vec3(1.5f, 1, 2));
    // The floats start at y 2, above the line, so the boat drops in and bobs first. The many ticks
    // give that motion time to die down.
    for (int i = 0; i < 600; ++i)
        PhysicsWorld::tick();
    // Four floats balance gravity where each floating line (one hull height
    // above the float) is d below the water: 4 x 1.5 x 10 x d = 14.73.
    float floatY = boat->getAbsolutePosition().y - 1.0f;
    // The depth comes to 14.73 / 60 = 0.2455, which puts the floats at 0.7545 and the boat's
    // centre at 1.7545.
    EXPECT_NEAR(floatY, 1.0f - 14.73f / 60.0f, 0.02f);
    // The height alone could be right for a moment in passing, so the vertical speed must be close
    // to 0 as well.
    EXPECT_NEAR(physicsNodeOf(boat)->getVelocity().y, 0.0f, 0.1f);
}

} // namespace
