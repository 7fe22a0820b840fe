// The commands of the console object AIBotManager: the bot manager's tuning
// of its frame split, read and set while the bot manager exists.
#include <cstdint>

#include "AI/AIConsoleMethods.h"
#include "AI/BotManager.h"
#include "Engine/Core/ConsoleBinding.h"

namespace tovi::tw::AI {

namespace {
namespace botManagerConsole {

using namespace tovi::kov2;
using Tuning = BotManager::Tuning;

ConsoleMethodList& methods() { return aiConsoleMethods(ACOBotManager); }

ConsoleObjectScope s_scope(c_aiConsoleObjects[ACOBotManager].name, c_aiConsoleObjects[ACOBotManager].access);

BotManager* manager() { return BotManager::getManager(); }

template <class F>
auto command(const char* name, F fn)
{
    return consoleInstanceCommand(methods(), name, &manager, fn);
}

auto s_setLodLevelTicks = command("setLodLevelTicks", [](BotManager& m, uint32_t full, uint32_t medium, uint32_t light) {
    m.tuning().lodTicks = {full, medium, light};
});
auto s_setLodLevelPriority =
    command("setLodLevelPriority", [](BotManager& m, uint32_t full, uint32_t medium, uint32_t light) {
        m.tuning().lodPriority = {int32_t(full), int32_t(medium), int32_t(light)};
    });
auto s_setPlanned = command("setPlannedDecisionMakingThreshold", [](BotManager& m, double full, double medium,
                                                                    double light) {
    m.tuning().plannedThreshold = {full, medium, light};
});
auto s_setUnplanned = command("setUnplannedDecisionMakingThreshold", [](BotManager& m, double full, double medium,
                                                                        double light) {
    m.tuning().unplannedThreshold = {full, medium, light};
});
auto s_setInterleave =
    command("setDecisionMakingInterleave", [](BotManager& m, uint32_t planned, uint32_t unplanned) {
        m.tuning().plannedInterleave = planned;
        m.tuning().unplannedInterleave = unplanned;
    });
auto s_setSensingQuotient = command("setSensingQuotient", [](BotManager& m, uint32_t sensing, uint32_t memory) {
    m.setSensingQuotient(sensing, memory);
});
auto s_setSystemQuotient =
    command("setSystemQuotient", [](BotManager& m, uint32_t decisions, uint32_t pathfinding, uint32_t sensing) {
        m.setSystemQuotient(decisions, pathfinding, sensing);
    });
auto s_fullTicks = command("getLodLevelFullTicks", [](BotManager& m) { return m.tuning().lodTicks[0]; });
auto s_mediumTicks = command("getLodLevelMediumTicks", [](BotManager& m) { return m.tuning().lodTicks[1]; });
auto s_lightTicks = command("getLodLevelLightTicks", [](BotManager& m) { return m.tuning().lodTicks[2]; });
auto s_fullPriority =
    command("getLodLevelFullPriority", [](BotManager& m) { return uint32_t(m.tuning().lodPriority[0]); });
auto s_mediumPriority =
    command("getLodLevelMediumPriority", [](BotManager& m) { return uint32_t(m.tuning().lodPriority[1]); });
auto s_lightPriority =
    command("getLodLevelLightPriority", [](BotManager& m) { return uint32_t(m.tuning().lodPriority[2]); });
auto s_plannedFull =
    command("getPlannedDecisionMakingThresholdFull", [](BotManager& m) { return m.tuning().plannedThreshold[0]; });
auto s_plannedMedium =
    command("getPlannedDecisionMakingThresholdMedium", [](BotManager& m) { return m.tuning().plannedThreshold[1]; });
auto s_plannedLight =
    command("getPlannedDecisionMakingThresholdLight", [](BotManager& m) { return m.tuning().plannedThreshold[2]; });
auto s_unplannedFull = command("getUnplannedDecisionMakingThresholdFull",
                               [](BotManager& m) { return m.tuning().unplannedThreshold[0]; });
auto s_unplannedMedium = command("getUnplannedDecisionMakingThresholdMedium",
                                 [](BotManager& m) { return m.tuning().unplannedThreshold[1]; });
auto s_unplannedLight = command("getUnplannedDecisionMakingThresholdLight",
                                [](BotManager& m) { return m.tuning().unplannedThreshold[2]; });
auto s_plannedInterleave =
    command("getPlannedDecisionMakingInterleave", [](BotManager& m) { return m.tuning().plannedInterleave; });
auto s_unplannedInterleave =
    command("getUnplannedDecisionMakingInterleave", [](BotManager& m) { return m.tuning().unplannedInterleave; });
auto s_sensing = command("getSensingQuotient", [](BotManager& m) { return m.tuning().sensingQuotient; });
auto s_memory = command("getMemoryUpdateQuotient", [](BotManager& m) { return m.tuning().memoryQuotient; });
auto s_systemDecisions =
    command("getSystemDecisionMakingQuotient", [](BotManager& m) { return m.tuning().decisionQuotient; });
auto s_systemPathfinding =
    command("getSystemPathfindingQuotient", [](BotManager& m) { return m.tuning().pathfindingQuotient; });
auto s_systemSensing =
    command("getSystemSensingQuotient", [](BotManager& m) { return m.getSystemSensingQuotient(); });
auto s_enableBotScriptDebugger =
    command("enableBotScriptDebugger", [](BotManager& m, bool on) { m.enableBotScriptDebugger(on); });

} // namespace botManagerConsole
} // namespace

} // namespace tovi::tw::AI
