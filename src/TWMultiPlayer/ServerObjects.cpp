// Networked objects made and destroyed on every client.
#include "TWMultiPlayer/ServerObjects.h"

#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/NetworkIds.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/GhostManager.h"
#include "WorldObjTemplTW/Kit.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;
using world::IPlayer;

namespace {

constexpr const char* c_serverObjectsSource = "TWMultiPlayer\\GameServer";

// Depth first, the object's own id before those below it. An object without a networkable or with
// id 0 adds nothing, but its children are still searched. The object must not be null, as its
// children are read without a test.
void collectNetworkIds(world::IObject* object, std::vector<uint16_t>& ids)
{
    if (world::Networkable* networkable = world::networkableOf(object); networkable != nullptr && networkable->getNetworkId() != 0)
        ids.push_back(uint16_t(networkable->getNetworkId()));
    for (world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        collectNetworkIds(child, ids);
}

} // namespace

// Null comes back only when there is no template or the game makes no object. An object that gets
// no network id is still returned, but then it exists on the server alone and no client hears of
// it.
IObject* ServerObjects::createObjectOnAllClients(world::IObjectTemplate* objectTemplate, const Vec3& position,
                                                 const Vec3& rotation, bool onlyConnected, uint16_t networkId)
{
    if (objectTemplate == nullptr)
        return nullptr;
    IObject* object = m_host.game().createObject(objectTemplate, position, rotation);
    if (object == nullptr)
        return nullptr;
    const Vec3 zero(0.0f, 0.0f, 0.0f);
    // Either vector differing from zero is enough: position (0, 0, 0) with rotation (0, 90, 0)
    // still counts as a transform.
    const bool hasTransform = !(position == zero && rotation == zero);
    world::Networkable* networkable = world::networkableOf(object);
    if (networkable == nullptr || io::networkManager == nullptr) {
        DebugMessage(DTWarning, c_serverObjectsSource, __LINE__) << "Spawned object without network component";
        return object;
    }
    // A networkId of 0 leaves the choice of id to the network manager; any other value asks for
    // that very id.
    const uint16_t id = networkId != 0 ? io::networkManager->addObject(object, networkId)
                                       : io::networkManager->addObject(object);
    if (id == 0)
        return object;
    world::setUpNetworkKit(object);
    tellCreated(objectTemplate, id, hasTransform, position, rotation, onlyConnected);
    return object;
}

// With onlyConnected false, the message also goes to connections that are not yet fully connected.
void ServerObjects::tellCreated(world::IObjectTemplate* objectTemplate, uint16_t id, bool hasTransform,
                                const Vec3& position, const Vec3& rotation, bool onlyConnected)
{
    for (auto& entry : m_host.connections().getConnections())
        if (!onlyConnected || entry.second->isConnected())
            entry.second->getGameEventManager()->sendCreateObject(uint32_t(objectTemplate->getId()), id, hasTransform,
                                                                  position, rotation);
}

// For an object already in the world: the clients get its present absolute place and heading, not
// those it was made with. False means it could not be given a network id.
bool ServerObjects::announceObject(IObject* object)
{
    world::Networkable* networkable = object != nullptr ? world::networkableOf(object) : nullptr;
    if (networkable == nullptr || io::networkManager == nullptr || object->getTemplate() == nullptr)
        return false;
    // It is on the network already, so a repeated call sends nothing and still succeeds.
    if (networkable->getNetworkId() != 0)
        return true;
    // Every client keeps it in scope: a call far off still shows on the map.
    networkable->setBasePriority(-1.0f);
    // The negative priority set above also keeps the object out of the relevance candidates, which
    // take only priorities above zero.
    const uint16_t id = io::networkManager->addObject(object);
    if (id == 0)
        return false;
    // A client still to connect gets it with the object database.
    tellCreated(object->getTemplate(), id, true, object->getAbsolutePosition(),
                getRotationFromMatrix(object->getAbsoluteMatrix()), true);
    return true;
}

// The counterpart of announceObject: the clients lose the object, while on the server it stays in
// the world, unlike with destroyObject.
void ServerObjects::withdrawObject(IObject* object)
{
    world::Networkable* networkable = object != nullptr ? world::networkableOf(object) : nullptr;
    // The manager must still hold this very object under the id. Otherwise a stale id that has
    // since passed to another object would take that one from the clients.
    if (networkable == nullptr || networkable->getNetworkId() == 0 || io::networkManager == nullptr ||
        io::networkManager->getObject(uint16_t(networkable->getNetworkId())) != object)
        return;
    leaveClients(object, uint16_t(networkable->getNetworkId()));
    // Announced again, it takes a new id.
    networkable->setNetworkId(0);
}

// The list returned is a member that the next call clears, so a caller must be done with it before
// then. A null template or a count of 0 or less gives an empty list and sends nothing.
std::list<IObject*>& ServerObjects::createMultiSpawnedObject(world::IObjectTemplate* objectTemplate, int32_t count)
{
    m_createdObjects.clear();
    uint16_t firstId = 0;
    for (int32_t i = 0; i < count && objectTemplate != nullptr; ++i) {
        IObject* object = m_host.game().createObject(objectTemplate, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
        if (object == nullptr)
            continue;
        if (world::networkableOf(object) == nullptr || io::networkManager == nullptr) {
            DebugMessage(DTError, c_serverObjectsSource, __LINE__) << "MultiSpawned object without network component";
            continue;
        }
        const uint16_t id = io::networkManager->addObject(object);
        world::setUpNetworkKit(object);
        if (m_createdObjects.empty())
            firstId = id;
        m_createdObjects.push_back(object);
    }
    if (!m_createdObjects.empty()) {
        // One event stands for the whole batch: the template, the id of the first object listed
        // and how many were listed. The number is the list's size, not the count asked for: with
        // count 5 and one object not made, it says 4.
        GECreateMultipleObjects event(uint32_t(objectTemplate->getId()), firstId, uint32_t(m_createdObjects.size()));
        m_host.connections().sendEventToAll(event, true);
    }
    return m_createdObjects;
}

// False for null or an object already removed, so a second call does nothing and the clients are
// told once.
bool ServerObjects::destroyObject(IObject* object)
{
    if (object == nullptr || object->isRemoved())
        return false;
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    DebugMessage(DTDebug, c_serverObjectsSource, __LINE__)
        << "destroying object of template " << (objectTemplate != nullptr ? objectTemplate->getName() : std::string());
    // Players seated in it leave; their death with messages is the round rules'.
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers()) {
            // Both pointers are cleared before the object leaves the world, so no player goes on
            // pointing at it as his vehicle or body.
            if (player->getVehicle() == object)
                player->setVehicle(nullptr, -1);
            if (TWPlayer* game = TWPlayer::from(player); game != nullptr && game->getBodyObject() == object)
                game->setBodyObject(nullptr);
        }
    // An object without a network id was never known to the clients and is only removed here. For
    // the others leaveClients runs first, since it walks the object's children.
    world::Networkable* networkable = world::networkableOf(object);
    if (networkable != nullptr && networkable->getNetworkId() != 0)
        leaveClients(object, uint16_t(networkable->getNetworkId()));
    object->removeFromWorld();
    return true;
}

// Shared by withdrawObject and destroyObject. The id is that of the object itself, the only one
// sent to the clients.
void ServerObjects::leaveClients(IObject* object, uint16_t id)
{
    // The ids are gathered before anything is released, because releaseNetworkIdsBelow at the end
    // takes them from the parts.
    std::vector<uint16_t> ids;
    collectNetworkIds(object, ids);
    for (auto& entry : m_host.connections().getConnections()) {
        // The forced scope is kept by single ids, so each part has to be dropped from it and not
        // just the object: a car with two networked parts means three calls per connection.
        if (GhostManager* ghosts = m_host.connections().getGhostManager(entry.first))
            for (uint16_t each : ids)
                ghosts->removeFromForcedScope(each);
        // Dropping from the scope happens for every connection with a ghost manager, but the
        // message goes only to connected ones.
        if (entry.second->isConnected())
            entry.second->getGameEventManager()->sendDestroyObject(id);
    }
    if (io::networkManager != nullptr) {
        io::networkManager->removeObject(id);
        // The client forgets the parts below with the object, so their
        // ids go now and their parts' deaths tell nobody again.
        releaseNetworkIdsBelow(object);
    }
}

} // namespace tovi::tw
