/*
 * Turns borrowed conditions into one value by weighting each score and letting the condition's
 * strength decide whether it vetoes, is cut to zero or is added. The conditions must outlive their
 * entries here.
 */
#include "AIStrategic/StrategyPrerequisite.h"

#include "AIStrategic/StrategyManager.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

void StrategyPrerequisite::addCondition(StrategyCondition* condition, float weight)
{
    if (condition != nullptr)
        m_conditions.emplace_back(condition, weight);
}

float StrategyPrerequisite::evaluate(const SituationTable& friendly, const SituationTable& enemy, bool includeAbort,
                                     int32_t side) const
{
    float sum = 0.0f;
    for (const auto& [condition, weight] : m_conditions) {
        if (condition->isAbortCondition() && !includeAbort)
            continue;
        // The strength tests see the weighted value, so a negative weight reverses them: a score
        // of 1 with weight -2 fails a Required condition.
        float value = condition->evaluate(friendly, enemy, side) * weight;
        switch (condition->getStrength()) {
        case ai::ConditionStrength::Required:
        case ai::ConditionStrength::RequiredPositive:
            // A veto discards the sum so far and ends the walk: 2.0, then -1.0 here, gives 0.
            if (value < 0.0f)
                return 0.0f;
            break;
        case ai::ConditionStrength::RequiredNegative:
            if (value > 0.0f)
                return 0.0f;
            break;
        // Advisory conditions cannot veto; a score of the wrong sign merely adds nothing.
        case ai::ConditionStrength::AdvisoryPositive:
            if (value < 0.0f)
                value = 0.0f;
            break;
        case ai::ConditionStrength::AdvisoryNegative:
            if (value > 0.0f)
                value = 0.0f;
            break;
        default:
            break;
        }
        sum += value;
    }
    if (StrategyManager::getInstance()->isDebugEnabled())
        kov2::DebugMessage(kov2::DTDebug, "AIStrategic\\StrategyPrerequisite", __LINE__)
            << "Prerequisite " << m_name << ": " << sum;
    return sum;
}

StrategyCondition* StrategyPrerequisite::removeFirstCondition()
{
    if (m_conditions.empty())
        return nullptr;
    StrategyCondition* first = m_conditions.front().first;
    m_conditions.erase(m_conditions.begin());
    return first;
}

} // namespace tovi::tw
