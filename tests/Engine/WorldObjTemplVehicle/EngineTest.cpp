// The engine: the curves, the lever's way to rpm, braking, heat, gears, the
// drive, gear factor and load the wheels ask for, propeller thrust by air
// and water, events and the armor, the sound, the console and the saved lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/OverTimeDistribution.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/VehicleConsoleMethods.h"
#include "VehicleTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::TemplateTestWorld;
using halvo::test::TwoPatchSound;
using halvo::test::VehicleTestWorld;

namespace {

using halvo::test::c_dt;

class EngineTest : public ::testing::Test {
protected:
    // An engine of the lines on a "Car" bundle placed at the position; the
    // lever axes do not move by themselves (maxSpeed 0).
    Engine* engineOnCar(const std::vector<std::string>& engineLines, const Vec3& position = Vec3(0, 10, 0))
    {
        // The defaults come first so that a test's own lines, run later, can override them. A
        // maximum rotation of 1 about z makes rotation.z read directly as the share of lever
        // travel.
        std::vector<std::string> lines = {"ObjectTemplate.setMaxSpeed 0/0/0", "ObjectTemplate.setMaxRotation 0/0/1"};
        lines.insert(lines.end(), engineLines.begin(), engineLines.end());
        // The counter gives each engine and its car their own template names, so one test can
        // build several cars in the same world.
        std::string name = "CarEngine" + std::to_string(++m_cars);
        VehicleTestWorld::make<EngineTemplate>("Engine", name, lines);
        // Replaces the car of an earlier call, so a test that needs the earlier body must fetch it
        // before building the next car.
        car = VehicleTestWorld::place(VehicleTestWorld::make<BundleTemplate>(
                                          "Bundle", "Car" + std::to_string(m_cars),
                                          {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.addTemplate " + name}),
                                      position);
        return VehicleTestWorld::find<Engine>(car);
    }

    // Runs the engine's whole update. Tests that want the rpm left alone by the lever call the
    // physics node's update instead.
    static void update(Engine* engine, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            engine->updateInGroup(c_dt, 0);
    }

    VehicleTestWorld world;
    IObject* car = nullptr;

private:
    int m_cars = 0;
};

TEST(OverTimeDistributionTest, KeysInterpolateAndTheEndReadsTheLastSample)
{
    // The curve starts flat at 1. With the keys 1 at sample 0 and 0 at sample 100, t = 0.255 lies
    // halfway between sample 25 (0.75) and sample 26 (0.74), which gives 0.745.
    OverTimeDistribution curve(1.0f);
    curve.setKey(100, 0.0f);
    curve.setKey(0, 1.0f);
    EXPECT_FLOAT_EQ(curve.getSample(50), 0.5f);
    EXPECT_NEAR(curve.getValue(0.255f), 0.745f, 1e-5f);
    // t = 1 names sample 100, which has no successor.
    EXPECT_FLOAT_EQ(curve.getValue(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.getValueAt(100, 0.0f), 0.0f);

    // With a single key at 50 the start keeps the initial value 1, so sample 25 is halfway to 2.
    // Samples behind the last key hold its value, and removing the key brings the flat curve back.
    OverTimeDistribution ramp(1.0f);
    ramp.setKey(50, 2.0f);
    EXPECT_FLOAT_EQ(ramp.getSample(0), 1.0f);
    EXPECT_FLOAT_EQ(ramp.getSample(25), 1.5f);
    EXPECT_FLOAT_EQ(ramp.getSample(100), 2.0f);
    ramp.removeKey(50);
    EXPECT_FLOAT_EQ(ramp.getSample(75), 1.0f);
}

TEST_F(EngineTest, TheCurvesGiveGearFactorAndTorque)
{
    Engine* engine = engineOnCar({});
    EnginePhysicsNode* node = engine->engineNode();
    ASSERT_NE(node, nullptr);
    // One gear, differential 10: 10 x 3.5 / 0.94.
    EXPECT_NEAR(node->getGearFactor(), 37.234f, 1e-3f);
    EngineTemplate* t = engine->engineTemplate();
    // With five gears the first one has the plain differential, 10, and the fifth reaches the end
    // of the curve. An engine with a single gear therefore has the same factor as a top gear.
    t->setNumberOfGears(5);
    EXPECT_NEAR(node->getGearFactor(), 10.0f, 1e-3f);
    node->m_gear = 5;
    EXPECT_NEAR(node->getGearFactor(), 37.234f, 1e-3f);
    // Torque at |rpm| 1 and beyond reads the last sample (0.7).
    node->m_rpm = 1.2f;
    // The default torque is 60, so 1.2 rpm gives 0.7 x 60 = 42. The negative rpm below counts by
    // its size and finds the full 60.
    EXPECT_FLOAT_EQ(node->getTorque(), 0.7f * 60.0f);
    node->m_rpm = -0.6f;
    EXPECT_FLOAT_EQ(node->getTorque(), 60.0f);
}

TEST_F(EngineTest, FullLeverWithoutLoadClimbsToTheCap)
{
    Engine* engine = engineOnCar({"ObjectTemplate.setEngineType c_ETCar"});
    EnginePhysicsNode* node = engine->engineNode();
    engine->rotationState().rotation.z = 1.0f;
    update(engine);
    EXPECT_FLOAT_EQ(node->m_rpm, 0.0f) << "an engine that does not run";
    engine->handleEvent(c_eventEngineStart, nullptr);
    update(engine);
    EXPECT_FLOAT_EQ(node->m_rpm, 0.05f);
    update(engine);
    // The second step is 0.04875 after a first one of 0.05: the climb slows as the rpm rises. The
    // long run after it ends at the cap of 1.2.
    EXPECT_FLOAT_EQ(node->m_rpm, 0.09875f);
    update(engine, 300);
    EXPECT_FLOAT_EQ(node->m_rpm, 1.2f);
    engine->handleEvent(c_eventEngineStop, nullptr);
    update(engine);
    // Stopping does not coast down; one update takes the rpm from the cap to 0.
    EXPECT_FLOAT_EQ(node->m_rpm, 0.0f);
}

TEST_F(EngineTest, ALeverWithoutTravelAndAnEngineWithoutTorqueStayNumbers)
{
    // Both values are limits of a division: the load is divided by the torque, and the lever's
    // share is taken of its travel. Zero must give 0 and not an infinity or NaN that would then
    // stay in the rpm and load.
    Engine* engine = engineOnCar({"ObjectTemplate.setMaxRotation 0/0/0", "ObjectTemplate.torque 0"});
    EnginePhysicsNode* node = engine->engineNode();
    engine->handleEvent(c_eventEngineStart, nullptr);
    engine->rotationState().rotation.z = 0.5f;
    EXPECT_FLOAT_EQ(node->addLoad(Vec3(0, 0, 100), Vec3(0, 0, 1)), 0.0f);
    update(engine, 3);
    EXPECT_FLOAT_EQ(node->m_rpm, 0.0f);
    EXPECT_FALSE(std::isnan(node->m_load));
}

TEST_F(EngineTest, BrakingGearsAndLoad)
{
    Engine* engine = engineOnCar({"ObjectTemplate.numberOfGears 3", "ObjectTemplate.gearChangeTime 0.1"});
    EnginePhysicsNode* node = engine->engineNode();
    engine->handleEvent(c_eventEngineStart, nullptr);
    node->m_rpm = 0.5f;
    // Input against the direction of a positive rpm means braking; input in the same direction
    // ends it with the next update.
    engine->rotationState().input.z = -1.0f;
    update(engine);
    EXPECT_TRUE(node->m_braking);
    engine->rotationState().input.z = 1.0f;
    update(engine);
    EXPECT_FALSE(node->m_braking);
    // Half the change time left: no shift for 0.05 s, then one gear per update above 0.7.
    EXPECT_EQ(node->m_gear, 1);
    // The timer is a share of gearChangeTime: 0.5 of 0.1 s leaves 0.05 s. The first update uses up
    // part of it and stays in gear 1, the next two shift to 2 and 3.
    node->m_gearTimer = 0.5f;
    engine->rotationState().rotation.z = 1.0f;
    node->m_rpm = 0.9f;
    update(engine);
    EXPECT_EQ(node->m_gear, 1);
    update(engine, 2);
    EXPECT_EQ(node->m_gear, 3);
    update(engine);
    EXPECT_EQ(node->m_gear, 3) << "no gear beyond numberOfGears";
    // Without rpm and lever the gear goes down again, also by one per update, here from 3 to 2.
    node->m_rpm = 0.0f;
    engine->rotationState().rotation.z = 0.0f;
    update(engine);
    EXPECT_EQ(node->m_gear, 2);
    // A car's load is a decaying average of the drive forces' loads.
    node->m_rpm = 0.5f;
    // The force lies wholly along the axis, so all 30 count. No load was added before, so the
    // average is just the new load after one decay, 0.99 of h.
    float h = node->addLoad(Vec3(0, 0, 30), Vec3(0, 0, 1));
    EXPECT_NEAR(h, 30.0f * node->getGearFactor() / node->getTorque(), 1e-4f);
    EXPECT_NEAR(node->m_load, h * 0.99f, 1e-4f);
}

TEST_F(EngineTest, TracksShareTheDriveBySteering)
{
    Engine* engine = engineOnCar({"ObjectTemplate.setEngineType c_ETTank"});
    EnginePhysicsNode* node = engine->engineNode();
    node->m_rpm = 0.8f;
    node->m_steer = 0.5f;
    // The sign of the argument picks the side. Steering lifts one track to the full drive of 1 and
    // lowers the other to 0.2, while the middle keeps the plain rpm of 0.8.
    EXPECT_FLOAT_EQ(node->getDrive(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(node->getDrive(1.0f), 0.2f);
    EXPECT_FLOAT_EQ(node->getDrive(0.0f), 0.8f);
    // Peak hold while rpm is positive; a tank's load is clamped to -1 .. 1.
    node->m_load = 0.0f;
    // A large negative load does not replace the held peak of 0. The positive one does, and is cut
    // to 1.
    node->addLoad(Vec3(0, 0, -1000), Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(node->m_load, 0.0f);
    node->addLoad(Vec3(0, 0, 1000), Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(node->m_load, 1.0f);
}

TEST_F(EngineTest, HeatStopsTheEngineAfterTwoHundredUpdates)
{
    // Each running update adds 0.01 and cools by 0.005, a gain of 0.005, so heat 1 is reached
    // after 1 / 0.005 = 200 updates.
    Engine* engine = engineOnCar({"ObjectTemplate.heatIncrement 0.01", "ObjectTemplate.coolingFactor 0.005"});
    EnginePhysicsNode* node = engine->engineNode();
    EXPECT_TRUE(engine->hasHeat());
    engine->handleEvent(c_eventEngineStart, nullptr);
    // rpm 1 with the lever at half travel is a fixed point: |rpm| stays 1.
    node->m_rpm = 1.0f;
    engine->rotationState().rotation.z = 0.5f;
    int updates = 0;
    // The bound of 400 ends the loop even if the engine never overheats, and the count check then
    // fails.
    while (engine->isRunning() && updates < 400) {
        update(engine);
        ++updates;
    }
    EXPECT_NEAR(updates, 200, 1);
    EXPECT_FLOAT_EQ(engine->getHeat(), 1.0f);
    // The loop ends right after the update that brought the heat to 1, so that same update has
    // also cleared the rpm. From here on only the cooling acts, 1 - 0.005 = 0.995.
    EXPECT_FLOAT_EQ(node->m_rpm, 0.0f);
    update(engine);
    EXPECT_FLOAT_EQ(engine->getHeat(), 0.995f);
}

TEST_F(EngineTest, EventsFollowTheArmorAndTheOccupants)
{
    Engine* engine = engineOnCar({});
    engine->handleEvent(c_eventEngineStart, nullptr);
    EXPECT_TRUE(engine->isRunning());
    // Critical damage stops the engine; without an armor changing hit points it is not disabled.
    engine->handleEvent(20, nullptr);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->isDisabled());
    // Being disabled is kept apart from running: the start event is ignored while it is set. Event
    // 19 lifts it only if an armor confirms, and this car has none.
    engine->setDisabled(true);
    engine->handleEvent(c_eventEngineStart, nullptr);
    EXPECT_FALSE(engine->isRunning()) << "a disabled engine does not start";
    engine->handleEvent(19, nullptr);
    EXPECT_TRUE(engine->isDisabled()) << "not confirmed by an armor";
}

TEST_F(EngineTest, RepairRestartsAnOccupiedVehicle)
{
    // The engine below a vehicle whose player control object reports whether a player is inside.
    auto* vehicle =
        VehicleTestWorld::place<halvo::test::StandInVehicle>(VehicleTestWorld::make<SimpleObjectTemplate>("Vehicle", "Jeep"));
    ASSERT_NE(vehicle, nullptr);
    auto* engine = VehicleTestWorld::place<Engine>(VehicleTestWorld::make<EngineTemplate>("Engine", "JeepEngine"));
    // The engine has to hang below the vehicle, since the occupant is looked up through its
    // parents. Without that link event 19 could not tell whether to start it.
    vehicle->addChild(engine);
    engine->handleEvent(20, nullptr);
    EXPECT_FALSE(engine->isRunning());
    engine->handleEvent(19, nullptr);
    EXPECT_FALSE(engine->isRunning()) << "nobody inside";
    vehicle->occupied = true;
    // The same event as before now starts the engine, because only the occupied flag has changed.
    // Event 21 stops it again.
    engine->handleEvent(19, nullptr);
    EXPECT_TRUE(engine->isRunning());
    engine->handleEvent(21, nullptr);
    EXPECT_FALSE(engine->isRunning());
}

TEST_F(EngineTest, SelfStartingEnginesHoldFullThrottle)
{
    Engine* engine = engineOnCar({"ObjectTemplate.setEngineType c_ETRocket"});
    // No start event was sent; this type runs from its creation, and its update writes full
    // throttle into the input itself.
    EXPECT_TRUE(engine->isRunning());
    update(engine);
    EXPECT_FLOAT_EQ(engine->getRotationState().input.z, 1.0f);
}

TEST_F(EngineTest, PropellersPushInAirAndRaceOutOfWater)
{
    // The ground is far below at -100 and the water surface at 0, so the y of a car alone decides
    // whether its propeller is in air or water.
    VehicleTestWorld::setFlatTerrain(-100.0f, 0.0f);
    Engine* plane = engineOnCar({"ObjectTemplate.setEngineType c_ETPlane"}, Vec3(0, 10, 0));
    EnginePhysicsNode* node = plane->engineNode();
    IPhysicsNode* body = physicsNodeOf(car);
    node->m_rpm = 0.5f;
    // Clears what the body has gathered so far, so the value read afterwards is the thrust of this
    // one update.
    body->setPositionalAcceleration(Vec3());
    node->update(c_dt);
    // Thrust 0.1 x 0.5 + 0.5 x 0.5 along +z, times the gear factor; the air is 1 % thinner at 10 m.
    EXPECT_NEAR(body->getPositionalAcceleration().z, 0.3f * node->getGearFactor(), 1e-3f);
    EXPECT_FLOAT_EQ(node->m_rpm, 0.5f);

    Engine* ship = engineOnCar({"ObjectTemplate.setEngineType c_ETShip"}, Vec3(50, 10, 0));
    // At y = 10 the propeller has no water to push against, and a single update takes the rpm from
    // 0.5 to 1.
    ship->engineNode()->m_rpm = 0.5f;
    ship->engineNode()->update(c_dt);
    EXPECT_FLOAT_EQ(ship->engineNode()->m_rpm, 1.0f) << "a water propeller above water races";

    // At y = -5 the car is below the water surface but still well above the ground.
    Engine* dipped = engineOnCar({"ObjectTemplate.setEngineType c_ETPlane"}, Vec3(100, -5, 0));
    dipped->engineNode()->m_rpm = 0.5f;
    dipped->engineNode()->update(c_dt);
    EXPECT_FLOAT_EQ(dipped->engineNode()->m_rpm, 0.0f) << "an air propeller under water stops";
}

TEST_F(EngineTest, ThePropellersLevelFollowsTheEngineSpeedAndTurns)
{
    VehicleTestWorld::script({"LodSelectorTemplate.create CompareSelector Blur", "LodSelectorTemplate.addLodComparison 0.5"});
    VehicleTestWorld::make<BundleTemplate>("Bundle", "Blade");
    VehicleTestWorld::make<BundleTemplate>("Bundle", "Disc");
    VehicleTestWorld::make<LodObjectTemplate>("LodObject", "Propeller",
                                              {"ObjectTemplate.addTemplate Blade", "ObjectTemplate.addTemplate Disc",
                                               "ObjectTemplate.lodSelector Blur"});
    // The order of the scripts matters: the selector and both levels must exist before the
    // propeller names them, and the propeller before the engine adds it.
    Engine* plane = engineOnCar({"ObjectTemplate.setEngineType c_ETPlane", "ObjectTemplate.addTemplate Propeller"});
    auto* propeller = dynamic_cast<LodObject*>(plane->getFirstChild());
    ASSERT_NE(propeller, nullptr);
    EnginePhysicsNode* node = plane->engineNode();
    // The selector gets the size of the rpm, so a propeller turning backwards changes its level
    // like one turning forwards.
    node->m_rpm = -0.8f;
    node->update(c_dt);
    EXPECT_FLOAT_EQ(propeller->getLodSelector()->getCompareValue(), 0.8f);
    // The squared comparison 0.25 lies below 0.8: the second level shows, and it turned.
    IObject* disc = propeller->getFirstChild();
    EXPECT_EQ(disc->getTemplate()->getName(), "Disc");
    // The first row of an unturned matrix is (1, 0, 0), so a different row shows that the visible
    // level was rotated.
    EXPECT_FALSE(disc->getMatrix().getRow(0) == Vec3(1, 0, 0));
}

TEST_F(EngineTest, SoundFollowsRunningAndStartEngines)
{
    // Has to come before the engine is made, because the sound object is created from its
    // template's sound script.
    VehicleTestWorld::useTwoPatchSounds();
    Engine* engine = engineOnCar({"ObjectTemplate.loadSoundScript engine.ssc"});
    auto* sound = dynamic_cast<TwoPatchSound*>(engine->getSoundObject());
    ASSERT_NE(sound, nullptr);
    update(engine);
    EXPECT_FALSE(sound->playing);
    // The global flag makes the sound play although the engine itself does not run. It is reset
    // before the checks, so a failing one cannot leave it set for other tests.
    startEngines = true;
    update(engine);
    startEngines = false;
    EXPECT_TRUE(sound->playing);
    engine->handleEvent(c_eventEngineStart, nullptr);
    // The first sound parameter is the size of the rpm, so -0.4 arrives as 0.4.
    engine->engineNode()->m_rpm = -0.4f;
    engine->updateRotationSound();
    EXPECT_FLOAT_EQ(sound->parameters[0], 0.4f);
    EXPECT_FLOAT_EQ(sound->parameters[1], 0.0f) << "a level engine does not dive";
}

TEST_F(EngineTest, ConsoleClampsGearsAndReadsHeatBarTypes)
{
    VehicleTestWorld::make<EngineTemplate>("Engine", "Console");
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.numberOfGears 9"), "");
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.numberOfGears"), "5");
    TemplateTestWorld::run("ObjectTemplate.numberOfGears -3");
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.numberOfGears"), "1");
    TemplateTestWorld::run("ObjectTemplate.setEngineType c_ETTank");
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.engineType"), "6");
    // An engine type out of range is dropped and the previous one, 6, stays. The gear count above
    // is instead clamped to 1 .. 5.
    TemplateTestWorld::run("ObjectTemplate.engineType 27");
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.engineType"), "6");

    struct Case {
        const char* word;
        const char* stored;
        bool warned;
    };
    // Letters and numbers are both accepted, and "1" is stored as the same value as "g". The
    // unknown "X" falls back to 4; as the row before it stores 5, this shows that the fallback is
    // written and the old value not kept.
    const Case cases[] = {{"g", "5", false}, {"6", "6", false}, {"r", "4", false}, {"1", "5", false}, {"X", "4", true}};
    for (const Case& c : cases) {
        MessageCapture capture;
        TemplateTestWorld::run(std::string("ObjectTemplate.setHeatBarType ") + c.word);
        EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.getHeatBarType"), c.stored) << c.word;
        EXPECT_EQ(capture.contains(DTWarning, std::string("Error: ") + c.word + " is an unknown Heat Bar Type."), c.warned)
            << c.word;
    }
    // Values outside the table write nothing, with a Warning.
    {
        MessageCapture capture;
        std::string out;
        ConsoleType<HeatBarType>::format(out, HeatBarType{7});
        EXPECT_EQ(out, "");
        EXPECT_TRUE(capture.contains(DTWarning, "Error: 7 is an unknown Heat Bar Type"));
        // The string is still empty from the failed call, so "B" alone shows that the first call
        // appended nothing.
        ConsoleType<HeatBarType>::format(out, HeatBarType{6});
        EXPECT_EQ(out, "B");
    }
    // Engine commands are not available to other templates.
    VehicleTestWorld::make<BundleTemplate>("Bundle", "NotAnEngine");
    LineOutcome outcome;
    TemplateTestWorld::run("ObjectTemplate.torque 5", &outcome);
    EXPECT_EQ(outcome, LOError);
}

TEST_F(EngineTest, SavedLinesNameTheTypeOrItsNumber)
{
    auto* t = VehicleTestWorld::make<EngineTemplate>(
        "Engine", "Saved", {"ObjectTemplate.setEngineType c_ETShip", "ObjectTemplate.heatIncrement 0.02",
                            "ObjectTemplate.setHeatBarType B", "ObjectTemplate.numberOfGears 4"});
    std::string text = TemplateTestWorld::saved(t);
    // Torque and differential were not set here, yet they are saved with their defaults of 60 and
    // 10.
    EXPECT_NE(text.find("ObjectTemplate.setEngineType c_ETShip\nObjectTemplate.setTorque 60\n"
                        "ObjectTemplate.setDifferential 10\nObjectTemplate.setNumberOfGears 4\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ObjectTemplate.HeatIncrement 0.02\nObjectTemplate.setHeatBarType B\n"), std::string::npos) << text;

    auto* plain = VehicleTestWorld::make<EngineTemplate>("Engine", "Plain");
    MessageCapture capture;
    std::string plainText = TemplateTestWorld::saved(plain);
    // Type 0 has no name to write, so the number is saved with a Warning. The heat lines are left
    // out completely for a template that sets no heat.
    EXPECT_NE(plainText.find("ObjectTemplate.setEngineType 0\n"), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("Heat"), std::string::npos);
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Unknown EngineType"));
}

} // namespace
