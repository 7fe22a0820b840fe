/*
 * Drives the AI through console lines and checks both the text each line answers and the state it
 * leaves in the strategy manager and the strategic AIs. The fixture resets the AI before a test
 * and kills it afterwards, so strategies and conditions do not carry over. A newly created
 * strategy or prerequisite becomes the active one, and the property commands act on whatever is
 * active, which makes the order of the lines matter. What AIMain passes on to the strategic AIs is
 * read from recording objects handed to it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AI/AIMain.h"
#include "AI/AITestSupport.h"
#include "AI/SAI.h"
#include "AIStrategic/StrategyManager.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace halvo::test {
namespace {

class AIStrategyConsole : public AIConsoleTestBase {};

TEST_F(AIStrategyConsole, StrategyPropertiesActOnTheActiveStrategyOnly)
{
    runAI("aiStrategy.createStrategy B");
    runAI("aiStrategy.createStrategy A");
    EXPECT_EQ(runAI("aiStrategy.listStrategies"), "A\nB\n");
    // A was created last and is therefore active; 0.5 is what a new strategy holds.
    EXPECT_EQ(runAI("aiStrategy.aggression"), "0.5");
    EXPECT_EQ(runAI("aiStrategy.aggression 0.8"), "");
    EXPECT_EQ(runAI("aiStrategy.aggression"), "0.8");
    runAI("aiStrategy.numberOfAttacks 2");
    EXPECT_EQ(runAI("aiStrategy.numberOfAttacks"), "2");
    runAI("aiStrategy.setStrategicObjectsModifier Flank 0.3 Owned");
    EXPECT_EQ(runAI("aiStrategy.getStrategicObjectsModifier Flank Owned"), "0.3");
    // The modifier was set for Owned alone, so Hostile still reads the initial 1.
    EXPECT_EQ(runAI("aiStrategy.getStrategicObjectsModifier Flank Hostile"), "1");
    runAI("aiStrategy.setStrategicObjectsModifier Base 2");
    // Leaving out the status word reaches Neutral too.
    EXPECT_EQ(runAI("aiStrategy.getStrategicObjectsModifier Base Neutral"), "2");
    runAI("aiStrategy.setTreeModifierCombatStrength TTNRadar CSTAir 3");
    EXPECT_EQ(runAI("aiStrategy.getTreeModifierCombatStrength TTNRadar CSTAir"), "3");
    EXPECT_EQ(runAI("aiStrategy.getTreeModifierCombatStrength TTNRadar All"), "1");

    // Creating under a taken name leaves no strategy active, so the property commands answer as if
    // they did not exist until setActiveStrategy picks one.
    runAI("aiStrategy.createStrategy A");
    EXPECT_EQ(runAI("aiStrategy.getActiveStrategyName"), "NULL");
    EXPECT_EQ(runAI("aiStrategy.aggression"), "Unknown object or method!");
    runAI("aiStrategy.setActiveStrategy B");
    EXPECT_EQ(runAI("aiStrategy.timeLimit"), "1e+09");
}

TEST_F(AIStrategyConsole, ConditionsPrerequisitesAndForcing)
{
    EXPECT_EQ(runAI("aiStrategy.getConditionStrength"), "Unknown object or method!");
    EXPECT_EQ(runAI("aiStrategy.createConstantCondition Few Crisp EqualSmaller Friendly NumberOfFriendlyAreas 1"),
              "1");
    EXPECT_EQ(runAI("aiStrategy.createHomogenousCondition More Fuzzy EqualGreater Air"), "1");
    // The answer is 1 for a new condition and 0 for a taken name. After the refusal no condition
    // is active, and its name reads empty.
    EXPECT_EQ(runAI("aiStrategy.createHomogenousCondition More Fuzzy EqualGreater Air"), "0");
    EXPECT_EQ(runAI("aiStrategy.getActiveConditionName"), "");
    runAI("aiStrategy.setActiveCondition Few");
    runAI("aiStrategy.setConditionStrength AdvisoryPositive");
    EXPECT_EQ(runAI("aiStrategy.getConditionStrength"), "AdvisoryPositive");
    runAI("aiStrategy.setIsAbortCondition 1");
    EXPECT_EQ(runAI("aiStrategy.isAbortCondition"), "1");
    runAI("aiStrategy.targetValue 2.5");
    EXPECT_EQ(runAI("aiStrategy.targetValue"), "2.5");

    runAI("aiStrategy.createPrerequisite P");
    runAI("aiStrategy.addCondition Few");
    // The optional number is stored beside the condition; Few, added without one, gets 1.
    runAI("aiStrategy.addCondition More 2");
    const auto& conditions = StrategyManager::getInstance()->getActivePrerequisite()->getConditions();
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[0].second, 1.0f);
    EXPECT_EQ(conditions[1].second, 2.0f);

    runAI("aiStrategy.createStrategy S");
    EXPECT_EQ(runAI("aiStrategy.forceStrategy S 3"), "Side must be 1 or 2, current side: 3");
    EXPECT_EQ(runAI("aiStrategy.forceStrategy S 1"), "Strategy is activated : S");
    EXPECT_EQ(runAI("aiStrategy.enableDebug"), "0");
    MessageCapture capture;
    // No AIMain is made in this test, so there is no speed to read: the answer is -1, with a
    // warning.
    EXPECT_EQ(runAI("aiStrategy.thresholdSpeed"), "-1");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: No active AI Main"));

    runAI("AI.kill");
    EXPECT_EQ(StrategyManager::getInstance()->getForcedStrategy(1), nullptr);
    // With no strategies left, the answer differs from the "NULL" given when strategies exist but
    // none is active.
    EXPECT_EQ(runAI("aiStrategy.getActiveStrategyName"), "No Strategiws");
    EXPECT_EQ(runAI("aiStrategy.getActivePrerequisiteName"), "No Prerequisites");
    EXPECT_EQ(runAI("aiStrategy.listConditions"), "");
}

// A strategic AI that keeps what it is given.
class RecordingSAI final : public SAI {
public:
    void update(float) override {}
    void setThresholdSpeed(float value) override { speed = value; }
    float getThresholdSpeed() const override { return speed; }
    void setMapDimensions(int32_t x, int32_t y) override
    {
        xCells = x;
        yCells = y;
    }
    float speed = 0.0f;
    int32_t xCells = 0;
    int32_t yCells = 0;
};

TEST_F(AIStrategyConsole, MapSizeAndThresholdSpeedReachEverySidesStrategicAI)
{
    AIMain main;
    main.init();
    MessageCapture capture;
    // AIMain takes ownership through the unique_ptr; the raw pointer is kept to read the fields
    // and lasts only as long as that strategic AI does.
    auto* first = new RecordingSAI;
    main.setSAI(1, std::unique_ptr<SAI>(first));
    // Without side 2's strategic AI neither side takes the speed.
    runAI("aiStrategy.thresholdSpeed 5");
    EXPECT_EQ(first->speed, 0.0f);
    EXPECT_TRUE(capture.contains(DTWarning, "Error: No SAI available for side 2"));
    auto* second = new RecordingSAI;
    main.setSAI(2, std::unique_ptr<SAI>(second));
    EXPECT_EQ(runAI("AI.saiMapXDimension"), "32");
    runAI("AI.saiMapXDimension 64");
    runAI("AI.saiMapYDimension 16");
    // Each console line changes one dimension, yet the strategic AI is given both: the 64 of the
    // first line stays when the second sets 16.
    EXPECT_EQ(second->xCells, 64);
    EXPECT_EQ(second->yCells, 16);
    // Sizes no grid can take are refused and reach no strategic AI.
    for (const char* line : {"AI.saiMapXDimension 0", "AI.saiMapXDimension -3", "AI.saiMapYDimension 257"})
        runAI(line);
    // The last accepted sizes stand, since 0, -3 and 257 all fall outside 1 to 256.
    EXPECT_EQ(runAI("AI.saiMapXDimension"), "64");
    EXPECT_EQ(runAI("AI.saiMapYDimension"), "16");
    EXPECT_EQ(first->xCells, 64);
    EXPECT_TRUE(capture.contains(DTWarning, "Error: saiMapXDimension 0 is outside 1 to 256"));
    EXPECT_TRUE(capture.contains(DTWarning, "Error: saiMapYDimension 257 is outside 1 to 256"));

    runAI("aiStrategy.thresholdSpeed 12");
    EXPECT_EQ(first->speed, 12.0f);
    EXPECT_EQ(second->speed, 12.0f);
    EXPECT_EQ(runAI("aiStrategy.thresholdSpeed"), "12");
}

} // namespace
} // namespace halvo::test
