/*
 * Conditions of a strategy's prerequisite. Each compares entries of the two
 * situation tables of a side (friendly and enemy, indexed by
 * ai::Conditional) and answers a signed score: crisp (1 or -1), fuzzy (a
 * margin) or the signed square of the fuzzy margin. An area condition instead
 * answers 1 when a named strategic area has a status for the evaluating side.
 * The strategy manager creates and owns them; prerequisites weight them:
 *
 *     SCConstant fewAreas("FewAreas", ai::CompareType::Crisp, ai::Compare::EqualSmaller,
 *                         ai::ConditionSide::Friendly, ai::Conditional::NumberOfFriendlyAreas, 1.0f);
 *     float score = fewAreas.evaluate(friendly, enemy, side);
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "AIUtils/AIEnums.h"

namespace tovi::tw {

constexpr int32_t c_situationEntries = 48;
using SituationTable = std::array<float, c_situationEntries>;

// All 0 but Security and UnitConstant, which are 1.
void resetSituationTable(SituationTable& table);

class StrategyCondition {
public:
    enum ConditionTypeId : int32_t { CTConstant = 0, CTHomogeneous, CTHeterogeneous, CTArea, CTBase };

    StrategyCondition(const std::string& name, ai::CompareType type, ai::Compare compare, ai::ConditionSide side,
                      ai::Conditional conditional);
    virtual ~StrategyCondition() = default;
    StrategyCondition(const StrategyCondition&) = delete;
    StrategyCondition& operator=(const StrategyCondition&) = delete;

    virtual int32_t getConditionType() const { return CTBase; }
    virtual float evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t side) const = 0;

    // The score of a against b by the compare type; an unknown compare or
    // compare type is reported and scores 0.
    float compare(float a, float b) const;

    const std::string& getName() const { return m_name; }
    ai::ConditionStrength getStrength() const { return m_strength; }
    void setStrength(ai::ConditionStrength strength) { m_strength = strength; }
    bool isAbortCondition() const { return m_abort; }
    void setAbortCondition(bool abort) { m_abort = abort; }
    float getTargetValue() const { return m_targetValue; }
    void setTargetValue(float value) { m_targetValue = value; }
    ai::ConditionSide getSide() const { return m_side; }

protected:
    // The table's entry; an index outside the table is reported and reads 0.
    static float entry(const SituationTable& table, ai::Conditional conditional);
    // The score, logged when the strategy manager's debug switch is on.
    float logged(const char* source, float result) const;

    bool m_abort = false;
    float m_targetValue = 0.0f;
    ai::Compare m_compare;
    ai::CompareType m_compareType;
    ai::ConditionSide m_side;
    ai::Conditional m_conditional;
    ai::ConditionStrength m_strength = ai::ConditionStrength::Required;
    std::string m_name;

private:
    float crisp(float a, float b) const;
    float fuzzy(float a, float b) const;
};

// Compares one side's entry with a constant.
class SCConstant final : public StrategyCondition {
public:
    SCConstant(const std::string& name, ai::CompareType type, ai::Compare compare, ai::ConditionSide side,
               ai::Conditional conditional, float constant);
    int32_t getConditionType() const override { return CTConstant; }
    float evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t side) const override;

private:
    float m_constant;
};

// Compares the friendly entry with the enemy's entry of the same conditional.
class SCHomogeneous final : public StrategyCondition {
public:
    SCHomogeneous(const std::string& name, ai::CompareType type, ai::Compare compare, ai::Conditional conditional);
    int32_t getConditionType() const override { return CTHomogeneous; }
    float evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t side) const override;
};

// Compares two conditionals, each from the table the side names.
class SCHeterogeneous final : public StrategyCondition {
public:
    SCHeterogeneous(const std::string& name, ai::CompareType type, ai::Compare compare, ai::ConditionSide side,
                    ai::Conditional first, ai::Conditional second);
    int32_t getConditionType() const override { return CTHeterogeneous; }
    float evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t side) const override;

private:
    ai::Conditional m_second;
};

// Holds when a named strategic area has the status for the evaluating side;
// bound to the area's index by complete, -1 until then.
class SCArea final : public StrategyCondition {
public:
    SCArea(const std::string& name, const std::string& areaName, ai::MapStatus status);
    int32_t getConditionType() const override { return CTArea; }
    float evaluate(const SituationTable& friendly, const SituationTable& enemy, int32_t side) const override;
    // Selects the named area as the active area and keeps its index (-1 when none).
    int32_t complete();
    int32_t getAreaIndex() const { return m_areaIndex; }
    const std::string& getAreaName() const { return m_areaName; }

private:
    int32_t m_areaIndex = -1;
    std::string m_areaName;
    ai::MapStatus m_status;
};

} // namespace tovi::tw
