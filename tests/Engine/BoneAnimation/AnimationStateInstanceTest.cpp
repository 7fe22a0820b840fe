// Animation state instances: clip time and blending, when-done and input
// transitions, fire restarts, idles, camera shakes, posing, and chains of
// states that lead round in a circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AnimationStateFixture.h"
#include "Engine/BoneAnimation/AnimationStateInstance.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// The bit is set even for a value of 0, so a released fire key or a centred throttle is still
// marked as input.
io::PlayerInput inputOf(int key, float value)
{
    io::PlayerInput input;
    input.setInputBit(static_cast<uint32_t>(key), true);
    input.setInput(key, value);
    return input;
}

// Runs on the fresh machine of the fixture. States get indices in the order they are added, which
// is why some tests pass 0 to init for the first one; the others look the index up by name.
class InstanceTest : public halvo::test::AnimationMachineTest {
protected:
    int32_t index(const std::string& name) { return machine().findState(name, false); }
    // The instance in the state, entered by a first update of no time.
    void enter(const std::string& name, int32_t group = 0)
    {
        // setCurrentState just selects the state; it takes the update to enter it and set the
        // clip's start time.
        instance.setCurrentState(index(name));
        instance.update(0.0f, group, "");
    }
    void followInput(const io::PlayerInput& input)
    {
        float a = 0, b = 0, c = 0;
        instance.updateFromInput(input, a, b, c);
    }

    AnimationStateInstance instance;
};

} // namespace

TEST_F(InstanceTest, NothingHappensWithoutAMachine)
{
    addState("Start", {{"Animations/a.baf", 1.0f, false}});
    // The state was added first, so the calls below find no machine rather than no state. TearDown
    // destroys the machine again, so destroy must stand being called twice.
    AnimationStateMachine::destroy();
    instance.init(0);
    EXPECT_FALSE(instance.update(1.0f, 0, ""));
    followInput(inputOf(io::PIFire, 1.0f));
    instance.updateIdle();
    Mat4 shake;
    EXPECT_FALSE(instance.cameraShake(shake, 0.1f, 1.0f));
    float a = 7, b = 7, c = 7;
    EXPECT_EQ(instance.getStateFactors(a, b, c), -1);
    EXPECT_EQ(a, 7.0f);
    EXPECT_EQ(instance.getStateFlags(), 0);
    EXPECT_EQ(instance.getOtherState(0), -1);
    EXPECT_EQ(instance.getSoundTrigger(), 0);
    // init stored 0 without a machine, but no update could enter the state, so the entered state
    // stays -1.
    EXPECT_EQ(instance.getCurrentState(), 0);
    EXPECT_EQ(instance.getEnteredState(), -1);
}

TEST_F(InstanceTest, ANonLoopingClipPlaysOutThenEntersItsWhenDoneTarget)
{
    addState("Idle");
    addState("Once", {{"Animations/a.baf", 0.5f, false}}).addTransitionWhenDone("After");
    addState("After", {{"Animations/b.baf", 1.0f, true}});
    instance.init(index("Idle"));
    enter("Once");
    EXPECT_EQ(instance.getClipTime(), 0.0f);
    // Clip time runs from 0 to 1: four steps of 0.5 s at speed 0.5 add 0.25 each. Reaching exactly
    // 1 does not yet change the state; the 0.1 s step after it would pass 1 and does.
    for (int i = 0; i < 4; ++i)
        instance.update(0.5f, 0, "");
    EXPECT_EQ(instance.getClipTime(), 1.0f); // two seconds at half speed
    EXPECT_EQ(instance.getCurrentState(), index("Once"));
    instance.update(0.1f, 0, "");
    EXPECT_EQ(instance.getCurrentState(), index("After"));
    EXPECT_EQ(instance.getEnteredState(), index("After")); // entered in the same update

    // Backwards: starts at 1, ends below 0; the speed factor scales the clip speed.
    addState("Back", {{"Animations/a.baf", -1.0f, false}}).addTransitionWhenDone("After");
    enter("Back");
    EXPECT_EQ(instance.getClipTime(), 1.0f);
    // Speed -1 times factor 2 moves the time by -2 per second: 1 - 0.5 gives 0.5, then 0.3 s more
    // would give -0.1, which is past the start and ends the clip.
    instance.setSpeedFactor(2.0f);
    instance.update(0.25f, 0, "");
    EXPECT_EQ(instance.getClipTime(), 0.5f);
    instance.update(0.3f, 0, "");
    EXPECT_EQ(instance.getCurrentState(), index("After"));
}

TEST_F(InstanceTest, NewClipsBlendInAtTheMorphRate)
{
    // Soft keeps the default morph factor, which works out at 5 per second here: 0.1 s gives 0.5,
    // 0.2 s gives 1, and the third step is held at 1 instead of reaching 1.5.
    addState("Soft", {{"Animations/a.baf", 1.0f, true}});
    addState("Hard", {{"Animations/b.baf", 1.0f, true}}).setMorphFactor(2000.0f);
    instance.init(0);
    instance.update(0.0f, 0, "");
    EXPECT_EQ(instance.getBlendWeight(), 0.0f);
    instance.update(0.1f, 0, "");
    EXPECT_NEAR(instance.getBlendWeight(), 0.5f, 1e-6f);
    instance.update(0.1f, 0, "");
    EXPECT_NEAR(instance.getBlendWeight(), 1.0f, 1e-6f);
    instance.update(0.1f, 0, "");
    EXPECT_EQ(instance.getBlendWeight(), 1.0f);
    // enter passes no time, so the rate alone would add nothing; a factor of 2000 still gives full
    // weight at once. ClipsPoseTheSkeletonByGroup uses it to check poses without blending.
    enter("Hard");
    EXPECT_EQ(instance.getBlendWeight(), 1.0f);
}

TEST_F(InstanceTest, AClipLessStateCountsAsPlayedOutAtOnce)
{
    addState("Start");
    addState("Empty").addTransitionWhenDone("Next");
    addState("Next", {{"Animations/a.baf", 1.0f, true}});
    instance.init(index("Start"));
    instance.setCurrentState(index("Empty"));
    instance.update(0.1f, 0, "");
    EXPECT_EQ(instance.getCurrentState(), index("Next"));

    // "_POSE_" and a missing item state send the instance to its fallback state.
    addState("Pose").addTransitionWhenDone("_POSE_");
    addState("Item", {{"Animations/a.baf", 1.0f, false}}).setItemTransition();
    // Start, given to init, is the fallback. It has no clip and no target, so the instance rests
    // there. The second update is for Item, which has a clip to finish before it moves on.
    for (const char* name : {"Pose", "Item"}) {
        SCOPED_TRACE(name);
        instance.setCurrentState(index(name));
        instance.update(2.0f, 0, "M16");
        instance.update(2.0f, 0, "M16");
        EXPECT_EQ(instance.getCurrentState(), index("Start"));
    }
    // Group 1 of a state with one clip has no clip either.
    enter("Next", 1);
    EXPECT_EQ(instance.getClipGroup(), -1);
    // 100 lies far beyond the clip end of 1, so a missing clip reads as already finished.
    EXPECT_EQ(instance.getClipTime(), 100.0f);
}

TEST_F(InstanceTest, LoopingClipsKeepThePhaseOrStartAsAsked)
{
    addState("A", {{"Animations/a.baf", 1.0f, true}});
    addState("B", {{"Animations/b.baf", 1.0f, true}});
    addState("R", {{"Animations/b.baf", 1.0f, true}}).setUseRandomStartTime(true);
    instance.init(0);
    instance.update(0.0f, 0, "");
    instance.update(0.3f, 0, "");
    enter("B");
    EXPECT_NEAR(instance.getClipTime(), 0.3f, 1e-6f);

    instance.setStartTime(0.6f);
    enter("A");
    EXPECT_EQ(instance.getClipTime(), 0.6f);

    // Reseeding replays the same two numbers for the entry. Its first draw must set the idle
    // timer, 4 to 7 s, and its second the start time, 0 to 1; another rand call or a swapped order
    // breaks the test.
    std::srand(11);
    int first = std::rand();
    int second = std::rand();
    std::srand(11);
    enter("R");
    EXPECT_EQ(instance.getIdleTimer(), 4.0f + static_cast<float>(first & 3));
    EXPECT_EQ(instance.getClipTime(), static_cast<float>(second & 0xFF) / 255.0f);
}

TEST_F(InstanceTest, FireRestartsANonLoopingClipOncePerPress)
{
    addState("Other");
    // The range 5 to 6 lies outside the inputs 0 and 1, so this transition is not taken and a clip
    // time of 0 comes from the restart.
    addState("Shoot", {{"Animations/a.baf", 1.0f, false}}).addTransitionOne(io::PIFire, 5.0f, 6.0f, "Other");
    instance.init(index("Shoot"));
    instance.update(0.0f, 0, "");
    instance.update(0.5f, 0, "");
    followInput(inputOf(io::PIFire, 1.0f));
    EXPECT_EQ(instance.getClipTime(), 0.0f);
    instance.update(0.3f, 0, "");
    followInput(inputOf(io::PIFire, 1.0f)); // still held
    EXPECT_NEAR(instance.getClipTime(), 0.3f, 1e-6f);
    // The release has to be seen by an updateFromInput call before the next press restarts the
    // clip.
    followInput(inputOf(io::PIFire, 0.0f));
    followInput(inputOf(io::PIFire, 1.0f));
    EXPECT_EQ(instance.getClipTime(), 0.0f);
    EXPECT_EQ(instance.getCurrentState(), index("Shoot"));
}

TEST_F(InstanceTest, InputTransitionsMoveOnAndReportTheSpeedFactors)
{
    addState("Stand", {{"Animations/a.baf", 1.0f, true}}).addTransitionOne(io::PIThrottle, 0.5f, 1.0f, "Run");
    AnimationState& run = addState("Run", {{"Animations/b.baf", 1.0f, true}});
    run.addTransitionOne(io::PIThrottle, -0.5f, 0.5f, "Stand");
    run.setSpeed(2.0f, 3.0f, 4.0f);
    instance.init(index("Stand"));
    float a = 0, b = 0, c = 0;
    // Throttle 1 matches Stand's range but not Run's -0.5 to 0.5, so the chain stops in Run. The
    // factors returned are those of Run, the state moved to.
    instance.updateFromInput(inputOf(io::PIThrottle, 1.0f), a, b, c);
    EXPECT_EQ(instance.getCurrentState(), index("Run"));
    // No update has entered Run yet, so the timer holds 1000 and not the 4 to 7 s drawn on entry.
    EXPECT_EQ(instance.getIdleTimer(), 1000.0f);
    EXPECT_EQ(b, 3.0f);
    EXPECT_EQ(instance.getStateFactors(a, b, c), index("Run"));
    EXPECT_EQ(c, 4.0f);

    // A reset state freezes: entered once (true), then neither advances nor follows input.
    AnimationState& reset = addState("Reset", {{"Animations/a.baf", 1.0f, false}});
    reset.setResetSkeleton();
    // Throttle 0 lies in this range, so it is the reset flag that keeps the input below from
    // leading to Stand.
    reset.addTransitionOne(io::PIThrottle, -1.0f, 1.0f, "Stand");
    instance.setCurrentState(index("Reset"));
    EXPECT_TRUE(instance.update(0.0f, 0, ""));
    EXPECT_FALSE(instance.update(0.5f, 0, ""));
    EXPECT_EQ(instance.getClipTime(), 0.0f);
    followInput(inputOf(io::PIThrottle, 0.0f));
    EXPECT_EQ(instance.getCurrentState(), index("Reset"));
}

TEST_F(InstanceTest, IdlesFollowOnceTheTimeInTheStateRunsOut)
{
    AnimationState& stand = addState("Stand", {{"Animations/a.baf", 1.0f, true}});
    stand.addIdle("Fidget");
    addState("Fidget", {{"Animations/b.baf", 1.0f, false}}).setReturnToState("Stand");
    instance.init(index("Stand"));
    instance.updateIdle(); // not entered yet: no idle
    EXPECT_EQ(instance.getCurrentState(), index("Stand"));
    instance.update(0.0f, 0, "");
    // The timer is drawn from 4 to 7 s: 3.9 s is short of the smallest, and 7.9 s in all is past
    // the largest, so the test holds for each draw.
    instance.update(3.9f, 0, "");
    instance.updateIdle();
    EXPECT_EQ(instance.getCurrentState(), index("Stand"));
    instance.update(4.0f, 0, "");
    instance.updateIdle();
    EXPECT_EQ(instance.getCurrentState(), index("Fidget"));
    instance.update(0.0f, 0, "");
    instance.updateIdle(); // return-to: back while the time has not run out
    EXPECT_EQ(instance.getCurrentState(), index("Stand"));

    // "_POSE_" names no state: the instance goes to its fallback state.
    addState("Pose", {{"Animations/a.baf", 1.0f, true}}).setReturnToState("_POSE_");
    instance.setCurrentState(index("Pose"));
    // Unlike an idle, the return happens before any update has entered the state.
    instance.updateIdle();
    EXPECT_EQ(instance.getCurrentState(), index("Stand"));
}

TEST_F(InstanceTest, StatesThatLeadRoundInACircleStopAfterSixtyFourChanges)
{
    addState("Start");
    addState("A").addTransitionWhenDone("B");
    addState("B").addTransitionWhenDone("A");
    instance.init(index("Start"));
    instance.setCurrentState(index("A"));
    // Neither state has a clip, so both are done at once and a single update keeps changing state
    // until the limit stops it.
    instance.update(0.1f, 0, "");
    EXPECT_EQ(instance.getCurrentState(), index("A")); // an even number of changes
    // This update runs into the limit too, yet the count stays at 1: the instance does not repeat
    // its warning.
    instance.update(0.1f, 0, "");
    EXPECT_EQ(warnings().size(), 1u);

    AnimationState& p = addState("P");
    // Both ranges hold throttle 0, so P and Q pass the instance back and forth within one
    // updateFromInput. The second instance adds one warning of its own over its two calls.
    p.addTransitionOne(io::PIThrottle, -1.0f, 1.0f, "Q");
    addState("Q").addTransitionOne(io::PIThrottle, -1.0f, 1.0f, "P");
    AnimationStateInstance other;
    other.init(index("Start"));
    other.setCurrentState(index("P"));
    float a = 0, b = 0, c = 0;
    other.updateFromInput(inputOf(io::PIThrottle, 0.0f), a, b, c);
    other.updateFromInput(inputOf(io::PIThrottle, 0.0f), a, b, c);
    EXPECT_EQ(other.getCurrentState(), index("P"));
    EXPECT_EQ(warnings().size(), 2u);
}

TEST_F(InstanceTest, CameraShakesFadeAndEnd)
{
    addState("Zero");
    AnimationState& s = addState("Shake");
    // Slot 0 moves up and down with amplitude 2 and angular rate 3. Slot 1 gets a duration but no
    // axis, so it stays disabled.
    s.setCameraShakeAxis(0, CSAUpDown, 2.0f, 3.0f);
    s.setCameraShakeFadeIn(0, 2.0f);
    s.setCameraShakeFadeOut(0, 1.0f);
    s.setCameraShakeMinFactor(0, 0.25f);
    s.setCameraShakeTimeToShake(1, 5.0f);
    s.setCameraShakeTimeToShake(2, 5.0f); // a third slot does not exist
    EXPECT_FALSE(s.getCameraShake(1).enabled);
    instance.init(index("Zero"));
    instance.setCurrentState(index("Shake"));
    Mat4 out;
    // Up in 0.5 s, then down, held at the minimum factor from 1.25 s on.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.75f, 0.625f, 0.5f,
                              0.375f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    // Each step of 0.125 s adds 0.25 at the fade-in rate 2, reaching 1 after four steps, then
    // takes off 0.125 at the fade-out rate 1, reaching 0.25 after six more.
    float clock = 0.0f;
    for (float fade : expected) {
        clock += 0.125f;
        ASSERT_TRUE(instance.cameraShake(out, 0.125f, 2.0f));
        EXPECT_NEAR(instance.getShakeFade(), fade, 1e-5f);
        // The sine of rate 3 times the elapsed time, times amplitude 2, the fade, and the strength
        // 2.0 passed to cameraShake. Row 3 is the translation, with y in column 1.
        EXPECT_NEAR(out.m[3][1], std::sin(3.0f * clock) * 2.0f * fade * 2.0f, 1e-5f);
        EXPECT_EQ(out.m[3][0], 0.0f);
    }
    EXPECT_EQ(instance.getShakeSlot(), 0); // never faded out: the next slot never starts

    // A duration ends the shake and hands back to state 0; without a fade-in
    // rate the shake is at full strength at once; pitch turns about x.
    AnimationState& timed = addState("Timed");
    timed.setCameraShakeAxis(0, CSAPitch, 10.0f, 1.0f);
    timed.setCameraShakeTimeToShake(0, 0.5f);
    instance.init(index("Zero"));
    instance.setCurrentState(index("Timed"));
    // The first 0.25 s is half of the 0.5 s duration; the second reaches it, which already ends
    // the shake and returns false.
    ASSERT_TRUE(instance.cameraShake(out, 0.25f, 1.0f));
    Mat4 pitch;
    pitch.setRotationX(std::sin(0.25f) * 10.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(out.m[i][j], pitch.m[i][j], 1e-5f) << i << j;
    EXPECT_FALSE(instance.cameraShake(out, 0.25f, 1.0f));
    EXPECT_EQ(instance.getCurrentState(), 0);
    EXPECT_FALSE(instance.cameraShake(out, 0.25f, 1.0f)); // state 0 never shakes

    // A state without a shake ends the shake; one that exists only for it hands back to 0.
    addState("Quiet", {{"Animations/a.baf", 1.0f, true}});
    // Quiet and Bare both lack a shake; having a clip is what keeps the instance in Quiet, while
    // Bare falls back to state 0.
    instance.setCurrentState(index("Quiet"));
    EXPECT_FALSE(instance.cameraShake(out, 0.25f, 1.0f));
    EXPECT_EQ(instance.getShakeSlot(), -1);
    EXPECT_EQ(instance.getCurrentState(), index("Quiet"));
    addState("Bare");
    instance.setCurrentState(index("Bare"));
    EXPECT_FALSE(instance.cameraShake(out, 0.25f, 1.0f));
    EXPECT_EQ(instance.getCurrentState(), 0);
}

TEST_F(InstanceTest, ClipsPoseTheSkeletonByGroup)
{
    files.put("Animations/turn.baf", halvo::test::turningClip(4, 90.0f));
    files.put("Animations/turn_1p.baf", halvo::test::turningClip(4, -90.0f));
    AnimationState& two = addState("Two", {{"Animations/turn.baf", 1.0f, false}, {"Animations/turn_1p.baf", 1.0f, false}});
    two.setMorphFactor(2000.0f);
    AnimationState& one = addState("One", {{"Animations/turn.baf", 1.0f, false}});
    one.setMorphFactor(2000.0f);
    one.setSoundTrigger(4);
    one.addFlags(64);
    one.addFlags(1);
    one.setOtherState(0, "Two");
    Skeleton skeleton;
    bool ok = false;
    skeleton.load("asm.ske", ok,
                  halvo::test::memoryStream(halvo::test::skeletonFile(2, {{"asm bone", 0xFFFF, Quat(), Vec3()}})).get());
    ASSERT_TRUE(ok);
    auto expectTurn = [&](float degrees) {
        float half = 0.5f * degrees * 3.14159265f / 180.0f;
        Mat4 expected;
        Quat(0.0f, std::sin(half), 0.0f, std::cos(half)).toMatrix(expected);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(skeleton.getLocalMatrix(0).m[row][col], expected.m[row][col], 1e-3f) << degrees;
    };

    instance.init(index("Two"));
    instance.update(0.0f, AnimationStateInstance::c_groupByClipCount, "");
    EXPECT_EQ(instance.getClipGroup(), 1);
    // With two clips the group by clip count is 1, the -90 degree clip: half way gives -45.
    // poseGroup then poses group 0 at the same clip time, giving 45.
    instance.update(0.5f, AnimationStateInstance::c_groupByClipCount, "");
    instance.updateAnimations(skeleton, AnimationStateInstance::c_groupByClipCount, -1);
    expectTurn(-45.0f);
    instance.poseGroup(skeleton, 0, -1);
    expectTurn(45.0f);

    instance.setCurrentState(index("One"));
    instance.update(0.0f, AnimationStateInstance::c_groupByClipCount, "");
    EXPECT_EQ(instance.getClipGroup(), 0);
    instance.update(1.0f, 0, "");
    // Nothing is posed here, so the skeleton keeps its earlier 45 degrees although the clip time
    // is now 1; group 0 then gives the full 90.
    instance.updateAnimations(skeleton, 1, -1); // group 1: the state has none
    expectTurn(45.0f);
    instance.updateAnimations(skeleton, 0, -1);
    expectTurn(90.0f);

    EXPECT_EQ(instance.getSoundTrigger(), 4);
    EXPECT_EQ(instance.getStateFlags(), 65);
    EXPECT_EQ(instance.getOtherState(0), index("Two"));
    // The first value is added to the speed of the clip in group 0: 1 + 0.5 gives 1.5, where
    // scaling would give 0.5. The change lands in the machine's state, not in the instance.
    instance.adjustSpeeds(0.5f, 0.0f);
    EXPECT_EQ(one.getClips()[0].speed, 1.5f);
}
