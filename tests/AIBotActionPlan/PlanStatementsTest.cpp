// Plan nodes: the one-owner protocol, the combiners and flow statements,
// conditions, bookkeeping actions and the text dump, run through a bot
// whose interpreter hands every statement to its own execute.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/PlanTextDump.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "Engine/Core/DebugMessage.h"
#include "PlanTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Input masks hold one bit per input channel. The 1 is widened before the shift because channels
// go beyond 31; ResetControlsMasks expects bit 44.
constexpr uint64_t c_yaw = uint64_t(1) << io::PIYaw;

// Shared setup for the plan nodes. The bot is wired to the interpreter, so step() on a node
// reaches that node's own execute. Every test gets a new fixture, and with it an empty log and a
// clock at 0.
class PlanTest : public ::testing::Test {
protected:
    PlanTest() { bot.interpreter = &interpreter; }
    // Returns a raw pointer for a node to take over. The probe writes to the fixture's log at each
    // step; with 0 steps it never reports finished.
    ProbeAction* probe(const std::string& name, int32_t steps, uint64_t mask = 0)
    {
        return new ProbeAction(&log, name, steps, mask);
    }

    FakeClock clock;
    DirectInterpreter interpreter;
    FakeBot bot;
    std::vector<std::string> log;
    // Only its address is used, as the identity of whoever owns a root; the value is never read.
    const int owner = 0;
};

TEST_F(PlanTest, DestroyingTheRootDeletesEveryNodeBelowIt)
{
    // Expected to reach 4: probes a and b, the If's condition, and the condition inside the Not
    // under the Wait. The last one shows that destruction goes through nested conditions too.
    int32_t destroyed = 0;
    bool holds = true;
    auto* root = new BAPCombinerSerial(&bot);
    root->add(new ProbeAction(nullptr, "a", 1, 0, ai::BAPSTMoveTo, false, &destroyed));
    root->add(new BAPFlowCIf(new SwitchCondition(&holds, &destroyed),
                             new ProbeAction(nullptr, "b", 1, 0, ai::BAPSTMoveTo, false, &destroyed), nullptr, &bot,
                             false));
    root->add(new BAPFlowCWait(new BAPConNot(new SwitchCondition(&holds, &destroyed)), &bot));
    root->setOwner(&owner);
    // The first argument must be the present owner and the second is the new one. From here on
    // only the bot may destroy the root.
    root->changeOwner(&owner, &bot);
    MessageCapture capture;
    root->destroy(&bot);
    EXPECT_EQ(destroyed, 4);
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(PlanTest, ANodeMovedToASecondOwnerIsDeletedOnlyByIt)
{
    MessageCapture capture;
    int32_t destroyed = 0;
    auto* moved = new ProbeAction(nullptr, "moved", 1, 0, ai::BAPSTMoveTo, false, &destroyed);
    auto* first = new BAPCombinerSerial(&bot);
    first->add(moved);
    auto* second = new BAPCombinerParallel(&bot);
    // Adding a child that already has an owner is reported, but the child still changes hands:
    // second becomes its owner while first keeps it in its list.
    second->add(moved);
    EXPECT_TRUE(capture.contains(DTAssert, "Old owner not NULL"));
    EXPECT_EQ(moved->getOwner(), second);

    first->setOwner(&owner);
    first->destroy(&owner); // reports the child it no longer owns and leaves it alone
    EXPECT_TRUE(capture.contains(DTAssert, "Destroyer is not owner of botscript"));
    EXPECT_EQ(destroyed, 0);
    // The probe needs one step, so a finished result shows that it survived the destruction of
    // first.
    EXPECT_TRUE(step(second, &bot).finished); // still usable by its owner
    second->setOwner(&owner);
    second->destroy(&owner);
    EXPECT_EQ(destroyed, 1);

    // Drops the messages from the first half, so that the checks below can only match new ones.
    capture.clear();
    auto* wrongOwner = new BAPConTrue();
    wrongOwner->setOwner(&owner);
    // The caller names the bot as present owner, but that is &owner, so the switch is refused and
    // the condition stays with &owner.
    wrongOwner->changeOwner(&bot, &owner);
    EXPECT_TRUE(capture.contains(DTAssert, "Owner switch not authorised."));
    // Set over an existing owner, this is reported and still takes effect, as with the moved child
    // above; hence the bot destroys the condition at the end.
    wrongOwner->setOwner(&bot);
    EXPECT_TRUE(capture.contains(DTAssert, "Old owner not NULL: 35"));
    wrongOwner->destroy(&bot);
}

TEST_F(PlanTest, SerialCombinerRunsChildrenInSequenceAndStartsOverWhenDone)
{
    // Without children there is nothing to wait for, so the first step succeeds and finishes at
    // once.
    BAPCombinerSerial empty(&bot);
    Step s = step(&empty, &bot);
    EXPECT_TRUE(s.success);
    EXPECT_TRUE(s.finished);

    auto* serial = new BAPCombinerSerial(&bot);
    serial->add(probe("a", 2, c_yaw));
    serial->add(probe("b", 1, uint64_t(1) << io::PIFire));
    // The mask is that of the current child alone, not of all children: yaw while a is current,
    // fire once b has taken its place.
    EXPECT_EQ(serial->getInputMask(), c_yaw);
    EXPECT_FALSE(step(serial, &bot).finished);
    // The step that finishes a only moves on to b and does not run it, so children of 2 and 1
    // steps take three steps in all.
    EXPECT_FALSE(step(serial, &bot).finished); // a finished, b is next
    EXPECT_EQ(serial->getInputMask(), uint64_t(1) << io::PIFire);
    EXPECT_TRUE(step(serial, &bot).finished);
    // Finishing puts the first child back as the current one, so the same combiner can be run
    // again.
    EXPECT_EQ(serial->getCurrent(), serial->getChildren().front());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "b"}));
    serial->setOwner(&owner);
    serial->destroy(&owner);
}

TEST_F(PlanTest, SerialRotationGivesEachChildOneStepAndFinishesAfterTheLast)
{
    auto* rotation = new BAPCombinerSerial(&bot, BAPCombinerSerial::Rotation);
    // These probes never finish by themselves, so moving on to the next child and finishing after
    // the third are the work of the rotation alone.
    for (const char* name : {"1", "2", "3"})
        rotation->add(probe(name, 0));
    std::vector<bool> finished;
    for (int i = 0; i < 4; ++i)
        finished.push_back(step(rotation, &bot).finished);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3", "1"}));
    EXPECT_EQ(finished, (std::vector<bool>{false, false, true, false}));
    rotation->setOwner(&owner);
    rotation->destroy(&owner);
}

TEST_F(PlanTest, AFailedChildFailsItsSerialCombiner)
{
    auto* serial = new BAPCombinerSerial(&bot);
    serial->add(new ProbeAction(&log, "bad", 1, 0, ai::BAPSTMoveTo, true));
    serial->add(probe("never", 1));
    // The child's failure reaches the caller in the same step.
    EXPECT_FALSE(step(serial, &bot).success);
    serial->setOwner(&owner);
    serial->destroy(&owner);
}

TEST_F(PlanTest, ParallelChildrenOnOneChannelRunOnlyTheFirst)
{
    auto* parallel = new BAPCombinerParallel(&bot);
    parallel->add(probe("move", 1, c_yaw));
    // Shares the yaw channel with the first child. One common bit is enough for a child to be
    // skipped, even though its pitch channel is free.
    parallel->add(probe("aim", 0, c_yaw | (uint64_t(1) << io::PIPitch)));
    // The combiner's mask joins those of all its children, including the one that will be skipped.
    EXPECT_EQ(parallel->getInputMask(), c_yaw | (uint64_t(1) << io::PIPitch));
    Step s = step(parallel, &bot);
    EXPECT_EQ(log, (std::vector<std::string>{"move"}));
    // The skipped child has not finished, yet counts for nothing.
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(parallel->getFinishedFlags(), (std::vector<bool>{true, false}));
    parallel->setOwner(&owner);
    parallel->destroy(&owner);

    // The masks 1 and 2 have no bit in common, so both children can run. The first never finishes;
    // in this mode the second finishing is enough.
    auto* any = new BAPCombinerParallel(&bot, BAPCombinerParallel::Any);
    any->add(probe("slow", 0, 1));
    any->add(probe("quick", 1, 2));
    EXPECT_TRUE(step(any, &bot).finished);
    any->setOwner(&owner);
    any->destroy(&owner);
}

TEST_F(PlanTest, IfWhileWaitFollowTheirConditions)
{
    bool holds = true;
    // A false condition with no Else block is a finished success, not a failure, and the Then
    // block is not touched.
    BAPFlowCIf nullBranch(new BAPConFalse(), probe("then", 1), nullptr, &bot, false);
    Step s = step(&nullBranch, &bot);
    EXPECT_TRUE(s.success);
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(log.empty());

    // Traced: the first step tests true and runs Then; the second runs Then to its end without
    // testing again; the third tests afresh, finds false and runs Else.
    BAPFlowCIf branch(new SwitchCondition(&holds), probe("then", 2), probe("else", 1), &bot, false);
    std::string text;
    branch.getDebugText(0, text);
    EXPECT_EQ(text, "If, now about to test condition...");
    step(&branch, &bot);
    holds = false; // the running branch goes on until it finishes
    branch.getDebugText(0, text);
    EXPECT_EQ(text, "If, currently executing Then block...");
    EXPECT_TRUE(step(&branch, &bot).finished);
    step(&branch, &bot);
    EXPECT_EQ(log, (std::vector<std::string>{"then", "then", "else"}));

    log.clear();
    holds = true;
    // Traced: two steps make up one pass of the body. The second completes it but does not finish
    // the loop; the third tests the condition, finds it false and finishes without running the
    // body, so the log holds two entries.
    BAPFlowCWhile loop(new SwitchCondition(&holds), probe("body", 2), &bot);
    EXPECT_FALSE(step(&loop, &bot).finished);
    holds = false; // tested only after a completed pass
    EXPECT_FALSE(step(&loop, &bot).finished);
    EXPECT_TRUE(step(&loop, &bot).finished);
    EXPECT_EQ(log.size(), 2u);

    // The condition is still false from the loop above. Waiting leaves the node unfinished until a
    // step finds the condition true.
    BAPFlowCWait wait(new SwitchCondition(&holds), &bot);
    EXPECT_FALSE(step(&wait, &bot).finished);
    holds = true;
    s = step(&wait, &bot);
    EXPECT_TRUE(s.finished && s.success);
}

TEST_F(PlanTest, PlanEndByTypeAndCondition)
{
    struct Case {
        int32_t type;
        int condition; // -1 none, 0 false, 1 true
        bool finished;
        bool success;
    };
    // Types 0 and 1 end the plan once the condition holds, 0 with failure and 1 with success; type
    // 2 ends it with success once the condition does not hold. Until then the step reports success
    // and goes on. Without a condition, 0 and 1 finish with failure, while 2 reports failure and
    // does not finish.
    const Case cases[] = {
        {0, -1, true, false}, {0, 1, true, false}, {0, 0, false, true}, {1, 1, true, true},
        {1, 0, false, true},  {1, -1, true, false}, {2, 0, true, true},  {2, 1, false, true},
        {2, -1, false, false},
    };
    for (const Case& c : cases) {
        // The cast gives both condition classes a common pointer type, which the conditional
        // operator needs.
        BAPCondition* condition = c.condition < 0 ? nullptr
                                  : c.condition == 0 ? static_cast<BAPCondition*>(new BAPConFalse())
                                                     : new BAPConTrue();
        BAPFlowCEnd end(&bot, c.type, condition);
        Step s = step(&end, &bot);
        EXPECT_EQ(s.finished, c.finished) << c.type << " " << c.condition;
        EXPECT_EQ(s.success, c.success) << c.type << " " << c.condition;
    }
    MessageCapture capture;
    // An unknown type is reported and leaves both flags as step() set them: success true, finished
    // false.
    BAPFlowCEnd unknown(&bot, 7, nullptr);
    Step s = step(&unknown, &bot);
    EXPECT_TRUE(s.success && !s.finished); // untouched
    EXPECT_TRUE(capture.contains(DTAssert, "Unknown EndType: 7"));
}

TEST_F(PlanTest, TimeConditionHoldsOncePerPeriod)
{
    struct Case {
        bool fixedRate;
        bool started;
        std::vector<float> tests;
        std::vector<bool> holds;
    };
    // The first case traced: with a period of 2 from time 0, 1.9 is too early; 2.5 holds and the
    // next is due at 4, not 4.5; 4.1 holds, next at 6; 6.0 holds because the limit itself counts;
    // 6.5 must wait for 8.
    const Case cases[] = {
        // Fixed rate keeps the 2 s grid however late the tests come.
        {true, true, {1.9f, 2.5f, 4.1f, 6.0f, 6.5f}, {false, true, true, true, false}},
        // Otherwise a late test moves the next hold: 2.5 -> 4.5.
        {false, true, {2.5f, 4.4f, 4.5f}, {true, false, true}},
        // Not started: the first test (at 3) starts the period.
        {false, false, {3.0f, 4.9f, 5.0f}, {false, false, true}},
    };
    for (const Case& c : cases) {
        // Must come before the timer is built: a timer created as started counts its period from
        // that moment, and the clock still shows the last time of the previous case.
        clock.now = 0.0f;
        BAPConTime timer(2.0f, c.fixedRate, c.started);
        for (size_t i = 0; i < c.tests.size(); ++i) {
            clock.now = c.tests[i];
            EXPECT_EQ(timer.test(&bot), c.holds[i]) << c.fixedRate << c.started << " at " << c.tests[i];
        }
    }
}

TEST_F(PlanTest, LogicalAndSharedConditions)
{
    // With no conditions, And holds and Or does not, the neutral result of each.
    EXPECT_TRUE(BAPConAnd().test(&bot));
    EXPECT_FALSE(BAPConOr().test(&bot));
    BAPConAnd both(std::list<BAPCondition*>{new BAPConTrue(), new BAPConFalse()});
    EXPECT_FALSE(both.test(&bot));
    BAPConOr either(std::list<BAPCondition*>{new BAPConFalse(), new BAPConTrue()});
    EXPECT_TRUE(either.test(&bot));
    BAPConNot notFalse(new BAPConFalse());
    BAPConTrue spare;
    // The spare lives on the stack, so it must not be taken over and deleted by the Not. Its owner
    // staying null shows that it was not.
    notFalse.add(&spare); // a second condition is ignored and stays with the caller
    EXPECT_EQ(spare.getOwner(), nullptr);
    EXPECT_TRUE(notFalse.test(&bot));

    bool holds = true;
    // Only the owning form evaluates the inner condition; the views made by share() repeat its
    // last result, and false before there is one.
    auto* shared = new BAPConSharedCondition(new SwitchCondition(&holds));
    BAPConSharedCondition* view1 = shared->share();
    BAPConSharedCondition* view2 = shared->share();
    EXPECT_FALSE(view1->test(&bot)); // nothing evaluated yet
    EXPECT_TRUE(shared->test(&bot));
    // The views go on returning true after this, until the owning form is tested again and records
    // the new value.
    holds = false;
    EXPECT_TRUE(view1->test(&bot));
    EXPECT_TRUE(view2->test(&bot));
    EXPECT_FALSE(shared->test(&bot));
    EXPECT_FALSE(view2->test(&bot));
    // The record outlives its owning form while views remain.
    delete shared;
    // Still the false from the owning form's last test, now that this form is gone.
    EXPECT_FALSE(view1->test(&bot));
    delete view1;
    delete view2;
}

TEST_F(PlanTest, PositionWithoutBotInformationCountsAsArrived)
{
    // The bot's equipment is 0, with no record behind it, so there is no position to measure from.
    // The condition then holds, although the point is far from the origin.
    BAPConPosition there(Vec3(100.0f, 0.0f, 100.0f), 1.0f);
    EXPECT_TRUE(there.test(&bot));
    BAPConObjectExists gone(12345);
    EXPECT_FALSE(gone.test(&bot));
}

TEST_F(PlanTest, ResetControlsMasks)
{
    // 1024 is bit 10, the bit of the one channel being reset; this form claims that channel as its
    // own.
    BAPAResetControls use(io::PIUse, &bot);
    EXPECT_EQ(use.getInputMask(), 1024u);
    EXPECT_TRUE(use.hasControl());
    BAPAResetControls sayAll(io::PISayAll, &bot);
    EXPECT_EQ(sayAll.getInputMask(), uint64_t(1) << 44);
    // The form that takes groups claims no channel: its mask is empty and it has no control, yet
    // its step still succeeds and finishes.
    BAPAResetControls groups(true, false, true, &bot);
    EXPECT_EQ(groups.getInputMask(), 0u);
    EXPECT_FALSE(groups.hasControl());
    Step s = step(&groups, &bot);
    EXPECT_TRUE(s.result && s.success && s.finished);

    // Input-driving actions fail and finish on their own.
    BAPASense sense(nullptr, nullptr, &bot);
    s = step(&sense, &bot);
    EXPECT_FALSE(s.result);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
}

TEST_F(PlanTest, BookkeepingStatementsActOnTheBotAndFinish)
{
    // Left at its default, for which the notify statement passes target 77 and amount 3 on to the
    // bot. The holders are given by address and read when the statement runs.
    BAPValueHolder<int32_t> kind;
    BAPValueHolder<int32_t> amount{3};
    BAPValueHolder<uint32_t> target{77};
    BAPICTurnLock lock(1, &bot);
    BAPICChangeVehicle vehicle(42, &bot);
    BAPICScout scout(&bot);
    BAPAUpdateVehicle update(&bot);
    BAPANotifyBot notify(&kind, &amount, &target, &bot);
    // The order matters: the calls recorded by the bot are compared as one list, with one entry
    // per statement.
    for (BAPStatement* statement : std::vector<BAPStatement*>{&lock, &vehicle, &scout, &update, &notify}) {
        EXPECT_TRUE(statement->isSelfExecuting());
        Step s = step(statement, &bot);
        EXPECT_TRUE(s.result && s.success && s.finished) << statement->getId();
    }
    EXPECT_EQ(bot.calls, (std::vector<std::string>{"planKept 1", "target 42", "used", "equipmentCheck", "shots 77 3"}));

    MessageCapture capture;
    // Changing the holder is enough to alter the next step of the same statement. An unknown kind
    // is reported and the bot is not called.
    kind.value = 2;
    bot.calls.clear();
    step(&notify, &bot);
    EXPECT_TRUE(capture.contains(DTError, "Unkown type"));
    EXPECT_TRUE(bot.calls.empty());
}

TEST_F(PlanTest, ChooseWeaponPrefersTheCurrentWeaponThreefold)
{
    WeaponTemplate rated2("Rifle", 6);
    WeaponTemplate rated5("Launcher", 6);
    WeaponTemplate outOfRange("Mortar", 6);
    WeaponTemplate healer("Kit", 6);
    // At the tested distance of 50 all four weapons are within their maximum range; only the
    // minimum of 60 set below puts one of them out of range.
    for (WeaponTemplate* weapon : {&rated2, &rated5, &outOfRange, &healer})
        weapon->m_maxRange = 100.0f;
    rated2.setStrength(ai::CSTInfantry, 2);
    rated5.setStrength(ai::CSTInfantry, 5);
    outOfRange.setStrength(ai::CSTInfantry, 9);
    outOfRange.m_minRange = 60.0f;
    // Rated above the other usable weapons, so being passed over can only be due to its healing
    // flag.
    healer.setStrength(ai::CSTInfantry, 9);
    healer.m_healing = true;
    struct Case {
        std::vector<WeaponSlot> slots;
        int32_t current;
        int32_t chosen;
    };
    // The index returned is that of a slot, or -1 for no choice. The threefold weight protects a
    // current weapon that already leads: a later slot must beat 3 x 2 = 6. When the current weapon
    // comes later, it competes with its plain 2 against 5, so the order of the slots matters. A
    // count of -1 is usable, unlike 0, and a slot without a weapon is passed over.
    const Case cases[] = {
        {{{&rated2, 10}, {&rated5, 10}}, 0, 0},      // current first: 5 is below 6
        {{{&rated5, 10}, {&rated2, 10}}, 1, 0},      // current second: 2 is below 5
        {{{&rated2, 10}, {&rated5, 0}}, -1, 0},      // an empty magazine does not compete
        {{{&outOfRange, 10}, {&rated2, -1}}, -1, 1}, // in range beats a better one out of range
        {{{&outOfRange, 10}, {}}, -1, 0},            // out of range only while none is in range
        {{{&healer, 10}}, -1, -1},                   // healing weapons only when healing is wanted
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(AI::chooseWeapon(cases[i].slots, cases[i].current, 50.0f, ai::CSTInfantry, false, false),
                  cases[i].chosen)
            << i;
}

TEST_F(PlanTest, FinishedWrapperReportsItsOwnFinishedValue)
{
    // The child finishes on its first step, but the wrapper answers with its own false and runs
    // the child again on the next step, hence two log entries.
    BAPWrapperFinished keep(probe("child", 1), false, &bot);
    EXPECT_FALSE(step(&keep, &bot).finished);
    EXPECT_FALSE(step(&keep, &bot).finished);
    EXPECT_EQ(log.size(), 2u);
    // A wrapper without a child still succeeds and reports its own value.
    BAPWrapperFinished empty(nullptr, true, &bot);
    Step s = step(&empty, &bot);
    EXPECT_TRUE(s.success && s.finished);
}

TEST_F(PlanTest, DumpShowsTheWrappedCombinerAndTheRunningStatement)
{
    auto* serial = new BAPCombinerSerial(&bot);
    serial->add(probe("a", 1));
    serial->add(probe("b", 1));
    // The information wrapper gets no line of its own in the dump, so the serial combiner appears
    // at depth 0.
    BAPInfoWrapper root(BAPInfoWrapper::Waypoint, Vec3(1.0f, 2.0f, 3.0f), serial, &bot);
    EXPECT_EQ(root.getInputMask(), 0u);
    // The first child finishes in this step and the combiner moves on, which gives the running
    // marks 1, 0, 1: combiner, finished child, current child.
    step(&root, &bot); // the second move runs now
    PlanTextDump dump(&root, &bot);
    std::vector<std::string> texts;
    std::vector<int32_t> depths;
    std::vector<int32_t> running;
    dump.getTexts(texts);
    dump.getDepths(depths);
    dump.getRunning(running);
    EXPECT_EQ(texts, (std::vector<std::string>{"BAPSTSerial", "BAPSTMoveTo", "BAPSTMoveTo"}));
    EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(running, (std::vector<int32_t>{1, 0, 1}));
}

TEST_F(PlanTest, DumpOfAnUnchosenIfAndAnUnpressedTrigger)
{
    auto* trigger = new BAPATrigger(io::PIFire, new BAPConFalse(), nullptr, uint64_t(1) << io::PIFire, &bot);
    // Not stepped before the dump, so no block has been chosen. The If appears as two lines at
    // depth 0, one for each block, with the statement of the block below each at depth 1; only the
    // first line is marked as running.
    BAPFlowCIf branch(new BAPConTrue(), trigger, probe("else", 1), &bot, false);
    PlanTextDump dump(&branch, &bot);
    std::vector<std::string> texts;
    std::vector<int32_t> depths;
    std::vector<int32_t> running;
    dump.getTexts(texts);
    dump.getDepths(depths);
    dump.getRunning(running);
    EXPECT_EQ(texts, (std::vector<std::string>{"BAPSTIf(If)", "BAPSTTrigger NoTr StrtF ", "BAPSTIf(Else)",
                                               "BAPSTMoveTo"}));
    EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(running, (std::vector<int32_t>{1, 0, 0, 0}));
    std::string text = "kept";
    // At level 0 the trigger leaves the caller's text as it was; at level 1 it replaces it.
    trigger->getDebugText(0, text);
    EXPECT_EQ(text, "kept");
    trigger->getDebugText(1, text);
    EXPECT_EQ(text, "Pushed button with id '8'");
}

} // namespace
