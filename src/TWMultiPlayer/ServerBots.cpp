// The game server's bot players as the AI sees them: the reports of their
// spawns, vehicles and deaths, and the bots that fill a round on an AI level.
#include "TWMultiPlayer/ServerBots.h"

#include <algorithm>

#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/BotPlacementManager.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AIStrategicMap/BotSpawner.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/WorldServices.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerHost.h"

namespace tovi::tw {

using namespace kov2;

namespace serverBotsLocal {

constexpr const char* c_serverBotsSource = "TWMultiPlayer\\GameServer";
// A round never makes more bots in one tick than there are player ids.
constexpr int32_t c_maxBotsPerTick = 256;

IAIObject* equipmentOf(world::IPlayer* player)
{
    world::IObject* vehicle = player->getVehicle();
    return vehicle != nullptr ? AI::aiObjectOf(world::getRootParent(vehicle)) : nullptr;
}

} // namespace serverBotsLocal

bool ServerBots::isBot(world::IPlayer* player) { return player != nullptr && player->testFlags(world::c_playerIsAi); }

IBotManager* ServerBots::botManager()
{
    if (world::aiMain == nullptr || !world::aiMain->isActive())
        return nullptr;
    return IBotManager::getInstance();
}

void ServerBots::reportSpawned(world::IPlayer* player)
{
    if (IBotManager* bots = botManager(); bots != nullptr && isBot(player))
        bots->onBotSpawned(player->getId());
}

void ServerBots::reportEquipmentChanged(world::IPlayer* player)
{
    if (IBotManager* bots = botManager(); bots != nullptr && isBot(player))
        bots->onEquipmentChanged(player->getId(), serverBotsLocal::equipmentOf(player));
}

void ServerBots::reportKilled(world::IPlayer* player)
{
    IBotManager* bots = botManager();
    if (bots == nullptr || !isBot(player))
        return;
    bots->onBotKilled(player->getId());
    // A running strategic AI of the side queues its dead for a group and a
    // kit; without one a dead bot takes the spawner's choice and spawns again
    // after its delay.
    TWPlayer* game = TWPlayer::from(player);
    AIMain* main = AIMain::getInstance();
    if (game == nullptr || (main != nullptr && main->isSAIEnabled() && main->getSAI(game->getTeam()) != nullptr))
        return;
    const IAISettings* settings = IAISettings::getInstance();
    if (game != nullptr && game->getSpawnGroup() <= 0 && (settings == nullptr || settings->isRespawnAllowed()))
        game->setSpawnGroup(BotSpawner::chooseSpawnGroup(game->getTeam()));
}

void ServerBots::removeFromAI(world::IPlayer* player)
{
    if (isBot(player) && world::aiMain != nullptr)
        world::aiMain->removeBot(player->getId());
}

void ServerBots::askToGiveWay(world::IPlayer* player, world::IPlayer* botPlayer)
{
    if (IBotManager* bots = botManager(); bots != nullptr && player != nullptr && !isBot(player) && isBot(botPlayer))
        bots->onPlayerUsedBotVehicle(player, botPlayer);
}

int32_t ServerBots::botLimit(int32_t maxBots, float share)
{
    if (maxBots < 0)
        return maxBots;
    return int32_t(float(maxBots) * std::clamp(share, 0.0f, 1.0f));
}

// While the server has room and the AI wants more bots: one bot at a time on
// the team the ratios choose. In the countdown a waiting placement of that
// team makes the bot itself.
void ServerBots::autoSpawnBots(ServerHost& host, bool countdown, const CreateBotPlayer& createPlayer)
{
    if (!host.game().isAiLevel() || !host.round().autoSpawnBots || world::playerManager == nullptr)
        return;
    IBotManager* bots = ServerBots::botManager();
    IAISettings* settings = IAISettings::getInstance();
    // Without a running AI no bot could be made: nothing is tried, nothing is reported every tick.
    if (bots == nullptr || settings == nullptr)
        return;
    const int32_t maxBots = botLimit(settings->getMaxBotCount(), host.round().percentageOfBots);
    for (int32_t made = 0; made < serverBotsLocal::c_maxBotsPerTick; ++made) {
        const int32_t players = world::playerManager->getPlayerCount();
        // At or above the maximum: bots that the console added count too.
        if (players >= host.game().getMaxNrOfPlayers() || int32_t(bots->getBotCount()) >= maxBots)
            return;
        const int32_t team =
            world::playerManager->chooseTeam(host.round().teamRatio[0], host.round().teamRatio[1]);
        if (countdown)
            if (BotPlacementManager* placements = BotPlacementManager::getInstance();
                placements != nullptr && placements->getQueueLength(team) > 0) {
                placements->spawnBot(team);
                continue;
            }
        const std::string name = host.game().getRandomName(team);
        // The creation hands the player to the AI, which gives it its bot.
        const int32_t id = createPlayer(name, team);
        if (id < 0)
            return;
        DebugMessage(DTDebug, serverBotsLocal::c_serverBotsSource, __LINE__)
            << "XXNNXX: Auto spawned bot " << name << " " << world::playerManager->getPlayerCount() << " "
            << host.game().getMaxNrOfPlayers();
    }
}

} // namespace tovi::tw
