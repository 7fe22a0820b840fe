/*
 * Statements that carry data rather than steer: the information wrapper a
 * pattern puts at the root of its plan (it labels what the plan was built
 * for, so the pattern can keep a running plan that still fits), and the
 * finished wrapper, which runs a statement and reports a fixed finished
 * value. Both own what they wrap and show it in their place in the dump.
 *
 *     auto* plan = new BAPInfoWrapper(BAPInfoWrapper::Position, position, serial, bot);
 */
#pragma once

#include <cstdint>

#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/Aimer.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BAPInfoWrapper : public BAPStatement {
public:
    enum Kind : int32_t {
        Target = 0,       // fire and medic-assist plans
        Waypoint = 1,     // go-to-waypoints plans
        Idle = 3,         // idle plans
        Value = 4,        // roam plans: the area or goal
        Direction = 5,    // scout plans
        Cover = 6,        // take-cover plans: a position, or a target's position
        Vehicle = 7,      // change-vehicle plans
        Plain = 8,
    };

    // The plain wrapper.
    BAPInfoWrapper(BAPStatement* wrapped, Bot* bot);
    // Kinds 1, 3 and 5 (a position or a direction).
    BAPInfoWrapper(Kind kind, const kov2::Vec3& vector, BAPStatement* wrapped, Bot* bot);
    // Kinds 4 and 7 (one value).
    BAPInfoWrapper(Kind kind, int32_t value, BAPStatement* wrapped, Bot* bot);
    // Kind 0: target, two flags, two values.
    BAPInfoWrapper(uint32_t target, bool flag1, bool flag2, float value1, float value2, BAPStatement* wrapped,
                   Bot* bot);
    // Kind 6 with a target: its position is taken now.
    BAPInfoWrapper(uint32_t coverTarget, BAPStatement* wrapped, Bot* bot);
    ~BAPInfoWrapper() override;
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    uint64_t getInputMask() const override { return m_wrapped != nullptr ? m_wrapped->getInputMask() : 0; }
    ai::BAPStatementType getId() const override { return ai::BAPSTInfoWrapper; }
    bool isSelfExecuting() const override { return true; }
    virtual int32_t getInfoKind() const { return m_kind; }

    BAPStatement* getWrapped() const { return m_wrapped; }
    const kov2::Vec3& getVector() const { return m_vector; }
    int32_t getValue() const { return m_value; }
    uint32_t getTarget() const { return m_target; }
    bool getFlag1() const { return m_flag1; }
    bool getFlag2() const { return m_flag2; }
    float getValue1() const { return m_value1; }
    float getValue2() const { return m_value2; }
    float getLastValue() const { return m_lastValue; }
    // What a pattern built the plan for (a fire state, say).
    void setLastValue(float value) { m_lastValue = value; }
    // Kind 6: true when built from a target.
    bool isTargetForm() const { return m_targetForm; }

private:
    BAPInfoWrapper(Kind kind, BAPStatement* wrapped, Bot* bot);

    Kind m_kind;
    BAPStatement* m_wrapped;
    kov2::Vec3 m_vector;
    int32_t m_value = 0;
    uint32_t m_target = 0;
    bool m_flag1 = false;
    bool m_flag2 = false;
    float m_value1 = 0.0f;
    float m_value2 = 0.0f;
    float m_lastValue = -1.0f;
    bool m_targetForm = false;
};

class BAPWrapperFinished final : public BAPStatement {
public:
    // The wrapped statement may be null.
    BAPWrapperFinished(BAPStatement* wrapped, bool finishedValue, Bot* bot);
    ~BAPWrapperFinished() override;
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    uint64_t getInputMask() const override { return m_wrapped != nullptr ? m_wrapped->getInputMask() : 0; }
    ai::BAPStatementType getId() const override { return ai::BAPSTFinishedWrapper; }
    bool isSelfExecuting() const override { return true; }
    BAPStatement* getWrapped() const { return m_wrapped; }

private:
    BAPStatement* m_wrapped;
    bool m_finishedValue;
};

// Solves the aim of the aiming object's weapon in hand at the target every
// step and publishes the direction (zero without a solution) and whether
// there is one, for the fire actions' conditions beside it.
class BAPWrapperAiming final : public BAPStatement {
public:
    // The holders belong to the pattern; with keepRunning the wrapper never finishes.
    BAPWrapperAiming(uint32_t aimingObject, uint32_t target, BAPValueHolder<kov2::Vec3>* direction,
                     BAPValueHolder<bool>* valid, bool keepRunning, Bot* bot);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTAimingWrapper; }
    bool isSelfExecuting() const override { return true; }

private:
    uint32_t m_aimingObject;
    uint32_t m_target;
    BAPValueHolder<kov2::Vec3>* m_direction;
    BAPValueHolder<bool>* m_valid;
    bool m_keepRunning;
    Aimer m_aimer;
};

// Publishes a value of a weapon every step: the rounds in its current
// magazine (value 0) or its heat (value 1).
class BAPWrapperWeapon final : public BAPStatement {
public:
    enum ValueId { Rounds = 0, Heat = 1 };
    // The holders belong to the pattern. A value id the holder's type does not fit is logged.
    BAPWrapperWeapon(int32_t valueId, BAPValueHolder<int32_t>* rounds, const BAPValueHolder<BAPWeaponRef>* weapon,
                     bool keepRunning, Bot* bot);
    BAPWrapperWeapon(int32_t valueId, BAPValueHolder<float>* heat, const BAPValueHolder<BAPWeaponRef>* weapon,
                     bool keepRunning, Bot* bot);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTWeaponWrapper; }
    bool isSelfExecuting() const override { return true; }

private:
    int32_t m_valueId;
    BAPValueHolder<int32_t>* m_rounds = nullptr;
    BAPValueHolder<float>* m_heat = nullptr;
    const BAPValueHolder<BAPWeaponRef>* m_weapon;
    bool m_keepRunning;
};

} // namespace tovi::tw
