/*
 * Dispatches plan statements through a grid with a row per statement type and a column per detail
 * level. Beside the grid, a bit mask per column tells which types may run there. A set bit with an
 * empty cell means that the statement's own execute is used, so the mask decides whether a
 * statement runs and the cell decides how. addEntry and activateDefault fill from a level toward
 * higher columns until they meet an entry, and interpret reads the result for the bot's current
 * level.
 */
#include "AIPlanInterpreter/BAPInterpreter.h"

#include <sstream>

#include "AI/AIStreamOperators.h"
#include "AI/IBotManager.h"
#include "AI/IPlanInterpreter.h"
#include "AIBotActionPlan/BotScript.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_interpreterSource = "AIPlanInterpreter\\BAPInterpreter";

// Masks keep types as bit numbers of 32-bit words.
constexpr int32_t c_maxRows = 32;

template <class T>
std::string textOf(T value)
{
    std::ostringstream out;
    ai::operator<<(out, value);
    return out.str();
}

} // namespace

// The row count is clamped to 0 through 32, so that each valid type can be shifted within a 32-bit
// mask: 40 becomes 32, and -1 becomes 0, which leaves no valid type.
BAPInterpreter::BAPInterpreter(int32_t rowCount)
    : m_cells(size_t(rowCount < 0 ? 0 : (rowCount > c_maxRows ? c_maxRows : rowCount)))
{
    for (auto& row : m_cells)
        row.fill(nullptr);
}

std::unique_ptr<IPlanInterpreter> BAPInterpreter::create(int32_t rowCount)
{
    return std::make_unique<BAPInterpreter>(rowCount);
}

// Null can mean an index out of range, a type that is not active, or one activated with its
// default; getMask tells the last two apart.
BAPEntry* BAPInterpreter::getEntry(int32_t type, int32_t column) const
{
    return type >= 0 && size_t(type) < m_cells.size() && isColumn(column) ? m_cells[size_t(type)][size_t(column)]
                                                                           : nullptr;
}

uint32_t BAPInterpreter::getMask(int32_t column) const { return isColumn(column) ? m_masks[size_t(column)] : 0; }

bool BAPInterpreter::isRow(int32_t type, const char* operation) const
{
    if (type >= 0 && size_t(type) < m_cells.size())
        return true;
    DebugMessage(kov2::DTWarning, c_interpreterSource, __LINE__)
        << operation << ": statement type " << type << " is outside the interpreter's " << m_cells.size() << " types";
    return false;
}

// False means a null entry, a type without a row or a cell already taken. A level outside the
// columns changes nothing but still returns true.
bool BAPInterpreter::addEntry(ai::BotLodLevel level, BAPEntry* entry)
{
    if (entry == nullptr || !isRow(entry->getStatementId(), "addEntry"))
        return false;
    const size_t type = size_t(entry->getStatementId());
    if (!isColumn(level))
        return true;
    auto& row = m_cells[type];
    if (row[size_t(level)] != nullptr)
        return false;
    // Stops at the first occupied column, so an entry added earlier for a higher level stays. If
    // column 2 is taken, adding at level 0 fills columns 0 and 1. Cells that were only activated
    // by default are empty and get the entry.
    for (size_t column = size_t(level); column < size_t(c_columnCount) && row[column] == nullptr; ++column) {
        row[column] = entry;
        m_masks[column] |= uint32_t(1) << type;
    }
    return true;
}

bool BAPInterpreter::removeEntry(ai::BotLodLevel level, BAPEntry* entry)
{
    if (entry == nullptr || !isRow(entry->getStatementId(), "removeEntry"))
        return false;
    const size_t type = size_t(entry->getStatementId());
    if (!isColumn(level))
        return true;
    auto& row = m_cells[type];
    for (size_t column = size_t(level); column < size_t(c_columnCount); ++column) {
        // Skips other entries instead of stopping, so matching cells beyond them are cleared too.
        // Columns below the level keep the entry.
        if (row[column] != entry)
            continue;
        row[column] = nullptr;
        // Without its bit the type cannot run in this column at all, not even by the statement's
        // own execute.
        m_masks[column] &= ~(uint32_t(1) << type);
    }
    return true;
}

bool BAPInterpreter::activateDefault(ai::BAPStatementType type, ai::BotLodLevel level)
{
    if (!isRow(type, "activateDefault"))
        return false;
    if (!isColumn(level))
        return true;
    const auto& row = m_cells[size_t(type)];
    if (row[size_t(level)] != nullptr)
        return false;
    // Only mask bits change and the cells stay null, which is what selects the statement's own
    // execute. Type 5 sets bit 0x20.
    for (size_t column = size_t(level); column < size_t(c_columnCount) && row[column] == nullptr; ++column)
        m_masks[column] |= uint32_t(1) << type;
    return true;
}

bool BAPInterpreter::interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || bot == nullptr) {
        success = false;
        finished = true;
        return false;
    }
    // While this holds, the statement is not run; the step is reported as good but unfinished.
    if (bot->checkRespawn()) {
        finished = false;
        success = true;
        return true;
    }
    const ai::BAPStatementType type = statement->getId();
    const int32_t column = bot->getLodLevel();
    // The range tests come first because they guard the index and the shift. The shift binds
    // tighter than the bit test: a mask of 0x28 shifted by 3 is 5, whose lowest bit is set, so
    // type 3 may run.
    if (isColumn(column) && type >= 0 && size_t(type) < m_cells.size() &&
        (m_masks[size_t(column)] >> type & 1) != 0) {
        BotScriptDebugger* debugger = bot->getDebugger();
        if (debugger != nullptr && debugger->getImplementation() != BotScriptDebugger::BAPDebugger) {
            DebugMessage(kov2::DTAssert, c_interpreterSource, __LINE__, "false") << "Unknown debugger.";
            debugger = nullptr;
        }
        if (debugger != nullptr) {
            debugger->enter(statement);
            debugger->debug(debugger->getLevel(), statement, BotScriptDebugger::Before, bot->getBotNumber());
        }
        BAPEntry* entry = m_cells[size_t(type)][size_t(column)];
        const bool ran = entry != nullptr ? entry->execute(statement, bot, success, finished)
                                          : statement->execute(bot, success, finished);
        // The statement may have changed the bot's debugger: look it up again.
        debugger = bot->getDebugger();
        // The implementation is tested again because this pointer may differ from the one checked
        // before the call. For a step still under way, leave is not called.
        if (debugger != nullptr && debugger->getImplementation() == BotScriptDebugger::BAPDebugger) {
            debugger->debug(debugger->getLevel(), statement, BotScriptDebugger::After, bot->getBotNumber());
            if (finished || !success || !ran)
                debugger->leave(statement);
        }
        return ran;
    }
    // Reached when the level or type is out of range or the mask bit is clear. A level outside the
    // columns is printed as BLLNone, and the step ends as failed.
    DebugMessage(kov2::DTAssert, c_interpreterSource, __LINE__, "false")
        << bot->getPlayerName() << " " << bot->getBotNumber() << " lod level "
        << textOf(ai::BotLodLevel(isColumn(column) ? column : ai::BLLNone)) << " cannot interpret \n"
        << " (" << textOf(type) << ") " << textOf(type) << ".";
    finished = true;
    success = false;
    return false;
}

} // namespace tovi::tw
