/*
 * What the AI settings ask of a vehicle type's plan interpreter: the table
 * of interpreter entries per statement type and bot level of detail that
 * the interpreter commands of aiSettings fill. The settings make one per
 * vehicle type, on first use, through the factory installed here; while
 * none is installed they make none and the operations answer false.
 *
 *     AI::setPlanInterpreterFactory(&PlanInterpreter::create);
 *
 * Entries (BAPEntry) are stateless objects shared by every interpreter; the
 * AI console owns them by name, made through the entry-table factory.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AIUtils/AIEnums.h"

namespace tovi::tw {

class Bot;
class BAPStatement;

// An interpreter entry: the code that carries out one statement type.
class BAPEntry {
public:
    virtual ~BAPEntry() = default;

    virtual ai::BAPStatementType getStatementId() const = 0;
    // One step of the statement for the bot; the flags as the plan protocol has them.
    virtual bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) = 0;
};

class IPlanInterpreter {
public:
    virtual ~IPlanInterpreter() = default;

    // One step of one statement for one bot: an entry, the statement's own
    // execute, or a failure when the bot's level cannot interpret its type.
    virtual bool interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished) = 0;
    // From the level upwards, into every level without an entry for the entry's statement type.
    virtual bool addEntry(ai::BotLodLevel level, BAPEntry* entry) = 0;
    // From the lowest level upwards.
    virtual bool addEntry(BAPEntry* entry) = 0;
    virtual bool removeEntry(ai::BotLodLevel level, BAPEntry* entry) = 0;
    // Marks the statement type's own execution active from the level upwards.
    virtual bool activateDefault(ai::BAPStatementType type, ai::BotLodLevel level) = 0;
};

// What the interpreter tells a bot's plan debugger before (place 0) and
// after (place 1) each statement it runs for the bot.
class BotScriptDebugger {
public:
    enum Implementation : int32_t { None = 0, BAPDebugger = 1 };
    enum Place : int32_t { Before = 0, After = 1 };

    virtual ~BotScriptDebugger() = default;
    virtual void debug(int32_t level, const BAPStatement* statement, int32_t place, int32_t bot) = 0;
    virtual void reset() = 0;
    virtual int32_t getImplementation() const { return None; }
    virtual void enter(const BAPStatement* statement) = 0;
    // False when the statement is not on the stack; else the top entry goes.
    virtual bool leave(const BAPStatement* statement) = 0;
    virtual int32_t getLevel() const = 0;
};

namespace AI {

// Makes a bot's plan debugger; null while the plan classes are not linked.
using ScriptDebuggerFactory = std::unique_ptr<BotScriptDebugger> (*)();
void setScriptDebuggerFactory(ScriptDebuggerFactory factory);
ScriptDebuggerFactory getScriptDebuggerFactory();

// Makes an interpreter for the given number of statement types; null on failure.
using PlanInterpreterFactory = std::unique_ptr<IPlanInterpreter> (*)(int32_t statementTypeCount);

void setPlanInterpreterFactory(PlanInterpreterFactory factory);
PlanInterpreterFactory getPlanInterpreterFactory();

// The named entries the AI console keeps, in table order.
using InterpreterEntryTable = std::vector<std::pair<std::string, std::unique_ptr<BAPEntry>>>;
using InterpreterEntryFactory = InterpreterEntryTable (*)();

void setInterpreterEntryFactory(InterpreterEntryFactory factory);
InterpreterEntryFactory getInterpreterEntryFactory();

// What the AI does with plan trees it holds only by pointer: hand them on
// and delete them, through the plan classes' owner protocol. Linking the
// plan classes installs it; until then both do nothing.
struct PlanOwnership {
    void (*changeOwner)(BAPStatement* plan, const void* oldOwner, const void* newOwner) = nullptr;
    void (*destroy)(BAPStatement* plan, const void* destroyer) = nullptr;
};
void setPlanOwnership(const PlanOwnership& ownership);
void changePlanOwner(BAPStatement* plan, const void* oldOwner, const void* newOwner);
void destroyPlan(BAPStatement* plan, const void* destroyer);

// Appends a bot's plan as text for the debug display, one line per
// statement indented by its depth and marked while it runs, the root first. Linking the plan
// classes installs the writer; until then nothing is written.
using PlanTextWriter = void (*)(BAPStatement* plan, Bot* bot, std::vector<std::string>& lines);
void setPlanTextWriter(PlanTextWriter writer);
void writePlanText(BAPStatement* plan, Bot* bot, std::vector<std::string>& lines);

} // namespace AI

} // namespace tovi::tw
