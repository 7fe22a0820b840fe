/*
 * Behaviours and their patterns as the behaviour manager builds them for a
 * vehicle type (aiSettings.setVehicleBehaviour). For now they are records of
 * what the manager hands over (class, id, pattern, 8-bit parameter, bit
 * positions, urgency curve, modifiers); the behaviours' urgency and plan
 * code replace them class by class.
 *
 * A behaviour of a class that plans through a pattern but got none (an
 * unknown pattern name, a failed allocation) must never be asked for a plan:
 * canPlan() says whether it may be.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::tw {

class UrgencyCurve;

// The plan generator of one behaviour for one vehicle kind.
class BotBehaviourPattern {
public:
    BotBehaviourPattern(std::string className, int32_t behaviourId)
        : m_className(std::move(className)), m_behaviourId(static_cast<uint8_t>(behaviourId))
    {
    }
    virtual ~BotBehaviourPattern() = default;

    const std::string& getClassName() const { return m_className; }
    uint8_t getBehaviourId() const { return m_behaviourId; }

private:
    std::string m_className;
    uint8_t m_behaviourId;
};

// Which of the manager's inputs a behaviour class takes.
enum BehaviourInputs {
    BIFull,    // id, parameter, pattern, bit positions, curve, modifiers
    BINoBits,  // id, parameter, pattern, curve, modifiers
    BIIdOnly,  // id and parameter; plans without a pattern
};

class BotBehaviour {
public:
    // Takes the pattern (may be null). Curve and modifiers are not owned.
    BotBehaviour(std::string className, BehaviourInputs inputs, int32_t id, int32_t parameter,
                 std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bitPositions,
                 const UrgencyCurve* curve, const float* modifiers)
        : m_className(std::move(className)), m_inputs(inputs), m_id(static_cast<uint8_t>(id)),
          m_parameter(parameter), m_pattern(std::move(pattern)), m_bitPositions(std::move(bitPositions)),
          m_urgencyCurve(curve), m_modifiers(modifiers)
    {
    }
    virtual ~BotBehaviour() = default;

    const std::string& getClassName() const { return m_className; }
    BehaviourInputs getInputs() const { return m_inputs; }
    uint8_t getId() const { return m_id; }
    int32_t getParameter() const { return m_parameter; }
    BotBehaviourPattern* getPattern() const { return m_pattern.get(); }
    const std::vector<uint8_t>& getBitPositions() const { return m_bitPositions; }
    const UrgencyCurve* getUrgencyCurve() const { return m_urgencyCurve; }
    const float* getModifiers() const { return m_modifiers; }
    // The further flag of the large-bore fire behaviour (false as built).
    bool getFlag() const { return m_flag; }

    bool canPlan() const { return m_inputs == BIIdOnly || m_pattern != nullptr; }

private:
    std::string m_className;
    BehaviourInputs m_inputs;
    uint8_t m_id;
    int32_t m_parameter;
    std::unique_ptr<BotBehaviourPattern> m_pattern;
    std::vector<uint8_t> m_bitPositions;
    const UrgencyCurve* m_urgencyCurve;
    const float* m_modifiers;
    bool m_flag = false;
};

} // namespace tovi::tw
