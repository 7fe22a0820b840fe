/*
 * ServerObjects: networked objects made and destroyed on every client. An
 * object made here with a network component is registered with the network
 * manager and announced to the connections; a destroyed one leaves its
 * seats, every connection's forced scope, the network manager and the
 * clients. The server hands the part out for the removal and object
 * interfaces, whose references and other ids are the server's. It reaches
 * the connections through its host.
 */
#pragma once

#include <cstdint>
#include <list>

#include "Engine/Math/Vector.h"
#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::tw {

class ServerHost;

class ServerObjects final : public ServerPart<kov2::world::IObjectRemoval, kov2::world::IServerObjects> {
public:
    using IObject = kov2::world::IObject;
    using Vec3 = kov2::Vec3;

    // The created-objects list is the game's, shared with its object pools.
    ServerObjects(ServerHost& host, std::list<IObject*>& createdObjects)
        : ServerPart(host), m_createdObjects(createdObjects)
    {
    }
    ServerObjects(const ServerObjects&) = delete;
    ServerObjects& operator=(const ServerObjects&) = delete;
    ~ServerObjects() = default;


    // A destroyed object whose time is up: a networked one must leave the
    // network manager (which holds it by pointer) and the clients with it.
    void destroyObjects(IObject* object) override { destroyObject(object); }
    // Not sent to clients before they have the databases.
    IObject* createObjectOnAllClients(kov2::world::IObjectTemplate* objectTemplate, const Vec3& position,
                                      const Vec3& rotation) override
    {
        return createObjectOnAllClients(objectTemplate, position, rotation, false, 0);
    }

    // Registered under networkId (0: a new one) when it has a network component, and announced.
    IObject* createObjectOnAllClients(kov2::world::IObjectTemplate* objectTemplate, const Vec3& position,
                                      const Vec3& rotation, bool onlyConnected, uint16_t networkId);
    // count objects of the template under consecutive ids, announced in one event.
    std::list<IObject*>& createMultiSpawnedObject(kov2::world::IObjectTemplate* objectTemplate, int32_t count);
    // False for no object or one already removed.
    bool destroyObject(IObject* object);
    bool announceObject(IObject* object) override;
    void withdrawObject(IObject* object) override;

private:
    void tellCreated(kov2::world::IObjectTemplate* objectTemplate, uint16_t id, bool hasTransform,
                     const Vec3& position, const Vec3& rotation, bool onlyConnected);
    // The object's network id and its parts' leave every connection and the network manager.
    void leaveClients(IObject* object, uint16_t id);

    std::list<IObject*>& m_createdObjects;
};

} // namespace tovi::tw
