// The network graphs of a joined client while console.showNetGraph is on:
// the client feeds each packet it sends and receives (its size, what each
// stream manager and each networkable kind read of it), the application the
// transport's four rates once a frame. A game server in the same process,
// on the in-memory network and a fake clock.
#include <memory>
#include <numeric>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/WindowRenderer.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/SetupFixture.h"
#include "support/TransportScope.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using tovi::tw::GameClient;
using tovi::tw::GameServer;

namespace {

constexpr int32_t c_port = 16310;
constexpr float c_frame = 1.0f / 30.0f;

// The samples a line graph holds, none before the graphs exist.
std::vector<float> samples(NetworkLineGraph graph)
{
    rend::SimpleLineGraphD3D* line = NetworkStats::lineGraph(graph);
    return line != nullptr ? line->getValues() : std::vector<float>();
}

class SetupNetworkGraphsTest : public SetupTest {
protected:
    SetupNetworkGraphsTest()
    {
        initTime(); // the engine clock counts on the fake one
        m_server = dynamic_cast<GameServer*>(
            static_cast<world::IGame*>(classManager->createInstance(GameServer::c_classId, 120000, nullptr)));
        m_server->init();
        m_server->setMaxNrOfPlayers(4);
        m_started = m_server->StartServer("127.0.0.1", c_port, "", 0);
        // The level the welcome names; the client finds its archive and loads nothing.
        m_server->setMapName("Levels/Demo/");
        m_server->setModName("Halvo");
        m_modFolder.writeFile("Levels/Demo.rfa", "archive");
        m_client = dynamic_cast<GameClient*>(m_setup.session().createGame(GameClient::c_classId));
        m_client->init();
        m_client->session().setModPaths({m_modFolder.path()});
        m_client->session().setLevelLoading(false);
        m_client->session().setConnectWait([this] {
            clock().advance(10);
            m_server->connections().ProcessReceivedPackets();
        });
    }
    ~SetupNetworkGraphsTest() override
    {
        m_setup.setGame(nullptr);
        m_server->stopServer();
        m_server->release();
        m_transport.reset();
        initTime();
    }

    // One frame of both sides and the application's graph step; the bits of
    // the packet the client sent in it (0 for none or an empty one).
    uint32_t frame()
    {
        m_client->update(1, c_frame);
        const BitStream& out = m_client->session().getConnection()->getOutStream();
        const uint32_t sent = out.getSizeInBytes() > 0 ? out.getSizeInBits() : 0;
        m_setup.windowRenderer().updateNetworkGraphs();
        clock().advance(34);
        m_server->update(1, c_frame);
        return sent;
    }

    halvo::test::FakeClock& clock() { return m_transport->network.clock(); }

    std::unique_ptr<halvo::test::TransportScope> m_transport = std::make_unique<halvo::test::TransportScope>(true);
    halvo::test::TempDir m_modFolder;
    AppSetup m_setup;
    GameServer* m_server = nullptr;
    GameClient* m_client = nullptr;
    bool m_started = false;
};

} // namespace

TEST_F(SetupNetworkGraphsTest, AJoinedClientFeedsEveryGraphWhileTheyAreShown)
{
    ASSERT_TRUE(m_started);
    ASSERT_EQ(m_client->session().connectToServer("127.0.0.1", c_port, "", 30.0f), 1);
    m_client->session().setConnectionType(tovi::tw::CTLanT1);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(NetworkStats::hasGraphs()) << "nothing is fed while the graphs are off";

    // Traffic both ways: the local player's actions each tick, the server's chat.
    tovi::tw::GECreatePlayer bob;
    bob.setName("Bob");
    m_client->events().handleGameEvent(&bob);
    ASSERT_NE(m_client->session().getLocalPlayer(), nullptr);
    ASSERT_NE(m_server->connections().getConnection(0), nullptr);
    m_server->connections().getConnection(0)->getStringManager().queueMessage("the network graphs show this message's fragments",
                                                                true, -1, true, true);

    m_setup.clientShell().m_showNetGraph = true;
    NetworkStats::addRead(NSScoreManager, 77); // read before the next packet: its sample holds it
    const int32_t receivedBefore = m_client->session().getConnection()->getPacketsReceived();
    std::vector<float> sent;
    for (int i = 0; i < 20; ++i)
        if (const uint32_t bits = frame(); bits > 0)
            sent.push_back(float(bits));
    ASSERT_TRUE(NetworkStats::hasGraphs());

    // Each non-empty packet sent, by its size in bits, after the graph's first sample of 1.
    std::vector<float> expectedSent{1.0f};
    expectedSent.insert(expectedSent.end(), sent.begin(), sent.end());
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(samples(NGSentPackets), expectedSent);

    // Each packet received: its size; the newest column of the manager graph
    // is what each manager read of the last one, which fills it but for its
    // 6-bit header and the last byte's padding.
    const std::vector<float> received = samples(NGReceivedPackets);
    const int32_t packets = m_client->session().getConnection()->getPacketsReceived() - receivedBefore;
    ASSERT_GT(packets, 0);
    ASSERT_EQ(received.size(), size_t(packets) + 1);
    const std::vector<float> managers = NetworkStats::streamManagerGraph()->getColumn(
        NetworkStats::streamManagerGraph()->getColumns() - 1);
    const float read = std::accumulate(managers.begin(), managers.end(), 0.0f);
    EXPECT_GT(managers[tovi::tw::ClientConnection::c_gameEvents] + managers[tovi::tw::ClientConnection::c_ghosts], 0.0f);
    EXPECT_EQ(managers[tovi::tw::ClientConnection::c_playerActions], 0.0f) << "a client reads no actions";
    EXPECT_GE(received.back(), read + 6.0f);
    EXPECT_LT(received.back(), read + 6.0f + 8.0f);

    // The kinds graph took the bits read since the sample before.
    rend::SimpleBlockGraphD3D* kinds = NetworkStats::networkableKindGraph();
    float scoreBits = 0.0f;
    for (int age = 0; age < kinds->getColumns(); ++age)
        scoreBits += kinds->getColumn(age)[NSScoreManager];
    EXPECT_GE(scoreBits, 77.0f);
    EXPECT_EQ(NetworkStats::takeRead(NSScoreManager), 0);

    // The rates, once a frame, as the transport gives them now.
    ConnectionStats stats;
    ASSERT_TRUE(m_client->session().getNetClient()->getStats(stats));
    const struct {
        NetworkLineGraph graph;
        float value;
    } rates[] = {{NGSentKiloBytes, stats.bytesSentPerSecond * 0.001f},
                 {NGReceivedKiloBytes, stats.bytesReceivedPerSecond * 0.001f},
                 {NGSentPacketRate, stats.packetsSentPerSecond},
                 {NGReceivedPacketRate, stats.packetsReceivedPerSecond}};
    for (const auto& rate : rates) {
        const std::vector<float> values = samples(rate.graph);
        ASSERT_FALSE(values.empty());
        EXPECT_FLOAT_EQ(values.back(), rate.value) << rate.graph;
    }
    EXPECT_GT(stats.packetsSentPerSecond, 0.0f);
    EXPECT_EQ(samples(NGSentPacketRate).size(), 20u);
    EXPECT_EQ(samples(NGSentKiloBytes).size(), 21u); // its first sample of 1, then one a frame
}

TEST_F(SetupNetworkGraphsTest, StatisticsShowEachSidesLinesInTextMode)
{
    ASSERT_TRUE(m_started);
    ASSERT_EQ(m_client->session().connectToServer("127.0.0.1", c_port, "", 30.0f), 1);
    m_client->session().setConnectionType(tovi::tw::CTLanT1);
    for (int i = 0; i < 10; ++i)
        frame();
    // The connection's player, as the client's request would make it, and
    // connected, as a client that finished loading would make it.
    ASSERT_EQ(networkManager, nullptr);
    networkManager = new NetworkManager();
    m_server->players().createRemotePlayer(0, "Ann", 1);
    auto* ann = tovi::tw::TWPlayer::from(m_server->getPlayer(0));
    ASSERT_NE(ann, nullptr);
    ann->setConnected(true);
    networkManager->addPlayer(ann);
    tovi::tw::RenderSetup text(true);
    text.frameInputs().showStats = true;
    auto row = [&text](int y) { return text.textScreen().row((y + 30) / tovi::tw::TextScreen::c_rowHeight); };
    auto draw = [&text](world::IGame* game) {
        text.textScreen().clear();
        text.frameInputs().game = game;
        text.drawNetworkStatistics();
    };

    // The server: a line per connected player, then the networkables and the totals.
    draw(static_cast<tovi::tw::Game*>(m_server));
    int lines = 0;
    while (row(200 + 12 * lines).find("ms S:") != std::string::npos)
        ++lines;
    ASSERT_GE(lines, 1) << text.textScreen().text();
    const std::string count = "NumANetw. " + std::to_string(networkManager->getDescriptors().size());
    ASSERT_EQ(count, "NumANetw. 1") << "the player's networkable";
    EXPECT_NE(row(200 + 12 * lines).find(count), std::string::npos) << text.textScreen().text();
    EXPECT_NE(row(200 + 12 * (lines + 1)).find("Server Totals Send:("), std::string::npos) << text.textScreen().text();

    // The client: its rates and its ping.
    draw(static_cast<tovi::tw::Game*>(m_client));
    EXPECT_EQ(row(390).find("Time: "), 2u) << text.textScreen().text();
    EXPECT_NE(row(400).find(" Ping "), std::string::npos) << text.textScreen().text();
    EXPECT_EQ(text.textScreen().text().find("NumANetw"), std::string::npos);
    m_server->players().destroyPlayer(m_server->getPlayer(0));
    delete networkManager;
    networkManager = nullptr;
}
