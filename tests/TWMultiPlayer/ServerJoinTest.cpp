// The game server with wire clients on the in-memory network and a fake
// clock: a client joins (the welcome, its player, the databases it
// acknowledges), connection types and the bandwidth check, the update
// timers, the time event, the events a client sends and how the server
// closes connections. Each client is a transport client with a client-side
// game connection, as the game client will have.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerGhosts.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "support/SetupFixture.h"
#include "support/TestNetwork.h"
#include "support/TransportScope.h"
#include "WireClient.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

constexpr int32_t c_port = 16100;
constexpr float c_frame = 1.0f / 30.0f;

using halvo::test::WireClient;

// An application whose content check mode, server kind and stored checksums a test sets.
class ContentCheckApplication final : public IGameApplication {
public:
    virtual ~ContentCheckApplication() = default;
    bool isDedicatedServer() const override { return dedicated; }
    std::string getReadPath(const std::string& name) override { return name; }
    std::string getWritePath(const std::string& name) override { return name; }
    const std::vector<LevelRecord>& getMapList() const override { return m_maps; }
    const LevelRecord& getCurrentLevel() const override { return m_level; }
    const std::string& getCurrentModName() const override { return m_level.mod; }
    int getGamePlayMode() const override { return GPM_CQ; }
    const ServerSettings& getServerSettings() const override { return m_settings; }
    int getServerContentCheck() const override { return mode; }
    void loadAdminSettings() override {}
    void onRemoteAdminEnabled(const std::string&) override {}
    void onRemoteAdminDisabled() override {}
    void applyBloodSetting() override {}
    void limitNameTagDistance(float, float) override {}
    std::vector<uint32_t> getContentCrcs(const std::string&) const override { return stored; }

    bool changeLevel(const LevelRecord& level) override
    {
        changedTo.push_back(level);
        return true;
    }

    int mode = 0;
    bool dedicated = true;
    std::vector<uint32_t> stored;
    std::vector<LevelRecord> m_maps;
    std::vector<LevelRecord> changedTo;

private:
    LevelRecord m_level{"Demo", GPM_CQ, "Halvo"};
    ServerSettings m_settings;
};

class ServerJoinTest : public SetupTest {
protected:
    ServerJoinTest()
    {
        registerGameEventTypes();
        // The engine clock starts at 0 on the fake clock, as it does at a program's start.
        initTime();
        if (world::networkableInfoManager == nullptr) {
            world::networkableInfoManager = new world::NetworkableInfoManager();
            m_ownInfos = true;
        }
        if (networkManager == nullptr) {
            networkManager = new NetworkManager();
            m_ownNetworkManager = true;
        }
        std::string result;
        mainConsole->execute("NetworkableInfo.createNewInfo JoinTestCamera\n", result, EFNone);
        if (world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera") == nullptr)
            mainConsole->execute("ObjectTemplate.create FreeCamera MultiPlayerFreeCamera\n"
                                 "ObjectTemplate.networkableInfo JoinTestCamera\n",
                                 result, EFNone);
        auto* made = static_cast<world::IGame*>(classManager->createInstance(GameServer::c_classId, 120000, nullptr));
        m_server = dynamic_cast<GameServer*>(made);
        m_server->init();
        m_server->setMaxNrOfPlayers(8);
        m_server->setServerName("Join Test");
        m_server->setServerIdText("JT");
        m_started = m_server->StartServer("127.0.0.1", c_port, "", 0);
        // Most cases here keep clients without players across many seconds.
        if (m_started)
            m_server->getNetServer()->setJoinDeadline(0);
    }
    ~ServerJoinTest() override
    {
        m_clients.clear();
        m_server->stopServer();
        // Remote players from 0, local ones from 255 down.
        for (int32_t id = 0; id < 256; ++id)
            m_server->players().destroyPlayer(m_server->getPlayer(id));
        m_server->release();
        if (m_ownNetworkManager) {
            delete networkManager;
            networkManager = nullptr;
        }
        if (m_ownInfos) {
            world::networkableInfoManager->release();
            world::networkableInfoManager = nullptr;
        }
        m_transport.reset();
        initTime();
    }

    WireClient& addClient()
    {
        m_clients.push_back(std::make_unique<WireClient>(clock()));
        EXPECT_TRUE(m_clients.back()->connect(*m_server, c_port));
        // A LAN client: twenty updates a second instead of the joining four.
        m_clients.back()->send(GEConnectionType(CTLanT1));
        return *m_clients.back();
    }
    halvo::test::FakeClock& clock() { return m_transport->network.clock(); }
    // Frames of the server and the clients, each a 30th of a second later.
    void run(int frames = 30)
    {
        for (int i = 0; i < frames; ++i) {
            pumpClients();
            clock().advance(34);
            m_server->update(1, c_frame);
        }
        pumpClients();
    }
    void pumpClients()
    {
        for (auto& client : m_clients)
            if (client != nullptr)
                client->pump();
    }
    // Joins the client as a player of that name: content answer, player, acknowledgement.
    void join(WireClient& client, const std::string& name, uint32_t team = 1)
    {
        client.send(GEAckEvent(0));
        GECreatePlayer request;
        request.setName(name);
        request.team = team;
        client.send(request);
        client.send(GEDatabaseCompleteAck());
        run();
    }

    // Joined players, each from an address of its own from the first one on, named prefix0, prefix1...
    std::vector<WireClient*> joinedFrom(uint32_t firstIp, uint32_t count, const std::string& prefix)
    {
        std::vector<WireClient*> players;
        for (uint32_t n = 0; n < count; ++n) {
            m_transport->network.setAnyAddress(firstIp + n);
            players.push_back(&addClient());
            join(*players.back(), prefix + std::to_string(n));
        }
        m_transport->network.setAnyAddress(halvo::test::TestNetwork::c_hostIp);
        return players;
    }

    std::unique_ptr<halvo::test::TransportScope> m_transport = std::make_unique<halvo::test::TransportScope>(true);
    GameServer* m_server = nullptr;
    bool m_started = false;
    bool m_ownNetworkManager = false;
    bool m_ownInfos = false;
    std::vector<std::unique_ptr<WireClient>> m_clients;
};

} // namespace

// The end of the databases names the network ids of the managers the host registered.
TEST_F(ServerJoinTest, TheDatabasesEndNamesTheManagersNetworkIds)
{
    ASSERT_TRUE(m_started);
    std::vector<world::Networkable*> parts;
    for (IBase* manager : {static_cast<IBase*>(world::spawnPointManager), static_cast<IBase*>(world::scoreManager)}) {
        ASSERT_NE(manager, nullptr);
        parts.push_back(static_cast<world::Networkable*>(manager->queryInterface(world::Networkable::c_iid)));
        ASSERT_NE(parts.back(), nullptr);
        ASSERT_NE(networkManager->addNetworkable(parts.back()), 0);
    }
    WireClient& client = addClient();
    run();
    auto completes = client.all<GEDatabaseComplete>(GameEventType::GEDatabaseComplete);
    ASSERT_EQ(completes.size(), 1u);
    EXPECT_EQ(completes[0]->spawnPointManagerId, parts[0]->getNetworkId());
    EXPECT_EQ(completes[0]->scoreManagerId, parts[1]->getNetworkId());
    EXPECT_NE(completes[0]->scoreManagerId, completes[0]->spawnPointManagerId);
    // The managers outlive this server: the next test finds them unregistered.
    for (world::Networkable* part : parts) {
        networkManager->removeObject(part->getNetworkId());
        part->setNetworkId(0);
    }
}

TEST_F(ServerJoinTest, AJoiningClientGetsTheWelcomeInOrderAndItsOwnPlayer)
{
    ASSERT_TRUE(m_started);
    MessageCapture capture;
    WireClient& client = addClient();
    run();
    EXPECT_TRUE(capture.contains(DTWarning, "New connection detected id 0"));
    EXPECT_TRUE(capture.contains(DTLog, "New Client id 0 has connected"));
    EXPECT_TRUE(capture.contains(DTLog, "conn:0 is connected"));
    using T = GameEventType;
    // The welcome: server info, level, map list, objects and players, the end
    // of the databases, the game status, the welcome lines, the settings.
    std::vector<T> kinds;
    for (T type : client.types())
        if (type != T::GECreateObject && type != T::GEMap && type != T::GEWelcomeLine && type != T::GEServerTime &&
            type != T::GESimulation)
            kinds.push_back(type);
    const std::vector<T> expected = {T::GEServerInfoEvent, T::GEServerInfoEvent2, T::GESetLevel,  T::GESessionId,
                                     T::GEDatabaseComplete, T::GEGameStatus,      T::GERoundStatus};
    ASSERT_GE(kinds.size(), expected.size());
    EXPECT_EQ(std::vector<T>(kinds.begin(), kinds.begin() + long(expected.size())), expected);
    auto sessions = client.all<GESessionId>(T::GESessionId);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_STREQ(sessions[0]->sessionId, "JT_ClientID_0");
    auto levels = client.all<GESetLevel>(T::GESetLevel);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->levelValue1, 10) << "the desertion warning's limit";
    EXPECT_EQ(client.all<GEServerTime>(T::GEServerTime).size(), 1u) << "the first frame's time event";

    join(client, "Bob");
    EXPECT_TRUE(capture.contains(DTDebug, "Adding player 0 to networkmanager 1"));
    EXPECT_TRUE(capture.contains(DTLog, "conn:0 connection ready"));
    EXPECT_TRUE(capture.contains(DTLog, "conn:0 player is connected"));
    auto players = client.all<GECreatePlayer>(T::GECreatePlayer);
    ASSERT_EQ(players.size(), 1u) << "its own player reaches the client after its creation";
    EXPECT_FALSE(players[0]->remote);
    EXPECT_EQ(players[0]->playerId, 0);
    EXPECT_EQ(players[0]->netId, 1);
    EXPECT_STREQ(players[0]->name, "Bob");
    EXPECT_EQ(players[0]->defaultVehicleId, 2) << "the free camera takes the next network id";
    EXPECT_EQ(client.all<GESimulation>(T::GESimulation).size(), 1u);
    EXPECT_EQ(client.closedWith, 0);
    EXPECT_TRUE(m_server->connections().isConnectionReady(0));
    EXPECT_EQ(m_server->connections().getPlayerAddress(0).rfind("127.0.0.1:", 0), 0u) << m_server->connections().getPlayerAddress(0);
    // The stand-in ghost manager: the camera the client confirmed is in its scope.
    GhostManager* ghosts = m_server->connections().getGhostManager(0);
    ASSERT_NE(ghosts, nullptr);
    EXPECT_EQ(ghosts->getForcedScope().count(2), 1u);

    // A second request from the same connection makes no second player.
    GECreatePlayer again;
    again.setName("Bob2");
    client.send(again);
    run();
    EXPECT_EQ(m_server->players().getHumanPlayers(), 1);
    EXPECT_EQ(m_server->getPlayer(1), nullptr);
}

TEST_F(ServerJoinTest, NamesAreCleanedCutAndMadeUnique)
{
    ASSERT_TRUE(m_started);
    MessageCapture capture;
    WireClient& a = addClient();
    WireClient& b = addClient();
    WireClient& c = addClient();
    join(a, "Soldier");
    join(b, "Soldier");
    join(c, "Q\"uo\\te\x01" + std::string(30, 'x'));
    ASSERT_NE(m_server->getPlayer(1), nullptr);
    EXPECT_EQ(m_server->getPlayer(0)->getName(), "Soldier");
    EXPECT_EQ(m_server->getPlayer(1)->getName(), "Soldier_1");
    EXPECT_EQ(m_server->getPlayer(2)->getName(), "Quote" + std::string(18, 'x'));
    // The first client hears of the second as a remote player.
    auto players = a.all<GECreatePlayer>(GameEventType::GECreatePlayer);
    ASSERT_GE(players.size(), 2u);
    EXPECT_TRUE(players[1]->remote);
    EXPECT_STREQ(players[1]->name, "Soldier_1");

    // A rename that names another player renames the sender's own.
    GESetPlayerName rename("Soldier", 0);
    b.send(rename);
    run();
    EXPECT_EQ(m_server->getPlayer(0)->getName(), "Soldier");
    EXPECT_EQ(m_server->getPlayer(1)->getName(), "Soldier_0") << "taken: a suffix";
    b.send(GESetPlayerName(std::string(30, 'n') + "\n", 7));
    run();
    EXPECT_EQ(m_server->getPlayer(1)->getName(), std::string(23, 'n'));

    // Each cut is a Warning that names both forms; short names are none.
    std::vector<std::string> cuts;
    for (const std::string& text : capture.texts(DTWarning))
        if (text.find("longer than 23 characters") != std::string::npos)
            cuts.push_back(text);
    ASSERT_EQ(cuts.size(), 2u);
    const std::string quote = "Quote" + std::string(18, 'x');
    EXPECT_EQ(cuts[0].rfind("Player name 'Quote", 0), 0u) << cuts[0];
    EXPECT_NE(cuts[0].find("' is longer than 23 characters: cut to '" + quote + "'"), std::string::npos) << cuts[0];
    EXPECT_EQ(cuts[1], "Player name '" + std::string(30, 'n') + "' is longer than 23 characters: cut to '" +
                           std::string(23, 'n') + "'");
}

// Somebody who never read the victim's accept sends, under his address and
// port, a rename for each player's connection id, every transport serial and
// every event block: no name changes, and the victim's own next rename still
// reaches the other client.
TEST_F(ServerJoinTest, ForgedRenamesUnderAPlayersAddressChangeNothing)
{
    ASSERT_TRUE(m_started);
    WireClient& victim = addClient();
    WireClient& witness = addClient();
    join(victim, "Victim");
    join(witness, "Witness");
    ASSERT_NE(m_server->getPlayer(1), nullptr);
    const SocketAddress server{halvo::test::TestNetwork::c_hostIp, uint16_t(c_port)};
    SocketAddress victimAddress{};
    for (const auto& sent : m_transport->network.sentTo(server))
        if (sent.bytes.size() >= c_dataHeaderSize && packetType(sent.bytes.data()) == PTData &&
            sent.bytes[0] == victim.id())
            victimAddress = sent.from;
    ASSERT_NE(victimAddress.port, 0);

    GESetPlayerName forgedName("Forged", 0);
    for (uint8_t id : {victim.id(), witness.id()}) {
        // Acknowledging nothing new keeps the forged packets clear of the acknowledgement checks.
        const SWConnection* connection = m_server->getNetServer()->findConnection(id);
        ASSERT_NE(connection, nullptr);
        const auto acknowledged = uint8_t(connection->getLastAcknowledgedSerial());
        for (uint32_t block = 0; block < 32; ++block) {
            // A game packet with one event block, as a client writes it.
            BitStream game(2048);
            game.writeUInt(1u << 1, 6);
            game.writeUInt(1, 8);
            game.writeUInt(block, 5);
            game.writeUInt(0, 1);
            ASSERT_TRUE(forgedName.serialize(game));
            for (uint32_t serial = 0; serial < 64; ++serial)
                m_transport->network.forge(victimAddress, server,
                                           makeDataPacket(PacketHeader{id, uint8_t(serial), acknowledged, PTData, 0},
                                                          game.getData(), uint16_t(game.getSizeInBytes())));
            m_server->connections().ProcessReceivedPackets();
        }
    }
    run();
    EXPECT_EQ(m_server->getPlayer(0)->getName(), "Victim");
    EXPECT_EQ(m_server->getPlayer(1)->getName(), "Witness");

    victim.send(GESetPlayerName("Renamed", 0));
    run();
    EXPECT_EQ(m_server->getPlayer(0)->getName(), "Renamed");
    std::vector<std::string> heard;
    for (const GESetPlayerName* rename : witness.all<GESetPlayerName>(GameEventType::GESetPlayerName))
        heard.emplace_back(rename->name);
    EXPECT_EQ(heard, std::vector<std::string>{"Renamed"});
    EXPECT_EQ(victim.closedWith, 0);
}

TEST_F(ServerJoinTest, BandwidthLimitDowngradesRateThenPacketSize)
{
    ASSERT_TRUE(m_started);
    addClient();
    addClient();
    run();
    for (int32_t id : {0, 1})
        ASSERT_TRUE(m_server->connections().SetConnectionType(id, CTLanT1));
    MessageCapture capture;
    m_server->connections().setBandwidthChokeLimit(10000);
    for (int32_t id : {0, 1}) {
        EXPECT_EQ(m_server->connections().getConnection(id)->getUpdateRate(), 15);
        EXPECT_EQ(m_server->connections().getConnection(id)->getPacketSize(), 640);
    }
    EXPECT_TRUE(capture.contains(DTWarning, "server bandwidth sum 25600 bytes/sec"));
    run();
    for (auto& client : m_clients) {
        auto rates = client->all<GEUpdateRate>(GameEventType::GEUpdateRate);
        ASSERT_EQ(rates.size(), 1u);
        EXPECT_EQ(rates[0]->value, 15);
    }
    // Ten seconds later the time event's check cuts the packets; then nothing changes.
    for (int i = 0; i < 2; ++i) {
        clock().advance(10000);
        run();
        for (int32_t id : {0, 1}) {
            EXPECT_EQ(m_server->connections().getConnection(id)->getUpdateRate(), 15);
            EXPECT_EQ(m_server->connections().getConnection(id)->getPacketSize(), 333);
        }
    }
    for (auto& client : m_clients)
        EXPECT_EQ(client->all<GEUpdateRate>(GameEventType::GEUpdateRate).size(), 1u);

    m_server->connections().setBandwidthChokeLimit(0);
    for (int32_t id : {0, 1})
        m_server->connections().SetConnectionType(id, CTLanT1);
    m_server->connections().setBandwidthChokeLimit(20000);
    for (int32_t id : {0, 1}) {
        EXPECT_EQ(m_server->connections().getConnection(id)->getUpdateRate(), 20);
        EXPECT_EQ(m_server->connections().getConnection(id)->getPacketSize(), 500);
    }
    capture.clear();
    m_server->connections().setBandwidthChokeLimit(0);
    m_server->connections().checkBandwidth();
    EXPECT_TRUE(capture.texts(DTWarning).empty()) << "no limit: no sum";
}

TEST_F(ServerJoinTest, ConnectionTypesFollowTheAllowedMaximum)
{
    ASSERT_TRUE(m_started);
    WireClient& client = addClient();
    addClient();
    run();
    m_server->connections().setMaxAllowedConnectionType(3);
    MessageCapture capture;
    client.send(GEConnectionType(5));
    run();
    auto lines = capture.texts(DTWarning);
    auto at5 = std::find(lines.begin(), lines.end(), "SetConnectionType for client 0 type 5");
    ASSERT_NE(at5, lines.end());
    ASSERT_NE(at5 + 1, lines.end());
    EXPECT_EQ(*(at5 + 1), "SetConnectionType for client 0 type 3");
    EXPECT_EQ(m_server->connections().getConnection(0)->getUpdateRate(), 20);
    EXPECT_EQ(m_server->connections().getConnection(0)->getPacketSize(), 400);

    // The 3-bit field can name 6 (7 fails the read): refused, logged, nothing changes.
    client.send(GEConnectionType(CTNumTypes));
    run();
    EXPECT_TRUE(capture.contains(DTWarning, "Connection type 6 refused"));
    EXPECT_EQ(client.closedWith, 0);
    EXPECT_EQ(m_server->connections().getConnection(0)->getConnectionType(), CTCable128Kbps);

    m_server->connections().setMaxAllowedConnectionType(5);
    m_server->connections().SetConnectionType(1, CTLanT1);
    m_server->connections().setMaxAllowedConnectionType(2);
    for (int32_t id : {0, 1})
        EXPECT_EQ(m_server->connections().getConnection(id)->getConnectionType(), CTModem56Kbps);
    m_server->connections().setMaxAllowedConnectionType(5);
    EXPECT_EQ(m_server->connections().getConnection(1)->getConnectionType(), CTModem56Kbps) << "raising changes nobody";
}

TEST_F(ServerJoinTest, ALateConnectionGetsOnePacketAndKeepsItsPhase)
{
    ASSERT_TRUE(m_started);
    WireClient& client = addClient();
    run();
    ClientConnection* connection = m_server->connections().getConnection(0);
    ASSERT_NE(connection, nullptr);
    m_server->connections().SetConnectionType(0, CTLanT1);
    client.send(GEDebugEvent(1)); // something for the server to acknowledge
    run();
    connection->setUpdateTimer(-0.12f);
    m_transport->network.clearCaptured();
    GEServerTime time(1, 2);
    connection->getGameEventManager()->sendEvent(&time);
    m_server->connections().ProcessGameState(0.0f);
    EXPECT_NEAR(connection->getUpdateTimer(), 0.03f, 1e-4f);
    size_t packets = 0;
    for (const auto& datagram : m_transport->network.captured())
        packets += datagram.from.port == c_port ? 1 : 0;
    EXPECT_EQ(packets, 1u);
}

TEST_F(ServerJoinTest, TheTimeEventGoesOutAtTheFirstFrameAndEveryTenSeconds)
{
    ASSERT_TRUE(m_started);
    WireClient& client = addClient();
    run(10); // the server's first frames: 0.34 s
    EXPECT_EQ(client.all<GEServerTime>(GameEventType::GEServerTime).size(), 1u);
    clock().advance(9000);
    run(10);
    EXPECT_EQ(client.all<GEServerTime>(GameEventType::GEServerTime).size(), 1u);
    clock().advance(400);
    run(10);
    EXPECT_EQ(client.all<GEServerTime>(GameEventType::GEServerTime).size(), 2u);
}

// A connection that asks for no player within ten seconds is closed; one
// whose player was made stays.
TEST_F(ServerJoinTest, AConnectionWithoutAPlayerIsClosedAfterTenSeconds)
{
    ASSERT_TRUE(m_started);
    m_server->getNetServer()->setJoinDeadline(io::NetServer::c_joinDeadline);
    WireClient& player = addClient();
    WireClient& idle = addClient();
    join(player, "Player");
    for (int second = 0; second < 8; ++second)
        run(); // a second each
    EXPECT_NE(m_server->connections().getConnection(1), nullptr);
    run(60);
    EXPECT_EQ(m_server->connections().getConnection(1), nullptr);
    EXPECT_EQ(idle.closedWith, GameServer::c_closeTimeOut);
    EXPECT_NE(m_server->connections().getConnection(0), nullptr);
    EXPECT_EQ(player.closedWith, 0);
}

// A churn of complete handshakes from many addresses that never ask for a
// player: each frame it acknowledges the accepts its requests of the frame
// before got, and sends new ones from the next of its addresses.
class HandshakeChurn {
public:
    HandshakeChurn(uint32_t blocks, uint32_t perBlock) : m_blocks(blocks), m_perBlock(perBlock) {}

    void frame(uint32_t requests)
    {
        for (auto& peer : m_waiting)
            while (auto reply = peer->receive())
                if (reply->size() == c_connectAcceptSize && packetType(reply->data()) == PTConnectAccept)
                    peer->send(c_server, makeConnectAcceptAck((*reply)[c_acceptIdOffset], readProof(reply->data())));
        m_waiting.clear();
        for (uint32_t i = 0; i < requests; ++i, ++m_sent) {
            const uint32_t address = m_sent % (m_blocks * m_perBlock);
            const uint32_t ip = 0x0a010001 + ((address % m_blocks) << 8) + address / m_blocks;
            m_waiting.push_back(std::make_unique<halvo::test::TestPeer>(ip, uint16_t(10000 + m_sent / 64)));
            m_waiting.back()->send(c_server, makeConnectRequest(1600, "", ""));
        }
    }

private:
    static constexpr SocketAddress c_server{0x7f000001, c_port};
    uint32_t m_blocks, m_perBlock;
    uint32_t m_sent = 0;
    std::vector<std::unique_ptr<halvo::test::TestPeer>> m_waiting;
};

// A churn of complete handshakes, 300 a second from 64 addresses of one
// block that never ask for a player, keeps the server full while an honest
// client joins: he gets his player all the same, though he takes a second
// and a half to ask for it.
TEST_F(ServerJoinTest, AHandshakeChurnKeepsNoJoinerOut)
{
    ASSERT_TRUE(m_started);
    m_server->getNetServer()->setJoinDeadline(io::NetServer::c_joinDeadline);
    HandshakeChurn churn(1, 64);
    auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            churn.frame(10); // 10 a frame of 34 ms
            pumpClients();
            clock().advance(34);
            m_server->update(1, c_frame);
        }
        pumpClients();
    };
    frames(30);
    EXPECT_EQ(m_server->connections().getConnections().size(), 8u);

    WireClient& honest = addClient();
    frames(45); // a join that takes a second and a half
    honest.send(GEAckEvent(0));
    GECreatePlayer request;
    request.setName("Honest");
    request.team = 1;
    honest.send(request);
    honest.send(GEDatabaseCompleteAck());
    frames(30);
    EXPECT_EQ(honest.closedWith, 0);
    EXPECT_EQ(m_server->players().getHumanPlayers(), 1);
    EXPECT_EQ(honest.all<GECreatePlayer>(GameEventType::GECreatePlayer).size(), 1u);
}

// The same from 64 blocks, 50 handshakes a second: the churn cannot spend
// the room a client from another block needs, and he has his player within
// two seconds of asking to connect; so do three more from his address.
TEST_F(ServerJoinTest, AHandshakeChurnFromManyBlocksKeepsNoJoinerOut)
{
    ASSERT_TRUE(m_started);
    m_server->getNetServer()->setJoinDeadline(io::NetServer::c_joinDeadline);
    HandshakeChurn churn(64, 1);
    int frame = 0;
    auto step = [&] {
        churn.frame(frame % 3 == 2 ? 1 : 2); // 5 in 3 frames of 34 ms
        pumpClients();
        clock().advance(34);
        m_server->update(1, c_frame);
        ++frame;
    };
    for (int i = 0; i < 90; ++i) // three seconds: full long before
        step();
    // Full but for a place the churn is turning over.
    EXPECT_GE(m_server->connections().getConnections().size(), 7u);
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(attempt);
        const uint64_t asked = clock().milliseconds();
        m_clients.push_back(std::make_unique<WireClient>(clock()));
        WireClient& honest = *m_clients.back();
        ASSERT_TRUE(honest.connect(*m_server, c_port)) << "refused at once";
        honest.send(GEConnectionType(CTLanT1));
        honest.send(GEAckEvent(0));
        GECreatePlayer request;
        request.setName("Honest" + std::to_string(attempt));
        request.team = 1;
        honest.send(request);
        honest.send(GEDatabaseCompleteAck());
        const int32_t id = honest.id();
        while (m_server->connections().playerOf(id) == nullptr && clock().milliseconds() - asked < 2000)
            step();
        EXPECT_NE(m_server->connections().playerOf(id), nullptr);
        EXPECT_LT(clock().milliseconds() - asked, 2000u);
        for (int i = 0; i < 60; ++i) // two seconds more: he stays
            step();
        EXPECT_EQ(honest.closedWith, 0);
    }
    EXPECT_EQ(m_server->players().getHumanPlayers(), 4);
}

TEST_F(ServerJoinTest, ClosingReasonsTouchOnlyTheSender)
{
    ASSERT_TRUE(m_started);
    WireClient& good = addClient();
    WireClient& unreadable = addClient();
    WireClient& unchecked = addClient();
    join(good, "Good");
    run();
    MessageCapture capture;
    // An event part whose event type has no maker: the event manager cannot read it.
    BitStream bad(64);
    bad.writeUInt(1u << ClientConnection::c_gameEvents, 6);
    bad.writeUInt(1, 8);
    bad.writeUInt(0, 5);
    bad.writeBool(false);
    bad.writeUInt(63, 7);
    std::vector<uint8_t> bytes(bad.getData(), bad.getData() + bad.getSizeInBytes());
    unreadable.sendRaw(bytes);
    clock().advance(34);
    m_server->connections().ProcessReceivedPackets();
    // Anybody may send it under the client's address: it is dropped, not a reason to close.
    EXPECT_NE(m_server->connections().getConnection(1), nullptr);
    unchecked.send(GEDatabaseCompleteAck()); // no content answer before it
    run();
    EXPECT_EQ(unreadable.closedWith, 0);
    EXPECT_NE(m_server->connections().getConnection(1), nullptr);
    EXPECT_EQ(unchecked.closedWith, GameServer::c_closeContentCheck);
    EXPECT_TRUE(capture.contains(DTWarning, "Client Checksum differs from servers. Disconnecting"));
    EXPECT_EQ(good.closedWith, 0);
    EXPECT_NE(m_server->connections().getConnection(0), nullptr);

    // The leaving client's player goes with it.
    capture.clear();
    m_clients.front().reset();
    run();
    EXPECT_TRUE(capture.contains(DTDebug, "Destroying Player Good"));
    EXPECT_TRUE(capture.contains(DTLog, "conn:0 Disconnected."));
    EXPECT_EQ(m_server->getPlayer(0), nullptr);
    EXPECT_EQ(m_server->players().getHumanPlayers(), 0);
}

TEST_F(ServerJoinTest, PeerNamedIdsAndTeamsAreTheSendersOwn)
{
    ASSERT_TRUE(m_started);
    WireClient& a = addClient();
    WireClient& b = addClient();
    join(a, "Ann", 1);
    join(b, "Ben", 2);
    MessageCapture capture;
    GECreatePlayer wrongTeam;
    wrongTeam.setName("X");
    wrongTeam.team = 5;
    WireClient& c = addClient();
    c.send(wrongTeam);
    GESetTeam setTeam(9, 0);
    b.send(setTeam);
    run();
    EXPECT_EQ(m_server->getPlayer(2), nullptr) << "team 5 is no team";
    EXPECT_TRUE(capture.contains(DTWarning, "conn:2 asked for a player in team 5"));
    EXPECT_EQ(TWPlayer::from(m_server->getPlayer(1))->getTeam(), 2);
    // A team request a connection may send once in a few seconds.
    run(ServerChat::c_teamChangeSeconds * 30);
    b.send(GESetTeam(1, 0)); // names player 0: moves the sender
    run();
    EXPECT_EQ(TWPlayer::from(m_server->getPlayer(0))->getTeam(), 1);
    EXPECT_EQ(TWPlayer::from(m_server->getPlayer(1))->getTeam(), 1);

    // A radio message names its sender: the server takes the connection's player.
    TWPlayer::from(m_server->getPlayer(1))->setAlive(true);
    a.received.clear();
    b.send(GERadioMessage(12, true, 0));
    run();
    auto radio = a.all<GERadioMessage>(GameEventType::GERadioMessage);
    ASSERT_EQ(radio.size(), 1u);
    EXPECT_EQ(radio[0]->playerId, 1);
    EXPECT_EQ(radio[0]->messageType, 12);
    EXPECT_TRUE(b.all<GERadioMessage>(GameEventType::GERadioMessage).empty()) << "not back to the sender";

    // An unknown row is logged and the connection stays.
    a.send(GEMap(true, "Demo", 2, "Halvo"));
    run();
    EXPECT_TRUE(capture.contains(DTWarning, "unrecognized event recvd"));
    EXPECT_EQ(a.closedWith, 0);
}

// Names the server keeps: blanks around a name trimmed, nothing left the default name,
// a long name cut before the character the byte limit would split.
TEST_F(ServerJoinTest, PlayerNamesAreTrimmedNeverEmptyAndCutAtACharacter)
{
    ASSERT_TRUE(m_started);
    WireClient& a = addClient();
    WireClient& b = addClient();
    join(a, "   ");
    ASSERT_NE(m_server->getPlayer(0), nullptr);
    EXPECT_EQ(m_server->getPlayer(0)->getName(), "DEFAULT_PLAYER_NAME");
    join(b, "  Ann  ");
    ASSERT_NE(m_server->getPlayer(1), nullptr);
    EXPECT_EQ(m_server->getPlayer(1)->getName(), "Ann");

    const std::string euro = "\xe2\x82\xac"; // three bytes: the 23rd of the name below is its second
    const std::string fffd = "\xef\xbf\xbd";
    const std::pair<std::string, std::string> renames[] = {
        {"Bob   ", "Bob"},
        {"", "DEFAULT_PLAYER_NAME_0"},
        {"Carl", "Carl"},
        {"   ", "DEFAULT_PLAYER_NAME_0"},
        {std::string(21, 'A') + euro + "xyz", std::string(21, 'A')},
        {std::string(20, 'B') + " " + euro + "xyz", std::string(20, 'B')},
        {std::string(22, 'C') + "\xc3\xa9" + "z", std::string(22, 'C')},
        {"Dora", "Dora"},
        // Ill-formed UTF-8: one U+FFFD for each longest prefix of a character
        // (a stray byte, an overlong form, a surrogate, a sequence cut short).
        {"A\xff\xfe" "B", "A" + fffd + fffd + "B"},
        {"\xc0\xaf" "E\xed\xa0\x80" "F\xe2\x82", fffd + fffd + "E" + fffd + fffd + fffd + "F" + fffd},
        {std::string(21, 'G') + "\xf4\x90\x80\x80", std::string(21, 'G')},
        // Format characters and C1 controls are dropped: direction overrides
        // and isolates, marks, the soft hyphen, the byte-order mark, a tag.
        {"\xe2\x80\xae" "Eve" "\xe2\x81\xa6" "x\xe2\x80\x8f" "y\xe2\x80\xaa", "Evexy"},
        {"\xd8\x9c" "Fay\xc2\xad" "e\xef\xbb\xbf\xc2\x85" "\xf3\xa0\x80\x81" "!", "Faye!"},
        {"\xe2\x80\xae\xe2\x81\xa9\xe2\x80\x8b", "DEFAULT_PLAYER_NAME_0"},
    };
    for (const auto& [requested, kept] : renames) {
        b.send(GESetPlayerName(requested, 1));
        run(); // a second: one rename a second is let through
        EXPECT_EQ(m_server->getPlayer(1)->getName(), kept) << "requested '" << requested << "'";
    }
}

// One client renaming and calling on the radio as fast as it can: the others hear
// at most the limited renames, and the server's log grows by a bounded amount.
// Each kind of event a client may flood: twenty of it a frame for five
// seconds. What passes is relayed and logged at the kind's rate, the drops
// are reported once a second, and the log grows by little.
TEST_F(ServerJoinTest, ClientEventFloodsAreRateLimited)
{
    ASSERT_TRUE(m_started);
    m_server->setMaxNrOfPlayers(16);
    WireClient& a = addClient();
    WireClient& b = addClient();
    join(a, "Ann");
    join(b, "Ben");
    using T = GameEventType;
    struct Row {
        T type;
        const char* kind;
        std::function<void(WireClient&, int)> send;
        T heard; // what the other clients hear of each one that passes, GENone for nothing
        T echoed = T::GENone; // what the sender hears back of each one that passes
    };
    const Row rows[] = {
        {T::GESetPlayerName, "Rename",
         [](WireClient& c, int i) { c.send(GESetPlayerName("Flood" + std::to_string(i), c.id())); }, T::GESetPlayerName},
        {T::GERadioMessage, "Radio message",
         [](WireClient& c, int i) { c.send(GERadioMessage(uint16_t(i % 16), (i & 1) != 0, c.id())); }, T::GERadioMessage},
        {T::GEClientOption, "Kit change", [](WireClient& c, int i) { c.send(GEClientOption(uint8_t(i % 2))); },
         T::GENone},
        {T::GESetTeam, "Team change", [](WireClient& c, int i) { c.send(GESetTeam(uint8_t(1 + i % 2), c.id())); },
         T::GESetTeam},
        {T::GEHandlePickup, "Pickup", [](WireClient& c, int i) { c.send(GEHandlePickup(c.id(), uint16_t(i))); }, T::GENone},
        {T::GESpawnRequest, "Spawn request",
         [](WireClient& c, int i) { c.send(GESpawnRequest(uint8_t(1 + i % 2), 0)); }, T::GENone},
        {T::GETriggerObjectSpawner, "Spawner trigger",
         [](WireClient& c, int i) { c.send(GETriggerObjectSpawner(uint8_t(i))); }, T::GENone},
        {T::GEScope, "Scope", [](WireClient& c, int i) { c.send(GEScope(c.id(), uint16_t(i % 2))); }, T::GENone},
        {T::GESuicide, "Suicide", [](WireClient& c, int) { c.send(GESuicide()); }, T::GENone},
        {T::GEConnectionType, "Connection type",
         [](WireClient& c, int i) { c.send(GEConnectionType(i % 2 == 0 ? CTLanT1 : CTCable256Kbps)); }, T::GENone},
        {T::GEPlayerStateCode, "Player state code", [](WireClient& c, int) { c.send(GEPlayerStateCode(0)); }, T::GENone,
         T::GESimulation},
    };
    constexpr int c_seconds = 5;
    constexpr int c_framesPerSecond = 30; // frames of 34 ms
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Each kind from a fresh connection: a flood leaves a connection's events on their way long after it.
        WireClient& flooder = addClient();
        join(flooder, "Flo");
        const std::string conn = "conn:" + std::to_string(flooder.id());
        const ServerChat::FloodLimit* limit = ServerChat::floodLimit(row.type);
        ASSERT_NE(limit, nullptr);
        const auto heard = [&](WireClient& client) {
            return row.heard == T::GENone ? size_t(0) : client.all<GameEvent>(row.heard).size();
        };
        const size_t heardBefore[2] = {heard(a), heard(b)};
        const size_t echoedBefore = row.echoed == T::GENone ? 0 : flooder.all<GameEvent>(row.echoed).size();
        // Only the server's frames are captured: the wire clients log through the same handlers.
        size_t logBytes = 0;
        std::vector<std::string> warnings;
        int sent = 0;
        for (int frame = 0; frame < c_seconds * c_framesPerSecond; ++frame) {
            for (int i = 0; i < 20; ++i, ++sent)
                row.send(flooder, sent);
            pumpClients();
            clock().advance(34);
            MessageCapture capture;
            m_server->update(1, c_frame);
            for (const auto& message : capture.messages())
                logBytes += message.text.size() + 1; // a line and its end
            for (const std::string& text : capture.texts(DTWarning))
                warnings.push_back(text);
        }
        run(1);
        // The windows of the flood; two of slack, as its seconds begin a little before the first frame.
        const int windows = int(c_seconds / limit->seconds);
        if (row.heard != T::GENone) {
            const size_t passed[2] = {heard(a) - heardBefore[0], heard(b) - heardBefore[1]};
            for (size_t each : passed)
                EXPECT_LE(each, size_t(limit->count * (windows + 2)));
            if (row.type != T::GERadioMessage) { // a radio message needs a living sender
                EXPECT_GE(passed[0], size_t(std::max(1, limit->count * windows - 1)))
                    << "events within the rate still go through";
            }
        }
        if (row.echoed != T::GENone) {
            EXPECT_LE(flooder.all<GameEvent>(row.echoed).size() - echoedBefore, size_t(limit->count * (windows + 2)));
        }
        // The stated cap: 10 KB of log a second with three clients, one of them flooding (about 8 KB
        // comes, most of it the per-datagram lines of the event streams; unlimited, renames made near 280 KB).
        constexpr size_t c_maxLogBytesPerSecond = 10 * 1024;
        EXPECT_LE(logBytes / c_seconds, c_maxLogBytesPerSecond) << logBytes << " bytes in " << c_seconds << " s";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                             std::string(row.kind) + " of " + conn + " dropped: too many messages"),
                  c_seconds);
    }
}

TEST_F(ServerJoinTest, ClientChatCannotSpeakForTheServerAndIsRateLimited)
{
    ASSERT_TRUE(m_started);
    WireClient& a = addClient();
    WireClient& b = addClient();
    join(a, "Ann", 1);
    join(b, "Ben", 1);
    MessageCapture capture;
    // A forged server line: the flags are dropped, the sender is the connection's player.
    ChatMessage forged;
    forged.toAll = 1;
    copyEventText(forged.text, sizeof forged.text, "server says hi", c_chatMessageChars);
    forged.length = 14;
    forged.senderId = 7;
    forged.fromServer = true;
    forged.broadcast = true;
    b.send(GEChatFragment(forged, 0, 14, true));
    for (int i = 0; i < 3; ++i) {
        ChatMessage line = forged;
        line.fromServer = false;
        line.broadcast = false;
        b.send(GEChatFragment(line, 0, 14, true));
    }
    run(60);
    std::vector<const GEChatFragment*> heard = a.all<GEChatFragment>(GameEventType::GEChatFragment);
    ASSERT_EQ(heard.size(), 2u) << "two messages a second per sender";
    for (const GEChatFragment* fragment : heard) {
        EXPECT_FALSE(fragment->fromServer);
        EXPECT_FALSE(fragment->broadcast);
        EXPECT_EQ(fragment->senderId, 1);
    }
    EXPECT_TRUE(capture.contains(DTWarning, "Chat of conn:1 dropped: too many messages"));
}

namespace {

// A chat line as a client's string manager sends it: fragments of 15 bytes.
void sendChat(WireClient& client, const std::string& text, bool toAll)
{
    ChatMessage line;
    line.toAll = toAll ? 1 : 0;
    line.length = int32_t(copyEventText(line.text, sizeof line.text, text, c_chatMessageChars));
    for (int32_t at = 0; at == 0 || at < line.length; at += int32_t(c_chatFragmentBytes))
        client.send(GEChatFragment(line, at, std::min(line.length - at, int32_t(c_chatFragmentBytes)), at == 0));
}

// The chat the client heard, one text a message.
std::vector<std::string> chatHeard(const WireClient& client)
{
    std::vector<std::string> lines;
    for (const GEChatFragment* fragment : client.all<GEChatFragment>(GameEventType::GEChatFragment)) {
        if (fragment->first)
            lines.emplace_back();
        if (!lines.empty())
            lines.back().append(fragment->text, fragment->length);
    }
    return lines;
}

// The listen server's own HUD, one line a notice.
struct HostHud final : IClientViewSink {
    void chatLine(const std::string& text, int32_t sender, bool toAll, bool fromServer) override
    {
        lines.push_back(std::to_string(sender) + (toAll ? " all " : " team ") + (fromServer ? "server " : "") + text);
    }
    void serverMessage(const std::string& text) override { lines.push_back("message " + text); }
    std::vector<std::string> lines;
};

} // namespace

// Players who never spawned talk on the briefing and the spawn screen: each
// line reaches the others it is meant for, the server's terminal and log
// with its speaker, and the host's own HUD when the host may hear it.
TEST_F(ServerJoinTest, ChatReachesPlayersTheTerminalAndTheHostsHud)
{
    ASSERT_TRUE(m_started);
    WireClient& ann = addClient();
    WireClient& ben = addClient();
    join(ann, "Ann", 1);
    join(ben, "Ben", 2);
    const int32_t host = m_server->players().addLocalPlayer("Host", 1);
    world::playerManager->setLocalPlayer(m_server->getPlayer(host));
    HostHud hud;
    localViewSink() = &hud;
    MessageCapture capture;
    sendChat(ben, "hello from the spawn screen", true);
    sendChat(ben, "allies only", false);
    run(30);
    sendChat(ann, "axis only", false);
    run(30);
    m_server->chat().serverMessage("round starts");
    run(30);
    localViewSink() = nullptr;
    world::playerManager->setLocalPlayer(nullptr);

    EXPECT_EQ(chatHeard(ann), (std::vector<std::string>{"hello from the spawn screen", "round starts"}));
    EXPECT_EQ(chatHeard(ben), (std::vector<std::string>{"round starts"})) << "Ann's team line stays with team 1";
    EXPECT_EQ(hud.lines, (std::vector<std::string>{"1 all hello from the spawn screen", "0 team axis only",
                                                   "message round starts"}))
        << "the host of team 1 hears all lines and team 1's";
    const std::vector<std::string> info = capture.texts(DTInfo);
    for (const char* line : {"Ben: hello from the spawn screen", "Ben [TEAM_CHAT_ALLIES]: allies only",
                             "Ann [TEAM_CHAT_AXIS]: axis only", "round starts"})
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line;
}

// A client's line keeps what it says and loses what it could hide or turn:
// controls, reordering marks and ill-formed bytes, and a line that grew
// past a message by its replacements is cut between characters.
TEST_F(ServerJoinTest, ChatFromAClientIsCleanedBeforeAnyoneSeesIt)
{
    ASSERT_TRUE(m_started);
    WireClient& ann = addClient();
    WireClient& ben = addClient();
    join(ann, "Ann", 1);
    join(ben, "Ben", 1);
    const std::string fffd = "\xef\xbf\xbd";
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += fffd;
    const std::pair<std::string, std::string> lines[] = {
        {"\x1b[2J\x07hi\x08\x7f\x01\r\nyo!", "[2Jhiyo!"},
        {"say \"go\" \\ now", "say \"go\" \\ now"},
        {"\xe2\x80\xae" "evil\xe2\x81\xa6 x\xff", "evil x" + fffd},
        // 2 + 30 x 3 bytes once cleaned: 20 replacements fit behind "xx".
        {"xx" + std::string(30, '\xff'), "xx" + twenty},
    };
    MessageCapture capture;
    std::vector<std::string> kept;
    for (const auto& [said, shown] : lines) {
        sendChat(ben, said, true);
        run(30); // a second: two lines a second are let through
        kept.push_back(shown);
    }
    sendChat(ben, "\x01\x02\xe2\x80\x8b", true);
    run(360); // the server hands each client two fragments a second
    EXPECT_EQ(chatHeard(ann), kept) << "a line of nothing to show is not sent";
    // The log writes the bytes past ASCII as '?': the plain lines are read back.
    const std::vector<std::string> info = capture.texts(DTInfo);
    for (const std::string& shown : {kept[0], kept[1]})
        EXPECT_NE(std::find(info.begin(), info.end(), "Ben: " + shown), info.end()) << shown;
    EXPECT_TRUE(capture.contains(DTWarning, "Chat of conn:1 cleaned of characters it may not show"));
}

GERemoteCommand remoteCommand(const std::string& password, const std::string& text)
{
    GERemoteCommand event;
    copyEventText(event.password, sizeof event.password, password, 8);
    copyEventText(event.command, sizeof event.command, text, 63);
    return event;
}

namespace {

size_t countWarnings(const MessageCapture& capture, const std::string& part)
{
    const std::vector<std::string> warnings = capture.texts(DTWarning);
    return size_t(std::count_if(warnings.begin(), warnings.end(),
                                [&](const std::string& text) { return text.find(part) != std::string::npos; }));
}

constexpr const char* c_burstWarning = "Remote commands ignored for 60 seconds: too many refused from all connections";

} // namespace

TEST_F(ServerJoinTest, RemoteCommandsNeedThePasswordAndBackOff)
{
    ASSERT_TRUE(m_started);
    WireClient& client = addClient();
    join(client, "Ann");
    ASSERT_TRUE(m_server->enableRemoteAdmin("rcpass"));
    MessageCapture capture;
    const auto command = remoteCommand;
    // The right password runs the command at end-user access whatever the
    // console's: full-access objects stay out of reach.
    ASSERT_NE(mainConsole->getAccess() & c_fullAccess, 0);
    const size_t welcomeStatuses = client.all<GERoundStatus>(GameEventType::GERoundStatus).size();
    client.send(command("rcpass", "game.setTimeLimit 76"));
    client.send(command("rcpass", "admin.timeLimit 77"));
    run();

    EXPECT_TRUE(capture.contains(DTWarning, "Remote command failed: Unauthorised method!"));
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 77"));
    auto statuses = client.all<GERoundStatus>(GameEventType::GERoundStatus);
    ASSERT_EQ(statuses.size(), welcomeStatuses + 1) << "only the admin command ran";
    EXPECT_EQ(statuses.back()->timeLimit, 77u) << "a new time limit reaches every client";
    client.send(command("rcpass", "echo a\necho b"));
    run();
    EXPECT_TRUE(capture.contains(DTWarning, "Remote command of conn:0 refused: it holds control characters"));
    for (int i = 0; i < 5; ++i)
        client.send(command("guess" + std::to_string(i), "quit"));
    // The silenced address's commands compare no password: they neither
    // count against the server's budget nor log more than once a minute.
    for (int i = 0; i < RemoteAdminGuard::c_maxServerRefusals; ++i)
        client.send(command("rcpass", "admin.timeLimit 78"));
    run();
    EXPECT_FALSE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 78"));
    EXPECT_EQ(countWarnings(capture, "Remote command of conn:0 ignored: too many wrong passwords"), 1u);
    for (const auto& message : capture.messages())
        EXPECT_EQ(message.text.find("guess"), std::string::npos) << message.text;
    for (int i = 0; i < 31; ++i) {
        clock().advance(1000);
        run(1);
    }
    client.send(command("rcpass", "admin.timeLimit 79"));
    run();
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 79"));
    EXPECT_EQ(client.closedWith, 0);
}

// Addresses are cheap: 200 sources that never joined guess five times each
// within 24 seconds, the very last guess with the right password. Nothing
// runs, none of it counts against the server's budget, and a joined
// player's right password runs at once.
TEST_F(ServerJoinTest, RemoteCommandsFromManyAddressesThatNeverJoinedRunNothingAndCostNothing)
{
    ASSERT_TRUE(m_started);
    ASSERT_TRUE(m_server->enableRemoteAdmin("rcpass"));
    WireClient& admin = addClient();
    join(admin, "Ann");
    MessageCapture capture;
    const double start = io::getTime();
    for (uint32_t source = 0; source < 200; ++source) {
        m_transport->network.setAnyAddress(0x7f000100 + source);
        WireClient& guesser = addClient();
        for (int guess = 0; guess < 5; ++guess)
            guesser.send(remoteCommand(source == 199 && guess == 4 ? "rcpass" : "guess" + std::to_string(guess),
                                       "admin.timeLimit 66"));
        run(2);
        m_clients.back().reset();
        run(1);
    }
    m_transport->network.setAnyAddress(halvo::test::TestNetwork::c_hostIp);
    EXPECT_LT(io::getTime() - start, 30.0) << "well within the minute the refusals count in";
    admin.send(remoteCommand("rcpass", "admin.timeLimit 67"));
    run();

    EXPECT_FALSE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 66"));
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 67"));
    EXPECT_EQ(countWarnings(capture, "Remote command"), 0u);
    EXPECT_EQ(m_server->administration().getRemoteAdminFailureAddresses(), 0u);
    EXPECT_EQ(admin.closedWith, 0);
}

// One connection with a handshake and no player sends a datagram of ten
// empty commands every ten seconds: the joined administrator's right
// password still runs after each, and the drops are logged once a minute.
TEST_F(ServerJoinTest, ACommandFloodOfAConnectionThatHasNotJoinedNeverShutsRemoteAdministration)
{
    ASSERT_TRUE(m_started);
    ASSERT_TRUE(m_server->enableRemoteAdmin("rcpass"));
    WireClient& admin = addClient();
    join(admin, "Ann");
    WireClient& bare = addClient();
    run();
    MessageCapture capture;
    for (int burst = 0; burst < 13; ++burst) {
        for (int i = 0; i < RemoteAdminGuard::c_maxServerRefusals; ++i)
            bare.send(GERemoteCommand());
        run(1);
        const std::string line = "admin.timeLimit " + std::to_string(60 + burst);
        admin.send(remoteCommand("rcpass", line));
        run(1);
        EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: " + line)) << "burst " << burst;
        for (int i = 0; i < 10; ++i) {
            clock().advance(1000);
            run(1);
        }
    }
    EXPECT_EQ(countWarnings(capture, c_burstWarning), 0u);
    const std::vector<std::string> debug = capture.texts(DTDebug);
    const std::string dropped = "Remote command of conn:" + std::to_string(bare.id()) + " dropped: the connection has not joined";
    EXPECT_EQ(std::count(debug.begin(), debug.end(), dropped), 3) << "at 0, 60 and 120 seconds";
    EXPECT_EQ(bare.closedWith, 0);
}

// Joined players on five addresses stay below each address's limit, but
// their tenth wrong password blocks the server for those who failed: a
// guesser's right password is not even compared until the block ends, while
// the admin, on an address without failures, is heard all along.
TEST_F(ServerJoinTest, WrongPasswordsFromJoinedPlayersShareOneServerBudget)
{
    ASSERT_TRUE(m_started);
    ASSERT_TRUE(m_server->enableRemoteAdmin("rcpass"));
    std::vector<WireClient*> players = joinedFrom(0x7f000010, 6, "P");
    WireClient* admin = players.back();
    players.pop_back();
    MessageCapture capture;
    for (int guess = 0; guess < 2; ++guess)
        for (WireClient* player : players)
            player->send(remoteCommand("guess" + std::to_string(guess), "admin.timeLimit 66"));
    run();
    EXPECT_EQ(countWarnings(capture, "Wrong remote command password"), 10u);
    EXPECT_EQ(countWarnings(capture, "ignored: too many wrong passwords"), 0u) << "no address reached five";
    EXPECT_EQ(countWarnings(capture, c_burstWarning), 1u);
    players[0]->send(remoteCommand("rcpass", "admin.timeLimit 67"));
    admin->send(remoteCommand("rcpass", "admin.timeLimit 69"));
    run();
    EXPECT_FALSE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 67"));
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 69"));
    for (int i = 0; i < 61; ++i) {
        clock().advance(1000);
        run(1);
    }
    players[0]->send(remoteCommand("rcpass", "admin.timeLimit 68"));
    run();
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 68"));
}

// Two joined players guessing, one ten times (five count before his address
// is silenced), the other five: remote administration stays open, and the
// admin's right password runs at once and twenty and forty seconds on.
TEST_F(ServerJoinTest, TwoGuessersNeverShutRemoteAdministration)
{
    ASSERT_TRUE(m_started);
    ASSERT_TRUE(m_server->enableRemoteAdmin("rcpass"));
    std::vector<WireClient*> players = joinedFrom(0x7f000020, 3, "G");
    MessageCapture capture;
    for (int guess = 0; guess < 10; ++guess)
        players[0]->send(remoteCommand("guess" + std::to_string(guess), "admin.timeLimit 66"));
    for (int guess = 0; guess < 5; ++guess)
        players[1]->send(remoteCommand("other" + std::to_string(guess), "admin.timeLimit 66"));
    run();
    EXPECT_EQ(countWarnings(capture, "Wrong remote command password"), 10u);
    for (int at : {0, 21, 40}) {
        SCOPED_TRACE(at);
        const std::string line = "admin.timeLimit " + std::to_string(70 + at);
        players[2]->send(remoteCommand("rcpass", line));
        run();
        EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: " + line));
        for (int i = 0; i < (at == 0 ? 21 : 19); ++i) {
            clock().advance(1000);
            run(1);
        }
    }
    EXPECT_EQ(countWarnings(capture, c_burstWarning), 0u);
}

// A connection without a player, or whose content failed the check, gets no
// remote command run, whatever password it carries.
TEST_F(ServerJoinTest, RemoteCommandsNeedAJoinedCheckedConnection)
{
    ASSERT_TRUE(m_started);
    ASSERT_TRUE(m_server->enableRemoteAdmin("rcpass"));
    WireClient& bare = addClient();
    run();
    MessageCapture capture;
    bare.send(remoteCommand("rcpass", "admin.timeLimit 66"));
    run();
    EXPECT_TRUE(capture.contains(DTDebug, "Remote command of conn:0 dropped: the connection has not joined"));
    m_server->connections().getConnection(0)->setContentCheckPassed(true);
    GECreatePlayer request;
    request.setName("Bare");
    request.team = 1;
    bare.send(request);
    run();
    ASSERT_NE(m_server->connections().getConnection(0)->getPlayer(), nullptr);
    m_server->connections().getConnection(0)->setContentCheckPassed(false);
    bare.send(remoteCommand("rcpass", "admin.timeLimit 67"));
    run();
    const std::vector<std::string> debug = capture.texts(DTDebug);
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "Remote command of conn:0 dropped: the connection has not joined"), 1)
        << "once a minute per connection";
    m_server->connections().getConnection(0)->setContentCheckPassed(true);
    bare.send(remoteCommand("rcpass", "admin.timeLimit 68"));
    run();
    EXPECT_FALSE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 66"));
    EXPECT_FALSE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 67"));
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: admin.timeLimit 68"));
}

// A well-behaved transport client has at most 30 datagrams unacknowledged;
// the limit is lowered here to show the rest waiting.
TEST_F(ServerJoinTest, AFloodingConnectionIsReadAFewDatagramsAFrame)
{
    ASSERT_TRUE(m_started);
    WireClient& flood = addClient();
    run();
    ClientConnection* connection = m_server->connections().getConnection(0);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(m_server->connections().getMaxDatagramsPerFrame(), 64);
    m_server->connections().setMaxDatagramsPerFrame(10);
    const int32_t before = connection->getPacketsReceived();
    for (int i = 0; i < 25; ++i)
        flood.sendRaw({0}); // an empty packet: no parts
    clock().advance(34);
    for (int32_t expected : {10, 20, 25}) {
        m_server->connections().ProcessReceivedPackets();
        EXPECT_EQ(connection->getPacketsReceived() - before, expected) << "the rest waited for the next frame";
    }
}

TEST_F(ServerJoinTest, TheContentCheckDecidesAtTheAcknowledgement)
{
    ASSERT_TRUE(m_started);
    IGameApplication* previous = getGameApplication();
    ContentCheckApplication app;
    setGameApplication(&app);
    struct Case {
        int mode;
        bool dedicated;
        std::vector<uint32_t> stored;
        uint32_t answer;
        bool stays;
    } cases[] = {
        {0, true, {}, 5, true},          // no check
        {1, true, {}, 5, false},         // dedicated, nothing stored: nobody passes
        {1, true, {5, 6}, 5, true},      // the first stored checksum
        {1, true, {6, 5}, 5, false},
        {2, true, {6, 5}, 5, true},      // any stored checksum
        {2, false, {}, 0, true},         // a listen server's own checksum (0 here)
    };
    for (const Case& c : cases) {
        app.mode = c.mode;
        app.dedicated = c.dedicated;
        app.stored = c.stored;
        WireClient& client = addClient();
        run();
        client.send(GEAckEvent(c.answer));
        client.send(GEDatabaseCompleteAck());
        run();
        EXPECT_EQ(client.closedWith, c.stays ? 0 : GameServer::c_closeContentCheck)
            << "mode " << c.mode << " answer " << c.answer;
        m_clients.back().reset();
        run();
    }
    setGameApplication(previous);
}

namespace {

// A crate the server makes on all clients, with a networkable of base priority 2.
world::IObject* makeGhostCrate(GameServer& server, const Vec3& position)
{
    std::string result;
    if (world::objectTemplateManager->getTemplateByName("GhostCrate") == nullptr)
        mainConsole->execute("NetworkableInfo.createNewInfo GhostCrateInfo\n"
                             "NetworkableInfo.setBasePriority 2\n"
                             "ObjectTemplate.create SimpleObject GhostCrate\n"
                             "ObjectTemplate.networkableInfo GhostCrateInfo\n",
                             result, EFNone);
    world::IObjectTemplate* crate = world::objectTemplateManager->getTemplateByName("GhostCrate");
    return crate != nullptr ? server.objects().createObjectOnAllClients(crate, position, Vec3(), false, 0) : nullptr;
}

uint16_t ghostCrateId(world::IObject* object)
{
    world::Networkable* networkable = object != nullptr ? world::networkableOf(object) : nullptr;
    return networkable != nullptr ? networkable->getNetworkId() : 0;
}

} // namespace

TEST_F(ServerJoinTest, RelevanceGrowsWithNearnessAndViewAndEndsAtTheLimit)
{
    world::IObject* crate = makeGhostCrate(*m_server, Vec3());
    ASSERT_NE(crate, nullptr);
    ServerGhosts::GhostViewer viewer;
    viewer.position = Vec3(0.0f, 0.0f, 0.0f);
    viewer.direction = Vec3(0.0f, 0.0f, 1.0f);
    viewer.limit = 100.0f;
    viewer.threshold = 0.5f;
    struct Case {
        Vec3 position;
        float expected;
    } cases[] = {
        {Vec3(0.0f, 0.0f, 50.0f), (0.5f + 1.0f) * 2.0f},    // ahead, half way
        {Vec3(0.0f, 0.0f, -50.0f), 0.5f * 2.0f},            // behind
        {Vec3(50.0f, 0.0f, 50.0f), (1.0f - 0.70710677f) * 2.0f + 2.0f}, // at the view's edge: cos 45 >= 0.5
        {Vec3(0.0f, 0.0f, 100.0f), 1.0f * 2.0f},            // exactly at the limit: in view, no nearness
        {Vec3(0.0f, 0.0f, 100.5f), 0.0f},                   // beyond it
        {Vec3(0.0f, 0.0f, 0.0f), 0.99999f * 2.0f},          // on the viewer: no direction, not in view
    };
    for (const Case& c : cases) {
        crate->setAbsolutePosition(c.position);
        EXPECT_NEAR(ServerGhosts::relevanceOf(crate, 2.0f, viewer), c.expected, 1e-4f)
            << c.position.x << " " << c.position.z;
    }
}

TEST_F(ServerJoinTest, TheRelevancePassKeepsWhatThePlayerSeesAndDropsTheRest)
{
    ASSERT_TRUE(m_started);
    WireClient& client = addClient();
    run();
    join(client, "Bob");
    GhostManager* ghosts = m_server->connections().getGhostManager(0);
    ASSERT_NE(ghosts, nullptr);
    const size_t permanent = ghosts->getGhostCount();

    world::IObject* crate = makeGhostCrate(*m_server, Vec3(0.0f, 0.0f, 30.0f));
    const uint16_t id = ghostCrateId(crate);
    ASSERT_NE(id, 0);
    run(6);
    const auto& candidates = m_server->ghosting().getRelevanceCandidates();
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), networkManager->getDescriptor(id)), 1);
    const GhostManager::Ghost* ghost = ghosts->findGhost(id);
    ASSERT_NE(ghost, nullptr) << "a new object the player sees is ghosted at once and kept by each pass";
    EXPECT_FALSE(ghost->permanent);
    EXPECT_EQ(ghost->state, GhostManager::c_stateCurrent);
    EXPECT_GT(ghost->priority, 0.0f);
    EXPECT_LT(ghost->priority, GhostManager::c_boost);

    // Beyond the view distance it leaves the client's scope; back in view it returns.
    crate->setAbsolutePosition(Vec3(0.0f, 0.0f, 5000.0f));
    run(6);
    EXPECT_EQ(ghosts->findGhost(id), nullptr);
    EXPECT_EQ(ghosts->getGhostCount(), permanent) << "permanent ghosts stay through every pass";
    crate->setAbsolutePosition(Vec3(0.0f, 0.0f, 30.0f));
    run(6);
    EXPECT_NE(ghosts->findGhost(id), nullptr);

    // Destroyed, its ghost goes out as a deletion and is gone.
    EXPECT_TRUE(m_server->objects().destroyObject(crate));
    run(3);
    EXPECT_EQ(ghosts->findGhost(id), nullptr);
    EXPECT_EQ(client.closedWith, 0);
}

// ---- votes and kicks ----

namespace {

// Local players of the server on one team; their ids count down from 255.
std::vector<int32_t> addVoteTestPlayers(GameServer& server, int count, int32_t team)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(server.players().addLocalPlayer("Voter" + std::to_string(i), team));
    return ids;
}

size_t countVoteTestLines(const MessageCapture& capture, int type, const std::string& text)
{
    const std::vector<std::string> lines = capture.texts(type);
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

} // namespace

TEST_F(ServerJoinTest, AKickVoteNeedsItsMajorityAndPassesAtTheFirstUpdateAfterIt)
{
    ASSERT_TRUE(m_started);
    m_server->setMaxNrOfPlayers(16);
    struct Case {
        int players;
        int32_t needed;
    } cases[] = {{10, 6}, {3, 2}};
    for (const Case& c : cases) {
        std::vector<int32_t> ids = addVoteTestPlayers(*m_server, c.players, 1);
        const int32_t target = ids.back();
        Vote* vote = m_server->votes().findVote(world::VTKick, 0);
        for (int32_t i = 0; i < c.needed; ++i) {
            EXPECT_TRUE(m_server->votes().castVote(world::VTKick, ids[size_t(i)], target, 0, 0));
            EXPECT_EQ(vote->getVotesNeeded(), c.needed) << c.players << " players";
            m_server->votes().updateVotes();
            EXPECT_EQ(vote->isActive(), i + 1 < c.needed) << "passes at the update after the last yes";
        }
        EXPECT_EQ(m_server->votes().getLastShownVote().status, 2);
        EXPECT_EQ(m_server->votes().getLastShownVote().needed, 0);
        for (int32_t id : ids)
            m_server->players().destroyPlayer(m_server->getPlayer(id));
        clock().advance(200000); // past the minimum time between a player's votes
    }
}

TEST_F(ServerJoinTest, VoteRequestsAreRefusedByTheirRules)
{
    ASSERT_TRUE(m_started);
    IGameApplication* previous = getGameApplication();
    ContentCheckApplication app;
    app.m_maps = {{"Demo", GPM_CQ, "Halvo"}, {"Other", GPM_CQ, "Halvo"}};
    setGameApplication(&app);
    m_server->setMaxNrOfPlayers(16);
    std::vector<int32_t> ids = addVoteTestPlayers(*m_server, 10, 1);
    const int32_t caster = ids[0];
    MessageCapture capture;
    ASSERT_TRUE(m_server->votes().castVote(world::VTKick, caster, ids[9], 0, 0));
    EXPECT_FALSE(m_server->votes().castVote(world::VTKick, ids[1], ids[8], 0, 0));
    EXPECT_EQ(countVoteTestLines(capture, DTDebug, "refused: Vote Failed: Kick Vote already in progress."), 1u);
    // The same target counts in the running vote; a second vote of one voter changes nothing.
    const int32_t shown = m_server->votes().getVotesShown();
    EXPECT_TRUE(m_server->votes().castVote(world::VTKick, ids[1], ids[9], 0, 0));
    EXPECT_EQ(m_server->votes().getVotesShown(), shown + 1);
    EXPECT_TRUE(m_server->votes().castVote(world::VTKick, ids[1], ids[9], 1, 0));
    Vote* kick = m_server->votes().findVote(world::VTKick, 0);
    EXPECT_EQ(kick->getVote(ids[1]), 0) << "the first vote stands";
    EXPECT_EQ(kick->getCount(1), 0);
    EXPECT_EQ(m_server->votes().getVotesShown(), shown + 1) << "a repeated vote is not announced again";

    // Run out with 2 yes of 6 needed.
    clock().advance(61000);
    m_server->votes().updateVotes();
    EXPECT_FALSE(kick->isActive());
    EXPECT_EQ(m_server->votes().getLastShownVote().status, 1);
    EXPECT_EQ(m_server->votes().getLastShownVote().needed, 4);

    // 100 s after his kick vote the caster cannot start another, but can start a map vote.
    clock().advance(39000);
    EXPECT_FALSE(m_server->votes().castVote(world::VTKick, caster, ids[9], 0, 0));
    EXPECT_EQ(countVoteTestLines(capture, DTDebug, "refused: Vote Failed: Minimum 180 seconds between issuing votes."), 1u);
    EXPECT_TRUE(m_server->votes().castVote(world::VTMap, caster, 1, 0, 0));
    EXPECT_EQ(m_server->votes().getMapVoteTally()[1], 1);
    EXPECT_FALSE(m_server->votes().castVote(world::VTMap, ids[1], 2, 0, 0));
    EXPECT_EQ(countVoteTestLines(capture, DTDebug, "refused: Vote Failed: Map Vote already in progress."), 1u);

    // Team kick votes exist for teams 1 and 2 only.
    const int32_t loner = m_server->players().addLocalPlayer("Loner", 1);
    TWPlayer::from(m_server->getPlayer(loner))->setTeam(-1);
    TWPlayer::from(m_server->getPlayer(ids[9]))->setTeam(-1);
    EXPECT_FALSE(m_server->votes().castVote(world::VTKickTeam, loner, ids[9], 0, 0));
    EXPECT_FALSE(m_server->votes().castVote(world::VTKickTeam, loner, ids[9], 0, 5));
    EXPECT_EQ(countVoteTestLines(capture, DTDebug, "refused: Kick Vote (Team) Failed: Target player not on the same team."),
              2u);
    EXPECT_FALSE(m_server->votes().castVote(world::VTKickTeam, ids[2], ids[9], 0, 0)) << "target on another team";
    EXPECT_TRUE(m_server->votes().castVote(world::VTKickTeam, ids[2], ids[3], 0, 0));
    EXPECT_EQ(m_server->votes().findVote(world::VTKickTeam, 1)->getVotesNeeded(), 6) << "the 9 players of team 1";
    EXPECT_FALSE(m_server->votes().castVote(world::VTKick, ids[2], 77, 0, 0));
    EXPECT_EQ(countVoteTestLines(capture, DTDebug, "refused: Vote Failed: Target player not found."), 1u);

    // The map list's entry after the last is no map.
    m_server->votes().changeMap(2);
    EXPECT_TRUE(capture.contains(DTWarning, "Voted map not in maplist anymore!"));
    EXPECT_TRUE(app.changedTo.empty());
    m_server->votes().changeMap(1);
    ASSERT_EQ(app.changedTo.size(), 1u);
    EXPECT_EQ(app.changedTo[0].map, "Other");
    setGameApplication(previous);
}

TEST_F(ServerJoinTest, ClientVotesActForTheSenderAndAPassedKickBansForTheRound)
{
    ASSERT_TRUE(m_started);
    WireClient& voter = addClient();
    WireClient& target = addClient();
    join(voter, "Ann", 1);
    join(target, "Ben", 1);
    // Ann and Ben: 2 yes needed of 2 players; each GEVote is a yes by its sender.
    GEVote request;
    request.m_voteType = world::VTKick;
    request.m_voteItem = 1;
    request.m_voteCaster = 1; // names Ben: Ann votes all the same
    voter.send(request);
    voter.send(request);
    run();
    Vote* kick = m_server->votes().findVote(world::VTKick, 0);
    EXPECT_EQ(kick->getVote(0), 0);
    EXPECT_EQ(kick->getVote(1), -1);
    auto announced = voter.all<GEVote>(GameEventType::GEVote);
    ASSERT_EQ(announced.size(), 1u) << "the repeated vote is not announced";
    EXPECT_EQ(announced[0]->m_voteCaster, 0);
    EXPECT_EQ(announced[0]->m_voteStatus, 0u);
    GEVote serverKind = request;
    serverKind.m_voteType = 3;
    target.send(serverKind);
    run();
    EXPECT_EQ(kick->getVote(1), -1) << "kind 3 is ignored";

    MessageCapture capture;
    target.send(request); // Ben votes himself out
    run();
    EXPECT_EQ(target.closedWith, PRKicked);
    EXPECT_EQ(voter.closedWith, 0);
    EXPECT_EQ(m_server->getPlayer(1), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, "about to kick player with message: \"\""));
    std::vector<std::string> bans;
    ASSERT_TRUE(m_server->getNetServer()->listBans(bans, true));
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_NE(bans[0].find("127.0.0.1"), std::string::npos);
    EXPECT_NE(bans[0].find("Round"), std::string::npos);
}

TEST_F(ServerJoinTest, AKickVoteWhoseTargetLeavesEndsOnce)
{
    ASSERT_TRUE(m_started);
    WireClient& target = addClient();
    join(target, "Ben", 1);
    std::vector<int32_t> ids = addVoteTestPlayers(*m_server, 3, 1);
    ASSERT_TRUE(m_server->votes().castVote(world::VTKick, ids[0], 0, 0, 0));
    MessageCapture capture;
    m_clients.front().reset();
    run();
    EXPECT_FALSE(m_server->votes().findVote(world::VTKick, 0)->isActive());
    EXPECT_EQ(countVoteTestLines(capture, DTWarning, "player not found"), 1u);
}

// Rounds over the wire: the second ready client reaches the minimum and
// restarts the map, each connection's ghosting goes off until its client
// has the new round; the round states reach both clients in the same order,
// and the last round announces the restart with its password and mod before
// the round-over status, then closes both connections with reason 25.
TEST_F(ServerJoinTest, TheSecondReadyClientRestartsTheMapAndTheLastRoundClosesWithARestart)
{
    ASSERT_TRUE(m_started);
    m_server->setModName("Halvo");
    m_server->round().setTimeBeforeRestartMap(1.0f);
    WireClient& a = addClient();
    WireClient& b = addClient();
    join(a, "Alice");
    EXPECT_FALSE(m_server->round().minimumReached);
    MessageCapture capture;
    join(b, "Bob");
    EXPECT_TRUE(m_server->round().minimumReached);
    for (WireClient* client : {&a, &b}) {
        const std::string conn = "conn:" + std::to_string(int(client->id()));
        EXPECT_TRUE(capture.contains(DTLog, conn + " Ghosting is disabled")) << conn;
        EXPECT_TRUE(capture.contains(DTLog, conn + " Ghosting is enabled")) << conn;
        EXPECT_TRUE(m_server->connections().getConnection(client->id())->isGhostingEnabled()) << conn;
        auto enable = client->all<GEEnableGhosting>(GameEventType::GEEnableGhosting);
        ASSERT_EQ(enable.size(), 1u) << conn;
        EXPECT_EQ(int32_t(enable[0]->value), networkManager->getDescriptors().empty()
                                                  ? -1
                                                  : int32_t(networkManager->getDescriptors().rbegin()->first));
    }
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);

    // New round limits reach both clients at once.
    m_server->rounds().setRoundLimits(600, 40, 7, 6);
    run(2);
    EXPECT_EQ(m_server->getTimeLimit(), 600);
    EXPECT_EQ(m_server->round().scoreLimit, 40);
    EXPECT_EQ(m_server->getMaxNrOfPlayers(), 6);
    for (WireClient* client : {&a, &b}) {
        auto limits = client->all<GERoundStatus>(GameEventType::GERoundStatus);
        ASSERT_FALSE(limits.empty());
        EXPECT_EQ(limits.back()->timeLimit, 600u);
    }

    m_server->round().setNrOfRounds(1);
    m_server->rounds().endRoundNow();
    run(45);
    auto statuses = [](const WireClient& client) {
        std::vector<int> list;
        for (const GEGameStatus* status : client.all<GEGameStatus>(GameEventType::GEGameStatus))
            list.push_back(status->status);
        return list;
    };
    auto restartOf = [](const WireClient& client) -> const GEGameStatus* {
        for (const GEGameStatus* status : client.all<GEGameStatus>(GameEventType::GEGameStatus))
            if (status->status == c_gameStatusRestart)
                return status;
        return nullptr;
    };
    const std::vector<int> tail = {3, 1, 2, 5, 2};
    for (WireClient* client : {&a, &b}) {
        std::vector<int> seen = statuses(*client);
        // The restart's second announcement may not leave before the connection closes.
        if (!seen.empty() && seen.back() == 5)
            seen.pop_back();
        ASSERT_GE(seen.size(), tail.size());
        EXPECT_EQ(std::vector<int>(seen.end() - tail.size(), seen.end()), tail) << "conn:" << int(client->id());
        const GEGameStatus* restart = restartOf(*client);
        ASSERT_NE(restart, nullptr);
        EXPECT_EQ(std::string(restart->modName), "Halvo");
        EXPECT_EQ(std::string(restart->reconnectPassword, 4), m_server->getReconnectPassword());
        EXPECT_EQ(client->closedWith, 25);
    }
    EXPECT_EQ(m_server->getReconnectSlots(), 2);
    EXPECT_TRUE(m_server->rounds().isRestartRequested());
    EXPECT_EQ(m_server->connections().getConnections().size(), 0u);
}

// ---- round events to the clients ----

// A hit's direction goes to the occupant, the attacker's indication to the
// attacker, each over his own connection; the local player's stay on this machine.
TEST_F(ServerJoinTest, HitIndicationsReachEachPlayerOverHisOwnConnection)
{
    ASSERT_TRUE(m_started);
    WireClient& bob = addClient();
    WireClient& ann = addClient();
    join(bob, "Bob", 1);
    join(ann, "Ann", 2);
    world::IPlayer* victim = m_server->getPlayer(bob.id());
    world::IPlayer* attacker = m_server->getPlayer(ann.id());
    m_server->damage().indicateHitDirection(victim, 5, 0.5f);
    m_server->damage().hitIndicator(0, attacker);
    m_server->damage().hitIndicator(1, victim);
    run();
    auto hits = bob.all<GEHitFromPos>(GameEventType::GEHitFromPos);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->sector, 5u);
    EXPECT_EQ(hits[0]->strength, 127) << "intensity 0.5";
    EXPECT_TRUE(bob.all<GEPlayerStateCode>(GameEventType::GEPlayerStateCode).empty());
    EXPECT_TRUE(m_server->connections().getConnection(bob.id())->getHitFlag());
    EXPECT_TRUE(ann.all<GEHitFromPos>(GameEventType::GEHitFromPos).empty());
    auto codes = ann.all<GEPlayerStateCode>(GameEventType::GEPlayerStateCode);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0]->code, 0u);
    EXPECT_FALSE(m_server->connections().getConnection(ann.id())->getHitFlag());

    const int32_t own = m_server->players().addLocalPlayer("Own", 1);
    world::playerManager->setLocalPlayer(m_server->getPlayer(own));
    m_server->damage().indicateHitDirection(m_server->getPlayer(own), 0, 0.75f);
    m_server->damage().hitIndicator(1, m_server->getPlayer(own));
    ASSERT_EQ(m_server->damage().getLocalHitDirections().size(), 1u);
    EXPECT_EQ(m_server->damage().getLocalHitDirections()[0].first, 1) << "the HUD counts sectors from 1";
    EXPECT_FLOAT_EQ(m_server->damage().getLocalHitDirections()[0].second, 0.75f);
    EXPECT_FLOAT_EQ(TWPlayer::from(m_server->getPlayer(own))->game().hudTimer, 1.0f);
    run();
    EXPECT_EQ(bob.all<GEHitFromPos>(GameEventType::GEHitFromPos).size(), 1u) << "nothing of the local player's goes out";
    world::playerManager->setLocalPlayer(nullptr);
}

// A team-kill response acts on the record of the sender's own player; a
// punishment at the limit kicks the killer, who is banned for good on leaving.
TEST_F(ServerJoinTest, TeamKillResponsesActOnTheSendersRecordAndAPunishedKillerIsBanned)
{
    ASSERT_TRUE(m_started);
    WireClient& killer = addClient();
    WireClient& victim = addClient();
    WireClient& bystander = addClient();
    join(killer, "Kil", 1);
    join(victim, "Vic", 1);
    join(bystander, "Bys", 1);
    TWPlayer* k = TWPlayer::from(m_server->getPlayer(killer.id()));
    TWPlayer* v = TWPlayer::from(m_server->getPlayer(victim.id()));
    TWPlayer* b = TWPlayer::from(m_server->getPlayer(bystander.id()));
    k->game().teamKillCount = 2;
    k->game().teamKillPenaltyCount = 1;
    v->game().lastTeamKiller = killer.id() | 0x100;

    // Forgiving: punish mode off. The bystander has no record: his forgiving changes nothing.
    bystander.send(GEPlayerStateCode(2));
    victim.send(GEPlayerStateCode(3)); // punishing does nothing while punish mode is off
    run();
    EXPECT_EQ(k->game().teamKillCount, 2);
    EXPECT_EQ(v->game().lastTeamKiller, killer.id() | 0x100);
    victim.send(GEPlayerStateCode(2));
    run();
    EXPECT_EQ(k->game().teamKillCount, 1);
    EXPECT_EQ(k->game().teamKillPenaltyCount, 0);
    EXPECT_EQ(v->game().lastTeamKiller, -1);
    victim.send(GEPlayerStateCode(2));
    run();
    EXPECT_EQ(k->game().teamKillCount, 1) << "the record was cleared";

    // Punishing: punish mode on, the second team kill reaches the limit of 2.
    m_server->round().tkPunishMode = true;
    m_server->round().setNrOfTKToKick(2.0f);
    m_server->administration().setBanPlayerOnTKKick(true);
    v->game().lastTeamKiller = killer.id();
    b->game().lastTeamKiller = 77; // a killer who is not here
    bystander.send(GEPlayerStateCode(3));
    victim.send(GEPlayerStateCode(3));
    run();
    EXPECT_EQ(b->game().lastTeamKiller, -1) << "a killer who left is only forgotten";
    EXPECT_EQ(killer.closedWith, PRKicked);
    EXPECT_EQ(victim.closedWith, 0);
    std::vector<std::string> bans;
    ASSERT_TRUE(m_server->getNetServer()->listBans(bans, true));
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_NE(bans[0].find("127.0.0.1"), std::string::npos);
    EXPECT_NE(bans[0].find("Perm"), std::string::npos);
}

// ---- round events to the clients ----

// ---- round events to the clients ----

namespace {

// The round events a client received, in order, as "status N" and "score K P" lines.
std::vector<std::string> eventsRoundLines(const WireClient& client)
{
    std::vector<std::string> lines;
    for (const auto& event : client.received)
        if (event->getType() == GameEventType::GEGameStatus) {
            const auto& status = static_cast<const GEGameStatus&>(*event);
            lines.push_back("status " + std::to_string(status.status) +
                            (status.status == c_gameStatusRestart
                                 ? std::string(" ") + status.reconnectPassword + " " + status.modName
                                 : std::string()));
        } else if (event->getType() == GameEventType::GEScoreMsg) {
            const auto& score = static_cast<const GEScoreMsg&>(*event);
            lines.push_back("score " + std::to_string(score.kind) + " " + std::to_string(score.playerId));
        }
    return lines;
}

} // namespace

TEST_F(ServerJoinTest, EveryRoundStateReachesBothClientsInOrder)
{
    ASSERT_TRUE(m_started);
    // Endless rounds: the round over announces no restart of its own.
    m_server->round().setNrOfRounds(-1);
    WireClient& alice = addClient();
    WireClient& bob = addClient();
    join(alice, "Alice", 1);
    join(bob, "Bob", 2);
    alice.received.clear();
    bob.received.clear();
    m_server->setRoundState(GameServer::c_roundStatePlaying);
    run(2);
    m_server->connections().sendGameStatus(c_gameStatusRestart, "0427", "Halvo");
    m_server->setRoundState(GameServer::c_roundStateOver);
    run();
    // The round-over tick's first pass sends its own status 2 after the state's.
    const std::vector<std::string> expected{"status 1", "status 5 0427 Halvo", "status 2", "status 2"};
    EXPECT_EQ(eventsRoundLines(alice), expected);
    EXPECT_EQ(eventsRoundLines(bob), expected);
}

TEST_F(ServerJoinTest, EveryScoreMessageReachesBothReadyClientsInOrderButNoneForASelfVictim)
{
    ASSERT_TRUE(m_started);
    WireClient& alice = addClient();
    WireClient& bob = addClient();
    join(alice, "Alice", 1);
    join(bob, "Bob", 2);
    WireClient& waiting = addClient(); // never acknowledges the databases
    run();
    world::IPlayer* a = m_server->getPlayer(alice.id());
    world::IPlayer* b = m_server->getPlayer(bob.id());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (WireClient* client : {&alice, &bob, &waiting})
        client->received.clear();
    m_server->score().scoreEvent(a, world::STKill, b, 77, 3);
    m_server->score().scoreEvent(b, world::STDeath, nullptr, -1, 0);
    run(1);
    m_server->score().scoreEvent(a, world::STTK, a, -1, 0);
    m_server->score().scoreEvent(b, world::STFlagCapture, nullptr, -1, 0);
    m_server->players().triggerObjectSpawner(3);
    m_server->score().flagHolderChanged(b, true);
    run();
    const std::string ida = std::to_string(alice.id());
    const std::string idb = std::to_string(bob.id());
    const std::vector<std::string> expected{"score 3 " + ida, "score 4 " + idb, "score 0 " + idb};
    EXPECT_EQ(eventsRoundLines(alice), expected);
    EXPECT_EQ(eventsRoundLines(bob), expected);
    auto kills = bob.all<GEScoreMsg>(GameEventType::GEScoreMsg);
    ASSERT_FALSE(kills.empty());
    EXPECT_EQ(kills[0]->victimId, bob.id());
    EXPECT_EQ(kills[0]->templateId, 77u);
    EXPECT_EQ(kills[0]->value, 3);
    auto triggers = alice.all<GETriggerObjectSpawner>(GameEventType::GETriggerObjectSpawner);
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0]->value, 3);
    EXPECT_TRUE(eventsRoundLines(waiting).empty()) << "only ready clients hear scores";
    EXPECT_TRUE(waiting.all<GETriggerObjectSpawner>(GameEventType::GETriggerObjectSpawner).empty());
    auto holders = alice.all<GEFlagHolder>(GameEventType::GEFlagHolder);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_TRUE(holders[0]->pickedUp);
    EXPECT_EQ(holders[0]->playerId, bob.id());
    EXPECT_TRUE(waiting.all<GEFlagHolder>(GameEventType::GEFlagHolder).empty());
}

TEST_F(ServerJoinTest, RoundStatisticsTravelAtMostTenEntriesAnEvent)
{
    ASSERT_TRUE(m_started);
    WireClient& alice = addClient();
    join(alice, "Alice", 1);
    TWPlayer* a = TWPlayer::from(m_server->getPlayer(alice.id()));
    ASSERT_NE(a, nullptr);
    for (int32_t i = 0; i < 25; ++i)
        a->game().killsByWeapon[1000 + i] = uint16_t(i + 1);
    a->game().shotsByWeapon = {{5, 40}, {6, 41}};
    alice.received.clear();
    m_server->score().sendStatistics();
    run();
    EXPECT_FALSE(m_server->score().isStatisticsPending());
    auto kills = alice.all<GEStatsKills>(GameEventType::GEStatsKills);
    ASSERT_EQ(kills.size(), 3u);
    EXPECT_EQ(kills[0]->count, 9);
    EXPECT_EQ(kills[1]->count, 9);
    EXPECT_EQ(kills[2]->count, 4);
    EXPECT_EQ(kills[1]->entries[0].templateId, 1010u);
    EXPECT_EQ(kills[2]->entries[4].templateId, 1024u);
    EXPECT_EQ(kills[2]->entries[4].number, 25);
    EXPECT_EQ(kills[2]->playerId, alice.id());
    auto shots = alice.all<GEStatsShots>(GameEventType::GEStatsShots);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->count, 1);
    EXPECT_EQ(shots[0]->entries[1].number, 41);
    EXPECT_TRUE(alice.all<GEStatsHits>(GameEventType::GEStatsHits).empty()) << "no entries, no event";
}

TEST_F(ServerJoinTest, SuicideAndScopeRequestsActForTheSendersOwnPlayer)
{
    ASSERT_TRUE(m_started);
    WireClient& alice = addClient();
    WireClient& bob = addClient();
    join(alice, "Alice", 1);
    join(bob, "Bob", 2);
    TWPlayer* a = TWPlayer::from(m_server->getPlayer(alice.id()));
    TWPlayer* b = TWPlayer::from(m_server->getPlayer(bob.id()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->setAlive(true);
    b->setAlive(true);
    // Bob sits in an object of his own, as in a soldier.
    world::IObject* body = m_server->objects().createObjectOnAllClients(
        world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera"), Vec3(), Vec3(), false, 0);
    ASSERT_NE(body, nullptr);
    b->setVehicle(body, -1);
    m_server->setRoundState(GameServer::c_roundStatePlaying);
    run(1);
    alice.received.clear();
    // Bob's scope names Alice: the view asked for is Bob's own.
    bob.send(GEScope(uint8_t(alice.id()), 0));
    bob.send(GESuicide());
    run();
    EXPECT_TRUE(a->isAlive());
    EXPECT_FALSE(b->isAlive());
    auto scores = alice.all<GEScoreMsg>(GameEventType::GEScoreMsg);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0]->kind, uint32_t(world::STDeath));
    EXPECT_EQ(scores[0]->playerId, bob.id());
    // The dead player's free camera is his default vehicle again, on every client.
    auto seats = alice.all<GESetDefaultVehicle>(GameEventType::GESetDefaultVehicle);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0]->playerId, bob.id());
    EXPECT_NE(seats[0]->vehicleId, 0);
    EXPECT_EQ(seats[0]->vehicleId, networkIdOfObject(b->getFreeCamera()));
}

TEST_F(ServerJoinTest, AVoteSentToTheClientsIsLoggedWithItsFields)
{
    ASSERT_TRUE(m_started);
    WireClient& ann = addClient();
    WireClient& ben = addClient();
    join(ann, "Ann", 1);
    join(ben, "Ben", 1);
    MessageCapture capture;
    ASSERT_TRUE(m_server->votes().castVote(world::VTKick, ann.id(), ben.id(), 0, 0));
    const std::string start = "VoteEvent: m_voteItem=" + std::to_string(ben.id()) +
                              " m_votesYes=1 m_votesNo=0 m_votesNeeded=2 m_voteCaster=" + std::to_string(ann.id()) +
                              " m_voteTime=";
    const auto lines = capture.texts(DTDebug);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }),
              1);
}

// ---- administration ----

namespace {

// The chat the client heard, its fragments joined (only a first fragment carries the header).
std::string adminTestChatText(const WireClient& client)
{
    std::string text;
    for (const GEChatFragment* fragment : client.all<GEChatFragment>(GameEventType::GEChatFragment))
        text.append(fragment->text, fragment->length);
    return text;
}

} // namespace

TEST_F(ServerJoinTest, AdminSettingsKeepTheirRanges)
{
    ASSERT_TRUE(m_started);
    struct Case {
        const char* line;
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"admin.nrOfTKToKick -1", "admin.nrOfTKToKick", "0"},
        {"admin.soldierFFRatio 3", "admin.soldierFFRatio", "2"},
        {"admin.soldierFFRatio -1", "admin.soldierFFRatio", "0"},
        {"admin.vehicleFFRatioOnSplash 2.5", "admin.vehicleFFRatioOnSplash", "2"},
        {"admin.timeBeforeRestartMap 0.5", "admin.timeBeforeRestartMap", "1"},
        {"admin.timeBeforeRestartMap 45", "admin.timeBeforeRestartMap", "30"},
        {"admin.tagPlayerId 3", "admin.tagPlayerId", "3"},
        {"admin.kickBackOnSplash 4", "admin.kickBackOnSplash", "4"},
        {"admin.maxAllowedConnectionType CTNumTypes", "admin.maxAllowedConnectionType", "CTLanT1"},
        {"admin.setNrOfRounds 3", "game.nrOfRounds", "3"},
        {"admin.changeMap x", nullptr, "Too few arguments, the min no of arguments is 3!"},
        {"admin.listBannedAddresses", nullptr, ""},
    };
    for (const Case& c : cases) {
        const std::string answer = halvo::test::runQuiet(c.line);
        EXPECT_EQ(c.query != nullptr ? halvo::test::runQuiet(c.query) : answer, c.expected) << c.line;
    }
}

TEST_F(ServerJoinTest, AdminKicksByNameInAnyCaseAndCapsConnectionTypesAtOnce)
{
    ASSERT_TRUE(m_started);
    WireClient& ann = addClient();
    WireClient& ben = addClient();
    join(ann, "Ann", 1);
    join(ben, "Ben", 2);
    ASSERT_EQ(m_server->connections().getConnection(0)->getConnectionType(), CTLanT1);
    MessageCapture capture;
    halvo::test::runQuiet("admin.voteKickTeamPlayerMajority 0.5");
    const std::vector<std::string> logged = capture.texts(DTLog);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "vote majority for VTKickTeam set to 0.5"), 2) << "once per team";
    EXPECT_FLOAT_EQ(m_server->administration().getVoteMajority(world::VTKickTeam, 2), 0.5f);

    halvo::test::runQuiet("admin.maxAllowedConnectionType CTModem56Kbps");
    EXPECT_EQ(m_server->connections().getConnection(0)->getConnectionType(), CTModem56Kbps) << "at once, without a frame";
    EXPECT_EQ(halvo::test::runQuiet("admin.maxAllowedConnectionType"), "CTModem56Kbps");

    halvo::test::runQuiet("admin.serverMessage " + std::string(70, 'm'));
    halvo::test::runQuiet("admin.kickPlayerByName bEN");
    halvo::test::runQuiet("admin.kickPlayerByName Nobody");
    m_server->administration().kickPlayer(1, "be nice"); // queued twice: the second finds the connection gone
    run(150);
    EXPECT_TRUE(capture.contains(DTWarning, "vuq: setting kick reason for player 1"));
    EXPECT_TRUE(capture.contains(DTWarning, "about to kick player with message: \"be nice\""));
    const std::vector<std::string> warnings = capture.texts(DTWarning);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "about to kick player with message: \"be nice\""), 1);
    auto fragments = ann.all<GEChatFragment>(GameEventType::GEChatFragment);
    ASSERT_FALSE(fragments.empty());
    EXPECT_EQ(fragments.front()->totalLength, 63u) << "63 characters at most";
    EXPECT_TRUE(fragments.front()->fromServer);
    EXPECT_EQ(adminTestChatText(ann).substr(0, 64), std::string(63, 'm') + "P") << "then the kick's message";
    EXPECT_EQ(ben.closedWith, PRKicked);
    EXPECT_EQ(ann.closedWith, 0);
}

TEST_F(ServerJoinTest, TheBanListGoesThroughTheTransportAndItsFile)
{
    ASSERT_TRUE(m_started);
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    m_server->addRef();
    setup.setGame(static_cast<Game*>(m_server));
    auto banFile = [this] { return m_dir.readFile("mods/Halvo/Settings/banlist.con"); };
    MessageCapture capture;
    EXPECT_EQ(halvo::test::runQuiet("admin.listBannedAddresses"), "");
    halvo::test::runQuiet("admin.addAddressToBanList 10.0.0.1 round");
    halvo::test::runQuiet("admin.addAddressToBanList 10.0.0.2 -5");
    halvo::test::runQuiet("admin.addAddressToBanList 10.0.0.3");
    halvo::test::runQuiet("admin.addAddressToBanList 10.0.0.4 60");
    halvo::test::runQuiet("admin.addAddressToBanList 10.0.0.5;quit");
    const std::string listed = halvo::test::runQuiet("admin.listBannedAddresses");
    EXPECT_TRUE(listed == "IP: 10.0.0.1 Round\nIP: 10.0.0.3 Perm\nIP: 10.0.0.4 Time Left: 60\n" ||
                listed == "IP: 10.0.0.1 Round\nIP: 10.0.0.3 Perm\nIP: 10.0.0.4 Time Left: 59\n")
        << listed;
    const std::string file = banFile();
    EXPECT_EQ(file.find("10.0.0.1"), std::string::npos) << "round bans stay out of the file";
    EXPECT_NE(file.find("admin.addAddressToBanList 10.0.0.3 Perm\n"), std::string::npos) << file;
    EXPECT_NE(file.find("admin.addAddressToBanList 10.0.0.4 :"), std::string::npos) << file;
    // The outcome is logged after the transport decided.
    EXPECT_TRUE(capture.contains(DTWarning, "Address 10.0.0.3 added to banList"));
    EXPECT_TRUE(capture.contains(DTWarning, "Address 10.0.0.2 not added to banList: not an address, or a refused duration"));
    EXPECT_FALSE(capture.contains(DTWarning, "Address 10.0.0.2 added to banList"));

    halvo::test::runQuiet("admin.removeAddressFromBanList 10.0.0.3");
    EXPECT_EQ(banFile().find("10.0.0.3"), std::string::npos);
    halvo::test::runQuiet("admin.clearBanList");
    EXPECT_EQ(halvo::test::runQuiet("admin.listBannedAddresses"), "");
    EXPECT_EQ(banFile(), "");

    // A banned player's address is saved as the console adds one.
    WireClient& ann = addClient();
    WireClient& ben = addClient();
    join(ann, "Ann", 1);
    join(ben, "Ben", 1);
    m_server->administration().banPlayerByName("bEN", "round");
    run();
    EXPECT_EQ(ben.closedWith, PRKicked);
    EXPECT_EQ(ann.closedWith, 0) << "a ban refuses new connections only";
    EXPECT_EQ(halvo::test::runQuiet("admin.listBannedAddresses"), "IP: 127.0.0.1 Round\n");
    halvo::test::runQuiet("admin.banPlayer 0");
    run();
    EXPECT_EQ(ann.closedWith, PRKicked);
    EXPECT_EQ(banFile(), "admin.addAddressToBanList 127.0.0.1 Perm\n");
    setup.setGame(nullptr);
}

TEST_F(ServerJoinTest, RemoteAdministrationTakesEightCharactersAndHidesCredentialsFromTheAudit)
{
    ASSERT_TRUE(m_started);
    halvo::test::runQuiet("admin.enableRemoteAdmin abcdefghi");
    EXPECT_FALSE(m_server->isRemoteAdminEnabled());
    halvo::test::runQuiet("admin.enableRemoteAdmin abcdefgh");
    EXPECT_TRUE(m_server->isRemoteAdminEnabled());
    WireClient& client = addClient();
    join(client, "Ann");
    MessageCapture capture;
    GERemoteCommand event;
    copyEventText(event.password, sizeof event.password, "abcdefgh", 8);
    copyEventText(event.command, sizeof event.command, "admin.enableRemoteAdmin newpass1", 63);
    client.send(event);
    run();
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: admin.enableRemoteAdmin ****"));
    EXPECT_TRUE(capture.contains(DTWarning, "Remote command failed: Unauthorised method!"));
    EXPECT_EQ(m_server->getRemoteAdminPassword(), "abcdefgh") << "credentials need full access";

    // Running a script needs full access; an included one keeps the line's rights.
    halvo::test::DiskFileManager disk;
    m_dir.writeFile("remote.con", "admin.timeLimit 55\n");
    m_dir.writeFile("remote.inc", "game.setTimeLimit 56\nadmin.timeLimit 57\n");
    for (const char* line : {"run remote.con", "include remote.inc"}) {
        copyEventText(event.command, sizeof event.command, line, 63);
        client.send(event);
        run();
        EXPECT_TRUE(capture.contains(DTWarning, std::string("Executing remote command: ") + line));
    }
    EXPECT_EQ(m_server->getTimeLimit(), 57);
    EXPECT_TRUE(capture.contains(DTWarning, "Error remote.inc: Unauthorised method!"));
    for (const auto& message : capture.messages())
        EXPECT_EQ(message.text.find("newpass1"), std::string::npos) << message.text;
}

TEST_F(ServerJoinTest, SpawnAndKitRequestsSetOnlyTheSendersOwnPlayer)
{
    ASSERT_TRUE(m_started);
    WireClient& alice = addClient();
    WireClient& bob = addClient();
    join(alice, "Alice", 1);
    join(bob, "Bob", 2);
    TWPlayer* a = TWPlayer::from(m_server->getPlayer(alice.id()));
    TWPlayer* b = TWPlayer::from(m_server->getPlayer(bob.id()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->setKit(2);
    // The choice stays to be looked at: no spawn pass takes it (there is no level).
    m_server->round().spawnPlayers = false;
    bob.send(GESpawnRequest(4, 1));
    bob.send(GEClientOption(0)); // Bob has no soldier: no kit changes
    run();
    EXPECT_EQ(b->getSpawnGroup(), 4);
    EXPECT_EQ(b->getKit(), 1);
    EXPECT_EQ(a->getSpawnGroup(), 0);
    EXPECT_EQ(a->getKit(), 2);
    bob.send(GESpawnRequest(0, 3));
    run();
    EXPECT_EQ(b->getSpawnGroup(), 0);
    EXPECT_EQ(b->getKit(), 1) << "group 0 keeps the kit";
}

TEST_F(ServerJoinTest, TheRoundsKillsAndShotsReachTheClientsAtTheRoundsEnd)
{
    ASSERT_TRUE(m_started);
    m_server->round().setNrOfRounds(-1);
    WireClient& alice = addClient();
    WireClient& bob = addClient();
    join(alice, "Alice", 1);
    join(bob, "Bob", 2);
    TWPlayer* a = TWPlayer::from(m_server->getPlayer(alice.id()));
    ASSERT_NE(a, nullptr);
    m_server->setRoundState(GameServer::c_roundStatePlaying);
    run(2);
    // Two kills with weapon 77, a team kill that is no kill, and the shots a fire arm counted.
    m_server->score().scoreEvent(a, world::STKill, m_server->getPlayer(bob.id()), 77, 3);
    m_server->score().scoreEvent(a, world::STKill, m_server->getPlayer(bob.id()), 77, 3);
    m_server->score().scoreEvent(a, world::STTK, m_server->getPlayer(bob.id()), 78, 3);
    a->addWeaponShot(77);
    bob.received.clear();
    m_server->setRoundState(GameServer::c_roundStateOver);
    run();
    auto kills = bob.all<GEStatsKills>(GameEventType::GEStatsKills);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]->playerId, alice.id());
    EXPECT_EQ(kills[0]->count, 0);
    EXPECT_EQ(kills[0]->entries[0].templateId, 77u);
    EXPECT_EQ(kills[0]->entries[0].number, 2);
    auto shots = bob.all<GEStatsShots>(GameEventType::GEStatsShots);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->playerId, alice.id());
    EXPECT_EQ(shots[0]->entries[0].templateId, 77u);
    EXPECT_EQ(shots[0]->entries[0].number, 1);
}

namespace {

// A client's own score manager, registered under the server's id in the
// client's own network manager, which is the one in use while it reads.
struct ScoreStateReader {
    explicit ScoreStateReader(uint16_t id)
    {
        manager = static_cast<world::IScoreManager*>(
            classManager->createInstance(world::IScoreManager::c_classId, world::IScoreManager::c_iid, nullptr));
        auto* part = manager != nullptr
                         ? static_cast<world::Networkable*>(manager->queryInterface(world::Networkable::c_iid))
                         : nullptr;
        if (part != nullptr && part->setObject(nullptr))
            registered = network.addNetworkable(part, id) == id;
    }
    ~ScoreStateReader()
    {
        network.reset();
        if (manager != nullptr)
            manager->release();
    }
    // Team 1's tickets once they change, in the order the client saw them.
    void note()
    {
        const int32_t tickets = manager->getTeamScore(1).getTickets();
        if (seen.empty() || seen.back() != tickets)
            seen.push_back(tickets);
    }

    NetworkManager network;
    world::IScoreManager* manager = nullptr;
    bool registered = false;
    std::vector<int32_t> seen;
};

} // namespace

TEST_F(ServerJoinTest, TheScoreStateReachesBothClientsScoreManagersInOrder)
{
    ASSERT_TRUE(m_started);
    ASSERT_NE(world::scoreManager, nullptr);
    auto* part = static_cast<world::Networkable*>(world::scoreManager->queryInterface(world::Networkable::c_iid));
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->getNetworkId(), 0);
    ASSERT_TRUE(part->setObject(nullptr));
    const uint16_t id = networkManager->addNetworkable(part);
    ASSERT_NE(id, 0);
    // The readers come before the connections: the server ghosts only its own manager.
    // A new manager takes the event log's score source: the server's keeps it.
    IRoundScoreSource* logSource = EventLogger::getScoreSource();
    std::vector<std::unique_ptr<ScoreStateReader>> readers;
    readers.push_back(std::make_unique<ScoreStateReader>(id));
    readers.push_back(std::make_unique<ScoreStateReader>(id));
    ASSERT_TRUE(readers[0]->registered && readers[1]->registered);
    WireClient& alice = addClient();
    WireClient& bob = addClient();
    WireClient* clients[] = {&alice, &bob};
    // Each client reads through its own network manager; the server's serves the rest.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 2; ++c) {
                NetworkManager* server = std::exchange(networkManager, &readers[c]->network);
                clients[c]->pump();
                networkManager = server;
                readers[c]->note();
            }
            clock().advance(34);
            m_server->update(1, c_frame);
        }
    };
    for (auto [client, name] : {std::pair{&alice, "Alice"}, std::pair{&bob, "Bob"}}) {
        client->send(GEAckEvent(0));
        GECreatePlayer request;
        request.setName(name);
        client->send(request);
        client->send(GEDatabaseCompleteAck());
    }
    frames(30);
    // The round the second ready client started set the tickets; what follows changes them.
    const int32_t start = world::scoreManager->getTeamScore(1).getTickets();
    for (int32_t tickets : {start + 9, start + 8, start + 5}) {
        world::scoreManager->getTeamScore(1).setTickets(tickets);
        frames(15);
    }
    world::scoreManager->setVictoryType(3);
    frames(15);
    for (auto& reader : readers) {
        ASSERT_GE(reader->seen.size(), 3u);
        EXPECT_EQ(std::vector<int32_t>(reader->seen.end() - 3, reader->seen.end()),
                  (std::vector<int32_t>{start + 9, start + 8, start + 5}));
        EXPECT_EQ(reader->manager->getVictoryType(), 3);
    }
    EXPECT_EQ(alice.closedWith, 0);
    EXPECT_EQ(bob.closedWith, 0);
    m_clients.clear();
    readers.clear();
    EventLogger::setScoreSource(logSource);
    // The manager outlives this server: the next test finds it unregistered.
    networkManager->removeObject(id);
    part->setNetworkId(0);
}

// The server's own player list: a connection's player with its address, a
// player of this machine as local; the statistics flag per connection; and a
// player whose team kills reached the kick limit is kicked when he asks to spawn.
TEST_F(ServerJoinTest, TheServersPlayerListStatisticsFlagsAndTheTeamKillerAskingToSpawn)
{
    ASSERT_TRUE(m_started);
    WireClient& bob = addClient();
    join(bob, "Bob");
    const int32_t ann = m_server->players().addLocalPlayer("Ann", 2);
    ASSERT_GE(ann, 0);
    const std::string list = m_server->administration().listPlayers();
    EXPECT_NE(list.find("Id:0 - Bob is remote ip: 127.0.0.1:"), std::string::npos) << list;
    EXPECT_NE(list.find("Id:" + std::to_string(ann) + " - Ann is local.\n"), std::string::npos) << list;
    EXPECT_EQ(list.find(" is an AI bot."), std::string::npos) << list;
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2);

    for (bool on : {true, false}) {
        m_server->administration().setStatsGatheringEnabled(0, on);
        EXPECT_EQ(m_server->administration().getStatsGatheringEnabled(0), on);
    }
    for (auto [limit, kept] : {std::pair{3, 3u}, std::pair{100, 64u}, std::pair{8, 8u}}) {
        m_server->setMaxNrOfPlayers(limit);
        EXPECT_EQ(m_server->getNetServer()->getMaxConnections(), kept) << "the running transport takes " << limit;
    }
    // The console's objects are made for the clients too.
    run(5);
    const size_t created = bob.all<GECreateObject>(GameEventType::GECreateObject).size();
    EXPECT_TRUE(m_server->administration().spawnObjectAt("MultiPlayerFreeCamera", Vec3(1.0f, 2.0f, 3.0f), Vec3()));
    EXPECT_FALSE(m_server->administration().spawnObjectAt("NoSuchTemplate", Vec3(), Vec3()));
    run(5);
    const auto creates = bob.all<GECreateObject>(GameEventType::GECreateObject);
    ASSERT_EQ(creates.size(), created + 1);
    EXPECT_EQ(creates.back()->position, Vec3(1.0f, 2.0f, 3.0f));
    m_server->administration().setStatsGatheringEnabled(7, true);
    EXPECT_FALSE(m_server->administration().getStatsGatheringEnabled(7)) << "no such connection";

    TWPlayer* player = TWPlayer::from(m_server->getPlayer(0));
    ASSERT_NE(player, nullptr);
    m_server->round().nrOfTKToKick = 2.0f;
    player->game().teamKillCount = 2;
    player->setSpawnGroup(1);
    m_server->setRoundState(GameServer::c_roundStatePlaying);
    EXPECT_FALSE(m_server->rounds().spawnPlayer(m_server->getPlayer(0)));
    run();
    EXPECT_EQ(bob.closedWith, ServerVotes::c_closeKicked);
    EXPECT_EQ(m_server->connections().getConnection(0), nullptr);
}
