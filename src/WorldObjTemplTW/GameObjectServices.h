/*
 * What the goal objects of a round (control points, object spawners, supply
 * depots, flags, objectives) ask of the multiplayer game: whether this side
 * is the server, the round state, the living players and what they control,
 * creating and removing objects, and the score and message hooks that the
 * game's score manager and HUD install. A hook left null does nothing:
 *
 *     gameObjectHooks().scoreEvent = &ScoreManager::onObjectScoreEvent;
 *     for (const LivingPlayer& p : livingPlayers())
 *         if (distance(p.object->getAbsolutePosition(), here) < radius) ...
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"

namespace tovi::kov2::world {

// Score events the goal objects report (the score manager's numbering).
enum GoalScoreEvent : int32_t {
    GSEFlagCapture = 0,
    GSEFlagTheft = 1,
    GSEFlagReturn = 2,
    GSEObjectiveByOwnTeam = 8,
    GSEObjectiveByOtherTeam = 9,
};

struct GameObjectHooks {
    // A player credited with taking a control point.
    void (*creditCapture)(IPlayer* player) = nullptr;
    // A score event of a player.
    void (*scoreEvent)(IPlayer* player, int32_t event) = nullptr;
    // The team has won the round (objective mode); the game ends the round.
    void (*teamWins)(int32_t team) = nullptr;
    // A control point changed owner (the HUD's capture message).
    void (*controlPointChanged)(int32_t oldTeam, int32_t newTeam, int32_t index) = nullptr;
    // A soldier raised the item of a weapon slot (the HUD's weapon index).
    void (*itemRaised)(IObject* soldier, int32_t slot) = nullptr;
};
GameObjectHooks& gameObjectHooks();
// The game's own answers: score events through the current game's score
// events (a capture counts as a flag capture), a win through the score
// manager's winning team. The game object module installs them at start.
void installGameObjectHooks();

// One playing player whose soldier lives, with the object he controls (his
// soldier or the vehicle position he sits in) and its root.
struct LivingPlayer {
    IPlayer* player;
    int32_t team;
    IObject* object;
};
std::vector<LivingPlayer> livingPlayers();

// A current game that is a server.
bool isGameServer();
// The current game's round state; 0 without a game.
int32_t currentGameState();
// The game's clock; 0 without a game.
double currentGameTime();
// Players of the player manager and the game's maximum number of players (0 without a game).
int32_t currentPlayerCount();
int32_t currentMaxPlayers();
// The server setting that scales timer objectives, a percentage (100 without one).
int32_t objectiveAttackerTicketsMod();

// An initialised object of the template at the position, rotated by yaw,
// pitch and roll in degrees; null when none was made.
IObject* createGameObject(IObjectTemplate* objectTemplate, const Vec3& position, const Vec3& rotation);
// Has the game take the object out of the world.
void removeGameObject(IObject* object);
// Any object of the world by id; null once it is gone.
IObject* objectWithId(int32_t id);
// The object's armor reports it destroyed.
bool isObjectDestroyed(IObject* object);
float distanceBetween(const Vec3& a, const Vec3& b);

} // namespace tovi::kov2::world
