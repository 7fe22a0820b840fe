// Rotational bundles: the axis step (targets, speeds, limits, wrapping,
// remembered input), the turret of a tank under the group update, the
// matrix built from pivot, rotation and rest, critical damage, the turning
// sound, the player input names and the saved lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IArmor.h"
#include "Engine/WorldObjTemplBase/PlayerInputNames.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"
#include "PartsTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::inputOf;
using halvo::test::MessageCapture;
using halvo::test::PartsTestWorld;
using halvo::test::TemplateTestWorld;

namespace {

using halvo::test::c_dt;

// The tests work on two levels. The axis tests call updateRotationAxis with a template and a
// RotationState of their own, so no object exists and each step length can be chosen freely. The
// turret and wheel tests build a vehicle with the bundle as its child and drive it through the
// object manager. Each test gets a new world, so a test may change template fields without putting
// them back.
class RotationalBundleTest : public ::testing::Test {
protected:
    // A template for the axis step alone, set by the test.
    RotationalBundleTemplate* axisTemplate()
    {
        // Fields the test leaves alone keep the class defaults. Among them are limits of zero at
        // both ends, which the axis step takes as no limit when it turns by speed.
        return PartsTestWorld::make<RotationalBundleTemplate>("RotationalBundle", "Axis");
    }

    // A turret of the lines on a "Tank" bundle; the tank placed at the origin.
    RotationalBundle* turretOnTank(const std::vector<std::string>& turretLines, const std::vector<std::string>& entryLines = {})
    {
        // The turret template has to be finished first: script lines act on the template created
        // last, so after "Tank" is created they no longer reach the turret.
        PartsTestWorld::make<RotationalBundleTemplate>("RotationalBundle", "Turret", turretLines);
        std::vector<std::string> tankLines = {"ObjectTemplate.addTemplate Turret"};
        // The entry lines directly follow addTemplate, because a position or rotation then belongs
        // to the child entry just added and not to the tank.
        tankLines.insert(tankLines.end(), entryLines.begin(), entryLines.end());
        tank = PartsTestWorld::place(PartsTestWorld::make<BundleTemplate>("Bundle", "Tank", tankLines));
        // The cast gives null if the first child is no RotationalBundle, so callers check the
        // result with ASSERT_NE before they use it.
        return dynamic_cast<RotationalBundle*>(tank->getFirstChild());
    }

    static void tick(int times = 1)
    {
        // Many short steps are not the same as one long one, because the speed grows per step. At
        // an acceleration of 300, three steps of 1/30 s give speeds of 10, 20 and 30, while a
        // single step of 0.1 s would turn at 30 from its start.
        for (int i = 0; i < times; ++i)
            objectManager->updateGroup(c_dt, 0, 0);
    }

    // The helpers are static and work on the global managers, so this member has to live as long
    // as templates and objects are in use.
    PartsTestWorld world;
    // Set by turretOnTank or by the test itself; the fixture does not release it.
    IObject* tank = nullptr;
};

TEST_F(RotationalBundleTest, AutomaticResetTurnsToTheInputsAngleAndBack)
{
    // With automatic reset the input picks an angle and not a speed: input 1 with a limit of 30
    // aims at 30. The acceleration then serves as the turning rate in degrees per second, so a
    // rate of 10 needs three steps of one second.
    RotationalBundleTemplate* t = axisTemplate();
    t->m_automaticReset = true;
    t->m_maxRotation = Vec3(30, 0, 0);
    t->m_acceleration = Vec3(10, 0, 0);
    RotationState state;
    state.input = Vec3(1, 0, 0);
    for (int i = 1; i <= 3; ++i) {
        updateRotationAxis(*t, 0, 1.0f, state);
        EXPECT_FLOAT_EQ(state.rotation.x, 10.0f * i);
    }
    // The fourth step finds the angle already at its target and must not pass it. Resting there
    // does not count as stalled.
    updateRotationAxis(*t, 0, 1.0f, state);
    EXPECT_FLOAT_EQ(state.rotation.x, 30.0f);
    EXPECT_FALSE(state.stalled);
    state.input = Vec3();
    // Without input the target is 0. The first step back covers 2.5 * 10 = 25 degrees, from 30 to
    // 5. The next could cover 10 but needs only 5, so it ends at 0 and not at -5.
    updateRotationAxis(*t, 0, 2.5f, state);
    EXPECT_FLOAT_EQ(state.rotation.x, 5.0f);
    updateRotationAxis(*t, 0, 1.0f, state);
    EXPECT_FLOAT_EQ(state.rotation.x, 0.0f);
    // This mode moves the angle directly and leaves the stored speed at zero throughout.
    EXPECT_EQ(state.rotationSpeed, Vec3());
}

TEST_F(RotationalBundleTest, SpeedModeWrapsExcessInputAndContinuousTurning)
{
    // Automatic reset is off by default, so here the input drives a speed.
    RotationalBundleTemplate* t = axisTemplate();
    t->m_maxSpeed = Vec3(100, 100, 100);
    t->m_acceleration = Vec3(1000, -1000, 0);
    // Without limits the angle stays within -180 .. 180.
    RotationState state;
    state.rotation = Vec3(170, 0, 0);
    state.input = Vec3(1, 0, 0);
    // The acceleration would give 1000 * 0.2 = 200, which the maximum speed cuts to 100. That
    // turns 20 degrees in 0.2 s, and 170 + 20 = 190 wraps to -170.
    updateRotationAxis(*t, 0, 0.2f, state);
    EXPECT_FLOAT_EQ(state.rotationSpeed.x, 100.0f);
    EXPECT_FLOAT_EQ(state.rotation.x, -170.0f);
    // A negative acceleration turns the other way.
    state.input = Vec3(0, 1, 0);
    // The gain of -1000 * 0.1 = -100 just reaches the speed limit, which therefore bounds the
    // magnitude in both directions. At -100 for 0.1 s the angle goes from 0 to -10.
    updateRotationAxis(*t, 1, 0.1f, state);
    EXPECT_FLOAT_EQ(state.rotation.y, -10.0f);
    // No acceleration: only the continuous speed turns, whatever the input.
    t->m_continousRotationSpeed = Vec3(0, 0, 5);
    state.input = Vec3(0, 0, 1);
    // The continuous speed of 5 turns 10 degrees in 2 s; the input of 1 on this axis adds nothing.
    updateRotationAxis(*t, 2, 2.0f, state);
    EXPECT_FLOAT_EQ(state.rotation.z, 10.0f);
    t->m_continousRotationSpeed = Vec3();
    // Pushed past a limit the angle is held there, and stalled stays as it was.
    t->m_maxRotation = Vec3(0, 0, 0);
    // One end different from zero is enough to limit an axis: the second now has the range -5 to
    // 0, while the others keep zero at both ends.
    t->m_minRotation = Vec3(0, -5, 0);
    // Set by hand, so that the check below can tell a flag left alone from one the step cleared.
    state.stalled = true;
    // The angle enters this step at -10 from the step above, already outside the new range, and is
    // brought back to the nearer end, -5.
    updateRotationAxis(*t, 1, 0.1f, state);
    EXPECT_FLOAT_EQ(state.rotation.y, -5.0f);
    EXPECT_TRUE(state.stalled);
    t->m_minRotation = Vec3();
    // A fresh state, so no speed or angle from the steps above can hide a movement. With neither
    // acceleration nor continuous speed an input of 1 turns nothing.
    RotationState idle;
    idle.input = Vec3(0, 0, 1);
    updateRotationAxis(*t, 2, 2.0f, idle);
    EXPECT_EQ(idle.rotation, Vec3());

    // Remembered input: 3 turns three updates at full value; a reversal drops the rest.
    t->m_rememberExcessInput = true;
    // In reset mode each update shows directly how much input it used. The rate of 1000 degrees
    // per second covers the 90 degrees within the one-second step, so full input gives 90 and no
    // input gives 0.
    t->m_automaticReset = true;
    t->m_maxRotation = Vec3(90, 0, 0);
    t->m_minRotation = Vec3(-90, 0, 0);
    RotationState remembered;
    std::vector<float> angles;
    for (float input : {3.0f, 0.0f, 0.0f, 0.0f}) {
        remembered.input = Vec3(input, 0, 0);
        // Only the angle is put back between the updates. The remembered rest stays in the state,
        // which is what carries the input of the first update into the next two.
        remembered.rotation = Vec3();
        updateRotationAxis(*t, 0, 1.0f, remembered);
        angles.push_back(remembered.rotation.x);
    }
    // Input 3 is used as 1 and leaves 2, the next two updates use 1 each, and the fourth finds
    // nothing left and returns to 0.
    EXPECT_EQ(angles, (std::vector<float>{90, 90, 90, 0}));
    remembered.input = Vec3(100, 0, 0);
    // A step of no length moves nothing but still books the input. Of 100 only 39 remain and not
    // 99, so the remembered amount is capped.
    updateRotationAxis(*t, 0, 0.0f, remembered);
    EXPECT_FLOAT_EQ(remembered.excessInput.x, 39.0f);
    // The opposite sign throws the 39 away at once; it is not worked off against the new input.
    remembered.input = Vec3(-1, 0, 0);
    updateRotationAxis(*t, 0, 0.0f, remembered);
    EXPECT_FLOAT_EQ(remembered.excessInput.x, 0.0f);
}

TEST_F(RotationalBundleTest, TurretOfATankTurnsUnderTheGroupUpdate)
{
    RotationalBundle* turret = turretOnTank(
        {"ObjectTemplate.setInputToYaw PIMouseLookX", "ObjectTemplate.setMaxSpeed 30/0/0",
         "ObjectTemplate.setAcceleration 300/0/0"});
    ASSERT_NE(turret, nullptr);
    EXPECT_TRUE(turret->hasFlags(OFInUpdateList | OFDynamic));
    io::PlayerInput input = inputOf({{io::PIMouseLookX, 1.0f}});
    turret->handlePlayerInput(nullptr, &input, c_dt);
    // At 300 per second squared and steps of 1/30 s the speed is 10, 20 and then 30, its maximum.
    // The first three ticks turn 1/3 + 2/3 + 1 = 2 degrees and the other 27 turn 1 degree each,
    // which makes 29 and not 30.
    tick(30);
    EXPECT_NEAR(turret->getRotation().x, 29.0f, 1e-3f);
    EXPECT_EQ(turret->getRotation().y, 0.0f);
    // The matrix follows the angle; the forward axis is the absolute matrix's.
    Vec3 forward = turret->getAbsoluteMatrix().getRow(2);
    EXPECT_NEAR(forward.x, std::sin(29.0f * c_degToRad), 1e-4f);
    EXPECT_EQ(turret->getForward(), forward);

    // A player leaving releases the input; the speed runs down.
    tank->handleEvent(3, nullptr);
    // The event went to the tank, yet the turret's input is cleared, so a bundle hands it on to
    // its children.
    EXPECT_EQ(turret->getRotationState().input, Vec3());
    // The speed falls at the same rate as it rose: 30, 20, 10, 0 in three ticks.
    tick(3);
    EXPECT_EQ(turret->getRotationState().rotationSpeed.x, 0.0f);
}

TEST_F(RotationalBundleTest, RelativeMatrixIsPivotThenRotationThenTheEntrysMatrix)
{
    // The maximum speed of zero keeps the update from changing the angle, so the 90 degrees set by
    // hand are still there when the matrix is built.
    RotationalBundle* turret = turretOnTank(
        {"ObjectTemplate.PivotPosition 0/1/0", "ObjectTemplate.maxSpeed 0/0/0"},
        {"ObjectTemplate.setPosition 2/0/3", "ObjectTemplate.setRotation 0/10/0"});
    ASSERT_NE(turret, nullptr);
    turret->setRotation(Vec3(90, 0, 0));
    // Built at the first update, even for a part that does not turn.
    tick();
    Mat4 pivot = Mat4::identity();
    pivot.setRow(3, Vec3(0, 1, 0));
    Mat4 rotation = Mat4::identity();
    rotation.setRotationYawPitchRoll(Vec3(90, 0, 0) * c_degToRad);
    Mat4 rest = Mat4::identity();
    rest.setRotationYawPitchRoll(Vec3(0, 10, 0) * c_degToRad);
    rest.setRow(3, Vec3(2, 0, 3));
    Mat4 expected;
    // Translations sit in row 3, so the leftmost matrix acts first. The part's origin is moved to
    // the pivot point 0/1/0, turned about the parent's origin, and only then placed by the entry's
    // rotation and position. Another order would give another position.
    expected.setProduct(pivot, rotation);
    expected *= rest;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(turret->getMatrix().m[i][j], expected.m[i][j], 1e-5f) << i << "," << j;
    // The child relative matrix is the entry's placement alone: the translation is exactly 2/0/3,
    // without the pivot offset. For the tank, which has no parent entry, the first row is that of
    // an identity matrix.
    EXPECT_EQ(getChildRelativeMatrix(turret).getTranslation(), Vec3(2, 0, 3));
    EXPECT_EQ(getChildRelativeMatrix(tank).getRow(0), Vec3(1, 0, 0));

    // The part without movement keeps its angle.
    turret->setRotation(Vec3(45, 0, 0));
    tick();
    EXPECT_EQ(turret->getRotation(), Vec3(45, 0, 0));
    // applyRotation clamps an automatic-reset part to its range and rebuilds the matrix.
    static_cast<RotationalBundleTemplate*>(turret->getTemplate())->m_automaticReset = true;
    // Both fields are changed on the template, after the object was made. The part reads them from
    // there at each use, so the new range already holds for the next call.
    static_cast<RotationalBundleTemplate*>(turret->getTemplate())->m_maxRotation = Vec3(30, 0, 0);
    turret->applyRotation();
    EXPECT_EQ(turret->getRotation(), Vec3(30, 0, 0));
    // The entry's pitch of 10 degrees turns about the x axis and leaves the x component alone, so
    // the cosine of the yaw appears here unchanged.
    EXPECT_NEAR(turret->getAbsoluteMatrix().getRow(0).x, std::cos(30.0f * c_degToRad), 1e-3f);
}

TEST_F(RotationalBundleTest, CriticallyDamagedPartTakesAFifthOfTheInput)
{
    RotationalBundle* turret = turretOnTank({"ObjectTemplate.inputToPitch PIPitch", "ObjectTemplate.hasArmor 1",
                                             "ObjectTemplate.hitPoints 10", "ObjectTemplate.criticalDamage 5"});
    ASSERT_NE(turret, nullptr);
    // The yaw input is set as well, but no axis of this turret is mapped to it, so it must not
    // show up in the state. The state holds yaw, pitch and roll in that order.
    io::PlayerInput input = inputOf({{io::PIPitch, 1.0f}, {io::PIYaw, 1.0f}});
    turret->handlePlayerInput(nullptr, &input, c_dt);
    EXPECT_EQ(turret->getRotationState().input, Vec3(0, 1, 0));
    // 3 hit points are below the critical 5 but above zero, so the part is critical and not
    // destroyed. The same input record then gives 1 * 0.2 on the pitch axis.
    static_cast<IArmor*>(turret->getComponent(c_iidArmor, c_iidArmor))->setHitPoints(3.0f);
    ASSERT_TRUE(turret->isCriticallyDamaged());
    turret->handlePlayerInput(nullptr, &input, c_dt);
    EXPECT_FLOAT_EQ(turret->getRotationState().input.y, 0.2f);
}

TEST_F(RotationalBundleTest, LesserYawAtSpeedScalesTheYawOfAFastVehicle)
{
    // The zero acceleration keeps the axis step from turning the wheel, so a change of its angle
    // comes from the speed scaling alone.
    PartsTestWorld::make<RotationalBundleTemplate>("RotationalBundle", "Wheel",
                                                   {"ObjectTemplate.lesserYawAtSpeed 4", "ObjectTemplate.acceleration 0/0/0"});
    tank = PartsTestWorld::place(PartsTestWorld::make<BundleTemplate>(
        "Bundle", "Car", {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.addTemplate Wheel"}));
    auto* wheel = dynamic_cast<RotationalBundle*>(tank->getFirstChild());
    ASSERT_NE(wheel, nullptr);
    // The velocity belongs to the vehicle's physics node, not to the wheel, and the vehicle has a
    // moving node because of hasMobilePhysics. The yaw is scaled by 4 / sqrt(speed): at 16 this is
    // 4 / 4 and keeps 20 degrees, at 64 it is 4 / 8 and leaves 10.
    physicsNodeOf(tank)->setVelocity(Vec3(0, 0, 16));
    wheel->setRotation(Vec3(20, 0, 0));
    tick();
    EXPECT_FLOAT_EQ(wheel->getRotation().x, 20.0f * 4.0f / 4.0f);
    physicsNodeOf(tank)->setVelocity(Vec3(0, 0, 64));
    tick();
    EXPECT_FLOAT_EQ(wheel->getRotation().x, 20.0f * 4.0f / 8.0f);
}

// Sound objects that write what is done with them.
std::vector<std::string>& turnSoundLog()
{
    // One log for all logger objects, kept across tests, so a test has to clear it before it reads
    // it.
    static std::vector<std::string> log;
    return log;
}

class TurnSoundLogger final : public SoundObject {
public:
    void addScript(SoundScript*) override {}
    void attach(IObject*) override {}
    void start() override { turnSoundLog().push_back("start"); }
    void stop() override { turnSoundLog().push_back("stop"); }
    void restart() override {}
    void setParameter(int32_t index, float value) override
    {
        // The cast drops the fraction, which keeps the text simple, but a value just below 30
        // would be logged as 29.
        turnSoundLog().push_back("parameter " + std::to_string(index) + " " + std::to_string(static_cast<int>(value)));
    }
    void attachToListener() override { turnSoundLog().push_back("listener"); }
};

TEST_F(RotationalBundleTest, TurningSoundFollowsTheFastestAxis)
{
    // Both hooks have to be in place before the turret is built: the script is loaded while the
    // template's lines run, and the sound object is made for the object created from it.
    setSoundScriptLoader([](const std::string&) { return new SoundScript(); });
    setSoundObjectMaker([]() -> SoundObject* { return new TurnSoundLogger(); });
    turnSoundLog().clear();
    RotationalBundle* turret = turretOnTank({"ObjectTemplate.loadSoundScript turret.ssc", "ObjectTemplate.inputToYaw PIYaw",
                                             "ObjectTemplate.maxSpeed 60/0/0", "ObjectTemplate.acceleration 900/0/0",
                                             "ObjectTemplate.continousRotationSpeed 0/0/2"});
    ASSERT_NE(turret, nullptr);
    // Drops whatever was logged while the turret was built, so that only the update is compared.
    turnSoundLog().clear();
    io::PlayerInput input = inputOf({{io::PIYaw, 1.0f}});
    turret->handlePlayerInput(nullptr, &input, c_dt);
    tick();
    // One tick brings the yaw speed to 900 / 30 = 30, which beats the continuous roll of 2 and
    // becomes the parameter.
    EXPECT_EQ(turnSoundLog(), (std::vector<std::string>{"start", "parameter 0 30"}));
    // A part that may not turn stops updating its sound.
    static_cast<RotationalBundleTemplate*>(turret->getTemplate())->m_maxSpeed = Vec3();
    turnSoundLog().clear();
    tick();
    // Not even a "stop" is logged, although the continuous roll speed is still set.
    EXPECT_TRUE(turnSoundLog().empty());
}

TEST_F(RotationalBundleTest, InputNamesReadAndWriteWithTheirWarnings)
{
    std::string out;
    appendPlayerInputName(out, io::PIToggleCameraMode);
    EXPECT_EQ(out, "c_PIToggleCameraMode");
    MessageCapture capture;
    out.clear();
    // An input without a name adds nothing to the text and only warns, so the caller's line goes
    // on without it.
    appendPlayerInputName(out, io::PICameraMode1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Error: Unknown PlayerInputMap"});
    capture.clear();
    EXPECT_EQ(parsePlayerInputName("PIZoomMap"), 51);
    EXPECT_EQ(parsePlayerInputName("PINone"), 55);
    // The names are case sensitive, and the "c_" prefix that is written in front of a name is not
    // accepted here. Both failures return -1 and warn with the text as it was given.
    EXPECT_EQ(parsePlayerInputName("piyaw"), -1);
    EXPECT_EQ(parsePlayerInputName("c_PIYaw"), -1);
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Error: piyaw is not a known PlayerInputMap",
                                                                   "Error: c_PIYaw is not a known PlayerInputMap"}));

    // Through the console: numbers and names; an unknown name stores -1, which reads 0.
    PartsTestWorld::make<RotationalBundleTemplate>("RotationalBundle", "Gun");
    // The unknown name must not make its line fail, as script() reports any line that ends in an
    // error.
    PartsTestWorld::script({"ObjectTemplate.inputToYaw 4", "ObjectTemplate.inputToPitch PIMouseLookY",
                            "ObjectTemplate.inputToRoll Sideways"});
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.inputToYaw"), "4");
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.inputToPitch"), "5");
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.inputToRoll"), "-1");
}

TEST_F(RotationalBundleTest, SavedLinesHoldWhatDiffersFromTheDefaults)
{
    auto* t = PartsTestWorld::make<RotationalBundleTemplate>("RotationalBundle", "Tower");
    // A new template differs in nothing, so the property block is left out completely, its rem
    // lines included.
    EXPECT_EQ(TemplateTestWorld::saved(t), "ObjectTemplate.create RotationalBundle Tower\n");
    PartsTestWorld::script({
        "ObjectTemplate.addTemplate Barrel",
        "ObjectTemplate.minRotation -30/-5/0",
        "ObjectTemplate.maxRotation 30/20/0",
        "ObjectTemplate.PivotPosition 0/1.5/0",
        "ObjectTemplate.maxSpeed 1/2/1",
        "ObjectTemplate.acceleration 0.1/0.1/3",
        "ObjectTemplate.continousRotationSpeed 0/0/7",
        "ObjectTemplate.inputToYaw PIMouseLookX",
        "ObjectTemplate.inputToRoll PIRoll",
        "ObjectTemplate.automaticReset 1",
        "ObjectTemplate.automaticYawStabilization 1",
        "ObjectTemplate.automaticPitchStabilization 1",
        "ObjectTemplate.lesserYawAtSpeed 12.5",
        "ObjectTemplate.lesserYawAtSpeed 0",
        "ObjectTemplate.rememberExcessInput 1",
    });
    // The later line with 0 did not take effect: the flag is still set and the value is still
    // 12.5.
    EXPECT_TRUE(t->m_hasLesserYawAtSpeed);
    EXPECT_EQ(TemplateTestWorld::run("ObjectTemplate.lesserYawAtSpeed"), "12.5");
    // The saver uses its own order and spelling: some properties are written with the "set" form
    // and some without, whichever form the script used. The pitch input was never set and gets no
    // line, and Barrel is saved by name although no such template was created.
    EXPECT_EQ(TemplateTestWorld::saved(t), "ObjectTemplate.create RotationalBundle Tower\n"
                                           "rem -------------------------------------\n"
                                           "ObjectTemplate.addTemplate Barrel\n"
                                           "rem -------------------------------------\n"
                                           "ObjectTemplate.setMinRotation -30/-5/0\n"
                                           "ObjectTemplate.setMaxRotation 30/20/0\n"
                                           "ObjectTemplate.setPivotPosition 0/1.5/0\n"
                                           "ObjectTemplate.setMaxSpeed 1/2/1\n"
                                           "ObjectTemplate.setAcceleration 0.1/0.1/3\n"
                                           "ObjectTemplate.setContinousRotationSpeed 0/0/7\n"
                                           "ObjectTemplate.setInputToYaw c_PIMouseLookX\n"
                                           "ObjectTemplate.setInputToRoll c_PIRoll\n"
                                           "ObjectTemplate.setAutomaticReset 1\n"
                                           "ObjectTemplate.automaticYawStabilization 1\n"
                                           "ObjectTemplate.automaticPitchStabilization 1\n"
                                           "ObjectTemplate.setLesserYawAtSpeed 12.5\n"
                                           "ObjectTemplate.rememberExcessInput 1\n");
    // An input that has no name is written without one, with the warning.
    MessageCapture capture;
    // Set on the field directly, since the console would need a name or number. The line is still
    // written, with nothing after the space.
    t->m_inputToPitch = io::PIRadio1;
    EXPECT_NE(TemplateTestWorld::saved(t).find("ObjectTemplate.setInputToPitch \n"), std::string::npos);
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Unknown PlayerInputMap"));
}

} // namespace
