/*
 * Behaviours and their patterns as the behaviour manager builds them for a
 * vehicle type (aiSettings.setVehicleBehaviour): what the manager hands over
 * (class, id, pattern, level, bit positions, urgency curve, inhibitors) and
 * the per-bot urgency state by which a bot's selector compares them. One
 * behaviour serves every bot of its vehicle type; per-bot entries grow with
 * the highest bot index seen. A class whose urgency code is not built yet
 * keeps every bot's urgency at 0.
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

#include "AIBotBehaviour/UrgencyGenerator.h"

namespace tovi::tw {

class BAPStatement;
class Bot;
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

    // The plan for the bot, owned by the pattern, or null. The bot's current
    // plan, when there is one, is the pattern's while it decides: it may
    // return it, or destroy it and drop it from the bot.
    virtual BAPStatement* createPlan(Bot* /*bot*/) { return nullptr; }

    // A pattern builds a plan for a bot only while it is initiated for it.
    bool isInitiated(int32_t bot) const;
    void initiate(int32_t bot);
    void withdraw(int32_t bot);

private:
    std::string m_className;
    uint8_t m_behaviourId;
    std::vector<uint8_t> m_initiated;
};

// The idle patterns' base: each answers its vehicle kind, by which the idle
// behaviour initiates it.
class BBPIdle : public BotBehaviourPattern {
public:
    enum IdleKind : int32_t { None = 0, Ground = 1, Air = 2, Infantry = 3 };
    BBPIdle(std::string className, int32_t behaviourId) : BotBehaviourPattern(std::move(className), behaviourId) {}
    virtual int32_t getIdleKind() const { return None; }
    // The aircraft's pattern keeps the altitude; the others only initiate.
    virtual void initiateWithAltitude(float /*altitude*/, int32_t bot) { initiate(bot); }
};

// Which of the manager's inputs a behaviour class takes.
enum BehaviourInputs {
    BIFull,    // id, parameter, pattern, bit positions, curve, modifiers
    BINoBits,  // id, parameter, pattern, curve, modifiers
    BIIdOnly,  // id and parameter; plans without a pattern
};

class BotBehaviour : public UrgencyGenerator {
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
    ~BotBehaviour() override = default;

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

    // The group in which a bot evaluates the behaviour.
    uint8_t getLevel() const { return static_cast<uint8_t>(m_parameter); }
    // While this behaviour is a bot's active one, the weight of behaviour i
    // is multiplied by entry i; null for none.
    const float* getInhibitors() const { return m_modifiers; }

    float getUrgency(int32_t bot) const override;
    float getCommittedUrgency(int32_t bot) const override;
    float commitUrgency(int32_t bot) override;
    bool isReselectable(int32_t bot) const override;
    bool hasUrgencyChanged(int32_t bot, float lo, float hi) const override;
    bool wantsReselection(int32_t bot, float lo, float hi) const override;
    UrgencyGenerator* getSelected() override { return this; }
    void resetBot(int32_t bot) override;

    // The bot's urgency for the weight (> 0); full is false for a cheap
    // update of a bot out of time.
    virtual float computeUrgency(int32_t bot, bool full, float weight);
    // False where the behaviour cannot serve the equipment's bot.
    virtual bool isApplicable(uint32_t /*equipmentInformation*/) const { return true; }

protected:
    // What a bot's entries hold before its first update.
    void setFreshState(float urgency, bool reselectable);
    void setUrgency(int32_t bot, float urgency);
    void setReselectable(int32_t bot, bool on);
    void setCommittedUrgency(int32_t bot, float urgency);

private:
    struct PerBot {
        float urgency;
        float committed;
        uint8_t reselectable;
    };
    // Null for a negative index.
    PerBot* entry(int32_t bot);
    PerBot fresh() const { return {m_freshUrgency, 0.00001f, m_freshReselectable}; }

    std::vector<PerBot> m_perBot;
    float m_freshUrgency = 0.0f;
    uint8_t m_freshReselectable = 1;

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

// The baseline that always wants the bot: its urgency is its weight.
class BBIdle final : public BotBehaviour {
public:
    BBIdle(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, const UrgencyCurve* curve,
           const float* inhibitors);

    // Initiates the pattern by its kind (a pattern of an unknown kind is
    // reported); the weight becomes the urgency, full or cheap.
    float computeUrgency(int32_t bot, bool full, float weight) override;
    // Only the urgency goes back to 1: the pattern stays initiated.
    void resetBot(int32_t bot) override;
};

} // namespace tovi::tw
