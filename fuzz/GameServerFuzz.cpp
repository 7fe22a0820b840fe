// The game server fed arbitrary game packets: a server on the in-memory
// network with two ready connections, each with its player; the input's
// packets come from the first client's transport, a server frame after
// each, so they pass ProcessReceivedPackets and the event handler as any
// client's would. The input is that of the client connection target: a
// setup byte (unused), then packets, each a u16 size and its bytes. Only the
// sending connection may close: the other one and its player stay.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ClientConnectionInput.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/INetServer.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "StreamPartsInput.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameServer.h"
#include "tests/support/TestNetwork.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

constexpr int32_t c_port = 14567;
constexpr float c_frame = 1.0f / 30.0f;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "game server fuzz: %s\n", what);
        std::abort();
    }
}

// The server's refusals are expected here, by the thousand.
void quiet(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
           const std::string&)
{
}

NetClient* connectClient(GameServer& server, halvo::test::TestNetwork& net)
{
    auto* client = new NetClient();
    client->setGameVersion(1600);
    require(client->init(false) == PROk, "client init");
    ProtocolResult result = PRConnecting;
    for (int i = 0; i < 50 && result == PRConnecting; ++i) {
        result = client->connect("127.0.0.1", c_port, false, "", 30000, "");
        net.clock().advance(10);
        server.ProcessReceivedPackets();
    }
    require(result == PROk, "client connect");
    server.ProcessReceivedPackets();
    return client;
}

// The connection has acknowledged the databases and passed the content check, with a player.
TWPlayer* makeReady(GameServer& server, int32_t id, const char* name)
{
    tovi::tw::ClientConnection* connection = server.getConnection(id);
    require(connection != nullptr, "no connection for a client");
    auto* player = new TWPlayer();
    player->setName(name);
    player->setId(id);
    player->setFlags(world::c_playerIsNetwork);
    player->setTeam(1);
    world::playerManager->addPlayer(player);
    connection->setPlayer(player);
    connection->setReady(true);
    connection->setContentCheckPassed(true);
    return player;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    for (int type = 0; type < c_debugTypeCount; ++type)
        setDebugHandler(type, &quiet);
    halvo::fuzz::registerGameEvents();
    setTransportThreadsEnabled(false);
    {
        halvo::test::TestNetwork net;
        initTime();
        auto* players = new world::PlayerManager();
        world::playerManager = players;
        auto* server = new GameServer();
        server->init();
        server->setMaxNrOfPlayers(8);
        require(server->StartServer("127.0.0.1", c_port, "", 0), "server start");
        NetClient* sender = connectClient(*server, net);
        NetClient* bystander = connectClient(*server, net);
        const int32_t senderId = sender->getConnectionId();
        const int32_t otherId = bystander->getConnectionId();
        makeReady(*server, senderId, "Sender");
        TWPlayer* other = makeReady(*server, otherId, "Other");

        size_t at = 1;
        while (at + 2 <= size) {
            size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
            at += 2;
            length = std::min(length, size - at);
            if (length > 0 && length <= c_maxPayloadSize) {
                sender->send(data + at, uint32_t(length), 0);
                sender->flush();
            }
            at += length;
            net.clock().advance(34);
            server->update(1, c_frame);
            while (bystander->processIncoming() != PRNoPacket) {
            }
        }
        require(server->getConnection(otherId) != nullptr, "the other connection was closed");
        require(server->getPlayer(otherId) == other, "the other player was touched");
        require(other->getName() == "Other" && other->getTeam() == 1, "the other player was changed");

        for (NetClient* client : {sender, bystander}) {
            client->close();
            client->release();
        }
        server->stopServer();
        for (int32_t id : {senderId, otherId})
            server->destroyPlayer(server->getPlayer(id));
        server->release();
        world::playerManager = nullptr;
        players->release();
    }
    initTime();
    setTransportThreadsEnabled(true);
    return 0;
}
