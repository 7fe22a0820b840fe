// The last commands of the console object AI: the queries about bots and
// the sides' strategic AIs, which read the bot manager, the bots and the AI
// main object as they are now, and the queued bot placements. A bot index
// without a bot answers "NoBot", 0 or 0/0/0; a side without a strategic AI
// answers with a warning and "0" or 0/0.
#include <cstdint>
#include <sstream>
#include <string>

#include "AI/AIConsole.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIStreamOperators.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/BotPlacementManager.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AI/SAI.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw::AI {

namespace {
namespace aiQueryConsole {

using namespace tovi::kov2;

constexpr const char* c_querySource = "AI\\SmartFunctionContainer";

// The command objects below call this during static initialisation, so the list is fetched when it
// is needed instead of being held in a variable of this file.
ConsoleMethodList& methods() { return aiConsoleMethods(ACOAI); }
// Objects in one source file are initialised from top to bottom, so the scope exists before the
// commands below register. Keep it above them.
ConsoleObjectScope s_scope(c_aiConsoleObjects[ACOAI].name, c_aiConsoleObjects[ACOAI].access);

// The commands are given the address of this function, not its result, so no instance has to exist
// while they are being registered. The same goes for placements.
SmartFunctionContainer* queries() { return SmartFunctionContainer::getInstance(); }
BotPlacementManager* placements() { return BotPlacementManager::getInstance(); }

// __LINE__ expands here, so each message carries the line of this helper and not that of the
// command that wrote it. The text has to identify the command.
void debug(const std::string& text) { DebugMessage(DTDebug, c_querySource, __LINE__) << text; }
void warn(const std::string& text) { DebugMessage(DTWarning, c_querySource, __LINE__) << text; }

// A missing manager and an index without a bot both give null, so callers need one check. The
// index is unsigned: -1 becomes 4294967295.
Bot* botAt(uint32_t index)
{
    IBotManager* bots = IBotManager::getInstance();
    return bots != nullptr ? bots->getBotOrNull(index) : nullptr;
}

world::IPlayer* playerOf(const Bot& bot)
{
    if (bot.getPlayerId() < 0 || world::playerManager == nullptr)
        return nullptr;
    return world::playerManager->getPlayerById(bot.getPlayerId());
}

// The side's strategic AI, or null after its warning.
SAI* strategicAI(int side)
{
    AIMain* main = AIMain::getInstance();
    // The side is tested before getSAI is called, so a value other than 1 or 2 goes straight to
    // the warning.
    SAI* sai = main != nullptr && (side == 1 || side == 2) ? main->getSAI(side) : nullptr;
    if (sai == nullptr)
        warn("Error: No SAI available for side " + std::to_string(side));
    return sai;
}

auto s_getAllBots = consoleInstanceCommand(methods(), "getAllBots", &queries, [](SmartFunctionContainer&) {
    std::string text;
    IBotManager* bots = IBotManager::getInstance();
    // The manager is tested in the loop condition, so without one the answer is an empty text.
    // Indices that hold no bot are skipped, and the list can have gaps.
    for (uint32_t i = 0; bots != nullptr && i < bots->getBotCount(); ++i)
        if (Bot* bot = bots->getBotOrNull(i)) {
            // A bot with a negative number is listed under its index instead. At index 3, number 7
            // prints as 7 and number -1 prints as 3.
            const int32_t id = bot->getBotNumber() >= 0 ? bot->getBotNumber() : int32_t(i);
            text += std::to_string(id) + " " + bot->getPlayerName() + "\n";
        }
    return text;
});

auto s_getBotPosition =
    consoleInstanceCommand(methods(), "getBotPosition", &queries, [](SmartFunctionContainer&, uint32_t index) {
        Bot* bot = botAt(index);
        // The position is found through what the bot controls now: its equipment, the Information
        // about that, then the AI object. The object behind it is checked as well before the
        // position is read. A break anywhere gives 0/0/0, which looks the same as a bot standing
        // at the origin.
        Information* info = bot != nullptr && informationManager != nullptr
                                ? informationManager->getInformation(bot->getCurrentEquipment())
                                : nullptr;
        AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
        return object != nullptr && object->getObject() != nullptr ? object->getPosition() : Vec3();
    });

auto s_getBotGoalPosition =
    consoleInstanceCommand(methods(), "getBotGoalPosition", &queries, [](SmartFunctionContainer&, uint32_t index) {
        Vec3 goal;
        Bot* bot = botAt(index);
        // When there is no goal a fresh zero vector is returned, so nothing the failed call may
        // have written to goal gets out.
        if (bot == nullptr || !bot->getWaypointGoal(goal))
            return Vec3();
        return goal;
    });

auto s_getBotSide = consoleInstanceCommand(methods(), "getBotSide", &queries, [](SmartFunctionContainer&, uint32_t index) {
    debug("Getting bot side");
    Bot* bot = botAt(index);
    return bot != nullptr ? int(bot->getTeam()) : 0;
});

// True means the bot is dead. A missing bot answers false, just like a living one; only the debug
// output tells them apart.
auto s_getBotVitals =
    consoleInstanceCommand(methods(), "getBotVitals", &queries, [](SmartFunctionContainer&, uint32_t index) {
        debug("Getting bot vitals");
        Bot* bot = botAt(index);
        if (bot == nullptr) {
            debug("apa");
            return false;
        }
        return bot->isDead();
    });

auto s_getBotVehicle = consoleInstanceCommand(
    methods(), "getBotVehicle", &queries, [](SmartFunctionContainer&, uint32_t index) -> std::string {
        Bot* bot = botAt(index);
        if (bot == nullptr)
            return "NoBot";
        world::IPlayer* player = playerOf(*bot);
        world::IObject* vehicle = player != nullptr ? player->getVehicle() : nullptr;
        // The bot may control a part of a vehicle, so the name is taken from the root of the
        // object tree.
        world::IObject* root = vehicle != nullptr ? world::getRootParent(vehicle) : nullptr;
        IAIGameQueries* game = gameQueries();
        // A bot on foot controls his own soldier.
        if (root == nullptr || (game != nullptr && game->isSoldier(root)))
            return "NoVehicle";
        return root->getName();
    });

auto s_getBotKit = consoleInstanceCommand(methods(), "getBotKit", &queries, [](SmartFunctionContainer&, uint32_t index) {
    ai::KitType kit = ai::KitType(0);
    // The cast gives null both for a missing bot and for a bot that is not a BotMain, so both
    // answer with the first kit. The extraction operator is called by its qualified name, which
    // makes sure the one in ai is used.
    if (const auto* bot = dynamic_cast<const BotMain*>(botAt(index))) {
        std::istringstream in(bot->getKit());
        // A kit name the game does not know reads as the first kit.
        if (!ai::operator>>(in, kit) || kit < 0 || kit >= ai::c_kitTypeCount)
            kit = ai::KitType(0);
    }
    return kit;
});

auto s_getBotBehaviourList = consoleInstanceCommand(
    methods(), "getBotBehaviourList", &queries, [](SmartFunctionContainer&, int index) -> std::string {
        // The index is signed in this command, so negative values are sorted out before the cast
        // to unsigned.
        const auto* bot = index >= 0 ? dynamic_cast<const BotMain*>(botAt(uint32_t(index))) : nullptr;
        if (bot == nullptr)
            return "NoBot";
        BotBehaviourManager* registry = BotBehaviourManager::getInstance();
        std::string text;
        // Ids run from 0 to the bot's own count. Without a registry the lines still appear, with
        // an id and an empty name.
        for (int32_t id = 0; id < bot->getBehaviourCount(); ++id)
            text += std::to_string(id) + " " + (registry != nullptr ? registry->getBehaviourName(id) : std::string()) +
                    "\n";
        return text;
    });

auto s_getBehaviourInfo = consoleInstanceCommand(
    methods(), "getBehaviourInfo", &queries,
    [](SmartFunctionContainer&, uint32_t behaviourId, uint32_t index) -> std::string {
        auto* bot = dynamic_cast<BotMain*>(botAt(index));
        if (bot == nullptr)
            return "NoBot";
        // Clearing the top bit keeps the id from turning negative in the signed type: 4294967295
        // becomes 2147483647.
        const int32_t id = int32_t(behaviourId & 0x7fffffffu);
        BotBehaviour* behaviour = bot->getBehaviour(id);
        if (behaviour == nullptr)
            return "0 0\n";
        std::ostringstream text;
        // The kept urgency is read before the new one is computed, so the answer shows the value
        // from before this query even if computing replaces it. The new value is printed first and
        // the kept one second.
        const float kept = behaviour->getUrgency(bot->getBotNumber());
        text << behaviour->computeUrgency(bot->getBotNumber(), true, bot->getDecisionWeight(id)) << " " << kept
             << "\n";
        return text.str();
    });

// 0 is the answer for a missing bot, but it is also the first id in getBotBehaviourList, so check
// that the bot exists before relying on it.
auto s_getActiveBehaviour =
    consoleInstanceCommand(methods(), "getActiveBehaviour", &queries, [](SmartFunctionContainer&, uint32_t index) {
        const auto* bot = dynamic_cast<const BotMain*>(botAt(index));
        return bot != nullptr ? int(bot->getCurrentBehaviourId()) : 0;
    });

// The strategic AIs keep no strategy entries yet: every index is past their end.
auto s_getStrategyHeat = consoleInstanceCommand(methods(), "getStrategyHeat", &queries,
                                                [](SmartFunctionContainer&, uint32_t strategy, int side) {
                                                    if (strategicAI(side) != nullptr)
                                                        debug("Didn't find strategy with id: " +
                                                              std::to_string(strategy));
                                                    return Vec2();
                                                });

auto s_listSAIStrategies = consoleInstanceCommand(methods(), "listSAIStrategies", &queries,
                                                  [](SmartFunctionContainer&, int side) -> std::string {
                                                      // An existing strategic AI gives an empty text and a
                                                      // missing one gives "0", so the two cases can be
                                                      // told apart.
                                                      return strategicAI(side) != nullptr ? "" : "0";
                                                  });

auto s_getActiveStrategy = consoleInstanceCommand(
    methods(), "getActiveStrategy", &queries, [](SmartFunctionContainer&, int side) -> std::string {
        // Both paths answer "0" and both warn; the wording of the warning shows whether the AI or
        // its strategy is missing.
        if (strategicAI(side) == nullptr)
            return "0";
        warn("Error: No active strategy for side " + std::to_string(side));
        return "0";
    });

// The parameters after the manager are the command's arguments, in this order. They go to the
// manager unchecked, and its answer comes back unchanged.
auto s_addPlacement = consoleInstanceCommand(
    methods(), "addPlacement", &placements,
    [](BotPlacementManager& manager, const std::string& name, const Vec3& position, const Vec3& rotation,
       const std::string& firstText, int side, const std::string& secondText) {
        return manager.addPlacement(name, position, rotation, firstText, side, secondText);
    });

auto s_spawnBot = consoleInstanceCommand(methods(), "spawnBot", &placements,
                                         [](BotPlacementManager& manager, int side) { return manager.spawnBot(side); });

} // namespace aiQueryConsole
} // namespace

} // namespace tovi::tw::AI
