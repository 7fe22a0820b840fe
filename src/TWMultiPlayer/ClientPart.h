/*
 * ClientPart: the counting and interface look-up of a game client's part
 * that answers an interface of the client. A part lives as long as its
 * client, so its references are the client's, and every id goes to the
 * client, which hands out the part for the part's own interfaces:
 *
 *     class ClientView final : public ClientPart<kov2::world::IContactDamage> { ... };
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::tw {

class ClientHost;

// The client's count and look-up, reached through its host (ClientHost.cpp).
int clientAddRef(ClientHost& host);
int clientRelease(ClientHost& host);
kov2::IBase* clientQueryInterface(ClientHost& host, uint32_t iid);

template <class... Interfaces>
class ClientPart : public Interfaces... {
public:
    int addRef() override { return clientAddRef(m_partHost); }
    int release() override { return clientRelease(m_partHost); }
    kov2::IBase* queryInterface(uint32_t iid) override { return clientQueryInterface(m_partHost, iid); }

protected:
    explicit ClientPart(ClientHost& host) : m_partHost(host) {}
    ~ClientPart() = default;

private:
    ClientHost& m_partHost;
};

} // namespace tovi::tw
