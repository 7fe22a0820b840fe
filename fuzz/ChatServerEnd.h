// The chat targets' server end: a listener on 127.0.0.1's chat port of the
// in-memory network that accepts the client's connection through the
// network's connect hook, sends it text and hangs up when asked.
#pragma once

#include <string>

#include "Engine/IoNetwork/SocketLayer.h"
#include "FuzzTarget.h"
#include "Matchmaking/ListingSettings.h"
#include "tests/support/TestNetwork.h"

namespace halvo::fuzz {

class ChatServerEnd {
public:
    explicit ChatServerEnd(halvo::test::TestNetwork& net) : m_net(net)
    {
        auto* layer = tovi::kov2::socketLayer;
        m_listener = layer->createSocket(tovi::platform::SocketType::Stream);
        require(layer->bind(m_listener, {0x7f000001, tovi::matchmaking::c_chatPort}) && layer->listen(m_listener, 1),
                "listen");
        net.setConnectHook([this](const tovi::platform::SocketAddress&) {
            tovi::platform::SocketAddress peer;
            m_client = tovi::kov2::socketLayer->accept(m_listener, peer);
        });
    }
    ~ChatServerEnd()
    {
        m_net.setConnectHook(nullptr);
        hangUp();
        tovi::kov2::socketLayer->closeSocket(m_listener);
    }
    ChatServerEnd(const ChatServerEnd&) = delete;
    ChatServerEnd& operator=(const ChatServerEnd&) = delete;

    void send(const std::string& text)
    {
        if (m_client != tovi::platform::c_invalidSocket)
            tovi::kov2::socketLayer->send(m_client, text.data(), uint32_t(text.size()));
    }
    void hangUp()
    {
        if (m_client != tovi::platform::c_invalidSocket)
            tovi::kov2::socketLayer->closeSocket(m_client);
        m_client = tovi::platform::c_invalidSocket;
    }
    // The accepted connection; invalid before it and after hangUp().
    tovi::platform::SocketHandle client() const { return m_client; }

private:
    halvo::test::TestNetwork& m_net;
    tovi::platform::SocketHandle m_listener = tovi::platform::c_invalidSocket;
    tovi::platform::SocketHandle m_client = tovi::platform::c_invalidSocket;
};

} // namespace halvo::fuzz
