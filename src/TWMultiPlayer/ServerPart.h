/*
 * ServerPart: the counting and interface look-up the game server's parts
 * share. A part lives as long as its server, so its references are the
 * server's; it answers the ids of the interfaces it implements and sends
 * every other id to the server. The server asks each part for its own ids
 * (ownInterface) when it is asked for one of them.
 *
 *     class ServerChat final : public ServerPart<kov2::world::IChatMessages> { ... };
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::tw {

class ServerHost;

// The server's count and look-up, reached through its host (ServerHost.cpp).
int serverAddRef(ServerHost& host);
int serverRelease(ServerHost& host);
kov2::IBase* serverQueryInterface(ServerHost& host, uint32_t iid);

template <class... Interfaces>
class ServerPart : public Interfaces... {
public:
    int addRef() override { return serverAddRef(m_host); }
    int release() override { return serverRelease(m_host); }
    kov2::IBase* queryInterface(uint32_t iid) override
    {
        kov2::IBase* own = ownInterface(iid);
        return own != nullptr ? own : serverQueryInterface(m_host, iid);
    }

    // This part as the interface the id names, else null.
    kov2::IBase* ownInterface(uint32_t iid)
    {
        kov2::IBase* found = nullptr;
        ((found = found == nullptr && iid == Interfaces::c_iid ? static_cast<Interfaces*>(this) : found), ...);
        return found;
    }

protected:
    explicit ServerPart(ServerHost& host) : m_host(host) {}
    ~ServerPart() = default;

    ServerHost& m_host;
};

} // namespace tovi::tw
