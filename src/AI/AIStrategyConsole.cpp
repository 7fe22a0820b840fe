// The commands of the console object aiStrategy, in registration order: the
// vocabulary in which level scripts define strategies, prerequisites and
// conditions. Property commands act on the active strategy or condition and
// are not found while none is active.
#include <climits>
#include <string>

#include "AI/AIConsole.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIStreamOperators.h"
#include "AI/SAI.h"
#include "AIStrategic/StrategyManager.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

namespace {
namespace strategyConsole {

using namespace tovi::kov2;

// Marks an optional enumeration argument left out.
constexpr ai::MapStatus c_noStatus = ai::MapStatus(INT32_MIN);

// The command list that the bindings below add themselves to. It is fetched through a function
// because it is asked for while this file's statics are still being initialised.
ConsoleMethodList& methods() { return aiConsoleMethods(ACOStrategy); }
const AIConsoleObjectInfo& c_object = c_aiConsoleObjects[ACOStrategy];
// Statics of one file are initialised from top to bottom, so this scope is built after c_object,
// which it reads, and before the first binding. Keep it above them.
ConsoleObjectScope s_scope(c_object.name, c_object.access);

// The bindings take the address of this getter, not a manager pointer, so the instance is looked
// up when a command needs it and need not exist yet at registration.
StrategyManager* manager() { return StrategyManager::getInstance(); }
// Asked afresh each time: a property command reaches the strategy that is active at that moment,
// so a script selects one first and then sets its values.
Strategy* strategy() { return manager()->getActiveStrategy(); }
// The same for conditions. The active condition is the manager's own state, separate from the
// active strategy, so selecting one kind leaves the choice of the other to the manager.
StrategyCondition* condition() { return manager()->getActiveCondition(); }
// Serves thresholdSpeed alone, as the object that must exist for the property to be found; its
// accessors then ignore it.
AIConsole* console() { return AIConsole::getInstance(); }

// The line number passed on is the one in this helper, the same for each caller, so the text
// itself has to tell which warning it is.
void consoleWarning(const std::string& text) { DebugMessage(DTWarning, "AI\\AIConsole", __LINE__) << text; }

// The strategic AI of the side, or null after its warning.
SAI* strategicAI(int32_t side)
{
    AIMain* main = AIMain::getInstance();
    // Two different failures get two different messages: no AI at all here, and below an AI that
    // lacks the side asked for.
    if (main == nullptr) {
        consoleWarning("Error: No active AI Main");
        return nullptr;
    }
    SAI* sai = main->getSAI(side);
    // Warns but still falls through to return the null pointer, so callers must test the result.
    if (sai == nullptr)
        consoleWarning("Error: No SAI available for side " + std::to_string(side));
    return sai;
}

// Side 1's threshold speed, -1 when it cannot be read.
float thresholdSpeed()
{
    // Side 1 answers for both, because the setter below gives both sides one value; side 2 is not
    // asked.
    SAI* sai = strategicAI(1);
    return sai != nullptr ? sai->getThresholdSpeed() : -1.0f;
}

// Both sides' or neither.
void setThresholdSpeed(float speed)
{
    // Both sides are looked up before either is written, which is what keeps a half-done change
    // from happening. Side 2 is not looked up when side 1 is missing, so a missing AI is warned of
    // once, not twice.
    SAI* first = strategicAI(1);
    SAI* second = first != nullptr ? strategicAI(2) : nullptr;
    // One test covers both failures, since second is also null when first is.
    if (second == nullptr)
        return;
    first->setThresholdSpeed(speed);
    second->setThresholdSpeed(speed);
}

// The pattern of the bindings: the list, the script word, the getter of the target object, and a
// function whose parameters after the target are the script's arguments in order. The script word
// is what level files use, so renaming it breaks them.
auto s_createStrategy = consoleInstanceCommand(methods(), "createStrategy", &manager,
                                               [](StrategyManager& m, const std::string& name) { m.createStrategy(name); });
auto s_setActiveStrategy = consoleInstanceCommand(
    methods(), "setActiveStrategy", &manager, [](StrategyManager& m, const std::string& name) { m.setActiveStrategy(name); });
auto s_getActiveStrategyName = consoleInstanceCommand(
    methods(), "getActiveStrategyName", &manager, [](StrategyManager& m) { return m.getActiveStrategyName(); });
// A property binds one word to a getter and a setter, so a script reads and writes the value under
// the same name.
auto s_aggression = consoleInstanceProperty(methods(), "aggression", &strategy, &Strategy::getAggression,
                                            &Strategy::setAggression);
auto s_timeLimit =
    consoleInstanceProperty(methods(), "timeLimit", &strategy, &Strategy::getTimeLimit, &Strategy::setTimeLimit);
// Two separate commands rather than a property, so scripts use a get word and a set word for the
// weight.
auto s_getPrerequisiteWeight = consoleInstanceCommand(methods(), "getPrerequisiteWeight", &strategy,
                                                      [](Strategy& s) { return s.getPrerequisiteWeight(); });
auto s_setPrerequisiteWeight = consoleInstanceCommand(methods(), "setPrerequisiteWeight", &strategy,
                                                      [](Strategy& s, float w) { s.setPrerequisiteWeight(w); });
auto s_listStrategies = consoleInstanceCommand(methods(), "listStrategies", &manager,
                                               [](StrategyManager& m) { return m.listStrategies(); });
// The node is given by its word, as TTNHostileAir for 15. A word the reader does not know is
// warned of and becomes -1, which is passed on to the strategy unchecked here.
auto s_setTreeModifier =
    consoleInstanceCommand(methods(), "setTreeModifier", &strategy,
                           [](Strategy& s, ai::TemperatureTreeNode node, float v) { s.setTreeModifier(node, v); });
auto s_getTreeModifier = consoleInstanceCommand(methods(), "getTreeModifier", &strategy,
                                                [](Strategy& s, ai::TemperatureTreeNode node) { return s.getTreeModifier(node); });
// The strength type may be a full name, a short one or a digit: CSTAir, Air and 5 are the same.
// The word All gives CSTNumberOfTypes, which goes to the strategy as it is.
auto s_setTreeModifierCombatStrength = consoleInstanceCommand(
    methods(), "setTreeModifierCombatStrength", &strategy,
    [](Strategy& s, ai::TemperatureTreeNode node, ai::CombatStrengthType type, float v) {
        s.setTreeModifierCombatStrength(node, type, v);
    });
auto s_getTreeModifierCombatStrength = consoleInstanceCommand(
    methods(), "getTreeModifierCombatStrength", &strategy,
    [](Strategy& s, ai::TemperatureTreeNode node, ai::CombatStrengthType type) {
        return s.getTreeModifierCombatStrength(node, type);
    });
auto s_numberOfAttacks = consoleInstanceProperty(methods(), "numberOfAttacks", &strategy,
                                                 &Strategy::getNumberOfAttacks, &Strategy::setNumberOfAttacks);
auto s_numberOfDefences = consoleInstanceProperty(methods(), "numberOfDefences", &strategy,
                                                  &Strategy::getNumberOfDefences, &Strategy::setNumberOfDefences);
// Bound to the manager instead of the active strategy, so the command is found even while no
// strategy is active; that case is then left to the manager.
auto s_setPrerequisite = consoleInstanceCommand(
    methods(), "setPrerequisite", &manager, [](StrategyManager& m, const std::string& name) { m.setPrerequisite(name); });
// Unlike setPrerequisite, this hands the manager's result back to the console.
auto s_addRequiredPrecedingStrategy =
    consoleInstanceCommand(methods(), "addRequiredPrecedingStrategy", &manager,
                           [](StrategyManager& m, const std::string& name) { return m.addRequiredPrecedingStrategy(name); });
auto s_addProhibitedPrecedingStrategy = consoleInstanceCommand(
    methods(), "addProhibitedPrecedingStrategy", &manager,
    [](StrategyManager& m, const std::string& name) { return m.addProhibitedPrecedingStrategy(name); });
// The status is optional. With it, the modifier is set for that status; without it, the shorter
// overload of the strategy decides what the value applies to.
auto s_setStrategicObjectsModifier = consoleInstanceCommand(
    methods(), "setStrategicObjectsModifier", &strategy,
    [](Strategy& s, ai::StrategicObjectType type, float value, ai::MapStatus status) {
        // INT32_MIN lies outside the values 0 to 3 that the status reader gives, so it can mean
        // only an argument left out. A misspelt status is not taken for that: it reads silently as
        // 3 and goes to the overload with a status.
        if (status == c_noStatus)
            s.setStrategicObjectsModifier(int32_t(type), value);
        else
            s.setStrategicObjectsModifier(int32_t(type), value, int32_t(status));
    },
    consoleDefaults(c_noStatus));
// Chooses between the overloads by the same test as the setter, so a value set without a status is
// also asked for without one.
auto s_getStrategicObjectsModifier = consoleInstanceCommand(
    methods(), "getStrategicObjectsModifier", &strategy,
    [](Strategy& s, ai::StrategicObjectType type, ai::MapStatus status) {
        return status == c_noStatus ? s.getStrategicObjectsModifier(int32_t(type))
                                    : s.getStrategicObjectsModifier(int32_t(type), int32_t(status));
    },
    consoleDefaults(c_noStatus));
auto s_clearAllStrategicObjectsModifiers = consoleInstanceCommand(
    methods(), "clearAllStrategicObjectsModifiers", &strategy, [](Strategy& s) { s.clearAllStrategicObjectsModifiers(); });
// Goes to the manager with an area name, while the modifiers by object type above go straight to
// the active strategy.
auto s_addSpecificObjectModifier = consoleInstanceCommand(
    methods(), "addSpecificObjectModifier", &manager,
    [](StrategyManager& m, const std::string& area, float value) { return m.addSpecificObjectModifier(area, value); });
auto s_completeStrategies = consoleInstanceCommand(methods(), "completeStrategies", &manager,
                                                   [](StrategyManager& m) { m.completeStrategies(); });
auto s_createPrerequisite = consoleInstanceCommand(
    methods(), "createPrerequisite", &manager, [](StrategyManager& m, const std::string& name) { m.createPrerequisite(name); });
auto s_setActivePrerequisite =
    consoleInstanceCommand(methods(), "setActivePrerequisite", &manager,
                           [](StrategyManager& m, const std::string& name) { m.setActivePrerequisite(name); });
auto s_getActivePrerequisiteName = consoleInstanceCommand(
    methods(), "getActivePrerequisiteName", &manager, [](StrategyManager& m) { return m.getActivePrerequisiteName(); });
auto s_listPrerequisites = consoleInstanceCommand(methods(), "listPrerequisites", &manager,
                                                  [](StrategyManager& m) { return m.listPrerequisites(); });
// A condition added without a weight counts with weight 1.
auto s_addCondition = consoleInstanceCommand(
    methods(), "addCondition", &manager,
    [](StrategyManager& m, const std::string& name, float weight) { m.addCondition(name, weight); },
    consoleDefaults(1.0f));
auto s_setActiveCondition = consoleInstanceCommand(
    methods(), "setActiveCondition", &manager, [](StrategyManager& m, const std::string& name) { m.setActiveCondition(name); });
auto s_getActiveConditionName = consoleInstanceCommand(
    methods(), "getActiveConditionName", &manager, [](StrategyManager& m) { return m.getActiveConditionName(); });
auto s_listConditions = consoleInstanceCommand(methods(), "listConditions", &manager,
                                               [](StrategyManager& m) { return m.listConditions(); });
// As an example, the arguments Crisp >= Friendly ControlPoint 3 arrive as type 0, compare 1, side
// 0, conditional 18 and constant 3. A comparison may be given by its sign or its name, here
// EqualGreater.
auto s_createConstantCondition = consoleInstanceCommand(
    methods(), "createConstantCondition", &manager,
    [](StrategyManager& m, const std::string& name, ai::CompareType type, ai::Compare compare,
       ai::ConditionSide side, ai::Conditional conditional, float constant) {
        return m.createConstantCondition(name, type, compare, side, conditional, constant);
    });
// Takes one conditional and neither a side nor a constant. The script word is spelled differently
// from the condition type word Homogeneous; scripts must use it as it stands.
auto s_createHomogenousCondition = consoleInstanceCommand(
    methods(), "createHomogenousCondition", &manager,
    [](StrategyManager& m, const std::string& name, ai::CompareType type, ai::Compare compare,
       ai::Conditional conditional) { return m.createHomogenousCondition(name, type, compare, conditional); });
// The two conditionals have the same type, so swapping them would compile unnoticed; keep their
// order, which matters for comparisons such as Difference.
auto s_createHeterogeneousCondition = consoleInstanceCommand(
    methods(), "createHeterogeneousCondition", &manager,
    [](StrategyManager& m, const std::string& name, ai::CompareType type, ai::Compare compare,
       ai::ConditionSide side, ai::Conditional first, ai::Conditional second) {
        return m.createHeterogeneousCondition(name, type, compare, side, first, second);
    });
// The status is one of Owned, Hostile, Neutral and Unknown. Another word gives 3, the value of
// Unknown, without a warning from the reader.
auto s_createAreaCondition = consoleInstanceCommand(
    methods(), "createAreaCondition", &manager,
    [](StrategyManager& m, const std::string& name, const std::string& area, ai::MapStatus status) {
        return m.createAreaCondition(name, area, status);
    });
// Acts on the active condition, so it must follow the creation or selection of one. An unknown
// strength word is warned of and arrives as 6, one past AdvisoryNegative.
auto s_setConditionStrength =
    consoleInstanceCommand(methods(), "setConditionStrength", &condition,
                           [](StrategyCondition& c, ai::ConditionStrength strength) { c.setStrength(strength); });
auto s_getConditionStrength = consoleInstanceCommand(methods(), "getConditionStrength", &condition,
                                                     [](StrategyCondition& c) { return c.getStrength(); });
auto s_setIsAbortCondition = consoleInstanceCommand(methods(), "setIsAbortCondition", &condition,
                                                    [](StrategyCondition& c, bool abort) { c.setAbortCondition(abort); });
auto s_isAbortCondition = consoleInstanceCommand(methods(), "isAbortCondition", &condition,
                                                 [](StrategyCondition& c) { return c.isAbortCondition(); });
auto s_completeConditions = consoleInstanceCommand(methods(), "completeConditions", &manager,
                                                   [](StrategyManager& m) { m.completeConditions(); });
auto s_targetValue = consoleInstanceProperty(methods(), "targetValue", &condition, &StrategyCondition::getTargetValue,
                                             &StrategyCondition::setTargetValue);
// The side is a plain number and is not checked here; the manager's answer is returned to the
// console.
auto s_forceStrategy = consoleInstanceCommand(
    methods(), "forceStrategy", &manager,
    [](StrategyManager& m, const std::string& name, int side) { return m.forceStrategy(name, side); });
auto s_enableDebug = consoleInstanceProperty(methods(), "enableDebug", &manager, &StrategyManager::isDebugEnabled,
                                             &StrategyManager::setDebugEnabled);
// The value lives in the strategic AIs of the two sides, not in the console object. Reading gives
// side 1's speed, or -1 after a warning; writing changes both sides, or neither if one is missing.
auto s_thresholdSpeed = consoleInstanceProperty(
    methods(), "thresholdSpeed", &console, [](AIConsole&) { return thresholdSpeed(); },
    [](AIConsole&, float speed) { setThresholdSpeed(speed); });

} // namespace strategyConsole
} // namespace

} // namespace tovi::tw::AI
