// The server's world tick: AI, the players' ticks, the objects, physics and
// collision, the round's game logic and the portals, in that order each frame.
#include "Engine/Core/Profiler.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/WorldServices.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/WorldTick.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;

namespace {
constexpr uint32_t c_tickObjectsUpdateFlags = 3;
constexpr uint32_t c_playerUpdateFlags = 0;

// A soldier on foot is reached through getVehicle as well, so one call gives the object to
// simulate whether the player walks or drives.
IObject* tickObjectOf(world::IPlayer* player) { return player->getVehicle(); }

IObject* freeCameraOf(world::IPlayer* player)
{
    world::IGamePlayer* gamePlayer = world::asGamePlayer(player);
    return gamePlayer != nullptr ? gamePlayer->getFreeCamera() : nullptr;
}

// The game player simulated in this tick; null for any other.
TWPlayer* tickedPlayer(world::IPlayer* player)
{
    TWPlayer* gamePlayer = TWPlayer::from(player);
    return gamePlayer != nullptr && gamePlayer->game().ticked ? gamePlayer : nullptr;
}

// AI players are excluded even when they carry the network flag, so trimActionBuffers leaves their
// queues alone.
bool isRemoteHuman(world::IPlayer* player)
{
    return player->testFlags(world::c_playerIsNetwork) && !player->testFlags(world::c_playerIsAi);
}

} // namespace

// The players' ticks come first because they set the ticked mark that the physics and collision
// loops test. A pause ends the frame early, so both ways out must call advanceServerFrame, or the
// frame number and the clock would stand still.
void GameServer::worldTick(float dt)
{
    // Read once, so the AI step and the pause test below agree even if a player's tick changes the
    // round state. playerTick reads the state again for itself.
    const int32_t state = getRoundState();
    if (state == c_roundStatePlaying && world::aiMain != nullptr && world::aiMain->isActive()) {
        KOV2_PROFILE_SCOPE("AI");
        world::aiMain->addTime(dt);
        world::aiMain->update();
    }
    {
        KOV2_PROFILE_SCOPE("Players");
        updatePlayers(dt);
    }
    // Paused, the players have still had their ticks and the removal list is still worked off, but
    // objects, physics, collision, game logic and portals stand still.
    if (state == c_roundStatePaused) {
        if (world::objectManager != nullptr)
            world::objectManager->processRemovalList();
        advanceServerFrame();
        return;
    }
    if (world::objectManager != nullptr) {
        KOV2_PROFILE_SCOPE("Objects");
        world::objectManager->updateGroup(dt, 0, c_tickObjectsUpdateFlags);
    }
    // Null without a player manager; the loops below test the pointer before they use it.
    world::PlayerList* players = world::playerManager != nullptr ? &world::playerManager->getPlayers() : nullptr;
    {
        KOV2_PROFILE_SCOPE("Physics");
        // The mark is only read here. It has to survive until the collision loop, which runs over
        // the same players.
        if (players != nullptr)
            for (IPlayer* player : *players)
                if (tickedPlayer(player) != nullptr)
                    physicsTree(tickObjectOf(player), dt, false);
        if (world::physicsNodeManager != nullptr)
            world::physicsNodeManager->update(dt, nullptr, nullptr);
    }
    {
        KOV2_PROFILE_SCOPE("Collision");
        {
            KOV2_PROFILE_SCOPE("updateWorldCollision");
            if (world::responsePhysicsManager != nullptr)
                world::responsePhysicsManager->requestNewQuery();
            if (world::objectManager != nullptr) {
                KOV2_PROFILE_SCOPE("updateObjectsInGrid");
                world::objectManager->updateCullers();
            }
            if (world::responsePhysicsManager != nullptr) {
                KOV2_PROFILE_SCOPE("responsePhysicsManagerUpdate");
                world::responsePhysicsManager->newCheckRound();
                world::responsePhysicsManager->update(dt, nullptr);
            }
        }
        {
            KOV2_PROFILE_SCOPE("simulatePlayersCollisions");
            if (world::responsePhysicsManager != nullptr)
                world::responsePhysicsManager->requestNewQuery();
            if (players != nullptr)
                for (IPlayer* player : *players)
                    if (TWPlayer* gamePlayer = tickedPlayer(player)) {
                        // Collision is the last step that needs the mark, so it is taken back
                        // here, before the next frame's playerTick decides anew.
                        gamePlayer->game().ticked = false;
                        collisionTree(tickObjectOf(player), dt, false);
                    }
        }
        // Dead human players have their free camera updated here, after the collision of the
        // frame's objects.
        if (players != nullptr)
            for (IPlayer* player : *players)
                if (!player->testFlags(world::c_playerIsAi) && !isAlive(player))
                    if (IObject* camera = freeCameraOf(player))
                        camera->update(dt);
    }
    {
        KOV2_PROFILE_SCOPE("GameLogic");
        rounds().gameLogicTick(dt);
    }
    if (world::portalManager != nullptr) {
        KOV2_PROFILE_SCOPE("Portals");
        world::portalManager->updatePassing(dt);
    }
    advanceServerFrame();
}

// The frame number and the game clock's tick counter move together: the game
// time every object reads is the counter over the tick rate.
void GameServer::advanceServerFrame()
{
    ++m_serverFrame;
    clock().setTicks(clock().ticks() + 1);
}

void GameServer::updatePlayers(float dt)
{
    // Without a transport no player waits for a connection to become ready.
    if (world::playerManager == nullptr)
        return;
    for (IPlayer* player : world::playerManager->getPlayers())
        playerTick(player, dt);
}

// Takes one queued action per tick, turns it into input and applies it to the player's object or,
// outside play, to the free camera. A player without an action buffer is left untouched and
// unmarked; updatePlayers ignores the result.
bool GameServer::playerTick(IPlayer* player, float dt)
{
    TWPlayer* gamePlayer = TWPlayer::from(player);
    ActionBuffer* buffer = gamePlayer != nullptr ? gamePlayer->getActionBuffer() : nullptr;
    if (buffer == nullptr)
        return true;
    gamePlayer->game().ticked = false;
    io::PlayerInput input;
    if (!buffer->empty()) {
        // The input and the sequence number are copied out before popFront, which destroys the
        // entry that front refers to.
        input = entryToInput(buffer->front());
        m_currentActionNumber = buffer->front().sequence;
        buffer->popFront();
    } else {
        // With nothing queued, the last taken action is repeated with its values zeroed, while the
        // rest of the input stays as it was. The tick gets the number after the last one taken:
        // after 41 it runs as 42.
        input = actionToInput(buffer->getLastTaken().action);
        for (float& value : input.values)
            value = 0.0f;
        m_currentActionNumber = buffer->getLastTakenSequence() + 1;
    }
    const int32_t roundState = getRoundState();
    const bool ai = player->testFlags(world::c_playerIsAi);
    // Before the round starts only AI players act; a human's input then goes to the free camera,
    // if there is one.
    if (roundState == c_roundStatePlaying || (roundState == c_roundStatePreRound && ai)) {
        {
            KOV2_PROFILE_SCOPE("playerInput");
            players().handleVehicleKeys(player, input);
            player->handlePlayerInput(&input, dt);
            rounds().playerActions(player, input);
        }
        KOV2_PROFILE_SCOPE("performHandleUpdate");
        handleUpdateTree(tickObjectOf(player), c_playerUpdateFlags, dt, false);
    } else if (IObject* camera = freeCameraOf(player)) {
        camera->handlePlayerInput(player, &input, dt);
    }
    // Set even when only the camera was driven, so physics and collision still run for the
    // player's object unless the round is paused.
    gamePlayer->game().ticked = true;
    // A remote player's view component is updated here once players carry one.
    return true;
}

// Drops the oldest actions of remote human players until c_keptActions are left, so a backlog
// shortens to the newest input. With three actions too many, three are popped and never simulated.
void GameServer::trimActionBuffers()
{
    if (world::playerManager == nullptr)
        return;
    for (IPlayer* player : world::playerManager->getPlayers()) {
        ActionBuffer* buffer = actionBufferOf(player);
        if (buffer == nullptr || !isRemoteHuman(player))
            continue;
        while (buffer->size() > c_keptActions)
            buffer->popFront();
    }
}

} // namespace tovi::tw
