// The idle and bail-out behaviours: their urgencies and the plans their
// patterns build, keep and drop; and the plan of a bot without equipment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/BotBehaviourManager.h"
#include "AI/BotBehaviours.h"
#include "AI/AITestSupport.h"
#include "AI/BotMain.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// A bail-out whose measurement the test gives.
class MeasuredBailOut final : public BBBailOut {
public:
    // The behaviour owns a real BBPBailOut built with the same id, so the plans the pattern makes
    // carry the id that the tests compare as creator id.
    explicit MeasuredBailOut(int32_t id) : BBBailOut(id, 0, std::make_unique<BBPBailOut>(id), nullptr, nullptr) {}
    // Both outputs are written even when the result is false, so it is the return value that tells
    // whether the measurement counts. With the order factor held at 1, urgency varies with health
    // and weight alone.
    bool measure(int32_t, float& health, float& orderFactor) const override
    {
        health = m_health;
        orderFactor = 1.0f;
        return m_known;
    }
    // 1 is undamaged. The damage that goes into the curves is 1 - health, so 0.4 here means a
    // damage of 0.6.
    float m_health = 1.0f;
    // False stands for a bot that has no record to measure.
    bool m_known = true;
};

// Reports another idle kind.
class OddIdle final : public BBPIdle {
public:
    OddIdle() : BBPIdle("BBPIdleOdd", 0) {}
    // A kind the idle behaviour does not support: computeUrgency raises its assert message and
    // leaves the pattern uninitiated.
    int32_t getIdleKind() const override { return 7; }
};

// An aircraft whose state the test gives.
class GivenAircraft final : public BBPIdle3d {
public:
    using BBPIdle3d::BBPIdle3d;
    // Read again at each call of readAircraft, so a test can change the state between two
    // decisions. The second value is the speed; the third and fourth turn up in the flight step as
    // its modes and its input mask.
    Aircraft aircraft;

protected:
    // Succeeds for whatever bot is passed, so the test needs no real aircraft behind the bot.
    bool readAircraft(Bot*, Aircraft& out) const override
    {
        out = aircraft;
        return true;
    }
};

class IdleAndBailOutTest : public ::testing::Test {
protected:
    // The two behaviour slots match the ids 0 and 1 that the tests give their behaviours.
    IdleAndBailOutTest()
    {
        bot.setBotNumber(0);
        bot.setBehaviourCount(2);
        bot.setPlanInterpreter(&interpreter);
    }

    // Members are destroyed in reverse order, so the clock, the interpreter and the message
    // capture outlive the bot, which holds a pointer to the interpreter.
    FakeClock clock;
    DirectInterpreter interpreter;
    MessageCapture capture;
    BotMain bot{-1, 1, "", "Alpha"};
};

TEST_F(IdleAndBailOutTest, TheLibraryInstallsItsPatternsByName)
{
    auto factory = [](const char* name, int32_t id) { return AI::makeInstalledPattern(name, id); };
    // A kind of -1 marks a pattern that is not an idle pattern at all.
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {{"BBPIdleInfantery", BBPIdle::Infantry},
                 {"BBPIdle2d", BBPIdle::Ground},
                 {"BBPIdle3d", BBPIdle::Air},
                 {"BBPBailOut", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BotBehaviourPattern> pattern = factory(c.name, 5);
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->getClassName(), c.name);
        EXPECT_EQ(pattern->getBehaviourId(), 5);
        // The cast gives null for the bail-out pattern, which becomes -1 below, so a single
        // comparison checks both the type and the kind.
        auto* idle = dynamic_cast<BBPIdle*>(pattern.get());
        EXPECT_EQ(idle != nullptr ? idle->getIdleKind() : -1, c.kind);
    }
}

// Soldiers and ground vehicles idle alike: a loop that releases every
// control, kept while it stays valid.
TEST_F(IdleAndBailOutTest, AnIdlePlanLoopsForeverAndIsKeptWhileValid)
{
    for (const char* name : {"BBPIdleInfantery", "BBPIdle2d"}) {
        SCOPED_TRACE(name);
        // A new bot for each name, so that no plan from the first round can pass for one made in
        // the second.
        BotMain walker{-1, 1, "", "Bravo"};
        walker.setBotNumber(1);
        walker.setBehaviourCount(2);
        walker.setPlanInterpreter(&interpreter);
        // Id 1 is also the slot used in setBehaviour below, and it is the creator id expected on
        // the plan and on its body.
        BBIdle idle(1, 0, AI::makeInstalledPattern(name, 1), nullptr, nullptr);
        walker.setBehaviour(&idle, 1);
        walker.makeDecision(1.0);
        BAPStatement* plan = walker.getPlan();
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->getId(), ai::BAPSTWhile);
        EXPECT_EQ(plan->getCreatorId(), 1);
        EXPECT_EQ(plan->getOwner(), &walker);
        auto* body = static_cast<BAPFlowCWhile*>(plan)->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getId(), ai::BAPSTResetControls);
        EXPECT_EQ(body->getCreatorId(), 1);
        // Three steps show that the loop does not finish by itself: the plan is still valid
        // afterwards.
        for (int i = 0; i < 3; ++i)
            walker.executePlanStep();
        EXPECT_TRUE(walker.isPlanValid());
        walker.makeDecision(1.0);
        // The same address means that the second decision returned the running plan and did not
        // build an equal one.
        EXPECT_EQ(walker.getPlan(), plan);
        // A plan of another behaviour is not the pattern's to keep.
        plan->setCreatorId(0);
        walker.makeDecision(1.0);
        EXPECT_NE(walker.getPlan(), nullptr);
        // Creator ids are compared and not addresses, because a new plan could be allocated where
        // the old one was.
        EXPECT_EQ(walker.getPlan()->getCreatorId(), 1);
    }
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{}) << "no owner report";
}

// Parked, an aircraft only lets go of look and buttons; moving, it flies a
// holding course from where it is, no lower than the idle behaviour's 50.
TEST_F(IdleAndBailOutTest, AnAircraftIdlesOnAHoldingCourseOnceItMoves)
{
    // The behaviour takes the pattern over below. Moving the unique_ptr does not move the object,
    // so the reference stays valid for as long as the behaviour lives.
    auto made = std::make_unique<GivenAircraft>(1);
    GivenAircraft& pattern = *made;
    // A speed of 0.05 still counts as parked. The height of 200 is what the plan's wrapper must
    // carry later.
    pattern.aircraft = {Vec3(10, 200, 30), 0.05f, 40.0f, 0x7};
    BBIdle idle(1, 0, std::move(made), nullptr, nullptr);
    EXPECT_FLOAT_EQ(pattern.getAltitude(0), 100.0f);
    bot.setBehaviour(&idle, 1);
    bot.makeDecision(1.0);
    // The decision replaced the pattern's initial 100 with the behaviour's 50, which the flight
    // step checked at the end carries as its further value.
    EXPECT_FLOAT_EQ(pattern.getAltitude(0), 50.0f);
    // Opens the idle wrapper and returns its serial steps, or null if the kind, creator, owner or
    // recorded height is not as expected. One null check in the caller thus covers them all.
    const auto stepsOf = [this](BAPStatement* plan) -> const BAPCombinerSerial* {
        auto* wrapper = dynamic_cast<BAPInfoWrapper*>(plan);
        if (wrapper == nullptr || wrapper->getInfoKind() != BAPInfoWrapper::Idle || plan->getCreatorId() != 1 ||
            plan->getOwner() != &bot || wrapper->getVector().y != 200.0f)
            return nullptr;
        return dynamic_cast<const BAPCombinerSerial*>(wrapper->getWrapped());
    };
    BAPStatement* parked = bot.getPlan();
    const BAPCombinerSerial* steps = stepsOf(parked);
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->getChildren().size(), 1u);
    auto* reset = dynamic_cast<const BAPAResetControls*>(steps->getChildren().front());
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->getFlag(0)) << "the axes (and throttle) stay";
    EXPECT_TRUE(reset->getFlag(1) && reset->getFlag(2));

    // The higher speed alone changes nothing yet: a valid plan of the pattern's own is kept, and
    // the aircraft's motion shapes a plan only when one is built.
    pattern.aircraft.speed = 30.0f;
    bot.makeDecision(1.0);
    EXPECT_EQ(bot.getPlan(), parked) << "its own idle plan is kept while valid";
    // With a foreign creator id the plan is no longer the pattern's to keep, so the next decision
    // builds one from the new speed of 30.
    parked->setCreatorId(0);
    bot.makeDecision(1.0);
    steps = stepsOf(bot.getPlan());
    ASSERT_NE(steps, nullptr);
    // The parked plan had one step; a moving aircraft gets the flight step as a second one, at the
    // back.
    ASSERT_EQ(steps->getChildren().size(), 2u);
    auto* fly = dynamic_cast<const BAPAMoveTo3d*>(steps->getChildren().back());
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->getTarget().x, 10.0f);
    EXPECT_EQ(fly->getTarget().z, 30.0f);
    // Both modes carry the 40 given as the aircraft's third value.
    EXPECT_FLOAT_EQ(fly->getFirstMode(), 40.0f);
    EXPECT_FLOAT_EQ(fly->getSecondMode(), 40.0f);
    EXPECT_FLOAT_EQ(fly->getFurtherValue(), 50.0f);
    EXPECT_EQ(fly->getInputMask(), 0x7u);
    EXPECT_EQ(fly->getCreatorId(), 1);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{});
}

TEST_F(IdleAndBailOutTest, IdleUrgencyIsItsWeightInEveryUpdate)
{
    BBIdle idle(0, 0, std::make_unique<BBPIdleInfantery>(0), nullptr, nullptr);
    // Full and cheap updates must agree here, unlike those of the bail-out, which recalculates in
    // full updates only.
    for (bool full : {true, false}) {
        EXPECT_FLOAT_EQ(idle.computeUrgency(0, full, 0.3f), 0.3f);
        EXPECT_FLOAT_EQ(idle.getUrgency(0), 0.3f);
        EXPECT_TRUE(idle.getPattern()->isInitiated(0));
        EXPECT_FALSE(idle.isReselectable(0));
    }
    BBIdle odd(0, 0, std::make_unique<OddIdle>(), nullptr, nullptr);
    // An unsupported kind still gets its weight as urgency; the failure shows in the uninitiated
    // pattern and in the message.
    EXPECT_FLOAT_EQ(odd.computeUrgency(0, true, 0.3f), 0.3f);
    EXPECT_FALSE(odd.getPattern()->isInitiated(0));
    // The list holds exactly one entry, which also proves that the infantry pattern above raised
    // no message.
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Unsupported BBPIdle!"});
}

TEST_F(IdleAndBailOutTest, BailOutUrgencyGrowsWithDamageInFullUpdates)
{
    MeasuredBailOut bail(1);
    const float weight = 0.5f;
    // Full health is damage 0 and goes through curvePow6 without the added 1 that the damaged case
    // below has.
    EXPECT_FLOAT_EQ(bail.computeUrgency(0, true, weight), AI::curvePow6(0.0f) * weight);
    EXPECT_TRUE(bail.getPattern()->isInitiated(0));
    bail.m_health = 0.4f;
    const float s = AI::curveSmoothStep(0.6f);
    // If the curve gave nothing at 0.6, the next check would be met by the weight alone and prove
    // little about the curve.
    ASSERT_GT(s, 0.01f);
    EXPECT_FLOAT_EQ(bail.computeUrgency(0, true, weight), (1.0f + s) * weight);
    // A cheap update and a bot without a record keep the last urgency.
    bail.m_health = 0.0f;
    // Health is now 0, so a fresh calculation would use damage 1 in place of 0.6; the unchanged
    // result shows that the old one was kept.
    EXPECT_FLOAT_EQ(bail.computeUrgency(0, false, weight), (1.0f + s) * weight);
    bail.m_known = false;
    EXPECT_FLOAT_EQ(bail.computeUrgency(0, true, weight), (1.0f + s) * weight);
}

TEST_F(IdleAndBailOutTest, TheBailOutPlanPressesUseThenChecksTheVehicle)
{
    MeasuredBailOut bail(1);
    bail.m_health = 0.1f;
    bot.setBehaviour(&bail, 1);
    io::PlayerInput& input = *bot.getPlayerInput();
    // Pressed before the decision so that its release can be seen afterwards.
    input.setInput(io::PIFire, 1.0f);
    bot.makeDecision(1.0);
    BAPStatement* plan = bot.getPlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_FLOAT_EQ(input.getInput(io::PIFire), 0.0f) << "controls released for the new plan";
    ASSERT_EQ(plan->getId(), ai::BAPSTSerial);
    EXPECT_EQ(plan->getCreatorId(), 1);
    // The cast relies on the statement id asserted above.
    const auto& steps = static_cast<BAPCombinerSerial*>(plan)->getChildren();
    ASSERT_EQ(steps.size(), 2u);
    auto* use = dynamic_cast<BAPATrigger*>(steps.front());
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->getControl(), io::PIUse);
    // 1024 is a single bit, bit 10.
    EXPECT_EQ(use->getInputMask(), 1024u);
    EXPECT_EQ(steps.back()->getId(), ai::BAPSTUpdateVehicle);
    bot.makeDecision(1.0);
    EXPECT_EQ(bot.getPlan(), plan) << "kept while valid";
}

TEST_F(IdleAndBailOutTest, APatternNotInitiatedDropsTheBotsPlan)
{
    // No behaviour computes an urgency for this pattern, so nothing has initiated it for the bot.
    BBPIdleInfantery idle(0);
    int32_t destroyed = 0;
    // Created with a plain new because createPlan is expected to destroy it; the counter proves
    // that this happens exactly once.
    auto* counted = new ProbeAction(nullptr, "lent", 0, 0, ai::BAPSTMoveTo, false, &destroyed);
    // The bot lends its plan to the pattern while it decides.
    counted->setOwner(&idle);
    bot.setPlan(counted);
    EXPECT_EQ(idle.createPlan(&bot), nullptr);
    EXPECT_EQ(destroyed, 1);
    // The bot's pointer has to be cleared along with the plan, or the bot would go on to use a
    // destroyed statement.
    EXPECT_EQ(bot.getPlan(), nullptr);
}

// Without a record of its vehicle the bot holds the first menu key.
TEST_F(IdleAndBailOutTest, ABotWithoutEquipmentRunsTheFallbackPlan)
{
    BBIdle idle(0, 0, std::make_unique<BBPIdleInfantery>(0), nullptr, nullptr);
    bot.setBehaviour(&idle, 0);
    // Makes the next decision look for the equipment record, which this bot lacks.
    bot.requestEquipmentCheck();
    EXPECT_EQ(bot.makeDecision(1.0), 0);
    EXPECT_TRUE(bot.isFallbackPlanActive());
    auto* plan = dynamic_cast<BAPATrigger*>(bot.getPlan());
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->getControl(), io::PIMenuSelect1);
    EXPECT_EQ(plan->getInputMask(), 0x4000u);
    EXPECT_EQ(plan->getOwner(), &bot);
    EXPECT_TRUE(bot.isPlanValid());
}

TEST_F(IdleAndBailOutTest, EachDecisionSmoothsTheDamageSums)
{
    bot.addDamageA(1.0f);
    bot.makeDecision(1.0);
    // The sums start at 1.
    EXPECT_FLOAT_EQ(bot.getSmoothedA(), 0.4f);
    EXPECT_FLOAT_EQ(bot.getSmoothedB(), 0.2f);
    bot.makeDecision(1.0);
    // With no new damage both values fall to 0.8 of the last ones: 0.4 becomes 0.32 and 0.2
    // becomes 0.16.
    EXPECT_FLOAT_EQ(bot.getSmoothedA(), 0.32f);
    EXPECT_FLOAT_EQ(bot.getSmoothedB(), 0.16f);
}

// The basic bot weights scale the bots' behaviours.
class BasicWeightsTest : public AIConsoleTestBase {};

TEST_F(BasicWeightsTest, BasicBotWeightsTakeEffectOnTheIdleUrgency)
{
    FakeClock clock;
    DirectInterpreter interpreter;
    // The order matters: the counts come before the behaviours, and the Default modifiers are
    // created before their values are set. An empty answer means that the row was accepted.
    for (const char* row : {"aiSettings.setMaxNBots 4", "aiSettings.setNBehaviours 2", "aiSettings.setBehaviour 0 Idle",
                            "aiSettings.setBehaviour 1 BailOut", "aiSettings.createBehaviourModifiers Default",
                            "aiSettings.setBehaviourModifier Idle 0.3", "aiSettings.setBehaviourModifier BailOut 1"})
        EXPECT_EQ(runAI(row), "") << row;
    // Starts after the setup rows, so just the weights command can add a warning to it.
    MessageCapture capture;
    runAI("aiSettings.setBasicBotWeights Default");
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{});
    BotMain bot{-1, 1, "", "Alpha"};
    bot.setBotNumber(0);
    bot.setBehaviourCount(2);
    bot.setPlanInterpreter(&interpreter);
    BBIdle idle(0, 0, std::make_unique<BBPIdleInfantery>(0), nullptr, nullptr);
    bot.setBehaviour(&idle, 0);
    // The 0.3 set for Idle in the Default modifiers has become the bot's weight for slot 0; the
    // last check shows that it reaches the urgency.
    EXPECT_FLOAT_EQ(bot.getDecisionWeight(0), 0.3f);
    bot.makeDecision(1.0);
    EXPECT_FLOAT_EQ(idle.getUrgency(0), 0.3f);
}

} // namespace
