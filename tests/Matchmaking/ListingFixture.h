// Shared by the listing tests: a registry file of their own (the listing
// settings live there), the in-memory network with its fake clock, and
// stand-ins of the listing service's master (the list over TCP, heartbeats
// over UDP) speaking our ciphers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/IoNetwork/SocketLayer.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/ListingCipher.h"
#include "Matchmaking/ListingSettings.h"
#include "Platform/PlatformRegistry.h"
#include "support/ScopedEnvironment.h"
#include "support/TestNetwork.h"
#include "support/TestSupport.h"

namespace listingtest {

using tovi::platform::SocketAddress;

constexpr uint32_t c_loopback = 0x7f000001;

inline std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Every datagram waiting at the peer, as text.
inline std::vector<std::string> receivedTexts(halvo::test::TestPeer& peer)
{
    std::vector<std::string> texts;
    for (const auto& datagram : peer.receiveAll())
        texts.push_back(text(datagram));
    return texts;
}

class ListingTest : public ::testing::Test {
protected:
    ListingTest() { tovi::matchmaking::answerLimiter().reset(); }

    static void setSetting(const char* name, const std::string& value)
    {
        ASSERT_TRUE(tovi::platform::writeRegistryValue(name, value));
    }
    // Every datagram and connection went to loopback, none was broadcast.
    void expectOnlyLoopback() const
    {
        for (const auto& datagram : net.captured())
            EXPECT_EQ(datagram.to.ip, c_loopback) << "datagram to " << std::hex << datagram.to.ip;
        for (const SocketAddress& to : net.connections())
            EXPECT_EQ(to.ip, c_loopback);
    }

    halvo::test::TempDir dir;
    halvo::test::ScopedEnvironment data{"XDG_DATA_HOME", dir.path() + "/data"};
    halvo::test::TestNetwork net;
};

// The master's list service on 127.0.0.1:28900: greets each connection with
// a challenge, reads the client's hello and list request, and sends what the
// test gives it, encoded, in the pieces the test chooses.
class MasterStandIn {
public:
    static constexpr const char* c_challenge = "Xq7Zp2";

    explicit MasterStandIn(halvo::test::TestNetwork& net, std::string greeting = "\\basic\\\\secure\\Xq7Zp2")
        : m_net(net), m_greeting(std::move(greeting))
    {
        auto* layer = tovi::kov2::socketLayer;
        m_listener = layer->createSocket(tovi::platform::SocketType::Stream);
        EXPECT_TRUE(layer->bind(m_listener, SocketAddress{c_loopback, tovi::matchmaking::c_masterListPort}));
        EXPECT_TRUE(layer->listen(m_listener, 4));
        net.setConnectHook([this](const SocketAddress&) { accept(); });
    }
    ~MasterStandIn()
    {
        m_net.setConnectHook(nullptr);
        auto* layer = tovi::kov2::socketLayer;
        if (m_client != tovi::platform::c_invalidSocket)
            layer->closeSocket(m_client);
        layer->closeSocket(m_listener);
    }

    // What the client sent so far.
    std::string received()
    {
        char buffer[4096];
        for (;;) {
            const int got = tovi::kov2::socketLayer->receive(m_client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_received.append(buffer, size_t(got));
        }
        return m_received;
    }
    // The list as the master encodes it.
    std::vector<uint8_t> encode(const std::vector<uint8_t>& plain) const
    {
        const std::vector<uint8_t> header = {0x13, 0x57, 0x9b, 0xdf, 0x24, 0x68, 0xac, 0xe0, 0x11, 0x22};
        return tovi::matchmaking::encodeMasterList(header, tovi::matchmaking::listingSecretKey(), plain);
    }
    void send(const std::vector<uint8_t>& wire, size_t from, size_t to)
    {
        tovi::kov2::socketLayer->send(m_client, wire.data() + from, uint32_t(to - from));
    }
    void sendAll(const std::vector<uint8_t>& wire) { send(wire, 0, wire.size()); }
    void hangUp()
    {
        tovi::kov2::socketLayer->closeSocket(m_client);
        m_client = tovi::platform::c_invalidSocket;
    }
    int connections() const { return m_connections; }

private:
    void accept()
    {
        SocketAddress peer;
        const auto accepted = tovi::kov2::socketLayer->accept(m_listener, peer);
        if (accepted == tovi::platform::c_invalidSocket)
            return;
        if (m_client != tovi::platform::c_invalidSocket)
            tovi::kov2::socketLayer->closeSocket(m_client);
        m_client = accepted;
        m_received.clear();
        ++m_connections;
        tovi::kov2::socketLayer->send(m_client, m_greeting.data(), uint32_t(m_greeting.size()));
    }

    halvo::test::TestNetwork& m_net;
    std::string m_greeting;
    tovi::platform::SocketHandle m_listener = tovi::platform::c_invalidSocket;
    tovi::platform::SocketHandle m_client = tovi::platform::c_invalidSocket;
    std::string m_received;
    int m_connections = 0;
};

// A 6-byte record of the master list.
inline void appendRecord(std::vector<uint8_t>& list, uint32_t ip, uint16_t port)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        list.push_back(uint8_t(ip >> shift));
    list.push_back(uint8_t(port >> 8));
    list.push_back(uint8_t(port));
}

inline void appendText(std::vector<uint8_t>& list, const std::string& text) { list.insert(list.end(), text.begin(), text.end()); }

} // namespace listingtest
