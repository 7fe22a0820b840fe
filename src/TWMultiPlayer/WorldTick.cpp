// The server's world tick and the object-tree walks it does on a player's
// soldier or vehicle together with everything attached to it.
#include "Engine/Core/Profiler.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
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

// A soldier or a vehicle: walks that are not told to take everything stop there.
bool isSeparateRoot(IObject* object)
{
    const uint32_t templateClass = world::templateClassOf(object);
    return templateClass == world::c_templateClassPlayerControlObject || templateClass == world::c_templateClassSoldier;
}

bool isPlayerControlObject(IObject* object)
{
    return object->queryInterface(world::c_iidPlayerControlObject) != nullptr;
}

// A root or a player control object: the objects that leave the walks.
bool isSeparableObject(IObject* object)
{
    return object != nullptr && (object->getParent() == nullptr || isPlayerControlObject(object));
}

// Children of the update walks: never a skipped one, and no separate root unless all.
template <class Visit>
void forUpdateChildren(IObject* object, bool all, Visit visit)
{
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if ((child->getFlags() & world::OFRemoved) == 0 && (all || !isSeparateRoot(child)))
            visit(child);
}

// Children of the mode and reset walks: without all, no player control object.
template <class Visit>
void forModeChildren(IObject* object, bool all, Visit visit)
{
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (all || !isPlayerControlObject(child))
            visit(child);
}

IObject* seatedSoldier(IObject* vehicle)
{
    if (!world::hasTemplateClass(vehicle, world::c_templateClassPlayerControlObject))
        return nullptr;
    auto* control = static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::c_iidPlayerControlObject));
    IObject* soldier = control != nullptr ? control->getSoldier() : nullptr;
    return world::hasTemplateClass(soldier, world::c_templateClassSoldier) ? soldier : nullptr;
}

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

bool isRemoteHuman(world::IPlayer* player)
{
    return player->testFlags(world::c_playerIsNetwork) && !player->testFlags(world::c_playerIsAi);
}

} // namespace

void handleUpdateTree(IObject* object, uint32_t updateFlags, float dt, bool all)
{
    if (object == nullptr)
        return;
    if ((object->getFlags() & world::OFInUpdateList) != 0)
        object->updateInGroup(dt, updateFlags);
    if (IObject* soldier = seatedSoldier(object))
        soldier->updateInGroup(dt, updateFlags);
    forUpdateChildren(object, all, [&](IObject* child) { handleUpdateTree(child, updateFlags, dt, all); });
}

void physicsTree(IObject* object, float dt, bool all)
{
    world::IPhysicsNode* node = object != nullptr ? world::physicsNodeOf(object) : nullptr;
    if (node == nullptr)
        return;
    forUpdateChildren(object, all, [&](IObject* child) { physicsTree(child, dt, all); });
    if (world::physicsNodeManager != nullptr)
        world::physicsNodeManager->update(dt, nullptr, node);
}

void collisionTree(IObject* object, float dt, bool all)
{
    if (object == nullptr)
        return;
    if ((object->getFlags() & world::OFCollidable) != 0 && world::responseOf(object) != nullptr &&
        world::responsePhysicsManager != nullptr)
        world::responsePhysicsManager->update(dt, object);
    forUpdateChildren(object, all, [&](IObject* child) { collisionTree(child, dt, all); });
}

// The player's tick steps the node of a tree in mode 10 itself: the physics
// node manager's walk and its collision pass leave it alone.
void setObjectTreeMode(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::IPhysicsNode* node = world::physicsNodeOf(object))
        node->setDisabled(true);
    object->setUpdateGroup(c_playerTreeMode);
    forModeChildren(object, all, [&](IObject* child) { setObjectTreeMode(child, all); });
}

void clearObjectTreeMode(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::IPhysicsNode* node = world::physicsNodeOf(object))
        node->setDisabled(false);
    object->setUpdateGroup(0);
    forModeChildren(object, all, [&](IObject* child) { clearObjectTreeMode(child, all); });
}

void resetObjectTreePhysics(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::IPhysicsNode* node = world::physicsNodeOf(object))
        node->resetMotion();
    if (world::IResponsePhysics* response = world::responseOf(object))
        response->resetContacts();
    forModeChildren(object, all, [&](IObject* child) { resetObjectTreePhysics(child, all); });
}

void clearObjectTreeMarker(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::Networkable* networkable = world::networkableOf(object))
        networkable->setKeepLocalValues(false);
    forModeChildren(object, all, [&](IObject* child) { clearObjectTreeMarker(child, all); });
}

bool isObjectTreeModeSet(IObject* object) { return object != nullptr && object->getUpdateGroup() == c_playerTreeMode; }

void markSeparateObject(IObject* object)
{
    if (isSeparableObject(object))
        object->setFlags(world::OFRemoved, 0);
}

void unmarkSeparateObject(IObject* object)
{
    if (isSeparableObject(object))
        object->setFlags(0, world::OFRemoved);
}

void GameServer::worldTick(float dt)
{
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
    world::PlayerList* players = world::playerManager != nullptr ? &world::playerManager->getPlayers() : nullptr;
    {
        KOV2_PROFILE_SCOPE("Physics");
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
                        gamePlayer->game().ticked = false;
                        collisionTree(tickObjectOf(player), dt, false);
                    }
        }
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

bool GameServer::playerTick(IPlayer* player, float dt)
{
    TWPlayer* gamePlayer = TWPlayer::from(player);
    ActionBuffer* buffer = gamePlayer != nullptr ? gamePlayer->getActionBuffer() : nullptr;
    if (buffer == nullptr)
        return true;
    gamePlayer->game().ticked = false;
    io::PlayerInput input;
    if (!buffer->empty()) {
        input = entryToInput(buffer->front());
        m_currentActionNumber = buffer->front().sequence;
        buffer->popFront();
    } else {
        input = actionToInput(buffer->getLastTaken().action);
        for (float& value : input.values)
            value = 0.0f;
        m_currentActionNumber = buffer->getLastTakenSequence() + 1;
    }
    const int32_t roundState = getRoundState();
    const bool ai = player->testFlags(world::c_playerIsAi);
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
    gamePlayer->game().ticked = true;
    // A remote player's view component is updated here once players carry one.
    return true;
}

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
