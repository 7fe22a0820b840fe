// The transport client's reader from arbitrary datagrams: a client on the
// in-memory network, connected to a raw peer in the server's place; the
// input's datagrams come from the server or from an unknown address, with
// the clock moved on between them as the input asks, and the client reads
// them with processIncoming (c_givenProof in a proof or check field stands
// for the accept's proof, as in the server target). Everything it queued is then taken out. The
// client must stay within its bounds: a reader pass ends, the receive queue
// holds at most its 256 entries, payloads fit a datagram, the disconnect
// text fits its field.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/IoNetworkProtocolNew/INetServer.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::kov2::io;
using halvo::test::TestNetwork;
using halvo::test::TestPeer;

namespace {

constexpr SocketAddress c_clientsServer{0x7f000001, 14567};
// The accept's proof, which c_givenProof stands for.
constexpr uint32_t c_proof = 0x5eed1234;

using halvo::fuzz::require;

void pump(NetClient& client)
{
    for (int i = 0; i < 100000; ++i)
        if (client.processIncoming() == PRNoPacket)
            return;
    require(false, "the reader never ran dry");
}

void drain(NetClient& client)
{
    uint8_t buffer[c_maxPacketSize];
    int entries = 0;
    for (uint32_t length = 0;; ++entries) {
        ProtocolResult result = client.receive(buffer, length);
        if (result == PRNoPacket)
            break;
        if (result == PROk)
            require(length > 0 && length <= c_maxPayloadSize, "payload size");
    }
    require(entries <= int(SWConnection::c_receiveQueueSize), "receive queue beyond its size");
    uint8_t status;
    while (client.getPacketStatus(status))
        require(status <= 1, "status");
}

} // namespace

HALVO_FUZZ_TARGET(transport_client)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    setTransportThreadsEnabled(false);
    TestNetwork net;
    TestPeer server(c_clientsServer.ip, c_clientsServer.port), stranger(0x7f000009, 7000);
    auto* client = new NetClient();
    client->setGameVersion(1600);
    require(client->init(true) == PROk, "init");
    require(client->connect("127.0.0.1", c_clientsServer.port, false, "", 30000, "") == PRConnecting, "request");
    SocketAddress clientAddress;
    require(server.receive(&clientAddress).has_value(), "request sent");
    server.send(clientAddress, makeConnectAccept(0, 3, 1000, c_proof));
    require(client->connect("127.0.0.1", c_clientsServer.port, false, "", 30000, "") == PROk, "accept");
    if (data[0] & halvo::fuzz::c_clientSendsFirst) {
        client->send("data", 4, 0);
        client->flush();
    }

    size_t at = 1;
    while (at + 3 <= size) {
        uint8_t flags = data[at];
        size_t length = size_t(data[at + 1]) | (size_t(data[at + 2]) << 8);
        at += 3;
        length = std::min(length, size - at);
        net.clock().advance(uint64_t(flags >> 2) * halvo::fuzz::c_transportStepMilliseconds);
        if (flags & halvo::fuzz::c_readFirst)
            pump(*client);
        TestPeer& from = (flags & halvo::fuzz::c_fromConnectedPeer) ? server : stranger;
        std::vector<uint8_t> datagram(data + at, data + at + length);
        halvo::fuzz::applyGivenProof(datagram, c_proof);
        from.send(clientAddress, datagram);
        at += length;
    }
    pump(*client);
    drain(*client);
    require(client->getDisconnectText().size() <= 511, "disconnect text");
    client->getTime();
    client->send("reply", 5, 0);
    client->flush();
    client->close();
    client->release();
    setTransportThreadsEnabled(true);
    return 0;
}
