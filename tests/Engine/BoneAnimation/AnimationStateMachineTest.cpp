// The animation state machine and its states: transitions and their open
// ends, clip groups, names that resolve on first use, speak symbols, state
// copies, speed tweaking scripts and the animation cache.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AnimationStateFixture.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/Input.h"
#include "Engine/IoFile/BufferedStream.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::AnimationMachineTest;

namespace {

// A key's bit and its value are set together, so a test names a key once and both halves agree.
// Keys that aren't listed stay as a new PlayerInput leaves them.
io::PlayerInput inputs(std::initializer_list<std::pair<int, float>> values)
{
    io::PlayerInput input;
    for (const auto& [key, value] : values) {
        input.setInputBit(static_cast<uint32_t>(key), true);
        input.setInput(key, value);
    }
    return input;
}

// Returns the index of the target state, the state's own index when no transition holds, or
// c_missingState for a target that can't be found. The three floats only complete the call; their
// values are dropped.
int32_t evaluate(AnimationState& s, const io::PlayerInput& input)
{
    float a = 0, b = 0, c = 0;
    return s.evaluateTransitions(input, a, b, c, 10.0f);
}

// Lays out a cache as a 32-bit count, then for each name a 32-bit length and its bytes without a
// terminator. The count is written as given and not taken from names, so a caller can make a file
// whose count doesn't match its content.
std::string cacheFile(int32_t count, const std::vector<std::string>& names)
{
    halvo::test::ByteWriter w;
    w.i32(count);
    for (const std::string& name : names)
        w.i32(static_cast<int32_t>(name.size())).bytes(name);
    return w.str();
}

// The cache reader puts a buffered stream, made through the class registry, over the file.
void registerBufferedStream()
{
    class StreamModule : public Module {
    public:
        StreamModule() : Module("AnimationCacheStreams") {}
        void getClasses(std::vector<ClassInfo>& classes) override
        {
            classes.emplace_back(BufferedStream::c_classId, BufferedStream::c_className,
                                 &createClassInstance<BufferedStream>);
        }
    };
    // The initialiser of a static local runs once per process, so the class is registered a single
    // time although several tests call this function. The module is static as well, because it has
    // to outlive the call that registers it.
    static bool done = [] {
        static StreamModule module;
        module.addRef(); // the registry keeps a pointer
        classManager->registerModule(&module);
        return true;
    }();
    (void)done;
}

} // namespace

TEST_F(AnimationMachineTest, TransitionBoundsOfOneOpenTheEnds)
{
    // Both bounds are inclusive: 0.5 holds for a minimum of 0.5 while 0.49 fails. A maximum of
    // exactly 1 is stored as 999999, so 5000 still holds, and a minimum of exactly -1 is stored as
    // -999999. The last row has neither value and keeps its range as given.
    const struct {
        float min, max, storedMin, storedMax;
        std::vector<float> holding, failing;
    } cases[] = {
        {0.5f, 1.0f, 0.5f, 999999.0f, {0.5f, 1.0f, 5000.0f}, {0.49f, -1.0f}},
        {-1.0f, -0.5f, -999999.0f, -0.5f, {-5000.0f, -0.5f}, {-0.4f, 0.0f}},
        {-0.5f, 0.5f, -0.5f, 0.5f, {-0.5f, 0.0f, 0.5f}, {0.6f, -0.6f}},
    };
    // X is created first and so has index 0, which is the answer expected below whenever a
    // transition holds.
    addState("X");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.min);
        // The state count makes each name unique (S1, S2, S3), since all cases share one machine
        // and a repeated name would log an error and resolve to the earlier state.
        AnimationState& s = addState("S" + std::to_string(machine().getStateCount()));
        s.addTransitionOne(io::PIThrottle, c.min, c.max, "X");
        EXPECT_EQ(s.getTransitions()[0].ranges[0][0], c.storedMin);
        EXPECT_EQ(s.getTransitions()[0].ranges[0][1], c.storedMax);
        // A second key of -1 means that the transition has no second condition. As the first key,
        // -1 has another effect: such a transition never holds.
        EXPECT_EQ(s.getTransitions()[0].keys[1], -1);
        for (float v : c.holding)
            EXPECT_EQ(evaluate(s, inputs({{io::PIThrottle, v}})), 0) << v;
        for (float v : c.failing)
            EXPECT_EQ(evaluate(s, inputs({{io::PIThrottle, v}})), s.getIndex()) << v;
    }
}

TEST_F(AnimationMachineTest, SecondConditionsKeepTheirBoundsAndBothMustHold)
{
    addState("X");
    AnimationState& s = addState("S");
    s.addToLatestTransition(io::PIFire, 0.0f, 1.0f); // no transition yet: nothing
    EXPECT_TRUE(s.getTransitions().empty());
    s.addTransitionOne(io::PIFire, 0.5f, 1.0f, "X");
    // Unlike addTransitionOne, this call stores -1 and 1 as they are. That is why a throttle of
    // 2.0 fails below, although the same maximum in a first condition would have been opened.
    s.addToLatestTransition(io::PIThrottle, -1.0f, 1.0f);
    EXPECT_EQ(s.getTransitions()[0].ranges[1][0], -1.0f);
    EXPECT_EQ(s.getTransitions()[0].ranges[1][1], 1.0f);
    // X is 0 and S is 1, so 0 means the transition was taken and 1 means the state stays. The
    // second call breaks only the throttle condition, the third only the fire condition.
    EXPECT_EQ(evaluate(s, inputs({{io::PIFire, 1.0f}, {io::PIThrottle, 0.5f}})), 0);
    EXPECT_EQ(evaluate(s, inputs({{io::PIFire, 1.0f}, {io::PIThrottle, 2.0f}})), 1);
    EXPECT_EQ(evaluate(s, inputs({{io::PIFire, 0.0f}, {io::PIThrottle, 0.5f}})), 1);
    EXPECT_TRUE(s.hasTransitionOn(io::PIThrottle));
    EXPECT_FALSE(s.hasTransitionOn(io::PIAction));
}

TEST_F(AnimationMachineTest, TheFirstHoldingTransitionWinsAndAKeyOfMinusOneNeverHolds)
{
    addState("First");
    addState("Second");
    AnimationState& s = addState("S");
    // This transition comes first in the list, so if a key of -1 could hold, the calls below would
    // all answer 1.
    s.addTransitionOne(-1, -1.0f, 1.0f, "Second");
    s.addTransitionOne(io::PIFire, 0.5f, 1.0f, "First");
    s.addTransitionOne(io::PIFire, 0.0f, 1.0f, "Second");
    // At 1.0 both fire transitions hold and the earlier one decides. At 0.2 only the range from 0
    // holds, which leads to Second. At -0.5 neither does, so S answers its own index, 2.
    EXPECT_EQ(evaluate(s, inputs({{io::PIFire, 1.0f}})), 0);
    EXPECT_EQ(evaluate(s, inputs({{io::PIFire, 0.2f}})), 1);
    EXPECT_EQ(evaluate(s, inputs({{io::PIFire, -0.5f}})), 2);

    // A target that does not exist answers -2 once, then is passed over.
    AnimationState& t = addState("T");
    t.addTransitionOne(io::PIFire, 0.5f, 1.0f, "Nowhere");
    t.addTransitionOne(io::PIFire, 0.5f, 1.0f, "First");
    EXPECT_EQ(evaluate(t, inputs({{io::PIFire, 1.0f}})), c_missingState);
    // The failed lookup empties the stored name. The next evaluation therefore skips this
    // transition and reaches the one to First, which the first call never got to.
    EXPECT_EQ(t.getTransitions()[0].targetName, "");
    EXPECT_EQ(evaluate(t, inputs({{io::PIFire, 1.0f}})), 0);
}

TEST_F(AnimationMachineTest, ClipsFillTheGroupsByTheirRules)
{
    files.put("Animations/soldier_1p.baf", halvo::test::turningClip(4, 0.0f));
    files.put("Animations/3P/c.baf", halvo::test::turningClip(4, 0.0f));
    // With a first-person path as its only clip, the state gets two slots: slot 0 stays null and
    // the clip goes into slot 1. Code that walks the clips has to allow for a null in slot 0.
    AnimationState& first = addState("First", {{"Animations/soldier_1p.baf", 1.5f, true}});
    ASSERT_EQ(first.getClips().size(), 2u);
    EXPECT_EQ(first.getClips()[0].clip, nullptr);
    ASSERT_NE(first.getClips()[1].clip, nullptr);
    EXPECT_EQ(first.getClips()[1].clip->fileName, "Animations/soldier_1p.baf");
    EXPECT_EQ(first.getClips()[1].speed, 1.5f);
    // The answer is true even though nothing is added, so the return value doesn't prove that the
    // clip is in the state.
    EXPECT_TRUE(first.addAnimation("Animations/a.baf", 1.0f, false)); // a third clip is ignored
    EXPECT_EQ(first.getClips().size(), 2u);

    AnimationState& both = addState("Both", {{"Animations/a.baf", 1.0f, false}});
    // A missing file gives false, takes no slot and logs no error. The next clip added is thus
    // still the second one and lands in the first-person slot, where a 3P path raises the error.
    EXPECT_FALSE(both.addAnimation("Animations/missing.baf", 1.0f, false));
    EXPECT_EQ(both.getClips().size(), 1u);
    EXPECT_TRUE(errors().empty());
    both.addAnimation("Animations/3P/c.baf", 1.0f, false);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "3P animation used on 1P animation group error. path:Animations/3P/c.baf state:Both"}));

    // One clip per file name, shared by the states.
    AnimationState& again = addState("Again", {{"Animations/a.baf", 2.0f, true}});
    EXPECT_EQ(again.getClips()[0].clip, both.getClips()[0].clip);
    // The three are soldier_1p, a and 3P/c. The missing file leaves no entry, while the clip that
    // raised the group error stays loaded.
    EXPECT_EQ(machine().getLoadedAnimations().size(), 3u);
}

TEST_F(AnimationMachineTest, ANameCreatedTwiceKeepsItsFirstState)
{
    addState("A");
    addState("B");
    // The second A is reported but still appended, as index 2, so indices keep counting up.
    // Lookups by name go on finding index 0.
    addState("A");
    EXPECT_EQ(errors(), (std::vector<std::string>{"createState. State already exists:A"}));
    EXPECT_EQ(machine().getStateCount(), 3);
    // findState ignores case, while setActiveState compares exactly, so "a" is found here and "b"
    // is not found below.
    EXPECT_EQ(machine().findState("a", false), 0);
    machine().setActiveState("A");
    EXPECT_EQ(machine().getActiveState()->getIndex(), 0);
    machine().setActiveState("b"); // exact comparison: not found, active unchanged
    EXPECT_EQ(machine().getActiveState()->getIndex(), 0);
    EXPECT_TRUE(capture.contains(DTInfo, "state not found: b"));
}

TEST_F(AnimationMachineTest, SpeakSymbolsMapToTheNewestState)
{
    // Without a state there is nothing to map to: the symbol stays at -1 and no error is logged.
    machine().addSpeakConnectionSymbol("a");
    EXPECT_EQ(machine().getSpeakSymbolState('a'), -1);
    EXPECT_TRUE(errors().empty());
    addState("Zero");
    machine().addSpeakConnectionSymbol("b");
    EXPECT_EQ(machine().getSpeakSymbolState('b'), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"addSpeakConnectionSymbol no active state for symbol:b"}));
    addState("One");
    // Only the first character counts, so "bye" maps 'b' again and moves it from state 0 to state
    // 1.
    machine().addSpeakConnectionSymbol("bye");
    EXPECT_EQ(machine().getSpeakSymbolState('b'), 1);
    capture.clear();
    // The hex escape ends at the t, which is not a hex digit, so the string has three bytes. The
    // two outside ASCII appear as question marks in the message, and 0xE9 gets no mapping.
    machine().addSpeakConnectionSymbol("\xE9t\xE9");
    machine().addSpeakConnectionSymbol(""); // no character to map: nothing stored
    EXPECT_EQ(machine().getSpeakSymbolState(0xE9), -1);
    EXPECT_EQ(machine().getSpeakSymbolState(0), -1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"addSpeakConnectionSymbol not found:?t?"}));
    // Symbols outside the byte range answer 0, unlike an unmapped symbol within it, which answers
    // -1. A caller can't tell this 0 from a real mapping to state 0.
    EXPECT_EQ(machine().getSpeakSymbolState(256), 0);
    EXPECT_EQ(machine().getSpeakSymbolState(-1), 0);
}

TEST_F(AnimationMachineTest, NamesResolveOnFirstUse)
{
    AnimationState& s = addState("S");
    s.addTransitionWhenDone("_POSE_");
    // A time above 1 or below 0 counts as done. At 0.5 the answer is -1, while 1.01 and -0.01 both
    // lead on.
    EXPECT_EQ(s.gotoStateWhenDone(0.5f, ""), -1);
    EXPECT_EQ(s.gotoStateWhenDone(1.01f, ""), c_poseState);
    EXPECT_EQ(s.gotoStateWhenDone(-0.01f, ""), c_poseState);
    // Setting a target again replaces the one before, here "_POSE_". The name is looked up when it
    // is needed, so the order in which states are created doesn't matter.
    s.addTransitionWhenDone("Later"); // named before it exists
    // s is used again after this call, so a state must keep its address while the machine grows.
    // Storage that moved its states would leave the references in these tests dangling.
    addState("Later");
    EXPECT_EQ(s.gotoStateWhenDone(2.0f, ""), 1);
    s.addTransitionWhenDone("Nowhere"); // a missing target leads nowhere
    EXPECT_EQ(s.gotoStateWhenDone(2.0f, ""), -1);

    // Return-to: missing names are an Error on every call; "_POSE_" is the fallback.
    AnimationState& r = addState("R");
    r.setReturnToState("Nowhere");
    EXPECT_EQ(r.getIdleOrReturnState(1.0f), -1);
    EXPECT_EQ(r.getIdleOrReturnState(1.0f), -1);
    EXPECT_EQ(errors(), (std::vector<std::string>(2, "return to Nowhere not found")));
    AnimationState& p = addState("P");
    p.setReturnToState("_POSE_");
    EXPECT_EQ(p.getIdleOrReturnState(1.0f), c_poseState);

    // Idles that name no state leave the list; a run-out idle timer picks one.
    AnimationState& idle = addState("Idle");
    idle.addIdle("Gone");
    idle.addIdle("Later");
    idle.addIdle("S");
    // While the idle timer is above zero the state answers itself, yet this call already drops
    // "Gone" from the list and leaves two idles.
    EXPECT_EQ(idle.getIdleOrReturnState(1.0f), idle.getIndex());
    ASSERT_EQ(idle.getIdles().size(), 2u);
    // The two idles left are Later (1) and S (0). The sequence behind std::rand differs between C
    // libraries even with a fixed seed, so the test accepts either index.
    std::srand(7);
    int32_t picked = idle.getIdleOrReturnState(-1.0f);
    EXPECT_TRUE(picked == 0 || picked == 1) << picked;

    // Other states: none set, set and missing, set and found, a slot beyond two.
    EXPECT_EQ(idle.getOtherState(0), c_missingState);
    idle.setOtherState(0, "Missing");
    idle.setOtherState(1, "later");
    // S exists, so the c_missingState expected for slot 2 comes from the slot number and not from
    // a failed lookup.
    idle.setOtherState(2, "S");
    EXPECT_EQ(idle.getOtherState(0), c_missingState);
    EXPECT_EQ(idle.getOtherState(1), 1);
    EXPECT_EQ(idle.getOtherState(2), c_missingState);
    EXPECT_EQ(idle.getOtherStateName(1), "later");
}

TEST_F(AnimationMachineTest, WhenDoneFallsToItemAndRandomTransitions)
{
    addState("FireM16");
    AnimationState& fire = addState("Fire");
    // The target name is the state's own name followed by the item: Fire and M16 give FireM16,
    // which is state 0. There is no FirePistol, hence c_missingState.
    fire.setItemTransition();
    EXPECT_EQ(fire.gotoStateWhenDone(2.0f, "M16"), 0);
    EXPECT_EQ(fire.gotoStateWhenDone(2.0f, "Pistol"), c_missingState);

    AnimationState& random = addState("Random");
    // The same name is added twice so that the result is 1 whichever entry is picked. The answer
    // comes at time 0.5, so a random transition doesn't wait for the end as a when-done target
    // does.
    random.addRandomTransition("Fire");
    random.addRandomTransition("Fire");
    EXPECT_EQ(random.gotoStateWhenDone(0.5f, ""), 1);
    AnimationState& none = addState("None");
    none.addRandomTransition("Nowhere");
    EXPECT_EQ(none.gotoStateWhenDone(0.5f, ""), -1);
    EXPECT_EQ(addState("Plain").gotoStateWhenDone(2.0f, ""), -1);
}

TEST_F(AnimationMachineTest, CopyStateRewritesNamesAndKeepsTheSourceActive)
{
    AnimationState& source = addState("Lb_StandIdle");
    source.addTransitionOne(io::PIThrottle, 0.5f, 1.0f, "Lb_StandRun");
    source.addIdle("Lb_StandIdle2");
    source.setReturnToState("Lb_StandIdle");
    source.addTransitionWhenDone("Lb_StandDone");
    source.setOtherState(0, "Ub_Stand");
    source.setOtherState(1, "Ub_Aim");
    source.addRandomTransition("Lb_StandRandom");
    source.setSpeed(2.0f, 3.0f, 4.0f);
    source.setMorphFactor(9.0f);
    source.addFlags(64);
    source.setSoundTrigger(3);
    source.setCameraShakeAxis(1, CSAYaw, 2.0f, 5.0f);
    source.setAnimationGroup("Legs");

    // The first argument replaces the second wherever it occurs in the active state's name and in
    // most of the names it refers to. The source has no clips, and its copy is kept without any.
    machine().copyState("Crouch", "Stand", "Crouch", 1.0f, "Crouch", 1.0f);
    ASSERT_EQ(machine().getStateCount(), 2);
    EXPECT_EQ(machine().getActiveState()->getName(), "Lb_StandIdle");
    AnimationState& copy = state("Lb_CrouchIdle");
    EXPECT_EQ(copy.getTransitions()[0].targetName, "Lb_CrouchRun");
    EXPECT_EQ(copy.getIdles()[0].name, "Lb_CrouchIdle2");
    EXPECT_EQ(copy.getReturnName(), "Lb_CrouchIdle");
    EXPECT_EQ(copy.getWhenDoneName(), "Lb_CrouchDone");
    EXPECT_EQ(copy.getOtherStateName(0), "Ub_Crouch");
    // A name without the replaced part is carried over unchanged. Random transitions are carried
    // over unchanged even when they do contain it, as the next check shows.
    EXPECT_EQ(copy.getOtherStateName(1), "Ub_Aim");
    EXPECT_EQ(copy.getRandomTransitions()[0], "Lb_StandRandom");
    EXPECT_EQ(copy.getText(), "Lb_CrouchIdle speed:2/3/4");
    EXPECT_EQ(copy.getMorphFactor(), 9.0f);
    EXPECT_EQ(copy.getFlags(), 64);
    // The sound trigger is one setting that is not copied: the source has 3 and the copy has -1,
    // while flags, morph factor and camera shake come across.
    EXPECT_EQ(copy.getSoundTrigger(), -1);
    EXPECT_TRUE(copy.getCameraShake(1).enabled);
    EXPECT_EQ(copy.getAnimationGroups().at("Legs"), 0);

    // Nothing happens for equal parts, a part the name lacks, or a name that exists.
    machine().copyState("Stand", "Stand", "", 1.0f, "", 1.0f);
    machine().copyState("Prone", "Walk", "", 1.0f, "", 1.0f);
    machine().copyState("Crouch", "Stand", "", 1.0f, "", 1.0f);
    EXPECT_EQ(machine().getStateCount(), 2);
}

TEST_F(AnimationMachineTest, CopyStateChoosesClipFilesAndSpeedsByGroup)
{
    for (const char* file : {"Animations/3p/Stand.baf", "Animations/1p/Stand.baf", "Animations/3p/Crouch.baf",
                             "Animations/1p/Crouch.baf", "Animations/Stand.baf", "Animations/Lie.baf",
                             "Animations/Low.baf"})
        files.put(file, halvo::test::turningClip(4, 0.0f));
    addState("Lb_StandFire", {{"Animations/3p/Stand.baf", 1.0f, true}, {"Animations/1p/Stand.baf", 1.0f, false}});
    // The third and fourth arguments give the file part and speed for slot 0, the fifth and sixth
    // those for slot 1. Looping is taken from the source clip.
    machine().copyState("Crouch", "Stand", "Crouch", 0.7f, "Crouch", 1.5f);
    const auto& two = state("Lb_CrouchFire").getClips();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].clip->fileName, "Animations/3p/Crouch.baf");
    EXPECT_EQ(two[0].speed, 0.7f);
    EXPECT_TRUE(two[0].looping);
    EXPECT_EQ(two[1].clip->fileName, "Animations/1p/Crouch.baf");
    EXPECT_EQ(two[1].speed, 1.5f);

    // One clip: the first-person part and speed, except for "ub_" states.
    addState("Lb_StandWalk", {{"Animations/Stand.baf", 1.0f, true}});
    // The two file parts differ here, so the chosen file shows which pair was used: Lie with 1.5
    // is the last pair, Low with 0.7 the one before it.
    machine().copyState("Lie", "Stand", "Low", 0.7f, "Lie", 1.5f);
    EXPECT_EQ(state("Lb_LieWalk").getClips()[0].clip->fileName, "Animations/Lie.baf");
    EXPECT_EQ(state("Lb_LieWalk").getClips()[0].speed, 1.5f);
    addState("Ub_StandAim", {{"Animations/Stand.baf", 1.0f, true}});
    machine().copyState("Lie", "Stand", "Low", 0.7f, "Lie", 1.5f);
    EXPECT_EQ(state("UB_LieAim").getClips()[0].clip->fileName, "Animations/Low.baf");
    EXPECT_EQ(state("Ub_LieAim").getClips()[0].speed, 0.7f);

    // copyState2 takes the source's own speeds.
    addState("Lb_StandRun", {{"Animations/3p/Stand.baf", 0.25f, true}, {"Animations/1p/Stand.baf", 0.5f, true}});
    // The one new part also replaces the old one in the clip paths, so the files of the two groups
    // must exist under the new name.
    machine().copyState2("Crouch", "Stand");
    EXPECT_EQ(state("Lb_CrouchRun").getClips()[0].speed, 0.25f);
    EXPECT_EQ(state("Lb_CrouchRun").getClips()[1].speed, 0.5f);
}

TEST_F(AnimationMachineTest, ACopyWhoseClipsAreMissingIsRemovedAgain)
{
    files.put("Animations/Stand.baf", halvo::test::turningClip(4, 0.0f));
    addState("Lb_StandIdle", {{"Animations/Stand.baf", 1.0f, true}});
    machine().setDebugMode(true);
    // Crouch.baf was never put into the files, so the copy ends up without its only clip and is
    // taken out again. A source that has no clips to begin with is not treated this way.
    machine().copyState("Crouch", "Stand", "Crouch", 1.0f, "Crouch", 1.0f);
    EXPECT_EQ(machine().getStateCount(), 1);
    EXPECT_EQ(machine().findState("Lb_CrouchIdle", false), -1);
    EXPECT_TRUE(capture.contains(DTWarning, "Animation not found Animations/Crouch.baf use instead:Animations/Stand.baf"));
    EXPECT_TRUE(capture.contains(DTDebug, "Lb_CrouchIdle No animations in state, remove state!"));
    // The name is free again.
    addState("Lb_CrouchIdle");
    EXPECT_TRUE(errors().empty());

    // A new machine has no active state, and both copy calls need one as their source. Each logs
    // its own warning and returns.
    AnimationStateMachine::recreate();
    capture.clear();
    machine().copyState2("Crouch", "Stand");
    machine().copyState("Crouch", "Stand", "", 1.0f, "", 1.0f);
    EXPECT_EQ(warnings(), (std::vector<std::string>{"state, no active state.", "copyState, no active state."}));
}

TEST_F(AnimationMachineTest, SpeedsAreTunedAndWrittenBackAsScripts)
{
    addState("Ub_Fire", {{"Animations/a.baf", 0.5f, false}, {"Animations/b.baf", 2.0f, false}});
    addState("Lb_Walk", {{"Animations/a.baf", 0.8f, true}});
    addState("Misc", {{"Animations/a.baf", 2.0f, true}, {"Animations/b.baf", 3.0f, true}});
    addState("Empty");
    machine().set1pAnimationSpeed("ub_fire", 1.25f);
    // c_keepSpeed leaves the speed at 0.8 but still marks the state as changed, and the mark is
    // what gets it written out below.
    machine().set3pAnimationSpeed("Lb_Walk", AnimationStateMachine::c_keepSpeed);
    machine().set1pAnimationSpeed("Lb_Walk", 9.0f); // no first-person clip: only marked
    machine().setAnimationSpeed("Misc", AnimationStateMachine::c_keepSpeed, AnimationStateMachine::c_keepSpeed);
    machine().set3pAnimationSpeed("Nope", 1.0f);
    EXPECT_EQ(warnings(), (std::vector<std::string>{"setAnimationSpeed state not found:Nope"}));
    EXPECT_EQ(state("Ub_Fire").getClips()[1].speed, 1.25f);
    EXPECT_EQ(state("Lb_Walk").getClips()[0].speed, 0.8f);
    EXPECT_EQ(state("Misc").getClips()[0].speed, 2.0f);
    for (const char* name : {"Ub_Fire", "Lb_Walk", "Misc"})
        EXPECT_TRUE(state(name).getSpeedsChanged()) << name;

    // Slot 1 speeds go to the 1p file and slot 0 speeds to the 3p file, with two decimals. Misc,
    // the one written state without an Ub_ or Lb_ prefix, has its slot 0 line in a file of its
    // own. Lb_Walk is marked but has no slot 1 clip, so the 1p file has no line for it.
    machine().writeAnimationSpeedChanges();
    EXPECT_EQ(files.get("Animations/1pAnimationsTweaking.con"),
              "AnimationStateMachine.set1pAnimationSpeed Ub_Fire 1.25\n"
              "AnimationStateMachine.set1pAnimationSpeed Misc 3.00\n");
    EXPECT_EQ(files.get("Animations/3pAnimationsTweaking.con"),
              "AnimationStateMachine.set3pAnimationSpeed Ub_Fire 0.50\n"
              "AnimationStateMachine.set3pAnimationSpeed Lb_Walk 0.80\n");
    EXPECT_EQ(files.get("Animations/MiscAnimationsTweaking.con"), "AnimationStateMachine.set3pAnimationSpeed Misc 2.00\n");
    for (const char* name : {"Ub_Fire", "Lb_Walk", "Misc"})
        EXPECT_FALSE(state(name).getSpeedsChanged()) << name;
    // The message appears three times, once for each of the three script files.
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>(3, "do not write state:Empty due to 0 animations."));

    // A run-time tweak marks the state again.
    state("Misc").adjustSpeeds(0.5f, -1.0f);
    EXPECT_EQ(state("Misc").getClips()[0].speed, 2.5f);
    EXPECT_EQ(state("Misc").getClips()[1].speed, 2.0f);
    EXPECT_TRUE(state("Misc").getSpeedsChanged());
}

TEST_F(AnimationMachineTest, TheCacheHoldsNamesAloneAndReplacesTheClipFiles)
{
    registerBufferedStream();
    addState("S", {{"Animations/a.baf", 1.0f, true}, {"Animations/b.baf", 1.0f, true}});
    machine().saveAnimationCache();
    EXPECT_EQ(files.get(AnimationStateMachine::c_cacheFile),
              cacheFile(2, {"Animations/a.baf", "Animations/b.baf"}));
    EXPECT_FALSE(isAnimationCacheRead());

    AnimationStateMachine::recreate();
    files.put("Animations/c.baf", halvo::test::turningClip(4, 0.0f));
    // The cache is read on a load and not by recreate. A clip served from it has its name but
    // neither frames nor bones.
    LoadedAnimation* a = machine().loadAnimation("Animations/a.baf");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->animation.getFrames().getFrameCount(), 0);
    EXPECT_EQ(a->animation.getFrames().getBoneCount(), 0);
    // The clip file exists, but its name is not in the cache, so the load gives null and does not
    // turn to the file.
    EXPECT_EQ(machine().loadAnimation("Animations/c.baf"), nullptr);
    EXPECT_TRUE(isAnimationCacheRead());
    ASSERT_EQ(warnings().size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the text holds a measured time and
    // can't be compared.
    EXPECT_EQ(warnings()[0].rfind("animation cache took this time to load:", 0), 0u) << warnings()[0];

    // The mark outlives "init": clip files stay unread, the cache serves again.
    AnimationStateMachine::recreate();
    EXPECT_EQ(machine().loadAnimation("Animations/c.baf"), nullptr);
    EXPECT_NE(machine().loadAnimation("Animations/b.baf"), nullptr);
}

TEST_F(AnimationMachineTest, ABadCacheStopsReadingWithTheNamesSoFar)
{
    registerBufferedStream();
    std::string good = cacheFile(2, {"Animations/a.baf", "Animations/b.baf"});
    // kept is the number of names read whole before the fault. A count of 6 keeps none although
    // its one name is complete: six lengths need 24 bytes and only 20 follow. The strings with
    // zero bytes are given an explicit length, since they would otherwise end at the first zero.
    const struct {
        const char* what;
        std::string bytes;
        size_t kept;
    } cases[] = {
        {"count beyond the bytes", cacheFile(6, {"Animations/a.baf"}), 0},
        {"negative count", cacheFile(-1, {}), 0},
        {"cut in the second name", good.substr(0, good.size() - 3), 1},
        {"length beyond the bytes", cacheFile(2, {"Animations/a.baf"}) + std::string("\x10\0\0\0xy", 6), 1},
        {"negative length", cacheFile(2, {"Animations/a.baf"}) + std::string("\xff\xff\xff\xff", 4) + "1234", 1},
        {"cut in the count", std::string("\x01\0", 2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // recreate drops the loaded clips but not the mark that the cache was read, so the mark is
        // reset separately. Otherwise a case would depend on the one before it.
        AnimationStateMachine::recreate();
        resetAnimationCacheRead();
        capture.clear();
        files.put(AnimationStateMachine::c_cacheFile, c.bytes);
        // When no name was kept, the load gives null even though a.baf exists as a clip file: a
        // broken cache doesn't bring the clip files back into use.
        EXPECT_EQ(machine().loadAnimation("Animations/a.baf") != nullptr, c.kept == 1);
        EXPECT_EQ(machine().getLoadedAnimations().size(), c.kept);
        EXPECT_EQ(errors(), (std::vector<std::string>{"Load from cache/animationCache.dat error"}));
    }
}

TEST_F(AnimationMachineTest, SaveAllLeavesAnEmptyFileAndListShowsEveryState)
{
    files.put("states.con", "old content");
    // The file is replaced and not appended to, so the old content is gone even though nothing is
    // written in its place.
    machine().saveAll("states.con");
    EXPECT_TRUE(files.has("states.con"));
    EXPECT_EQ(files.get("states.con"), "");

    addState("Lb_Stand").setSpeed(0.5f, 1.0f, 2.0f);
    addState("Ub_Aim");
    machine().list();
    // The list is logged as warnings in the order the states were created. A state whose speeds
    // were never set shows 1/1/1.
    EXPECT_EQ(warnings(), (std::vector<std::string>{"Lb_Stand speed:0.5/1/2", "Ub_Aim speed:1/1/1"}));
}
