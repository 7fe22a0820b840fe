// Two peers exchange game packets over the transport on the in-memory
// network: the client's connection sends its player's actions, the
// server's connection hands them to the remote player, and the delivery
// verdicts come back to the client's connection.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Io/BitStream.h"
#include "Engine/Io/Input.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/PlayerActionManager.h"
#include "support/TransportScope.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;

// Runs the client's and the server's end of one connection side by side on a faked clock, so that
// forty ticks of player actions cross the transport without waiting. Each tick pushes an action
// into the local player's buffer, transmits and flushes it, moves the clock, lets the server read,
// and then lets the client collect verdicts. The order matters, because a verdict can only follow
// a packet the server has read. At the end the remote player's buffer must hold the same actions
// in sequence, and the delivered and received counts must both be forty.
TEST(GamePacketTransport, ActionsReachTheServerAndVerdictsComeBack)
{
    halvo::test::TransportScope scope(true);
    auto* server = new NetServer();
    server->setGameVersion(1600);
    ASSERT_EQ(server->init("127.0.0.1", 14567, true), PROk);
    auto poll = [&] {
        int32_t ignored;
        server->poll(ignored);
    };
    auto* client = new NetClient();
    client->setGameVersion(1600);
    ASSERT_EQ(client->init(true), PROk);
    ASSERT_EQ(client->connect("127.0.0.1", 14567, false, "", 30000, ""), PRConnecting);
    // The handshake needs both ends to run. The first connect only gets as far as PRConnecting,
    // the server's poll handles the request, and the same call made again reports PROk. The second
    // poll lets receive report the new connection and its id.
    poll();
    ASSERT_EQ(client->connect("127.0.0.1", 14567, false, "", 30000, ""), PROk);
    poll();

    // receive is given a bare pointer and no capacity, so the buffer has to hold the largest
    // packet the server can deliver.
    std::vector<uint8_t> buffer(server->getMaxPacketSize());
    int32_t id = -1;
    uint32_t length = 0;
    ASSERT_EQ(server->receive(id, buffer.data(), length), PRNewConnection);

    auto* local = new TWPlayer();
    auto* remote = new TWPlayer();
    remote->setFlags(world::c_playerIsNetwork);
    ClientConnection clientSide(CSClient);
    ClientConnection serverSide(CSServer);
    clientSide.setConnection(client->getConnectionId());
    clientSide.setPlayer(local);
    serverSide.setConnection(id);
    serverSide.setPlayer(remote);

    int delivered = 0;
    auto takeVerdicts = [&] {
        while (client->processIncoming() != PRNoPacket) {
        }
        uint32_t latency = 0;
        client->getLatency(latency);
        clientSide.setLastRoundTripMs(int32_t(latency));
        uint8_t verdict = 0;
        while (client->getPacketStatus(verdict)) {
            ASSERT_TRUE(clientSide.handlePacketStatus(verdict));
            // The verdict's value is added, so a packet reported with 0 would leave the sum short
            // of c_ticks.
            delivered += verdict;
        }
    };
    auto serverReads = [&] {
        poll();
        for (ProtocolResult r; (r = server->receive(id, buffer.data(), length)) != PRNoPacket;) {
            ASSERT_EQ(r, PROk);
            BitStream& in = serverSide.getInStream();
            // The stream is reused for every packet: it is emptied, filled, set back to the start
            // and put in read mode before receive and readParts parse it.
            in.reset();
            ASSERT_TRUE(in.setData(buffer.data(), length));
            in.seek(0);
            in.setMode(BitStream::c_modeRead);
            ASSERT_TRUE(serverSide.receive());
            ASSERT_TRUE(serverSide.readParts());
        }
    };

    constexpr int c_ticks = 40;
    for (int tick = 0; tick < c_ticks; ++tick) {
        io::PlayerInput input;
        input.setInputBit(io::PIThrottle, true);
        // The throttle repeats every sixteen ticks, so tick 17 sends 1.0, and the check after the
        // loop expects the same pattern.
        input.setInput(io::PIThrottle, float(tick % 16));
        clientSide.getPlayerActionManager()->addAction(local->getActionBuffer()->push(PlayerAction::fromInput(input)));
        ASSERT_TRUE(clientSide.transmit());
        ASSERT_GT(clientSide.getOutStream().getSizeInBytes(), 0u);
        ProtocolResult sent = client->sendBitStream(clientSide.getOutStream(), 0);
        clientSide.setSendSuspended(sent == PRSendBufferOverflow);
        ASSERT_EQ(sent, PROk);
        client->flush();
        // The server has nothing to say to the client: its connection builds no packet.
        ASSERT_TRUE(serverSide.transmit());
        EXPECT_EQ(serverSide.getOutStream().getSizeInBytes(), 0u);
        scope.network.clock().advance(50);
        serverReads();
        takeVerdicts();
    }
    // One more ping round trip acknowledges the last packets.
    scope.network.clock().advance(250);
    // Verdicts are taken on both sides of the server's poll, since the last ones need the server
    // to answer first.
    takeVerdicts();
    poll();
    takeVerdicts();

    ActionBuffer& actions = *remote->getActionBuffer();
    ASSERT_EQ(actions.size(), size_t(c_ticks));
    for (int i = 0; i < c_ticks; ++i) {
        EXPECT_EQ(actions.front().sequence, i);
        EXPECT_EQ(actionToInput(actions.front().action).getInput(io::PIThrottle), float(i % 16)) << i;
        actions.popFront();
    }
    EXPECT_EQ(delivered, c_ticks);
    EXPECT_EQ(clientSide.getPendingStatusCount(), 0u);
    EXPECT_EQ(serverSide.getPacketsReceived(), c_ticks);

    client->close();
    client->release();
    server->shutdown();
    server->release();
    local->release();
    remote->release();
}
