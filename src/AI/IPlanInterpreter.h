/*
 * What the AI settings ask of a vehicle type's plan interpreter: the table
 * of interpreter entries per statement type and bot level of detail that
 * the interpreter commands of aiSettings fill. The settings make one per
 * vehicle type, on first use, through the factory installed here; while
 * none is installed they make none and the operations answer false.
 *
 *     AI::setPlanInterpreterFactory(&PlanInterpreter::create);
 */
#pragma once

#include <cstdint>
#include <memory>

#include "AIUtils/AIEnums.h"

namespace tovi::tw {

// An interpreter entry: the code that carries out one statement type.
class BAPEntry;

class IPlanInterpreter {
public:
    virtual ~IPlanInterpreter() = default;

    // From the level upwards, into every level without an entry for the entry's statement type.
    virtual bool addEntry(ai::BotLodLevel level, BAPEntry* entry) = 0;
    // From the lowest level upwards.
    virtual bool addEntry(BAPEntry* entry) = 0;
    virtual bool removeEntry(ai::BotLodLevel level, BAPEntry* entry) = 0;
    // Marks the statement type's own execution active from the level upwards.
    virtual bool activateDefault(ai::BAPStatementType type, ai::BotLodLevel level) = 0;
};

namespace AI {

// Makes an interpreter for the given number of statement types; null on failure.
using PlanInterpreterFactory = std::unique_ptr<IPlanInterpreter> (*)(int32_t statementTypeCount);

void setPlanInterpreterFactory(PlanInterpreterFactory factory);
PlanInterpreterFactory getPlanInterpreterFactory();

} // namespace AI

} // namespace tovi::tw
