/*
 * The registry of a side's strategies, prerequisites and conditions, by name
 * (byte-wise order). Level scripts fill it through the aiStrategy console
 * object: a create command makes the new object the active one, the property
 * commands act on the active one, and once the strategic areas exist
 * completeStrategies and completeConditions resolve the area names recorded
 * on the way. It also holds a strategy forced on a side and the strategic
 * AI's debug switch. One instance lives for the whole process; the AI kill
 * command empties it:
 *
 *     StrategyManager* manager = StrategyManager::getInstance();
 *     manager->createStrategy("Attack");
 *     manager->getActiveStrategy()->setAggression(0.8f);
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AIStrategic/Strategy.h"
#include "AIStrategic/StrategyCondition.h"
#include "AIStrategic/StrategyPrerequisite.h"

namespace tovi::tw {

class StrategyManager {
public:
    StrategyManager();
    virtual ~StrategyManager();
    StrategyManager(const StrategyManager&) = delete;
    StrategyManager& operator=(const StrategyManager&) = delete;

    static StrategyManager* getInstance();

    // Deletes everything; the deferred area lists are emptied too.
    virtual bool clearAll();

    // False (after a warning) when the name exists; the active strategy is then none.
    bool createStrategy(const std::string& name);
    Strategy* setActiveStrategy(const std::string& name);
    Strategy* getActiveStrategy() const { return m_activeStrategy; }
    const std::string& getActiveStrategyName() const { return m_activeStrategyName; }
    // Null after a warning when not found.
    Strategy* getStrategy(const std::string& name) const;
    // Null without a warning: for holders that look their strategy up at each use.
    Strategy* findStrategy(const std::string& name) const;
    std::string listStrategies() const;
    void setPrerequisite(const std::string& name);
    bool addRequiredPrecedingStrategy(const std::string& name);
    bool addProhibitedPrecedingStrategy(const std::string& name);
    // Records (area, value) for the active strategy; false when none is active.
    bool addSpecificObjectModifier(const std::string& areaName, float value);
    void completeStrategies();

    bool createPrerequisite(const std::string& name);
    StrategyPrerequisite* setActivePrerequisite(const std::string& name);
    StrategyPrerequisite* getActivePrerequisite() const { return m_activePrerequisite; }
    const std::string& getActivePrerequisiteName() const { return m_activePrerequisiteName; }
    StrategyPrerequisite* getPrerequisite(const std::string& name) const;
    std::string listPrerequisites() const;
    // To the active prerequisite; nothing without one or for an unknown name.
    void addCondition(const std::string& name, float weight = 1.0f);

    bool createConstantCondition(const std::string& name, ai::CompareType type, ai::Compare compare,
                                 ai::ConditionSide side, ai::Conditional conditional, float constant);
    bool createHomogenousCondition(const std::string& name, ai::CompareType type, ai::Compare compare,
                                   ai::Conditional conditional);
    bool createHeterogeneousCondition(const std::string& name, ai::CompareType type, ai::Compare compare,
                                      ai::ConditionSide side, ai::Conditional first, ai::Conditional second);
    bool createAreaCondition(const std::string& name, const std::string& areaName, ai::MapStatus status);
    StrategyCondition* setActiveCondition(const std::string& name);
    StrategyCondition* getActiveCondition() const { return m_activeCondition; }
    // Empty when none is active.
    std::string getActiveConditionName() const;
    StrategyCondition* getCondition(const std::string& name) const;
    std::string listConditions() const;
    void completeConditions();

    // The text the console prints.
    std::string forceStrategy(const std::string& name, int32_t side);
    // Side 1 or 2; another side is reported and answers null.
    Strategy* getForcedStrategy(int32_t side) const;

    bool isDebugEnabled() const { return m_debug; }
    void setDebugEnabled(bool enabled) { m_debug = enabled; }

private:
    struct SpecificModifier {
        std::string areaName;
        float value;
        Strategy* strategy;
    };

    bool insertCondition(const std::string& name, std::unique_ptr<StrategyCondition> condition);
    bool conditionExists(const std::string& name);

    std::string m_activeStrategyName = "NULL";
    Strategy* m_activeStrategy = nullptr;
    std::map<std::string, std::unique_ptr<Strategy>> m_strategies;
    std::vector<SpecificModifier> m_specificModifiers;
    std::string m_activePrerequisiteName;
    StrategyPrerequisite* m_activePrerequisite = nullptr;
    std::map<std::string, std::unique_ptr<StrategyPrerequisite>> m_prerequisites;
    StrategyCondition* m_activeCondition = nullptr;
    std::map<std::string, std::unique_ptr<StrategyCondition>> m_conditions;
    std::vector<SCArea*> m_areaConditions;
    bool m_debug = false;
    Strategy* m_forced[2] = {nullptr, nullptr};
};

} // namespace tovi::tw
