// The commands of the console object AIBotManager: the bot manager's tuning
// of its frame split, read and set through its modifier interface while the
// bot manager exists.
#include <cstdint>

#include "AI/AIConsoleMethods.h"
#include "AI/IBotManagerModifier.h"
#include "Engine/Core/ConsoleBinding.h"

namespace tovi::tw::AI {

namespace {
namespace botManagerConsole {

using namespace tovi::kov2;
using M = IBotManagerModifier;

// Binds console command names to member functions of the modifier interface during static
// initialisation, one variable per command. Statics of one file initialise from top to bottom, so
// the scope object is built first and the commands follow in written order. The commands share a
// lookup function for their target instead of holding the object, so registering them needs no bot
// manager yet.
ConsoleMethodList& methods() { return aiConsoleMethods(ACOBotManager); }

// Name and access come from the same ACOBotManager index that methods() uses, so the scope and the
// command list refer to one object.
ConsoleObjectScope s_scope(c_aiConsoleObjects[ACOBotManager].name, c_aiConsoleObjects[ACOBotManager].access);

// Handed on by address below, so getInstance() is not called while the commands are being
// registered.
M* modifier() { return M::getInstance(); }

// F is deduced from the member pointer and can differ per command, hence the auto result. The name
// of an overloaded member could not be deduced and would need a cast.
template <class F>
auto command(const char* name, F fn)
{
    return consoleInstanceCommand(methods(), name, &modifier, fn);
}

// The string is the name given to the console; the variable keeps the returned object for the
// program's lifetime, and its own name can change freely.
auto s_setLodLevelTicks = command("setLodLevelTicks", &M::setLodLevelTicks);
auto s_setLodLevelPriority = command("setLodLevelPriority", &M::setLodLevelPriority);
auto s_setPlanned = command("setPlannedDecisionMakingThreshold", &M::setPlannedDecisionMakingThreshold);
auto s_setUnplanned = command("setUnplannedDecisionMakingThreshold", &M::setUnplannedDecisionMakingThreshold);
auto s_setInterleave = command("setDecisionMakingInterleave", &M::setDecisionMakingInterleave);
auto s_setSensingQuotient = command("setSensingQuotient", &M::setSensingQuotient);
auto s_setSystemQuotient = command("setSystemQuotient", &M::setSystemQuotient);
auto s_fullTicks = command("getLodLevelFullTicks", &M::getLodLevelFullTicks);
auto s_mediumTicks = command("getLodLevelMediumTicks", &M::getLodLevelMediumTicks);
auto s_lightTicks = command("getLodLevelLightTicks", &M::getLodLevelLightTicks);
auto s_fullPriority = command("getLodLevelFullPriority", &M::getLodLevelFullPriority);
auto s_mediumPriority = command("getLodLevelMediumPriority", &M::getLodLevelMediumPriority);
auto s_lightPriority = command("getLodLevelLightPriority", &M::getLodLevelLightPriority);
auto s_plannedFull = command("getPlannedDecisionMakingThresholdFull", &M::getPlannedDecisionMakingThresholdFull);
auto s_plannedMedium = command("getPlannedDecisionMakingThresholdMedium", &M::getPlannedDecisionMakingThresholdMedium);
auto s_plannedLight = command("getPlannedDecisionMakingThresholdLight", &M::getPlannedDecisionMakingThresholdLight);
auto s_unplannedFull = command("getUnplannedDecisionMakingThresholdFull", &M::getUnplannedDecisionMakingThresholdFull);
auto s_unplannedMedium =
    command("getUnplannedDecisionMakingThresholdMedium", &M::getUnplannedDecisionMakingThresholdMedium);
auto s_unplannedLight = command("getUnplannedDecisionMakingThresholdLight", &M::getUnplannedDecisionMakingThresholdLight);
auto s_plannedInterleave = command("getPlannedDecisionMakingInterleave", &M::getPlannedDecisionMakingInterleave);
auto s_unplannedInterleave = command("getUnplannedDecisionMakingInterleave", &M::getUnplannedDecisionMakingInterleave);
auto s_sensing = command("getSensingQuotient", &M::getSensingQuotient);
auto s_memory = command("getMemoryUpdateQuotient", &M::getMemoryUpdateQuotient);
auto s_systemDecisions = command("getSystemDecisionMakingQuotient", &M::getSystemDecisionMakingQuotient);
auto s_systemPathfinding = command("getSystemPathfindingQuotient", &M::getSystemPathfindingQuotient);
auto s_systemSensing = command("getSystemSensingQuotient", &M::getSystemSensingQuotient);
auto s_enableBotScriptDebugger = command("enableBotScriptDebugger", &M::enableBotScriptDebugger);

} // namespace botManagerConsole
} // namespace

} // namespace tovi::tw::AI
