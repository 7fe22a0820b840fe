/*
 * The plan actions that press controls (trigger, continuous trigger, reset
 * controls) or sense, which interpreter entries carry out per vehicle kind,
 * and the statements that act on the bot itself and execute themselves:
 * change weapon, update vehicle, notify bot, evaluate, turn lock, change
 * vehicle, scout. Also the weapon choice the fire patterns use.
 *
 *     auto* fire = new BAPATrigger(io::PIFire, start, stop, AI::inputBit(io::PIFire), bot);
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotActionPlan/BotScript.h"
#include "AIUtils/AIEnums.h"

namespace tovi::tw {

class AIObjectArmament;
class Information;
class WeaponFireArm;
class WeaponTemplate;

// A weapon as plans keep it: the information handle of the object that
// carries it and its armament slot, looked up at each use (a weapon may be
// dropped or destroyed between steps).
struct BAPWeaponRef {
    uint32_t information = 0;
    int32_t slot = -1;
};

namespace AI {
// The weapon the reference names; null when the object, its armament or the slot is gone.
WeaponFireArm* weaponOf(const BAPWeaponRef& weapon);
WeaponFireArm* weaponOf(const BAPValueHolder<BAPWeaponRef>* holder);
// The Armament plug-in behind the record; null without one.
AIObjectArmament* armamentOf(const Information* info);
Information* botInformation(Bot* bot);
} // namespace AI

// Presses a control while its conditions say so (the entries read them).
class BAPATrigger final : public BAPAction {
public:
    BAPATrigger(int32_t control, BAPCondition* first, BAPCondition* second, uint64_t inputMask, Bot* bot);
    ~BAPATrigger() override;
    HALVO_BAP_POOLED;

    ai::BAPStatementType getId() const override { return ai::BAPSTTrigger; }
    // "Pushed button with id '<control>'" above level 0; level 0 leaves the text alone.
    void getDebugText(int32_t level, std::string& text) const override;
    int32_t getControl() const { return m_control; }
    BAPCondition* getFirstCondition() const { return m_first; }
    BAPCondition* getSecondCondition() const { return m_second; }
    bool isTriggered() const { return m_triggered; }
    void setTriggered(bool on) { m_triggered = on; }

private:
    int32_t m_control;
    BAPCondition* m_first;
    BAPCondition* m_second;
    bool m_triggered = false;
};

class BAPATriggerContinously final : public BAPAction {
public:
    // The second condition may be null.
    BAPATriggerContinously(int32_t control, BAPCondition* first, BAPCondition* second, BAPCondition* third,
                           uint64_t inputMask, Bot* bot);
    BAPATriggerContinously(int32_t control, BAPCondition* first, BAPCondition* third, uint64_t inputMask, Bot* bot);
    ~BAPATriggerContinously() override;
    HALVO_BAP_POOLED;

    ai::BAPStatementType getId() const override { return ai::BAPSTTriggerContinously; }
    int32_t getControl() const { return m_control; }
    BAPCondition* getFirstCondition() const { return m_first; }
    BAPCondition* getSecondCondition() const { return m_second; }
    BAPCondition* getThirdCondition() const { return m_third; }
    bool isTriggered() const { return m_triggered; }
    void setTriggered(bool on) { m_triggered = on; }

private:
    int32_t m_control;
    BAPCondition* m_first;
    BAPCondition* m_second;
    BAPCondition* m_third;
    bool m_triggered = false;
};

// Releases controls: three groups for the entries, or one control. Its own
// execute succeeds, so a vehicle kind without an entry may run it.
class BAPAResetControls final : public BAPAction {
public:
    BAPAResetControls(bool first, bool second, bool third, Bot* bot);
    BAPAResetControls(int32_t control, Bot* bot);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTResetControls; }
    bool hasControl() const { return m_inputMask != 0; }
    int32_t getControl() const { return m_control; }
    bool getFlag(int32_t index) const { return index >= 0 && index < 3 && m_flags[index]; }

private:
    bool m_flags[3] = {false, false, false};
    int32_t m_control = -1;
};

class BAPASense final : public BAPAction {
public:
    BAPASense(BAPCondition* first, BAPCondition* second, Bot* bot);
    ~BAPASense() override;
    HALVO_BAP_POOLED;

    ai::BAPStatementType getId() const override { return ai::BAPSTSense; }
    BAPCondition* getFirstCondition() const { return m_first; }
    BAPCondition* getSecondCondition() const { return m_second; }

private:
    BAPCondition* m_first;
    BAPCondition* m_second;
};

// Takes the weapon of an armament slot in hand, reloading it while its
// magazine is empty, and finishes once it is ready.
class BAPAChangeWeapon final : public BAPStatement {
public:
    BAPAChangeWeapon(Bot* bot, int32_t weaponIndex, Bot* owner);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTChangeWeapon; }
    bool isSelfExecuting() const override { return true; }
    int32_t getWeaponIndex() const { return m_weaponIndex; }

private:
    int32_t m_weaponIndex;
    int32_t m_activation = -1;
};

// Asks the bot to look at its vehicle again.
class BAPAUpdateVehicle final : public BAPStatement {
public:
    explicit BAPAUpdateVehicle(Bot* bot) : BAPStatement(bot) {}
    HALVO_BAP_POOLED;

    // The object, its primary or one of the primary's secondaries (for the
    // side) is a unit a player occupies.
    static bool findVehicle(uint32_t information, int32_t side);

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTUpdateVehicle; }
    bool isSelfExecuting() const override { return true; }
};

// Adds the amount to the shot count of the bot's sight record of the target.
class BAPANotifyBot final : public BAPStatement {
public:
    // The holders belong to the pattern.
    BAPANotifyBot(const BAPValueHolder<int32_t>* kind, const BAPValueHolder<int32_t>* amount,
                  const BAPValueHolder<uint32_t>* target, Bot* bot);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTNotifyBot; }
    bool isSelfExecuting() const override { return true; }

private:
    const BAPValueHolder<int32_t>* m_kind;
    const BAPValueHolder<int32_t>* m_amount;
    const BAPValueHolder<uint32_t>* m_target;
};

// An expression the pattern builds, evaluated by BAPAEvaluate.
class BAPExpression {
public:
    virtual ~BAPExpression() = default;
    virtual void evaluate() = 0;
};

class BAPAEvaluate final : public BAPStatement {
public:
    // Owns the expression.
    BAPAEvaluate(std::unique_ptr<BAPExpression> expression, Bot* bot);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTEvaluate; }
    bool isSelfExecuting() const override { return true; }

private:
    std::unique_ptr<BAPExpression> m_expression;
};

// Keeps (or frees) the bot's current plan when it decides again.
class BAPICTurnLock final : public BAPStatement {
public:
    BAPICTurnLock(uint8_t planKept, Bot* bot) : BAPStatement(bot), m_planKept(planKept) {}
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTICTurnLock; }
    bool isSelfExecuting() const override { return true; }

private:
    uint8_t m_planKept;
};

// Makes the vehicle the bot's target.
class BAPICChangeVehicle final : public BAPStatement {
public:
    BAPICChangeVehicle(uint32_t target, Bot* bot) : BAPStatement(bot), m_target(target) {}
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTICChangeVehicle; }
    bool isSelfExecuting() const override { return true; }

private:
    uint32_t m_target;
};

class BAPICScout final : public BAPStatement {
public:
    explicit BAPICScout(Bot* bot) : BAPStatement(bot) {}
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTICScout; }
    bool isSelfExecuting() const override { return true; }
};

// One armament slot as the weapon choice sees it: null for an empty slot.
struct WeaponSlot {
    const WeaponTemplate* weapon = nullptr;
    // Rounds in the magazine; negative for unlimited.
    int32_t rounds = 0;
};

namespace AI {

// The weapon to use at the distance against the kind of target, or -1.
// Weapons in range come first; the current weapon's rating counts three times.
int32_t chooseWeapon(const std::vector<WeaponSlot>& armament, int32_t current, float distance,
                     ai::CombatStrengthType targetKind, bool excludeIndirect, bool healing);

} // namespace AI

} // namespace tovi::tw
