// The behaviour base's per-bot urgency state (the commitment band, fresh and
// reset values, reselectability) and the idle behaviour.
#include <gtest/gtest.h>

#include <memory>

#include "AIBotBehaviour/BotBehaviour.h"

using namespace tovi::tw;

namespace {

// A behaviour whose urgency the test sets.
class SetBehaviour final : public BotBehaviour {
public:
    SetBehaviour() : BotBehaviour("BBTest", BINoBits, 0, 0, nullptr, {}, nullptr, nullptr) {}
    float computeUrgency(int32_t bot, bool, float) override
    {
        setUrgency(bot, next);
        return next;
    }
    void set(int32_t bot, float committed, float urgency, bool reselectable = true)
    {
        setCommittedUrgency(bot, committed);
        setUrgency(bot, urgency);
        setReselectable(bot, reselectable);
    }
    float next = 0.0f;
};

TEST(BotBehaviour, UrgencyChangesOutsideTheBand)
{
    struct Case {
        float committed;
        float urgency;
        bool changed;
    };
    const Case cases[] = {
        {0.0f, 0.0f, false}, {0.0f, 0.1f, true}, {2.0f, 0.0f, true},
        {2.0f, 2.2f, false}, {2.0f, 2.4f, true}, {2.0f, 1.7f, true}, {2.0f, 1.75f, false},
    };
    SetBehaviour b;
    for (const Case& c : cases) {
        b.set(3, c.committed, c.urgency);
        EXPECT_EQ(b.hasUrgencyChanged(3, 0.87f, 1.15f), c.changed) << c.committed << " -> " << c.urgency;
        EXPECT_EQ(b.wantsReselection(3, 0.87f, 1.15f), c.changed) << c.committed << " -> " << c.urgency;
        b.set(3, c.committed, c.urgency, false);
        EXPECT_FALSE(b.wantsReselection(3, 0.87f, 1.15f)) << "not reselectable";
    }
}

TEST(BotBehaviour, FreshResetAndCommittedValuesPerBot)
{
    SetBehaviour b;
    // Fresh: committed 1e-5, so the first positive urgency is a change.
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(5), 0.00001f);
    EXPECT_TRUE(b.isReselectable(5));
    b.next = 0.5f;
    b.computeUrgency(5, true, 1.0f);
    EXPECT_TRUE(b.hasUrgencyChanged(5, 0.87f, 1.15f));
    EXPECT_FLOAT_EQ(b.commitUrgency(5), 0.5f);
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(5), 0.5f);
    // Other bots keep their own entries.
    EXPECT_FLOAT_EQ(b.getUrgency(2), 0.0f);
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(2), 0.00001f);
    b.set(5, 0.5f, 0.5f, false);
    b.resetBot(5);
    EXPECT_FLOAT_EQ(b.getUrgency(5), 0.0f);
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(5), 0.0001f);
    EXPECT_TRUE(b.isReselectable(5));
    // No bot index: nothing is kept, nothing is read out of range.
    EXPECT_FLOAT_EQ(b.commitUrgency(-1), 0.0f);
    EXPECT_EQ(b.getSelected(), &b);
}

TEST(BotBehaviour, ResetWithdrawsThePattern)
{
    BotBehaviour b("BBBailOut", BINoBits, 5, 0, std::make_unique<BotBehaviourPattern>("BBPBailOut", 5), {}, nullptr,
                   nullptr);
    b.getPattern()->initiate(1);
    EXPECT_TRUE(b.getPattern()->isInitiated(1));
    EXPECT_FALSE(b.getPattern()->isInitiated(0));
    b.resetBot(1);
    EXPECT_FALSE(b.getPattern()->isInitiated(1));
}

TEST(BBIdle, UrgencyIsTheWeightFullOrCheap)
{
    BBIdle idle(0, 0, std::make_unique<BotBehaviourPattern>("BBPIdleInfantery", 0), nullptr, nullptr);
    // Before any update every bot wants idle at 1 and keeps it.
    EXPECT_FLOAT_EQ(idle.getUrgency(4), 1.0f);
    EXPECT_FALSE(idle.isReselectable(4));
    EXPECT_FLOAT_EQ(idle.computeUrgency(4, true, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(idle.getUrgency(4), 0.3f);
    EXPECT_FLOAT_EQ(idle.computeUrgency(4, false, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(idle.getUrgency(4), 0.3f);
    EXPECT_TRUE(idle.getPattern()->isInitiated(4));
    // Its reset only restores the urgency: the pattern stays initiated.
    idle.commitUrgency(4);
    idle.resetBot(4);
    EXPECT_FLOAT_EQ(idle.getUrgency(4), 1.0f);
    EXPECT_FLOAT_EQ(idle.getCommittedUrgency(4), 0.3f);
    EXPECT_TRUE(idle.getPattern()->isInitiated(4));
}

} // namespace
