// A bot's behaviour selection: the urgency merger over its behaviours, the
// level queues within the decision share, weights and orders.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/BotMain.h"
#include "AI/UrgencyMerger.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AIBotBehaviour/UrgencyCurve.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// Each reading of the real-time clock moves it by tick.
class SelectionClock final : public IAITimer {
public:
    float getTime() override { return time; }
    float getFrameTime() override { return 1.0f / 30.0f; }
    // The reading returned already includes the tick: with tick 1.0 the first two calls give 1.0
    // and 2.0, and with 0.0 no time passes.
    double getElapsedTime() override { return elapsed += tick; }
    bool restart() override { return true; }
    float time = 0.0f;
    double elapsed = 0.0;
    double tick = 0.0;
};

// A behaviour of a level whose next urgency the test sets; it records its calls.
class TestBehaviour final : public BotBehaviour {
public:
    TestBehaviour(int32_t id, int32_t level, float urgency, const UrgencyCurve* curve = nullptr,
                  const float* inhibitors = nullptr)
        : BotBehaviour("BBTest", BINoBits, id, level, nullptr, {}, curve, inhibitors), next(urgency)
    {
    }
    // Leaves the curve and inhibitors out: the stored and returned urgency is plainly next times
    // weight, so next 1.0 at weight 2.0 gives 2.0. Full and partial calls are recorded alike.
    float computeUrgency(int32_t bot, bool full, float weight) override
    {
        calls.push_back({full, weight});
        setUrgency(bot, next * weight);
        return next * weight;
    }
    struct Call {
        bool full;
        float weight;
    };
    float next;
    std::vector<Call> calls;
};

TEST(UrgencyMerger, SelectsTheFirstGreatestAndCommitsEveryGenerator)
{
    TestBehaviour a(0, 0, 2.0f), b(1, 0, 2.0f), c(2, 0, 1.0f);
    // The empty slot in front shows that the merger skips null entries. The urgencies are computed
    // first because a commit works on what the generators last stored.
    std::vector<UrgencyGenerator*> table{nullptr, &a, &b, &c};
    for (auto* g : {&a, &b, &c})
        g->computeUrgency(0, true, 1.0f);
    UrgencyMerger merger(int32_t(table.size()), table.data());
    // a and b tie at 2.0 and the earlier slot wins; c loses, but its 1.0 is committed too, as the
    // base for the later change test.
    EXPECT_FLOAT_EQ(merger.commitUrgency(0), 2.0f);
    EXPECT_EQ(merger.getSelected(), &a);
    EXPECT_FLOAT_EQ(merger.getCommittedUrgency(0), 2.0f);
    EXPECT_FLOAT_EQ(c.getCommittedUrgency(0), 1.0f);
    // Reselection: one behaviour out of its band is enough.
    EXPECT_FALSE(merger.wantsReselection(0, 0.87f, 1.15f) && !a.isReselectable(0));
    // c goes to 3.0 against a committed 1.0, far past the factor 1.15. The merger's own change
    // test stays false, yet the test over its generators asks for reselection, and the next commit
    // selects c.
    c.next = 3.0f;
    c.computeUrgency(0, true, 1.0f);
    EXPECT_TRUE(merger.hasUrgencyChanged(0, 0.87f, 1.15f) == false);
    EXPECT_TRUE(merger.wantsReselection(0, 0.87f, 1.15f));
    EXPECT_FLOAT_EQ(merger.commitUrgency(0), 3.0f);
    EXPECT_EQ(merger.getSelected(), &c);
}

TEST(UrgencyMerger, NothingAboveZeroIsReportedOnceAndSelectsNothing)
{
    // The limiter remembers what was reported beyond a single test, so it is cleared before and
    // after; otherwise one test could suppress another's message.
    AI::reportLimiter().clearAll();
    MessageCapture capture;
    TestBehaviour a(0, 0, 0.0f);
    a.computeUrgency(7, true, 1.0f);
    std::vector<UrgencyGenerator*> table{&a, nullptr};
    UrgencyMerger merger(2, table.data());
    EXPECT_FLOAT_EQ(merger.commitUrgency(7), 0.0f);
    EXPECT_EQ(merger.getSelected(), nullptr);
    EXPECT_FLOAT_EQ(merger.getUrgency(7), 0.0f);
    EXPECT_FLOAT_EQ(merger.commitUrgency(7), 0.0f);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"No valid generator, all NULL."});
    // Once a generator answers again, the next coming is reported anew.
    a.next = 1.0f;
    a.computeUrgency(7, true, 1.0f);
    merger.commitUrgency(7);
    a.next = 0.0f;
    a.computeUrgency(7, true, 1.0f);
    merger.commitUrgency(7);
    EXPECT_EQ(capture.texts(DTAssert).size(), 2u);
    AI::reportLimiter().clearAll();
}

class BotSelectionTest : public ::testing::Test {
protected:
    BotSelectionTest()
    {
        bot.setBotNumber(2);
        // The count fixes the length that weight sets must have: four here, with every effective
        // weight starting at 1.0.
        bot.setBehaviourCount(4);
    }

    SelectionClock clock;
    BotMain bot{-1, 1, "", "Alpha"};
};

TEST_F(BotSelectionTest, UsedUpShareEvaluatesTheFrontOfLevelZeroAndMovesTheRestDown)
{
    TestBehaviour a(0, 0, 1.0f), b(1, 0, 1.0f), c(2, 1, 1.0f), d(3, 2, 1.0f);
    for (TestBehaviour* t : {&a, &b, &c, &d})
        bot.setBehaviour(t, t->getId());
    // The share is 0.0 and each clock reading costs 1.0, so the time is gone from the start. The
    // front of level 0 is still evaluated in full, and only full evaluations count in the returned
    // 1.
    clock.tick = 1.0;
    EXPECT_EQ(bot.makeDecision(0.0), 1);
    ASSERT_EQ(a.calls.size(), 1u);
    EXPECT_TRUE(a.calls[0].full);
    EXPECT_TRUE(b.calls.empty());
    ASSERT_EQ(c.calls.size(), 1u);
    EXPECT_FALSE(c.calls[0].full);
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_FALSE(d.calls[0].full);
    // b was not reached and stays in front, c comes over from level 1, and a returns to the back
    // after its full evaluation. d moves from level 2 to level 1.
    EXPECT_EQ(bot.getLevelQueue(0), (std::vector<uint16_t>{1, 2, 0}));
    EXPECT_EQ(bot.getLevelQueue(1), (std::vector<uint16_t>{3}));
    EXPECT_TRUE(bot.getLevelQueue(2).empty());
    // With time to spare everything is evaluated in full and goes back to its own level.
    clock.tick = 0.0;
    EXPECT_EQ(bot.makeDecision(1.0), 4);
    EXPECT_TRUE(b.calls.back().full && c.calls.back().full && d.calls.back().full);
    // The queue 1, 2, 0 is worked from the front: b and a go back to level 0 in that order, and c
    // to its own level 1 rather than the one it waited in.
    EXPECT_EQ(bot.getLevelQueue(0), (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(bot.getLevelQueue(1), (std::vector<uint16_t>{2}));
    EXPECT_EQ(bot.getLevelQueue(2), (std::vector<uint16_t>{3}));
}

TEST_F(BotSelectionTest, ABehaviourGoneLeavesItsQueueAndNoBehaviourIsCalledTwice)
{
    TestBehaviour a(0, 0, 1.0f), b(1, 0, 2.0f);
    bot.setBehaviour(&a, 0);
    bot.setBehaviour(&b, 1);
    bot.setBehaviour(&b, 1);
    EXPECT_EQ(bot.getLevelQueue(0), (std::vector<uint16_t>{0, 1}));
    bot.setBehaviour(nullptr, 1);
    EXPECT_EQ(bot.makeDecision(1.0), 1);
    EXPECT_TRUE(b.calls.empty());
    EXPECT_EQ(bot.getLevelQueue(0), (std::vector<uint16_t>{0}));
    EXPECT_EQ(bot.getActiveBehaviour(), &a);
    bot.removeBehaviour(&a);
    EXPECT_EQ(bot.makeDecision(1.0), 0);
    EXPECT_TRUE(bot.getLevelQueue(0).empty());
}

TEST_F(BotSelectionTest, SelectsTheMostUrgentAndStampsTheChoice)
{
    TestBehaviour a(0, 0, 1.0f), b(1, 0, 2.0f);
    bot.setBehaviour(&a, 0);
    bot.setBehaviour(&b, 1);
    clock.time = 12.5f;
    bot.makeDecision(1.0);
    EXPECT_EQ(bot.getCurrentBehaviourId(), 1);
    EXPECT_DOUBLE_EQ(bot.getCurrentBehaviourTime(), 12.5);
    EXPECT_EQ(bot.getActiveBehaviour(), &b);
    // Equal urgencies keep the first generator.
    b.next = 1.0f;
    // b is the active behaviour here, but that gives it no preference at 1.0 against 1.0: slot 0
    // wins.
    bot.makeDecision(1.0);
    EXPECT_EQ(bot.getActiveBehaviour(), &a);
}

TEST_F(BotSelectionTest, AllUrgenciesZeroKeepTheLastChoice)
{
    AI::reportLimiter().clearAll();
    MessageCapture capture;
    TestBehaviour a(0, 0, 1.0f);
    bot.setBehaviour(&a, 0);
    bot.makeDecision(1.0);
    a.next = 0.0f;
    bot.makeDecision(1.0);
    bot.makeDecision(1.0);
    EXPECT_EQ(bot.getActiveBehaviour(), &a);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"No valid generator, all NULL."});
    AI::reportLimiter().clearAll();
}

TEST_F(BotSelectionTest, WeightsMultiplyAndOrdersNeedAcceptance)
{
    TestBehaviour a(0, 0, 1.0f), b(1, 0, 1.0f);
    bot.setBehaviour(&a, 0);
    bot.setBehaviour(&b, 1);
    const float personality[4] = {0.5f, 2.0f, 1.0f, 1.0f};
    const float personal[4] = {3.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(bot.setPersonalityWeights(personality, 4));
    EXPECT_TRUE(bot.setPersonalWeights(personal, 4));
    BotMain::setGlobalWeights({1.0f, 0.25f});
    // Each weight is the product of three sets: slot 0 gives 0.5 x 3.0 x 1.0 = 1.5 and slot 1
    // gives 2.0 x 1.0 x 0.25 = 0.5. Slots past the two global entries count as 1.0 there.
    bot.computeEffectiveWeights();
    EXPECT_EQ(bot.getEffectiveWeights(), (std::vector<float>{1.5f, 0.5f, 1.0f, 1.0f}));
    // Not accepted: nothing changes.
    EXPECT_FALSE(bot.receiveOrder({0.0f, 4.0f, 1.0f, 1.0f}, 1));
    EXPECT_FALSE(bot.isOrderedBehaviour(1));
    EXPECT_EQ(bot.getEffectiveWeights(), (std::vector<float>{1.5f, 0.5f, 1.0f, 1.0f}));
    bot.setAcceptsOrders(true);
    // The order's 4.0 lifts slot 1 from 0.5 to 2.0 and its 0.0 silences slot 0; no separate
    // recompute is needed.
    EXPECT_TRUE(bot.receiveOrder({0.0f, 4.0f, 1.0f, 1.0f}, 1));
    EXPECT_TRUE(bot.isOrderedBehaviour(1));
    EXPECT_EQ(bot.getEffectiveWeights(), (std::vector<float>{0.0f, 2.0f, 1.0f, 1.0f}));
    // A weight of 0 is not evaluated.
    EXPECT_EQ(bot.makeDecision(1.0), 1);
    EXPECT_TRUE(a.calls.empty());
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_FLOAT_EQ(b.calls[0].weight, 2.0f);
    // Global weights are static and outlive this bot, so they are emptied for the tests that
    // follow.
    BotMain::setGlobalWeights({});
}

TEST_F(BotSelectionTest, ShortWeightSetsAreRefused)
{
    MessageCapture capture;
    const float three[3] = {2.0f, 2.0f, 2.0f};
    EXPECT_FALSE(bot.setPersonalityWeights(three, 3));
    EXPECT_FALSE(bot.setPersonalWeights(nullptr, 0));
    // Orders are accepted first, so the refusal below comes from the set having one weight instead
    // of four.
    bot.setAcceptsOrders(true);
    EXPECT_FALSE(bot.receiveOrder({2.0f}, 0));
    EXPECT_EQ(capture.texts(DTWarning).size(), 3u);
    EXPECT_EQ(bot.getEffectiveWeights(), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
}

} // namespace
