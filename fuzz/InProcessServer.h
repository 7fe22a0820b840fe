// A game server in the fuzz program's own process, on the tests' in-memory
// network and fake clock, with its clients' transports connected to it and
// their connections made ready by hand. The targets that feed the server
// game packets or requests start one per input; it stops the server, frees
// the clients and the players and turns the transport threads on again when
// it goes. A failed step aborts with the target's name and what failed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/INetServer.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

namespace halvo::fuzz {

class InProcessServer {
public:
    explicit InProcessServer(int32_t port) : m_port(port)
    {
        using namespace tovi::kov2;
        io::initTime();
        m_players = new world::PlayerManager();
        world::playerManager = m_players;
        server = new tovi::tw::GameServer();
        server->init();
        server->setMaxNrOfPlayers(8);
        require(server->StartServer("127.0.0.1", m_port, "", 0), "server start");
    }
    ~InProcessServer()
    {
        for (tovi::kov2::io::NetClient* client : m_clients) {
            client->close();
            client->release();
        }
        server->stopServer();
        for (int32_t id : m_ids)
            server->players().destroyPlayer(server->getPlayer(id));
        server->release();
        tovi::kov2::world::playerManager = nullptr;
        m_players->release();
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    // A client transport connected to the server, the server run while it waits.
    tovi::kov2::io::NetClient* connectClient()
    {
        using namespace tovi::kov2::io;
        auto* client = new NetClient();
        client->setGameVersion(1600);
        require(client->init(false) == PROk, "client init");
        ProtocolResult result = PRConnecting;
        for (int i = 0; i < 50 && result == PRConnecting; ++i) {
            result = client->connect("127.0.0.1", m_port, false, "", 30000, "");
            net.clock().advance(10);
            server->connections().ProcessReceivedPackets();
        }
        require(result == PROk, "client connect");
        server->connections().ProcessReceivedPackets();
        m_clients.push_back(client);
        m_ids.push_back(client->getConnectionId());
        return client;
    }

    // The connection has acknowledged the databases and passed the content check, with a player.
    tovi::tw::TWPlayer* makeReady(int32_t id, const std::string& name, int32_t team)
    {
        using namespace tovi::kov2;
        tovi::tw::ClientConnection* connection = server->connections().getConnection(id);
        require(connection != nullptr, "no connection for a client");
        auto* player = new tovi::tw::TWPlayer();
        player->setName(name);
        player->setId(id);
        player->setFlags(world::c_playerIsNetwork);
        player->setTeam(team);
        world::playerManager->addPlayer(player);
        connection->setPlayer(player);
        connection->setReady(true);
        connection->setContentCheckPassed(true);
        return player;
    }

    halvo::test::TestNetwork net;
    tovi::tw::GameServer* server = nullptr;

private:
    int32_t m_port;
    tovi::kov2::world::PlayerManager* m_players = nullptr;
    std::vector<tovi::kov2::io::NetClient*> m_clients;
    std::vector<int32_t> m_ids;
};

} // namespace halvo::fuzz
