// A bot's plan: the selected behaviour's pattern builds it, the bot owns and
// steps it through its interpreter, keeps it within the commitment band, and
// drops it on death, on an equipment change and at its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/BotMain.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Builds a probe plan named after the pattern, or returns its own plan
// that the bot still runs; counts its plans and their destruction.
class ProbePattern final : public BotBehaviourPattern {
public:
    ProbePattern(std::string name, int32_t id, std::vector<std::string>* log)
        : BotBehaviourPattern("BBPProbe", id), m_name(std::move(name)), m_log(log)
    {
    }
    BAPStatement* createPlan(Bot* bot) override
    {
        if (keepRunning && bot->getPlan() != nullptr && bot->getPlan() == last)
            return last;
        ++built;
        last = new ProbeAction(m_log, m_name, steps, 0, ai::BAPSTMoveTo, false, &destroyed);
        last->setOwner(this);
        return last;
    }
    int32_t built = 0;
    int32_t destroyed = 0;
    int32_t steps = 0;
    bool keepRunning = true;
    BAPStatement* last = nullptr;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// A behaviour with a probe pattern, not reselectable, whose urgency the test sets.
class ProbeBehaviour final : public BotBehaviour {
public:
    ProbeBehaviour(int32_t id, const std::string& name, std::vector<std::string>* log, float urgency)
        : BotBehaviour("BBProbe", BINoBits, id, 0, std::make_unique<ProbePattern>(name, id, log), {}, nullptr, nullptr),
          next(urgency)
    {
        setFreshState(0.0f, false);
    }
    float computeUrgency(int32_t bot, bool, float weight) override
    {
        if (initiates)
            getPattern()->initiate(bot);
        setUrgency(bot, next * weight);
        return next * weight;
    }
    ProbePattern& pattern() { return static_cast<ProbePattern&>(*getPattern()); }
    float next;
    bool initiates = true;
};

class BotPlanTest : public ::testing::Test {
protected:
    BotPlanTest()
    {
        bot.setBotNumber(0);
        bot.setBehaviourCount(2);
        bot.setPlanInterpreter(&interpreter);
        bot.setBehaviour(&a, 0);
        bot.setBehaviour(&b, 1);
    }

    FakeClock clock;
    DirectInterpreter interpreter;
    std::vector<std::string> log;
    ProbeBehaviour a{0, "A", &log, 2.0f};
    ProbeBehaviour b{1, "B", &log, 1.5f};
    BotMain bot{-1, 1, "", "Alpha"};
};

TEST_F(BotPlanTest, TheWinnersPlanIsSteppedUntilItEnds)
{
    MessageCapture capture;
    bot.makeDecision(1.0);
    ASSERT_TRUE(bot.hasPlan());
    EXPECT_EQ(bot.getPlan()->getOwner(), &bot);
    EXPECT_TRUE(bot.isPlanValid());
    EXPECT_FALSE(bot.isDefaultPlan());
    a.pattern().steps = 2;
    bot.makeDecision(1.0);
    // The running plan was kept, its owner is the bot again.
    EXPECT_EQ(a.pattern().built, 1);
    EXPECT_EQ(bot.getPlan()->getOwner(), &bot);
    bot.executePlanStep();
    bot.executePlanStep();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

TEST_F(BotPlanTest, APlanThatEndsIsReplacedAtTheNextDecision)
{
    a.pattern().steps = 1;
    bot.makeDecision(1.0);
    bot.setPlanKept(true);
    bot.executePlanStep();
    EXPECT_TRUE(bot.isPlanFinished());
    EXPECT_FALSE(bot.isPlanKept());
    bot.makeDecision(1.0);
    EXPECT_EQ(a.pattern().built, 2);
    EXPECT_EQ(a.pattern().destroyed, 1);
    EXPECT_TRUE(bot.isPlanValid());
}

TEST_F(BotPlanTest, TheChoiceStandsWithinTheBand)
{
    bot.makeDecision(1.0);
    ASSERT_EQ(bot.getActiveBehaviour(), &a);
    // Committed 2 and 1.5: 2.2 and 1.6 stay within [0.87, 1.15]: nothing is committed.
    a.next = 2.2f;
    b.next = 1.6f;
    bot.makeDecision(1.0);
    EXPECT_EQ(bot.getActiveBehaviour(), &a);
    EXPECT_FLOAT_EQ(a.getCommittedUrgency(0), 2.0f);
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(0), 1.5f);
    a.next = 2.4f;
    bot.makeDecision(1.0);
    EXPECT_FLOAT_EQ(a.getCommittedUrgency(0), 2.4f);
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(0), 1.6f);
    EXPECT_EQ(a.pattern().built, 1);
}

TEST_F(BotPlanTest, AChangeOutsideTheBandHandsThePlanOn)
{
    bot.makeDecision(1.0);
    b.next = 2.4f;
    bot.makeDecision(1.0);
    // b's urgency left its band: everything is committed again and b wins.
    EXPECT_EQ(bot.getActiveBehaviour(), &b);
    EXPECT_EQ(a.pattern().destroyed, 1);
    ASSERT_TRUE(bot.hasPlan());
    EXPECT_EQ(bot.getPlan()->getOwner(), &bot);
    bot.executePlanStep();
    EXPECT_EQ(log, std::vector<std::string>{"B"});
}

TEST_F(BotPlanTest, DeathAndEquipmentChangesDropThePlanBeforeTheNextStep)
{
    bot.makeDecision(1.0);
    bot.resetState();
    EXPECT_FALSE(bot.hasPlan());
    EXPECT_EQ(a.pattern().destroyed, 1);
    bot.executePlanStep();
    EXPECT_TRUE(log.empty());

    bot.makeDecision(1.0);
    bot.onEquipmentChanged();
    bot.executePlanStep();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(bot.hasPlan());
    EXPECT_EQ(a.pattern().destroyed, 2);
}

// A step that takes the bot into another vehicle (or to its death) must not
// leave the plan valid for the next step.
TEST_F(BotPlanTest, AnEquipmentChangeWithinAStepDropsThePlanBeforeTheNext)
{
    class ChangingStep final : public BAPStatement {
    public:
        explicit ChangingStep(int32_t* runs) : BAPStatement(nullptr), m_runs(runs) {}
        bool execute(Bot* bot, bool&, bool&) override
        {
            ++*m_runs;
            bot->onEquipmentChanged();
            return true;
        }
        ai::BAPStatementType getId() const override { return ai::BAPSTMoveTo; }
        bool isSelfExecuting() const override { return true; }

    private:
        int32_t* m_runs;
    };
    bot.makeDecision(1.0);
    ASSERT_TRUE(bot.isPlanValid());
    bot.getPlan()->destroy(&bot);
    int32_t runs = 0;
    auto* step = new ChangingStep(&runs);
    step->setOwner(&bot);
    bot.setPlan(step);
    bot.executePlanStep();
    ASSERT_EQ(runs, 1);
    EXPECT_FALSE(bot.isPlanValid());
    bot.executePlanStep();
    EXPECT_EQ(runs, 1) << "the freed step is not run again";
    EXPECT_FALSE(bot.hasPlan());
}

TEST_F(BotPlanTest, APatternNotInitiatedGivesNoPlan)
{
    MessageCapture capture;
    a.initiates = false;
    bot.makeDecision(1.0);
    EXPECT_EQ(bot.getActiveBehaviour(), &a);
    EXPECT_FALSE(bot.hasPlan());
    EXPECT_FALSE(bot.isPlanValid());
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Plan generator is not initiated: 0 Alpha"});
}

TEST_F(BotPlanTest, ABotGoneDestroysItsPlan)
{
    auto other = std::make_unique<BotMain>(-1, 1, "", "Bravo");
    other->setBotNumber(1);
    other->setBehaviourCount(2);
    other->setBehaviour(&a, 0);
    other->makeDecision(1.0);
    ASSERT_TRUE(other->hasPlan());
    other.reset();
    EXPECT_EQ(a.pattern().destroyed, 1);
}

} // namespace
