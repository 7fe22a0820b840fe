/*
 * Action plans: trees of statements that a behaviour pattern builds and a
 * bot executes one step per frame through the plan interpreter of its
 * vehicle type. Every node (statement or condition) has exactly one owner;
 * containers take what they are given with setOwner and destroy it with
 * their own destruction, and only the owner may destroy a node:
 *
 *     BAPCombinerSerial* plan = new BAPCombinerSerial(bot);
 *     plan->add(step);                 // the combiner now owns step
 *     plan->setOwner(pattern);
 *     plan->changeOwner(pattern, bot); // the bot takes the plan over
 *     ...
 *     plan->destroy(bot);              // deletes the whole tree
 *
 * execute (bot, success, finished): the caller sets success true and
 * finished false; the statement sets finished when done and clears success
 * when it failed. Statements run through AI::interpret, never directly.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "AI/IBotManager.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/MemoryPool.h"

// Routes a concrete plan class's new and delete to a pool of its own; new
// yields null (reported by AI::checkPointer) when the pool cannot grow.
#define HALVO_BAP_POOLED                                                                                               \
    static void* operator new(size_t size) noexcept;                                                                  \
    static void operator delete(void* block, size_t size)

#define HALVO_BAP_POOL(Class, blocksPerChunk)                                                                         \
    namespace {                                                                                                       \
    constinit ::tovi::tw::AI::MemoryPool s_pool##Class(int32_t(sizeof(Class)), blocksPerChunk, -1, true);                  \
    }                                                                                                                 \
    HALVO_AI_POOL_OPERATORS(Class, s_pool##Class)

namespace tovi::tw {

// Root of every plan node: the one-owner protocol.
class BotScript {
public:
    virtual ~BotScript() = default;
    BotScript(const BotScript&) = delete;
    BotScript& operator=(const BotScript&) = delete;

    // For a free node; a node with an owner is reported and moves to the new owner.
    void setOwner(const void* owner);
    // Hands the node on; a wrong old owner is reported and the node moves all the same.
    void changeOwner(const void* oldOwner, const void* newOwner);
    // Deletes the node when the destroyer owns it; otherwise reports and keeps it
    // for its real owner.
    void destroy(const void* destroyer);
    const void* getOwner() const { return mpOwner; }

protected:
    BotScript() = default;
    // The number conditions add to their owner reports; -1 for statements.
    virtual int32_t ownerReportNumber() const { return -1; }

private:
    const void* mpOwner = nullptr;
};

// Every statement.
class BAPStatement : public BotScript {
public:
    // One step; see the protocol above. False when the statement could not run.
    virtual bool execute(Bot* bot, bool& success, bool& finished) = 0;
    // The player input channels the statement drives (bit i = input i).
    virtual uint64_t getInputMask() const { return m_inputMask; }
    virtual ai::BAPStatementType getId() const = 0;
    // True when execute does all the work; false when an interpreter entry must.
    virtual bool isSelfExecuting() const = 0;
    virtual void getDebugText(int32_t level, std::string& text) const;
    Bot* getBot() const { return m_bot; }
    // The id of the behaviour whose pattern built the statement; -1 for none.
    int32_t getCreatorId() const { return m_creatorId; }
    void setCreatorId(int32_t id) { m_creatorId = id; }
    // The statement as the class an interpreter entry asks for; null when it
    // is another. A statement's class never changes, so the answer for the
    // class last asked is kept: the entries ask every step, and their casts
    // cross virtual bases.
    template <class Step>
    Step* as()
    {
        if (m_cast.type != &typeid(Step)) {
            m_cast.object = dynamic_cast<Step*>(this);
            m_cast.type = &typeid(Step);
        }
        return static_cast<Step*>(m_cast.object);
    }

protected:
    explicit BAPStatement(Bot* bot, uint64_t inputMask = 0) : m_bot(bot), m_inputMask(inputMask) {}
    // Takes a child or condition: a null one is skipped.
    void own(BotScript* node) const
    {
        if (node != nullptr)
            node->setOwner(this);
    }
    void release(BotScript* node) const
    {
        if (node != nullptr)
            node->destroy(this);
    }
    // Reports a bot that is not a BotMain; true when it is one.
    static bool checkBotKind(Bot* bot, const char* source, int line);

    Bot* m_bot;
    uint64_t m_inputMask;
    int32_t m_creatorId = -1;

private:
    struct KeptCast {
        KeptCast() = default;
        // A copy is another object: it asks anew.
        KeptCast(const KeptCast&) {}
        KeptCast& operator=(const KeptCast&) { return *this; }
        const std::type_info* type = nullptr;
        void* object = nullptr;
    };
    KeptCast m_cast;
};

// Actions that drive input channels: their own execute fails and finishes,
// so they need an interpreter entry for the bot's vehicle kind.
class BAPAction : public BAPStatement {
public:
    bool execute(Bot* bot, bool& success, bool& finished) override;
    bool isSelfExecuting() const override { return false; }

protected:
    using BAPStatement::BAPStatement;
};

// Every condition.
class BAPCondition : public BotScript {
public:
    virtual bool test(Bot* bot) = 0;
    virtual int32_t getType() const = 0;

protected:
    BAPCondition() = default;
    int32_t ownerReportNumber() const override { return getType(); }
};

// A value that several nodes of one plan share; the pattern keeps it.
template <class T>
struct BAPValueHolder {
    T value{};
};

namespace AI {

// One step of a statement through the bot's interpreter. A bot without one
// (or a null statement) fails and finishes the step.
bool interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished);

// The bit of one player input channel; 0 outside 0..63.
inline uint64_t inputBit(int32_t input) { return input >= 0 && input < 64 ? uint64_t(1) << input : 0; }

} // namespace AI

} // namespace tovi::tw
