/*
 * Turns entries of the friendly and enemy situation tables, or the status of one area, into a
 * number that says whether, or by how much, a condition holds. Each table-based evaluate picks its
 * operands by side, reads them through the bounds-checked entry, passes them to compare and
 * returns the result through logged. There the compare type selects a crisp answer of 1 or -1, or
 * a fuzzy distance from the target value. The area condition bypasses this path and needs complete
 * to resolve its area name before evaluate can succeed.
 */
#include "AIStrategic/StrategyCondition.h"

#include <cmath>

#include "AIStrategic/IStrategicAreaView.h"
#include "AIStrategic/StrategyManager.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

constexpr const char* c_conditionSource = "AIStrategic\\StrategyCondition";
// Stands in for the quotient's distance from the target when the divisor is 0, keeping fuzzy
// results finite.
constexpr float c_fuzzyZeroDivisor = 1000.0f;

float sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

float crispResult(bool holds) { return holds ? 1.0f : -1.0f; }

} // namespace

// Security and UnitConstant start at 1 instead of 0, so a condition that reads them before
// anything else is written sees 1.
void resetSituationTable(SituationTable& table)
{
    table.fill(0.0f);
    table[int(ai::Conditional::Security)] = 1.0f;
    table[int(ai::Conditional::UnitConstant)] = 1.0f;
}

StrategyCondition::StrategyCondition(const std::string& name, ai::CompareType type, ai::Compare compare,
                                     ai::ConditionSide side, ai::Conditional conditional)
    : m_compare(compare), m_compareType(type), m_side(side), m_conditional(conditional), m_name(name)
{
}

float StrategyCondition::compare(float a, float b) const
{
    switch (m_compareType) {
    case ai::CompareType::Crisp:
        return crisp(a, b);
    case ai::CompareType::Fuzzy:
        return fuzzy(a, b);
    // Squaring alone would lose the sign, so it is put back: -3 becomes -9 and 0.5 becomes 0.25.
    // Distances below 1 shrink and larger ones grow.
    case ai::CompareType::FuzzySqr: {
        const float f = fuzzy(a, b);
        return sign(f) * f * f;
    }
    default:
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "false")
            << int(m_compareType) << " is an unknown comparison type.";
        return 0.0f;
    }
}

// The Equal and Difference families share their branches: both test a - b against the target, so
// Equal means a equals b only when the target is 0. With a 7, b 4 and target 3, EqualGreater gives
// 1. Equality is exact, without tolerance.
float StrategyCondition::crisp(float a, float b) const
{
    const float t = m_targetValue;
    switch (m_compare) {
    case ai::Compare::Equal:
    case ai::Compare::Difference:
        return crispResult(a - b == t);
    case ai::Compare::EqualGreater:
    case ai::Compare::DifferenceGreater:
        return crispResult(a - b >= t);
    case ai::Compare::EqualSmaller:
    case ai::Compare::DifferenceSmaller:
        return crispResult(a - b <= t);
    case ai::Compare::Quotient:
        // A zero divisor is treated as an endlessly large quotient, even when a is 0: it passes
        // QuotientGreater and fails the other two.
        return b == 0.0f ? -1.0f : crispResult(a / b == t);
    case ai::Compare::QuotientGreater:
        return b == 0.0f ? 1.0f : crispResult(a / b >= t);
    case ai::Compare::QuotientSmaller:
        return b == 0.0f ? -1.0f : crispResult(a / b <= t);
    default:
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "false")
            << int(m_compare) << " is an unknown comparison.";
        return 0.0f;
    }
}

// The sign agrees with crisp, apart from rounding: zero or more where the comparison holds,
// negative where it fails. With a 10, b 4 and target 5, EqualGreater gives 1, EqualSmaller -1 and
// Equal -1. The equality forms peak at 0 and can't be positive.
float StrategyCondition::fuzzy(float a, float b) const
{
    const float t = m_targetValue;
    switch (m_compare) {
    case ai::Compare::Equal:
    case ai::Compare::Difference:
        return -std::fabs(a - b - t);
    case ai::Compare::EqualGreater:
    case ai::Compare::DifferenceGreater:
        return (a - b) - t;
    case ai::Compare::EqualSmaller:
    case ai::Compare::DifferenceSmaller:
        return t - (a - b);
    case ai::Compare::Quotient:
        return b == 0.0f ? -c_fuzzyZeroDivisor : -std::fabs(a / b - t);
    case ai::Compare::QuotientGreater:
        return b == 0.0f ? c_fuzzyZeroDivisor : a / b - t;
    case ai::Compare::QuotientSmaller:
        return b == 0.0f ? -c_fuzzyZeroDivisor : t - a / b;
    default:
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "false")
            << int(m_compare) << " is an unknown comparison.";
        return 0.0f;
    }
}

float StrategyCondition::entry(const SituationTable& table, ai::Conditional conditional)
{
    // Unknown words in scripts read as the count: never index with them.
    const int index = int(conditional);
    if (index < 0 || index >= c_situationEntries) {
        kov2::DebugMessage(kov2::DTWarning, c_conditionSource, __LINE__) << "Error: Conditional " << index
                                                               << " is outside the table";
        // The comparison still goes ahead, with 0 as the operand.
        return 0.0f;
    }
    return table[size_t(index)];
}

// Hands the result back unchanged, so that evaluate can report and return in one step.
float StrategyCondition::logged(const char* source, float result) const
{
    if (StrategyManager::getInstance()->isDebugEnabled())
        kov2::DebugMessage(kov2::DTDebug, source, __LINE__) << "\tCondition " << m_name << ": " << result;
    return result;
}

SCConstant::SCConstant(const std::string& name, ai::CompareType type, ai::Compare compare, ai::ConditionSide side,
                       ai::Conditional conditional, float constant)
    : StrategyCondition(name, type, compare, side, conditional), m_constant(constant)
{
}

float SCConstant::evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t) const
{
    // Any side other than Friendly reads the enemy table, Both included.
    const float value = entry(m_side == ai::ConditionSide::Friendly ? friendly : enemy, m_conditional);
    return logged("AIStrategic\\SCConstant", compare(value, m_constant));
}

SCHomogeneous::SCHomogeneous(const std::string& name, ai::CompareType type, ai::Compare compare,
                             ai::Conditional conditional)
    : StrategyCondition(name, type, compare, ai::ConditionSide::Both, conditional)
{
}

float SCHomogeneous::evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t) const
{
    constexpr const char* source = "AIStrategic\\SCHomogeneous";
    float result = 0.0f;
    switch (m_side) {
    case ai::ConditionSide::Both:
        // The friendly entry is the first operand, so a positive difference means the side is
        // ahead of its enemy in that entry.
        result = compare(entry(friendly, m_conditional), entry(enemy, m_conditional));
        break;
    case ai::ConditionSide::Friendly:
        result = compare(entry(friendly, m_conditional), entry(friendly, m_conditional));
        break;
    case ai::ConditionSide::Enemy:
        result = compare(entry(enemy, m_conditional), entry(enemy, m_conditional));
        break;
    default:
        kov2::DebugMessage(kov2::DTAssert, source, __LINE__, "false");
        return 0.0f;
    }
    return logged(source, result);
}

SCHeterogeneous::SCHeterogeneous(const std::string& name, ai::CompareType type, ai::Compare compare,
                                 ai::ConditionSide side, ai::Conditional first, ai::Conditional second)
    : StrategyCondition(name, type, compare, side, first), m_second(second)
{
}

float SCHeterogeneous::evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t) const
{
    constexpr const char* source = "AIStrategic\\SCHeterogeneous";
    // Both ends are tested because the side may hold a number outside the enumeration; past this
    // point one of the three sides is certain.
    if (int(m_side) < 0 || m_side >= ai::ConditionSide::Unknown) {
        kov2::DebugMessage(kov2::DTAssert, source, __LINE__, "false");
        return 0.0f;
    }
    // Friendly and Enemy take both operands from their own table. Both compares the friendly first
    // entry with the enemy second entry.
    const SituationTable& x = m_side == ai::ConditionSide::Enemy ? enemy : friendly;
    const SituationTable& y = m_side == ai::ConditionSide::Friendly ? friendly : enemy;
    return logged(source, compare(entry(x, m_conditional), entry(y, m_second)));
}

// The comparison arguments only satisfy the base class: evaluate here never calls compare, so the
// Unknown comparison isn't reached.
SCArea::SCArea(const std::string& name, const std::string& areaName, ai::MapStatus status)
    : StrategyCondition(name, ai::CompareType::Crisp, ai::Compare::Unknown, ai::ConditionSide::Friendly,
                        ai::Conditional::Carrier),
      m_areaName(areaName), m_status(status)
{
}

float SCArea::evaluate(const SituationTable&, const SituationTable&, int32_t side) const
{
    // The view is fetched and the index checked on each call, since the stored index may not fit
    // the areas present now. Whatever can't be resolved counts as a condition that doesn't hold.
    const IStrategicAreaView* view = AI::getStrategicAreaView();
    if (view == nullptr || m_areaIndex < 0 || m_areaIndex >= view->getObjectCount() || !view->isArea(m_areaIndex))
        return -1.0f;
    return view->getStatus(m_areaIndex, side) == m_status ? 1.0f : -1.0f;
}

int32_t SCArea::complete()
{
    IStrategicAreaView* view = AI::getStrategicAreaView();
    // The index returned by the view is what evaluate uses from now on. Without a view or a
    // matching area it is set to -1, and evaluate then answers -1 until a later call finds the
    // area.
    m_areaIndex = view != nullptr ? view->setActiveArea(m_areaName) : -1;
    if (m_areaIndex < 0) {
        m_areaIndex = -1;
        kov2::DebugMessage(kov2::DTWarning, c_conditionSource, __LINE__)
            << "The strategic area " << m_areaName << " of the condition " << m_name << " does not exist.";
    }
    return m_areaIndex;
}

} // namespace tovi::tw
