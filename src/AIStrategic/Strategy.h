/*
 * One named plan of a side's strategic AI: its aggression, time limit,
 * numbers of attacks and defences, how it reweights strategic areas (by
 * object type and status, or one area by index) and the temperature tree,
 * which strategies may or may not precede it, and the prerequisite that
 * scores it against the situation. The strategy manager owns strategies;
 * level scripts fill them through the aiStrategy console object:
 *
 *     float value = strategy->evaluate(friendly, enemy, currentStrategy, side);
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AIStrategic/StrategyCondition.h"
#include "AIUtils/TreeModifiers.h"

namespace tovi::tw {

class StrategyPrerequisite;

class Strategy {
public:
    static constexpr int32_t c_objectTypes = 27;
    static constexpr int32_t c_statuses = 3;
    using StatusModifiers = std::array<float, c_objectTypes>;

    explicit Strategy(const std::string& name);
    ~Strategy();
    Strategy(const Strategy&) = delete;
    Strategy& operator=(const Strategy&) = delete;

    const std::string& getName() const { return m_name; }
    float getAggression() const { return m_aggression; }
    void setAggression(float value) { m_aggression = value; }
    int32_t getNumberOfAttacks() const { return m_attacks; }
    void setNumberOfAttacks(int32_t value) { m_attacks = value; }
    int32_t getNumberOfDefences() const { return m_defences; }
    void setNumberOfDefences(int32_t value) { m_defences = value; }
    float getPrerequisiteWeight() const { return m_prerequisiteWeight; }
    void setPrerequisiteWeight(float value) { m_prerequisiteWeight = value; }
    float getTimeLimit() const { return m_timeLimit; }
    void setTimeLimit(float value) { m_timeLimit = value; }
    StrategyPrerequisite* getPrerequisite() const { return m_prerequisite; }
    void setPrerequisite(StrategyPrerequisite* prerequisite) { m_prerequisite = prerequisite; }

    // False for null or a strategy already in the set.
    bool addRequiredPrecedingStrategy(Strategy* strategy);
    bool addProhibitedPrecedingStrategy(Strategy* strategy);

    // Nodes 0 to 40 and types 0 to 5; others are reported, the setters change
    // nothing and the getters answer 1.
    void setTreeModifier(int32_t node, float value);
    float getTreeModifier(int32_t node) const;
    void setTreeModifierCombatStrength(int32_t node, int32_t type, float value);
    float getTreeModifierCombatStrength(int32_t node, int32_t type) const;
    // The table a side's force maps weight the tree with while it follows the strategy.
    const TreeModifiers* getTreeModifiers() const { return m_tree.get(); }

    // Types 0 to 26, statuses 0 to 2; others are reported and change nothing
    // (getters answer 1).
    void setStrategicObjectsModifier(int32_t type, float value);
    void setStrategicObjectsModifier(int32_t type, float value, int32_t status);
    // The mean of the type's three status values.
    float getStrategicObjectsModifier(int32_t type) const;
    float getStrategicObjectsModifier(int32_t type, int32_t status) const;
    // The row of a status 0 to 2 (a status outside reads the Neutral row).
    const StatusModifiers& getStatusModifiers(int32_t status) const;
    void clearAllStrategicObjectsModifiers();

    // Stores the value truncated toward zero; entries never set read 1.
    void setSpecificObjectModifier(int32_t areaIndex, float value);
    float getSpecificObjectModifier(int32_t areaIndex) const;

    // The prerequisite's value times the weight, or 0 when the current
    // strategy (null: none) may not precede this one.
    float evaluate(const SituationTable& friendly, const SituationTable& enemy, const Strategy* current,
                   int32_t side) const;

private:
    bool isType(int32_t type) const;

    std::string m_name;
    float m_aggression = 0.5f;
    int32_t m_attacks = 0;
    int32_t m_defences = 0;
    float m_prerequisiteWeight = 1.0f;
    float m_timeLimit = 1e9f;
    StrategyPrerequisite* m_prerequisite = nullptr;
    std::set<const Strategy*> m_required;
    std::set<const Strategy*> m_prohibited;
    std::array<StatusModifiers, c_statuses> m_statusModifiers;
    std::vector<int32_t> m_specificModifiers;
    std::unique_ptr<TreeModifiers> m_tree;
};

} // namespace tovi::tw
