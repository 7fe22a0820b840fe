/*
 * Filters and writes the debug output of a bot's plan, and tracks which statements are active. At
 * static initialisation a factory is registered that hands out a new debugger per call. Break
 * points sit in two maps indexed by place, so each place is checked before it is used as an index;
 * debug then looks up the statement, matches the bot and picks the message type from the detail.
 */
#include "AIBotActionPlan/BAPDebugger.h"

#include <algorithm>
#include <memory>
#include <string>

#include "AIBotActionPlan/BotScript.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_debuggerSource = "AIBotActionPlan\\BAPDebugger";

// Linking the plan classes lets bots make their debugger.
const AI::InstallAtStart s_installDebugger([] {
    AI::setScriptDebuggerFactory([]() -> std::unique_ptr<BotScriptDebugger> {
        return std::make_unique<BAPDebugger>();
    });
});

// Guards the two-element break point array: an unknown place is logged and refused before it can
// be used as an index.
bool knownPlace(int32_t place)
{
    if (place == BotScriptDebugger::Before || place == BotScriptDebugger::After)
        return true;
    DebugMessage(kov2::DTDebug, c_debuggerSource, __LINE__) << "Unknown debug place.";
    return false;
}

} // namespace

void BAPDebugger::debug(int32_t level, const BAPStatement* statement, int32_t place, int32_t bot)
{
    if (!knownPlace(place))
        return;
    const auto& table = m_breakPoints[place];
    auto found = table.find(statement);
    if (found == table.end())
        return;
    if (found->second.bot != -1 && found->second.bot != bot)
        return;
    // The lowest of the three wins: a call at 3 with a break point at 2 and the debugger at 3
    // gives 2, an Error line.
    const int32_t detail = std::min({level, found->second.level, m_level});
    std::string text;
    if (statement != nullptr)
        statement->getDebugText(detail, text);
    switch (detail) {
    case 0:
        break;
    case 1:
        DebugMessage(kov2::DTDebug, c_debuggerSource, __LINE__) << text;
        break;
    case 2:
        DebugMessage(kov2::DTError, c_debuggerSource, __LINE__) << text;
        break;
    case 3:
        DebugMessage(kov2::DTAssert, c_debuggerSource, __LINE__, "false") << text;
        break;
    // A negative level from any of the three ends up here, since the minimum has no lower bound.
    default:
        DebugMessage(kov2::DTDebug, c_debuggerSource, __LINE__) << "Unknown debug level.";
        break;
    }
}

void BAPDebugger::reset()
{
    m_breakPoints[0].clear();
    m_breakPoints[1].clear();
    m_stack.clear();
}

void BAPDebugger::enter(const BAPStatement* statement)
{
    // A statement that runs for many steps is entered on each: it is kept
    // once, so the stack stays within the plan's size.
    if (std::find(m_stack.begin(), m_stack.end(), statement) == m_stack.end())
        m_stack.push_back(statement);
}

bool BAPDebugger::leave(const BAPStatement* statement)
{
    if (m_stack.empty() || std::find(m_stack.begin(), m_stack.end(), statement) == m_stack.end())
        return false;
    m_stack.pop_back();
    return true;
}

void BAPDebugger::setBreakPoint(int32_t level, const BAPStatement* statement, int32_t place, int32_t bot)
{
    if (knownPlace(place))
        m_breakPoints[place].emplace(statement, BreakPoint{level, bot});
}

} // namespace tovi::tw
