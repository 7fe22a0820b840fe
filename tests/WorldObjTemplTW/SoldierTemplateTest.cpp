// The soldier template: its class registration, its ObjectTemplate rows and
// what they refuse; the Admin and Soldier settings; the ids a new soldier
// resolves.
#include "SoldierTestWorld.h"

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using halvo::test::line;

namespace {

// Lets each test make its own soldier template. The ObjectTemplate rows act on the template
// created last, so the console lines after create() reach the one it returned.
class SoldierTemplateTest : public halvo::test::SoldierWorld {
protected:
    // A fresh soldier template of its own name, active for the console.
    TWSoldierTemplate* create(const std::string& name)
    {
        runConsole("ObjectTemplate.create TWSoldier " + name);
        return soldierTemplate(name);
    }
};

} // namespace

TEST_F(SoldierTemplateTest, TheClassIsRegisteredWithItsFactoryAndName)
{
    IBase* made = classManager->createInstance(38035, IObjectTemplate::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    auto* t = static_cast<IObjectTemplate*>(made);
    EXPECT_NE(dynamic_cast<TWSoldierTemplate*>(t), nullptr);
    EXPECT_EQ(t->getClassId(), 38035u);
    // Asking for its own class id gives back the template itself; an id it builds on also gets an
    // answer.
    EXPECT_EQ(t->queryImplementation(38035), t);
    EXPECT_NE(t->queryImplementation(38001), nullptr); // a bundle template too
    t->release();
    EXPECT_EQ(classManager->createInstance(38035, IObjectTemplate::c_iid, made), nullptr);
    // Starts at 0, so the comparison below proves that the lookup filled it in.
    uint32_t classId = 0;
    EXPECT_TRUE(classManager->getClassId("tovi.kov2.world.ObjectTemplate.TWSoldier", classId));
    EXPECT_EQ(classId, 38035u);

    EXPECT_NE(create("ByName"), nullptr);
}

// Reads the defaults before writing anything, then checks that new values come back through the
// same rows.
TEST_F(SoldierTemplateTest, PropertiesReadTheirDefaultsAndTakeNewValues)
{
    ASSERT_NE(create("Props"), nullptr);
    EXPECT_EQ(line("ObjectTemplate.healFactor"), "0.1");
    EXPECT_EQ(line("ObjectTemplate.center1pHands"), "0/0/0");
    EXPECT_EQ(line("ObjectTemplate.slowDownMod"), "0.4");
    EXPECT_EQ(line("ObjectTemplate.radioLanguage"), "");
    line("ObjectTemplate.center1pHands 1/2/3\nObjectTemplate.radioLanguage German\nObjectTemplate.id 77");
    EXPECT_EQ(line("ObjectTemplate.center1pHands"), "1/2/3");
    EXPECT_EQ(line("ObjectTemplate.radioLanguage"), "German");
    EXPECT_EQ(line("ObjectTemplate.id"), "77");
    // These two are checked on the template's members, as they are commands that set values and
    // not rows that are read back.
    line("ObjectTemplate.setTurnLeftRightAngle 0.5 0.25\nObjectTemplate.setCharacterHeight -1.2");
    TWSoldierTemplate* t = soldierTemplate("Props");
    EXPECT_FLOAT_EQ(t->m_turnLeftRightAngle[0], 0.5f);
    EXPECT_FLOAT_EQ(t->m_turnLeftRightAngle[1], 0.25f);
    EXPECT_FLOAT_EQ(t->m_characterHeight, -1.2f);
    // Only soldier templates have the rows.
    line("ObjectTemplate.create SimpleObject NotASoldier");
    EXPECT_NE(line("ObjectTemplate.healFactor"), "0.1");
}

// A part setting goes to the child added last. The records of children before it are made along
// the way with their defaults.
TEST_F(SoldierTemplateTest, PartSettingsNeedAChildAndFillTheRecordsBeforeIt)
{
    TWSoldierTemplate* t = create("Parts");
    {
        MessageCapture capture;
        line("ObjectTemplate.setIsFirstPersonPart 1\nObjectTemplate.setLodValue 0.5");
        // Each command warns for itself, and neither leaves a record behind.
        EXPECT_EQ(capture.texts(DTWarning),
                  (std::vector<std::string>{"no templates added yet", "no templates added yet"}));
        EXPECT_TRUE(t->getPartRecords().empty());
    }
    line("ObjectTemplate.addTemplate A\nObjectTemplate.addTemplate B\nObjectTemplate.addTemplate C\n"
         "ObjectTemplate.setIsFirstPersonPart 1\nObjectTemplate.setLodValue -0.5");
    // Only the third child was set, yet there are three records, as the list has to reach its
    // index. The first two hold the defaults 0 and 1.0.
    ASSERT_EQ(t->getPartRecords().size(), 3u);
    for (size_t i : {0u, 1u}) {
        EXPECT_EQ(t->getPartRecords()[i].firstPersonPart, 0);
        EXPECT_FLOAT_EQ(t->getPartRecords()[i].lodValue, 1.0f);
    }
    EXPECT_EQ(t->getPartRecords()[2].firstPersonPart, 1);
    // A negative value is stored as given and not held at zero.
    EXPECT_FLOAT_EQ(t->getPartRecords()[2].lodValue, -0.5f);
}

// Goes from no skeleton to a loaded one, because binding and collision bones both look up a bone
// by name and have nothing to search before that.
TEST_F(SoldierTemplateTest, SkeletonBindingsAndCollisionBones)
{
    TWSoldierTemplate* t = create("Bones");
    {
        // All three commands fail here with a warning of their own, the last because its file does
        // not exist.
        MessageCapture capture;
        line("ObjectTemplate.bindToSkeletonPart Bip01_Head 0\nObjectTemplate.setSkeletonCollisionBone Bip01_Head 1 0 41\n"
             "ObjectTemplate.createSkeleton objects/demo/nothing.ske");
        EXPECT_TRUE(capture.contains(DTWarning, "Skeleton not loaded"));
        EXPECT_TRUE(capture.contains(DTWarning, "Not skeleton found"));
        EXPECT_TRUE(capture.contains(DTWarning, "Skeleton objects/demo/nothing.ske not found\n"));
        EXPECT_EQ(t->getSkeleton(), nullptr);
    }
    line("ObjectTemplate.createSkeleton objects/demo/demosoldier.ske\nObjectTemplate.bindToSkeletonPart Bip01_Head 0");
    ASSERT_NE(t->getSkeleton(), nullptr);
    // One binding, not two: the attempt made without a skeleton was not kept.
    ASSERT_EQ(t->getBoneBindings().size(), 1u);
    EXPECT_EQ(t->getBoneBindings()[0].childIndex, -1); // no child yet: no child matches
    EXPECT_EQ(t->getBoneBindings()[0].boneIndex, 7);
    {
        MessageCapture capture;
        // The first bone name is written in mixed case and still resolves to bone 11. The second
        // names no bone, so it warns and adds no binding, which leaves two in all.
        line("ObjectTemplate.addTemplate Part\nObjectTemplate.bindToSkeletonPart bip01_r_HAND 3\n"
             "ObjectTemplate.bindToSkeletonPart Bip01_Tail 0");
        EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Skeleton part \"Bip01_Tail\" not found"});
    }
    ASSERT_EQ(t->getBoneBindings().size(), 2u);
    // The child added just before is the first one, so its index is 0 where the earlier binding
    // got -1.
    EXPECT_EQ(t->getBoneBindings()[1].childIndex, 0);
    EXPECT_EQ(t->getBoneBindings()[1].boneIndex, 11);
    EXPECT_EQ(t->getBoneBindings()[1].count, 3);

    // The root has no parent to span a capsule to: passed over silently.
    MessageCapture capture;
    line("ObjectTemplate.setSkeletonCollisionBone Bip01 1 0 41\nObjectTemplate.setSkeletonCollisionBone Bip01_Spine 0.09 0.5 41");
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    // The root and the spine were both asked for, but just the spine made it into the list.
    ASSERT_EQ(t->getSkeleton()->getCollisionBones().size(), 1u);
    const geom::Bone& spine = t->getSkeleton()->getBone(t->getSkeleton()->getCollisionBones()[0]);
    EXPECT_FLOAT_EQ(spine.collisionRadius, 0.09f);
    EXPECT_FLOAT_EQ(spine.collisionExtension, 0.5f);
    EXPECT_EQ(spine.collisionMaterial, 41);
}

// The names are turned into state ids when the row is run, so a wrong name is reported at once.
TEST_F(SoldierTemplateTest, DefaultAnimationStatesAreFoundByName)
{
    TWSoldierTemplate* t = create("States");
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    MessageCapture capture;
    line("ObjectTemplate.setAnimationState 0 Lb_Run\nObjectTemplate.setAnimationState 1 Ub_Crouch\n"
         "ObjectTemplate.setAnimationState 2 Lb_Stand\nObjectTemplate.setAnimationState 0 Nope");
    // The last command tried to replace this state with an unknown name. The id found earlier
    // stays in place.
    EXPECT_EQ(t->getDefaultState(0), machine->findState("Lb_Run", false));
    EXPECT_EQ(t->getDefaultState(1), machine->findState("Ub_Crouch", false));
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"default init state not found: Nope"});
}

// Obvious faults: a stance outside the table of three and steps that would
// not fit the byte they are held in.
TEST_F(SoldierTemplateTest, StancesOutsideTheTableAreRefusedAndStepsHeldInTheirByte)
{
    TWSoldierTemplate* t = create("Stances");
    // soldierSettings() hands out the shared settings, so a copy is kept and put back at the end;
    // otherwise the speeds and steps set here would reach other tests.
    SoldierSettings saved = soldierSettings();
    {
        MessageCapture capture;
        // Mixes refused and accepted stances, to show that a refusal warns and leaves the commands
        // after it working.
        line("ObjectTemplate.setPoseCameraPos 3 1/1/1\nObjectTemplate.setPoseCameraPos 1 0/1/0.5\n"
             "Soldier.setForwardSpeed 3 9 9\nSoldier.setStrafeSpeed -1 9\nSoldier.setForwardSpeed 1 2.5 2");
        EXPECT_EQ(capture.texts(DTWarning),
                  (std::vector<std::string>{"setPoseCameraPos: stance 3 is not 0, 1 or 2",
                                            "setForwardSpeed: stance 3 is not 0, 1 or 2",
                                            "setStrafeSpeed: stance -1 is not 0, 1 or 2"}));
    }
    EXPECT_EQ(t->getPoseCameraPos(1), Vec3(0.0f, 1.0f, 0.5f));
    // Reading a stance outside the table gives a zero vector instead of reaching past its end.
    EXPECT_EQ(t->getPoseCameraPos(3), Vec3());
    EXPECT_FLOAT_EQ(soldierSettings().forwardSpeed[1], 2.5f);
    EXPECT_FLOAT_EQ(soldierSettings().strafeSpeed[2], 1.0f);

    struct Steps {
        const char* arguments;
        int acceleration;
        int deceleration;
    } const steps[] = {{"0.5 0.25", 63, 31}, {"2 -1", 127, 0}, {"1 0", 127, 0}, {"-0.5 300", 0, 127}};
    for (const Steps& s : steps) {
        line(std::string("Soldier.setMoveAccelerationDeacceleration ") + s.arguments);
        EXPECT_EQ(soldierSettings().moveAcceleration, s.acceleration) << s.arguments;
        EXPECT_EQ(soldierSettings().moveDeceleration, s.deceleration) << s.arguments;
    }
    soldierSettings() = saved;
}

TEST_F(SoldierTemplateTest, AdminAndSoldierSettings)
{
    SoldierSettings saved = soldierSettings();
    EXPECT_EQ(line("Admin.collisionLatency"), "0.1");
    EXPECT_EQ(line("Soldier.cameraShakeFactor"), "0");
    // The factor is held between -1 and 1: 5 is stored as 1, -3 as -1, and 0.5 lies inside and
    // stays.
    for (auto [set, stored] : {std::make_pair("5", "1"), std::make_pair("-3", "-1"), std::make_pair("0.5", "0.5")}) {
        line(std::string("Soldier.cameraShakeFactor ") + set);
        EXPECT_EQ(line("Soldier.cameraShakeFactor"), stored) << set;
    }
    line("Soldier.setWalkSpeedFactor 1\nAdmin.collisionLatency 0");
    EXPECT_FLOAT_EQ(soldierSettings().walkSpeedFactor, 1.0f);
    EXPECT_EQ(line("Admin.collisionLatency"), "0");
    soldierSettings() = saved;
}

// The ids are looked up when a soldier is created, not when the template is, so the template is
// read after createSoldier.
TEST_F(SoldierTemplateTest, ANewSoldierResolvesItsIdsAndReportsWhatIsMissing)
{
    TWSoldierTemplate* t = create("Sparse");
    line("ObjectTemplate.createSkeleton objects/demo/demosoldier.ske");
    // A machine that lacks the last death state: the soldier reports it.
    geom::AnimationStateMachine::recreate();
    // Fetched after the machine was recreated, as a pointer from before would belong to the old
    // one.
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    for (const char* name : c_deathStateNames)
        if (std::string(name) != "Ub_DieByVehicle")
            machine->createState(name);
    // The one weapon pose this test looks up; it is not among the death states made in the loop.
    machine->createState("Ub_StandAim");
    MessageCapture capture;
    TWSoldier* soldier = createSoldier(Vec3(), "Sparse");
    ASSERT_NE(soldier, nullptr);
    // The number is the index of the missing name in the table of death states, the same index
    // that holds -1 below.
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"die state not found nr:19"});
    EXPECT_EQ(t->getStateIds().deaths[19], -1);
    EXPECT_EQ(t->getStateIds().deaths[6], machine->findState("Lb_DieChestStand", false));
    EXPECT_EQ(t->getStateIds().weaponPoses[0], machine->findState("Ub_StandAim", false));
    // The same bone index that Bip01_Head gets in the binding test, so both lookups agree.
    EXPECT_EQ(t->getHeadBone(), 7);
    EXPECT_EQ(t->getSpineBone(), 2);
    // Loads the usual states again, because the machine is shared and the tests after this one
    // look up names it lacks now.
    halvo::test::runConsole("run Animations/AnimationStates.con");

    // Without a skeleton the soldier has no skeleton and says so.
    create("Boneless");
    // Drops what was captured so far, so that the two messages below can only come from the
    // soldier without a skeleton.
    capture.clear();
    createSoldier(Vec3(), "Boneless");
    EXPECT_TRUE(capture.contains(DTError, "no skeleton set\n"));
    EXPECT_TRUE(capture.contains(DTWarning, "Bip01 Spine1 not found"));
}
