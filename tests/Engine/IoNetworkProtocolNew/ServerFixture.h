/*
 * A transport server on the test network, polled by the test, and raw
 * clients that speak the wire format themselves.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"
#include "support/TestNetwork.h"

namespace halvo::test {

// Further loopback peers besides the fixture's own.
inline constexpr uint32_t c_ip2 = 0x7f000002;
inline constexpr uint32_t c_ip3 = 0x7f000003;

constexpr SocketAddress c_serverAddress{0x7f000001, 14567};

struct Event {
    int32_t id;
    int32_t result;
    std::string payload;
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << "{" << e.id << ", " << e.result << ", \"" << e.payload << "\"}";
}

// Packets of one type among those a peer received.
inline std::vector<std::vector<uint8_t>> ofType(const std::vector<std::vector<uint8_t>>& packets, uint8_t type)
{
    std::vector<std::vector<uint8_t>> found;
    for (const auto& p : packets)
        if (p.size() >= tovi::kov2::io::c_packetHeaderSize && tovi::kov2::io::packetType(p.data()) == type)
            found.push_back(p);
    return found;
}

// A data or ping packet as a peer holding the proof sends it: with its check.
template <class Packet>
std::vector<uint8_t> sealed(const Packet& packet, uint32_t proof)
{
    std::vector<uint8_t> bytes(packet.begin(), packet.end());
    tovi::kov2::io::sealPacket(bytes.data(), uint32_t(bytes.size()), proof);
    return bytes;
}

inline std::vector<uint8_t> dataPacket(uint8_t id, uint32_t serial, uint32_t ackSerial, uint32_t mask,
                                       const std::string& text, uint32_t proof)
{
    using namespace tovi::kov2::io;
    return makeDataPacket(PacketHeader{id, uint8_t(serial), uint8_t(ackSerial), PTData, mask}, text.data(),
                          uint16_t(text.size()), proof);
}

struct ServerFixture : ::testing::Test {
    using NetServer = tovi::kov2::io::NetServer;

    ServerFixture()
    {
        tovi::kov2::io::setTransportThreadsEnabled(false);
        server->setGameVersion(1600);
    }
    ~ServerFixture() override
    {
        server->release();
        tovi::kov2::io::setTransportThreadsEnabled(true);
    }

    void start(uint32_t maxConnections = 64)
    {
        server->setMaxConnections(maxConnections);
        ASSERT_EQ(server->init("127.0.0.1", c_serverAddress.port, true), tovi::kov2::io::PROk);
        ASSERT_FALSE(server->usesThreads());
    }
    void poll()
    {
        int32_t id;
        server->poll(id);
    }
    // The server's answer to a connect request (nothing when it stays silent).
    std::optional<std::vector<uint8_t>> request(TestPeer& peer, uint32_t version = 1600,
                                                const std::string& password = "", const std::string& reconnect = "",
                                                uint32_t protocol = tovi::kov2::io::c_connectProtocol)
    {
        peer.send(c_serverAddress, tovi::kov2::io::makeConnectRequest(version, password, reconnect, protocol));
        poll();
        return peer.receive();
    }
    // The whole handshake: the id given, -reason for a denial, -1 for silence.
    int connect(TestPeer& peer, const std::string& password = "", const std::string& reconnect = "")
    {
        auto reply = request(peer, 1600, password, reconnect);
        if (!reply)
            return -1;
        if (reply->size() == tovi::kov2::io::c_connectDeniedSize)
            return -int((*reply)[tovi::kov2::io::c_deniedReasonOffset]);
        int id = (*reply)[tovi::kov2::io::c_acceptIdOffset];
        proof = tovi::kov2::io::readProof(reply->data());
        proofs[id] = proof;
        peer.send(c_serverAddress, tovi::kov2::io::makeConnectAcceptAck(uint8_t(id), proof));
        poll();
        // A password judged only after the proof is refused now.
        for (const auto& late : ofType(peer.receiveAll(), tovi::kov2::io::PTConnectDenied))
            return -int(late[tovi::kov2::io::c_deniedReasonOffset]);
        return id;
    }
    // Everything receive hands out until PRNoPacket.
    std::vector<Event> drain()
    {
        std::vector<Event> events;
        uint8_t buffer[tovi::kov2::io::c_maxPacketSize];
        int32_t id = -1;
        uint32_t length = 0;
        for (int32_t r; (r = server->receive(id, buffer, length)) != tovi::kov2::io::PRNoPacket;)
            events.push_back(
                {id, r, r == tovi::kov2::io::PROk ? std::string(reinterpret_cast<char*>(buffer), length) : ""});
        return events;
    }

    TestNetwork net;
    NetServer* server = new NetServer();
    uint32_t proof = 0; // of the last accept connect() acknowledged
    std::map<int, uint32_t> proofs; // of every id connect() gave
};

} // namespace halvo::test
