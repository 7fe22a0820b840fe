// The commands of the console object AI, in registration order: init, kill
// and reset, then the pathfinding maps and searches, and last the bot and
// strategy queries and the placements. kill and reset always
// run; the rest follow with their targets (the AI console, the pathfinding
// facade's two sides).
#include <cmath>
#include <cstdint>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "AI/AIConsole.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIStreamOperators.h"
#include "AI/AIWaypointRows.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AI/BotPlacementManager.h"
#include "AI/IAIPathfindingSetup.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AI/SAI.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AIStrategic/Strategy.h"
#include "AIStrategic/StrategyManager.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2 {

// "x/y/z": each read as a real number and truncated; a missing one is 0.
template <>
struct ConsoleType<tw::ai::MapPos> {
    static const char* name() { return "ai::MapPos"; }
    static bool parse(const std::string& text, tw::ai::MapPos& value)
    {
        int32_t parts[3] = {0, 0, 0};
        std::istringstream in(text);
        for (int32_t& part : parts) {
            double number = 0.0;
            if (!(in >> number))
                break;
            part = tw::AI::truncateToInt32(float(number));
            // Skips one separator without looking at it, so "4.9/-2/7" and "4.9 -2 7" both give 4,
            // -2, 7. At the end of the text the next read fails and ends the loop: "5" gives 5, 0,
            // 0.
            in.get();
        }
        value = tw::ai::MapPos(parts[0], parts[1], parts[2]);
        // Parsing never reports failure. Text that does not start with a number becomes 0, 0, 0,
        // so a command taking a MapPos cannot tell bad input from the origin.
        return true;
    }
    static void format(std::string& out, const tw::ai::MapPos& value)
    {
        std::ostringstream text;
        text << value;
        out += text.str();
    }
};

template <>
struct ConsoleType<std::vector<uint32_t>> {
    static const char* name() { return "std::vector<kov2::uint>"; }
    static bool parse(const std::string& text, std::vector<uint32_t>& value)
    {
        std::istringstream in(text);
        // Emptied before reading, so that nothing the vector held earlier can end up among the
        // numbers of this text.
        value.clear();
        tw::ai::readNumberList(in, value);
        return true;
    }
    static void format(std::string& out, const std::vector<uint32_t>& value)
    {
        // The separator goes before each number but the first: 3, 5 and 8 append "3/5/8", and an
        // empty vector appends nothing.
        for (size_t i = 0; i < value.size(); ++i)
            out += (i == 0 ? "" : "/") + std::to_string(value[i]);
    }
};

template <>
struct ConsoleType<std::list<Vec2>> {
    static const char* name() { return "std::list<Vec2>"; }
    static bool parse(const std::string& text, std::list<Vec2>& value)
    {
        std::istringstream in(text);
        value.clear();
        tw::ai::readPointList(in, value);
        return true;
    }
    // Writes the number of points, not the points: a list of three prints as "3". The output is
    // for reading and cannot be parsed back into the list.
    static void format(std::string& out, const std::list<Vec2>& value) { out += std::to_string(value.size()); }
};

} // namespace tovi::kov2

namespace tovi::tw::AI {

namespace {
namespace aIConsoleCommandsLocal {

using namespace tovi::kov2;

constexpr const char* c_aiConsoleCommandsSource = "AI\\AIConsole";

// The query commands in the second half fetch the same list through ACOAI, so both halves add to
// one console object.
ConsoleMethodList& methods() { return aiConsoleMethods(ACOAI); }

const AIConsoleObjectInfo& c_object = c_aiConsoleObjects[ACOAI];
// Statics of one source file are initialised from top to bottom and destroyed in reverse, so the
// scope, standing above the commands, exists before the first of them is made and outlives them
// all.
ConsoleObjectScope s_scope(c_object.name, c_object.access);

AIConsole* console() { return AIConsole::getInstance(); }
IAIPathfinding* pathfinding() { return IAIPathfinding::getInstance(); }
IAIPathfindingSetup* setup() { return IAIPathfindingSetup::getInstance(); }

// __LINE__ is the line of this helper, not of its caller, so all warnings sent through it carry
// the same line number and are told apart by their text.
void warn(const std::string& text) { DebugMessage(DTWarning, c_aiConsoleCommandsSource, __LINE__) << text; }
void report(const std::string& text) { DebugMessage(DTDebug, c_aiConsoleCommandsSource, __LINE__) << text; }

// The pathfinding, or null after "Error while <what>: No active pathfinding".
IAIPathfinding* active(const char* what)
{
    // Both sides of the pathfinding have to exist. If either one is missing the warning is printed
    // and the result is null, so a caller that got a facade may use setup() without testing it
    // again.
    IAIPathfinding* facade = pathfinding();
    if (facade == nullptr || setup() == nullptr)
        warn(std::string("Error while ") + what + ": No active pathfinding");
    return setup() != nullptr ? facade : nullptr;
}

bool vehicleInRange(IAIPathfinding& facade, int32_t vehicle)
{
    // With five vehicles the ids 0 to 4 pass; -1 and 5 do not.
    return vehicle >= 0 && vehicle < facade.getNVehicles();
}

// A used vehicle of the facade; false after its warning.
bool usedVehicle(IAIPathfinding& facade, int32_t vehicle, const std::string& invalid)
{
    // The range is tested first, so the facade is asked about use only for an id it has. The
    // caller words the range warning, since the commands phrase it differently; the text for an
    // unused vehicle is fixed.
    if (!vehicleInRange(facade, vehicle)) {
        warn(invalid);
        return false;
    }
    if (!facade.isVehicleUsed(vehicle)) {
        warn("Vehicle is not used");
        return false;
    }
    return true;
}

std::string searchMapRange(IAIPathfinding& facade, int32_t number)
{
    // Both bounds are inclusive: asking for 7 while there are four maps gives "Invalid searchmap
    // id: 7. Must be [0,3]".
    return "Invalid searchmap id: " + std::to_string(number) + ". Must be [0," +
           std::to_string(facade.getNSearchMaps() - 1) + "]";
}

// The AI main object runs over the managers: deleting them under it would
// leave it with dangling pointers.
bool aiMainRuns(const char* command)
{
    // An AI main object that exists but is not active does not block the command; the refusal
    // needs both.
    AIMain* main = AIMain::getInstance();
    if (main == nullptr || !main->isActive())
        return false;
    warn(std::string("Refused AI.") + command + ": the AI is running and uses the AI's managers");
    return true;
}

// Commands are registered as a side effect of initialising these variables. The order of the
// definitions is therefore the registration order, and moving one moves its command.
auto s_init = consoleInstanceCommand(methods(), "init", &console, [](AIConsole&, int) { AI::initAIMain(); },
                                     consoleDefaults(0));
// Made with consoleCommand and no target, so it can run after AI.kill has deleted the console and
// bring a new one back. A refused call returns an empty text, as aiMainRuns has already printed
// the reason.
auto s_reset = consoleCommand(methods(), "reset", [] { return aiMainRuns("reset") ? std::string() : AI::reset(); });
auto s_kill = consoleCommand(methods(), "kill", [] { return aiMainRuns("kill") ? std::string() : AI::kill(); });

// --- the AI's share of the frame ------------------------------------------------------

AIMain* mainObject() { return AIMain::getInstance(); }

// A property pairs a getter with a setter under one console name. Those bound to mainObject act on
// the AIMain that exists at the time of the call, so no value is kept here.
auto s_aiSystemQuotient = consoleInstanceProperty(
    methods(), "aiSystemQuotient", &mainObject, [](AIMain& main) { return main.getSystemQuotient(); },
    [](AIMain& main, double quotient) { main.setSystemQuotient(quotient); });
auto s_setAISystemComponentsQuotient =
    consoleInstanceCommand(methods(), "setAISystemComponentsQuotient", &mainObject,
                           [](AIMain& main, uint32_t botManager, uint32_t sai) { main.setComponentQuotients(botManager, sai); });
auto s_getBotManagerQuotient = consoleInstanceCommand(methods(), "getBotManagerQuotient", &mainObject,
                                                      [](AIMain& main) { return main.getBotManagerQuotient(); });
auto s_getSAIQuotient =
    consoleInstanceCommand(methods(), "getSAIQuotient", &mainObject, [](AIMain& main) { return main.getSAIQuotient(); });
auto s_saiMapXDimension = consoleInstanceProperty(
    methods(), "saiMapXDimension", &mainObject, [](AIMain& main) { return int(main.getSAIMapXDimension()); },
    [](AIMain& main, int cells) { main.setSAIMapXDimension(cells); });
auto s_saiMapYDimension = consoleInstanceProperty(
    methods(), "saiMapYDimension", &mainObject, [](AIMain& main) { return int(main.getSAIMapYDimension()); },
    [](AIMain& main, int cells) { main.setSAIMapYDimension(cells); });
auto s_botStatisticUpdateSpeed = consoleInstanceProperty(
    methods(), "botStatisticUpdateSpeed", &mainObject, [](AIMain& main) { return main.getBotStatisticUpdateSpeed(); },
    [](AIMain& main, double seconds) { main.setBotStatisticUpdateSpeed(seconds); });

// --- bots -----------------------------------------------------------------------------

BotManager* bots() { return BotManager::getManager(); }

auto s_getBotCount = consoleInstanceCommand(methods(), "getBotCount", &bots, [](BotManager& m) { return m.getBotCount(); });
auto s_getNumberOfActiveBots = consoleInstanceCommand(methods(), "getNumberOfActiveBots", &bots,
                                                      [](BotManager& m) { return m.getNumberOfActiveBots(); });
auto s_getNumberOfDeactivedBots = consoleInstanceCommand(methods(), "getNumberOfDeactivedBots", &bots,
                                                         [](BotManager& m) { return m.getNumberOfDeactivatedBots(); });
// The checks both add-bot commands share, in their order; the player, or
// null after the first failing check's warning.
world::IPlayer* botPlayer(AIConsole& c, const std::string& name, int side, const std::string& moralAdmin,
                          const std::string& personality, const std::string* equipment)
{
    if (AIMain::getInstance() == nullptr) {
        warn("Error: No active AI Main");
        return nullptr;
    }
    // Sides 0, 1 and 2 are accepted here, whereas the strategic queries further down accept 1 and
    // 2 alone.
    if (side < 0 || side > 2) {
        warn("Error: Side is invalid: " + std::to_string(side));
        return nullptr;
    }
    IAISettings* settings = IAISettings::getInstance();
    // A negative behaviour count means that none has been set yet; a count of 0 passes.
    if (settings == nullptr || settings->getBehaviourCount() < 0) {
        warn("Error: Number of behaviours has to be set first");
        return nullptr;
    }
    world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr;
    if (player == nullptr) {
        warn("Error: Player '" + name + "' doesn't exist");
        return nullptr;
    }
    // A null equipment pointer skips this check, which is how addUnspawnedBot calls it, and so
    // does the word "NoEquipment". Any other name has to belong to an object, which also proves
    // that the object manager exists; addBot relies on that afterwards.
    if (equipment != nullptr && *equipment != "NoEquipment" &&
        (world::objectManager == nullptr || world::objectManager->getObjectByName(*equipment) == nullptr)) {
        warn("Error: Object '" + *equipment + "' doesn't exist");
        return nullptr;
    }
    if (!c.hasMoralAdmin(moralAdmin)) {
        warn("Error: BotMoralAdmin '" + moralAdmin + "' doesn't exist");
        return nullptr;
    }
    // This test is what lets addedBot copy the weights without checking for null. Keep it if the
    // order of the checks changes.
    if (c.getBehaviourModifiers(personality) == nullptr) {
        warn("Error: Personality '" + personality + "' doesn't exist");
        return nullptr;
    }
    return player;
}

// The new bot's index once added, else -1 after "Error while adding bot".
// The bot of the player takes the moral admin and personality named.
int addedBot(bool added, AIConsole& c, world::IPlayer* player, const std::string& moralAdmin,
             const std::string& personality)
{
    BotManager* manager = BotManager::getManager();
    // Callers pass on a failed step as added == false, so that the warning and the -1 are produced
    // in one place.
    if (!added || manager == nullptr) {
        warn("Error while adding bot");
        return -1;
    }
    if (Bot* bot = manager->getBotOfPlayerId(player->getId())) {
        const float* weights = c.getBehaviourModifiers(personality);
        // The bot gets its own copy, cut to the set's count: a set made for 12 behaviours hands
        // over 12 weights although its storage has room for the maximum. Copying the whole storage
        // would give the bot weights for behaviours that were not set up.
        bot->setCharacter(moralAdmin, std::vector<float>(weights, weights + c.getBehaviourModifierCount(personality)));
    }
    report("Successfully added bot");
    // The new bot is taken to be the last one in the manager: with six bots after the add, the
    // answer is 5. This holds as long as the manager appends.
    return int(manager->getBotCount()) - 1;
}

auto s_addBot = consoleInstanceCommand(
    methods(), "addBot", &console,
    [](AIConsole& c, const std::string& name, int side, const std::string& moralAdmin, const std::string& personality,
       const std::string& equipment) {
        world::IPlayer* player = botPlayer(c, name, side, moralAdmin, personality, &equipment);
        if (player == nullptr)
            return -1;
        // Not tested for null, because botPlayer has already refused the call when there is no AI
        // main object.
        AIMain* main = AIMain::getInstance();
        if (equipment != "NoEquipment") {
            // Putting the player into another vehicle is the game's; until it
            // offers that, a bot starts in the vehicle its player controls.
            IAIGameQueries* queries = gameQueries();
            world::IObject* object = world::objectManager->getObjectByName(equipment);
            // The player has to be in the vehicle before addBotForPlayer runs, since the bot takes
            // over what its player controls. If the game refuses, or no game queries are
            // installed, no bot is added and the command answers -1.
            if (queries == nullptr || !queries->enterVehicle(player, object)) {
                report("Not a PlayerControlObject!");
                return addedBot(false, c, player, moralAdmin, personality);
            }
        }
        return addedBot(main->addBotForPlayer(player, side), c, player, moralAdmin, personality);
    });
auto s_addUnspawnedBot = consoleInstanceCommand(
    methods(), "addUnspawnedBot", &console,
    [](AIConsole& c, const std::string& name, int side, const std::string& moralAdmin,
       const std::string& personality) {
        // Null stands for "no equipment argument", so the object check is skipped while the other
        // checks run just as for addBot.
        world::IPlayer* player = botPlayer(c, name, side, moralAdmin, personality, nullptr);
        if (player == nullptr)
            return -1;
        return addedBot(AIMain::getInstance()->addBot(player, side, std::string()), c, player, moralAdmin,
                        personality);
    });
// Takes the id of the player, unlike updateBot, killBotId and botGiveOrder, which take the index
// of the bot in the manager.
auto s_deactivateBot = consoleInstanceCommand(methods(), "deactivateBot", &mainObject,
                                              [](AIMain& main, int playerId) { return main.removeBot(playerId); });

// The bot at the index, or null after the warnings.
Bot* consoleBot(int index)
{
    BotManager* manager = bots();
    if (manager == nullptr)
        warn("No active botmanager");
    // The sign is tested before the cast, because -1 would turn into the index 4294967295. Without
    // a manager both warnings appear, first the missing manager and then the illegal id.
    Bot* bot = manager != nullptr && index >= 0 ? manager->getBotOrNull(uint32_t(index)) : nullptr;
    if (bot == nullptr)
        warn("Error: Illegal bot id");
    return bot;
}

auto s_updateBot = consoleInstanceCommand(methods(), "updateBot", &console, [](AIConsole&, int index) {
    // The command is bound to the console rather than to AIMain, so that this code still runs, and
    // can say what is missing, when there is no AI main object. Several commands below follow the
    // same pattern.
    if (AIMain::getInstance() == nullptr) {
        warn("Error: No active AI Main");
        return;
    }
    if (Bot* bot = consoleBot(index)) {
        if (bot->setupForEquipment())
            report("Successfully updated bot");
        else
            warn("Error while updating bot");
    }
});

// The game kills the bot's player; the text tells how it went.
std::string killBot(Bot* bot, const std::string& name, uint32_t index)
{
    IAIGameQueries* queries = gameQueries();
    // A negative player id means that the bot has no player, and the game is not asked then. No
    // game queries, no player and a refusal by the game all end in the same "Failed to kill" text.
    const bool killed = queries != nullptr && bot->getPlayerId() >= 0 && queries->killPlayer(bot->getPlayerId());
    return killed ? "Bot " + name + " id: " + std::to_string(index) + " has been killed."
                  : "Failed to kill bot " + name + " id: " + std::to_string(index) + ".";
}

auto s_killBotId = consoleInstanceCommand(methods(), "killBotId", &console, [](AIConsole&, int index) -> std::string {
    BotManager* manager = bots();
    if (manager == nullptr)
        return "No active BotManager found.";
    // Looks the bot up directly instead of through consoleBot, because this command returns its
    // error as its result and would otherwise print warnings as well.
    Bot* bot = index >= 0 ? manager->getBotOrNull(uint32_t(index)) : nullptr;
    if (bot == nullptr)
        return "Failed to find bot with id: " + std::to_string(index) + ".";
    return killBot(bot, bot->getPlayerName(), uint32_t(index));
});
auto s_killBotName =
    consoleInstanceCommand(methods(), "killBotName", &console, [](AIConsole&, const std::string& name) -> std::string {
        BotManager* manager = bots();
        if (manager == nullptr)
            return "No active BotManager found.";
        // The name has to match exactly, including upper and lower case, and the first match ends
        // the search. Slots without a bot are skipped, and the slot number found is the id shown
        // in the answer.
        for (uint32_t i = 0; i < manager->getBotCount(); ++i)
            if (Bot* bot = manager->getBotOrNull(i); bot != nullptr && bot->getPlayerName() == name)
                return killBot(bot, name, i);
        return "Failed to find bot with name: " + name + ". Check caps.";
    });
auto s_killAllBots = consoleInstanceCommand(methods(), "killAllBots", &console, [](AIConsole&) {
    BotManager* manager = bots();
    if (manager == nullptr) {
        warn("No active BotManager found.");
        return;
    }
    IAIGameQueries* queries = gameQueries();
    // With no game queries the loop condition is false from the start and the command ends without
    // a message. Empty slots and bots without a player are passed over, and the results of the
    // individual kills are not reported.
    for (uint32_t i = 0; i < manager->getBotCount() && queries != nullptr; ++i)
        if (Bot* bot = manager->getBotOrNull(i); bot != nullptr && bot->getPlayerId() >= 0)
            queries->killPlayer(bot->getPlayerId());
});
auto s_botGiveOrder = consoleInstanceCommand(
    methods(), "botGiveOrder", &console,
    [](AIConsole& c, int index, const std::string& behaviour, const std::string& personality) {
        const IAISettings* settings = IAISettings::getInstance();
        if (settings == nullptr || settings->getBehaviourCount() < 0) {
            warn("Error: Number of behaviours must be set first");
            return;
        }
        Bot* bot = consoleBot(index);
        if (bot == nullptr)
            return;
        BotBehaviourManager* registry = BotBehaviourManager::getInstance();
        // A missing registry gives -1, just as an unknown name is expected to give a negative id,
        // so both lead to the same warning.
        const int32_t id = registry != nullptr ? registry->getBehaviourId(behaviour) : -1;
        if (id < 0) {
            warn("Error: Behaviour '" + behaviour + "' doesn't exist");
            return;
        }
        // The personality is looked up among the console's behaviour-modifier sets, the same store
        // that addBot uses.
        const float* weights = c.getBehaviourModifiers(personality);
        if (weights == nullptr) {
            warn("Error: Behaviour modifiers '" + personality + "' doesn't exist");
            return;
        }
        // Builds a fresh vector from the set, limited to the set's count, so the order does not
        // point into weights that clearAll may free.
        bot->receiveOrder(std::vector<float>(weights, weights + c.getBehaviourModifierCount(personality)), id);
    });
// The default belongs to the last parameter: a script may leave out the third vector, which is
// then a default Vec3.
auto s_botSetWaypointsPatrol = consoleInstanceCommand(
    methods(), "botSetWaypoints_Patrol", &console,
    [](AIConsole&, int index, float radius, int count, Vec3 first, Vec3 second, Vec3 third) {
        setPatrolWaypoint("botSetWaypoints_Patrol", index, radius, count, first, second, third, false);
    },
    consoleDefaults(Vec3()));
// Shares setPatrolWaypoint with the command above; the final flag, true here and false there, is
// what separates the two, next to the name passed along.
auto s_botSetWaypointsPatrol3d = consoleInstanceCommand(
    methods(), "botSetWaypoints_Patrol3d", &console,
    [](AIConsole&, int index, float radius, int count, Vec3 first, Vec3 second, Vec3 third) {
        setPatrolWaypoint("botSetWaypoints_Patrol3d", index, radius, count, first, second, third, true);
    },
    consoleDefaults(Vec3()));
// Mind the order of the arguments: the bot index comes last here, but first in botFlyTo and the
// patrol commands.
auto s_botMoveTo = consoleInstanceCommand(methods(), "botMoveTo", &console,
                                          [](AIConsole&, float radius, Vec3 position, int index) {
                                              moveBotTo(radius, position, index);
                                          });
auto s_botFlyTo = consoleInstanceCommand(
    methods(), "botFlyTo", &console,
    [](AIConsole&, int index, float first, float second, float third, Vec3 position) {
        flyBotTo(index, first, second, third, position);
    });

// --- the strategic AI and the debug display ------------------------------------------

void addSAIStrategy(int side, const std::string& name)
{
    AIMain* main = AIMain::getInstance();
    if (main == nullptr) {
        warn("Error: No active AI Main");
        return;
    }
    SAI* sai = main->getSAI(side);
    if (sai == nullptr) {
        warn("Error: No SAI available for side " + std::to_string(side));
        return;
    }
    StrategyManager* manager = StrategyManager::getInstance();
    // A missing strategy manager is treated like an unknown name, so the warning about the
    // strategy can also mean that there is no manager.
    Strategy* strategy = manager != nullptr ? manager->getStrategy(name) : nullptr;
    if (strategy == nullptr) {
        warn("Error: Strategy " + name + " doesn't exist");
        return;
    }
    sai->addStrategy(strategy);
}

// The first player's camera object; null when there is none.
kov2::world::IObject* firstPlayerCamera()
{
    // The list is tested for being empty before front() is called, which is undefined on an empty
    // container.
    if (kov2::world::playerManager == nullptr || kov2::world::playerManager->getPlayers().empty())
        return nullptr;
    kov2::world::IPlayer* player = kov2::world::playerManager->getPlayers().front();
    kov2::world::ICamera* camera = player != nullptr ? player->getCamera() : nullptr;
    // The callers read the absolute matrix, which they reach through IObject, so the camera is
    // asked for that interface. The result may be null, and both callers test it.
    return camera != nullptr ? static_cast<kov2::world::IObject*>(camera->queryInterface(kov2::world::c_iidObject))
                             : nullptr;
}

// The getter and setter are template arguments, not function arguments, so the lambdas below need
// no captures. A new AIMain switch takes one line, provided that its getter is a const method
// returning bool and its setter takes a bool.
template <bool (AIMain::*Get)() const, void (AIMain::*Set)(bool)>
auto mainSwitch(const char* name)
{
    return consoleInstanceProperty(
        methods(), name, &mainObject, [](AIMain& main) { return (main.*Get)(); },
        [](AIMain& main, bool on) { (main.*Set)(on); });
}

auto s_createSAI = consoleInstanceCommand(methods(), "createSAI", &mainObject, [](AIMain& main) { main.createSAIs(); });
auto s_saiEnable = mainSwitch<&AIMain::isSAIEnabled, &AIMain::setSAIEnabled>("saiEnable");
auto s_addSAIStrategy = consoleInstanceCommand(methods(), "addSAIStrategy", &console,
                                               [](AIConsole&, int side, const std::string& name) { addSAIStrategy(side, name); });
auto s_renderSide = consoleInstanceProperty(
    methods(), "renderSide", &mainObject, [](AIMain& main) { return int(main.getRenderSide()); },
    [](AIMain& main, int side) { main.setRenderSide(side); });
auto s_snoopBot = consoleInstanceProperty(
    methods(), "snoopBot", &mainObject, [](AIMain& main) { return int(main.getSnoopBot()); },
    [](AIMain& main, int bot) { main.setSnoopBot(bot); });
auto s_validateDataStructuresEnabled =
    mainSwitch<&AIMain::getValidateDataStructures, &AIMain::setValidateDataStructures>("validateDataStructuresEnabled");
auto s_showBotUrgencies = mainSwitch<&AIMain::getShowBotUrgencies, &AIMain::setShowBotUrgencies>("showBotUrgencies");
auto s_showBotSpawnCoord = mainSwitch<&AIMain::getShowBotSpawnCoord, &AIMain::setShowBotSpawnCoord>("showBotSpawnCoord");
auto s_showStrategies = mainSwitch<&AIMain::getShowStrategies, &AIMain::setShowStrategies>("showStrategies");
auto s_showSAIStats = mainSwitch<&AIMain::getShowSAIStats, &AIMain::setShowSAIStats>("showSAIStats");
auto s_showBotStats = mainSwitch<&AIMain::getShowBotStats, &AIMain::setShowBotStats>("showBotStats");
// Written out in full because the flag lives in the BotManager, while mainSwitch works on AIMain
// members alone.
auto s_showBotSense = consoleInstanceProperty(
    methods(), "showBotSense", &bots, [](BotManager& m) { return m.getShowBotSense(); },
    [](BotManager& m, bool on) { m.setShowBotSense(on); });
auto s_showStrategicAreas =
    mainSwitch<&AIMain::getShowStrategicAreas, &AIMain::setShowStrategicAreas>("showStrategicAreas");
auto s_showAll = consoleInstanceCommand(methods(), "showAll", &mainObject, [](AIMain& main, bool on) { main.showAll(on); });
auto s_showStrategic =
    consoleInstanceCommand(methods(), "showStrategic", &mainObject, [](AIMain& main, bool on) { main.showStrategic(on); });
auto s_showBot = consoleInstanceCommand(methods(), "showBot", &mainObject, [](AIMain& main, bool on) { main.showBot(on); });
// Without a player or a camera the answer is a default Vec3 and no warning, so it looks the same
// as a camera at that position.
auto s_getRendCameraPosition = consoleInstanceCommand(methods(), "getRendCameraPosition", &console, [](AIConsole&) {
    kov2::world::IObject* camera = firstPlayerCamera();
    return camera != nullptr ? camera->getAbsoluteMatrix().getTranslation() : Vec3();
});
auto s_getRendCameraRotation = consoleInstanceCommand(methods(), "getRendCameraRotation", &console, [](AIConsole&) {
    kov2::world::IObject* camera = firstPlayerCamera();
    // The angles are worked out from the camera's absolute matrix, so they are in world space and
    // include the rotation of whatever the camera is attached to.
    return camera != nullptr ? kov2::getRotationFromMatrix(camera->getAbsoluteMatrix()) : Vec3();
});
auto s_attachCamera = consoleInstanceProperty(
    methods(), "attachCamera", &mainObject, [](AIMain& main) { return main.isCameraAttached(); },
    [](AIMain& main, bool on) { main.setAttachCamera(on); });
auto s_attachCameraCycle =
    consoleInstanceCommand(methods(), "attachCameraCycle", &mainObject, [](AIMain& main) { main.attachCameraCycle(); });

// --- pathfinding maps and searches ----------------------------------------------------

auto s_numAStarResources = consoleInstanceProperty(
    methods(), "numAStarResources", &console,
    [](AIConsole&) {
        // Reading needs the facade and writing needs the setup side, so the getter and the setter
        // each test the side they use instead of calling active(), which asks for both.
        IAIPathfinding* facade = pathfinding();
        if (facade == nullptr)
            warn("Error while getNAStarResources: No active pathfinding");
        return facade != nullptr ? facade->getNAStarResources() : 0;
    },
    [](AIConsole&, int count) {
        if (setup() == nullptr) {
            warn("Error while setNStarResources: No active pathfinding");
            return;
        }
        // A negative count has to be stopped before the cast below: -1 would become 4294967295
        // resources.
        if (count < 0) {
            warn("Refused numAStarResources " + std::to_string(count) + ": the count cannot be negative");
            return;
        }
        setup()->setNAStarResources(uint32_t(count));
    });
// The three count queries answer 0 after the warning when the pathfinding is missing, so a script
// cannot tell that from an empty setup by the number alone.
auto s_getNSearchMaps = consoleInstanceCommand(methods(), "getNSearchMaps", &console, [](AIConsole&) {
    IAIPathfinding* facade = active("getNSearchMaps");
    return facade != nullptr ? facade->getNSearchMaps() : 0;
});
auto s_getNSearchTypes = consoleInstanceCommand(methods(), "getNSearchTypes", &console, [](AIConsole&) {
    IAIPathfinding* facade = active("getNSearchTypes");
    return facade != nullptr ? facade->getNSearchTypes() : 0;
});
auto s_getNVehicles = consoleInstanceCommand(methods(), "getNVehicles", &console, [](AIConsole&) {
    IAIPathfinding* facade = active("getNVehicles");
    return facade != nullptr ? facade->getNVehicles() : 0;
});
// Bound to the facade itself, so it does not go through active() and prints none of its warnings.
// The position is read by ConsoleType<ai::MapPos> above, which cuts fractions off.
auto s_checkStrategicPositionForAll =
    consoleInstanceCommand(methods(), "checkStrategicPositionForAll", &pathfinding,
                           [](IAIPathfinding& facade, const ai::MapPos& pos) {
                               return facade.checkStrategicPositionForAll(pos);
                           });
auto s_aiMeshRendering = consoleInstanceProperty(
    methods(), "aiMeshRendering", &setup, [](IAIPathfindingSetup& s) { return s.getAIMeshRendering(); },
    [](IAIPathfindingSetup& s, bool on) { s.setAIMeshRendering(on); });

// The bit is a template argument so that the captureless lambdas can use it. The five properties
// below take the bits 0 to 4, one each; two properties with the same number would switch the same
// drawing.
template <int Bit>
auto renderingBit(const char* name)
{
    return consoleInstanceProperty(
        methods(), name, &setup, [](IAIPathfindingSetup& s) { return s.getMapRenderingBit(Bit); },
        [](IAIPathfindingSetup& s, bool on) { s.setMapRenderingBit(Bit, on); });
}
auto s_mapLandscapeRendering = renderingBit<0>("mapLandscapeRendering");
auto s_mapFloodingRendering = renderingBit<1>("mapFloodingRendering");
auto s_mapObjectsRendering = renderingBit<2>("mapObjectsRendering");
auto s_mapTriRemovalRendering = renderingBit<3>("mapTriRemovalRendering");
auto s_mapObjectLocalRendering = renderingBit<4>("mapObjectLocalRendering");

// Here the interface's methods are bound directly, without a lambda. The command's parameters and
// result then follow the method's signature, so changing that signature in IAIPathfindingSetup
// also changes what scripts have to pass.
auto s_setSearchMapMaxSlope = consoleInstanceCommand(methods(), "setSearchMapMaxSlope", &setup,
                                                     &IAIPathfindingSetup::setSearchMapMaxSlope);
auto s_getSearchMapMaxSlope = consoleInstanceCommand(methods(), "getSearchMapMaxSlope", &setup,
                                                     &IAIPathfindingSetup::getSearchMapMaxSlope);
auto s_setWaterDepth = consoleInstanceCommand(methods(), "setWaterDepth", &setup, &IAIPathfindingSetup::setWaterDepth);
auto s_getWaterDepth = consoleInstanceCommand(methods(), "getWaterDepth", &setup, &IAIPathfindingSetup::getWaterDepth);
auto s_setWaterCutOffDepth = consoleInstanceCommand(methods(), "setWaterCutOffDepth", &setup,
                                                    &IAIPathfindingSetup::setWaterCutOffDepth);
auto s_getWaterCutOffDepth = consoleInstanceCommand(methods(), "getWaterCutOffDepth", &setup,
                                                    &IAIPathfindingSetup::getWaterCutOffDepth);
auto s_setBrush = consoleInstanceCommand(methods(), "setBrush", &setup, &IAIPathfindingSetup::setBrush);
auto s_getBrush = consoleInstanceCommand(methods(), "getBrush", &setup, &IAIPathfindingSetup::getBrush);
auto s_compileAIMeshes = consoleInstanceCommand(methods(), "compileAIMeshes", &setup,
                                                &IAIPathfindingSetup::compileAIMeshes);
auto s_pathfindingDebugLevel = consoleInstanceProperty(
    methods(), "pathfindingDebugLevel", &setup, [](IAIPathfindingSetup& s) { return s.getPathfindingDebugLevel(); },
    [](IAIPathfindingSetup& s, uint32_t level) { s.setPathfindingDebugLevel(level); });

auto s_getVehicleName = consoleInstanceCommand(methods(), "getVehicleName", &console, [](AIConsole&, int vehicle) {
    IAIPathfinding* facade = active("getVehicleName");
    if (facade == nullptr)
        return std::string();
    // The complaint is returned as the command's result and not sent as a warning, so a caller
    // receives it in place of a name.
    if (!vehicleInRange(*facade, vehicle))
        return std::string("Invalid vehicle id");
    // An unused vehicle still has a name to show and is merely marked, unlike in the two map name
    // queries below, which refuse it.
    return facade->getVehicleName(vehicle) + (facade->isVehicleUsed(vehicle) ? "" : " (Not used)");
});

// Holds the checks for both map name queries; the callable is reached only with a vehicle that is
// in range and used. What the caller passes as the first argument appears in the warning about
// missing pathfinding.
template <class Name>
std::string vehicleMapName(const char* what, int vehicle, Name name)
{
    IAIPathfinding* facade = active(what);
    if (facade == nullptr)
        return std::string();
    if (!vehicleInRange(*facade, vehicle))
        return "Invalid vehicle id";
    if (!facade->isVehicleUsed(vehicle))
        return "Vehicle is not used";
    return name(*facade, vehicle);
}
auto s_getVehicleLocalMapName =
    consoleInstanceCommand(methods(), "getVehicleLocalMapName", &console, [](AIConsole&, int vehicle) {
        return vehicleMapName("getVehicleLocalMapName", vehicle,
                              [](IAIPathfinding& f, int v) { return f.getVehicleLocalMapName(v); });
    });
auto s_getVehicleStrategicMapName =
    consoleInstanceCommand(methods(), "getVehicleStrategicMapName", &console, [](AIConsole&, int vehicle) {
        return vehicleMapName("getVehicleStrategicMapName", vehicle,
                              [](IAIPathfinding& f, int v) { return f.getVehicleStrategicMapName(v); });
    });

auto s_addSearchType = consoleInstanceCommand(
    methods(), "addSearchType", &console,
    [](AIConsole&, const std::string& name, int map, int level) {
        IAIPathfinding* facade = active("addSearchType");
        if (facade == nullptr)
            return false;
        // -1 is the default and passes as "no particular map"; it goes on to addSearchType
        // unchanged. With three maps the accepted values are -1, 0, 1 and 2, while 3 and -2 get
        // the range warning.
        if (map != -1 && (map < 0 || map >= facade->getNSearchMaps())) {
            warn(searchMapRange(*facade, map));
            return false;
        }
        return setup()->addSearchType(name, map, level);
    },
    consoleDefaults(-1, -1));
auto s_addSearchMap = consoleInstanceCommand(
    methods(), "addSearchMap", &console,
    [](AIConsole&, const std::string& name, bool water, float depth, float slope, float brush, float clip1,
       float clip2, bool generation, int minLevel, int maxLevel) {
        // The AI main object is tested before the pathfinding, so with both missing the first
        // warning is the one shown.
        if (AIMain::getInstance() == nullptr) {
            warn("Error: No active AI Main");
            return;
        }
        if (setup() == nullptr) {
            warn("Error while adding search maps: No active pathfinding");
            return;
        }
        setup()->addSearchMap(name, water, depth, slope, brush, clip1, clip2, generation, minLevel, maxLevel);
    },
    consoleDefaults(0, 2));
auto s_clearMaps = consoleInstanceCommand(methods(), "clearMaps", &console, [](AIConsole&) {
    if (active("clearMaps") != nullptr)
        setup()->clearMaps();
});

// The three create commands for all vehicles differ in the setup method they call. The text that
// method returns is printed as a debug message and is not the result of the command.
template <class Create>
void createAll(const char* what, Create create)
{
    if (active(what) != nullptr)
        report(create(*setup()));
}
auto s_createAllMaps = consoleInstanceCommand(methods(), "createAllMaps", &console, [](AIConsole&) {
    createAll("create maps", [](IAIPathfindingSetup& s) { return s.createAllMaps(); });
});
auto s_createAllSearchMaps = consoleInstanceCommand(methods(), "createAllSearchMaps", &console, [](AIConsole&) {
    createAll("create search maps", [](IAIPathfindingSetup& s) { return s.createAllSearchMaps(); });
});
auto s_createAllSearchTypes = consoleInstanceCommand(methods(), "createAllSearchTypes", &console, [](AIConsole&) {
    createAll("create search types", [](IAIPathfindingSetup& s) { return s.createAllSearchTypes(); });
});

template <class Create>
void createFor(uint32_t vehicle, Create create)
{
    IAIPathfinding* facade = active("create maps");
    // The unsigned id is turned into a signed one for the range test: 4294967295 becomes -1 and is
    // refused as invalid. The create call runs only for a vehicle that passed, so the setup side
    // never gets an unused one from here.
    if (facade != nullptr && usedVehicle(*facade, int32_t(vehicle), "Invalid vehicleId"))
        report(create(*setup(), int32_t(vehicle)));
}
auto s_createMaps = consoleInstanceCommand(methods(), "createMaps", &console, [](AIConsole&, uint32_t vehicle) {
    createFor(vehicle, [](IAIPathfindingSetup& s, int32_t v) { return s.createMaps(v); });
});
auto s_createSearchMaps =
    consoleInstanceCommand(methods(), "createSearchMaps", &console, [](AIConsole&, uint32_t vehicle) {
        createFor(vehicle, [](IAIPathfindingSetup& s, int32_t v) { return s.createSearchMaps(v); });
    });
auto s_createSearchTypes =
    consoleInstanceCommand(methods(), "createSearchTypes", &console, [](AIConsole&, uint32_t vehicle) {
        createFor(vehicle, [](IAIPathfindingSetup& s, int32_t v) { return s.createSearchTypes(v); });
    });
auto s_validateMaps = consoleInstanceCommand(methods(), "validateMaps", &console, [](AIConsole&) {
    if (active("validateMaps") != nullptr)
        report(setup()->validateMaps());
});

// Prints the success text if the load returned true. A false result adds no message at this level,
// so silence after a load command means that it did not succeed.
template <class Load>
void load(const char* what, const char* success, Load run)
{
    if (active(what) != nullptr && run(*setup()))
        report(success);
}
auto s_loadMaps = consoleInstanceCommand(methods(), "loadMaps", &console, [](AIConsole&) {
    load("loading maps", "Successfully loaded maps", [](IAIPathfindingSetup& s) { return s.loadMaps(); });
});
auto s_loadSearchMaps = consoleInstanceCommand(methods(), "loadSearchMaps", &console, [](AIConsole&) {
    load("loading search maps", "Successfully loaded search maps",
         [](IAIPathfindingSetup& s) { return s.loadSearchMaps(); });
});
auto s_loadSearchTypes = consoleInstanceCommand(methods(), "loadSearchTypes", &console, [](AIConsole&) {
    load("loading search types", "Successfully loaded search types",
         [](IAIPathfindingSetup& s) { return s.loadSearchTypes(); });
});

bool smoothingVehicle(const char* what, uint32_t vehicle)
{
    // When this returns true, both sides of the pathfinding exist and the vehicle is in range and
    // used. The smoothing commands rely on that when they call setup() and pathfinding() without a
    // test of their own.
    IAIPathfinding* facade = active(what);
    return facade != nullptr &&
           usedVehicle(*facade, int32_t(vehicle), "Invalid vehicle number: " + std::to_string(vehicle));
}
auto s_setSmoothing =
    consoleInstanceCommand(methods(), "setSmoothing", &console, [](AIConsole&, uint32_t vehicle, uint32_t value) {
        if (smoothingVehicle("setSmoothing", vehicle))
            setup()->setSmoothing(int32_t(vehicle), int32_t(value));
    });
auto s_getSmoothing = consoleInstanceCommand(methods(), "getSmoothing", &console, [](AIConsole&, uint32_t vehicle) {
    // The pathfinding is touched only after the check has passed. A refused vehicle answers 0,
    // with the reason in the warning.
    return smoothingVehicle("getSmoothing", vehicle) ? uint32_t(pathfinding()->getSmoothing(int32_t(vehicle))) : 0u;
});
auto s_setSmoothingLevel = consoleInstanceCommand(
    methods(), "setSmoothingLevel", &console, [](AIConsole&, uint32_t vehicle, uint32_t level) {
        if (!smoothingVehicle("setSmoothingLevel", vehicle))
            return;
        const uint32_t low = pathfinding()->getVehicleMinLevel(int32_t(vehicle));
        const uint32_t high = pathfinding()->getVehicleMaxLevel(int32_t(vehicle));
        // Both limits belong to the range: for a vehicle with levels 1 to 4, level 4 is set and
        // level 5 is refused with "[1,4]". The limits are read per vehicle, so the same level may
        // suit one and not another.
        if (level < low || level > high) {
            warn("SmoothingLevel out of bounds, [" + std::to_string(low) + "," + std::to_string(high) + "]");
            return;
        }
        setup()->setSmoothingLevel(int32_t(vehicle), level);
    });
auto s_getSmoothingLevel =
    consoleInstanceCommand(methods(), "getSmoothingLevel", &console, [](AIConsole&, uint32_t vehicle) {
        return smoothingVehicle("getSmoothingLevel", vehicle) ? pathfinding()->getSmoothingLevel(int32_t(vehicle))
                                                                : 0u;
    });
// The costs arrive through ConsoleType<std::vector<uint32_t>> above, which accepts any text, so
// unreadable input reaches this command as a shorter or empty list and not as an error.
auto s_setLocalLevelCost = consoleInstanceCommand(
    methods(), "setLocalLevelCost", &console, [](AIConsole&, uint32_t vehicle, const std::vector<uint32_t>& costs) {
        if (smoothingVehicle("setLocalLevelCost", vehicle))
            setup()->setLocalLevelCost(int32_t(vehicle), costs);
    });
auto s_setMapSpawnPoints = consoleInstanceCommand(
    methods(), "setMapSpawnPoints", &console, [](AIConsole&, int map, const std::list<Vec2>& points) {
        // The warning calls the command "setSpawnpoints", which is the word to look for in a log,
        // not the registered name.
        IAIPathfinding* facade = active("setSpawnpoints");
        if (facade == nullptr)
            return;
        if (map < 0 || map >= facade->getNSearchMaps()) {
            warn(searchMapRange(*facade, map));
            return;
        }
        // The cast is harmless because negative map numbers were turned away above.
        setup()->setMapSpawnPoints(uint32_t(map), points);
    });

} // namespace aIConsoleCommandsLocal
} // namespace

} // namespace tovi::tw::AI

// --- the last commands: queries about bots and strategic AIs, and placements ----------
// They read the bot manager, the bots and the AI main object as they are now.
// A bot index without a bot answers "NoBot", 0 or 0/0/0; a side without a
// strategic AI answers with a warning and "0" or 0/0.

namespace tovi::tw::AI {

namespace {
namespace aiQueryConsole {

using namespace tovi::kov2;

// Messages of the queries carry this source name, which tells them apart from those of the
// commands above.
constexpr const char* c_querySource = "AI\\SmartFunctionContainer";

ConsoleMethodList& methods() { return aiConsoleMethods(ACOAI); }

// The container has no state; it serves as the target that lets the queries run. It is not deleted
// along with the AI console, so a query can be called while the AI is gone and has to test each
// manager it uses.
SmartFunctionContainer* queries() { return SmartFunctionContainer::getInstance(); }
BotPlacementManager* placements() { return BotPlacementManager::getInstance(); }

void debug(const std::string& text) { DebugMessage(DTDebug, c_querySource, __LINE__) << text; }
void warn(const std::string& text) { DebugMessage(DTWarning, c_querySource, __LINE__) << text; }

Bot* botAt(uint32_t index)
{
    // An index past the end and a missing manager both give null, so the queries need a single
    // test for "no such bot".
    IBotManager* bots = IBotManager::getInstance();
    return bots != nullptr ? bots->getBotOrNull(index) : nullptr;
}

world::IPlayer* playerOf(const Bot& bot)
{
    // A negative id stands for a bot without a player, and the player manager is not asked about
    // it.
    if (bot.getPlayerId() < 0 || world::playerManager == nullptr)
        return nullptr;
    return world::playerManager->getPlayerById(bot.getPlayerId());
}

// The side's strategic AI, or null after its warning.
SAI* strategicAI(int side)
{
    AIMain* main = AIMain::getInstance();
    // Sides other than 1 and 2 are refused before the main object is asked. A wrong side, a
    // missing AIMain and a side without a strategic AI share one warning.
    SAI* sai = main != nullptr && (side == 1 || side == 2) ? main->getSAI(side) : nullptr;
    if (sai == nullptr)
        warn("Error: No SAI available for side " + std::to_string(side));
    return sai;
}

auto s_getAllBots = consoleInstanceCommand(methods(), "getAllBots", &queries, [](SmartFunctionContainer&) {
    std::string text;
    IBotManager* bots = IBotManager::getInstance();
    for (uint32_t i = 0; bots != nullptr && i < bots->getBotCount(); ++i)
        if (Bot* bot = bots->getBotOrNull(i)) {
            // A bot that has a number is listed under it, any other under its slot: number 7 in
            // slot 2 prints 7, number -1 in slot 2 prints 2.
            const int32_t id = bot->getBotNumber() >= 0 ? bot->getBotNumber() : int32_t(i);
            text += std::to_string(id) + " " + bot->getPlayerName() + "\n";
        }
    return text;
});

auto s_getBotPosition =
    consoleInstanceCommand(methods(), "getBotPosition", &queries, [](SmartFunctionContainer&, uint32_t index) {
        Bot* bot = botAt(index);
        // The position is found step by step: from the bot to its current equipment, from there to
        // the information kept on it, and on to the AI object. A gap at any step ends in the
        // default Vec3.
        Information* info = bot != nullptr && informationManager != nullptr
                                ? informationManager->getInformation(bot->getCurrentEquipment())
                                : nullptr;
        AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
        // An AI object may be there without a game object behind it, so that is tested before the
        // position is asked for.
        return object != nullptr && object->getObject() != nullptr ? object->getPosition() : Vec3();
    });

auto s_getBotGoalPosition =
    consoleInstanceCommand(methods(), "getBotGoalPosition", &queries, [](SmartFunctionContainer&, uint32_t index) {
        Vec3 goal;
        Bot* bot = botAt(index);
        // When the bot has no goal a new Vec3 is returned instead of the local one, so whatever
        // the call may have written into it does not get out.
        if (bot == nullptr || !bot->getWaypointGoal(goal))
            return Vec3();
        return goal;
    });

auto s_getBotSide =
    consoleInstanceCommand(methods(), "getBotSide", &queries, [](SmartFunctionContainer&, uint32_t index) {
        debug("Getting bot side");
        Bot* bot = botAt(index);
        return bot != nullptr ? int(bot->getTeam()) : 0;
    });

auto s_getBotVitals =
    consoleInstanceCommand(methods(), "getBotVitals", &queries, [](SmartFunctionContainer&, uint32_t index) {
        debug("Getting bot vitals");
        Bot* bot = botAt(index);
        if (bot == nullptr) {
            debug("apa");
            return false;
        }
        // True means dead. A living bot and a missing bot both answer false; the extra debug
        // message is what sets the missing one apart.
        return bot->isDead();
    });

auto s_getBotVehicle = consoleInstanceCommand(
    methods(), "getBotVehicle", &queries, [](SmartFunctionContainer&, uint32_t index) -> std::string {
        Bot* bot = botAt(index);
        if (bot == nullptr)
            return "NoBot";
        world::IPlayer* player = playerOf(*bot);
        world::IObject* vehicle = player != nullptr ? player->getVehicle() : nullptr;
        // The player may control a part of a larger object, so the outermost parent is used: the
        // answer names the whole vehicle, not the seat or the mounted weapon.
        world::IObject* root = vehicle != nullptr ? world::getRootParent(vehicle) : nullptr;
        IAIGameQueries* game = gameQueries();
        // A bot on foot controls his own soldier.
        if (root == nullptr || (game != nullptr && game->isSoldier(root)))
            return "NoVehicle";
        return root->getName();
    });

auto s_getBotKit =
    consoleInstanceCommand(methods(), "getBotKit", &queries, [](SmartFunctionContainer&, uint32_t index) {
        ai::KitType kit = ai::KitType(0);
        Bot* bot = botAt(index);
        if (bot == nullptr)
            return kit;
        // The game knows the kit its player plays; a bot without a player has the one it was made with.
        IAIGameQueries* game = gameQueries();
        world::IPlayer* player = playerOf(*bot);
        // -1 stands for "not known" when there is no game interface or no player. It fails the
        // range test below, and the kit is then taken from what the bot was made with.
        const int32_t played = game != nullptr && player != nullptr ? game->getPlayerKit(player) : -1;
        // The range is tested before the cast, so a number from the game outside the known kits
        // does not become a KitType.
        if (played >= 0 && played < ai::c_kitTypeCount)
            return ai::KitType(played);
        if (const auto* made = dynamic_cast<const BotMain*>(bot)) {
            std::istringstream in(made->getKit());
            // A kit name the game does not know reads as the first kit.
            if (!ai::operator>>(in, kit) || kit < 0 || kit >= ai::c_kitTypeCount)
                kit = ai::KitType(0);
        }
        return kit;
    });

auto s_getBotBehaviourList = consoleInstanceCommand(
    methods(), "getBotBehaviourList", &queries, [](SmartFunctionContainer&, int index) -> std::string {
        // The cast to BotMain is needed for the behaviour count. It also gives null for a bot of
        // another class, which is then answered with "NoBot" like an empty slot.
        const auto* bot = index >= 0 ? dynamic_cast<const BotMain*>(botAt(uint32_t(index))) : nullptr;
        if (bot == nullptr)
            return "NoBot";
        BotBehaviourManager* registry = BotBehaviourManager::getInstance();
        std::string text;
        // One line per behaviour id, starting at 0. Without the registry the ids are still listed,
        // with nothing after the space.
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
        // Clears the top bit so that the signed id cannot be negative: 3 stays 3, and 0x80000003
        // becomes 3 as well.
        const int32_t id = int32_t(behaviourId & 0x7fffffffu);
        BotBehaviour* behaviour = bot->getBehaviour(id);
        if (behaviour == nullptr)
            return "0 0\n";
        std::ostringstream text;
        // Read before computeUrgency runs, so that it shows the value from before this query even
        // if the computation stores a new one. It is printed second, after the fresh value.
        const float kept = behaviour->getUrgency(bot->getBotNumber());
        text << behaviour->computeUrgency(bot->getBotNumber(), true, bot->getDecisionWeight(id)) << " " << kept
             << "\n";
        return text.str();
    });

auto s_getActiveBehaviour =
    consoleInstanceCommand(methods(), "getActiveBehaviour", &queries, [](SmartFunctionContainer&, uint32_t index) {
        const auto* bot = dynamic_cast<const BotMain*>(botAt(index));
        // 0 is also the id of the first behaviour, so the number alone does not show whether there
        // was a bot.
        return bot != nullptr ? int(bot->getCurrentBehaviourId()) : 0;
    });

auto s_getStrategyHeat = consoleInstanceCommand(methods(), "getStrategyHeat", &queries,
                                                [](SmartFunctionContainer&, uint32_t strategy, int side) {
                                                    float previous = 0.0f;
                                                    float heat = 0.0f;
                                                    SAI* sai = strategicAI(side);
                                                    // There are two ways to get 0/0 without a heat: a
                                                    // missing strategic AI, which strategicAI has
                                                    // already warned about, and an unknown strategy id,
                                                    // which gives a debug message. Otherwise the
                                                    // previous heat comes first and the current one
                                                    // second.
                                                    if (sai != nullptr && !sai->getStrategyHeat(strategy, previous, heat))
                                                        debug("Didn't find strategy with id: " +
                                                              std::to_string(strategy));
                                                    return Vec2(previous, heat);
                                                });

auto s_listSAIStrategies = consoleInstanceCommand(methods(), "listSAIStrategies", &queries,
                                                  [](SmartFunctionContainer&, int side) -> std::string {
                                                      SAI* sai = strategicAI(side);
                                                      return sai != nullptr ? sai->listStrategies() : "0";
                                                  });

auto s_getActiveStrategy = consoleInstanceCommand(
    methods(), "getActiveStrategy", &queries, [](SmartFunctionContainer&, int side) -> std::string {
        SAI* sai = strategicAI(side);
        if (sai == nullptr)
            return "0";
        // "0" is returned both for a side without a strategic AI and for one that has no active
        // strategy; the warnings differ.
        if (Strategy* strategy = sai->getActiveStrategy())
            return strategy->getName();
        warn("Error: No active strategy for side " + std::to_string(side));
        return "0";
    });

// The placement commands have the BotPlacementManager as their target, so they depend on neither
// the AI console nor the query container. Both arguments named as texts are handed on as they were
// typed.
auto s_addPlacement = consoleInstanceCommand(
    methods(), "addPlacement", &placements,
    [](BotPlacementManager& manager, const std::string& name, const Vec3& position, const Vec3& rotation,
       const std::string& firstText, int side, const std::string& secondText) {
        return manager.addPlacement(name, position, rotation, firstText, side, secondText);
    });

// The side is passed on without a check here, and the manager's return value is the answer of the
// command.
auto s_spawnBot = consoleInstanceCommand(methods(), "spawnBot", &placements,
                                         [](BotPlacementManager& manager, int side) { return manager.spawnBot(side); });

} // namespace aiQueryConsole
} // namespace

} // namespace tovi::tw::AI
