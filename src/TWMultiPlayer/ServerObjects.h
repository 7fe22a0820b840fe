/*
 * ServerObjects: networked objects made and destroyed on every client. An
 * object made here with a network component is registered with the network
 * manager and announced to the connections; a destroyed one leaves its
 * seats, every connection's forced scope, the network manager and the
 * clients. It reaches the connections through its host.
 */
#pragma once

#include <cstdint>
#include <list>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {
class IObject;
class IObjectTemplate;
}

namespace tovi::tw {

class ServerHost;

class ServerObjects {
public:
    using IObject = kov2::world::IObject;
    using Vec3 = kov2::Vec3;

    // The created-objects list is the game's, shared with its object pools.
    ServerObjects(ServerHost& host, std::list<IObject*>& createdObjects)
        : m_host(host), m_createdObjects(createdObjects)
    {
    }
    ServerObjects(const ServerObjects&) = delete;
    ServerObjects& operator=(const ServerObjects&) = delete;

    // Registered under networkId (0: a new one) when it has a network component, and announced.
    IObject* createObjectOnAllClients(kov2::world::IObjectTemplate* objectTemplate, const Vec3& position,
                                      const Vec3& rotation, bool onlyConnected, uint16_t networkId);
    // count objects of the template under consecutive ids, announced in one event.
    std::list<IObject*>& createMultiSpawnedObject(kov2::world::IObjectTemplate* objectTemplate, int32_t count);
    // False for no object or one already removed.
    bool destroyObject(IObject* object);

private:
    ServerHost& m_host;
    std::list<IObject*>& m_createdObjects;
};

} // namespace tovi::tw
