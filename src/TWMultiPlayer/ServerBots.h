/*
 * What the game server tells the AI about its bot players; a bot made with
 * createAIPlayer spawns where the bot spawner (AIStrategicMap/BotSpawner.h)
 * chooses. The server's spawn, vehicle and death
 * code reports a bot player's spawn, equipment change and death to the bot
 * manager on an AI level; every call does nothing without a bot manager or
 * for a player that is no bot:
 *
 *     if (spawned && server.isAiLevel())
 *         ServerBots::reportSpawned(player);
 *     int32_t group = BotSpawner::chooseSpawnGroup(team);   // 0: none usable
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::tw {

class IBotManager;
class ServerHost;

namespace ServerBots {

bool isBot(kov2::world::IPlayer* player);
// The bot manager while the AI runs; null otherwise.
IBotManager* botManager();
void reportSpawned(kov2::world::IPlayer* player);
// The player entered or left a vehicle: his bot takes up what he now sits in.
void reportEquipmentChanged(kov2::world::IPlayer* player);
// The bot's death; while bots may respawn it gets a spawn group to come back at.
void reportKilled(kov2::world::IPlayer* player);
// The bot's player stops being played by the AI (balancing, a kick).
void removeFromAI(kov2::world::IPlayer* player);
// A human asks the bot that sits where he wants to be to give way.
void askToGiveWay(kov2::world::IPlayer* player, kov2::world::IPlayer* botPlayer);
// Bots fill the free places of an AI level; in the countdown the bot
// placements of the chosen team come first. createPlayer makes an unspawned
// AI player and returns its id, negative when refused.
// The bots the teams take: the share of the AI's maximum, truncated; a
// negative maximum (none set) stays as it is.
int32_t botLimit(int32_t maxBots, float share);
using CreateBotPlayer = std::function<int32_t(const std::string& name, int32_t team)>;
void autoSpawnBots(ServerHost& host, bool countdown, const CreateBotPlayer& createPlayer);

} // namespace ServerBots

} // namespace tovi::tw
