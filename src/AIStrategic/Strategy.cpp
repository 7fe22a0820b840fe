/*
 * Stores the tunable numbers of one plan and scores the plan against a situation. The setters fill
 * modifier tables whose neutral value is 1, so whatever a script leaves alone has no effect as a
 * factor. Scoring first checks that a prerequisite is set and that the current strategy may
 * precede this one, then multiplies the prerequisite's value by the weight. A failed check scores
 * 0. Scoring needs an existing strategy manager, which it asks whether debug output is on.
 */
#include "AIStrategic/Strategy.h"

#include <cmath>
#include <limits>
#include <new>

#include "AIStrategic/StrategyManager.h"
#include "AIStrategic/StrategyPrerequisite.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

constexpr const char* c_strategySource = "AIStrategic\\Strategy";
constexpr float c_third = 0.33333334f;

void strategyDebugLine(const std::string& text)
{
    if (StrategyManager::getInstance()->isDebugEnabled())
        kov2::DebugMessage(kov2::DTDebug, c_strategySource, __LINE__) << text;
}

} // namespace

Strategy::Strategy(const std::string& name)
    : m_name(name), m_tree(AI::checkPointer(new (std::nothrow) TreeModifiers))
{
    // The status rows have no initial value of their own, so they must be filled before anything
    // reads them.
    clearAllStrategicObjectsModifiers();
}

// Only the tree table is freed here. The prerequisite and the preceding strategies are plain
// pointers that this class doesn't delete.
Strategy::~Strategy() = default;

bool Strategy::addRequiredPrecedingStrategy(Strategy* strategy)
{
    return strategy != nullptr && m_required.insert(strategy).second;
}

bool Strategy::addProhibitedPrecedingStrategy(Strategy* strategy)
{
    // Null has to stay out of the set: evaluate looks up the current strategy here, and null
    // stands for none, so a stored null would prohibit the plan at the start of a round.
    return strategy != nullptr && m_prohibited.insert(strategy).second;
}

void Strategy::setTreeModifier(int32_t node, float value)
{
    if (m_tree)
        m_tree->set(node, value);
}

float Strategy::getTreeModifier(int32_t node) const { return m_tree ? m_tree->get(node) : 1.0f; }

void Strategy::setTreeModifierCombatStrength(int32_t node, int32_t type, float value)
{
    if (m_tree)
        m_tree->setCombatStrength(node, type, value);
}

float Strategy::getTreeModifierCombatStrength(int32_t node, int32_t type) const
{
    return m_tree ? m_tree->getCombatStrength(node, type) : 1.0f;
}

bool Strategy::isType(int32_t type) const
{
    if (type >= 0 && type < c_objectTypes)
        return true;
    kov2::DebugMessage(kov2::DTAssert, c_strategySource, __LINE__, "type < AIStrategicObject::Unknown")
        << "Type " << type << " is unknown.";
    return false;
}

void Strategy::setStrategicObjectsModifier(int32_t type, float value)
{
    if (!isType(type))
        return;
    for (StatusModifiers& row : m_statusModifiers)
        row[size_t(type)] = value;
}

void Strategy::setStrategicObjectsModifier(int32_t type, float value, int32_t status)
{
    if (!isType(type))
        return;
    if (status < 0 || status >= c_statuses) {
        kov2::DebugMessage(kov2::DTAssert, c_strategySource, __LINE__, "status < StatusMap::Unknown")
            << "Status " << status << " is unknown for strategy " << m_name;
        return;
    }
    m_statusModifiers[size_t(status)][size_t(type)] = value;
}

float Strategy::getStrategicObjectsModifier(int32_t type) const
{
    if (!isType(type))
        return 1.0f;
    // Status values 1, 1 and 2.5 give 1.5. Setting a type without a status writes all three rows,
    // so the mean then returns that value up to rounding.
    float sum = 0.0f;
    for (const StatusModifiers& row : m_statusModifiers)
        sum += row[size_t(type)];
    return sum * c_third;
}

float Strategy::getStrategicObjectsModifier(int32_t type, int32_t status) const
{
    if (!isType(type) || status < 0 || status >= c_statuses)
        return 1.0f;
    return m_statusModifiers[size_t(status)][size_t(type)];
}

const Strategy::StatusModifiers& Strategy::getStatusModifiers(int32_t status) const
{
    // The index is forced into range because the result is a reference and needs a real row to
    // refer to.
    const int32_t row = status >= 0 && status < c_statuses ? status : c_statuses - 1;
    return m_statusModifiers[size_t(row)];
}

void Strategy::clearAllStrategicObjectsModifiers()
{
    for (StatusModifiers& row : m_statusModifiers)
        row.fill(1.0f);
}

void Strategy::setSpecificObjectModifier(int32_t areaIndex, float value)
{
    if (areaIndex < 0)
        return;
    // The gap is filled with 1: setting area 4 in an empty list leaves areas 0 to 3 neutral.
    if (size_t(areaIndex) >= m_specificModifiers.size())
        m_specificModifiers.resize(size_t(areaIndex) + 1, 1);
    // A value beyond the int range (or not a number) would make the
    // conversion undefined: it is clamped.
    const float whole = std::trunc(value);
    int32_t stored = 0;
    // The int maximum rounds up to 2^31 as a float, so >= catches the first value that no longer
    // fits. Within range 2.7 is stored as 2 and -0.5 as 0; not a number stays 0.
    if (whole >= float(std::numeric_limits<int32_t>::max()))
        stored = std::numeric_limits<int32_t>::max();
    else if (whole <= float(std::numeric_limits<int32_t>::min()))
        stored = std::numeric_limits<int32_t>::min();
    else if (!std::isnan(whole))
        stored = int32_t(whole);
    m_specificModifiers[size_t(areaIndex)] = stored;
}

float Strategy::getSpecificObjectModifier(int32_t areaIndex) const
{
    if (areaIndex < 0 || size_t(areaIndex) >= m_specificModifiers.size())
        return 1.0f;
    return float(m_specificModifiers[size_t(areaIndex)]);
}

float Strategy::evaluate(const SituationTable& friendly, const SituationTable& enemy, const Strategy* current,
                         int32_t side) const
{
    if (m_prerequisite == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_strategySource, __LINE__, "m_prerequisite != 0")
            << "Strategy " << m_name << " lacks prerequisite.";
        return 0.0f;
    }
    const std::string currentName = current != nullptr ? current->getName() : std::string();
    // Null is never in the set, so a plan with required predecessors can't be chosen while no
    // strategy is current.
    if (!m_required.empty() && m_required.count(current) == 0) {
        strategyDebugLine(currentName + " is not one of the requiered strategies");
        return 0.0f;
    }
    if (m_prohibited.count(current) != 0) {
        strategyDebugLine(currentName + " is one of the prohibited strategies");
        return 0.0f;
    }
    // The prerequisite is told whether this plan is already running. The product isn't clamped
    // here and may be negative; SAIStrategies::score raises such values to 0.
    const float value =
        m_prerequisite->evaluate(friendly, enemy, current == this, side) * m_prerequisiteWeight;
    if (StrategyManager::getInstance()->isDebugEnabled())
        kov2::DebugMessage(kov2::DTDebug, c_strategySource, __LINE__) << m_name << " returns value " << value;
    return value;
}

} // namespace tovi::tw
