// The transport server's reader from arbitrary datagrams: a fresh server on
// the in-memory network, polled, with one peer connected (id 0) and one
// unknown address; the input's datagrams come from either, with the clock
// moved on between them as the input asks. Everything the server queues is
// then taken out. The server must stay within its bounds: no more
// connections than its maximum, at most eight half-open ones, and no
// payload longer than a datagram can carry. An acknowledgement or disconnect
// whose proof field reads c_givenProof carries the proof its sender was last
// given instead, and data or a ping with c_givenProof as its check is sealed
// with that proof, so that inputs reach what a proved peer can do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::kov2::io;
using halvo::test::TestNetwork;
using halvo::test::TestPeer;

namespace {

constexpr SocketAddress c_server{0x7f000001, 14567};
constexpr uint32_t c_maxConnections = 4;

using halvo::fuzz::require;

void poll(NetServer& server)
{
    int32_t id;
    server.poll(id);
}

void configure(NetServer& server, uint8_t setup)
{
    server.setGameVersion(1600);
    server.setMaxConnections(c_maxConnections);
    if (setup & halvo::fuzz::c_transportPassword)
        server.setPassword("pw");
    if (setup & halvo::fuzz::c_transportReserved)
        server.setReservedPassword("vip", 2);
    if (setup & halvo::fuzz::c_transportReconnect)
        server.setReconnectPassword("rc", 2);
}

// The proof of the last accept the peer received, kept across calls.
void takeProof(TestPeer& peer, uint32_t& proof)
{
    for (const auto& datagram : peer.receiveAll())
        if (datagram.size() == c_connectAcceptSize && packetType(datagram.data()) == PTConnectAccept)
            proof = readProof(datagram.data());
}

void connectPeer(NetServer& server, TestPeer& peer, uint8_t setup, uint32_t& proof)
{
    const char* password = (setup & halvo::fuzz::c_transportPassword) ? "pw" : "";
    peer.send(c_server, makeConnectRequest(1600, password, "rc"));
    poll(server);
    takeProof(peer, proof);
    peer.send(c_server, makeConnectAcceptAck(0, proof));
    poll(server);
}

void sendWithProof(TestPeer& from, uint32_t proof, const uint8_t* data, size_t length)
{
    std::vector<uint8_t> datagram(data, data + length);
    halvo::fuzz::applyGivenProof(datagram, proof);
    from.send(c_server, datagram);
}

void drain(NetServer& server)
{
    uint8_t buffer[c_maxPacketSize];
    for (int i = 0; i < 100000; ++i) {
        int32_t id = -1;
        uint32_t length = 0;
        ProtocolResult result = server.receive(id, buffer, length);
        if (result == PRNoPacket)
            return;
        if (result == PROk)
            require(length > 0 && length <= c_maxPayloadSize, "payload size");
    }
    require(false, "receive never ran dry");
}

} // namespace

HALVO_FUZZ_TARGET(transport_server)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    setTransportThreadsEnabled(false);
    TestNetwork net;
    auto* server = new NetServer();
    configure(*server, data[0]);
    require(server->init("127.0.0.1", c_server.port, true) == PROk, "init");
    TestPeer peer(0x7f000002, 5000), stranger(0x7f000009, 7000);
    uint32_t peerProof = 0, strangerProof = 0;
    connectPeer(*server, peer, data[0], peerProof);

    size_t at = 1;
    while (at + 3 <= size) {
        uint8_t flags = data[at];
        size_t length = size_t(data[at + 1]) | (size_t(data[at + 2]) << 8);
        at += 3;
        length = std::min(length, size - at);
        net.clock().advance(uint64_t(flags >> 2) * halvo::fuzz::c_transportStepMilliseconds);
        if (flags & halvo::fuzz::c_readFirst)
            poll(*server);
        const bool fromPeer = flags & halvo::fuzz::c_fromConnectedPeer;
        if (!fromPeer)
            takeProof(stranger, strangerProof);
        sendWithProof(fromPeer ? peer : stranger, fromPeer ? peerProof : strangerProof, data + at, length);
        at += length;
    }
    poll(*server);
    require(server->getConnectionCount() <= c_maxConnections, "connections beyond the maximum");
    require(server->getHalfOpenCount() <= NetServer::c_maxHalfOpen, "half-open connections beyond their bound");
    drain(*server);
    uint8_t status;
    while (server->getPacketStatus(0, status))
        require(status <= 1, "status");
    server->send(0, "reply", 5, 0);
    server->flushAll();
    server->shutdown();
    server->release();
    setTransportThreadsEnabled(true);
    return 0;
}
