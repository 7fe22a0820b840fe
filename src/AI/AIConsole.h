/*
 * The object behind most AI console commands. It owns the named
 * behaviour-modifier sets (one weight per behaviour; the same sets serve as
 * personalities and inhibitors, and the settings and behaviours keep
 * pointers to their weights while the console lives) and marks that the AI's
 * console exists: commands whose target is the AI console run only while it
 * does (AI.kill deletes it, AI.reset makes a new one).
 *
 *     console->createBehaviourModifiers("Default", behaviourCount);
 *     const float* weights = console->getBehaviourModifiers("Default");
 *
 * Also here: SmartFunctionContainer, the stateless home of the AI's bot
 * queries, made once and never deleted.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AI/BotMoralAdmin.h"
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

    // Forgets every set, and the settings' pointers to them.
    virtual bool clearAll();
    // The debug code's effect on the running game; the text to print.
    std::string code(const std::string& text);
    // The interpreter entry of that name, or null.
    BAPEntry* getInterpreterEntry(const std::string& name) const;

    // A set of count zero weights, made the active one; false when the name
    // exists. Room is made for the most behaviours there can be: readers
    // index by behaviour id, and the count may be set again later.
    bool createBehaviourModifiers(const std::string& name, int32_t count);
    // The weights of the set, null for an unknown name.
    float* getBehaviourModifiers(const std::string& name);
    // The weight count of the set, 0 for an unknown name.
    size_t getBehaviourModifierCount(const std::string& name) const;
    bool setActiveBehaviourModifiers(const std::string& name);
    // Empty while no set is active.
    const std::string& getActiveBehaviourModifiersName() const { return m_activeModifiers; }
    // Moral administrators: "default" always exists.
    bool hasMoralAdmin(const std::string& name) const { return name == "default"; }
    // The admin of that name, made on first use for the behaviour count; null for an unknown name.
    BotMoralAdmin* getMoralAdmin(const std::string& name, int32_t behaviourCount);

private:
    static AIConsole* s_instance;
    struct ModifierSet {
        // Never resized once made: the weights are pointed at.
        std::vector<float> weights;
        // The behaviour count when the set was made.
        size_t count = 0;
    };
    std::map<std::string, std::unique_ptr<ModifierSet>> m_modifiers;
    std::string m_activeModifiers;
    // Made on first use once the factory is there; they live as long as the console.
    void makeInterpreterEntries() const;
    mutable std::map<std::string, std::unique_ptr<BAPEntry>> m_interpreterEntries;
    std::unique_ptr<BotMoralAdmin> m_defaultMoralAdmin;
};

class SmartFunctionContainer {
public:
    SmartFunctionContainer() { s_instance = this; }
    static SmartFunctionContainer* getInstance() { return s_instance; }

private:
    static SmartFunctionContainer* s_instance;
};

} // namespace tovi::tw
