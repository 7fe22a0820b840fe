/*
 * The inner nodes of a plan: the serial and parallel combiners and the flow
 * statements if, while, wait and plan end. They run their children through
 * the bot's interpreter and own what they are given (children, conditions).
 *
 *     auto* plan = new BAPCombinerSerial(bot);
 *     plan->add(new BAPFlowCWait(new BAPConTime(2.0f, false, true), bot));
 */
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "AIBotActionPlan/BotScript.h"

namespace tovi::tw {

class BAPCombiner : public BAPStatement {
public:
    ~BAPCombiner() override;
    bool isSelfExecuting() const override { return true; }
    // Takes the statement over and appends it.
    virtual void add(BAPStatement* statement) = 0;
    const std::list<BAPStatement*>& getChildren() const { return m_children; }
    uint8_t getMode() const { return m_mode; }

protected:
    BAPCombiner(Bot* bot, uint8_t mode) : BAPStatement(bot), m_mode(mode) {}

    std::list<BAPStatement*> m_children;
    uint8_t m_mode;
};

class BAPCombinerSerial final : public BAPCombiner {
public:
    enum Mode : uint8_t { Rotation = 0, Sequence = 1 };

    explicit BAPCombinerSerial(Bot* bot, uint8_t mode = Sequence);
    BAPCombinerSerial(const std::list<BAPStatement*>& statements, Bot* bot);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    // The current child's mask.
    uint64_t getInputMask() const override;
    ai::BAPStatementType getId() const override { return ai::BAPSTSerial; }
    void add(BAPStatement* statement) override;
    // The child that runs next; null for an empty combiner.
    BAPStatement* getCurrent() const { return m_current != m_children.end() ? *m_current : nullptr; }

private:
    std::list<BAPStatement*>::iterator m_current;
};

class BAPCombinerParallel final : public BAPCombiner {
public:
    enum Mode : uint8_t { Any = 0, All = 1 };

    explicit BAPCombinerParallel(Bot* bot, uint8_t mode = All);
    BAPCombinerParallel(const std::list<BAPStatement*>& statements, Bot* bot, uint8_t mode = All);
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTParallel; }
    void add(BAPStatement* statement) override;
    // One flag per child, in child order: whether it reported finished in its last step.
    const std::vector<bool>& getFinishedFlags() const { return m_finished; }

private:
    std::vector<bool> m_finished;
};

class BAPFlowCIf final : public BAPStatement {
public:
    // With the re-test flag the condition is tested at every step.
    BAPFlowCIf(BAPCondition* condition, BAPStatement* thenStatement, BAPStatement* elseStatement, Bot* bot,
               bool retest);
    ~BAPFlowCIf() override;
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    uint64_t getInputMask() const override;
    ai::BAPStatementType getId() const override { return ai::BAPSTIf; }
    bool isSelfExecuting() const override { return true; }
    void getDebugText(int32_t level, std::string& text) const override;
    BAPStatement* getThen() const { return m_then; }
    BAPStatement* getElse() const { return m_else; }
    // The branch being run; null while the condition is to be tested.
    BAPStatement* getRunning() const { return m_running; }

private:
    BAPCondition* m_condition;
    BAPStatement* m_then;
    BAPStatement* m_else;
    BAPStatement* m_running = nullptr;
    bool m_retest;
};

class BAPFlowCWhile final : public BAPStatement {
public:
    // Test-after-body mode tests the condition at the start and after each
    // completed pass; otherwise before every step.
    BAPFlowCWhile(BAPCondition* condition, BAPStatement* body, Bot* bot);
    BAPFlowCWhile(BAPCondition* condition, BAPStatement* body, bool testAfterBody, Bot* bot);
    ~BAPFlowCWhile() override;
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    uint64_t getInputMask() const override { return m_body != nullptr ? m_body->getInputMask() : 0; }
    ai::BAPStatementType getId() const override { return ai::BAPSTWhile; }
    bool isSelfExecuting() const override { return true; }
    BAPStatement* getBody() const { return m_body; }

private:
    BAPCondition* m_condition;
    BAPStatement* m_body;
    bool m_testNext = true;
    bool m_testAfterBody;
};

class BAPFlowCWait final : public BAPStatement {
public:
    BAPFlowCWait(BAPCondition* condition, Bot* bot);
    ~BAPFlowCWait() override;
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTWait; }
    bool isSelfExecuting() const override { return true; }

private:
    BAPCondition* m_condition;
};

class BAPFlowCEnd final : public BAPStatement {
public:
    // 0: fail when the condition holds (or without one); 1: finish when it
    // holds; 2: finish when it does not hold. Without a condition 1 and 2 fail.
    enum EndType : int32_t { FailOn = 0, FinishOn = 1, FinishUnless = 2 };

    BAPFlowCEnd(Bot* bot, int32_t endType, BAPCondition* condition);
    ~BAPFlowCEnd() override;
    HALVO_BAP_POOLED;

    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTPlanEnd; }
    bool isSelfExecuting() const override { return true; }

private:
    int32_t m_endType;
    BAPCondition* m_condition;
};

} // namespace tovi::tw
