/*
 * The object behind most AI console commands. It will own the named
 * personalities, moral administrators, plan-interpreter entries and the AI
 * main object; for now it holds nothing and marks that the AI's console
 * exists: commands whose target is the AI console run only while it does
 * (AI.kill deletes it, AI.reset makes a new one).
 *
 * Also here: SmartFunctionContainer, the stateless home of the AI's bot
 * queries, made once and never deleted.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "AI/IPlanInterpreter.h"

namespace tovi::tw {

class AIConsole {
public:
    AIConsole();
    // Also clears the game's AI-level flag.
    virtual ~AIConsole();
    AIConsole(const AIConsole&) = delete;
    AIConsole& operator=(const AIConsole&) = delete;

    static AIConsole* getInstance() { return s_instance; }

    virtual bool clearAll() { return true; }
    // The debug code's effect on the running game; the text to print.
    std::string code(const std::string& text);
    // The interpreter entry of that name, or null.
    BAPEntry* getInterpreterEntry(const std::string& name) const;

private:
    static AIConsole* s_instance;
    std::map<std::string, std::unique_ptr<BAPEntry>> m_interpreterEntries;
};

class SmartFunctionContainer {
public:
    SmartFunctionContainer() { s_instance = this; }
    static SmartFunctionContainer* getInstance() { return s_instance; }

private:
    static SmartFunctionContainer* s_instance;
};

} // namespace tovi::tw
