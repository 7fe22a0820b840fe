/*
 * Checks conditions from the bare comparison up to their combination in a prerequisite. A
 * condition picks one or two values from the friendly and enemy tables, compares them with its
 * target and returns a crisp or fuzzy score; an area condition asks the installed view instead. A
 * prerequisite weighs these scores, applies each condition's strength and adds them up, or answers
 * 0 when a required one fails. Conditions and prerequisites are linked by plain pointers, so the
 * tests keep the conditions alive for as long as the prerequisite uses them. Reported errors are
 * read back through a message capture that has to exist before the call.
 */
#include <gtest/gtest.h>

#include "AIStrategic/StrategyCondition.h"
#include "AIStrategic/StrategyPrerequisite.h"
#include "Engine/Core/DebugMessage.h"
#include "AIStrategic/FakeAreaView.h"
#include "support/TestSupport.h"

namespace halvo::test {
namespace {

using namespace tovi::tw;
using ai::Compare;
using ai::CompareType;
using ai::ConditionSide;
using ai::ConditionStrength;
using ai::Conditional;

// compare(a, b) of a condition with the type, compare and target value.
float scoreOf(CompareType type, Compare compare, float a, float b, float target)
{
    // Side, table entry and constant are fillers: compare() is called directly with a and b, so no
    // table is read and only type, compare and target matter.
    SCConstant c("C", type, compare, ConditionSide::Friendly, Conditional::Time, 0.0f);
    c.setTargetValue(target);
    return c.compare(a, b);
}

TEST(StrategyCondition, CrispAndFuzzyCompares)
{
    struct Case {
        CompareType type;
        Compare compare;
        float a, b, t, expected;
    };
    // A crisp score is 1 or -1; a fuzzy one is the signed distance from the target. For a
    // difference of 5 - 2 and target 1, EqualGreater gives 2, while EqualSmaller turns the sign
    // and Equal returns the negative distance, both -2. FuzzySqr squares but keeps the sign: 1 - 2
    // - 1 = -2 gives -4. A zero divisor counts as an endlessly large quotient: the crisp
    // QuotientGreater holds and the others fail, and the fuzzy results are 1000 and -1000 in place
    // of a division.
    const Case cases[] = {
        {CompareType::Crisp, Compare::QuotientGreater, 3, 0, 1, 1},
        {CompareType::Crisp, Compare::Quotient, 3, 0, 1, -1},
        {CompareType::Crisp, Compare::QuotientSmaller, 3, 0, 1, -1},
        {CompareType::Crisp, Compare::Quotient, 4, 2, 2, 1},
        {CompareType::Crisp, Compare::QuotientSmaller, 4, 2, 1, -1},
        {CompareType::Crisp, Compare::Equal, 5, 2, 3, 1},
        {CompareType::Crisp, Compare::Difference, 5, 2, 2, -1},
        {CompareType::Crisp, Compare::EqualGreater, 5, 2, 3, 1},
        {CompareType::Crisp, Compare::DifferenceGreater, 5, 2, 4, -1},
        {CompareType::Crisp, Compare::EqualSmaller, 5, 2, 3, 1},
        {CompareType::Crisp, Compare::DifferenceSmaller, 5, 2, 2, -1},
        {CompareType::Fuzzy, Compare::EqualGreater, 5, 2, 1, 2},
        {CompareType::FuzzySqr, Compare::EqualGreater, 5, 2, 1, 4},
        {CompareType::FuzzySqr, Compare::EqualGreater, 1, 2, 1, -4},
        {CompareType::Fuzzy, Compare::Equal, 5, 2, 1, -2},
        {CompareType::Fuzzy, Compare::EqualSmaller, 5, 2, 1, -2},
        {CompareType::Fuzzy, Compare::Quotient, 1, 0, 1, -1000},
        {CompareType::Fuzzy, Compare::QuotientGreater, 1, 0, 1, 1000},
        {CompareType::Fuzzy, Compare::QuotientSmaller, 1, 0, 1, -1000},
        {CompareType::Fuzzy, Compare::Quotient, 6, 2, 1, -2},
        {CompareType::Fuzzy, Compare::QuotientGreater, 6, 2, 1, 2},
        {CompareType::Fuzzy, Compare::QuotientSmaller, 6, 2, 1, -2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(scoreOf(c.type, c.compare, c.a, c.b, c.t), c.expected)
            << int(c.type) << " " << int(c.compare) << " " << c.a << " " << c.b << " " << c.t;
}

TEST(StrategyCondition, UnknownComparesAndTypesAreReportedAndScoreZero)
{
    MessageCapture capture;
    // One valid and one unknown argument per call, so each check is reached separately. The
    // numbers in the two messages are the enum values of the unknown words.
    EXPECT_EQ(scoreOf(CompareType::Crisp, Compare::Unknown, 1, 2, 0), 0.0f);
    EXPECT_EQ(scoreOf(CompareType::Unknown, Compare::Equal, 1, 2, 0), 0.0f);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "9 is an unknown comparison."));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "3 is an unknown comparison type."));
}

TEST(StrategyCondition, KindsReadTheirTables)
{
    SituationTable friendly{};
    SituationTable enemy{};
    // 5, 2 and 7, with friendly Naval left at 0, make each pairing give a different result, so a
    // swapped table or entry shows at once.
    friendly[size_t(Conditional::Air)] = 5;
    enemy[size_t(Conditional::Air)] = 2;
    enemy[size_t(Conditional::Naval)] = 7;
    const auto fuzzy = CompareType::Fuzzy;
    const auto diff = Compare::EqualGreater;
    // A constant condition on both sides reads the enemy table.
    EXPECT_FLOAT_EQ(SCConstant("C", fuzzy, diff, ConditionSide::Both, Conditional::Air, 1).evaluate(friendly, enemy, 1), 1);
    // Friendly Air minus the constant: 5 - 1 = 4. The enemy table would give 1.
    EXPECT_FLOAT_EQ(SCConstant("C", fuzzy, diff, ConditionSide::Friendly, Conditional::Air, 1).evaluate(friendly, enemy, 1), 4);
    // One entry is compared across the tables, friendly minus enemy: 5 - 2 = 3.
    EXPECT_FLOAT_EQ(SCHomogeneous("H", fuzzy, diff, Conditional::Air).evaluate(friendly, enemy, 1), 3);
    // On both sides the first entry comes from the friendly table and the second from the enemy
    // table, 5 - 7 = -2. With one side given, both come from that table: 2 - 7 = -5 for the enemy
    // and 5 - 0 = 5 for the friendly one.
    EXPECT_FLOAT_EQ(SCHeterogeneous("X", fuzzy, diff, ConditionSide::Both, Conditional::Air, Conditional::Naval)
                        .evaluate(friendly, enemy, 1), -2);
    EXPECT_FLOAT_EQ(SCHeterogeneous("X", fuzzy, diff, ConditionSide::Enemy, Conditional::Air, Conditional::Naval)
                        .evaluate(friendly, enemy, 1), -5);
    EXPECT_FLOAT_EQ(SCHeterogeneous("X", fuzzy, diff, ConditionSide::Friendly, Conditional::Air, Conditional::Naval)
                        .evaluate(friendly, enemy, 1), 5);

    // An unknown word reads as the table's size: never indexed.
    MessageCapture capture;
    // The refused read counts as 0, so the score is 0 - 1 = -1 and a warning is sent.
    EXPECT_FLOAT_EQ(SCConstant("C", fuzzy, diff, ConditionSide::Friendly, Conditional::Unknown, 1).evaluate(friendly, enemy, 1), -1);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Error: Conditional 48 is outside the table"));
    EXPECT_EQ(SCHeterogeneous("X", fuzzy, diff, ConditionSide::Unknown, Conditional::Air, Conditional::Air)
                  .evaluate(friendly, enemy, 1), 0.0f);
    // Exactly one assertion, from the unknown side; the unknown entry before it was a warning.
    EXPECT_EQ(capture.texts(tovi::kov2::DTAssert).size(), 1u);
}

TEST(StrategyCondition, AreaConditionHoldsForItsAreasStatusOnceCompleted)
{
    FakeAreaView view;
    view.add("West", MapStatus::Hostile);
    view.add("Mid", MapStatus::Owned);
    SituationTable table{};
    // The condition stores the area's name; complete() turns it into an index through the
    // installed view. Until then it holds for no area.
    SCArea condition("A", "Mid", MapStatus::Owned);
    {
        MessageCapture capture;
        // The view exists but is not installed yet, so the lookup fails with -1 and a warning.
        EXPECT_EQ(condition.complete(), -1);
        EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "The strategic area Mid of the condition A does not exist."));
    }
    InstalledView installed(&view);
    // Installing the view is not enough: without a completed index the condition still fails.
    EXPECT_EQ(condition.evaluate(table, table, 1), -1.0f);
    EXPECT_EQ(condition.complete(), 1);
    EXPECT_EQ(condition.evaluate(table, table, 1), 1.0f);
    // Mid is Hostile as seen from side 2, so the same condition fails there.
    EXPECT_EQ(condition.evaluate(table, table, 2), -1.0f);
    view.areas[1].area = false;
    EXPECT_EQ(condition.evaluate(table, table, 1), -1.0f);
    // Mid disappears and its stored index 1 now equals the object count. The condition has to
    // check the count before asking the view, which does not check indices.
    view.areas.pop_back();
    EXPECT_EQ(condition.evaluate(table, table, 1), -1.0f);
}

// A condition that scores value x weight through a crisp/fuzzy constant.
struct Fixed {
    // The negated constant makes the score come out as the value: Time is 0 in a zeroed table, and
    // 0 - (-5) = 5. A table with another Time would shift it.
    explicit Fixed(float value, ConditionStrength strength = ConditionStrength::Required, bool abort = false)
        : condition("F", CompareType::Fuzzy, Compare::EqualGreater, ConditionSide::Friendly, Conditional::Time, -value)
    {
        condition.setStrength(strength);
        condition.setAbortCondition(abort);
    }
    SCConstant condition;
};

TEST(StrategyPrerequisite, StrengthsVetoOrClampAndAbortConditionsCountOnlyForTheCurrentStrategy)
{
    SituationTable table{};
    Fixed high(5.0f, ConditionStrength::Advisory);
    Fixed slightlyBad(-0.1f, ConditionStrength::Required);
    Fixed bad(-5.0f, ConditionStrength::AdvisoryPositive);
    Fixed good(3.0f, ConditionStrength::AdvisoryNegative);
    Fixed positive(1.0f, ConditionStrength::RequiredNegative);
    Fixed aborting(-1.0f, ConditionStrength::Required, true);

    StrategyPrerequisite vetoed("V");
    vetoed.addCondition(&high.condition, 1);
    vetoed.addCondition(&slightlyBad.condition, 1);
    // The score is not 5 - 0.1 = 4.9: a required condition below 0 makes the whole prerequisite 0,
    // however small the miss.
    EXPECT_EQ(vetoed.evaluate(table, table, false, 1), 0.0f);

    StrategyPrerequisite clamped("C");
    clamped.addCondition(&high.condition, 1);
    clamped.addCondition(&bad.condition, 1);
    clamped.addCondition(&good.condition, 1);
    clamped.addCondition(nullptr, 1);
    // AdvisoryPositive drops the -5 and AdvisoryNegative drops the 3, so neither vetoes and the
    // first 5 is left. The null condition was refused when added, hence three entries.
    EXPECT_FLOAT_EQ(clamped.evaluate(table, table, false, 1), 5.0f);
    EXPECT_EQ(clamped.getConditions().size(), 3u);

    StrategyPrerequisite negative("N");
    negative.addCondition(&positive.condition, 1);
    EXPECT_EQ(negative.evaluate(table, table, false, 1), 0.0f);

    // Weight 0 never vetoes: 0 is not below 0.
    StrategyPrerequisite weightless("W");
    weightless.addCondition(&slightlyBad.condition, 0);
    weightless.addCondition(&high.condition, 2);
    EXPECT_FLOAT_EQ(weightless.evaluate(table, table, false, 1), 10.0f);

    StrategyPrerequisite aborts("A");
    aborts.addCondition(&high.condition, 1);
    aborts.addCondition(&aborting.condition, 1);
    // For a strategy that is not current the abort condition is skipped entirely, neither
    // subtracted nor used as a veto. The third argument says whether the strategy is current.
    EXPECT_FLOAT_EQ(aborts.evaluate(table, table, false, 1), 5.0f);
    EXPECT_EQ(aborts.evaluate(table, table, true, 1), 0.0f);

    // Conditions come out in the order they were added, and the pointers returned are the ones
    // passed in. An empty prerequisite returns null, which ends a removal loop.
    EXPECT_EQ(aborts.removeFirstCondition(), &high.condition);
    EXPECT_EQ(aborts.removeFirstCondition(), &aborting.condition);
    EXPECT_EQ(aborts.removeFirstCondition(), nullptr);
}

} // namespace
} // namespace halvo::test
