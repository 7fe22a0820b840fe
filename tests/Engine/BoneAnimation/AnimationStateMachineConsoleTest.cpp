// The console object "AnimationStateMachine": its 42 commands in order, when
// they are available, and what they do to the machine and its active state.
#include <gtest/gtest.h>

#include "AnimationStateFixture.h"
#include "Engine/BoneAnimation/BoneAnimationConsoleMethods.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Io/Console.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

class AnimationConsoleTest : public halvo::test::AnimationMachineTest {
protected:
    static void SetUpTestSuite()
    {
        // The registry is shared by the whole process, so the static local registers the methods
        // once even if the suite is set up again, as with repeated runs.
        static bool registered = ConsoleMethodRegistry::instance().registerMethods(boneAnimationConsoleMethods());
        (void)registered;
    }
    // What the console answered; failed lines answer their error text.
    std::string run(const std::string& line)
    {
        // Errors are prefixed so that a test can tell a failed line from a command that answers
        // text; success without output gives an empty string.
        std::string result;
        LineOutcome outcome = console.executeLine(line, result, c_totalAccess);
        return outcome == LOError ? "error: " + result : result;
    }

    Console console{true};
};

// Compared by index, so a new command belongs at the place it has in the registration.
const char* const c_commands[] = {
    "init", "saveAnimationCache", "addSpeakConnectionSymbol", "writeAnimationSpeedChanges", "createState",
    "copyState", "copyState2", "setActiveState", "saveAll", "debugMode", "list", "set1pAnimationSpeed",
    "set3pAnimationSpeed", "resetSkeleton", "setAnimationGroup", "addAnimation", "removeXYZonAnimations",
    "addTransitionOne", "addToLatestTransition", "addTransitionWhenDone", "setOtherState", "returnToState",
    "addIdle", "clearAllIdles", "setSpeed", "addRandomTransition", "setMorphFactor", "setAnimationInfo", "setFlag",
    "addTransitionItem", "setUseRandomStartTime", "setSoundTrigger", "setCameraShakePitch", "setCameraShakeYaw",
    "setCameraShakeRoll", "setCameraShakeLeftRight", "setCameraShakeUpDown", "setCameraShakeInOut",
    "setCameraShakeFadeIn", "setCameraShakeFadeOut", "setCameraShakeMinFactor", "setCameraShakeTimeToShake"};

} // namespace

TEST_F(AnimationConsoleTest, FortyTwoCommandsInTheirOrder)
{
    const std::vector<ConsoleMethod*>& methods = boneAnimationConsoleMethods().methods();
    // Stops the test on a mismatch, since the loop indexes c_commands by the size of methods.
    ASSERT_EQ(methods.size(), std::size(c_commands));
    for (size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE(c_commands[i]);
        EXPECT_STREQ(methods[i]->getName(), c_commands[i]);
        // init sits on an object name with a capital A, the rest on one with a small a. The lines
        // below reach both with either spelling, because the console matches object names
        // regardless of case.
        EXPECT_STREQ(methods[i]->getObjectName(), i == 0 ? "AnimationStateMachine" : "animationStateMachine");
        EXPECT_EQ(methods[i]->getAccess(), c_fullAccess);
        EXPECT_EQ(methods[i]->getKind(), CMKMethod);
        EXPECT_STREQ(methods[i]->getReturnType(), "void");
    }
}

TEST_F(AnimationConsoleTest, CommandsAreAvailableWithTheMachineAndItsStates)
{
    AnimationStateMachine::destroy();
    EXPECT_EQ(run("AnimationStateMachine.createState A"), "error: Unknown object or method!");
    EXPECT_EQ(run("AnimationStateMachine.init"), "");
    ASSERT_NE(getAnimationStateMachine(), nullptr);
    // setSpeed needs an active state as well as a machine. The line is answered as unknown, and
    // the warning tells the real cause.
    EXPECT_EQ(run("animationstatemachine.setSpeed 1 1 1"), "error: Unknown object or method!");
    EXPECT_EQ(warnings(), (std::vector<std::string>{"No AnimationState active"}));
    EXPECT_EQ(run("AnimationStateMachine.createState"), "error: Too few arguments, the min no of arguments is 1!");
    EXPECT_EQ(machine().getStateCount(), 0);

    run("AnimationStateMachine.createState A");
    run("AnimationStateMachine.createState B");
    // The second create of A logs an error but still adds a state: the list below shows A, B and A
    // in creation order. Lookup by name finds the first A, so setSpeed 2 changes that one and the
    // last keeps 1/1/1.
    run("AnimationStateMachine.createState A");
    EXPECT_EQ(errors(), (std::vector<std::string>{"createState. State already exists:A"}));
    run("AnimationStateMachine.setActiveState A");
    run("AnimationStateMachine.setSpeed 2 2 2");
    // Drops the earlier warning about no active state, because list reports its lines as warnings
    // too.
    capture.clear();
    run("AnimationStateMachine.list");
    EXPECT_EQ(warnings(), (std::vector<std::string>{"A speed:2/2/2", "B speed:1/1/1", "A speed:1/1/1"}));

    // "init" starts over.
    run("AnimationStateMachine.init");
    EXPECT_EQ(machine().getStateCount(), 0);
}

TEST_F(AnimationConsoleTest, CommandsFillTheActiveState)
{
    // X comes first as the target of the names below; S, created last, is the active state that
    // the other lines fill. Order matters: addToLatestTransition extends the transition just
    // added, setAnimationGroup precedes the clip it marks, and clearAllIdles wipes X and S before
    // X is added again.
    for (const char* line : {
             "AnimationStateMachine.createState X", "AnimationStateMachine.createState S",
             "AnimationStateMachine.setFlag 64", "AnimationStateMachine.setFlag 1",
             "AnimationStateMachine.addTransitionOne 8 0.5 1 X", "AnimationStateMachine.addToLatestTransition 3 -1 1",
             "AnimationStateMachine.removeXYZonAnimations 1 0 1",
             "AnimationStateMachine.setAnimationGroup Legs",
             "AnimationStateMachine.addAnimation Animations/a.baf 0.5 0",
             "AnimationStateMachine.setAnimationInfo 0 2 1", "AnimationStateMachine.setAnimationInfo 1 9 1",
             "AnimationStateMachine.addTransitionWhenDone X", "AnimationStateMachine.setOtherState 1 X",
             "AnimationStateMachine.setOtherState 5 Y", "AnimationStateMachine.returnToState X",
             "AnimationStateMachine.addIdle X", "AnimationStateMachine.addIdle S",
             "AnimationStateMachine.clearAllIdles", "AnimationStateMachine.addIdle X",
             "AnimationStateMachine.addRandomTransition X", "AnimationStateMachine.setMorphFactor 7",
             "AnimationStateMachine.addTransitionItem", "AnimationStateMachine.setUseRandomStartTime 1",
             "AnimationStateMachine.setSoundTrigger 12", "AnimationStateMachine.resetSkeleton",
             "AnimationStateMachine.setCameraShakeYaw 2 1 1", "AnimationStateMachine.setCameraShakeTimeToShake 0 3",
             "AnimationStateMachine.setCameraShakeLeftRight 1 4 5", "AnimationStateMachine.setCameraShakeUpDown 1 6 7",
             "AnimationStateMachine.setCameraShakeFadeIn 1 2", "AnimationStateMachine.setCameraShakeFadeOut 1 3",
             "AnimationStateMachine.setCameraShakeMinFactor 1 0.5", "AnimationStateMachine.addSpeakConnectionSymbol q",
             "AnimationStateMachine.debugMode 1"})
        EXPECT_EQ(run(line), "") << line;
    AnimationState& s = state("S");
    EXPECT_EQ(s.getFlags(), 65);
    // The upper limit 1 given on the line is stored as 999999, so values above 1 still fall in the
    // range; the lower limit -1 of the added key is kept as it is.
    EXPECT_EQ(s.getTransitions()[0].ranges[0][1], 999999.0f);
    EXPECT_EQ(s.getTransitions()[0].keys[1], 3);
    EXPECT_EQ(s.getTransitions()[0].ranges[1][0], -1.0f);
    bool x = false, y = true, z = false;
    s.getRemoveFlags(x, y, z);
    EXPECT_TRUE(x && !y && z);
    // The group records index 0, the place of the clip added after it.
    EXPECT_EQ(s.getAnimationGroups().at("Legs"), 0);
    ASSERT_EQ(s.getClips().size(), 1u);
    // setAnimationInfo replaced the 0.5 and 0 given to addAnimation. Its second call names clip 1,
    // which does not exist, and leaves this clip alone.
    EXPECT_EQ(s.getClips()[0].speed, 2.0f);
    EXPECT_TRUE(s.getClips()[0].looping);
    EXPECT_EQ(s.getWhenDoneName(), "X");
    EXPECT_EQ(s.getOtherStateName(1), "X");
    EXPECT_EQ(s.getReturnName(), "X");
    ASSERT_EQ(s.getIdles().size(), 1u);
    EXPECT_EQ(s.getRandomTransitions(), std::vector<std::string>{"X"});
    EXPECT_EQ(s.getMorphFactor(), 7.0f);
    EXPECT_TRUE(s.getItemTransition() && s.getUseRandomStartTime() && s.getResetSkeleton());
    EXPECT_EQ(s.getSoundTrigger(), 12);
    EXPECT_FALSE(s.getCameraShake(0).enabled); // the duration alone does not enable
    EXPECT_EQ(s.getCameraShake(0).duration, 3.0f);
    const CameraShake& shake = s.getCameraShake(1);
    EXPECT_TRUE(shake.enabled);
    EXPECT_EQ(shake.axes[CSALeftRight][0], 4.0f);
    EXPECT_EQ(shake.axes[CSAUpDown][1], 7.0f);
    // The yaw line named slot 2, which does not exist, so its values must not end up in slot 1.
    EXPECT_EQ(shake.axes[CSAYaw][0], 0.0f);
    EXPECT_EQ(shake.fadeInRate, 2.0f);
    EXPECT_EQ(shake.fadeOutRate, 3.0f);
    EXPECT_EQ(shake.minFactor, 0.5f);
    // The symbol is tied to the active state: S was created second, so its index is 1.
    EXPECT_EQ(machine().getSpeakSymbolState('q'), 1);
    EXPECT_TRUE(machine().isDebugMode());
}

TEST_F(AnimationConsoleTest, FilesNamedOnConsoleLinesStayBelowTheWorkingFolder)
{
    // A path that climbs out of the folder is refused with a warning, and no file is written.
    run("AnimationStateMachine.saveAll ../x.con");
    EXPECT_FALSE(files.has("../x.con"));
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("refused path \"../x.con\""), std::string::npos) << warnings()[0];
    run("AnimationStateMachine.saveAll saved/states.con");
    EXPECT_TRUE(files.has("saved/states.con"));
    // With no states the saved file is empty, so it takes the has check to prove that it was
    // written.
    EXPECT_EQ(files.get("saved/states.con"), "");
}

TEST_F(AnimationConsoleTest, AnUnknownActiveStateIsAnErrorInScripts)
{
    run("AnimationStateMachine.createState A");
    run("AnimationStateMachine.setActiveState Nope");
    EXPECT_TRUE(capture.contains(DTInfo, "state not found: Nope"));
    EXPECT_TRUE(errors().empty());
    files.put("scripts/states.con", "AnimationStateMachine.setActiveState Nope\n");
    // The same command typed directly logs an info message; from a script it logs an error that
    // starts with the script's path. Either way A stays active.
    run("run scripts/states.con");
    EXPECT_EQ(errors(), (std::vector<std::string>{"scripts/states.con state not found: Nope"}));
    EXPECT_EQ(machine().getActiveState()->getName(), "A");
}
