/*
 * Tests one strategy on its own: its default parameters, its modifier tables and its evaluation.
 * The object and tree tables have fixed sizes and refuse indices outside them, while the list for
 * specific objects grows on demand; unset entries read as the neutral 1. Evaluation first checks
 * the previous strategy against the required and prohibited ones, then multiplies the
 * prerequisite's score by the strategy's weight. The strategies and prerequisites are locals
 * linked by pointer, so no manager setup is needed except for the debug switch.
 */
#include <gtest/gtest.h>

#include "AIStrategic/Strategy.h"
#include "AIStrategic/StrategyManager.h"
#include "AIStrategic/StrategyPrerequisite.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace halvo::test {
namespace {

using namespace tovi::tw;

TEST(Strategy, NewStrategyHasTheDefaultParametersAndModifiers)
{
    Strategy s("A");
    EXPECT_EQ(s.getAggression(), 0.5f);
    EXPECT_EQ(s.getPrerequisiteWeight(), 1.0f);
    EXPECT_EQ(s.getTimeLimit(), 1e9f);
    EXPECT_EQ(s.getNumberOfAttacks(), 0);
    EXPECT_EQ(s.getPrerequisite(), nullptr);
    // The full ranges are 3 statuses with 27 types, and 41 nodes, 0 to 40, with 6 strength types.
    for (int status = 0; status < 3; ++status)
        for (int type = 0; type < 27; ++type)
            EXPECT_EQ(s.getStrategicObjectsModifier(type, status), 1.0f);
    for (int node = 0; node <= 40; ++node) {
        EXPECT_EQ(s.getTreeModifier(node), 1.0f);
        for (int type = 0; type < 6; ++type)
            EXPECT_EQ(s.getTreeModifierCombatStrength(node, type), 1.0f);
    }
    EXPECT_EQ(s.getSpecificObjectModifier(0), 1.0f);
}

TEST(Strategy, SpecificModifiersGrowWithOnesAndStoreWholeNumbers)
{
    Strategy s("A");
    s.setSpecificObjectModifier(5, 1.5f);
    // Index 5 belongs in the loop as well, since its 1.5 is stored as 1.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(s.getSpecificObjectModifier(i), 1.0f) << i;
    // Reading past the end gives the default and does not have to grow the list.
    EXPECT_EQ(s.getSpecificObjectModifier(9), 1.0f);
    s.setSpecificObjectModifier(2, 2.7f);
    s.setSpecificObjectModifier(3, 0.5f);
    // Truncation goes towards zero: -2.7 becomes -2, where rounding down would give -3.
    s.setSpecificObjectModifier(4, -2.7f);
    EXPECT_EQ(s.getSpecificObjectModifier(2), 2.0f);
    EXPECT_EQ(s.getSpecificObjectModifier(3), 0.0f);
    EXPECT_EQ(s.getSpecificObjectModifier(4), -2.0f);
    s.setSpecificObjectModifier(-1, 7.0f);
    EXPECT_EQ(s.getSpecificObjectModifier(-1), 1.0f);
    // Beyond the int range the value is clamped, not converted undefined.
    s.setSpecificObjectModifier(1, 1e20f);
    // The comparison is made in float, where INT32_MAX rounds up to 2147483648; an exact integer
    // would not match.
    EXPECT_EQ(s.getSpecificObjectModifier(1), float(INT32_MAX));
}

TEST(Strategy, ObjectModifiersByStatusAndTheirChecks)
{
    MessageCapture capture;
    Strategy s("A");
    s.setStrategicObjectsModifier(int(ai::StrategicObjectType::Flank), 0.3f, int(ai::MapStatus::Owned));
    // Without a status the getter averages the three statuses: 2.3 / 3, about 0.767.
    EXPECT_FLOAT_EQ(s.getStrategicObjectsModifier(int(ai::StrategicObjectType::Flank)), (0.3f + 1 + 1) * 0.33333334f);
    // Without a status the setter writes to the statuses together, so the first and the last table
    // both show 4.
    s.setStrategicObjectsModifier(2, 4.0f);
    EXPECT_EQ(s.getStatusModifiers(0)[2], 4.0f);
    EXPECT_EQ(s.getStatusModifiers(2)[2], 4.0f);
    // 27 and 3 are the first values past the end, as valid types run to 26 and statuses to 2. Both
    // calls are reported and change nothing.
    s.setStrategicObjectsModifier(27, 5.0f);
    s.setStrategicObjectsModifier(1, 5.0f, 3);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "Type 27 is unknown."));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "Status 3 is unknown for strategy A"));
    EXPECT_EQ(s.getStrategicObjectsModifier(1, 2), 1.0f);
    s.clearAllStrategicObjectsModifiers();
    EXPECT_EQ(s.getStrategicObjectsModifier(1, 0), 1.0f);
    EXPECT_EQ(s.getStatusModifiers(1)[2], 1.0f);
}

TEST(Strategy, TreeNodesAndStrengthTypesOutsideTheTableAreRefusedAlsoWhenRead)
{
    MessageCapture capture;
    Strategy s("A");
    // 40 is the last node and 5 the last strength type; the calls one step beyond them test the
    // exact limit.
    s.setTreeModifier(40, 3.0f);
    s.setTreeModifier(41, 3.0f);
    s.setTreeModifier(-1, 3.0f);
    s.setTreeModifierCombatStrength(40, 5, 2.0f);
    s.setTreeModifierCombatStrength(40, 6, 2.0f);
    EXPECT_EQ(s.getTreeModifier(40), 3.0f);
    EXPECT_EQ(s.getTreeModifierCombatStrength(40, 5), 2.0f);
    EXPECT_EQ(s.getTreeModifier(41), 1.0f);
    EXPECT_EQ(s.getTreeModifier(-1), 1.0f);
    EXPECT_EQ(s.getTreeModifierCombatStrength(40, 6), 1.0f);
    EXPECT_EQ(s.getTreeModifierCombatStrength(-1, 0), 1.0f);
    // Node 41's modifier would be the first strength entry of node 0.
    EXPECT_EQ(s.getTreeModifierCombatStrength(0, 0), 1.0f);
    // Refused writes and reads both warn: three setter calls and four getter calls make 7.
    EXPECT_GE(capture.texts(tovi::kov2::DTWarning).size(), 7u);
}

// A prerequisite whose one condition always scores 2.
struct Scored {
    // The score is 2 because the unit constant is 1 in a reset table and 1 - (-1) = 2. The
    // prerequisite keeps a pointer to the condition beside it, so an instance should not be
    // copied.
    Scored() : condition("C", ai::CompareType::Fuzzy, ai::Compare::EqualGreater, ai::ConditionSide::Friendly,
                         ai::Conditional::UnitConstant, -1.0f), prerequisite("P")
    {
        prerequisite.addCondition(&condition, 1.0f);
    }
    SCConstant condition;
    StrategyPrerequisite prerequisite;
};

TEST(Strategy, EvaluateHonoursPrecedingStrategiesAndTheWeight)
{
    SituationTable friendly{};
    SituationTable enemy{};
    resetSituationTable(friendly);
    resetSituationTable(enemy);
    Scored scored;
    Strategy a("A");
    Strategy b("B");
    Strategy s("S");
    s.setPrerequisite(&scored.prerequisite);
    s.setPrerequisiteWeight(3.0f);
    // With no required strategy a null previous one is fine, and the result is score times weight:
    // 2 x 3 = 6.
    EXPECT_FLOAT_EQ(s.evaluate(friendly, enemy, nullptr, 1), 6.0f);

    EXPECT_TRUE(s.addRequiredPrecedingStrategy(&a));
    EXPECT_FALSE(s.addRequiredPrecedingStrategy(&a));
    EXPECT_FALSE(s.addRequiredPrecedingStrategy(nullptr));
    EXPECT_EQ(s.evaluate(friendly, enemy, &b, 1), 0.0f);
    // Once a strategy is required, having no previous one fails just as the wrong one does.
    EXPECT_EQ(s.evaluate(friendly, enemy, nullptr, 1), 0.0f);
    EXPECT_FLOAT_EQ(s.evaluate(friendly, enemy, &a, 1), 6.0f);

    Strategy self("Self");
    self.setPrerequisite(&scored.prerequisite);
    // A strategy may prohibit itself, which stops it from following itself directly; after another
    // one it scores 2 x 1 = 2.
    self.addProhibitedPrecedingStrategy(&self);
    EXPECT_EQ(self.evaluate(friendly, enemy, &self, 1), 0.0f);
    EXPECT_FLOAT_EQ(self.evaluate(friendly, enemy, &a, 1), 2.0f);

    MessageCapture capture;
    EXPECT_EQ(Strategy("Bare").evaluate(friendly, enemy, nullptr, 1), 0.0f);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "Strategy Bare lacks prerequisite."));
}

TEST(Strategy, DebugLinesNameTheRefusingStrategy)
{
    // The switch sits on the shared manager, so it is turned off again before the check; otherwise
    // it would stay on for later tests.
    StrategyManager::getInstance()->setDebugEnabled(true);
    MessageCapture capture;
    SituationTable table{};
    Scored scored;
    Strategy a("A");
    Strategy b("B");
    Strategy s("S");
    s.setPrerequisite(&scored.prerequisite);
    s.addRequiredPrecedingStrategy(&a);
    // B runs before S although S requires A, so the refusal is logged with B's name; the score is
    // of no interest here.
    s.evaluate(table, table, &b, 1);
    StrategyManager::getInstance()->setDebugEnabled(false);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTDebug, "B is not one of the requiered strategies"));
}

} // namespace
} // namespace halvo::test
