#include <gtest/gtest.h>

#include "AI/AITestSupport.h"
#include "AIStrategic/StrategyManager.h"

namespace halvo::test {
namespace {

class AIStrategyConsole : public AIConsoleTestBase {};

TEST_F(AIStrategyConsole, StrategyPropertiesActOnTheActiveStrategyOnly)
{
    runAI("aiStrategy.createStrategy B");
    runAI("aiStrategy.createStrategy A");
    EXPECT_EQ(runAI("aiStrategy.listStrategies"), "A\nB\n");
    EXPECT_EQ(runAI("aiStrategy.aggression"), "0.5");
    EXPECT_EQ(runAI("aiStrategy.aggression 0.8"), "");
    EXPECT_EQ(runAI("aiStrategy.aggression"), "0.8");
    runAI("aiStrategy.numberOfAttacks 2");
    EXPECT_EQ(runAI("aiStrategy.numberOfAttacks"), "2");
    runAI("aiStrategy.setStrategicObjectsModifier Flank 0.3 Owned");
    EXPECT_EQ(runAI("aiStrategy.getStrategicObjectsModifier Flank Owned"), "0.3");
    EXPECT_EQ(runAI("aiStrategy.getStrategicObjectsModifier Flank Hostile"), "1");
    runAI("aiStrategy.setStrategicObjectsModifier Base 2");
    EXPECT_EQ(runAI("aiStrategy.getStrategicObjectsModifier Base Neutral"), "2");
    runAI("aiStrategy.setTreeModifierCombatStrength TTNRadar CSTAir 3");
    EXPECT_EQ(runAI("aiStrategy.getTreeModifierCombatStrength TTNRadar CSTAir"), "3");
    EXPECT_EQ(runAI("aiStrategy.getTreeModifierCombatStrength TTNRadar All"), "1");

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
    runAI("aiStrategy.addCondition More 2");
    const auto& conditions = StrategyManager::getInstance()->getActivePrerequisite()->getConditions();
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[0].second, 1.0f);
    EXPECT_EQ(conditions[1].second, 2.0f);

    runAI("aiStrategy.createStrategy S");
    EXPECT_EQ(runAI("aiStrategy.forceStrategy S 3"), "Side must be 1 or 2, current side: 3");
    EXPECT_EQ(runAI("aiStrategy.forceStrategy S 1"), "Strategy is activated : S");
    EXPECT_EQ(runAI("aiStrategy.enableDebug"), "0");
    EXPECT_EQ(runAI("aiStrategy.thresholdSpeed"), "-1");

    runAI("AI.kill");
    EXPECT_EQ(StrategyManager::getInstance()->getForcedStrategy(1), nullptr);
    EXPECT_EQ(runAI("aiStrategy.getActiveStrategyName"), "No Strategiws");
    EXPECT_EQ(runAI("aiStrategy.getActivePrerequisiteName"), "No Prerequisites");
    EXPECT_EQ(runAI("aiStrategy.listConditions"), "");
}

} // namespace
} // namespace halvo::test
