/*
 * A strategy's prerequisite: weighted conditions in the order they were
 * added, not owned. Its value is the sum of the weighted scores, unless a
 * required condition vetoes it (the value is then 0); abort conditions count
 * only for the strategy the side follows now.
 *
 *     prerequisite.addCondition(condition, 2.0f);
 *     float value = prerequisite.evaluate(friendly, enemy, isCurrent, side);
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "AIStrategic/StrategyCondition.h"

namespace tovi::tw {

class StrategyPrerequisite {
public:
    explicit StrategyPrerequisite(const std::string& name) : m_name(name) {}
    StrategyPrerequisite(const StrategyPrerequisite&) = delete;
    StrategyPrerequisite& operator=(const StrategyPrerequisite&) = delete;

    const std::string& getName() const { return m_name; }
    // A null condition adds nothing.
    void addCondition(StrategyCondition* condition, float weight);
    float evaluate(const SituationTable& friendly, const SituationTable& enemy, bool includeAbort,
                   int32_t side) const;
    // Null when there is none.
    StrategyCondition* removeFirstCondition();
    const std::vector<std::pair<StrategyCondition*, float>>& getConditions() const { return m_conditions; }

private:
    std::string m_name;
    std::vector<std::pair<StrategyCondition*, float>> m_conditions;
};

} // namespace tovi::tw
