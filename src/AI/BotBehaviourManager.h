/*
 * The registry through which a level's AI scripts turn names into the
 * behaviours that compete for a bot: behaviour names by id, the named
 * urgency curves, and one factory per behaviour class that builds the
 * behaviour with its pattern (the plan generator for one vehicle kind),
 * chosen by name:
 *
 *     manager->setBehaviour(0, "Fire");
 *     manager->createUCLinear("fade", -0.1f, 1.0f);
 *     std::string error;
 *     BotBehaviour* b = manager->constructBehaviour("Fire", "BBFire", "BBPFire2d", 0, 5, "fade", weights, error);
 *
 * Behaviour ids run from 0 to the AI settings' behaviour count - 1. One
 * instance (getInstance); AI.kill empties and deletes it, AI.reset makes a
 * new one.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "AIBotBehaviour/UrgencyCurve.h"
#include "AIUtils/CheckPointer.h"

namespace tovi::tw {

// Builds the behaviour of one class; the caller owns the result, null when
// allocation failed.
class BehaviourFactory {
public:
    virtual ~BehaviourFactory() = default;
    virtual BotBehaviour* create(int32_t id, const std::string& patternName, int32_t parameter,
                                 std::vector<uint8_t> bitPositions, const UrgencyCurve* curve,
                                 const float* modifiers) const = 0;
};

// What libraries above the AI install for the behaviour classes and
// patterns they build; the factories use an installed maker before their
// plain records. Makers are installed at program start by static objects.
using BehaviourMaker = BotBehaviour* (*)(int32_t id, int32_t parameter, std::unique_ptr<BotBehaviourPattern> pattern,
                                          std::vector<uint8_t> bitPositions, const UrgencyCurve* curve,
                                          const float* modifiers);
using PatternMaker = BotBehaviourPattern* (*)(int32_t behaviourId);
namespace AI {
void installBehaviourMaker(const std::string& className, BehaviourMaker maker);
void installPatternMaker(const std::string& patternName, PatternMaker maker);
// The installed pattern of that name for the behaviour id; null where none
// is installed (the behaviour then gets a pattern that plans nothing).
std::unique_ptr<BotBehaviourPattern> makeInstalledPattern(const std::string& patternName, int32_t behaviourId);

// Installs the maker of a behaviour class. Its constructor takes all that a
// maker gets, or all but the bit positions, or the id and parameter alone.
template <class Behaviour>
void installBehaviourClass(const char* name)
{
    installBehaviourMaker(name, [](int32_t id, int32_t parameter, std::unique_ptr<BotBehaviourPattern> pattern,
                                   std::vector<uint8_t> bits, const UrgencyCurve* curve,
                                   const float* modifiers) -> BotBehaviour* {
        using Pattern = std::unique_ptr<BotBehaviourPattern>;
        if constexpr (std::is_constructible_v<Behaviour, int32_t, int32_t, Pattern, std::vector<uint8_t>,
                                              const UrgencyCurve*, const float*>)
            return checkPointer(
                new (std::nothrow) Behaviour(id, parameter, std::move(pattern), std::move(bits), curve, modifiers));
        else if constexpr (std::is_constructible_v<Behaviour, int32_t, int32_t, Pattern, const UrgencyCurve*,
                                                   const float*>)
            return checkPointer(new (std::nothrow) Behaviour(id, parameter, std::move(pattern), curve, modifiers));
        else
            return checkPointer(new (std::nothrow) Behaviour(id, parameter));
    });
}

template <class Pattern>
void installPatternClass(const char* name)
{
    installPatternMaker(name, [](int32_t id) -> BotBehaviourPattern* { return new (std::nothrow) Pattern(id); });
}
} // namespace AI

class BotBehaviourManager {
public:
    // The behaviour classes with a factory, in registration order.
    static constexpr int c_factoryCount = 21;

    BotBehaviourManager();
    virtual ~BotBehaviourManager();
    BotBehaviourManager(const BotBehaviourManager&) = delete;
    BotBehaviourManager& operator=(const BotBehaviourManager&) = delete;

    // Deletes every curve and forgets every behaviour name; the factories stay.
    virtual bool clearAll();

    static BotBehaviourManager* getInstance() { return s_instance; }

    // An id outside 0 to the behaviour count - 1 logs "Illegal behaviour id" and changes nothing.
    void setBehaviour(int32_t id, const std::string& name);
    // The empty text, logging "Illegal behaviour id", for an id without a slot.
    std::string getBehaviourName(int32_t id) const;
    // -1 for a name never registered.
    int32_t getBehaviourId(const std::string& name) const;

    // Store a curve under the name, replacing the entry of an earlier one
    // (kept alive for the behaviours built with it until clearAll).
    std::string createUCConstant(const std::string& name, float c);
    std::string createUCLinear(const std::string& name, float a, float b);
    std::string createUCXInverse(const std::string& name, float a, float b, float c, float d);
    // The curve of that name, or null.
    const UrgencyCurve* getCurve(const std::string& name) const;

    // Null with the reason in error (left as it was on success) for an unknown
    // behaviour name or class; an unknown curve or pattern is logged and the
    // behaviour is built without it. mask bit i adds bit position i.
    BotBehaviour* constructBehaviour(const std::string& behaviourName, const std::string& className,
                                     const std::string& patternName, int32_t parameter, int32_t mask,
                                     const std::string& curveName, const float* modifiers, std::string& error);

    bool hasFactory(const std::string& className) const;

private:
    void storeCurve(const std::string& name, UrgencyCurve* curve);

    static BotBehaviourManager* s_instance;

    std::map<std::string, std::unique_ptr<BehaviourFactory>> m_factories;
    std::map<std::string, int32_t> m_nameIndex;
    std::map<std::string, std::unique_ptr<UrgencyCurve>> m_curves;
    // Curves replaced under their name; behaviours built with them still point to them.
    std::vector<std::unique_ptr<UrgencyCurve>> m_replacedCurves;
    std::vector<std::string> m_names;
};

} // namespace tovi::tw
